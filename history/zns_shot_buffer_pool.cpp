// zns_shot_buffer_pool.cpp: storing frames in the ring, the time lookup, the wait and the rebuilds.
#include "history/zns_shot_buffer_pool.h"

#include <cstdint>
#include <new>

#include "log/dump_message.h"
#include "wrapping_time.h"

ZNSShotBufferPool::ZNSShotBufferPool() {
  DumpMessage("[ZNSShotBufferPool][ZNSShotBufferPool]\n");
  // The event exists before the ring is first built, so reset can clear it.
  m_hBufferEvent.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
  reset(-1);
}

ZNSShotBufferPool::~ZNSShotBufferPool() {
  DumpMessage("[ZNSShotBufferPool][~ZNSShotBufferPool]\n");
  m_hBufferEvent.reset();
  clear();
}

void ZNSShotBufferPool::reset(int n) {
  CAutoLock lock(&m_PoolLock);
  DumpMessage("[ZNSShotBufferPool][reset]\n");
  if (m_bKeepBuffer.load(std::memory_order_relaxed)) {
    for (auto& buffer : m_Buffers) buffer->invalidate();
  } else {
    clear();
  }

  const int target = n > 0 ? n : m_nMaxSize;
  m_bRingComplete = growRing(target);
  if (target < ringSize()) {
    m_nLastIndex = -1;
    const size_t keep = target > 0 ? static_cast<size_t>(target) : 0;
    while (m_Buffers.size() > keep) m_Buffers.pop_back();
  }
  m_nWriteIndex = 0;
  if (m_hBufferEvent) ResetEvent(m_hBufferEvent.get());
}

bool ZNSShotBufferPool::growRing(int target) {
  try {
    if (target > ringSize()) m_Buffers.reserve(static_cast<size_t>(target));
    while (ringSize() < target) m_Buffers.push_back(std::make_unique<ZNSShotBuffer>());
  } catch (const std::bad_alloc&) {
    // The ring keeps the buffers that were made; positions are always taken from the ring
    // itself, so none beyond them is ever handed out.
    DumpMessage("[ZNSShotBufferPool][reset] E_OUTOFMEMORY, buffers:%d (Max:%d)\n", ringSize(), target);
    return false;
  }
  return true;
}

HRESULT ZNSShotBufferPool::clear() {
  CAutoLock lock(&m_PoolLock);
  DumpMessage("[ZNSShotBufferPool][clear]\n");
  for (auto& buffer : m_Buffers) buffer.reset();
  m_Buffers.clear();
  return S_OK;
}

HRESULT ZNSShotBufferPool::setMaxSize(int n) {
  DumpMessage("[ZNSShotBufferPool][setMaxSize] : %d\n", n);
  CAutoLock lock(&m_PoolLock);
  m_nMaxSize = n;
  reset(n);
  return m_bRingComplete ? S_OK : E_OUTOFMEMORY;
}

HRESULT ZNSShotBufferPool::setKeepBuffer(BOOL bKeep) {
  m_bKeepBuffer.store(bKeep ? 1 : 0, std::memory_order_relaxed);
  return S_OK;
}

HRESULT ZNSShotBufferPool::signalBufferReady() {
  SetEvent(m_hBufferEvent.get());
  return S_OK;
}

HRESULT ZNSShotBufferPool::addBuffer(IMediaSample* pSample, REFERENCE_TIME rtSegmentStart) {
  CAutoLock lock(&m_PoolLock);
  DumpMessage("[ZNSShotBufferPool][addBuffer] to index:%d (Max:%d)\n", m_nWriteIndex, m_nMaxSize);
  HRESULT hr = S_FALSE;
  // Normally the ring holds m_nMaxSize buffers; wrapping at the ring's own size keeps every
  // position inside it when it holds fewer (none after setMaxSize(0), or a short rebuild).
  if (isInRing(m_nWriteIndex)) {
    const int index = m_nWriteIndex;
    m_nLastIndex = index;
    m_nWriteIndex = index + 1;
    hr = m_Buffers[static_cast<size_t>(index)]->setBuffer(pSample, rtSegmentStart);
    if (m_nWriteIndex >= m_nMaxSize || m_nWriteIndex >= ringSize()) m_nWriteIndex = 0;
  }
  SetEvent(m_hBufferEvent.get());
  return hr;
}

bool ZNSShotBufferPool::holdsFrameAt(int index) const {
  const ZNSShotBuffer& buffer = *m_Buffers[static_cast<size_t>(index)];
  return buffer.isReady() || buffer.holdsFrame();
}

int ZNSShotBufferPool::_getBufferIndexByTime(REFERENCE_TIME rtWanted) {
  DumpMessage("[ZNSShotBufferPool][_getBufferIndexByTime]\n");
  CAutoLock lock(&m_PoolLock);
  int result = -1;
  uint64_t best = 0;  // the distance to the start of frame `result`
  for (int index = 0; index < ringSize(); ++index) {
    ZNSShotBuffer& buffer = *m_Buffers[static_cast<size_t>(index)];
    if (!buffer.isReady()) continue;
    REFERENCE_TIME difference = 0;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    buffer.getTime(&start, &end);
    if (buffer.matchTime(rtWanted, difference)) {
      DumpMessage(
          "[ZNSShotBufferPool][_getBufferIndexByTime] buffer match for time:%I64d, index:%d, diff = %I64d, "
          "start:%I64d, end:%I64d\n",
          rtWanted, index, WrappingSubtract(rtWanted, start), start, end);
      return index;
    }
    // Only frames that start after the wanted time are candidates; the earliest of them wins,
    // the lowest position among equal starts. The times are compared as they are: their wrapped
    // difference changes sign when they lie more than half the range apart.
    if (start > rtWanted) {
      const uint64_t distance = static_cast<uint64_t>(start) - static_cast<uint64_t>(rtWanted);
      if (result < 0 || distance < best) {
        best = distance;
        result = index;
      }
    }
  }

  if (result >= 0) {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    m_Buffers[static_cast<size_t>(result)]->getTime(&start, &end);
    DumpMessage(
        "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer match for time:%I64d, using nearest:%d, diff = "
        "%I64d, start:%I64d, end:%I64d\n",
        rtWanted, result, WrappingSubtract(start, rtWanted), start, end);
    return result;
  }

  const BYTE keepBuffer = m_bKeepBuffer.load(std::memory_order_relaxed);
  if (keepBuffer && isInRing(m_nLastIndex) && holdsFrameAt(m_nLastIndex)) {
    DumpMessage(
        "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available, but keep buffer applied. last "
        "index: "
        "%d\n",
        m_nLastIndex);
    return m_nLastIndex;
  }
  DumpMessage(
      "[ZNSShotBufferPool][_getBufferIndexByTime] no buffer available!!, keep buffer:%d, last Index:%d\n",
      keepBuffer, m_nLastIndex);
  return -1;
}

HRESULT ZNSShotBufferPool::copyBufferToARGB(REFERENCE_TIME rtWanted, BYTE* pDestination,
                                            const BITMAPINFOHEADER* pFormat) {
  DumpMessage("[ZNSShotBufferPool][copyBufferToARGB]\n");
  _waitBufferReady();
  int index = -1;
  HRESULT hr = E_FAIL;
  {
    // The lookup and the conversion under one hold: the streaming thread cannot replace the frame
    // found before it is converted.
    CAutoLock lock(&m_PoolLock);
    index = _getBufferIndexByTime(rtWanted);
    if (index >= 0) {
      m_Buffers[static_cast<size_t>(index)]->copyToARGB(pDestination, pFormat);
      hr = S_OK;
    }
  }
  DumpMessage("[ZNSShotBufferPool][copyBufferToARGB] index:%d, hr = %x\n", index, static_cast<unsigned>(hr));
  return hr;
}

bool ZNSShotBufferPool::_isValid() {
  CAutoLock lock(&m_PoolLock);
  bool found = false;
  for (const auto& buffer : m_Buffers) {
    if (buffer->isReady()) {
      found = true;
      break;
    }
  }
  DumpMessage("[ZNSShotBufferPool][_isValid] : %d\n", found ? 1 : 0);
  return found;
}

BOOL ZNSShotBufferPool::isEmpty() {
  return _isValid() ? FALSE : TRUE;
}

void ZNSShotBufferPool::_waitBufferReady() {
  if (_isValid()) return;
  DumpMessage("[ZNSShotBufferPool][_waitBufferReady] IN\n");
  // No lock is held here, so the streaming thread can store the frame that ends the wait.
  WaitForSingleObject(m_hBufferEvent.get(), kBufferWaitMs);
  DumpMessage("[ZNSShotBufferPool][_waitBufferReady] OUT\n");
}

HRESULT ZNSShotBufferPool::waitBufferReady() {
  _waitBufferReady();
  return S_OK;
}

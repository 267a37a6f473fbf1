// znsshot_buffer_pool.cpp: storing frames in the ring, the time lookup, the wait and the rebuilds.
#include "history/znsshot_buffer_pool.h"

#include <cstdint>
#include <new>

#include "history/media_time.h"
#include "log/dump_message.h"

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

  // Growing costs nothing here: a position gets its buffer when a frame is first stored in it.
  const int target = n > 0 ? n : m_nMaxSize;
  if (target > m_nRingSize) m_nRingSize = target;
  if (target < m_nRingSize) {
    m_nLastIndex = -1;
    m_nRingSize = target > 0 ? target : 0;
    if (m_Buffers.size() > static_cast<size_t>(m_nRingSize))
      m_Buffers.resize(static_cast<size_t>(m_nRingSize));
  }
  m_nWriteIndex = 0;
  if (m_hBufferEvent) ResetEvent(m_hBufferEvent.get());
}

ZNSShotBuffer* ZNSShotBufferPool::storageFor(int index) {
  try {
    while (m_Buffers.size() <= static_cast<size_t>(index))
      m_Buffers.push_back(std::make_unique<ZNSShotBuffer>());
  } catch (const std::bad_alloc&) {
    DumpMessage("[ZNSShotBufferPool][addBuffer] E_OUTOFMEMORY, index:%d (Max:%d)\n", index, m_nMaxSize);
    return nullptr;
  }
  return m_Buffers[static_cast<size_t>(index)].get();
}

HRESULT ZNSShotBufferPool::clear() {
  CAutoLock lock(&m_PoolLock);
  DumpMessage("[ZNSShotBufferPool][clear]\n");
  for (auto& buffer : m_Buffers) buffer.reset();
  m_Buffers.clear();
  m_nRingSize = 0;
  return S_OK;
}

HRESULT ZNSShotBufferPool::setMaxSize(int n) {
  DumpMessage("[ZNSShotBufferPool][setMaxSize] : %d\n", n);
  CAutoLock lock(&m_PoolLock);
  m_nMaxSize = n;
  reset(n);
  return S_OK;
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
  // Normally the ring holds m_nMaxSize positions; wrapping at the ring's own size keeps every
  // position inside it when it holds fewer (none after setMaxSize(0)).
  if (isInRing(m_nWriteIndex)) {
    const int index = m_nWriteIndex;
    m_nLastIndex = index;
    m_nWriteIndex = index + 1;
    ZNSShotBuffer* buffer = storageFor(index);
    hr = buffer != nullptr ? buffer->setBuffer(pSample, rtSegmentStart) : E_OUTOFMEMORY;
    if (m_nWriteIndex >= m_nMaxSize || m_nWriteIndex >= m_nRingSize) m_nWriteIndex = 0;
  }
  SetEvent(m_hBufferEvent.get());
  return hr;
}

bool ZNSShotBufferPool::holdsFrameAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_Buffers.size()) return false;
  const ZNSShotBuffer& buffer = *m_Buffers[static_cast<size_t>(index)];
  return buffer.isReady() || buffer.holdsFrame();
}

int ZNSShotBufferPool::_getBufferIndexByTime(REFERENCE_TIME rtWanted) {
  DumpMessage("[ZNSShotBufferPool][_getBufferIndexByTime]\n");
  CAutoLock lock(&m_PoolLock);
  int result = -1;
  uint64_t best = 0;  // the distance to the start of frame `result`
  // Positions without a buffer have never held a frame.
  for (int index = 0; index < static_cast<int>(m_Buffers.size()); ++index) {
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
          rtWanted, index, SubtractTimes(rtWanted, start), start, end);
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
        rtWanted, result, SubtractTimes(start, rtWanted), start, end);
    return result;
  }

  const BYTE keepBuffer = m_bKeepBuffer.load(std::memory_order_relaxed);
  if (keepBuffer && holdsFrameAt(m_nLastIndex)) {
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
  return copyFoundBuffer(rtWanted, [&](ZNSShotBuffer& buffer) { return buffer.copyToARGB(pDestination, pFormat); });
}

HRESULT ZNSShotBufferPool::makeBufferPicture(REFERENCE_TIME rtWanted, BYTE* pDestination,
                                             const BITMAPINFOHEADER* pFormat, LONG pictureWidth,
                                             LONG pictureHeight, const std::function<HRESULT()>& admit) {
  return copyFoundBuffer(
      rtWanted,
      [&](ZNSShotBuffer& buffer) {
        return buffer.makePicture(pDestination, pFormat, pictureWidth, pictureHeight);
      },
      admit);
}

// The request's trace is the same whichever layout the frame is converted to.
template <typename Copy>
HRESULT ZNSShotBufferPool::copyFoundBuffer(REFERENCE_TIME rtWanted, const Copy& copy,
                                           const std::function<HRESULT()>& admit) {
  DumpMessage("[ZNSShotBufferPool][copyBufferToARGB]\n");
  _waitBufferReady();
  int index = -1;
  HRESULT hr = admit ? admit() : S_OK;
  if (SUCCEEDED(hr)) {
    hr = E_FAIL;
    // The lookup and the conversion under one hold: the streaming thread cannot replace the frame
    // found before it is converted.
    CAutoLock lock(&m_PoolLock);
    index = _getBufferIndexByTime(rtWanted);
    if (index >= 0) hr = copy(*m_Buffers[static_cast<size_t>(index)]);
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

// znsshot_buffer.cpp: storing one frame, its times, and converting it: 32-bit, work buffer, picture.
#include "history/znsshot_buffer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "history/media_time.h"
#include "log/dump_message.h"
#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_picture.h"
#include "pixel/yuy2_to_argb.h"

ZNSShotBuffer::ZNSShotBuffer() = default;

ZNSShotBuffer::~ZNSShotBuffer() {
  CAutoLock lock(&m_BufferLock);
  m_pBuffer.reset();
}

HRESULT ZNSShotBuffer::setBuffer(IMediaSample* pSample, REFERENCE_TIME rtSegment) {
  CAutoLock lock(&m_BufferLock);
  if (pSample == nullptr) return E_FAIL;

  BYTE* pData = nullptr;
  const HRESULT hrPointer = pSample->GetPointer(&pData);
  if (FAILED(hrPointer)) {
    DumpMessage("[ZNSShotBuffer][setBuffer] OUT, error GetPointer FAILED!!\n");
    return hrPointer;
  }
  // The length comes from the upstream filter: the sample's own buffer bounds what is read.
  const LONG length = std::min(pSample->GetActualDataLength(), pSample->GetSize());
  if (length <= 0) {
    DumpMessage("[ZNSShotBuffer][setBuffer] OUT, error GetActualDataLength <= 0!!\n");
    return hrPointer;
  }

  const HRESULT hr = copyData(pData, length);

  // The times follow the sample even when the copy failed; a sample without times keeps the
  // previous ones. A start without a stop reports stop = start + 1.
  REFERENCE_TIME start = -1;
  REFERENCE_TIME stop = -1;
  if (SUCCEEDED(pSample->GetTime(&start, &stop))) {
    m_rtStart = AddTimes(start, rtSegment);
    m_rtEnd = AddTimes(stop, rtSegment);
  }
  DumpMessage(
      "[ZNSShotBuffer][setBuffer] OUT, segment:%I64d, start:%I64d, end:%I64d, start_new:%I64d, "
      "end_new:%I64d, dur:%I64d\n",
      rtSegment, start, stop, m_rtStart, m_rtEnd, SubtractTimes(m_rtEnd, m_rtStart));
  return hr;
}

HRESULT ZNSShotBuffer::copyData(const BYTE* pSource, int length) {
  CAutoLock lock(&m_BufferLock);
  if (length < 0 || (length > 0 && pSource == nullptr)) return E_INVALIDARG;
  const HRESULT hr = allocateBuffer(length);
  if (FAILED(hr)) return hr;
  if (length > 0) std::memcpy(m_pBuffer.get(), pSource, static_cast<size_t>(length));
  m_lDataLength = length;
  m_bReady = TRUE;
  return hr;
}

HRESULT ZNSShotBuffer::allocateBuffer(int size) {
  CAutoLock lock(&m_BufferLock);
  if (m_pBuffer != nullptr && m_lBufferSize >= size) return S_OK;

  // The old frame is gone once its storage is released: record an empty buffer first, so a
  // failed allocation never leaves stale bytes, a stale length or a ready flag behind.
  m_pBuffer.reset();
  m_lBufferSize = 0;
  m_lDataLength = 0;
  m_bReady = FALSE;
  BYTE* pStorage = size >= 0 ? new (std::nothrow) BYTE[static_cast<size_t>(size)] : nullptr;
  if (pStorage == nullptr) {
    DumpMessage("[ZNSShotBuffer][allocateBuffer] size:%d, E_OUTOFMEMORY.\n", size);
    return E_OUTOFMEMORY;
  }
  m_pBuffer.reset(pStorage);
  m_lBufferSize = size;
  return S_OK;
}

HRESULT ZNSShotBuffer::copyToARGB(BYTE* pDestination, const BITMAPINFOHEADER* pFormat) {
  CAutoLock lock(&m_BufferLock);
  if (pDestination == nullptr || pFormat == nullptr) return S_OK;
  const LONG width = pFormat->biWidth;
  const LONG height = pFormat->biHeight;
  if (width <= 0 || height <= 0) return S_OK;

  const int64_t sourceRowBytes = int64_t{width} * 2;
  const int64_t destinationRowBytes = int64_t{width} * 4;
  const LONG rows = storedRows(width, height);
  if (rows > 0) {
    ConvertYUY2ToARGB(m_pBuffer.get(), static_cast<DWORD>(width), static_cast<DWORD>(rows),
                      static_cast<LONG>(sourceRowBytes), pDestination, static_cast<DWORD>(width),
                      static_cast<DWORD>(rows), static_cast<LONG>(destinationRowBytes));
  }
  if (rows < height) {
    std::memset(pDestination + rows * destinationRowBytes, 0,
                static_cast<size_t>((height - rows) * destinationRowBytes));
  }
  return S_OK;
}

HRESULT ZNSShotBuffer::copyToWorkBuffer(BYTE* pDestination, const BITMAPINFOHEADER* pFormat,
                                        LONG pictureWidth, LONG pictureHeight) {
  CAutoLock lock(&m_BufferLock);
  if (pDestination == nullptr || pFormat == nullptr) return E_POINTER;
  const LONG width = pFormat->biWidth;
  const LONG height = pFormat->biHeight;
  if (width <= 0 || height <= 0 || width % 2 != 0) return E_INVALIDARG;

  // Bottom row first: the rows the stored bytes lack are the frame's last, so they come first.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  const LONG rows = storedRows(width, height);
  const size_t blackBytes = rowBytes * static_cast<size_t>(height - rows);
  std::memset(pDestination, 0, blackBytes);
  return ConvertYUY2RowsThePictureReads(m_pBuffer.get(), rows, RowOrder::kReversed, pDestination, width,
                                        height, pictureWidth, pictureHeight);
}

HRESULT ZNSShotBuffer::makePicture(BYTE* pDestination, const BITMAPINFOHEADER* pFormat, LONG pictureWidth,
                                   LONG pictureHeight) {
  CAutoLock lock(&m_BufferLock);
  if (pDestination == nullptr || pFormat == nullptr) return E_POINTER;
  const LONG width = pFormat->biWidth;
  const LONG height = pFormat->biHeight;
  if (width <= 0 || height <= 0) return E_INVALIDARG;
  const YUY2Frame frame = {m_pBuffer.get(), width, height, storedRows(width, height), RowOrder::kReversed};
  return MakeBGR24PictureOfYUY2(frame, pDestination, pictureWidth, pictureHeight);
}

// A frame stored at a smaller format than the one asked for is converted only as far as its whole
// rows go; the conversion never reads past the stored bytes.
LONG ZNSShotBuffer::storedRows(LONG width, LONG height) const {
  const int64_t rows = holdsFrame() ? m_lDataLength / (int64_t{width} * 2) : 0;
  return static_cast<LONG>(rows < height ? rows : height);
}

BOOL ZNSShotBuffer::matchTime(REFERENCE_TIME t, REFERENCE_TIME& difference) const {
  difference = SubtractTimes(m_rtStart, t);
  if (t == m_rtStart) return TRUE;
  if (t < m_rtStart) return FALSE;
  if (t >= m_rtEnd) return FALSE;
  return TRUE;
}

HRESULT ZNSShotBuffer::getTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pEnd) const {
  if (pStart != nullptr) *pStart = m_rtStart;
  if (pEnd != nullptr) *pEnd = m_rtEnd;
  return S_OK;
}

HRESULT ZNSShotBuffer::invalidate() {
  m_bReady = FALSE;
  return S_OK;
}

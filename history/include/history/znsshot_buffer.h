// znsshot_buffer.h: ZNSShotBuffer, one stored video frame with the media interval it covers.
#pragma once

#include <memory>

#include "baseclasses/crit_sec.h"
#include "platform/dshow.h"
#include "platform/win32.h"

// A copy of one input frame's bytes and its interval [m_rtStart, m_rtEnd) on the filter's time
// line. The pool calls the lock-free methods (matchTime, isReady, getTime, invalidate) only while
// it holds its own lock, which already keeps the streaming thread out of this buffer.
class ZNSShotBuffer {
 public:
  ZNSShotBuffer();
  ~ZNSShotBuffer();
  ZNSShotBuffer(const ZNSShotBuffer&) = delete;
  ZNSShotBuffer& operator=(const ZNSShotBuffer&) = delete;

  // Copies the sample's bytes and times (plus rtSegment). A sample without times keeps the
  // times held before; an empty sample leaves the buffer as it was and succeeds.
  HRESULT setBuffer(IMediaSample* pSample, REFERENCE_TIME rtSegment);
  HRESULT copyData(const BYTE* pSource, int length);
  // Storage only grows; E_OUTOFMEMORY leaves the buffer with no storage and no frame.
  HRESULT allocateBuffer(int size);
  // Converts the stored YUY2 frame at the format's width and height into width x height x 4
  // bytes. Rows the stored bytes do not cover are written as zero.
  HRESULT copyToARGB(BYTE* pDestination, const BITMAPINFOHEADER* pFormat);
  // The same frame straight into the filter's 24-bit work buffer: width x height x 3 bytes, bottom
  // row first, the bytes of copyToARGB's frame packed to B, G, R in reversed row order (every
  // conversion variant gives the exact bytes). Rows the stored bytes do not cover are zero; of the
  // others only those a pictureWidth x pictureHeight picture reads (PictureReadsWorkRow) are
  // converted, the rest are left as they were. E_INVALIDARG, nothing written, for an odd width, which has no
  // 24-bit row conversion.
  HRESULT copyToWorkBuffer(BYTE* pDestination, const BITMAPINFOHEADER* pFormat, LONG pictureWidth,
                           LONG pictureHeight);
  // The 24-bit picture (pictureWidth x pictureHeight) of that work buffer, made straight from the
  // stored frame with no work buffer (MakeBGR24PictureOfYUY2): the same bytes. Its failures
  // (E_INVALIDARG for an odd width) write nothing.
  HRESULT makePicture(BYTE* pDestination, const BITMAPINFOHEADER* pFormat, LONG pictureWidth,
                      LONG pictureHeight);

  // TRUE when t lies in [m_rtStart, m_rtEnd), or t == m_rtStart; difference = m_rtStart - t.
  BOOL matchTime(REFERENCE_TIME t, REFERENCE_TIME& difference) const;
  BOOL isReady() const { return m_bReady; }
  HRESULT getTime(REFERENCE_TIME* pStart, REFERENCE_TIME* pEnd) const;
  // No longer offered by time; the bytes and times stay for the keep-buffer fallback.
  HRESULT invalidate();

  // Bytes of a frame are held (ready, or retained after invalidate).
  bool holdsFrame() const { return m_pBuffer != nullptr && m_lDataLength > 0; }
  LONG dataLength() const { return m_lDataLength; }
  LONG bufferSize() const { return m_lBufferSize; }

 private:
  // Whole rows of a width-pixel frame held in the stored bytes, at most height.
  LONG storedRows(LONG width, LONG height) const;

  REFERENCE_TIME m_rtStart = 0;
  REFERENCE_TIME m_rtEnd = 0;
  std::unique_ptr<BYTE[]> m_pBuffer;
  LONG m_lDataLength = 0;
  LONG m_lBufferSize = 0;
  BOOL m_bReady = FALSE;
  // Taken after the pool's m_PoolLock, never before it.
  CCritSec m_BufferLock;
};

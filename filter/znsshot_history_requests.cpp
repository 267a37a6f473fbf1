// znsshot_history_requests.cpp: SnapShot4 from the frame history, and the history's settings.
#include <memory>
#include <new>
#include <optional>

#include "filter/znsshot.h"
#include "log/dump_message.h"
#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"

namespace {

// Counts a request in for as long as it runs.
class RequestCount {
 public:
  explicit RequestCount(std::atomic<int>& count) : m_nCount(count) { ++m_nCount; }
  ~RequestCount() { --m_nCount; }
  RequestCount(const RequestCount&) = delete;
  RequestCount& operator=(const RequestCount&) = delete;

 private:
  std::atomic<int>& m_nCount;
};

}  // namespace

STDMETHODIMP ZNSShot::SnapShot4(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime) {
  RequestCount running(m_nHistoryRequests);
  DumpMessage("[ZNSShot][SnapShot4] EOS:%d \n", static_cast<int>(m_bEOSDelivered.load()));
  if (!pBitmap) return E_POINTER;
  if (lWidth == 0 || lHeight == 0) return E_FAIL;
  if (lWidth < 0 || lHeight < 0) return E_INVALIDARG;

  // From now on, in pool mode, every sample is stored.
  m_bSnapShot = TRUE;
  BITMAPINFOHEADER format = {};
  {
    CAutoLock lock(&m_SnapShotLock);
    UseBitmapSizeWhenUnset();
    if (!IsEqualGUID(m_mtInput.subtype, MEDIASUBTYPE_YUY2)) return VFW_E_TYPE_NOT_ACCEPTED;
    format = m_bmpHeader;
  }
  if (format.biWidth <= 0 || format.biHeight <= 0) return E_POINTER;
  // An even width is scaled straight from the stored frame; an odd width has no 24-bit row
  // conversion and goes through a 32-bit frame and the work buffer.
  if (format.biWidth % 2 == 0) return PoolPicture(pBitmap, lWidth, lHeight, rtRequestTime, format);
  const size_t bytes = static_cast<size_t>(format.biWidth) * 4 * static_cast<size_t>(format.biHeight);
  // Zeroed: the conversion leaves each row's unpaired last pixel unwritten, and it is to be black.
  std::unique_ptr<BYTE[]> frame(new (std::nothrow) BYTE[bytes]());
  if (!frame) return E_OUTOFMEMORY;
  // No frame will come after the end of the stream: no point in waiting for one.
  if (m_bEOSDelivered && m_BufferPool.isEmpty()) return E_OUTOFMEMORY;
  // The pool waits with no filter lock held, so the streaming thread goes on storing.
  const HRESULT found = m_BufferPool.copyBufferToARGB(rtRequestTime, frame.get(), &format);
  if (FAILED(found)) return found;

  CAutoLock lock(&m_SnapShotLock);
  if (!m_pData) return E_POINTER;
  // The frame was converted at the format read above; a format change since then makes it stale.
  if (m_bmpHeader.biWidth != format.biWidth || m_bmpHeader.biHeight != format.biHeight) return E_FAIL;
  RepackARGBToBGR24(frame.get(), format.biWidth, format.biHeight, RowOrder::kReversed, m_pData.get());
  frame.reset();
  return BuildSnapShotBitmap(pBitmap, lWidth, lHeight);
}

// The picture of the stored frame made by the pool straight into the caller's pixels: no frame
// buffer and no work buffer. The checks the work buffer's route makes after the pool's wait run
// before the lookup, under m_SnapShotLock, which is then held while the picture is made (the lock
// order puts it before the pool's); so a failure still writes nothing.
HRESULT ZNSShot::PoolPicture(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime,
                             const BITMAPINFOHEADER& format) {
  if (m_bEOSDelivered && m_BufferPool.isEmpty()) return E_OUTOFMEMORY;
  std::optional<CAutoLock> lock;
  BITMAP record = *pBitmap;
  const HRESULT hr = m_BufferPool.makeBufferPicture(
      rtRequestTime, static_cast<BYTE*>(pBitmap->bmBits), &format, lWidth, lHeight, [&]() -> HRESULT {
        lock.emplace(&m_SnapShotLock);
        if (!m_pData) return E_POINTER;
        if (m_bmpHeader.biWidth != format.biWidth || m_bmpHeader.biHeight != format.biHeight) return E_FAIL;
        return DescribeBGR24Picture(&record, lWidth, lHeight, m_bmpHeader.biPlanes);
      });
  if (FAILED(hr)) return hr;
  *pBitmap = record;
  return S_OK;
}

STDMETHODIMP ZNSShot::SetSnapShotKeepBuffer(BOOL bKeep) {
  m_bKeepBuffer = bKeep ? TRUE : FALSE;
  m_BufferPool.setKeepBuffer(bKeep);
  return S_OK;
}

STDMETHODIMP ZNSShot::SetSnapShotBufferMaxSize(LONG lMaxSize) {
  DumpMessage("[ZNSShot][SetSnapShotBufferMaxSize] %d\n", lMaxSize);
  m_BufferPool.setMaxSize(lMaxSize);
  return S_OK;
}

STDMETHODIMP ZNSShot::WaitSnapShotBufferReady() {
  // Counted like SnapShot4: the destructor wakes this wait too and lets it leave first.
  RequestCount running(m_nHistoryRequests);
  m_BufferPool.waitBufferReady();
  return S_OK;
}

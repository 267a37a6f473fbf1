// znsshot_history_requests.cpp: SnapShot4 from the frame history, and the history's settings.
#include <memory>
#include <new>

#include "filter/znsshot.h"
#include "log/dump_message.h"
#include "pixel/picture_repack.h"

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
  // An even width is converted straight into a work buffer's 24-bit rows, the very bytes of the
  // 32-bit frame repacked at about half the cost; an odd width has no 24-bit row conversion.
  const bool direct = format.biWidth % 2 == 0;
  const size_t bytes = static_cast<size_t>(format.biWidth) * (direct ? 3 : 4) * static_cast<size_t>(format.biHeight);
  std::unique_ptr<BYTE[]> frame(new (std::nothrow) BYTE[bytes]);
  if (!frame) return E_OUTOFMEMORY;
  // No frame will come after the end of the stream: no point in waiting for one.
  if (m_bEOSDelivered && m_BufferPool.isEmpty()) return E_OUTOFMEMORY;
  // The pool waits with no filter lock held, so the streaming thread goes on storing.
  // Only the rows the picture reads are converted: a large reduction reads a small part of the frame.
  const HRESULT found = direct ? m_BufferPool.copyBufferToWorkBuffer(rtRequestTime, frame.get(), &format,
                                                                     lWidth, lHeight)
                               : m_BufferPool.copyBufferToARGB(rtRequestTime, frame.get(), &format);
  if (FAILED(found)) return found;

  CAutoLock lock(&m_SnapShotLock);
  if (!m_pData) return E_POINTER;
  // The frame was converted at the format read above; a format change since then makes it stale.
  if (m_bmpHeader.biWidth != format.biWidth || m_bmpHeader.biHeight != format.biHeight) return E_FAIL;
  // The converted frame is a work buffer of the current format: it takes the old one's place.
  if (direct) {
    m_pData.swap(frame);
  } else {
    RepackARGBToBGR24(frame.get(), format.biWidth, format.biHeight, RowOrder::kReversed, m_pData.get());
  }
  frame.reset();
  return BuildSnapShotBitmap(pBitmap, lWidth, lHeight);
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

// znsshot_snapshot.cpp: single snapshot requests: the frame request, the work buffer and pictures.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "filter/log_pointer.h"
#include "filter/snapshot_request_lines.h"
#include "filter/znsshot.h"
#include "log/dump_message.h"
#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"
#include "pixel/yuy2_picture.h"
#include "pixel/yuy2_to_argb.h"

namespace {

// Both waits poll in steps of 100 ms: a capture is given 10 sleeps, about 1 s, and a timed request
// 50 rounds, about 5 s.
constexpr DWORD kSleepMs = 100;
constexpr int kCaptureSleeps = 10;
constexpr int kTimedRounds = 50;
constexpr REFERENCE_TIME kNearEnough = 12000000;  // 1.2 s

size_t RowBytes(LONG width, int bytesPerPixel) {
  return static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
}

// Whether two media times lie less than 1.2 s apart; their distance may not fit a REFERENCE_TIME.
bool NearEnough(REFERENCE_TIME a, REFERENCE_TIME b) {
  // Subtracting as unsigned gives the true distance even for times at opposite ends of the range.
  // 50000000 and 39000000 lie 11000000 apart and pass; a distance of exactly 12000000 does not.
  const uint64_t distance = a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                                   : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  return distance < static_cast<uint64_t>(kNearEnough);
}

int Elapsed(DWORD since) {
  // The unsigned difference stays right when timeGetTime wraps around to 0: from 0xFFFFFFF0 to
  // 0x10 it gives 32 ms.
  return static_cast<int>(timeGetTime() - since);
}

// Sleeps with the lock released, so that the per-sample path can capture meanwhile.
void SleepUnlocked(CCritSec* pLock) {
  // Unlock gives back one level only. One thread can enter a CCritSec repeatedly, so a caller
  // holding it twice would keep the streaming thread out for the whole sleep. Members read before
  // the sleep may have changed after it.
  pLock->Unlock();
  Sleep(kSleepMs);
  pLock->Lock();
}

}  // namespace

// Needs m_SnapShotLock held exactly once and returns with it held. The flag is tested before each
// sleep and once more after the tenth, so a frame arriving in the last 100 ms still counts.
HRESULT ZNSShot::WaitForCapture() {
  for (int sleeps = 0;; ++sleeps) {
    if (m_bBufferReady) return S_OK;
    if (sleeps == kCaptureSleeps) return E_FAIL;
    SleepUnlocked(&m_SnapShotLock);
  }
}

// Each side is filled in on its own, and the value stays in the member, where the callback form of
// SnapShot later finds its picture size.
void ZNSShot::UseBitmapSizeWhenUnset() {
  if (m_lRcRight == 0) m_lRcRight = m_bmpHeader.biWidth;
  if (m_lRcBottom == 0) m_lRcBottom = m_bmpHeader.biHeight;
}

// Steps up to the conversion: the frame is in m_pByte and of a YUY2 type when this succeeds.
HRESULT ZNSShot::RequestFrame(const SnapShotRequestLines& lines, REFERENCE_TIME rtRequestTime, bool bTimed) {
  // This flag asks the per-sample path for a capture, and CaptureSample raises m_bBufferReady once
  // it has copied. Both are set under the lock before any sleep, so a frame captured earlier
  // cannot end the wait.
  m_bSnapShot = TRUE;
  m_bBufferReady = FALSE;
  if (!m_bKeepBuffer) {
    // When frames are not being kept, the request time plays no part: the next frame captured is
    // the answer.
    if (FAILED(WaitForCapture())) return E_FAIL;
  } else if (!bTimed) {
    // An untimed request takes the kept frame at hand without waiting for a newer one.
    if (!m_pByte) return E_FAIL;
  } else {
    // m_rtBufferTime moves on while the sleep has the lock released. A negative request time skips
    // the wait, and when all rounds pass without a match the frame held by then is used, whatever
    // its time.
    for (int round = 0; rtRequestTime >= 0 && round < kTimedRounds; ++round) {
      DumpMessage(lines.bufferTime, static_cast<unsigned>(m_rtBufferTime));
      if (NearEnough(rtRequestTime, m_rtBufferTime)) break;
      SleepUnlocked(&m_SnapShotLock);
    }
    if (!m_pByte) {
      DumpMessage(lines.noFrame);
      return E_FAIL;
    }
  }
  UseBitmapSizeWhenUnset();
  DumpMessage(lines.rcSize, m_lRcRight, m_lRcBottom);
  DumpMessage(lines.bmpSize, m_bmpHeader.biWidth, m_bmpHeader.biHeight);
  return S_OK;
}

// The kept frame, at the size it was captured at, as the picture's source: an even width is
// converted as the picture is made, an odd one into the work buffer now, or into a buffer of that
// size when the input format has changed since. Rows the kept frame does not cover (a sample
// shorter than its format says) stay black: nothing is read past m_lByteSize.
HRESULT ZNSShot::FillWorkBuffer(const SnapShotRequestLines& lines, bool bReversed, LONG lWidth, LONG lHeight,
                                WorkPicture* pWork) {
  if (!m_pByte) return E_POINTER;
  if (!IsEqualGUID(m_mtInput.subtype, MEDIASUBTYPE_YUY2)) return VFW_E_TYPE_NOT_ACCEPTED;
  const LONG width = m_lByteWidth;
  const LONG height = m_lByteHeight;
  if (!m_pData || width <= 0 || height <= 0) return E_POINTER;
  DumpMessage(lines.isYuy2);
  if (lines.sizeImage)
    DumpMessage(lines.sizeImage, m_bmpHeader.biSizeImage, m_bmpHeader.biHeight, m_bmpHeader.biWidth);

  // YUY2 takes 2 bytes a pixel. A 640x480 frame needs 614400 bytes; if only 600000 were kept,
  // 600000 / 1280 gives 468 whole rows.
  const LONG rows = static_cast<LONG>(std::min<int64_t>(height, m_lByteSize / (int64_t{width} * 2)));
  const RowOrder order = bReversed ? RowOrder::kReversed : RowOrder::kSame;
  pWork->lWidth = width;
  pWork->lHeight = height;
  if (width % 2 == 0) {
    pWork->bFromFrame = true;
    // No pixels are copied here: the source points into m_pByte, so the picture has to be made
    // before the lock is released, as a later capture overwrites or replaces that buffer.
    pWork->frame = {m_pByte.get(), width, height, rows, order};
  } else {
    // m_pData is allocated for the size in m_bmpHeader, so it fits only while the kept frame has
    // that size. A buffer made for another size belongs to pWork and lives as long as it does.
    if (width == m_bmpHeader.biWidth && height == m_bmpHeader.biHeight) {
      pWork->pPixels = m_pData.get();
    } else {
      pWork->pOwned.reset(new (std::nothrow) BYTE[RowBytes(width, 3) * static_cast<size_t>(height)]);
      if (!pWork->pOwned) return E_OUTOFMEMORY;
      pWork->pPixels = pWork->pOwned.get();
    }
    if (HRESULT hr = ConvertKeptRowsThroughARGB(*pWork, rows, order); FAILED(hr)) return hr;
  }
  if (lines.srcDst) {
    // For the log only: a reversed read starts at the last row covered, which for 468 rows of 1280
    // bytes is offset 597760.
    const BYTE* firstRead = m_pByte.get() + (bReversed && rows > 0 ? RowBytes(width, 2) * (rows - 1) : 0);
    DumpMessage(lines.srcDst, LogPointer(firstRead), LogPointer(WorkAddress(*pWork)));
  }
  return S_OK;
}

const BYTE* ZNSShot::WorkAddress(const WorkPicture& work) const {
  // An even width has no converted pixels to point at, so the log gets the address of m_pData,
  // which that path leaves unwritten.
  return work.bFromFrame ? m_pData.get() : work.pPixels;
}

// An odd width goes through the 32-bit frame of the selected conversion, which leaves the last
// pixel of every row unwritten (black).
HRESULT ZNSShot::ConvertKeptRowsThroughARGB(const WorkPicture& work, LONG lRows, RowOrder order) {
  const LONG width = work.lWidth;
  const size_t rowBytes = RowBytes(width, 4);
  const size_t frameBytes = rowBytes * static_cast<size_t>(work.lHeight);
  std::unique_ptr<BYTE[]> argb(new (std::nothrow) BYTE[frameBytes]);
  if (!argb) return E_OUTOFMEMORY;
  // Cleared over the full height first, because the conversion is given only the lRows rows that
  // were kept, while the repacking is given all lHeight of them.
  std::fill(argb.get(), argb.get() + frameBytes, BYTE{0});
  if (lRows > 0)
    ConvertYUY2ToARGB(m_pByte.get(), width, lRows, width * 2, argb.get(), width, lRows, width * 4);
  return RepackARGBToBGR24(argb.get(), width, work.lHeight, order, work.pPixels);
}

// The record first, then the pixels: a size the record cannot describe leaves the pixels untouched.
HRESULT ZNSShot::BuildSnapShotBitmap(BITMAP* pBitmap, LONG lWidth, LONG lHeight, const WorkPicture& work) {
  const HRESULT hr = DescribeBGR24Picture(pBitmap, lWidth, lHeight, m_bmpHeader.biPlanes);
  if (FAILED(hr)) return hr;
  // bmBits is the caller's buffer and must already have room for the whole lWidth x lHeight
  // picture.
  BYTE* pixels = static_cast<BYTE*>(pBitmap->bmBits);
  // FillWorkBuffer sets either the frame or pPixels, never both, so this flag decides which of the
  // two may be read.
  if (work.bFromFrame) return MakeBGR24PictureOfYUY2(work.frame, pixels, lWidth, lHeight);
  return MakeBGR24Picture(work.pPixels, work.lWidth, work.lHeight, pixels, lWidth, lHeight);
}

HRESULT ZNSShot::MakeARGBSnapShot(BYTE* pPixels, LONG lWidth, LONG lHeight, const WorkPicture& work) {
  if (work.bFromFrame) return MakeARGBPictureOfYUY2(work.frame, pPixels, lWidth, lHeight);
  return MakeARGBPicture(work.pPixels, work.lWidth, work.lHeight, pPixels, lWidth, lHeight);
}

// Takes the work buffer as it stands for the source, without requesting or converting a frame. It
// does not lock, so the caller must hold m_SnapShotLock, under which m_pData and m_bmpHeader are
// replaced.
HRESULT ZNSShot::BuildSnapShotBitmap(BITMAP* pBitmap, LONG lWidth, LONG lHeight) {
  WorkPicture work;
  work.pPixels = m_pData.get();
  work.lWidth = m_bmpHeader.biWidth;
  work.lHeight = m_bmpHeader.biHeight;
  return BuildSnapShotBitmap(pBitmap, lWidth, lHeight, work);
}

STDMETHODIMP ZNSShot::SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) {
  DumpMessage("[ZNSShot][SnapShot] 2");
  if (!pfnCallback) return E_FAIL;
  LONG width = 0;
  LONG height = 0;
  bool hasFormat = false;
  {
    // Held for this block only: the bitmap form called below takes the lock itself and releases
    // one level while it sleeps, so a lock still held here would keep captures out during the
    // wait.
    CAutoLock lock(&m_SnapShotLock);
    width = m_lRcRight;
    height = m_lRcBottom;
    hasFormat = m_pData != nullptr;
  }
  // Three bytes a pixel: 640x480 takes 921600 bytes. A negative side counts as 0.
  const size_t bytes = static_cast<size_t>(std::max<LONG>(width, 0)) * 3 * std::max<LONG>(height, 0);
  std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
  if (!pixels) return E_OUTOFMEMORY;
  if (!hasFormat) {
    pfnCallback(nullptr, dwContext);
    return E_FAIL;
  }
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.get();
  // The size read earlier is passed on, not read again: the picture is made at the size the buffer
  // was allocated for, even if the format has changed in between.
  if (FAILED(SnapShot(&bitmap, width, height))) {
    pfnCallback(nullptr, dwContext);
    return E_FAIL;
  }
  // Runs without the lock. The bitmap and its pixels are gone once this method returns, so the
  // callback must copy what it wants to keep; a null bitmap told it that the request failed.
  pfnCallback(&bitmap, dwContext);
  return S_OK;
}

STDMETHODIMP ZNSShot::SnapShot(BITMAP* pBitmap, LONG lWidth, LONG lHeight) {
  DumpMessage("[ZNSShot][SnapShot] 1");
  CAutoLock lock(&m_SnapShotLock);
  DumpMessage("[ZNSShot][SnapShot] m_SnapShotLock enter \n");
  const DWORD begin = timeGetTime();
  if (!pBitmap || !m_pData) return E_POINTER;
  if (lWidth == 0 || lHeight == 0) return E_FAIL;
  if (lWidth < 0 || lHeight < 0) return E_INVALIDARG;

  // The request is untimed, so the 0 is never looked at.
  if (HRESULT hr = RequestFrame(kSnapShotLines, 0, false); FAILED(hr)) return hr;
  DumpMessage(kSnapShotLines.requestSize, lWidth, lHeight);
  WorkPicture work;
  // The rows are taken last to first, which gives a bottom-up picture of a top-down frame.
  if (HRESULT hr = FillWorkBuffer(kSnapShotLines, true, lWidth, lHeight, &work); FAILED(hr)) return hr;
  DumpMessage("[VIduz] Snapshot() Color convert time :%d ms\n", Elapsed(begin));
  if (HRESULT hr = BuildSnapShotBitmap(pBitmap, lWidth, lHeight, work); FAILED(hr)) return hr;
  DumpMessage("[VIduz] Snapshot() finished resize time :%d ms\n", Elapsed(begin));
  DumpMessage("[VIDUZ] m_SnapShotLock leave\n");
  return S_OK;
}

// Reports the size of the input bitmap, which can differ from the target rectangle that sets the
// size of the callback's picture.
STDMETHODIMP ZNSShot::GetVideoSize(LONG* plWidth, LONG* plHeight) {
  if (!plWidth || !plHeight) return E_FAIL;
  // Under the lock only so that a format change on the streaming thread is never read half done.
  CAutoLock lock(&m_SnapShotLock);
  *plWidth = m_bmpHeader.biWidth;
  *plHeight = m_bmpHeader.biHeight;
  return S_OK;
}

// Works like the bitmap form of SnapShot, except that while frames are being kept it first waits
// for one less than 1.2 s away from rtRequestTime.
STDMETHODIMP ZNSShot::SnapShot2(BITMAP* pBitmap, LONG lWidth, LONG lHeight, REFERENCE_TIME rtRequestTime) {
  DumpMessage("[ZNSShot][SnapShot2]");
  CAutoLock lock(&m_SnapShotLock);
  DumpMessage("[ZNSShot][SnapShot2] m_SnapShotLock enter \n");
  DumpMessage("[ZNSShot][SnapShot2] 0X%08X (width,height)=(%u,%u) , RequestTime = %I64d \n", LogPointer(this),
              lWidth, lHeight, rtRequestTime);
  const DWORD begin = timeGetTime();
  if (!pBitmap || !m_pData) return E_POINTER;
  if (lWidth == 0 || lHeight == 0) return E_FAIL;
  if (lWidth < 0 || lHeight < 0) return E_INVALIDARG;

  if (HRESULT hr = RequestFrame(kSnapShot2Lines, rtRequestTime, true); FAILED(hr)) return hr;
  DumpMessage(kSnapShot2Lines.requestSize, lWidth, lHeight);
  WorkPicture work;
  HRESULT hr = FillWorkBuffer(kSnapShot2Lines, true, lWidth, lHeight, &work);
  if (hr == E_OUTOFMEMORY) DumpMessage("[ZNSShot][SnapShot2] Out of memory\n");
  if (FAILED(hr)) return hr;
  // This branch only logs; the picture is built by the same call whether or not the sizes differ.
  if (lWidth != m_bmpHeader.biWidth || lHeight != m_bmpHeader.biHeight) {
    DumpMessage("[ZNSShot][SnapShot2] Stretch ~ m_lRcRight:(%d), m_lRcBottom:(%d)", m_lRcRight, m_lRcBottom);
    DumpMessage(kSnapShot2Lines.sizeImage, m_bmpHeader.biSizeImage, m_bmpHeader.biHeight,
                m_bmpHeader.biWidth);
    DumpMessage(kSnapShot2Lines.srcDst, LogPointer(WorkAddress(work)), LogPointer(pBitmap->bmBits));
  }
  if (hr = BuildSnapShotBitmap(pBitmap, lWidth, lHeight, work); FAILED(hr)) return hr;
  DumpMessage("[ZNSShot][SnapShot2] finished resize time :%d ms\n", Elapsed(begin));
  DumpMessage("[ZNSShot][SnapShot2] m_SnapShotLock leave\n");
  return S_OK;
}

// The caller's BITMAP is input here: it states the wanted size, 32 bits a pixel and rows without
// padding. Only the pixels behind bmBits are written, and they need room for width x 4 x height
// bytes.
STDMETHODIMP ZNSShot::SnapShot3(BITMAP* pBitmap, REFERENCE_TIME rtRequestTime) {
  DumpMessage("[ZNSShot][SnapShot3]");
  CAutoLock lock(&m_SnapShotLock);
  DumpMessage("m_SnapShotLock enter \n");
  if (!pBitmap || !m_pData) return E_POINTER;
  if (pBitmap->bmBitsPixel != 32) return E_INVALIDARG;
  // Compared in 64 bits, since a bmWidth of 0x40000000 times 4 would not fit a LONG and could wrap
  // to 0, matching a bmWidthBytes of 0.
  if (int64_t{pBitmap->bmWidthBytes} != int64_t{pBitmap->bmWidth} * 4) return E_INVALIDARG;
  const LONG width = pBitmap->bmWidth;
  // A height of -480 gives 480. The lowest LONG has no positive counterpart, so its 2147483648 is
  // cut to 2147483647.
  const LONG height = static_cast<LONG>(std::min<int64_t>(std::llabs(pBitmap->bmHeight), 0x7FFFFFFF));
  DumpMessage("[VIduz] 0X%08X SnapShot( ) (width,height)=(%u,%u) , RequestTime = %I64d \n", LogPointer(this),
              width, height, rtRequestTime);
  const DWORD begin = timeGetTime();
  if (width == 0 || height == 0) return E_FAIL;
  if (width < 0) return E_INVALIDARG;

  if (HRESULT hr = RequestFrame(kSnapShot3Lines, rtRequestTime, true); FAILED(hr)) return hr;
  DumpMessage(kSnapShot3Lines.requestSize, width, height);
  // A negative height asks for the last converted row first.
  WorkPicture work;
  if (HRESULT hr = FillWorkBuffer(kSnapShot3Lines, pBitmap->bmHeight < 0, width, height, &work); FAILED(hr))
    return hr;
  if (width != m_bmpHeader.biWidth || height != m_bmpHeader.biHeight) {
    DumpMessage("[VIDUZ] Stretch ~ m_lRcRight:(%d), m_lRcBottom:(%d)", m_lRcRight, m_lRcBottom);
    DumpMessage(kSnapShot3Lines.sizeImage, m_bmpHeader.biSizeImage, m_bmpHeader.biHeight,
                m_bmpHeader.biWidth);
    DumpMessage("[VIDUZ] Src=0X%08X, Dst=0X%08X \n", LogPointer(WorkAddress(work)),
                LogPointer(pBitmap->bmBits));
  }
  HRESULT hr = MakeARGBSnapShot(static_cast<BYTE*>(pBitmap->bmBits), width, height, work);
  if (FAILED(hr)) return hr;
  DumpMessage("[VIduz] Snapshot() finished resize time :%d ms\n", Elapsed(begin));
  DumpMessage("[VIDUZ] m_SnapShotLock leave\n");
  return S_OK;
}

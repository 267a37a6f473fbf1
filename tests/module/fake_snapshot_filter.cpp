// fake_snapshot_filter.cpp: an object that answers IZNSShot and IZNSShot2 with pictures of a chosen
// size, for driving the property page without a video stream.
#include "fake_snapshot_filter.h"

#include <cstring>

namespace znsshot::test {

// bmBits points into pixels, so the record must not be used after this object is gone.
PatternPicture::PatternPicture(LONG width, LONG height)
    : pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height)) {
  // The i / 251 term keeps the bytes from repeating every 256: byte 0 is 3, byte 256 is 4.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 + i / 251 + 3);
  record.bmWidth = width;
  record.bmHeight = height;
  record.bmWidthBytes = width * 3;
  record.bmPlanes = 1;
  record.bmBitsPixel = 24;
  record.bmBits = pixels.data();
}

STDMETHODIMP FakeSnapShotFilter::QueryInterface(REFIID riid, void** ppv) {
  *ppv = nullptr;
  // Both bases carry an IUnknown; this takes the same one as Unknown(), since COM requires one
  // identity pointer per object.
  if (IsEqualIID(riid, IID_IUnknown)) {
    *ppv = static_cast<IZNSShot*>(this);
  } else if (IsEqualIID(riid, IID_IZNSShot)) {
    asked.push_back("IZNSShot");
    if (answersIZNSShot) *ppv = static_cast<IZNSShot*>(this);
  } else if (IsEqualIID(riid, IID_IZNSShot2)) {
    asked.push_back("IZNSShot2");
    if (answersIZNSShot2) *ppv = static_cast<IZNSShot2*>(this);
  } else if (IsEqualIID(riid, IID_IZNSShot3)) {
    // Recorded but refused, so a test can see that the caller asked.
    asked.push_back("IZNSShot3");
  } else if (IsEqualIID(riid, IID_IZNSShot4)) {
    asked.push_back("IZNSShot4");
  } else {
    asked.push_back("other");
  }
  if (!*ppv) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

STDMETHODIMP FakeSnapShotFilter::SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) {
  contexts.push_back(dwContext);
  if (!hasFormat) {
    pfnCallback(nullptr, dwContext);
    return E_FAIL;
  }
  // The picture dies when this call returns, so the callback must copy whatever it wants to keep.
  PatternPicture picture(width, height);
  pfnCallback(&picture.record, dwContext);
  return S_OK;
}

STDMETHODIMP FakeSnapShotFilter::SnapShot(BITMAP* pBitmap, LONG lWidth, LONG lHeight) {
  // A failure leaves the caller's BITMAP untouched.
  if (FAILED(snapShot2Result)) return snapShot2Result;
  PatternPicture picture(lWidth, lHeight);
  // The caller's buffer must hold lWidth * 3 * lHeight bytes; nothing here checks it.
  std::memcpy(pBitmap->bmBits, picture.pixels.data(), picture.pixels.size());
  // Copying the record replaces bmBits with a pointer into the local picture, so the caller's own
  // pointer is saved and put back.
  void* bits = pBitmap->bmBits;
  *pBitmap = picture.record;
  pBitmap->bmBits = bits;
  pBitmap->bmWidth += claimedExtraWidth;
  return S_OK;
}

STDMETHODIMP FakeSnapShotFilter::GetVideoSize(LONG* plWidth, LONG* plHeight) {
  *plWidth = hasFormat ? width : 0;
  *plHeight = hasFormat ? height : 0;
  return S_OK;
}

}  // namespace znsshot::test

// fake_snapshot_filter.h: an object that answers IZNSShot and IZNSShot2 with pictures of a chosen
// size, for driving the property page without a video stream.
#pragma once

#include <string>
#include <vector>

#include "platform/com.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::test {

// A 24-bit picture whose bytes differ by row and column, so a shifted or swapped row shows.
struct PatternPicture {
  PatternPicture(LONG width, LONG height);
  std::vector<BYTE> pixels;
  BITMAP record{};
};

class FakeSnapShotFilter : public IZNSShot, public IZNSShot2 {
 public:
  IUnknown* Unknown() { return static_cast<IZNSShot*>(this); }

  // IUnknown; asked identifiers are recorded.
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }

  // IZNSShot: a width x height picture to the callback, or NULL when hasFormat is false.
  STDMETHODIMP SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) override;
  // IZNSShot2: the picture scaled to nothing but the size asked, or snapShot2Result when that fails.
  STDMETHODIMP SnapShot(BITMAP* pBitmap, LONG lWidth, LONG lHeight) override;
  STDMETHODIMP GetVideoSize(LONG* plWidth, LONG* plHeight) override;

  // The picture the filter hands out for a width x height request.
  static PatternPicture PictureOf(LONG width, LONG height) { return PatternPicture(width, height); }

  LONG refs = 1;
  LONG width = 0;
  LONG height = 0;
  bool hasFormat = true;
  HRESULT snapShot2Result = S_OK;
  LONG claimedExtraWidth = 0;  // added to bmWidth after a successful IZNSShot2::SnapShot
  bool answersIZNSShot = true;
  bool answersIZNSShot2 = true;
  std::vector<DWORD> contexts;     // of IZNSShot::SnapShot calls
  std::vector<std::string> asked;  // "IZNSShot", "IZNSShot2", "IZNSShot3", "IZNSShot4", "other"
};

}  // namespace znsshot::test

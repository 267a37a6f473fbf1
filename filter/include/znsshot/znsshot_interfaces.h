// znsshot_interfaces.h: the filter's control interfaces, callback types and class identifiers.
//
// This is the one header a host application includes to drive the filter. Interfaces are
// append-only: slot order never changes. The identifiers are declared with DEFINE_GUID; exactly
// one translation unit of a program instantiates them by including <initguid.h> (Windows) or
// "platform/define_guids.h" before this header.
#pragma once

#include "platform/com.h"
#include "platform/dshow.h"

// The filter, "Zenfor DuzaVoziRAV Filter".
// {57975C36-4EB0-4FC2-8344-BAC80A21C812}
DEFINE_GUID(CLSID_ZNSShot, 0x57975c36, 0x4eb0, 0x4fc2, 0x83, 0x44, 0xba, 0xc8, 0x0a, 0x21, 0xc8, 0x12);

// Its property page, "SnapShot Property Page"; the one page ISpecifyPropertyPages::GetPages lists.
// {AFDB4785-E8C9-445C-AA95-A5E1CC0E11CA}
DEFINE_GUID(CLSID_SShotPropertyPage, 0xafdb4785, 0xe8c9, 0x445c, 0xaa, 0x95, 0xa5, 0xe1, 0xcc, 0x0e, 0x11,
            0xca);

// The module's colour converter, "Zenfor YUY2 Colour Converter": RGB24, RGB32, NV12, YV12, I420 and
// UYVY video in, YUY2 (BT.601, limited range) out, for a decoder that does not offer YUY2. A host
// puts it between such a decoder and the filter.
// {30A161B9-2B43-4C41-85F5-AD1B5D3A578D}
DEFINE_GUID(CLSID_ZNSColourConverter, 0x30a161b9, 0x2b43, 0x4c41, 0x85, 0xf5, 0xad, 0x1b, 0x5d, 0x3a, 0x57,
            0x8d);

// {A4835EFC-8C3A-4DA3-99A1-E0BE495A609A}
DEFINE_GUID(IID_IZNSShot, 0xa4835efc, 0x8c3a, 0x4da3, 0x99, 0xa1, 0xe0, 0xbe, 0x49, 0x5a, 0x60, 0x9a);
// {E94091BD-D1E8-4895-9F66-78F7C7A7CBCB}
DEFINE_GUID(IID_IZNSShot2, 0xe94091bd, 0xd1e8, 0x4895, 0x9f, 0x66, 0x78, 0xf7, 0xc7, 0xa7, 0xcb, 0xcb);
// {4DF61624-3ED9-4028-83C5-A16BE15FC605}
DEFINE_GUID(IID_IZNSShot3, 0x4df61624, 0x3ed9, 0x4028, 0x83, 0xc5, 0xa1, 0x6b, 0xe1, 0x5f, 0xc6, 0x05);
// {4CCE7DE1-7B4D-49A3-BBB2-1F569028F2E9}
DEFINE_GUID(IID_IZNSShot4, 0x4cce7de1, 0x7b4d, 0x49a3, 0xbb, 0xb2, 0x1f, 0x56, 0x90, 0x28, 0xf2, 0xe9);
// {35DA59AF-596D-4656-AC80-B92E8EC064EF}
DEFINE_GUID(IID_IZNSShotSetting, 0x35da59af, 0x596d, 0x4656, 0xac, 0x80, 0xb9, 0x2e, 0x8e, 0xc0, 0x64, 0xef);

// Receives the picture of IZNSShot::SnapShot: a 24-bit bitmap, bottom row first, valid only during
// the call, or NULL when no picture could be made. dwContext is the value the host passed in.
typedef void (*SnapShotCallback)(BITMAP* pBitmap, DWORD dwContext);

// Receives each picture of a continuous series (NULL for a failed one, and once at its end) with
// the catch time it was taken for.
typedef void (*SnapShotContinueCallback)(BITMAP* pBitmap, REFERENCE_TIME rtCatchTime, DWORD dwContext);

// Computes the next catch time of a series: writes it through prtNextCatchTime; whatever it writes
// becomes the next catch time unaltered.
typedef void (*SnapShotSetTimeCallback)(REFERENCE_TIME rtCatchTime, REFERENCE_TIME* prtNextCatchTime,
                                        DWORD dwContext);

// Configuration ids of IZNSShotSetting.
enum ZNSShotConfigId : LONG {
  // SetConfig/GetConfig: the frame duration (REFERENCE_TIME, 8 bytes). Above 0, a sample's stop time
  // is taken as its start time plus this value.
  ZNSSHOT_CONFIG_FRAME_DURATION = 0,
  // SetConfig: switches the gap measurement on or off (BOOL, 4 bytes).
  // GetConfig: the mean of the measured gaps between samples (REFERENCE_TIME, 8 bytes; 0 if none).
  ZNSSHOT_CONFIG_MEASURE_DURATION = 1,
};

// Classic-mode snapshot delivered through a callback.
struct IZNSShot : public IUnknown {
  // Takes the next frame and hands a picture of the picture size (the video's, or the target
  // rectangle's after a format change) to pfnCallback on the caller's thread. S_OK, E_FAIL,
  // E_OUTOFMEMORY.
  virtual HRESULT STDMETHODCALLTYPE SnapShot(SnapShotCallback pfnCallback, DWORD dwContext) = 0;
};

// Classic-mode snapshot into the caller's bitmap.
struct IZNSShot2 : public IUnknown {
  // Writes the next frame (or, with the keep-buffer option on, the latest kept one), scaled to
  // lWidth x lHeight as 24-bit pixels, into pBitmap. S_OK, E_POINTER, E_FAIL,
  // VFW_E_TYPE_NOT_ACCEPTED, E_OUTOFMEMORY.
  virtual HRESULT STDMETHODCALLTYPE SnapShot(BITMAP* pBitmap, LONG lWidth, LONG lHeight) = 0;
  // The size of the connected video. S_OK, E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE GetVideoSize(LONG* plWidth, LONG* plHeight) = 0;
};

// Continuous series, kept-frame requests and the frame history. IZNSShot3 and IZNSShot4 share one
// method table; asking the filter for IZNSShot4 switches it into pool mode for good.
struct IZNSShot3 : public IUnknown {
  // Starts a series of lPhotoCount pictures at rtStartTime, one every rtIntervalFrameTime.
  // S_OK, E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE SnapShotContinue(SnapShotContinueCallback pfnCallback,
                                                     REFERENCE_TIME rtStartTime, LONG lPhotoCount,
                                                     REFERENCE_TIME rtIntervalFrameTime, DWORD dwContext,
                                                     LONG lWidth, LONG lHeight) = 0;
  // Ends a running series. S_OK.
  virtual HRESULT STDMETHODCALLTYPE AbortSnapShotContinue() = 0;
  // Turns the keep-buffer option on or off: every sample is captured. S_OK.
  virtual HRESULT STDMETHODCALLTYPE SetSnapShotKeepBuffer(BOOL bKeep) = 0;
  // Like IZNSShot2::SnapShot, for a kept frame near rtRequestTime.
  virtual HRESULT STDMETHODCALLTYPE SnapShot2(BITMAP* pBitmap, LONG lWidth, LONG lHeight,
                                              REFERENCE_TIME rtRequestTime) = 0;
  // Starts a series whose catch times pfnSetTime computes one by one. S_OK, E_FAIL.
  virtual HRESULT STDMETHODCALLTYPE SnapShotContinueWithSetTime(SnapShotContinueCallback pfnCallback,
                                                                SnapShotSetTimeCallback pfnSetTime,
                                                                REFERENCE_TIME rtStartTime, LONG lPhotoCount,
                                                                DWORD dwContext, LONG lWidth,
                                                                LONG lHeight) = 0;
  // Writes the frame near rtRequestTime as 32-bit pixels (alpha 0) into the record pBitmap
  // describes (bmBitsPixel 32, bmWidthBytes bmWidth x 4), scaled to bmWidth x |bmHeight|; a
  // positive bmHeight gives the top row first, a negative one the bottom row first. As
  // IZNSShot2::SnapShot, and E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE SnapShot3(BITMAP* pBitmap, REFERENCE_TIME rtRequestTime) = 0;
};

struct IZNSShot4 : public IZNSShot3 {
  // Pool mode: the frame whose interval contains rtRequestTime (or the earliest later one) from
  // the frame history, scaled to lWidth x lHeight. As IZNSShot2::SnapShot, and the frame
  // history's own failures.
  virtual HRESULT STDMETHODCALLTYPE SnapShot4(BITMAP* pBitmap, LONG lWidth, LONG lHeight,
                                              REFERENCE_TIME rtRequestTime) = 0;
  // The number of frames the history keeps. S_OK.
  virtual HRESULT STDMETHODCALLTYPE SetSnapShotBufferMaxSize(LONG lMaxSize) = 0;
  // Waits (at most 30 s) until the history holds a frame. S_OK.
  virtual HRESULT STDMETHODCALLTYPE WaitSnapShotBufferReady() = 0;
};

// Run-time settings; ids in ZNSShotConfigId.
struct IZNSShotSetting : public IUnknown {
  // S_OK, E_FAIL (pValue NULL), E_INVALIDARG (unknown id).
  virtual HRESULT STDMETHODCALLTYPE SetConfig(LONG lConfigId, void* pValue) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConfig(LONG lConfigId, void* pValue) = 0;
};

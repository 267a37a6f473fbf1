// znsshot_media_types.cpp: media type negotiation, the copy parameters and dynamic format changes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "filter/copy_rows.h"
#include "filter/log_pointer.h"
#include "filter/znsshot.h"
#include "log/dump_message.h"
#include "platform/com_ptr.h"

namespace {

constexpr DWORD kFourccUYVY = 0x59565955;  // 'U' 'Y' 'V' 'Y'
constexpr size_t kVideoInfoBmiOffset = offsetof(VIDEOINFOHEADER, bmiHeader);
constexpr size_t kVideoInfo2BmiOffset = offsetof(VIDEOINFOHEADER2, bmiHeader);

// The size a frame's header describes, both made positive; 0 for what cannot be made positive.
LONG PositiveSize(LONG value) {
  return value == std::numeric_limits<LONG>::min() ? 0 : std::abs(value);
}

// The work buffer of a width x height frame (3 bytes a pixel); NULL when out of memory.
std::unique_ptr<BYTE[]> NewWorkBuffer(LONG lWidth, LONG lHeight) {
  const uint64_t bytes = static_cast<uint64_t>(lWidth) * 3u * static_cast<uint64_t>(lHeight);
  if (bytes > std::numeric_limits<size_t>::max() / 2) return nullptr;
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[static_cast<size_t>(bytes)]);
}

// The first bytes of a format block as a VIDEOINFOHEADER, when it holds that many.
bool ReadVideoInfo(const AM_MEDIA_TYPE& mt, VIDEOINFOHEADER* pVih) {
  if (!mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER)) return false;
  std::memcpy(pVih, mt.pbFormat, sizeof(VIDEOINFOHEADER));
  return true;
}

// The bitmap header of a video-info block of either layout, when the block holds it.
bool ReadBitmapHeader(const CMediaType& mt, BITMAPINFOHEADER* pHeader, RECT* pSource) {
  size_t offset = 0;
  if (IsEqualGUID(*mt.FormatType(), FORMAT_VideoInfo)) {
    offset = kVideoInfoBmiOffset;
  } else if (IsEqualGUID(*mt.FormatType(), FORMAT_VideoInfo2)) {
    offset = kVideoInfo2BmiOffset;
  } else {
    return false;
  }
  if (!mt.Format() || mt.FormatLength() < offset + sizeof(BITMAPINFOHEADER)) return false;
  std::memcpy(pHeader, mt.Format() + offset, sizeof(BITMAPINFOHEADER));
  std::memcpy(pSource, mt.Format(), sizeof(RECT));
  return true;
}

// (bits x width + 7) / 8, or 0 when that does not fit a LONG.
LONG RowBytes(const BITMAPINFOHEADER& header) {
  const int64_t bytes = (static_cast<int64_t>(header.biBitCount) * header.biWidth + 7) / 8;
  return bytes > std::numeric_limits<LONG>::max() || bytes < 0 ? 0 : static_cast<LONG>(bytes);
}

class SnapShotLockLines {
 public:
  explicit SnapShotLockLines(CCritSec* pLock) : m_Lock(pLock) {
    DumpMessage("[VIDUZ] m_SnapShotLock enter \n");
  }
  ~SnapShotLockLines() { DumpMessage("[VIDUZ] m_SnapShotLock leave\n"); }

 private:
  CAutoLock m_Lock;
};

}  // namespace

// Reached from connection and from the base class's check of a sample's attached type, which runs
// under the receive lock: taking the filter lock there would invert the base classes' lock order
// (filter lock, then receive lock), so m_SnapShotLock alone guards what is recorded here.
HRESULT ZNSShot::CheckInputType(const CMediaType* mtIn) {
  DumpMessage("[VIduz] 0X%08X CheckInputType() \n", LogPointer(this));
  VIDEOINFOHEADER vih;
  if (!mtIn || !ReadVideoInfo(*mtIn, &vih)) return VFW_E_TYPE_NOT_ACCEPTED;
  const LONG width = PositiveSize(vih.bmiHeader.biWidth);
  const LONG height = PositiveSize(vih.bmiHeader.biHeight);
  if (width <= 0 || height <= 0 || vih.bmiHeader.biSizeImage == 0) return VFW_E_TYPE_NOT_ACCEPTED;
  if (!IsEqualGUID(*mtIn->Subtype(), MEDIASUBTYPE_YUY2)) return VFW_E_TYPE_NOT_ACCEPTED;
  // A type a sample brings is only checked here on its way in: DynamicFormatChange follows it,
  // and what was recorded from the connection stays.
  if (m_pInput && m_pInput->IsCheckingSampleType(mtIn)) return S_OK;

  {
    SnapShotLockLines lock(&m_SnapShotLock);
    if (m_pData) {
      m_pData.reset();
      DumpMessage("[VIduz] Delete m_pData \n");
    }
  }
  {
    SnapShotLockLines lock(&m_SnapShotLock);
    if (HRESULT hr = RecordInputFormat(vih, width, height); FAILED(hr)) return hr;
    // AvgTimePerFrame lies at offset 40 in both video-info layouts, inside the 88 bytes read.
    if (vih.AvgTimePerFrame != 0) {
      m_rtFrameDuration = vih.AvgTimePerFrame;
      const int low = static_cast<int>(vih.AvgTimePerFrame);
      if (IsEqualGUID(*mtIn->FormatType(), FORMAT_VideoInfo))
        DumpMessage("[VIduz] CheckInputType() m_rtFrameDuration= %d\n", low);
      else
        DumpMessage("[VIduz] CheckInputType() m_rtFrameDuration = %d\n", low);
    }
  }
  return RecordInputType(mtIn);
}

HRESULT ZNSShot::RecordInputFormat(const VIDEOINFOHEADER& vih, LONG lWidth, LONG lHeight) {
  m_pData = NewWorkBuffer(lWidth, lHeight);
  if (!m_pData) {
    DumpMessage("[VIduz] Out of memory \n");
    return E_OUTOFMEMORY;
  }
  DumpMessage("[VIDUZ] New m_pData - pvi.bmiHeader.biWidth:(%d)* pvi.bmiHeader.biHeight:(%d) *3", lWidth,
              lHeight);
  m_bmpHeader = vih.bmiHeader;
  m_bmpHeader.biWidth = lWidth;
  m_bmpHeader.biHeight = lHeight;
  _printBmpInfo(&m_bmpHeader);
  m_lRcRight = lWidth;
  m_lRcBottom = lHeight;
  return S_OK;
}

HRESULT ZNSShot::RecordInputType(const CMediaType* mtIn) {
  SnapShotLockLines lock(&m_SnapShotLock);
  // A failed copy leaves m_mtInput without a format block, never with the caller's.
  if (FAILED(m_mtInput.Set(*mtIn))) {
    DumpMessage("[VIduz] Out of memory \n");
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT ZNSShot::_printBmpInfo(const BITMAPINFOHEADER* pHeader) {
  DumpMessage("[VIduz][_printBmpInfo] width  = %d\n", pHeader->biWidth);
  DumpMessage("[VIduz][_printBmpInfo] height = %d\n", pHeader->biHeight);
  return S_OK;
}

HRESULT ZNSShot::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
  DumpMessage("[VIduz] CheckTransform() \n");
  if (!mtIn || !mtOut) return E_POINTER;
  return S_OK;
}

HRESULT ZNSShot::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
  if (!m_pInput || !m_pInput->IsConnected()) return E_UNEXPECTED;
  if (!pAlloc || !pProperties) return E_POINTER;
  ComPtr<IMemAllocator> inputAllocator;
  HRESULT hr = m_pInput->GetAllocator(inputAllocator.Out());
  if (FAILED(hr)) return hr;
  hr = inputAllocator->GetProperties(pProperties);
  if (FAILED(hr)) return hr;
  ALLOCATOR_PROPERTIES actual = {};
  hr = pAlloc->SetProperties(pProperties, &actual);
  if (FAILED(hr)) return hr;
  if (pProperties->cBuffers > actual.cBuffers || pProperties->cbBuffer > actual.cbBuffer) return E_FAIL;
  return hr;
}

HRESULT ZNSShot::GetMediaType(int iPosition, CMediaType* pMediaType) {
  DumpMessage("[VIduz] GetMediaType() \n");
  if (iPosition < 0) return E_INVALIDARG;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  AM_MEDIA_TYPE connection = {};
  HRESULT hr = m_pInput->ConnectionMediaType(&connection);
  if (FAILED(hr)) return hr;
  hr = pMediaType->Set(connection);
  FreeMediaType(connection);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT ZNSShot::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  CBasePin* pin = nullptr;
  if (direction == PINDIR_INPUT) {
    pin = m_pInput;
  } else if (direction == PINDIR_OUTPUT) {
    pin = m_pOutput;
  } else {
    return E_INVALIDARG;
  }
  // The pin recorded the type already; recording it again goes through the pin's own copy, which
  // holds the pin's connection lock against readers of the connection type.
  if (pin && pmt && pmt != &pin->CurrentMediaType()) {
    const HRESULT hr = pin->CBasePin::SetMediaType(pmt);
    if (FAILED(hr)) return hr;
  }
  SetCopyParameters();
  return S_OK;
}

void ZNSShot::SetCopyParameters() {
  if (!m_pInput || !m_pOutput || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) return;
  BITMAPINFOHEADER in = {};
  BITMAPINFOHEADER out = {};
  RECT source = {};
  RECT outSource = {};
  if (!ReadBitmapHeader(m_pInput->CurrentMediaType(), &in, &source)) return;
  if (!ReadBitmapHeader(m_pOutput->CurrentMediaType(), &out, &outSource)) return;

  m_pfnCopyRows = in.biCompression == kFourccUYVY ? g_pfnCopyRowsSwapUYVY : g_pfnCopyRows;
  if (IsRectEmpty(&source)) {
    m_lCopyWidth = in.biWidth;
    m_lCopyHeight = PositiveSize(in.biHeight);
  } else {
    m_lCopyWidth = source.right;
    m_lCopyHeight = source.bottom;
  }
  m_lCopyHeight &= ~1;
  m_lInRowBytes = RowBytes(in);
  m_lOutRowBytes = RowBytes(out);
}

HRESULT ZNSShot::DynamicFormatChange(IMediaSample* pSample) {
  AM_MEDIA_TYPE* attached = nullptr;
  if (pSample->GetMediaType(&attached) != S_OK || !attached) {
    if (attached) DeleteMediaType(attached);
    return S_OK;
  }
  std::unique_ptr<AM_MEDIA_TYPE, void (*)(AM_MEDIA_TYPE*)> owner(attached, DeleteMediaType);
  DumpMessage("[ZNSShot][DynamicFormatChange]\n");
  // A block too short for a VIDEOINFOHEADER describes no frame: the type is ignored.
  VIDEOINFOHEADER vih;
  if (!ReadVideoInfo(*attached, &vih)) return S_OK;

  if (vih.rcTarget.right != 0 && vih.rcTarget.bottom != 0) {
    m_lRcRight = vih.rcTarget.right;
    m_lRcBottom = vih.rcTarget.bottom;
  }
  m_bmpHeader = vih.bmiHeader;
  m_bmpHeader.biWidth = PositiveSize(vih.bmiHeader.biWidth);
  m_bmpHeader.biHeight = PositiveSize(vih.bmiHeader.biHeight);
  if (m_pData) {
    m_pData.reset();
    DumpMessage("[ZNSShot][Transform] Delete m_pData \n");
  }
  if (m_bmpHeader.biWidth != 0 && m_bmpHeader.biHeight != 0) {
    m_pData = NewWorkBuffer(m_bmpHeader.biWidth, m_bmpHeader.biHeight);
    if (!m_pData) return E_OUTOFMEMORY;
    DumpMessage("[ZNSShot][Transform] New m_pData - m_bmpHeader.biWidth:(%d)* m_bmpHeader.biHeight:(%d) *3",
                m_bmpHeader.biWidth, m_bmpHeader.biHeight);
  }
  return m_pInput->SetMediaType(static_cast<const CMediaType*>(static_cast<AM_MEDIA_TYPE*>(attached)));
}

// colour_converter.cpp: the converter's type negotiation, buffers and per-sample conversion.
#include "module/colour_converter.h"

#include <new>

#include "znsshot/znsshot_interfaces.h"

// Converts each incoming picture to YUY2 of the same size, top row first. Negotiation reads the
// input type into a ConverterLayout, which SetMediaType keeps in m_Layout; the offered output
// type, the buffer size and the conversion all follow from it, so the input has to be connected
// first. Transform lets a type attached to a sample update that layout, then converts and, if the
// layout asks for it, changes the colours in the output buffer.
CUnknown* ZNSColourConverter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr) {
  auto* converter = new (std::nothrow) ZNSColourConverter(pUnk, phr);
  if (converter == nullptr) *phr = E_OUTOFMEMORY;
  return converter;
}

ZNSColourConverter::ZNSColourConverter(LPUNKNOWN pUnk, HRESULT* phr)
    : CTransformFilter(TEXT("Zenfor YUY2 Colour Converter"), pUnk, CLSID_ZNSColourConverter) {
  (void)phr;
}

HRESULT ZNSColourConverter::CheckInputType(const CMediaType* mtIn) {
  ConverterLayout layout;
  return mtIn && ReadConverterLayout(*mtIn, &layout) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ZNSColourConverter::CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) {
  ConverterLayout layout;
  CMediaType offered;
  // Builds the type this input would lead to, so that the size check below compares against what
  // GetMediaType offers.
  if (!mtIn || !mtOut || !ReadConverterLayout(*mtIn, &layout) || FAILED(Yuy2TypeOf(layout, &offered)))
    return VFW_E_TYPE_NOT_ACCEPTED;
  if (*mtOut->Type() != MEDIATYPE_Video || *mtOut->Subtype() != MEDIASUBTYPE_YUY2 ||
      *mtOut->FormatType() != FORMAT_VideoInfo || mtOut->FormatLength() < sizeof(VIDEOINFOHEADER)) {
    return VFW_E_TYPE_NOT_ACCEPTED;
  }
  // The rows are written width * 2 bytes apart, top row first: the header must say just that.
  const auto& asked = reinterpret_cast<const VIDEOINFOHEADER*>(mtOut->Format())->bmiHeader;
  const auto& ours = reinterpret_cast<const VIDEOINFOHEADER*>(offered.Format())->bmiHeader;
  // Heights are compared with their sign, so a type that flips the row order is refused.
  return asked.biWidth == ours.biWidth && asked.biHeight == ours.biHeight && asked.biBitCount == 16
             ? S_OK
             : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT ZNSColourConverter::DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) {
  if (pAlloc == nullptr || pProperties == nullptr) return E_POINTER;
  if (pProperties->cBuffers < 1) pProperties->cBuffers = 1;
  // Requests are only raised: a larger size or count already asked for stands.
  if (pProperties->cbBuffer < m_Layout.yuy2Bytes) pProperties->cbBuffer = m_Layout.yuy2Bytes;
  if (pProperties->cbAlign < 1) pProperties->cbAlign = 1;
  ALLOCATOR_PROPERTIES actual = {};
  const HRESULT hr = pAlloc->SetProperties(pProperties, &actual);
  if (FAILED(hr)) return hr;
  // SetProperties can succeed and still grant less than was asked, so the granted values decide.
  return actual.cbBuffer >= m_Layout.yuy2Bytes && actual.cBuffers >= 1 ? S_OK : E_FAIL;
}

HRESULT ZNSColourConverter::GetMediaType(int iPosition, CMediaType* pMediaType) {
  if (pMediaType == nullptr) return E_POINTER;
  if (iPosition < 0) return E_INVALIDARG;
  if (!m_pInput->IsConnected()) return E_UNEXPECTED;
  if (iPosition > 0) return VFW_S_NO_MORE_ITEMS;
  return Yuy2TypeOf(m_Layout, pMediaType);
}

HRESULT ZNSColourConverter::SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) {
  if (direction == PINDIR_INPUT && !ReadConverterLayout(*pmt, &m_Layout)) return VFW_E_TYPE_NOT_ACCEPTED;
  return S_OK;
}

bool ZNSColourConverter::FollowSampleType(IMediaSample* pIn, IMediaSample* pOut) {
  AM_MEDIA_TYPE* brought = nullptr;
  // S_FALSE means the sample brings no type change, and the current layout stays.
  if (pIn->GetMediaType(&brought) != S_OK || brought == nullptr) return true;
  ConverterLayout layout;
  // Only the format may change in mid-stream. The output type and buffers were agreed for one
  // size, so going from 640x480 to 720x480 fails the Transform.
  const bool follows = ReadConverterLayout(CMediaType(*brought), &layout) && layout.width == m_Layout.width &&
                       layout.height == m_Layout.height;
  DeleteMediaType(brought);
  // Kept for the following samples too, since they carry no type of their own until the next
  // change.
  if (follows) m_Layout = layout;
  // The output keeps its own type: the input's change ends here.
  pOut->SetMediaType(nullptr);
  return follows;
}

HRESULT ZNSColourConverter::Transform(IMediaSample* pIn, IMediaSample* pOut) {
  if (!FollowSampleType(pIn, pOut)) return VFW_E_INVALIDMEDIATYPE;
  BYTE* source = nullptr;
  BYTE* target = nullptr;
  HRESULT hr = pIn->GetPointer(&source);
  if (SUCCEEDED(hr)) hr = pOut->GetPointer(&target);
  if (FAILED(hr)) return hr;
  // A short sample is dropped rather than read past its end.
  if (pIn->GetActualDataLength() < m_Layout.sampleBytes || pIn->GetSize() < m_Layout.sampleBytes)
    return S_FALSE;
  if (pOut->GetSize() < m_Layout.yuy2Bytes) return E_FAIL;
  if (!ConvertToYUY2(PictureIn(m_Layout, source), static_cast<DWORD>(m_Layout.width),
                     static_cast<DWORD>(m_Layout.height), target, m_Layout.width * 2)) {
    return E_UNEXPECTED;
  }
  // Runs after the conversion because it edits the finished YUY2 in place. Four bytes hold two
  // pixels, so 691200 bytes (720x480) make 172800 groups.
  if (m_Layout.colour)
    ChangeYuy2Colours(target, static_cast<size_t>(m_Layout.yuy2Bytes) / 4, *m_Layout.colour);
  return pOut->SetActualDataLength(m_Layout.yuy2Bytes);
}

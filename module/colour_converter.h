// colour_converter.h: ZNSColourConverter, the module's second filter: RGB24, RGB32, UYVY, NV12,
// YV12 and I420 video in (either video-info layout), YUY2 out (VIDEOINFOHEADER, the layout the
// snapshot filter reads), for decoders that do not offer the snapshot filter's type.
#pragma once

#include "baseclasses/transform_filter.h"
#include "module/converter_layout.h"

// A host connects it between such a decoder and ZNSShot; registered with a merit below every
// decoder's, so graph building picks it only to complete a connection. The input's layout is
// recorded at connection and read per sample on the streaming thread; a sample that brings a type
// of the same size changes it there.
class ZNSColourConverter : public CTransformFilter {
 public:
  static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

  HRESULT CheckInputType(const CMediaType* mtIn) override;
  HRESULT CheckTransform(const CMediaType* mtIn, const CMediaType* mtOut) override;
  HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProperties) override;
  HRESULT GetMediaType(int iPosition, CMediaType* pMediaType) override;
  HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* pmt) override;
  HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override;

 private:
  ZNSColourConverter(LPUNKNOWN pUnk, HRESULT* phr);

  // Follows a type the sample brings; false when it cannot be converted into the connected output.
  bool FollowSampleType(IMediaSample* pIn, IMediaSample* pOut);

  ConverterLayout m_Layout;  // of the connected input
};

// steady_frame_generator.h: YUY2 frames of one size at 30 frames per second, each with its own
// byte pattern, for running the module's filter in a real graph.
#pragma once

#include "baseclasses/media_type.h"
#include "host/graph/frame_generator.h"

namespace znsshot::test {

class SteadyFrameGenerator : public graph::FrameGenerator {
 public:
  static constexpr REFERENCE_TIME kFrameDuration = 333333;

  SteadyFrameGenerator(LONG width, LONG height, LONG frameCount);

  HRESULT GetMediaType(int position, CMediaType* type) const override;
  HRESULT CheckMediaType(const CMediaType* type) const override;
  HRESULT SetMediaType(const CMediaType*) override { return S_OK; }
  LONG FrameBytes() const override { return m_width * m_height * 2; }
  REFERENCE_TIME Duration() const override { return m_frameCount * kFrameDuration; }
  HRESULT Seek(REFERENCE_TIME position) override;
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;

 private:
  const LONG m_width;
  const LONG m_height;
  const LONG m_frameCount;
  CMediaType m_type;
  LONG m_next = 0;
};

}  // namespace znsshot::test

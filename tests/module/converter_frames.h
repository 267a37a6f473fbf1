// converter_frames.h: frames of one of the colour converter's source formats for the push source:
// seeded random bytes per frame, each frame a thirtieth of a second.
#pragma once

#include <vector>

#include "baseclasses/media_type.h"
#include "host/graph/frame_generator.h"

namespace znsshot::test {

struct SourceFormat {
  const char* name;
  const GUID* subtype;
  WORD bitCount;
  LONG width;
  LONG height;  // as the header says: negative for a top-down RGB picture
  // A VIDEOINFOHEADER2 as a decoder gives it, with a 16:9 picture, two fields and BT.709 tags.
  bool secondLayout = false;
};

class ConverterFrames : public graph::FrameGenerator {
 public:
  static constexpr REFERENCE_TIME kFrameDuration = 333333;

  ConverterFrames(const SourceFormat& format, LONG frames, LONG shortFrame = -1);

  static CMediaType TypeOf(const SourceFormat& format);
  // The bytes of frame `index`, as the generator sends them.
  std::vector<BYTE> Frame(LONG index) const;

  HRESULT GetMediaType(int position, CMediaType* type) const override;
  HRESULT CheckMediaType(const CMediaType* type) const override;
  HRESULT SetMediaType(const CMediaType* type) override;
  LONG FrameBytes() const override { return m_frameBytes; }
  REFERENCE_TIME Duration() const override { return m_frames * kFrameDuration; }
  HRESULT Seek(REFERENCE_TIME position) override;
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;

 private:
  const CMediaType m_type;
  const LONG m_frames;
  const LONG m_shortFrame;  // sent a byte short; -1 for none
  const LONG m_frameBytes;
  LONG m_next = 0;
};

}  // namespace znsshot::test

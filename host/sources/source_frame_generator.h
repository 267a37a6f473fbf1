// source_frame_generator.h: a frame source as the frame generator that the push source pulls from.
#pragma once

#include <memory>
#include <string>

#include "baseclasses/media_type.h"
#include "host/graph/frame_generator.h"
#include "host/sources/frame_source.h"

namespace znsshot::sources {

// Offers one type, YUY2 at the source's size with its frame duration, and pushes the source's
// frames with their times, frame numbers as media times, and key frames as sync points. A seek
// goes to `seekTarget` of the position (the last key frame before it by default, from which the
// stream decodes forward).
class SourceFrameGenerator : public graph::FrameGenerator {
 public:
  explicit SourceFrameGenerator(std::unique_ptr<FrameSource> source,
                                SeekTarget seekTarget = SeekTarget::KeyFrameBefore);

  static CMediaType Yuy2Type(const FrameSource& source);

  // The reason of the last failure of Seek or FillNextFrame, for the host to tell the user.
  std::string LastError() const;

  HRESULT GetMediaType(int position, CMediaType* type) const override;
  HRESULT CheckMediaType(const CMediaType* type) const override;
  HRESULT SetMediaType(const CMediaType* type) override;
  LONG FrameBytes() const override;
  REFERENCE_TIME Duration() const override;
  HRESULT Seek(REFERENCE_TIME position) override;
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override;

 private:
  std::unique_ptr<FrameSource> m_source;
  const SeekTarget m_seekTarget;
  const CMediaType m_type;
  const REFERENCE_TIME m_duration;  // fixed at opening: asked from any thread
  std::string m_lastError;
};

}  // namespace znsshot::sources

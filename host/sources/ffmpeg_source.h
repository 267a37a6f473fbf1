// ffmpeg_source.h: any video file FFmpeg's libraries decode, as YUY2 frames with file times (Linux).
#pragma once

#include <memory>
#include <string>

#include "host/sources/frame_source.h"
#include "host/sources/source_options.h"

namespace znsshot::sources {

// Times count from the video stream's first time stamp, so the first frame starts at 0 whatever
// the container's own origin, and a frame lasts until the next one starts. The frames are the
// pictures a viewer sees (see DisplayPlan), in BT.601 limited range; turned upright, deinterlaced
// and tone mapped as `view` says; an odd width loses its last column, as packed YUY2 needs an even
// width. Their sample aspect is left to the pictures' size (Facts().displayWidth).
class FfmpegSource : public FrameSource {
 public:
  // The file's best video stream, ready to decode from the start. Null with a one-line reason.
  static std::unique_ptr<FfmpegSource> Open(const std::string& path, const ViewOptions& view,
                                            std::string* error);
  // As a viewer sees it by default.
  static std::unique_ptr<FfmpegSource> Open(const std::string& path, std::string* error) {
    return Open(path, ViewOptions{}, error);
  }
  ~FfmpegSource() override;

  int32_t Width() const override;
  int32_t Height() const override;
  int64_t FrameDuration() const override;
  // From the first frame's start to the end of the last; 0 when the file does not say.
  int64_t Duration() const override;
  std::string Description() const override;
  VideoFacts Facts() const override;

  // Seeks to the last key frame at or before time; for FrameContaining it then decodes forward,
  // dropping frames, to the frame that holds time. A snapshot late in a long file costs one group
  // of pictures, not the file.
  bool Seek(int64_t time, SeekTarget target, std::string* error) override;
  ReadResult ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame, std::string* error) override;
  // Non-reference frames are then not decoded unless they may show within a few frames of a time,
  // up to the frame that follows it.
  void DecodeOnlyFor(std::vector<int64_t> times) override;

 private:
  struct Decoder;
  explicit FfmpegSource(std::unique_ptr<Decoder> decoder);

  std::unique_ptr<Decoder> m_decoder;
};

}  // namespace znsshot::sources

// raw_file_source.h: packed YUY2 or UYVY frames, one after the other in a file, at a given rate.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "host/sources/indexed_source.h"
#include "host/sources/source_options.h"

namespace znsshot::sources {

struct RawFileOptions {
  std::string path;
  int32_t width = 0;  // even
  int32_t height = 0;
  FrameRate rate;
  PackedOrder order = PackedOrder::Yuy2;
};

class RawFileSource : public IndexedSource {
 public:
  // The frame count comes from the file's size. A size that is not a whole number of frames is
  // refused: it almost always means the wrong --input-size. Null with a one-line reason in error.
  static std::unique_ptr<RawFileSource> Open(const RawFileOptions& options, std::string* error);

  int32_t Width() const override { return m_options.width; }
  int32_t Height() const override { return m_options.height; }
  std::string Description() const override;
  // UYVY frames are handed out in YUY2 byte order.
  bool ReadFrame(int64_t index, uint8_t* buffer, std::string* error) override;

 private:
  RawFileSource(const RawFileOptions& options, int64_t frameCount, std::ifstream file);

  RawFileOptions m_options;
  std::ifstream m_file;
};

}  // namespace znsshot::sources

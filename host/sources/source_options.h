// source_options.h: what a source is opened from: the test pattern, a file of raw frames, or a file
// to decode, and how a decoded file's frames are shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/sources/frame_timing.h"

namespace znsshot::sources {

constexpr const char* kPatternSource = "pattern";

enum class PackedOrder { Yuy2, Uyvy };

// A file of raw packed frames tells nothing of its frames' size, rate or byte order.
struct RawLayout {
  int32_t width = 0;  // even
  int32_t height = 0;
  FrameRate rate;
  PackedOrder order = PackedOrder::Yuy2;
};

enum class Deinterlace { Auto, On, Off };  // auto: when the stream says it is interlaced

// How a decoded file's frames are turned into the pictures a viewer sees.
struct ViewOptions {
  bool autorotate = true;  // turn the picture upright as the file says to show it
  Deinterlace deinterlace = Deinterlace::Auto;
  bool tonemap = true;  // HDR streams mapped to SDR
  bool operator==(const ViewOptions&) const = default;
};

struct SourceOptions {
  std::string name = kPatternSource;  // kPatternSource, or a file
  std::optional<RawLayout> raw;       // set: the file holds raw packed frames laid out so
  ViewOptions view;                   // decoded files only
  bool IsPattern() const { return name == kPatternSource; }
  bool IsRaw() const { return raw.has_value(); }
};

}  // namespace znsshot::sources

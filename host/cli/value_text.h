// value_text.h: sizes, frame rates and counts as a user types them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/cli/arguments.h"

namespace znsshot::cli {

constexpr int32_t kMaxPictureSide = 16384;
constexpr int32_t kMaxSeriesCount = 100000;

// A whole number from 0 to limit (below 2^62); no sign, no leading "+", no spaces.
std::optional<int64_t> ParseWholeNumber(std::string_view digits, int64_t limit);

// "WxH" (or "WXH"), each side a whole number from 1 to kMaxPictureSide.
std::optional<PictureSize> ParseSize(std::string_view text);

// A picture's size: "WxH" exactly, or one side ("W", "Wx", "xH") with the other left 0, to follow
// the picture's display aspect.
std::optional<PictureSize> ParsePictureSize(std::string_view text);

// The size a picture request asks for: `asked`, its missing side from `display`'s aspect, or
// `display` itself when nothing was asked.
PictureSize ResolvePictureSize(const std::optional<PictureSize>& asked, PictureSize display);

// "30", "29.97" or "30000/1001"; more than 0 and at most 1000 frames per second.
std::optional<FrameRate> ParseFrameRate(std::string_view text);

// A whole number from 1 to kMaxSeriesCount.
std::optional<int32_t> ParseCount(std::string_view text);

// A picture quality: a whole number from 1 to 100.
std::optional<int32_t> ParseQuality(std::string_view text);

}  // namespace znsshot::cli

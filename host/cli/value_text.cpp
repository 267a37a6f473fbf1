// value_text.cpp: parsing sizes, frame rates and counts, with their limits.
#include "host/cli/value_text.h"

namespace znsshot::cli {

std::optional<int64_t> ParseWholeNumber(std::string_view digits, int64_t limit) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > limit) return std::nullopt;
  }
  return value;
}

std::optional<PictureSize> ParseSize(std::string_view text) {
  size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  std::optional<int64_t> width = ParseWholeNumber(text.substr(0, x), kMaxPictureSide);
  std::optional<int64_t> height = ParseWholeNumber(text.substr(x + 1), kMaxPictureSide);
  if (!width || !height || *width == 0 || *height == 0) return std::nullopt;
  return PictureSize{static_cast<int32_t>(*width), static_cast<int32_t>(*height)};
}

std::optional<PictureSize> ParsePictureSize(std::string_view text) {
  const size_t x = text.find_first_of("xX");
  if (x != std::string_view::npos && x > 0 && x + 1 < text.size()) return ParseSize(text);
  const std::string_view side = x == std::string_view::npos ? text
                                : x == 0                    ? text.substr(1)
                                                            : text.substr(0, x);
  std::optional<int64_t> length = ParseWholeNumber(side, kMaxPictureSide);
  if (!length || *length == 0) return std::nullopt;
  const auto value = static_cast<int32_t>(*length);
  return x == 0 ? PictureSize{0, value} : PictureSize{value, 0};
}

PictureSize ResolvePictureSize(const std::optional<PictureSize>& asked, PictureSize display) {
  if (!asked) return display;
  PictureSize size = *asked;
  // Rounded to the nearest, at least 1 and at most the largest side.
  const auto follow = [](int64_t given, int64_t over, int64_t under) {
    const int64_t side = (given * over + under / 2) / under;
    return static_cast<int32_t>(side < 1 ? 1 : side > kMaxPictureSide ? kMaxPictureSide : side);
  };
  if (size.height == 0) size.height = follow(size.width, display.height, display.width);
  if (size.width == 0) size.width = follow(size.height, display.width, display.height);
  return size;
}

std::optional<FrameRate> ParseFrameRate(std::string_view text) {
  constexpr int64_t kLimit = 1'000'000'000;
  FrameRate rate;
  size_t slash = text.find('/');
  size_t point = text.find('.');
  if (slash != std::string_view::npos) {
    std::optional<int64_t> numerator = ParseWholeNumber(text.substr(0, slash), kLimit);
    std::optional<int64_t> denominator = ParseWholeNumber(text.substr(slash + 1), kLimit);
    if (!numerator || !denominator) return std::nullopt;
    rate = {*numerator, *denominator};
  } else if (point != std::string_view::npos) {
    std::string_view fraction = text.substr(point + 1);
    if (fraction.size() > 6) return std::nullopt;
    std::string digits = std::string(text.substr(0, point)) + std::string(fraction);
    std::optional<int64_t> numerator = ParseWholeNumber(digits, kLimit);
    if (!numerator || point == 0 || fraction.empty()) return std::nullopt;
    int64_t denominator = 1;
    for (size_t i = 0; i < fraction.size(); ++i) denominator *= 10;
    rate = {*numerator, denominator};
  } else {
    std::optional<int64_t> whole = ParseWholeNumber(text, kLimit);
    if (!whole) return std::nullopt;
    rate = {*whole, 1};
  }
  if (rate.numerator == 0 || rate.denominator == 0 || rate.numerator > 1000 * rate.denominator) {
    return std::nullopt;
  }
  return rate;
}

std::optional<int32_t> ParseCount(std::string_view text) {
  std::optional<int64_t> count = ParseWholeNumber(text, kMaxSeriesCount);
  if (!count || *count == 0) return std::nullopt;
  return static_cast<int32_t>(*count);
}

std::optional<int32_t> ParseQuality(std::string_view text) {
  std::optional<int64_t> quality = ParseWholeNumber(text, 100);
  if (!quality || *quality == 0) return std::nullopt;
  return static_cast<int32_t>(*quality);
}

}  // namespace znsshot::cli

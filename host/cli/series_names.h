// series_names.h: file names of a series' pictures, made from a pattern with placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace znsshot::cli {

// Placeholders of a series' output pattern:
//   {index}  the picture's number from 1, zero-padded to the digits of the count ("007" of 100)
//   {ms}     its catch time in whole milliseconds (the rest dropped)
//   {rt}     its catch time in 100 ns units, exact
// Anything else between braces is refused; so is a lone brace.

// The one-line reason the pattern cannot name count pictures taken every `every` units apart, or
// nullopt when it can: a series of more than one picture needs a placeholder that differs from
// picture to picture.
std::optional<std::string> CheckSeriesPattern(std::string_view pattern, int32_t count, int64_t every);

// The name of picture `index` (from 1) of `count`, caught at catchTime (100 ns units). The
// pattern is one that CheckSeriesPattern accepts.
std::string SeriesFileName(std::string_view pattern, int32_t index, int32_t count, int64_t catchTime);

}  // namespace znsshot::cli

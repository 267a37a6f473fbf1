// series_names.h: file names of a series' pictures, made from a pattern with placeholders.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace znsshot::cli {

// Placeholders of an output pattern (a snapshot is a series of one picture):
//   {name}   the input's file name without its folder and extension ("clip" of "videos/clip.mp4")
//   {index}  the picture's number from 1, zero-padded to the digits of the count ("007" of 100)
//   {ms}     its catch time in whole milliseconds (the rest dropped)
//   {rt}     its catch time in 100 ns units, exact
// Anything else between braces is refused; so is a lone brace.

// The one-line reason the pattern cannot name count pictures taken every `every` units apart, or
// nullopt when it can: a series of more than one picture needs a placeholder that differs from
// picture to picture ({name} does not), and the pictures of several inputs need {name}.
std::optional<std::string> CheckSeriesPattern(std::string_view pattern, int32_t count, int64_t every,
                                              bool severalInputs = false);

// The name of picture `index` (from 1) of `count`, caught at catchTime (100 ns units), of the input
// named inputName (see InputName). The pattern is one that CheckSeriesPattern accepts.
std::string SeriesFileName(std::string_view pattern, int32_t index, int32_t count, int64_t catchTime,
                           std::string_view inputName);

// What {name} stands for: the file name of path without its folder and last extension.
std::string InputName(std::string_view path);

}  // namespace znsshot::cli

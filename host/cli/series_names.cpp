// series_names.cpp: expanding and checking series name patterns.
#include "host/cli/series_names.h"

#include <functional>

namespace znsshot::cli {
namespace {

// Checks output name patterns and expands them into file names. WalkPattern is the one reader of
// the syntax: it hands literal text and placeholders to two callbacks, so CheckSeriesPattern and
// SeriesFileName cannot disagree on what a pattern means. The check only notes which placeholders
// occur and returns an error text or nullopt, while the expansion appends text for each. Expansion
// reports no errors, so a pattern should pass the check first.
enum class Placeholder { Name, Index, Milliseconds, Units };

std::optional<Placeholder> PlaceholderNamed(std::string_view name) {
  if (name == "name") return Placeholder::Name;
  if (name == "index") return Placeholder::Index;
  if (name == "ms") return Placeholder::Milliseconds;
  if (name == "rt") return Placeholder::Units;
  return std::nullopt;
}

// Walks the pattern, handing literal runs and placeholders to the visitors; the error text of
// the first malformed brace, or nullopt.
std::optional<std::string> WalkPattern(std::string_view pattern,
                                       const std::function<void(std::string_view)>& literal,
                                       const std::function<void(Placeholder)>& placeholder) {
  size_t position = 0;
  while (position < pattern.size()) {
    size_t brace = pattern.find_first_of("{}", position);
    // Without a further brace, `brace` is npos and substr stops at the end of the pattern. The
    // literal may be empty, as between two adjacent placeholders.
    literal(pattern.substr(position, brace - position));
    if (brace == std::string_view::npos) break;
    if (pattern[brace] == '}') return "a '}' without its '{' in the output pattern";
    size_t close = pattern.find('}', brace);
    if (close == std::string_view::npos) return "a '{' without its '}' in the output pattern";
    std::string_view name = pattern.substr(brace + 1, close - brace - 1);
    std::optional<Placeholder> known = PlaceholderNamed(name);
    if (!known) {
      return "unknown placeholder '{" + std::string(name) +
             "}' in the output pattern (use {name}, {index}, {ms} or {rt})";
    }
    placeholder(*known);
    position = close + 1;
  }
  return std::nullopt;
}

std::string Padded(int64_t value, size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

}  // namespace

std::string InputName(std::string_view path) {
  // Both separators count on every platform. Only the last extension goes, so "a.tar.gz" gives
  // "a.tar", and a name whose only dot comes first, such as ".mp4", is kept whole.
  const size_t separator = path.find_last_of("/\\");
  std::string_view file = separator == std::string_view::npos ? path : path.substr(separator + 1);
  const size_t dot = file.rfind('.');
  return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

std::optional<std::string> CheckSeriesPattern(std::string_view pattern, int32_t count, int64_t every,
                                              bool severalInputs) {
  bool distinct = false;
  bool named = false;
  std::optional<std::string> error = WalkPattern(
      pattern, [](std::string_view) {},
      [&](Placeholder p) {
        named |= p == Placeholder::Name;
        // {ms} drops what is below a millisecond: times 20,000 and 25,000 both give 2, so it tells
        // pictures apart only from 10,000 units on.
        distinct |= p == Placeholder::Index || p == Placeholder::Units ||
                    (p == Placeholder::Milliseconds && every >= 10'000);  // a whole millisecond apart
      });
  if (error) return error;
  if (severalInputs && !named) {
    return "with several inputs the output pattern needs {name} (each input's file name), or their pictures "
           "would overwrite each other";
  }
  if (count > 1 && !distinct) {
    return "the output pattern names every picture the same: put {index} in it (or {rt}, or {ms} for "
           "intervals of 1 ms or more)";
  }
  return std::nullopt;
}

std::string SeriesFileName(std::string_view pattern, int32_t index, int32_t count, int64_t catchTime,
                           std::string_view inputName) {
  // Indexes are padded to the digits of the count so that names sort in order: with a count of
  // 100, index 7 becomes "007".
  const size_t indexWidth = std::to_string(count).size();
  std::string name;
  // The error text is ignored here. A malformed pattern would give only the part of the name
  // before the fault.
  WalkPattern(
      pattern, [&](std::string_view text) { name += text; },
      [&](Placeholder p) {
        switch (p) {
          case Placeholder::Name:
            name += inputName;
            break;
          case Placeholder::Index:
            name += Padded(index, indexWidth);
            break;
          case Placeholder::Milliseconds:
            // Whole milliseconds, cut rather than rounded: 12,345,678 units give 1234.
            name += std::to_string(catchTime / 10'000);
            break;
          case Placeholder::Units:
            name += std::to_string(catchTime);
            break;
        }
      });
  return name;
}

}  // namespace znsshot::cli

// time_text.cpp: exact decimal time parsing and compact time formatting.
#include "host/cli/time_text.h"

#include <limits>
#include <vector>

namespace znsshot::cli {
namespace {

// Converts between typed times and 100 ns units in integer arithmetic, so no rounding creeps in.
// ParseTime picks the form by its suffix: "ms" and "s" go straight to ParseDecimal, and the rest
// goes to ParseClock, which splits at the colons and uses ParseDecimal for the last field. The
// overflow checks sit in MultiplyAdd, and a nullopt from a helper is passed up as the final
// answer. FormatTime goes the other way without these helpers.
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// value * factor + add, or nullopt on overflow; all operands non-negative.
std::optional<int64_t> MultiplyAdd(int64_t value, int64_t factor, int64_t add) {
  // Dividing the limit, rather than multiplying the value, keeps the test itself from overflowing.
  if (factor != 0 && value > (kMax - add) / factor) return std::nullopt;
  return value * factor + add;
}

std::optional<int64_t> ParseWhole(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  int64_t value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
    std::optional<int64_t> next = MultiplyAdd(value, 10, c - '0');
    if (!next) return std::nullopt;
    value = *next;
  }
  return value;
}

// "W[.F]" in units of unitsPerWhole, where F may have at most as many digits as unitsPerWhole
// has zeros (the finest step is one unit).
std::optional<int64_t> ParseDecimal(std::string_view text, int64_t unitsPerWhole) {
  size_t point = text.find('.');
  // Without a point this takes the whole text. ParseWhole refuses an empty part, so ".5" fails.
  std::optional<int64_t> whole = ParseWhole(text.substr(0, point));
  if (!whole) return std::nullopt;
  std::optional<int64_t> units = MultiplyAdd(*whole, unitsPerWhole, 0);
  if (!units || point == std::string_view::npos) return units;
  std::string_view fraction = text.substr(point + 1);
  if (fraction.empty()) return std::nullopt;
  int64_t step = unitsPerWhole;
  int64_t fractionUnits = 0;
  for (char c : fraction) {
    // Step is the worth of the digit before. For milliseconds it starts at 10,000, so four digits
    // count 1,000, 100, 10 and 1, and a fifth is refused even if it is 0.
    if (!IsDigit(c) || step < 10) return std::nullopt;
    step /= 10;
    fractionUnits += (c - '0') * step;
  }
  return MultiplyAdd(*units, 1, fractionUnits);
}

std::vector<std::string_view> SplitColons(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t begin = 0;
  for (size_t colon; (colon = text.find(':', begin)) != std::string_view::npos; begin = colon + 1) {
    fields.push_back(text.substr(begin, colon - begin));
  }
  // Pushed even when empty, so back() is valid for the caller and "1:" fails on its empty seconds.
  fields.push_back(text.substr(begin));
  return fields;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() > suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<int64_t> ParseClock(std::string_view text) {
  std::vector<std::string_view> fields = SplitColons(text);
  if (fields.size() > 3) return std::nullopt;
  // Leading fields are whole hours or minutes; the last one is seconds with decimals.
  int64_t total = 0;
  for (size_t i = 0; i + 1 < fields.size(); ++i) {
    std::optional<int64_t> value = ParseWhole(fields[i]);
    // The first field is unbounded, so "90:00" is ninety minutes, but minutes after hours need two
    // digits below 60.
    if (!value || (i > 0 && (*value >= 60 || fields[i].size() != 2))) return std::nullopt;
    std::optional<int64_t> next = MultiplyAdd(total, 60, *value);
    if (!next) return std::nullopt;
    total = *next;
  }
  std::optional<int64_t> seconds = ParseDecimal(fields.back(), kUnitsPerSecond);
  if (!seconds) return std::nullopt;
  // Seconds on their own may pass 59: "90" is valid, "1:90" is not.
  if (fields.size() > 1) {
    std::string_view wholeSeconds = fields.back().substr(0, fields.back().find('.'));
    if (wholeSeconds.size() != 2 || *seconds >= 60 * kUnitsPerSecond) return std::nullopt;
  }
  // Total is in minutes by now: "1:00:02.5" has 60, giving 36,000,000,000 units plus 25,000,000.
  std::optional<int64_t> inUnits = MultiplyAdd(total, 60 * kUnitsPerSecond, 0);
  if (!inUnits) return std::nullopt;
  return MultiplyAdd(*inUnits, 1, *seconds);
}

}  // namespace

std::optional<int64_t> ParseTime(std::string_view text) {
  // Tested before "s", because "400ms" ends in that too.
  if (EndsWith(text, "ms")) return ParseDecimal(text.substr(0, text.size() - 2), kUnitsPerSecond / 1000);
  if (EndsWith(text, "s")) return ParseDecimal(text.substr(0, text.size() - 1), kUnitsPerSecond);
  return ParseClock(text);
}

std::string FormatTime(int64_t units) {
  std::string sign;
  uint64_t magnitude = static_cast<uint64_t>(units);
  if (units < 0) {
    sign = "-";
    // Unsigned negation is defined even for the lowest int64_t, whose magnitude int64_t cannot
    // hold.
    magnitude = 0 - magnitude;
  }
  const uint64_t perSecond = kUnitsPerSecond;
  uint64_t seconds = magnitude / perSecond;
  uint64_t fraction = magnitude % perSecond;
  uint64_t hours = seconds / 3600;
  uint64_t minutes = seconds / 60 % 60;
  seconds %= 60;
  auto twoDigits = [](uint64_t value) { return (value < 10 ? "0" : "") + std::to_string(value); };
  std::string text = sign;
  if (hours > 0)
    text += std::to_string(hours) + ":" + twoDigits(minutes);
  else
    text += std::to_string(minutes);
  text += ":" + twoDigits(seconds);
  if (fraction != 0) {
    std::string digits = std::to_string(fraction);
    // Padding keeps the decimal place: 25,000 becomes "0025000" and is then trimmed to "0025".
    digits.insert(0, 7 - digits.size(), '0');
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  return text;
}

}  // namespace znsshot::cli

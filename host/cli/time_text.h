// time_text.h: media times as a user types them, exactly in 100 ns units, and back to text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace znsshot::cli {

constexpr int64_t kUnitsPerSecond = 10'000'000;  // 100 ns units

// Accepted forms (no sign, no spaces):
//   "12", "12.5"          seconds, up to 7 decimals
//   "1:02.5", "1:00:02.5" minutes:seconds and hours:minutes:seconds; fields after the first
//                         have two digits and are below 60
//   "12.5s", "400ms"      seconds or milliseconds (up to 4 decimals) with their unit
// Digits are converted as integers, so "0.1" is exactly 1,000,000 units. Nullopt for anything
// else, for more precision than 100 ns, or beyond about 29,000 years.
std::optional<int64_t> ParseTime(std::string_view text);

// "1:02.5" style: [H:]M:SS with only the decimals needed; "0:00" for zero, "-" before negatives.
std::string FormatTime(int64_t units);

}  // namespace znsshot::cli

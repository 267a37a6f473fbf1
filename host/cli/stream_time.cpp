// stream_time.cpp: parsing the forms of a stream time, and turning them into times.
#include "host/cli/stream_time.h"

#include "host/cli/time_text.h"
#include "host/cli/value_text.h"

namespace znsshot::cli {
namespace {

// "12" or "12.5" percent, up to 4 decimals, in millionths.
std::optional<int64_t> ParseShare(std::string_view text) {
  size_t point = text.find('.');
  std::optional<int64_t> whole = ParseWholeNumber(text.substr(0, point), 100);
  if (!whole) return std::nullopt;
  int64_t share = *whole * (kWholeLength / 100);
  if (point != std::string_view::npos) {
    std::string_view fraction = text.substr(point + 1);
    if (fraction.empty() || fraction.size() > 4) return std::nullopt;
    int64_t step = kWholeLength / 100;
    for (char c : fraction) {
      if (c < '0' || c > '9') return std::nullopt;
      step /= 10;
      share += (c - '0') * step;
    }
  }
  if (share > kWholeLength) return std::nullopt;
  return share;
}

}  // namespace

std::optional<StreamTime> ParseStreamTime(std::string_view text) {
  if (!text.empty() && text.back() == '%') {
    std::optional<int64_t> share = ParseShare(text.substr(0, text.size() - 1));
    if (!share) return std::nullopt;
    return StreamTime{StreamTime::Kind::Share, *share};
  }
  const bool beforeEnd = !text.empty() && text[0] == '-';
  std::optional<int64_t> units = ParseTime(beforeEnd ? text.substr(1) : text);
  if (!units) return std::nullopt;
  return StreamTime{beforeEnd ? StreamTime::Kind::BeforeEnd : StreamTime::Kind::FromStart, *units};
}

std::optional<int64_t> ParseFrameNumber(std::string_view text) {
  return ParseWholeNumber(text, kMaxFrameNumber);
}

std::optional<int64_t> ResolveStreamTime(const StreamTime& time, int64_t duration, std::string* error) {
  if (time.kind == StreamTime::Kind::FromStart) return time.value;
  if (time.kind == StreamTime::Kind::Frame) {
    *error = "frame numbers are counted while the stream is decoded";
    return std::nullopt;
  }
  if (duration <= 0) {
    *error = "the stream does not say how long it is, so " + DescribeStreamTime(time) + " has no time";
    return std::nullopt;
  }
  int64_t resolved = 0;
  if (time.kind == StreamTime::Kind::Share) {
    resolved = static_cast<int64_t>(static_cast<__int128>(duration) * time.value / kWholeLength);
  } else {
    if (time.value > duration) {
      *error = "time " + DescribeStreamTime(time) + " is before the start of the stream (" +
               FormatTime(duration) + " long)";
      return std::nullopt;
    }
    resolved = duration - time.value;
  }
  return resolved < duration ? resolved : duration - 1;
}

std::string DescribeStreamTime(const StreamTime& time) {
  switch (time.kind) {
    case StreamTime::Kind::FromStart:
      return FormatTime(time.value);
    case StreamTime::Kind::BeforeEnd:
      return "-" + FormatTime(time.value);
    case StreamTime::Kind::Frame:
      return "frame " + std::to_string(time.value);
    case StreamTime::Kind::Share: {
      std::string digits = std::to_string(time.value % (kWholeLength / 100) + kWholeLength / 100).substr(1);
      digits.erase(digits.find_last_not_of('0') + 1);
      return std::to_string(time.value / (kWholeLength / 100)) + (digits.empty() ? "" : "." + digits) + "%";
    }
  }
  return {};
}

}  // namespace znsshot::cli

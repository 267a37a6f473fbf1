// stream_time.h: a time in a stream as a user gives it: from its first frame, a share of its
// length, a time before its end, or a frame number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace znsshot::cli {

constexpr int64_t kWholeLength = 1'000'000;  // a share of the length in millionths: 100%

struct StreamTime {
  enum class Kind { FromStart, Share, BeforeEnd, Frame };
  Kind kind = Kind::FromStart;
  // FromStart, BeforeEnd: 100 ns units; Share: millionths of the length; Frame: the frame's number
  // from 0, counting frames as they are decoded.
  int64_t value = 0;
  bool operator==(const StreamTime&) const = default;
  static StreamTime At(int64_t units) { return {Kind::FromStart, units}; }
};

// "12.5" or any form ParseTime takes: from the first frame; "50%" or "12.5%" (up to 4 decimals, at
// most 100%): a share of the length; "-5" or "-0:05": that long before the end. Nullopt otherwise.
std::optional<StreamTime> ParseStreamTime(std::string_view text);

// A frame number for --frame: a whole number from 0 to kMaxFrameNumber.
constexpr int64_t kMaxFrameNumber = 1'000'000'000;
std::optional<int64_t> ParseFrameNumber(std::string_view text);

// The time in 100 ns units from the stream's first frame, for a stream `duration` long (0: not
// known). A share of 100% and a time 0 before the end are the last instant of the stream, so that
// they give its last frame. Nullopt with a one-line reason when the time needs a length the stream
// does not give, or lies before its start, and for a frame number, which only decoding counts.
std::optional<int64_t> ResolveStreamTime(const StreamTime& time, int64_t duration, std::string* error);

// "50%", "-0:05", "frame 12" or "0:12.5": the time as the user gave it, for messages.
std::string DescribeStreamTime(const StreamTime& time);

}  // namespace znsshot::cli

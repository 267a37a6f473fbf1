// usage.cpp: the usage text of znsshot.
#include "host/cli/arguments.h"

namespace znsshot::cli {

// Returns the whole help text as one raw string literal, so line breaks and indentation come out
// just as typed here. The commands, defaults and time forms in it are written by hand, and a
// change to the parser's tables or to the defaults in Arguments needs the same change here.
std::string UsageText() {
  return R"(usage:
  znsshot snap   [SOURCE] [--at TIME] [--size WxH] [--mode next|keep|pool] [-o FILE]
  znsshot series [SOURCE] --start TIME --every TIME --count N [--size WxH] [-o PATTERN]
  znsshot info   [SOURCE]
  znsshot register | unregister | filters
  znsshot log on|off

SOURCE   pattern (the default: a moving 640x480 test pattern, 30 frames per second, 10 s),
         FILE --input-size WxH [--fps F] [--uyvy]   raw packed YUY2 (or UYVY) frames, F default 30,
         or a video file FFmpeg can decode (Linux).
TIME     seconds: 12, 12.5, 12.5s; minutes and hours: 1:02.5, 1:00:02.5; milliseconds: 400ms.
--mode   next: the next frame after --at; keep: the kept frame at --at; pool (default): the frame
         whose interval holds --at.
FILE     .bmp or .png; default snapshot.bmp.
PATTERN  a file name with {index} (from 1, zero-padded), {ms} (catch time in milliseconds) or
         {rt} (catch time in 100 ns units); default series-{index}.bmp.
)";
}

}  // namespace znsshot::cli

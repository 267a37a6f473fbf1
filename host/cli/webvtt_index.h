// webvtt_index.h: the WebVTT file a web player reads to show a sprite run's tiles over its seek bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/cli/sprite_layout.h"

namespace znsshot::cli {

// "HH:MM:SS.mmm" of a time in whole milliseconds (hours take more digits when they need them).
std::string WebVttTime(int64_t milliseconds);

// A time in 100 ns units as whole milliseconds, rounded up, so that a cue never ends before the
// time it stands for.
int64_t CueMilliseconds(int64_t units);

// A file name as a URL path relative to the index: bytes other than letters, digits and the
// characters a path segment keeps as they are become %XX.
std::string UrlPathSegment(std::string_view name);

// The index of a sprite run: one cue per tile k, from k x every to (k + 1) x every (the last to
// end), pointing at the tile's place in its sheet; sheetNames[s] is sheet s's name relative to the
// index. every is a whole number of milliseconds and end lies after the last tile's start.
std::string SpriteIndexText(const SpriteLayout& layout, int64_t every, int64_t end,
                            const std::vector<std::string>& sheetNames);

}  // namespace znsshot::cli

// webvtt_index.cpp: cue times and cue text of the sprite index.
#include "host/cli/webvtt_index.h"

#include <algorithm>
#include <cstdio>

#include "host/cli/time_text.h"

namespace znsshot::cli {

std::string WebVttTime(int64_t milliseconds) {
  char text[48];
  std::snprintf(
      text, sizeof text, "%02lld:%02lld:%02lld.%03lld", static_cast<long long>(milliseconds / 3'600'000),
      static_cast<long long>(milliseconds / 60'000 % 60), static_cast<long long>(milliseconds / 1000 % 60),
      static_cast<long long>(milliseconds % 1000));
  return text;
}

int64_t CueMilliseconds(int64_t units) {
  constexpr int64_t kUnitsPerMillisecond = kUnitsPerSecond / 1000;
  return units / kUnitsPerMillisecond + (units % kUnitsPerMillisecond > 0 ? 1 : 0);
}

std::string UrlPathSegment(std::string_view name) {
  static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@";
  std::string url;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        kKept.find(c) != std::string_view::npos) {
      url += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
      url += escaped;
    }
  }
  return url;
}

std::string SpriteIndexText(const SpriteLayout& layout, int64_t every, int64_t end,
                            const std::vector<std::string>& sheetNames) {
  std::string text = "WEBVTT\n";
  for (int32_t k = 0; k < layout.tiles; ++k) {
    const SpriteLayout::Place place = layout.PlaceOf(k);
    const int64_t from = CueMilliseconds(k * every);
    const int64_t to = CueMilliseconds(std::min(end, (k + 1) * every));
    text += "\n" + WebVttTime(from) + " --> " + WebVttTime(to) + "\n" +
            UrlPathSegment(sheetNames[place.sheet]) + "#xywh=" + std::to_string(place.x) + "," +
            std::to_string(place.y) + "," + std::to_string(layout.tile.width) + "," +
            std::to_string(layout.tile.height) + "\n";
  }
  return text;
}

}  // namespace znsshot::cli

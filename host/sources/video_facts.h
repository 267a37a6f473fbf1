// video_facts.h: what a source can tell about its video, for `info` and for the pictures' size.
#pragma once

#include <cstdint>
#include <string>

namespace znsshot::sources {

struct Ratio {
  int64_t num = 0;  // 0: unknown
  int64_t den = 1;
  bool operator==(const Ratio&) const = default;
};

// Words are a user's ("BT.709", "top field first"); empty where the source has nothing to say.
struct VideoFacts {
  std::string container;    // "Matroska / WebM"
  std::string codec;        // "FFmpeg video codec #1 (ffv1)"
  std::string pixelFormat;  // "yuv420p"
  int32_t storedWidth = 0;  // as the frames are stored
  int32_t storedHeight = 0;
  Ratio sampleAspect{1, 1};  // a stored pixel's width to its height
  int32_t displayWidth = 0;  // as a viewer sees it: sample aspect and rotation applied
  int32_t displayHeight = 0;
  int32_t rotation = 0;  // degrees clockwise the stored picture is turned to show it: 0, 90, 180, 270
  bool mirrored = false;
  bool rotationApplied = false;  // the source's frames are already turned
  bool rotationKnown = true;     // false: the source has no way to tell one
  Ratio frameRate;               // nominal
  bool variableRate = false;
  std::string fieldOrder;  // "progressive", "interlaced, top field first", ...
  std::string matrix;      // "BT.709", "BT.601 (not tagged, guessed from the size)"
  std::string range;       // "limited (16-235)", "full (0-255)"
  std::string transfer;    // "BT.709", "PQ (HDR)", "not tagged"
  bool toneMapped = false;
  bool deinterlaced = false;
  int64_t startTime = 0;   // the container's stamp of the first frame, 100 ns units
  int64_t duration = 0;    // 0: unknown
  int64_t frameCount = 0;  // 0: unknown
  bool audio = false;
};

}  // namespace znsshot::sources

// avi_writer.h: writes a minimal uncompressed YUY2 AVI file, so tests can feed real AVI parsers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace znsshot::test {

struct Yuy2Clip {
  int32_t width = 0;
  int32_t height = 0;
  uint32_t framesPerSecond = 30;
  std::vector<std::vector<uint8_t>> frames;  // width * height * 2 bytes each, top row first
};

// The whole file: RIFF 'AVI ' with hdrl (avih, strl with strh and a BITMAPINFOHEADER strf), movi
// with one '00db' chunk per frame, and an idx1 index that marks every frame as a key frame.
std::vector<uint8_t> BuildYuy2Avi(const Yuy2Clip& clip);

// Writes BuildYuy2Avi(clip) to path; false if the file cannot be written.
bool WriteYuy2Avi(const std::string& path, const Yuy2Clip& clip);

}  // namespace znsshot::test

// frame_fixtures.h: small YUY2 frames, their expected 32-bit pixels, and log helpers for the
// frame history tests.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "pixel/yuy2_to_argb.h"
#include "platform/win32.h"
#include "support/debug_capture.h"

// A frame of one grey: every pair is (luma, 128, luma, 128).
inline std::vector<BYTE> UniformFrame(LONG width, LONG height, BYTE luma) {
  std::vector<BYTE> bytes;
  for (LONG i = 0; i < width * height / 2; ++i) bytes.insert(bytes.end(), {luma, 128, luma, 128});
  return bytes;
}

inline BITMAPINFOHEADER FrameFormat(LONG width, LONG height) {
  BITMAPINFOHEADER format = {};
  format.biSize = sizeof format;
  format.biWidth = width;
  format.biHeight = height;
  format.biPlanes = 1;
  format.biBitCount = 16;
  return format;
}

// What the conversion makes of the bytes; the history must hand them over unchanged.
inline std::vector<BYTE> ConvertedPixels(const std::vector<BYTE>& yuy2, LONG width, LONG height) {
  std::vector<BYTE> argb(static_cast<size_t>(width * height * 4));
  ConvertYUY2ToARGB(yuy2.data(), width, height, width * 2, argb.data(), width, height, width * 4);
  return argb;
}

// The messages that begin with prefix, in order.
inline std::vector<std::string> MessagesStartingWith(const DebugCapture& capture, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& message : capture.messages()) {
    if (message.rfind(prefix, 0) == 0) found.push_back(message);
  }
  return found;
}

// Polls until a message equal to `line` was captured; false after the time limit.
inline bool WaitForMessage(const DebugCapture& capture, const std::string& line,
                           std::chrono::milliseconds limit = std::chrono::milliseconds(10000)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& message : capture.messages()) {
      if (message == line) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

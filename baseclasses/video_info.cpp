// video_info.cpp: the two video-info layouts, field by field.
#include "baseclasses/video_info.h"

#include <cstring>

// Brings a video type's format block into the second video-info layout, goes back to the first,
// and unpacks the colour tags. Callers work on the VIDEOINFOHEADER2 that ReadVideoInfoBlock fills
// and hand it to the other functions. A block that came in the first layout has zero control
// flags, so ReadColourTags finds it untagged.
bool ReadVideoInfoBlock(const AM_MEDIA_TYPE& type, VIDEOINFOHEADER2* info) {
  if (type.pbFormat == nullptr) return false;
  if (type.formattype == FORMAT_VideoInfo2) {
    if (type.cbFormat < sizeof(VIDEOINFOHEADER2)) return false;
    std::memcpy(info, type.pbFormat, sizeof(VIDEOINFOHEADER2));
    return true;
  }
  if (type.formattype != FORMAT_VideoInfo || type.cbFormat < sizeof(VIDEOINFOHEADER)) return false;
  VIDEOINFOHEADER first;
  std::memcpy(&first, type.pbFormat, sizeof first);
  *info = {};
  info->rcSource = first.rcSource;
  info->rcTarget = first.rcTarget;
  info->dwBitRate = first.dwBitRate;
  info->dwBitErrorRate = first.dwBitErrorRate;
  info->AvgTimePerFrame = first.AvgTimePerFrame;
  info->bmiHeader = first.bmiHeader;
  return true;
}

// The second layout's own words have no place here and are dropped, control flags included, so
// colour tags do not survive the trip.
VIDEOINFOHEADER FirstVideoInfoLayout(const VIDEOINFOHEADER2& info) {
  VIDEOINFOHEADER first = {};
  first.rcSource = info.rcSource;
  first.rcTarget = info.rcTarget;
  first.dwBitRate = info.dwBitRate;
  first.dwBitErrorRate = info.dwBitErrorRate;
  first.AvgTimePerFrame = info.AvgTimePerFrame;
  first.bmiHeader = info.bmiHeader;
  return first;
}

VideoColourTags ReadColourTags(const VIDEOINFOHEADER2& info) {
  VideoColourTags tags;
  if ((info.dwControlFlags & AMCONTROL_COLORINFO_PRESENT) == 0) return tags;
  // Shifts a field down and masks it to its width: flags with 0x9000 set give range 1 and matrix
  // 1.
  const auto field = [&](int shift, int bits) { return (info.dwControlFlags >> shift) & ((1u << bits) - 1); };
  tags.present = true;
  tags.range = field(12, 3);
  tags.matrix = field(15, 3);
  tags.transfer = field(27, 5);
  return tags;
}

double VideoColourTags::LumaRed() const {
  return matrix == 1 ? 0.2126 : matrix == 3 ? 0.212 : 0.299;
}

double VideoColourTags::LumaBlue() const {
  return matrix == 1 ? 0.0722 : matrix == 3 ? 0.087 : 0.114;
}

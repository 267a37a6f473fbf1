// video_info.h: a video type's format block read in either video-info layout, for filters that
// take both and work on what they share.
#pragma once

#include "platform/dshow.h"

// The block of a FORMAT_VideoInfo or FORMAT_VideoInfo2 type as a VIDEOINFOHEADER2: a
// VIDEOINFOHEADER's fields land in their places and the second layout's own words stay 0. False,
// and nothing read, for another format type, no block, or a block shorter than its layout's header.
bool ReadVideoInfoBlock(const AM_MEDIA_TYPE& type, VIDEOINFOHEADER2* info);

// The first layout of the same picture: what a peer that reads only VIDEOINFOHEADER takes.
VIDEOINFOHEADER FirstVideoInfoLayout(const VIDEOINFOHEADER2& info);

// The colour words of a VIDEOINFOHEADER2's control flags, in the DXVA_ExtendedFormat numbers (0:
// not tagged): there only with AMCONTROL_COLORINFO_PRESENT, in the bits above the low byte.
struct VideoColourTags {
  bool present = false;
  DWORD range = 0;     // 1 full (0-255), 2 limited (16-235), 3 48-208
  DWORD matrix = 0;    // 1 BT.709, 2 BT.601, 3 SMPTE 240M
  DWORD transfer = 0;  // 1 linear ... 5 BT.709, 7 sRGB, 8 gamma 2.8

  // The matrix's luma weights of red and blue, BT.601's where it is not tagged or not known.
  double LumaRed() const;
  double LumaBlue() const;
  bool FullRange() const { return range == 1; }
};

VideoColourTags ReadColourTags(const VIDEOINFOHEADER2& info);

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

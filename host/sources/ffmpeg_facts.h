// ffmpeg_facts.h: a decoded stream's facts in a user's words (Linux).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "host/sources/display_plan.h"
#include "host/sources/video_facts.h"

namespace znsshot::sources {

// `first` is the stream's first frame, from which `plan` was made; the times are left to the caller.
VideoFacts DescribeVideo(const AVFormatContext& format, const AVStream& stream, const AVCodecContext& codec,
                         const AVFrame& first, const DisplayPlan& plan);

}  // namespace znsshot::sources

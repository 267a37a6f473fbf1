// video_file_writer.cpp: pattern frames through swscale, an encoder and a muxer.
#include "host/video_file_writer.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "host/sources/test_pattern.h"

namespace znsshot::testing {
namespace {

struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};
struct CodecFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFreer {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

class Writer {
 public:
  bool Run(const std::string& path, const VideoFormat& format, std::string* error) {
    if (!Open(path, format, error)) return false;
    std::vector<uint8_t> yuy2(static_cast<size_t>(format.width) * 2 * format.height);
    for (int i = 0; i < format.frames; ++i) {
      sources::DrawPatternFrame(i, format.width, format.height, yuy2.data());
      if (av_frame_make_writable(frame_.get()) < 0) return Fail("frame not writable", error);
      const uint8_t* planes[4] = {yuy2.data()};
      const int strides[4] = {format.width * 2};
      sws_scale(scaler_.get(), planes, strides, 0, format.height, frame_->data, frame_->linesize);
      frame_->pts = i;
      if (!Encode(frame_.get(), error)) return false;
    }
    if (!Encode(nullptr, error)) return false;
    if (av_write_trailer(output_.get()) < 0) return Fail("trailer", error);
    return true;
  }

 private:
  static bool Fail(const std::string& what, std::string* error) {
    *error = what;
    return false;
  }

  bool Open(const std::string& path, const VideoFormat& format, std::string* error) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, format.container, path.c_str()) < 0) {
      return Fail("no muxer", error);
    }
    output_.reset(output);
    const AVCodec* encoder = avcodec_find_encoder_by_name(format.codec);
    if (encoder == nullptr) return Fail(std::string("no encoder ") + format.codec, error);
    codec_.reset(avcodec_alloc_context3(encoder));
    codec_->width = format.width;
    codec_->height = format.height;
    codec_->pix_fmt = format.pixelFormat;
    codec_->time_base = av_inv_q(format.rate);
    codec_->framerate = format.rate;
    codec_->gop_size = format.keyFrameInterval;
    codec_->max_b_frames = format.bFrames;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(codec_.get(), encoder, nullptr) < 0) return Fail("encoder open", error);
    stream_ = avformat_new_stream(output, nullptr);
    if (stream_ == nullptr || avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0) {
      return Fail("stream", error);
    }
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = format.rate;
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
      return Fail("cannot create " + path, error);
    if (avformat_write_header(output, nullptr) < 0) return Fail("header", error);
    frame_.reset(av_frame_alloc());
    frame_->format = format.pixelFormat;
    frame_->width = format.width;
    frame_->height = format.height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return Fail("frame buffer", error);
    scaler_.reset(sws_getContext(format.width, format.height, AV_PIX_FMT_YUYV422, format.width, format.height,
                                 format.pixelFormat, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr,
                                 nullptr, nullptr));
    if (!scaler_) return Fail("scaler", error);
    return true;
  }

  bool Encode(AVFrame* frame, std::string* error) {
    if (avcodec_send_frame(codec_.get(), frame) < 0) return Fail("send frame", error);
    for (;;) {
      int result = avcodec_receive_packet(codec_.get(), packet_.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return Fail("encode", error);
      av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      if (av_interleaved_write_frame(output_.get(), packet_.get()) < 0) return Fail("write", error);
    }
  }

  std::unique_ptr<AVFormatContext, OutputCloser> output_;
  std::unique_ptr<AVCodecContext, CodecFreer> codec_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::unique_ptr<AVPacket, PacketFreer> packet_{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  AVStream* stream_ = nullptr;
};

}  // namespace

bool WritePatternVideo(const std::string& path, const VideoFormat& format, std::string* error) {
  return Writer().Run(path, format, error);
}

}  // namespace znsshot::testing

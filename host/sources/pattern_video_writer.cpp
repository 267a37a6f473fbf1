// pattern_video_writer.cpp: pattern frames through swscale, an encoder and a muxer.
#include "host/sources/pattern_video_writer.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "host/sources/ffmpeg_handles.h"
#include "host/sources/test_pattern.h"

namespace znsshot::sources {
namespace {

struct OutputCloser {
  void operator()(AVFormatContext* context) const {
    if (context->pb != nullptr) avio_closep(&context->pb);
    avformat_free_context(context);
  }
};

class PatternVideoWriter {
 public:
  bool Run(const std::string& path, const PatternVideoSettings& settings, std::string* error) {
    if (!Open(path, settings, error)) return false;
    std::vector<uint8_t> yuy2(static_cast<size_t>(settings.width) * 2 * settings.height);
    for (int i = 0; i < settings.frames; ++i) {
      DrawPatternFrame(i, settings.width, settings.height, yuy2.data());
      if (av_frame_make_writable(frame_.get()) < 0) return Fail("frame not writable", error);
      // libswscale reads whole vectors, past the end of a row: it reads from padded rows of its own.
      av_image_copy_plane(drawn_->data[0], drawn_->linesize[0], yuy2.data(), settings.width * 2,
                          settings.width * 2, settings.height);
      sws_scale(scaler_.get(), drawn_->data, drawn_->linesize, 0, settings.height, frame_->data,
                frame_->linesize);
      frame_->pts = settings.stampOf ? settings.stampOf(i) : i;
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

  bool Open(const std::string& path, const PatternVideoSettings& settings, std::string* error) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, settings.container, path.c_str()) < 0) {
      return Fail("no muxer", error);
    }
    output_.reset(output);
    if (!OpenEncoder(settings, error)) return false;
    stream_ = avformat_new_stream(output, nullptr);
    if (stream_ == nullptr || avcodec_parameters_from_context(stream_->codecpar, codec_.get()) < 0) {
      return Fail("no stream", error);
    }
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = settings.rate;
    stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
    if (settings.tuneStream) settings.tuneStream(*stream_);
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
      return Fail("cannot create " + path, error);
    if (avformat_write_header(output, nullptr) < 0) return Fail("header", error);
    frame_.reset(av_frame_alloc());
    if (!frame_ || !packet_) return Fail("out of memory", error);
    frame_->format = settings.pixelFormat;
    frame_->width = settings.width;
    frame_->height = settings.height;
    if (av_frame_get_buffer(frame_.get(), 0) < 0) return Fail("frame buffer", error);
    drawn_.reset(av_frame_alloc());
    if (!drawn_) return Fail("out of memory", error);
    drawn_->format = AV_PIX_FMT_YUYV422;
    drawn_->width = settings.width;
    drawn_->height = settings.height;
    if (av_frame_get_buffer(drawn_.get(), 0) < 0) return Fail("frame buffer", error);
    scaler_.reset(sws_getContext(settings.width, settings.height, AV_PIX_FMT_YUYV422, settings.width,
                                 settings.height, settings.pixelFormat, settings.scalerFlags, nullptr,
                                 nullptr, nullptr));
    if (!scaler_) return Fail("scaler", error);
    return true;
  }

  bool OpenEncoder(const PatternVideoSettings& settings, std::string* error) {
    codec_.reset(avcodec_alloc_context3(settings.encoder));
    if (!codec_) return Fail("out of memory", error);
    codec_->width = settings.width;
    codec_->height = settings.height;
    codec_->pix_fmt = settings.pixelFormat;
    codec_->time_base = av_inv_q(settings.rate);
    codec_->framerate = settings.rate;
    codec_->gop_size = settings.keyFrameInterval;
    if (output_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (settings.tuneEncoder) settings.tuneEncoder(*codec_);
    if (avcodec_open2(codec_.get(), settings.encoder, nullptr) < 0) {
      return Fail("the encoder does not open", error);
    }
    return true;
  }

  bool Encode(AVFrame* frame, std::string* error) {
    if (avcodec_send_frame(codec_.get(), frame) < 0) return Fail("send frame", error);
    for (;;) {
      const int result = avcodec_receive_packet(codec_.get(), packet_.get());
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
  std::unique_ptr<AVFrame, FrameFreer> drawn_;  // the pattern frame, in YUY2
  std::unique_ptr<AVPacket, PacketFreer> packet_{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> scaler_;
  AVStream* stream_ = nullptr;
};

}  // namespace

bool WritePatternVideoFile(const std::string& path, const PatternVideoSettings& settings,
                           std::string* error) {
  if (settings.encoder == nullptr) {
    *error = "no encoder";
    return false;
  }
  return PatternVideoWriter().Run(path, settings, error);
}

}  // namespace znsshot::sources

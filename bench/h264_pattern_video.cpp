// h264_pattern_video.cpp: pattern frames through swscale, libx264 (or mpeg4) and the Matroska muxer.
#include "h264_pattern_video.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "host/sources/test_pattern.h"

namespace znsshot::bench {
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

bool Fail(const std::string& what, std::string* error) {
  *error = what;
  return false;
}

}  // namespace

bool WritePatternVideo(const std::string& path, const PatternVideo& video, std::string* encoderName,
                       std::string* error) {
  AVFormatContext* opened = nullptr;
  if (avformat_alloc_output_context2(&opened, nullptr, "matroska", path.c_str()) < 0)
    return Fail("no muxer", error);
  std::unique_ptr<AVFormatContext, OutputCloser> output(opened);
  const AVCodec* encoder = avcodec_find_encoder_by_name("libx264");
  if (encoder == nullptr) encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) return Fail("neither libx264 nor mpeg4 can encode", error);
  *encoderName = encoder->name;
  std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(encoder));
  codec->width = video.width;
  codec->height = video.height;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, video.fps};
  codec->framerate = AVRational{video.fps, 1};
  codec->gop_size = video.keyFrameInterval;
  codec->thread_count = 0;
  codec->bit_rate = 8'000'000;
  if (output->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Only the making of the input is hurried; decoding the file is what is measured.
  if (std::string(encoder->name) == "libx264") av_opt_set(codec->priv_data, "preset", "veryfast", 0);
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return Fail("the encoder does not open", error);
  AVStream* stream = avformat_new_stream(output.get(), nullptr);
  if (stream == nullptr || avcodec_parameters_from_context(stream->codecpar, codec.get()) < 0) {
    return Fail("no stream", error);
  }
  stream->time_base = codec->time_base;
  stream->avg_frame_rate = codec->framerate;
  if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return Fail("cannot create " + path, error);
  if (avformat_write_header(output.get(), nullptr) < 0) return Fail("header", error);

  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  frame->format = codec->pix_fmt;
  frame->width = video.width;
  frame->height = video.height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return Fail("frame buffer", error);
  std::unique_ptr<SwsContext, ScalerFreer> scaler(
      sws_getContext(video.width, video.height, AV_PIX_FMT_YUYV422, video.width, video.height,
                     AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr));
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  if (!scaler || !packet) return Fail("scaler", error);

  auto encode = [&](AVFrame* next) {
    if (avcodec_send_frame(codec.get(), next) < 0) return Fail("send frame", error);
    for (;;) {
      const int result = avcodec_receive_packet(codec.get(), packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return Fail("encode", error);
      av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(output.get(), packet.get()) < 0) return Fail("write", error);
    }
  };
  std::vector<uint8_t> yuy2(static_cast<size_t>(video.width) * 2 * video.height);
  for (int i = 0; i < video.seconds * video.fps; ++i) {
    sources::DrawPatternFrame(i, video.width, video.height, yuy2.data());
    if (av_frame_make_writable(frame.get()) < 0) return Fail("frame not writable", error);
    const uint8_t* planes[4] = {yuy2.data()};
    const int strides[4] = {video.width * 2};
    sws_scale(scaler.get(), planes, strides, 0, video.height, frame->data, frame->linesize);
    frame->pts = i;
    if (!encode(frame.get())) return false;
  }
  if (!encode(nullptr)) return false;
  if (av_write_trailer(output.get()) < 0) return Fail("trailer", error);
  return true;
}

}  // namespace znsshot::bench

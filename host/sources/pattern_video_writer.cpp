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

// Draws numbered pattern frames, encodes them and muxes the packets into a file. Run opens
// everything first, then takes each frame from a packed YUY2 buffer to m_drawn, through the scaler
// to m_frame, and through the encoder to m_packet and the muxer; draining the encoder and writing
// the trailer come last. The first step that fails ends the run with a short reason, and the
// handles release what was opened. OutputCloser closes the file before it frees the context,
// because the context holds the pointer to it.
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
      // The encoder may still hold a reference to the last picture's buffers; this gives the frame
      // new ones in that case, so that drawing does not change a picture still waiting to be
      // encoded.
      if (av_frame_make_writable(m_frame.get()) < 0) return Fail("frame not writable", error);
      // libswscale reads whole vectors, past the end of a row: it reads from padded rows of its own.
      av_image_copy_plane(m_drawn->data[0], m_drawn->linesize[0], yuy2.data(), settings.width * 2,
                          settings.width * 2, settings.height);
      sws_scale(m_scaler.get(), m_drawn->data, m_drawn->linesize, 0, settings.height, m_frame->data,
                m_frame->linesize);
      // Stamps count in the encoder's time base of 1 / rate: at 25 frames per second, stamp 50 is
      // 2 s.
      m_frame->pts = settings.stampOf ? settings.stampOf(i) : i;
      if (!Encode(m_frame.get(), error)) return false;
    }
    // A null frame tells the encoder that the input is over, and it hands out the packets it held
    // back. Without this the last frames could be missing.
    if (!Encode(nullptr, error)) return false;
    if (av_write_trailer(m_output.get()) < 0) return Fail("trailer", error);
    return true;
  }

 private:
  static bool Fail(const std::string& what, std::string* error) {
    *error = what;
    return false;
  }

  // The order matters: the encoder needs the muxer's flags, the stream copies its parameters from
  // the opened encoder, and the header is written from the finished stream.
  bool Open(const std::string& path, const PatternVideoSettings& settings, std::string* error) {
    AVFormatContext* output = nullptr;
    if (avformat_alloc_output_context2(&output, nullptr, settings.container, path.c_str()) < 0) {
      return Fail("no muxer", error);
    }
    // m_output owns the context from here on; `output` stays as a plain alias.
    m_output.reset(output);
    if (!OpenEncoder(settings, error)) return false;
    m_stream = avformat_new_stream(output, nullptr);
    if (m_stream == nullptr || avcodec_parameters_from_context(m_stream->codecpar, m_codec.get()) < 0) {
      return Fail("no stream", error);
    }
    // Only a wish: the muxer may choose another time base when the header is written, which is why
    // Encode rescales.
    m_stream->time_base = m_codec->time_base;
    m_stream->avg_frame_rate = settings.rate;
    m_stream->sample_aspect_ratio = m_codec->sample_aspect_ratio;
    if (settings.tuneStream) settings.tuneStream(*m_stream);
    if (avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
      return Fail("cannot create " + path, error);
    if (avformat_write_header(output, nullptr) < 0) return Fail("header", error);
    m_frame.reset(av_frame_alloc());
    if (!m_frame || !m_packet) return Fail("out of memory", error);
    m_frame->format = settings.pixelFormat;
    m_frame->width = settings.width;
    m_frame->height = settings.height;
    // The buffer's size follows from the format, width and height, so they are set first.
    if (av_frame_get_buffer(m_frame.get(), 0) < 0) return Fail("frame buffer", error);
    m_drawn.reset(av_frame_alloc());
    if (!m_drawn) return Fail("out of memory", error);
    m_drawn->format = AV_PIX_FMT_YUYV422;
    m_drawn->width = settings.width;
    m_drawn->height = settings.height;
    if (av_frame_get_buffer(m_drawn.get(), 0) < 0) return Fail("frame buffer", error);
    // Both sides have the same size, so only the pixel format changes.
    m_scaler.reset(sws_getContext(settings.width, settings.height, AV_PIX_FMT_YUYV422, settings.width,
                                  settings.height, settings.pixelFormat, settings.scalerFlags, nullptr,
                                  nullptr, nullptr));
    if (!m_scaler) return Fail("scaler", error);
    return true;
  }

  bool OpenEncoder(const PatternVideoSettings& settings, std::string* error) {
    m_codec.reset(avcodec_alloc_context3(settings.encoder));
    if (!m_codec) return Fail("out of memory", error);
    m_codec->width = settings.width;
    m_codec->height = settings.height;
    m_codec->pix_fmt = settings.pixelFormat;
    // One tick is one frame interval: a rate of 30000/1001 gives 1001/30000 s.
    m_codec->time_base = av_inv_q(settings.rate);
    m_codec->framerate = settings.rate;
    m_codec->gop_size = settings.keyFrameInterval;
    // Such containers keep the codec's headers once in their own header, not in the packets; the
    // encoder must know before it opens.
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Runs after the settings above, so it can override them.
    if (settings.tuneEncoder) settings.tuneEncoder(*m_codec);
    if (avcodec_open2(m_codec.get(), settings.encoder, nullptr) < 0) {
      return Fail("the encoder does not open", error);
    }
    return true;
  }

  bool Encode(AVFrame* frame, std::string* error) {
    if (avcodec_send_frame(m_codec.get(), frame) < 0) return Fail("send frame", error);
    // One frame may yield no packet or several. EAGAIN means that the encoder wants more input,
    // EOF that it is drained; both are a normal finish.
    for (;;) {
      const int result = avcodec_receive_packet(m_codec.get(), m_packet.get());
      if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
      if (result < 0) return Fail("encode", error);
      // From encoder ticks to the muxer's: stamp 50 at 1/25 s becomes 2000 where the stream counts
      // in 1/1000 s.
      av_packet_rescale_ts(m_packet.get(), m_codec->time_base, m_stream->time_base);
      m_packet->stream_index = m_stream->index;
      // The muxer takes over the packet's data and leaves m_packet blank for the next round.
      if (av_interleaved_write_frame(m_output.get(), m_packet.get()) < 0) return Fail("write", error);
    }
  }

  std::unique_ptr<AVFormatContext, OutputCloser> m_output;
  std::unique_ptr<AVCodecContext, CodecFreer> m_codec;
  std::unique_ptr<AVFrame, FrameFreer> m_frame;
  std::unique_ptr<AVFrame, FrameFreer> m_drawn;  // the pattern frame, in YUY2
  // Allocated with the object; Open checks it for null.
  std::unique_ptr<AVPacket, PacketFreer> m_packet{av_packet_alloc()};
  std::unique_ptr<SwsContext, ScalerFreer> m_scaler;
  // Owned by m_output's context and freed with it.
  AVStream* m_stream = nullptr;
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

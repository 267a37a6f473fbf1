// ffmpeg_source.cpp: demuxing and decoding with libavformat and libavcodec, and the pictures
// through the display chain.
#include "host/sources/ffmpeg_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cstdint>
#include <optional>

#include "host/cli/time_text.h"
#include "host/sources/display_chain.h"
#include "host/sources/ffmpeg_facts.h"
#include "host/sources/ffmpeg_handles.h"
#include "host/sources/work_ahead.h"
#include "host/sources/yuy2_picture.h"

namespace znsshot::sources {
namespace {

constexpr AVRational kUnits = {1, static_cast<int>(kUnitsPerSecond)};
// Packets read from the last key frame to the end, to find where the video ends.
constexpr int kMostPacketsToTheEnd = 20'000;
// Pictures converted ahead of the reads: enough to ride out a slow frame, few enough that a
// snapshot converts little it does not use.
constexpr size_t kPicturesAhead = 2;
// Frame threads of the decoder that plays, at most. A series keeps about four of them busy and a
// seek decodes one group of pictures; each thread more is a copy of the decoder's tables set up,
// faulted in and freed on every run, and 16 were slower than 8 for a snapshot and for a series.
constexpr int kMostDecodingThreads = 8;

// Stream times to 100 ns units rounded down, as the frame timing of the other sources does, so a
// file and the pattern it was made from agree to the unit.
int64_t ToUnits(int64_t value, AVRational timeBase) {
  return av_rescale_q_rnd(value, timeBase, kUnits, AV_ROUND_DOWN);
}

// Sums and differences of stamps, which a damaged file may put anywhere, held to the 64-bit range.
int64_t Add(int64_t a, int64_t b) {
  int64_t sum = 0;
  return __builtin_add_overflow(a, b, &sum) ? (b > 0 ? INT64_MAX : INT64_MIN) : sum;
}
int64_t Subtract(int64_t a, int64_t b) {
  int64_t difference = 0;
  return __builtin_sub_overflow(a, b, &difference) ? (b < 0 ? INT64_MAX : INT64_MIN) : difference;
}

struct FormatCloser {
  void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct InputCloser {
  void operator()(AVIOContext* input) const { avio_closep(&input); }
};

// YUY2 carries its pixels in pairs.
std::string TooSmall(const std::string& path, int32_t width, int32_t height) {
  return path + ": its video is " + std::to_string(width) + "x" + std::to_string(height) +
         ", too small for frames of pixel pairs (at least 2x1)";
}

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = "";
  av_strerror(code, text, sizeof(text));
  return text;
}

// A frame as the conversion thread made it: its times and its picture, or how the stream ended.
struct Converted {
  ReadResult result = ReadResult::End;
  SourceFrame times;
  std::unique_ptr<AVFrame, FrameFreer> picture;
  std::string error;
};

// A decoder for the stream on `threads` frame threads into `opened`; FFmpeg's code on failure.
int OpenDecoder(const AVCodec* codec, const AVStream& stream, int threads,
                std::unique_ptr<AVCodecContext, CodecFreer>* opened) {
  std::unique_ptr<AVCodecContext, CodecFreer> context(avcodec_alloc_context3(codec));
  if (!context) return AVERROR(ENOMEM);
  context->thread_count = threads;
  int result = avcodec_parameters_to_context(context.get(), stream.codecpar);
  if (result >= 0) result = avcodec_open2(context.get(), codec, nullptr);
  if (result < 0) return result;
  *opened = std::move(context);
  return 0;
}

}  // namespace

struct FfmpegSource::Decoder {
  std::string path;
  // The file, read by the demuxer and kept by us, so that a refusal can tell whether it ended.
  std::unique_ptr<AVIOContext, InputCloser> input;
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  std::unique_ptr<AVCodecContext, CodecFreer> codec;
  // Opening decodes its first frame on one thread: a frame-threaded decoder starts its threads and
  // takes in a frame for each before the first comes out, all of it lost to the seek that starts
  // playing. The decoder on several cores takes over at the first seek or read.
  bool openingDecoder = false;
  std::unique_ptr<AVPacket, PacketFreer> packet{av_packet_alloc()};
  std::unique_ptr<AVFrame, FrameFreer> frame{av_frame_alloc()};
  ViewOptions view;
  DisplayPlan plan;
  VideoFacts facts;
  // Built for the first frame converted after opening or a seek; a deinterlacer in it keeps state.
  std::unique_ptr<DisplayChain> chain;
  bool aheadInChain = false;  // `ahead` went in to bring out `frame`'s picture
  int framesInChain = 0;
  int streamIndex = -1;
  AVRational timeBase{1, 1};
  int64_t firstPts = 0;  // the stream's origin, in its time base
  AVRational rate{0, 1};
  int64_t frameDuration = 0;
  int64_t duration = 0;
  int32_t width = 0;
  int32_t height = 0;  // fixed at opening, whatever size later frames have
  bool flushing = false;  // the demuxer is done; the decoder gives what it holds
  bool ended = false;     // no more frames
  bool pending = false;   // `frame` holds a decoded frame that has not been read, with these times
  SourceFrame pendingTimes;
  // The frame after `frame`, decoded to learn where `frame` ends, or what decoding it gave (0 at the
  // end, a failure) for the next frame to report; kNothingAhead before it is decoded.
  static constexpr int kNothingAhead = 2;
  std::unique_ptr<AVFrame, FrameFreer> ahead{av_frame_alloc()};
  int aheadResult = kNothingAhead;
  int64_t lastStop = 0;  // for frames without a time stamp
  // Decoding and the display chain run on this thread from the first read after opening or a seek
  // until the next seek, while the reads write its pictures into their frames. The filters write
  // whole vectors past the end of a row: their pictures come in frames of FFmpeg's own aligned and
  // padded rows, and only the frame's own bytes are written from there.
  WorkAhead<Converted> conversion{kPicturesAhead};
  // How the stream ended, once the thread has said so; the reads tell it again.
  std::optional<Converted> ending;
  // The times the host will picture, in order, and the first of them whose frame's successor has not
  // come out of the decoder yet; empty: every frame is decoded.
  std::vector<int64_t> wanted;
  size_t nextWanted = 0;
  // The pictures' change to BT.601 as they are written, where the chain leaves it to the writer.
  std::optional<YuvMatrixChange> matrixChange;

  ~Decoder() { conversion.Stop(); }

  // Decodes the stream's next frame into `into`: 1 for a frame, 0 at the end, a negative code on failure.
  int Decode(AVFrame* into) {
    while (!ended) {
      int result = avcodec_receive_frame(codec.get(), into);
      if (result == 0) {
        PassWanted(StartOf(*into));
        return 1;
      }
      if (result == AVERROR_EOF) {
        ended = true;
        break;
      }
      if (result != AVERROR(EAGAIN)) return result;
      if (flushing) return AVERROR_BUG;  // a draining decoder never asks for more input
      result = av_read_frame(format.get(), packet.get());
      if (result == AVERROR_EOF) {
        flushing = true;
        result = avcodec_send_packet(codec.get(), nullptr);
        if (result < 0) return result;
        continue;
      }
      if (result < 0) return result;
      if (packet->stream_index == streamIndex) {
        if (!wanted.empty())
          codec->skip_frame = MayShowNearWanted(*packet) ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
        result = avcodec_send_packet(codec.get(), packet.get());
      }
      av_packet_unref(packet.get());
      // A damaged packet is dropped as players drop it; the decoder goes on with the next.
      if (result < 0 && result != AVERROR_INVALIDDATA) return result;
    }
    return 0;
  }

  // Frames come out in the order they show: once one starts after a wanted time, the frame showing at
  // that time and the one that ends it are both out.
  void PassWanted(int64_t start) {
    while (nextWanted < wanted.size() && wanted[nextWanted] < start) ++nextWanted;
  }

  // Whether the packet's frame may show from a few frames before the next wanted time on: such
  // frames are decoded whole, so that the frame showing at the time, the one before it (which a
  // deinterlacer reads) and the one after it (where it ends) are the stream's own. Frames nothing is
  // decoded from are left out before that; every frame is decoded after the last wanted time's.
  bool MayShowNearWanted(const AVPacket& sent) const {
    if (nextWanted >= wanted.size() || sent.pts == AV_NOPTS_VALUE) return true;
    const int64_t nominal = frameDuration > 0 ? frameDuration : kUnitsPerSecond / 10;
    const int64_t length = sent.duration > 0 ? std::max(ToUnits(sent.duration, timeBase), nominal) : nominal;
    const int64_t start = ToUnits(Subtract(sent.pts, firstPts), timeBase);
    return Add(start, length + 3 * nominal) >= wanted[nextWanted];
  }

  // Makes `frame` the next frame and its times pending: 1, 0 at the end, or a failure. A frame shows
  // until the next one starts, so the one after it is decoded ahead; the last frame lasts to the end
  // of the stream.
  int Advance() {
    int result = aheadResult;
    if (result == kNothingAhead) {
      result = Decode(frame.get());
    } else if (result > 0) {
      av_frame_unref(frame.get());
      av_frame_move_ref(frame.get(), ahead.get());
    }
    aheadResult = kNothingAhead;
    pending = result > 0;
    if (!pending) return result;
    pendingTimes.start = StartOf(*frame);
    aheadResult = Decode(ahead.get());
    const int64_t next = aheadResult > 0 ? StartOf(*ahead) : duration;
    pendingTimes.stop = next > pendingTimes.start ? next : Add(pendingTimes.start, NominalLength(*frame));
    lastStop = pendingTimes.stop;
    // The frame number at the nominal rate, rounded to the nearest.
    pendingTimes.index =
        rate.num > 0 ? av_rescale_q_rnd(pendingTimes.start, kUnits, av_inv_q(rate), AV_ROUND_NEAR_INF) : 0;
    pendingTimes.keyFrame = frame->key_frame != 0;
    return 1;
  }

  // A frame without a time stamp starts where the one before it stops.
  int64_t StartOf(const AVFrame& decoded) const {
    const int64_t pts = decoded.best_effort_timestamp;
    return pts == AV_NOPTS_VALUE ? lastStop : ToUnits(Subtract(pts, firstPts), timeBase);
  }

  // A stream cut in the middle of a group of pictures (a recording begun mid-broadcast) starts with
  // packets nothing decodes; its first frame is the first that decodes, and its times count from there.
  void CountFromFirstFrame() {
    const int64_t shift = pendingTimes.start;
    if (shift <= 0 || frame->best_effort_timestamp == AV_NOPTS_VALUE) return;
    firstPts = frame->best_effort_timestamp;
    if (duration > shift) duration -= shift;
    pendingTimes.start = 0;
    pendingTimes.stop -= shift;
    pendingTimes.index = 0;
    lastStop = pendingTimes.stop;
  }

  // For a frame that nothing after it bounds: its packet's duration, or the stream's frame interval.
  int64_t NominalLength(const AVFrame& decoded) const {
    const int64_t length = decoded.pkt_duration > 0 ? ToUnits(decoded.pkt_duration, timeBase) : 0;
    return length > 0 ? length : frameDuration;
  }

  // Positions the demuxer at `time` (its key frame at or before, as far as the demuxer can tell), or
  // at byte 0 of the file, where a stream without headers begins; the decoder starts afresh. A
  // negative code when the demuxer refuses.
  int Reposition(int64_t time, bool byteZero) {
    const int64_t timestamp = Add(firstPts, av_rescale_q_rnd(time, kUnits, timeBase, AV_ROUND_DOWN));
    const int result = byteZero ? av_seek_frame(format.get(), -1, 0, AVSEEK_FLAG_BYTE)
                                : av_seek_frame(format.get(), streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    if (result < 0) return result;
    avcodec_flush_buffers(codec.get());
    nextWanted = 0;  // the frames to come pass the wanted times before them again
    chain.reset();
    flushing = ended = pending = false;
    aheadResult = kNothingAhead;
    lastStop = 0;
    return 0;
  }

  // The decoder that plays in place of the opening's, from wherever the next landing puts it.
  int UsePlayingDecoder() {
    if (!openingDecoder) return 0;
    const int threads = std::min(av_cpu_count(), kMostDecodingThreads);
    const int result = OpenDecoder(codec->codec, *format->streams[streamIndex], threads, &codec);
    if (result >= 0) openingDecoder = false;
    return result;
  }

  // Decodes the frame the next read returns and keeps it pending: 1, 0 at the end, or a failure.
  int PeekNext() { return pending ? 1 : Advance(); }

  // Leaves the first frame at or before `time` pending: 1, 0 when nothing is left, or a failure.
  // Demuxers that find a time by searching the stamps in the file (MPEG transport and program
  // streams) may land after it or past the end, and raw streams cannot seek by time at all: step
  // back further each time down to the stream's start.
  int LandAtOrBefore(int64_t time) {
    for (int64_t back = 0;; back = back == 0 ? kUnitsPerSecond : back > time / 2 ? time : back * 2) {
      const int64_t from = time - back > 0 ? time - back : 0;
      int result = Reposition(from, false);
      if (result >= 0) result = PeekNext();
      if (result > 0 && pendingTimes.start <= time) return result;
      if (from == 0) return LandAtStart(result > 0 ? std::optional<int64_t>(pendingTimes.start) : std::nullopt);
    }
  }

  // The stream's start, when the start by time gave no frame or only the one starting at `landedAt`:
  // byte 0, where a stream without headers begins, if it gives an earlier frame; otherwise the start
  // by time and whatever comes from there.
  int LandAtStart(std::optional<int64_t> landedAt) {
    if (Reposition(0, true) >= 0 && PeekNext() > 0 && (!landedAt || pendingTimes.start < *landedAt)) return 1;
    const int result = Reposition(0, false);
    return result < 0 ? result : PeekNext();
  }

  // Where the last frame ends, from the stamps of the packets after the last key frame: a container's
  // length may count from its own origin rather than the video's first frame, or include other
  // streams. 0 when the packets do not tell; the demuxer is left anywhere.
  int64_t EndOfLastFrame() {
    const int64_t guess = Add(firstPts, av_rescale_q_rnd(duration, kUnits, timeBase, AV_ROUND_UP));
    if (av_seek_frame(format.get(), streamIndex, guess, AVSEEK_FLAG_BACKWARD) < 0) return 0;
    int64_t end = AV_NOPTS_VALUE;
    // A demuxer without an index may land far before the end; the container's figure is kept then.
    for (int packets = 0; av_read_frame(format.get(), packet.get()) >= 0; ++packets) {
      if (packets == kMostPacketsToTheEnd) {
        av_packet_unref(packet.get());
        return 0;
      }
      if (packet->stream_index == streamIndex && packet->pts != AV_NOPTS_VALUE) {
        end = std::max(end, Add(packet->pts, std::max<int64_t>(packet->duration, 0)));
      }
      av_packet_unref(packet.get());
    }
    return end == AV_NOPTS_VALUE || end <= firstPts ? 0 : ToUnits(Subtract(end, firstPts), timeBase);
  }

  // The next frame and its picture, or the end or failure of the stream (the last item).
  Converted ConvertNext(bool* last) {
    Converted next;
    const int result = PeekNext();
    if (result <= 0) {
      *last = true;
      next.result = result == 0 ? ReadResult::End : ReadResult::Failed;
      if (result < 0) next.error = path + ": decoding failed: " + AvErrorText(result);
      return next;
    }
    pending = false;
    next.times = pendingTimes;
    next.picture.reset(av_frame_alloc());
    if (!next.picture) next.error = "out of memory";
    if (!next.picture || !Convert(next.picture.get(), &next.error)) {
      *last = true;
      next.result = ReadResult::Failed;
      return next;
    }
    next.result = ReadResult::Frame;
    return next;
  }

  // `frame`'s picture into `picture`; false with a reason.
  bool Convert(AVFrame* picture, std::string* error) {
    if (chain && !aheadInChain && !chain->Takes(*frame)) chain.reset();  // the frames changed size
    // The chain would hand such a frame on as it is: the picture is the frame itself.
    const bool passing = !chain && plan.PassesThrough(*frame);
    if (!passing && !chain) {
      chain = DisplayChain::Build(plan, *frame, timeBase, error);
      if (!chain) return false;
      aheadInChain = false;
      framesInChain = 0;
    }
    const int result = passing ? av_frame_ref(picture, frame.get()) : Filter(picture);
    if (result < 0) {
      *error = path + ": the frame cannot be shown: " + AvErrorText(result);
      return false;
    }
    if (picture->width != width || picture->height != height || picture->format != plan.PictureFormat()) {
      *error = path + ": the frame's picture came out at another size or format";
      return false;
    }
    return true;
  }

  // `frame`'s picture out of the chain, which is given the frame ahead, or the end, when it asks for
  // more first: 0 or a negative code.
  int Filter(AVFrame* picture) {
    int result = aheadInChain ? 0 : Feed(frame.get());
    aheadInChain = false;
    bool ended = false;
    while (result >= 0 && (result = chain->Pull(picture)) == AVERROR(EAGAIN) && !ended) {
      if (aheadResult > 0 && chain->Takes(*ahead)) {
        result = Feed(ahead.get());
        aheadInChain = true;
      } else {
        result = EndChain();
        ended = true;
      }
    }
    if (ended) chain.reset();  // nothing more may go in
    return result;
  }

  int Feed(const AVFrame* decoded) {
    ++framesInChain;
    return chain->Push(decoded);
  }

  // The end of the stream for the chain. A deinterlacer needs a neighbour to give a frame's picture:
  // a lone frame stands for its own.
  int EndChain() {
    if (framesInChain == 1) {
      std::unique_ptr<AVFrame, FrameFreer> again(av_frame_clone(frame.get()));
      if (!again) return AVERROR(ENOMEM);
      if (again->pts != AV_NOPTS_VALUE) ++again->pts;
      const int result = Feed(again.get());
      if (result < 0) return result;
    }
    return chain->Push(nullptr);
  }

  // Opens the file and its demuxer and reads the streams' headers; false with a reason a user
  // knows, beside FFmpeg's, otherwise.
  bool OpenFile(std::string* error) {
    AVIOContext* opened = nullptr;
    int result = avio_open(&opened, path.c_str(), AVIO_FLAG_READ);
    if (result < 0) {
      *error = path + ": " + AvErrorText(result);
      return false;
    }
    input.reset(opened);
    // A pipe reports no size at all; only a file that can be measured is known to be empty.
    if ((opened->seekable & AVIO_SEEKABLE_NORMAL) && avio_size(opened) == 0) {
      *error = path + ": the file is empty";
      return false;
    }
    const AVInputFormat* kind = nullptr;
    if ((result = av_probe_input_buffer2(opened, &kind, path.c_str(), nullptr, 0, 0)) < 0) {
      *error = path + ": not a video file of a kind FFmpeg knows (" + AvErrorText(result) + ")";
      return false;
    }
    AVFormatContext* opening = avformat_alloc_context();
    if (opening == nullptr) {
      *error = "out of memory";
      return false;
    }
    opening->pb = opened;
    if ((result = avformat_open_input(&opening, path.c_str(), kind, nullptr)) < 0) return Refuse(result, error);
    format.reset(opening);
    if ((result = avformat_find_stream_info(opening, nullptr)) < 0) return Refuse(result, error);
    return true;
  }

  // A file of a known kind whose reading failed: cut short when the reading went to its end (or a
  // demuxer skipped past it); otherwise it may be either.
  bool Refuse(int result, std::string* error) {
    if (input->eof_reached || avio_tell(input.get()) >= avio_size(input.get())) {
      *error = path + ": the file ends early (truncated?)";
    } else {
      *error = path + ": the file is damaged or ends early";
      if (result < 0) *error += " (" + AvErrorText(result) + ")";
    }
    return false;
  }
};

std::unique_ptr<FfmpegSource> FfmpegSource::Open(const std::string& path, const ViewOptions& view,
                                                 std::string* error) {
  auto decoder = std::make_unique<Decoder>();
  decoder->path = path;
  decoder->view = view;
  if (!decoder->packet || !decoder->frame || !decoder->ahead) {
    *error = "out of memory";
    return nullptr;
  }
  if (!decoder->OpenFile(error)) return nullptr;
  AVFormatContext* format = decoder->format.get();
  int result = 0;
  const AVCodec* codec = nullptr;
  result = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (result < 0) {
    // No stream at all: the headers that name them are missing.
    if (format->nb_streams == 0) decoder->Refuse(result, error);
    else *error = path + (result == AVERROR_DECODER_NOT_FOUND ? ": no decoder for its video" : ": no video stream");
    return nullptr;
  }
  decoder->streamIndex = result;
  AVStream* stream = format->streams[result];
  if (OpenDecoder(codec, *stream, 1, &decoder->codec) < 0) {
    *error = path + ": its " + codec->name + " video cannot be decoded";
    return nullptr;
  }
  decoder->openingDecoder = true;
  if (decoder->codec->width < 2 || decoder->codec->height < 1) {
    *error = TooSmall(path, decoder->codec->width, decoder->codec->height);
    return nullptr;
  }
  decoder->timeBase = stream->time_base;
  decoder->firstPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  decoder->rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  decoder->frameDuration = decoder->rate.num > 0 ? ToUnits(1, av_inv_q(decoder->rate)) : 0;
  if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    decoder->duration = ToUnits(stream->duration, stream->time_base);
  } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
    decoder->duration = ToUnits(format->duration, AV_TIME_BASE_Q);
  }
  if (decoder->duration > 0) {
    const int64_t end = decoder->EndOfLastFrame();
    if (end > 0) decoder->duration = end;
    // A pipe goes back to the start only while it still buffers all it gave; past that its frames
    // would come from wherever its demuxer gave up seeking.
    const bool pipe = !(decoder->input->seekable & AVIO_SEEKABLE_NORMAL);
    if (pipe && avio_seek(decoder->input.get(), 0, SEEK_SET) < 0) {
      const AVInputFormat& kind = *format->iformat;
      *error = path + ": cannot be read from a pipe: a " + (kind.long_name ? kind.long_name : kind.name) +
               " file with a length is read by seeking in it; give it as a file";
      return nullptr;
    }
  }
  // A file without a frame to show is refused here rather than by the first read.
  if ((result = decoder->LandAtOrBefore(0)) <= 0) {
    decoder->Refuse(result, error);
    return nullptr;
  }
  decoder->CountFromFirstFrame();
  // The pictures' shape and colours are the first frame's, whatever later frames bring.
  decoder->plan = PlanDisplay(*stream, *decoder->frame, view);
  if (decoder->plan.WriterChangesMatrix()) {
    decoder->matrixChange = LimitedRangeChangeToBt601(decoder->plan.matrix);
  }
  decoder->width = decoder->plan.width;
  decoder->height = decoder->plan.height;
  if (decoder->width < 2 || decoder->height < 1) {
    *error = TooSmall(path, decoder->width, decoder->height);
    return nullptr;
  }
  decoder->facts = DescribeVideo(*format, *stream, *decoder->codec, *decoder->frame, decoder->plan);
  decoder->facts.startTime = ToUnits(decoder->firstPts, decoder->timeBase);
  decoder->facts.duration = decoder->duration;
  return std::unique_ptr<FfmpegSource>(new FfmpegSource(std::move(decoder)));
}

FfmpegSource::FfmpegSource(std::unique_ptr<Decoder> decoder) : m_decoder(std::move(decoder)) {}
FfmpegSource::~FfmpegSource() = default;

int32_t FfmpegSource::Width() const {
  return m_decoder->width;
}
int32_t FfmpegSource::Height() const {
  return m_decoder->height;
}
int64_t FfmpegSource::FrameDuration() const {
  return m_decoder->frameDuration;
}
int64_t FfmpegSource::Duration() const {
  return m_decoder->duration;
}

std::string FfmpegSource::Description() const {
  return std::string(m_decoder->codec->codec->name) + " in " + m_decoder->format->iformat->name;
}

VideoFacts FfmpegSource::Facts() const {
  return m_decoder->facts;
}

bool FfmpegSource::Seek(int64_t time, SeekTarget target, std::string* error) {
  Decoder& d = *m_decoder;
  d.conversion.Stop();
  d.ending.reset();
  if (time < 0 || (d.duration > 0 && time > d.duration)) {
    *error = "time " + cli::FormatTime(time) + " is outside the stream (0:00 to " +
             cli::FormatTime(d.duration) + ")";
    return false;
  }
  // Decoding threads from here: a seek decodes a whole group of pictures.
  int result = d.UsePlayingDecoder();
  if (result >= 0) result = d.LandAtOrBefore(time);
  if (result < 0) {
    *error = d.path + ": cannot seek to " + cli::FormatTime(time) + ": " + AvErrorText(result);
    return false;
  }
  if (result == 0) return true;  // time is in the last frame's shadow at the very end: nothing left
  if (target == SeekTarget::KeyFrameBefore) return true;
  while (result > 0 && d.pendingTimes.stop <= time) {
    d.pending = false;
    result = d.PeekNext();
  }
  if (result >= 0) return true;
  *error = d.path + ": decoding failed: " + AvErrorText(result);
  return false;
}

void FfmpegSource::DecodeOnlyFor(std::vector<int64_t> times) {
  std::sort(times.begin(), times.end());
  m_decoder->wanted = std::move(times);
  m_decoder->nextWanted = 0;
}

ReadResult FfmpegSource::ReadNextFrame(uint8_t* buffer, size_t capacity, SourceFrame* frame,
                                       std::string* error) {
  Decoder& d = *m_decoder;
  if (capacity < FrameBytes()) {
    *error = "a frame buffer of " + std::to_string(capacity) + " bytes is too small for " +
             std::to_string(FrameBytes());
    return ReadResult::Failed;
  }
  // Reading on from the opening starts again with the playing decoder.
  if (d.openingDecoder && !Seek(0, SeekTarget::KeyFrameBefore, error)) return ReadResult::Failed;
  if (!d.ending && !d.conversion.Started()) {
    d.conversion.Start([&d](bool* last) { return d.ConvertNext(last); });
  }
  std::optional<Converted> next;
  if (!d.ending) next = d.conversion.Take();
  if (next && next->result != ReadResult::Frame) {
    d.conversion.Stop();
    d.ending = std::move(next);
  }
  if (d.ending) {
    if (d.ending->result == ReadResult::Failed) *error = d.ending->error;
    return d.ending->result;
  }
  if (!next) return ReadResult::End;  // the thread cannot stop by itself before its last item
  const YuvMatrixChange* change = d.matrixChange ? &*d.matrixChange : nullptr;
  if (!WriteYuy2Picture(*next->picture, d.width, d.height, buffer, change)) {
    *error = d.path + ": the frame's picture came out at another size or format";
    return ReadResult::Failed;
  }
  *frame = next->times;
  return ReadResult::Frame;
}

}  // namespace znsshot::sources

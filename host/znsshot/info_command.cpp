// info_command.cpp: `znsshot info`: the source's facts and the type the filter accepted from it.
#include <cstdio>

#include "baseclasses/media_type.h"
#include "host/cli/json_line.h"
#include "host/cli/time_text.h"
#include "host/graph/find_pin.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/playback.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/session.h"
#include "platform/com.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

// Opens and connects one source, then reports the source's facts, the type on the filter's input
// pin and the chain of filters, either as aligned text or as one JSON line. RunInfo gathers the
// filter, type, chain and video size before it prints, so a source that cannot be opened or
// connected leaves no partial report. The helpers turn single values into words, and both output
// forms share some of them. Times are counted in units of 100 ns, ten million to the second.
std::string FrameRateText(int64_t frameDuration) {
  if (frameDuration <= 0) return "unknown rate";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f frames per second", 1e7 / static_cast<double>(frameDuration));
  return text;
}

// The connection type of the filter's input pin, in words.
std::string AcceptedType(IBaseFilter* filter) {
  ComPtr<IPin> input(graph::FindPin(filter, PINDIR_INPUT));
  AM_MEDIA_TYPE type = {};
  // With no input pin the result is a failure code, so the return below is taken before type is
  // read or freed.
  HRESULT hr = input ? input->ConnectionMediaType(&type) : VFW_E_NOT_CONNECTED;
  if (FAILED(hr)) return "nothing: " + DescribeResult(hr);
  std::string text = type.subtype == MEDIASUBTYPE_YUY2 ? "YUY2" : "a type other than YUY2";
  // The cast holds only for a VIDEOINFOHEADER, so the format's kind, its size and its pointer are
  // all tested before the block is read.
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat) {
    const auto* format = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    text += " " + std::to_string(format->bmiHeader.biWidth) + "x" +
            std::to_string(format->bmiHeader.biHeight) + ", " + std::to_string(format->AvgTimePerFrame) +
            " units per frame";
  }
  // ConnectionMediaType hands over a format block that the caller must free. This waits until the
  // text is complete, because format points into that block.
  FreeMediaType(type);
  return text;
}

// H:MM:SS.mmm, rounded down to the millisecond.
std::string ClockText(int64_t units) {
  // 10,000 units make a millisecond: 37,230,045,000 units become 3,723,004 ms, which prints as
  // 1:02:03.004. Hours are not wrapped at 24.
  const int64_t ms = units / 10'000;
  char text[48];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", static_cast<long long>(ms / 3'600'000),
                static_cast<long long>(ms / 60'000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

std::string RotationText(const sources::VideoFacts& video) {
  // Tested first, so that an unknown rotation is not reported as "none".
  if (!video.rotationKnown) return "unknown (the system's media types carry none; shown as stored)";
  if (video.rotation == 0 && !video.mirrored) return "none";
  // Turn and mirroring are joined only when both are present: 90 with mirroring gives "90 degrees
  // clockwise, mirrored", mirroring alone just "mirrored".
  std::string text = video.rotation == 0 ? "" : std::to_string(video.rotation) + " degrees clockwise";
  if (video.mirrored) text += text.empty() ? "mirrored" : ", mirrored";
  return text + (video.rotationApplied ? " (applied)" : " (not applied: --no-autorotate)");
}

std::string RateText(const sources::VideoFacts& video) {
  // A numerator of zero or less counts as an unknown rate. Otherwise the fraction is divided out,
  // so 30000/1001 prints as 29.970.
  if (video.frameRate.num <= 0) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.3f frames per second",
                static_cast<double>(video.frameRate.num) / static_cast<double>(video.frameRate.den));
  return std::string(text) + (video.variableRate ? ", varying" : ", constant");
}

// What a decoded file tells of its video, in a user's words.
void PrintVideoFacts(const sources::VideoFacts& video) {
  const auto line = [](const char* name, const std::string& value) {
    // The colon is joined to the name before padding to 16 columns, which lines the values up with
    // those RunInfo prints through literal labels.
    std::printf("%-16s%s\n", (std::string(name) + ":").c_str(), value.c_str());
  };
  const auto size = [](int32_t width, int32_t height) {
    return std::to_string(width) + "x" + std::to_string(height);
  };
  line("container", video.container);
  line("codec", video.codec);
  line("pixel format", video.pixelFormat);
  line("stored size", size(video.storedWidth, video.storedHeight));
  line("sample aspect",
       std::to_string(video.sampleAspect.num) + ":" + std::to_string(video.sampleAspect.den));
  line("display size", size(video.displayWidth, video.displayHeight));
  line("rotation", RotationText(video));
  line("frame rate", RateText(video));
  line("field order", video.fieldOrder + (video.deinterlaced ? " (deinterlaced)" : ""));
  line("colour matrix", video.matrix);
  line("colour range", video.range);
  line("transfer", video.transfer + (video.toneMapped ? " (tone mapped to SDR)" : ""));
  line("start time", ClockText(video.startTime));
  // A length of zero or less means unknown, and the same goes for the frame count below.
  line("length", video.duration > 0 ? ClockText(video.duration) : "unknown");
  line("frames", video.frameCount > 0 ? std::to_string(video.frameCount) : "unknown");
  line("audio", video.audio ? "yes" : "no");
}

// A decoded file's facts beside the others: sizes and counts as numbers, the rest in the words
// `info` prints; an unknown length or frame count null.
void AddVideoFacts(const sources::VideoFacts& video, cli::JsonLine& line) {
  line.Text("container", video.container).Text("codec", video.codec).Text("pixel_format", video.pixelFormat);
  line.Number("stored_width", video.storedWidth).Number("stored_height", video.storedHeight);
  line.Text("sample_aspect",
            std::to_string(video.sampleAspect.num) + ":" + std::to_string(video.sampleAspect.den));
  line.Number("display_width", video.displayWidth).Number("display_height", video.displayHeight);
  // The number alone cannot tell an unknown rotation from none, so the wording goes beside it.
  line.Number("rotation", video.rotation).Text("rotation_text", RotationText(video));
  line.Text("frame_rate", RateText(video)).Text("field_order", video.fieldOrder);
  line.Text("colour_matrix", video.matrix).Text("colour_range", video.range).Text("transfer", video.transfer);
  line.Seconds("start_time", video.startTime);
  if (video.frameCount > 0) {
    line.Number("frames", video.frameCount);
  } else {
    line.Null("frames");
  }
  line.Bool("audio", video.audio);
}

// The facts as one JSON object on one line; times in seconds, an unknown duration null.
void PrintJson(Session& session, const std::string& filter, const std::string& accepted,
               const std::string& chain, LONG width, LONG height) {
  const SourceFacts& facts = session.Facts();
  cli::JsonLine line;
  line.Text("source", facts.description).Number("width", facts.width).Number("height", facts.height);
  line.Seconds("frame_duration", facts.frameDuration);
  if (facts.duration > 0) {
    line.Seconds("duration", facts.duration);
  } else {
    line.Null("duration");
  }
  // An empty container name marks a source without these facts; their keys are then left out
  // altogether, not written as null.
  if (!facts.video.container.empty()) AddVideoFacts(facts.video, line);
  line.Text("filter", filter).Text("accepted", accepted).Text("graph", chain);
  // RunInfo passes zero for both sizes when the filter gave none, so testing the width covers the
  // height too.
  if (width > 0) {
    line.Number("video_width", width).Number("video_height", height);
  } else {
    line.Null("video_width").Null("video_height");
  }
  std::printf("%s\n", line.Line().c_str());
}

}  // namespace

int RunInfo(const cli::Arguments& arguments) {
  std::string error;
  Session session;
  // Only the first source is looked at, and the list must not be empty.
  if (!session.Open(arguments.sources.front(), &error)) return Fail(error);
  if (!session.Connect(&error)) return Fail(error);
  // The origin is either the word "registered" or the module's file name, so comparing with that
  // word picks the phrase.
  const std::string filter = session.FilterOrigin() == "registered"
                                 ? "registered, created by CoCreateInstance"
                                 : "loaded from " + session.FilterOrigin();
  const std::string accepted = AcceptedType(session.Filter());
  std::string chain;  // the graph's filters in order
  // The arrow goes before each name but the first, so an empty list leaves an empty string.
  for (const std::string& name : session.Filters()) chain += (chain.empty() ? "" : " -> ") + name;
  ComPtr<IZNSShot2> control = session.Interface<IZNSShot2>(IID_IZNSShot2);
  LONG width = 0, height = 0;
  // A missing interface and a failed call end alike: both sizes are set back to zero, whatever the
  // call may have written, and zero width then means unknown to both output forms.
  if (!control || FAILED(control->GetVideoSize(&width, &height))) width = height = 0;
  // Leaves before the first text line is printed, so that the JSON object stands alone on the
  // standard output.
  if (arguments.json) {
    PrintJson(session, filter, accepted, chain, width, height);
    return 0;
  }
  const SourceFacts& facts = session.Facts();
  std::printf("source:         %s\n", facts.description.c_str());
  std::printf("size:           %dx%d\n", facts.width, facts.height);
  std::printf("frame duration: %lld units (%s)\n", static_cast<long long>(facts.frameDuration),
              FrameRateText(facts.frameDuration).c_str());
  std::printf("duration:       %s\n",
              facts.duration > 0 ? cli::FormatTime(facts.duration).c_str() : "unknown");
  if (!facts.video.container.empty()) PrintVideoFacts(facts.video);
  std::printf("filter:         %s\n", filter.c_str());
  std::printf("accepted:       %s\n", accepted.c_str());
  std::printf("graph:          %s\n", chain.c_str());
  // Without a known size the text form drops this line, where the JSON form writes nulls.
  if (width > 0) std::printf("video size:     %dx%d\n", static_cast<int>(width), static_cast<int>(height));
  return 0;
}

}  // namespace znsshot::host

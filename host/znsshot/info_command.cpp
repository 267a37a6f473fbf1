// info_command.cpp: `znsshot info`: the source's facts and the type the filter accepted from it.
#include <cstdio>

#include "host/cli/json_line.h"
#include "host/cli/time_text.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/playback.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/session.h"
#include "platform/com.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

std::string FrameRateText(int64_t frameDuration) {
  if (frameDuration <= 0) return "unknown rate";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f frames per second", 1e7 / static_cast<double>(frameDuration));
  return text;
}

// The connection type of the filter's input pin, in words.
std::string AcceptedType(IBaseFilter* filter) {
  ComPtr<IPin> input(FindPin(filter, PINDIR_INPUT));
  AM_MEDIA_TYPE type = {};
  HRESULT hr = input ? input->ConnectionMediaType(&type) : VFW_E_NOT_CONNECTED;
  if (FAILED(hr)) return "nothing: " + DescribeResult(hr);
  std::string text = type.subtype == MEDIASUBTYPE_YUY2 ? "YUY2" : "a type other than YUY2";
  if (type.formattype == FORMAT_VideoInfo && type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat) {
    const auto* format = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    text += " " + std::to_string(format->bmiHeader.biWidth) + "x" +
            std::to_string(format->bmiHeader.biHeight) + ", " + std::to_string(format->AvgTimePerFrame) +
            " units per frame";
  }
  if (type.pbFormat) CoTaskMemFree(type.pbFormat);
  if (type.pUnk) type.pUnk->Release();
  return text;
}

// The facts as one JSON object on one line; times in seconds, an unknown duration null.
void PrintJson(Session& session, const std::string& filter, const std::string& accepted, LONG width,
               LONG height) {
  const SourceFacts& facts = session.facts();
  cli::JsonLine line;
  line.Text("source", facts.description).Number("width", facts.width).Number("height", facts.height);
  line.Seconds("frame_duration", facts.frameDuration);
  if (facts.duration > 0) {
    line.Seconds("duration", facts.duration);
  } else {
    line.Null("duration");
  }
  line.Text("filter", filter).Text("accepted", accepted);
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
  if (!session.Open(arguments.sources.front(), &error)) return Fail(error);
  if (!session.Connect(&error)) return Fail(error);
  const std::string filter = session.filterOrigin() == "registered"
                                 ? "registered, created by CoCreateInstance"
                                 : "loaded from " + session.filterOrigin();
  const std::string accepted = AcceptedType(session.filter());
  ComPtr<IZNSShot2> control = session.Interface<IZNSShot2>(IID_IZNSShot2);
  LONG width = 0, height = 0;
  if (!control || FAILED(control->GetVideoSize(&width, &height))) width = height = 0;
  if (arguments.json) {
    PrintJson(session, filter, accepted, width, height);
    return 0;
  }
  const SourceFacts& facts = session.facts();
  std::printf("source:         %s\n", facts.description.c_str());
  std::printf("size:           %dx%d\n", facts.width, facts.height);
  std::printf("frame duration: %lld units (%s)\n", static_cast<long long>(facts.frameDuration),
              FrameRateText(facts.frameDuration).c_str());
  std::printf("duration:       %s\n",
              facts.duration > 0 ? cli::FormatTime(facts.duration).c_str() : "unknown");
  std::printf("filter:         %s\n", filter.c_str());
  std::printf("accepted:       %s\n", accepted.c_str());
  if (width > 0) std::printf("video size:     %dx%d\n", static_cast<int>(width), static_cast<int>(height));
  return 0;
}

}  // namespace znsshot::host

// file_graph_system.cpp: the system's graph builder from a file to ZNSShot, with the module's
// colour converter where the decoder and the filter meet on no type, and the words for a failure.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "baseclasses/media_type.h"
#include "baseclasses/text_conversion.h"
#include "host/graph/decoded_type.h"
#include "host/graph/find_pin.h"
#include "host/graph/frame_hold_filter.h"
#include "host/graph/null_renderer.h"
#include "host/graph/video_type_facts.h"
#include "host/znsshot/file_graph.h"
#include "host/znsshot/filter_factory.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/system_graph.h"
#include "platform/guid_text.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

struct ConnectionType {
  AM_MEDIA_TYPE type = {};
  ~ConnectionType() { FreeMediaType(type); }
};

struct OfferedType {
  GUID majortype = GUID_NULL;
  GUID subtype = GUID_NULL;
};

// The major type and subtype of the first type a pin offers; null ones when it offers none.
OfferedType FirstOfferedType(IPin* pin) {
  OfferedType offered;
  ComPtr<IEnumMediaTypes> types;
  AM_MEDIA_TYPE* type = nullptr;
  if (FAILED(pin->EnumMediaTypes(types.Out())) || types->Next(1, &type, nullptr) != S_OK) return offered;
  offered = {type->majortype, type->subtype};
  DeleteMediaType(type);
  return offered;
}

// The output pin that carries video, else the first output pin; with a reference.
ComPtr<IPin> SourceOutput(IBaseFilter* source) {
  ComPtr<IEnumPins> pins;
  ComPtr<IPin> first;
  if (FAILED(source->EnumPins(pins.Out()))) return first;
  IPin* pin = nullptr;
  while (pins->Next(1, &pin, nullptr) == S_OK) {
    ComPtr<IPin> owned(pin);
    PIN_DIRECTION direction;
    if (FAILED(pin->QueryDirection(&direction)) || direction != PINDIR_OUTPUT) continue;
    if (FirstOfferedType(pin).majortype == MEDIATYPE_Video) return owned;
    if (!first) first = std::move(owned);
  }
  return first;
}

// The file type a source's byte stream pin offers: "AVI file"; empty when the system knows none.
std::string StreamName(IPin* out) {
  static const struct {
    const GUID* subtype;
    const char* name;
  } kStreams[] = {{&MEDIASUBTYPE_Avi, "AVI file"},
                  {&MEDIASUBTYPE_Asf, "ASF file"},
                  {&MEDIASUBTYPE_MPEG1System, "MPEG-1 file"},
                  {&MEDIASUBTYPE_MPEG2_PROGRAM, "MPEG-2 file"},
                  {&MEDIASUBTYPE_WAVE, "WAVE file"},
                  {&MEDIASUBTYPE_QTMovie, "QuickTime file"}};
  const GUID subtype = FirstOfferedType(out).subtype;
  for (const auto& stream : kStreams) {
    if (subtype == *stream.subtype) return stream.name;
  }
  return {};
}

// The type of the video as the file offers it: the video connection furthest upstream of `input`.
std::string OfferedVideo(IPin* input) {
  std::string name;
  input->AddRef();
  ComPtr<IPin> in(input);
  while (in) {
    ConnectionType connection;
    if (FAILED(in->ConnectionMediaType(&connection.type)) || connection.type.majortype != MEDIATYPE_Video)
      break;
    name = graph::MediaSubtypeName(connection.type.subtype);
    ComPtr<IPin> out;
    PIN_INFO info = {};
    if (FAILED(in->ConnectedTo(out.Out())) || FAILED(out->QueryPinInfo(&info)) || !info.pFilter) break;
    ComPtr<IBaseFilter> upstream(info.pFilter);
    in = ComPtr<IPin>(graph::FindPin(upstream.Get(), PINDIR_INPUT));
  }
  return name;
}

// The default value of the filter's class key, or `otherwise`.
std::string RegisteredName(IBaseFilter* filter, const std::string& otherwise) {
  CLSID classId;
  if (FAILED(filter->GetClassID(&classId))) return otherwise;
  const std::string key = "CLSID\\" + PlatformGuidToString(classId);
  char name[256] = {};
  LONG size = sizeof name - 1;
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), name, &size) != ERROR_SUCCESS || name[0] == 0)
    return otherwise;
  return name;
}

class SystemFileGraph : public FileGraph {
 public:
  bool Open(const std::string& path, IBaseFilter* snapshot, std::string* error) {
    m_snapshot = snapshot;
    if (!m_graph.Init(error)) return false;
    HRESULT hr = m_graph.Builder()->AddSourceFilter(WideText(path.c_str()).c_str(), nullptr, m_source.Out());
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) || hr == HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)) {
      *error = path + ": the file does not exist";
      return false;
    }
    if (FAILED(hr)) {
      *error = "cannot open " + path + ": " + DescribeResult(hr);
      return false;
    }
    if (!m_graph.Add(snapshot, L"ZNSShot", error) ||
        !m_graph.Add(m_graph.Renderer(), L"Null Renderer", error))
      return false;
    // The decoded video goes into the host's frame hold, which watches the stream go by.
    hr = graph::FrameHoldFilter::Create(m_hold.Out());
    if (FAILED(hr)) {
      *error = "cannot make the frame hold: " + DescribeResult(hr);
      return false;
    }
    if (!m_graph.Add(m_hold.Get(), L"Frame Hold", error) || !ConnectVideo(path, m_hold.Get(), error) ||
        !m_graph.ConnectDirect(m_hold.Get(), snapshot, "the frame hold to the ZNSShot filter", error)) {
      return false;
    }
    if (!m_graph.ConnectDirect(snapshot, m_graph.Renderer(), "the ZNSShot filter to the Null Renderer",
                               error) ||
        !m_graph.TakeClockAway(error)) {
      return false;
    }
    return ReadFacts(error);
  }

  const VideoFacts& Facts() const override { return m_facts; }
  // The graph names the source "0001"; its class's registered name says more.
  std::vector<std::string> Filters() const override {
    std::vector<std::string> chain = FilterChain(m_source.Get(), m_snapshot);
    if (!chain.empty()) chain.front() = RegisteredName(m_source.Get(), chain.front());
    return chain;
  }
  graph::FrameHold& Hold() override { return m_hold->Hold(); }

  // A frame early: the frame that holds `start` then comes whole and in time, not as preroll that
  // a decoder may drop, and the filter picks the frame for the time as it does from any stream.
  HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) override {
    const REFERENCE_TIME frame = (m_facts.frameDuration > 0 ? m_facts.frameDuration : kUnknownFrameLead) + 1;
    return m_graph.SetPositions(std::max<REFERENCE_TIME>(0, start - frame), stop);
  }
  HRESULT Run() override { return m_graph.Run(); }
  HRESULT WaitForEnd(DWORD timeoutMs) override { return m_graph.WaitForEnd(timeoutMs); }
  HRESULT Stop() override { return m_graph.Stop(); }

 private:
  static constexpr REFERENCE_TIME kUnknownFrameLead = 10'000'000 / 10;  // longer than most frames

  // The system's own filters first; the converter only when they find no way to YUY2.
  bool ConnectVideo(const std::string& path, IBaseFilter* target, std::string* error) {
    ComPtr<IPin> out = SourceOutput(m_source.Get());
    ComPtr<IPin> in(graph::FindPin(target, PINDIR_INPUT));
    if (!out || !in) {
      *error = path + ": the system's source for it has no output";
      return false;
    }
    if (SUCCEEDED(m_graph.Builder()->Connect(out.Get(), in.Get()))) return true;
    if (ConnectThroughConverter(out.Get(), in.Get())) return true;
    // A demultiplexer that decodes as it goes (Wine's GStreamer ones) shows no video it cannot
    // decode: then the file's own type is all there is to say.
    std::string offered = ProbeVideo(out.Get());
    const std::string stream = StreamName(out.Get());
    if (offered.empty() && stream.empty()) {
      *error = path + ": not a video file that the system's filters can read";
      return false;
    }
    if (offered.empty()) offered = stream + ", its video unknown to the system's filters";
    *error = "no decoder on this system for this video (" + offered + ")";
    return false;
  }

  bool ConnectThroughConverter(IPin* out, IPin* in) {
    CreatedFilter converter;
    std::string ignored;
    if (!CreateModuleFilter(CLSID_ZNSColourConverter, "colour converter", &converter, &ignored) ||
        !m_graph.Add(converter.filter.Get(), L"Zenfor YUY2 Colour Converter", &ignored)) {
      return false;
    }
    ComPtr<IPin> converterIn(graph::FindPin(converter.filter.Get(), PINDIR_INPUT));
    ComPtr<IPin> converterOut(graph::FindPin(converter.filter.Get(), PINDIR_OUTPUT));
    if (converterIn && converterOut && SUCCEEDED(m_graph.Builder()->Connect(out, converterIn.Get())) &&
        SUCCEEDED(m_graph.Builder()->ConnectDirect(converterOut.Get(), in, nullptr))) {
      return true;
    }
    RemoveUpstreamOf(out);
    m_graph.Builder()->RemoveFilter(converter.filter.Get());
    return false;
  }

  // What the file's video is, for the error: a renderer that takes any video makes the graph
  // builder bring the file's demultiplexer and connect its video straight to it.
  std::string ProbeVideo(IPin* out) {
    graph::NullRenderer::Options options;
    CMediaType video;
    video.SetType(&MEDIATYPE_Video);
    options.accepted = video;
    options.recordSamples = false;
    ComPtr<graph::NullRenderer> probe;
    std::string ignored;
    if (FAILED(graph::NullRenderer::Create(std::move(options), probe.Out())) ||
        !m_graph.Add(probe.Get(), L"Video Probe", &ignored)) {
      return {};
    }
    ComPtr<IPin> probeIn(graph::FindPin(probe.Get(), PINDIR_INPUT));
    std::string offered;
    if (probeIn && SUCCEEDED(m_graph.Builder()->Connect(out, probeIn.Get())))
      offered = OfferedVideo(probeIn.Get());
    m_graph.Builder()->RemoveFilter(probe.Get());
    return offered;
  }

  // Filters a failed attempt left between the source and the target go with the next attempt's
  // graph building; the source's own pin is disconnected so that it can try again.
  void RemoveUpstreamOf(IPin* out) {
    ComPtr<IPin> peer;
    if (SUCCEEDED(out->ConnectedTo(peer.Out()))) m_graph.Builder()->Disconnect(peer.Get());
    m_graph.Builder()->Disconnect(out);
  }

  // The frames' size and duration as the filter takes them; the rest as the decoder gave the
  // video, before our converter where there is one.
  bool ReadFacts(std::string* error) {
    ComPtr<IPin> input(graph::FindPin(m_snapshot, PINDIR_INPUT));
    ConnectionType filterType;
    HRESULT hr = input ? input->ConnectionMediaType(&filterType.type) : VFW_E_NOT_CONNECTED;
    const std::optional<graph::VideoTypeFacts> taken =
        SUCCEEDED(hr) ? graph::ReadVideoTypeFacts(filterType.type) : std::nullopt;
    ComPtr<IPin> holdInput(graph::FindPin(m_hold.Get(), PINDIR_INPUT));
    const std::optional<graph::VideoTypeFacts> decoded =
        graph::ReadDecodedTypeFacts(holdInput.Get(), CLSID_ZNSColourConverter);
    if (!taken || !decoded) {
      *error =
          "the ZNSShot filter has no video format from the file: " + DescribeResult(FAILED(hr) ? hr : E_FAIL);
      return false;
    }
    m_facts.width = taken->width;
    m_facts.height = taken->height;
    m_facts.frameDuration = taken->frameDuration;
    m_facts.video = decoded->video;
    ComPtr<IMediaSeeking> seeking;
    LONGLONG duration = 0;
    if (SUCCEEDED(m_graph.Builder()->QueryInterface(IID_IMediaSeeking, seeking.OutVoid())) &&
        SUCCEEDED(seeking->GetDuration(&duration))) {
      m_facts.duration = duration;
    }
    const std::string offered = OfferedVideo(holdInput.Get());
    m_facts.description = offered + " video, through the system's filters";
    const std::string stream = StreamName(SourceOutput(m_source.Get()).Get());
    m_facts.video.container = stream.empty() ? "not told by the system's filters" : stream;
    // A demultiplexer that decodes as it goes (Wine's GStreamer ones) shows only what it decoded to.
    m_facts.video.codec = offered + " (the first video type the system's filters show)";
    m_facts.video.duration = m_facts.duration;
    m_facts.video.audio = GraphHasAudio();
    return true;
  }

  // Whether any filter the graph builder brought offers audio.
  bool GraphHasAudio() {
    ComPtr<IEnumFilters> filters;
    if (FAILED(m_graph.Builder()->EnumFilters(filters.Out()))) return false;
    IBaseFilter* filter = nullptr;
    while (filters->Next(1, &filter, nullptr) == S_OK) {
      ComPtr<IBaseFilter> owned(filter);
      ComPtr<IEnumPins> pins;
      if (FAILED(filter->EnumPins(pins.Out()))) continue;
      IPin* pin = nullptr;
      while (pins->Next(1, &pin, nullptr) == S_OK) {
        ComPtr<IPin> ownedPin(pin);
        if (FirstOfferedType(pin).majortype == MEDIATYPE_Audio) return true;
      }
    }
    return false;
  }

  SystemGraph m_graph;
  ComPtr<IBaseFilter> m_source;
  ComPtr<graph::FrameHoldFilter> m_hold;
  IBaseFilter* m_snapshot = nullptr;  // the session's
  VideoFacts m_facts;
};

}  // namespace

std::unique_ptr<FileGraph> FileGraph::Open(const std::string& path, IBaseFilter* snapshotFilter,
                                           std::string* error) {
  auto graph = std::make_unique<SystemFileGraph>();
  if (!graph->Open(path, snapshotFilter, error)) return nullptr;
  return graph;
}

}  // namespace znsshot::host

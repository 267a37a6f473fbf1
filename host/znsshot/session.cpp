// session.cpp: opening the source, creating the filter and connecting the graph.
#include "host/znsshot/session.h"

#include "host/sources/open_source.h"
#include "host/znsshot/result_text.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {

Session::~Session() {
  if (m_hold) m_hold->Release();
  if (m_playback) m_playback->Stop();
  m_fileGraph.reset();
  m_sourcePlayback.reset();
}

bool Session::Open(const cli::SourceArguments& arguments, std::string* error) {
#ifdef _WIN32
  if (!arguments.IsPattern() && !arguments.IsRaw()) return OpenSystemFile(arguments.name, error);
#endif
  std::unique_ptr<sources::FrameSource> source = sources::OpenSource(arguments.ToSourceOptions(), error);
  if (!source) return false;
  m_frameSource = source.get();
  m_facts = {source->Width(),    source->Height(),      source->FrameDuration(),
             source->Duration(), source->Description(), source->Facts()};
  auto held = std::make_unique<HeldFrames>(std::make_unique<sources::SourceFrameGenerator>(
      std::move(source), sources::SeekTarget::FrameContaining));
  m_hold = held.get();
  const HRESULT hr = graph::PushSource::Create(std::move(held), m_source.Out());
  if (FAILED(hr)) {
    m_hold = nullptr;
    *error = "cannot make the source filter: " + DescribeResult(hr);
    return false;
  }
  return CreateSnapshotFilter(&m_filter, error);
}

#ifdef _WIN32
bool Session::OpenSystemFile(const std::string& path, std::string* error) {
  if (!CreateSnapshotFilter(&m_filter, error)) return false;
  m_fileGraph = FileGraph::Open(path, m_filter.filter.Get(), error);
  if (!m_fileGraph) return false;
  const VideoFacts& video = m_fileGraph->Facts();
  m_facts = {video.width, video.height, video.frameDuration, video.duration, video.description, video.video};
  m_hold = &m_fileGraph->Hold();
  m_playback = m_fileGraph.get();
  return true;
}
#endif

bool Session::Connect(std::string* error) {
  // A file's graph is built as the file is opened. Its samples' stop times are the system
  // demultiplexer's, which clips the last one to the stop of the played stretch (Wine's GStreamer
  // ones do): the connection's nominal interval, which the filter keeps, ends it where the next
  // frame would start.
  if (m_fileGraph) return true;
  m_sourcePlayback = CreatePlayback(error);
  m_playback = m_sourcePlayback.get();
  if (!m_sourcePlayback || !m_sourcePlayback->Build(m_source.Get(), m_filter.filter.Get(), error))
    return false;
  // The connection set the filter's frame duration to the type's nominal interval, which would end
  // every sample that long. Our samples end where the next frame starts, whatever the frame rate.
  ComPtr<IZNSShotSetting> setting = Interface<IZNSShotSetting>(IID_IZNSShotSetting);
  REFERENCE_TIME stampedStops = 0;
  const HRESULT hr =
      setting ? setting->SetConfig(ZNSSHOT_CONFIG_FRAME_DURATION, &stampedStops) : E_NOINTERFACE;
  if (FAILED(hr)) {
    *error = "the filter does not take the samples' own stop times: " + DescribeResult(hr);
    return false;
  }
  return true;
}

std::vector<std::string> Session::Filters() const {
  if (m_fileGraph) return m_fileGraph->Filters();
  return FilterChain(m_source.Get(), m_filter.filter.Get());
}

void Session::DecodeOnlyFor(std::vector<int64_t> times) {
  if (m_frameSource != nullptr) m_frameSource->DecodeOnlyFor(std::move(times));
}

}  // namespace znsshot::host

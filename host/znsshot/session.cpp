// session.cpp: opening the source, creating the filter and connecting the graph.
#include "host/znsshot/session.h"

#include "host/sources/open_source.h"
#include "host/znsshot/result_text.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {

Session::~Session() {
  if (m_frames) m_frames->Release();
  if (m_playback) m_playback->Stop();
  m_playback.reset();
}

bool Session::Open(const cli::SourceArguments& arguments, std::string* error) {
  std::unique_ptr<sources::FrameSource> source = sources::OpenSource(arguments, error);
  if (!source) return false;
  m_facts = {source->Width(), source->Height(), source->FrameDuration(), source->Duration(),
             source->Description(), source->Facts()};
  auto held = std::make_unique<HeldFrames>(std::make_unique<sources::SourceFrameGenerator>(
      std::move(source), sources::SeekTarget::FrameContaining));
  m_frames = held.get();
  const HRESULT hr = graph::PushSource::Create(std::move(held), m_source.Out());
  if (FAILED(hr)) {
    m_frames = nullptr;
    *error = "cannot make the source filter: " + DescribeResult(hr);
    return false;
  }
  return CreateSnapshotFilter(&m_filter, error);
}

bool Session::Connect(std::string* error) {
  m_playback = CreatePlayback(error);
  if (!m_playback || !m_playback->Build(m_source.Get(), m_filter.filter.Get(), error)) return false;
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

}  // namespace znsshot::host

// session.cpp: opening the source, creating the filter and connecting the graph.
#include "host/znsshot/session.h"

#include "host/sources/open_source.h"
#include "host/znsshot/result_text.h"

namespace znsshot::host {

// Opens the source, wraps it in the frame hold and the push source, creates the filter and then
// connects the graph. Connect uses the filters that Open left behind, so Open must have succeeded
// first.
Session::~Session() {
  if (m_frames) m_frames->Release();
  if (m_playback) m_playback->Stop();
  m_playback.reset();
}

bool Session::Open(const cli::SourceArguments& arguments, std::string* error) {
  std::unique_ptr<sources::FrameSource> source = sources::OpenSource(arguments, error);
  if (!source) return false;
  // Copied out now, because the source is moved into the generator below.
  m_facts = {source->Width(), source->Height(), source->FrameDuration(), source->Duration(),
             source->Description()};
  auto held = std::make_unique<HeldFrames>(std::make_unique<sources::SourceFrameGenerator>(
      std::move(source), sources::SeekTarget::FrameContaining));
  m_frames = held.get();
  const HRESULT hr = graph::PushSource::Create(std::move(held), m_source.Out());
  if (FAILED(hr)) {
    // The hold was moved into the failed call, so the pointer is cleared to keep the destructor
    // and SourceError from using it.
    m_frames = nullptr;
    *error = "cannot make the source filter: " + DescribeResult(hr);
    return false;
  }
  return CreateSnapshotFilter(&m_filter, error);
}

bool Session::Connect(std::string* error) {
  m_playback = CreatePlayback(error);
  return m_playback && m_playback->Build(m_source.Get(), m_filter.filter.Get(), error);
}

}  // namespace znsshot::host

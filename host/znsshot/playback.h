// playback.h: the graph source -> ZNSShot -> null renderer that the host plays, on either target.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dshow.h"

namespace znsshot::host {

// A built graph that plays.
class Playback {
 public:
  virtual ~Playback() = default;

  // The stretch of the source's stream to play, in its own times; before Run.
  virtual HRESULT SetPositions(REFERENCE_TIME start, REFERENCE_TIME stop) = 0;
  virtual HRESULT Run() = 0;
  // S_OK once the renderer saw the end of the stream, VFW_E_TIMEOUT, or the failure that aborted it.
  virtual HRESULT WaitForEnd(DWORD timeoutMs) = 0;
  virtual HRESULT Stop() = 0;
};

// The graph of a source filter of the host's own. Linux: the host's own graph runner and null
// renderer. Windows: the system's filter graph manager and its Null Renderer, with no clock, so
// that frames go through as fast as they come.
class SourcePlayback : public Playback {
 public:
  // Adds the three filters and connects source -> filter -> renderer. False with a reason.
  virtual bool Build(IBaseFilter* source, IBaseFilter* filter, std::string* error) = 0;
};

std::unique_ptr<SourcePlayback> CreatePlayback(std::string* error);

// The names of the filters on the way from `first` through `through` to the end of the stream, in
// order, as the graph named them.
std::vector<std::string> FilterChain(IBaseFilter* first, IBaseFilter* through);

}  // namespace znsshot::host

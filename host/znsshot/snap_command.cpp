// snap_command.cpp: `znsshot snap`: one picture of the frame at a time, in one of three modes.
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>

#include "host/cli/series_names.h"
#include "host/cli/time_text.h"
#include "host/cli/value_text.h"
#include "host/znsshot/commands.h"
#include "host/znsshot/interrupts.h"
#include "host/znsshot/picture_buffer.h"
#include "host/znsshot/picture_target.h"
#include "host/znsshot/result_text.h"
#include "host/znsshot/session.h"
#include "host/znsshot/stream_watch.h"
#include "host/znsshot/stream_window.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

using cli::SnapMode;

// The held frame goes again this often until the "next frame" request has it; the request waits
// up to a second for a frame once armed.
constexpr auto kRepeatInterval = std::chrono::milliseconds(50);

const char* ModeName(SnapMode mode) {
  switch (mode) {
    case SnapMode::Next:
      return "next";
    case SnapMode::Keep:
      return "keep";
    case SnapMode::Pool:
      return "pool";
  }
  return "";
}

std::string SnapFailure(SnapMode mode, HRESULT hr) {
  // After the end of the stream an empty frame history is reported as lack of memory.
  if (mode == SnapMode::Pool && hr == E_OUTOFMEMORY) {
    return "no frame reached the filter's frame history before the stream ended (0x8007000E)";
  }
  if (mode == SnapMode::Next && hr == E_FAIL)
    return "no frame reached the filter within a second (0x80004005)";
  return DescribeResult(hr);
}

// Waits until step says done while the stream moves: S_OK, or E_ABORT after an interrupt. A stuck
// stream ends the program.
HRESULT WatchStream(Session& session, const std::string& waitingFor, const std::function<bool(DWORD)>& step) {
  const StreamWatch watch([&] { return session.Frames().FramesMade(); });
  switch (watch.Wait(step)) {
    case StreamWatch::End::Done:
      return S_OK;
    case StreamWatch::End::Interrupted:
      return E_ABORT;
    case StreamWatch::End::Stuck:
      break;
  }
  QuitStuck(StuckReport(watch.StallLimit(), waitingFor, session.Frames().LastFrameStart()));
}

// The next frame: the stream stops in front of the frame at the time, the request is started, and
// the frame is let go to the filter again and again until the request has it, so that the request
// gets this frame however late its thread arms it.
HRESULT SnapNext(Session& session, int64_t at, PictureBuffer* picture, const cli::PictureSize& size,
                 std::string* error) {
  ComPtr<IZNSShot2> control = session.Interface<IZNSShot2>(IID_IZNSShot2);
  if (!control) return E_NOINTERFACE;
  session.Frames().HoldFrom(at);
  HRESULT hr = session.Graph().Run();
  if (FAILED(hr)) return hr;
  graph::FrameHold::Reached reached = graph::FrameHold::Reached::TimedOut;
  hr = WatchStream(session, "the frame at " + cli::FormatTime(at), [&](DWORD sliceMs) {
    reached = session.Frames().WaitUntilHeld(sliceMs);
    return reached != graph::FrameHold::Reached::TimedOut;
  });
  if (FAILED(hr)) return hr;
  if (reached == graph::FrameHold::Reached::Ended) {
    *error = session.SourceError();
    if (error->empty()) *error = "the stream ended before " + cli::FormatTime(at);
    return S_FALSE;
  }
  HRESULT result = E_FAIL;
  std::thread request([&] { result = control->SnapShot(&picture->record, size.width, size.height); });
  session.Frames().ReleaseRepeating(kRepeatInterval);
  request.join();
  session.Frames().Release();
  return result;
}

// The kept frame or the frame history: the stream plays up to the frame at the time and ends.
HRESULT SnapAfterStream(Session& session, SnapMode mode, int64_t at, PictureBuffer* picture,
                        const cli::PictureSize& size, std::string* error) {
  ComPtr<IZNSShot3> kept;
  ComPtr<IZNSShot4> history;
  if (mode == SnapMode::Pool) {
    history = session.Interface<IZNSShot4>(IID_IZNSShot4);  // pool mode from here on
    if (!history) return E_NOINTERFACE;
    history->SetSnapShotKeepBuffer(TRUE);
  } else {
    kept = session.Interface<IZNSShot3>(IID_IZNSShot3);
    if (!kept) return E_NOINTERFACE;
    kept->SetSnapShotKeepBuffer(TRUE);
  }
  HRESULT hr = session.Graph().Run();
  HRESULT ended = S_OK;
  if (SUCCEEDED(hr)) {
    hr = WatchStream(session, "the end of the stream after " + cli::FormatTime(at), [&](DWORD sliceMs) {
      ended = session.Graph().WaitForEnd(sliceMs);
      return ended != VFW_E_TIMEOUT;
    });
  }
  if (SUCCEEDED(hr)) hr = ended;
  if (hr == E_ABORT) return hr;
  if (FAILED(hr)) {
    *error = session.SourceError();
    return hr;
  }
  if (mode == SnapMode::Pool) return history->SnapShot4(&picture->record, size.width, size.height, at);
  return kept->SnapShot2(&picture->record, size.width, size.height, at);
}

}  // namespace

int RunSnap(const cli::Arguments& arguments) {
  const cli::SourceArguments& source = arguments.sources.front();
  const std::string inputName = cli::InputName(source.name);
  if (std::optional<std::string> bad =
          CheckPictureTarget(arguments, cli::SeriesFileName(arguments.output, 1, 1, 0, inputName))) {
    return Fail(*bad, kExitUsage);
  }
  std::string error;
  Session session;
  if (!session.Open(source, &error)) return Fail(error);
  const std::optional<int64_t> resolved =
      ResolveTime(arguments.at.value_or(cli::StreamTime::At(0)), source, session.Facts(), &error);
  if (!resolved) return Fail(error, kExitUsage);
  const int64_t at = *resolved;
  if (std::optional<std::string> late = CheckTimeInStream(session.Facts(), at))
    return Fail(*late, kExitUsage);
  const std::string file = cli::SeriesFileName(arguments.output, 1, 1, at, inputName);
  // A file that is to be kept needs no picture.
  if (arguments.noClobber && image::NameIsTaken(file)) {
    std::fprintf(HumanLines(arguments), "skipped %s: it exists already\n", file.c_str());
    return 0;
  }
  const cli::PictureSize size =
      cli::ResolvePictureSize(arguments.size, session.Facts().DisplaySize());
  // The frames the seek drops on its way to the one at the time need not be decoded whole.
  session.DecodeOnlyFor({at});
  if (!session.Connect(&error)) return Fail(error);
  HRESULT hr = session.Graph().SetPositions(at, StopAfter(session.Facts(), at));
  if (FAILED(hr)) return Fail("cannot seek to " + cli::FormatTime(at) + ": " + DescribeResult(hr));

  // Every mode takes the frame showing at the time: the first one whose interval ends after it.
  session.Frames().NoteFrameAt(at);
  // From here an interrupt lets the picture's file complete (or not begin) and ends with its code.
  InterruptCatch interrupts;
  PictureBuffer picture(size.width, size.height);
  const SnapMode mode = arguments.mode;
  hr = mode == SnapMode::Next ? SnapNext(session, at, &picture, size, &error)
                              : SnapAfterStream(session, mode, at, &picture, size, &error);
  if (Interrupted()) return Fail("interrupted: no picture written", InterruptExitCode());
  if (hr != S_OK) {
    if (!error.empty()) return Fail(error);
    return Fail(std::string("no picture in ") + ModeName(mode) + " mode at " + cli::FormatTime(at) + ": " +
                SnapFailure(mode, hr));
  }
  const image::FileOutcome outcome = WritePicture(arguments, picture.record, file, &error);
  if (outcome == image::FileOutcome::Failed) return Fail(error);
  if (outcome == image::FileOutcome::Kept) {
    std::fprintf(HumanLines(arguments), "skipped %s: it exists already\n", file.c_str());
  } else if (!arguments.ToStandardOutput()) {
    std::fprintf(HumanLines(arguments), "wrote %s: %dx%d, %s mode, at %s\n", file.c_str(), size.width,
                 size.height, ModeName(mode), cli::FormatTime(at).c_str());
    if (arguments.json) {
      const graph::FrameHold::FrameInterval frame =
          session.Frames().NotedFrame().value_or(graph::FrameHold::FrameInterval{});
      std::fputs(PictureJsonLine(file, at, frame.start, frame.stop, size, ModeName(mode)).c_str(), stdout);
    }
  }
  std::fflush(stdout);
  if (Interrupted()) return Fail("interrupted after the picture was written", InterruptExitCode());
  return 0;
}

}  // namespace znsshot::host

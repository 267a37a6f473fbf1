// debug_capture.h: collects the debugger output (OutputDebugStringA) while it lives.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Every text written by any thread while the capture lives is kept, in the order written. Captures
// may be nested; each sees all text of its own lifetime. On Windows the texts are taken from the
// DBG_PRINTEXCEPTION_C that OutputDebugStringA raises, on other systems from the platform's sink.
class DebugCapture {
 public:
  DebugCapture();
  ~DebugCapture();
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;

  std::vector<std::string> messages() const;
  // All messages joined without separators.
  std::string text() const;
  void clear();

 private:
  friend class DebugCaptureHub;
  struct State;
  std::unique_ptr<State> m_state;
};

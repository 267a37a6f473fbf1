// debug_capture.cpp: the debugger output routed to the live captures.
#include "support/debug_capture.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/win32.h"

struct DebugCapture::State {
  mutable std::mutex lock;
  std::vector<std::string> messages;
};

// The live captures, and the hook into the debugger output that is in place while there are any.
// Lock order: m_hookLock, then the platform's own lock of the output, then m_capturesLock.
class DebugCaptureHub {
 public:
  static void join(DebugCapture* capture) {
    std::lock_guard<std::mutex> hookGuard(m_hookLock);
    if (add(capture)) installHook();
  }

  static void leave(DebugCapture* capture) {
    std::lock_guard<std::mutex> hookGuard(m_hookLock);
    if (remove(capture)) removeHook();
  }

 private:
  // Both answer whether the capture is the first to come or the last to go.
  static bool add(DebugCapture* capture) {
    std::lock_guard<std::mutex> guard(m_capturesLock);
    m_captures.push_back(capture);
    return m_captures.size() == 1;
  }

  static bool remove(DebugCapture* capture) {
    std::lock_guard<std::mutex> guard(m_capturesLock);
    m_captures.erase(std::remove(m_captures.begin(), m_captures.end(), capture), m_captures.end());
    return m_captures.empty();
  }

  static void deliver(const char* text, size_t length) {
    std::lock_guard<std::mutex> guard(m_capturesLock);
    for (DebugCapture* capture : m_captures) {
      std::lock_guard<std::mutex> stateGuard(capture->m_state->lock);
      capture->m_state->messages.emplace_back(text, length);
    }
  }

#ifdef _WIN32
  // OutputDebugStringA raises DBG_PRINTEXCEPTION_C with the length (its NUL counted) and the address
  // of the text, and handles the exception itself; passing it on keeps that behaviour.
  static LONG CALLBACK onException(EXCEPTION_POINTERS* exception) {
    const EXCEPTION_RECORD* record = exception->ExceptionRecord;
    if (record->ExceptionCode == DBG_PRINTEXCEPTION_C && record->NumberParameters >= 2) {
      const char* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
      size_t length = static_cast<size_t>(record->ExceptionInformation[0]);
      if (text != nullptr) deliver(text, strnlen(text, length));
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }

  static void installHook() {
    m_handler = AddVectoredExceptionHandler(1, onException);
  }
  static void removeHook() {
    RemoveVectoredExceptionHandler(m_handler);
  }

  static inline PVOID m_handler = nullptr;
#else
  static void onOutput(void*, const char* text) {
    deliver(text, std::strlen(text));
  }

  static void installHook() {
    m_previousSink = PlatformSetDebugOutputSink({onOutput, nullptr});
  }
  static void removeHook() {
    PlatformSetDebugOutputSink(m_previousSink);
  }

  static inline PlatformDebugOutputSink m_previousSink = {nullptr, nullptr};
#endif

  static inline std::mutex m_hookLock;
  static inline std::mutex m_capturesLock;
  static inline std::vector<DebugCapture*> m_captures;
};

DebugCapture::DebugCapture() : m_state(std::make_unique<State>()) {
  DebugCaptureHub::join(this);
}

DebugCapture::~DebugCapture() {
  DebugCaptureHub::leave(this);
}

std::vector<std::string> DebugCapture::messages() const {
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->messages;
}

std::string DebugCapture::text() const {
  std::string joined;
  for (const std::string& message : messages()) joined += message;
  return joined;
}

void DebugCapture::clear() {
  std::lock_guard<std::mutex> guard(m_state->lock);
  m_state->messages.clear();
}

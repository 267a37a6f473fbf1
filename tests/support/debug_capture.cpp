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
// Lock order: hookLock_, then the platform's own lock of the output, then capturesLock_.
class DebugCaptureHub {
 public:
  static void join(DebugCapture* capture) {
    std::lock_guard<std::mutex> hookGuard(hookLock_);
    if (add(capture)) installHook();
  }

  static void leave(DebugCapture* capture) {
    std::lock_guard<std::mutex> hookGuard(hookLock_);
    if (remove(capture)) removeHook();
  }

 private:
  // Both answer whether the capture is the first to come or the last to go.
  static bool add(DebugCapture* capture) {
    std::lock_guard<std::mutex> guard(capturesLock_);
    captures_.push_back(capture);
    return captures_.size() == 1;
  }

  static bool remove(DebugCapture* capture) {
    std::lock_guard<std::mutex> guard(capturesLock_);
    captures_.erase(std::remove(captures_.begin(), captures_.end(), capture), captures_.end());
    return captures_.empty();
  }

  static void deliver(const char* text, size_t length) {
    std::lock_guard<std::mutex> guard(capturesLock_);
    for (DebugCapture* capture : captures_) {
      std::lock_guard<std::mutex> stateGuard(capture->state_->lock);
      capture->state_->messages.emplace_back(text, length);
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
    handler_ = AddVectoredExceptionHandler(1, onException);
  }
  static void removeHook() {
    RemoveVectoredExceptionHandler(handler_);
  }

  static inline PVOID handler_ = nullptr;
#else
  static void onOutput(void*, const char* text) {
    deliver(text, std::strlen(text));
  }

  static void installHook() {
    previousSink_ = PlatformSetDebugOutputSink({onOutput, nullptr});
  }
  static void removeHook() {
    PlatformSetDebugOutputSink(previousSink_);
  }

  static inline PlatformDebugOutputSink previousSink_ = {nullptr, nullptr};
#endif

  static inline std::mutex hookLock_;
  static inline std::mutex capturesLock_;
  static inline std::vector<DebugCapture*> captures_;
};

DebugCapture::DebugCapture() : state_(std::make_unique<State>()) {
  DebugCaptureHub::join(this);
}

DebugCapture::~DebugCapture() {
  DebugCaptureHub::leave(this);
}

std::vector<std::string> DebugCapture::messages() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->messages;
}

std::string DebugCapture::text() const {
  std::string joined;
  for (const std::string& message : messages()) joined += message;
  return joined;
}

void DebugCapture::clear() {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->messages.clear();
}

// debug.cpp: OutputDebugStringA to the installed sink or where ZNSSHOT_DEBUG_OUTPUT points.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/posix/debug.h"

namespace {

// Held while a text is delivered, so that a sink being replaced is never called afterwards.
std::mutex g_sinkLock;
PlatformDebugOutputSink g_sink = {nullptr, nullptr};

void WriteAll(int descriptor, const char* text, size_t length) {
  while (length > 0) {
    ssize_t written = write(descriptor, text, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void RouteByEnvironment(const char* text) {
  const char* target = std::getenv("ZNSSHOT_DEBUG_OUTPUT");
  if (target == nullptr || *target == '\0') return;
  size_t length = std::strlen(text);
  if (std::strcmp(target, "stderr") == 0) {
    WriteAll(STDERR_FILENO, text, length);
    return;
  }
  // Opened for each text: several processes may append to one file, and the variable may change.
  int descriptor = open(target, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  WriteAll(descriptor, text, length);
  close(descriptor);
}

}  // namespace

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString == nullptr) return;
  std::lock_guard<std::mutex> guard(g_sinkLock);
  if (g_sink.callback != nullptr) {
    g_sink.callback(g_sink.context, lpOutputString);
  } else {
    RouteByEnvironment(lpOutputString);
  }
}

PlatformDebugOutputSink PlatformSetDebugOutputSink(PlatformDebugOutputSink sink) {
  std::lock_guard<std::mutex> guard(g_sinkLock);
  PlatformDebugOutputSink previous = g_sink;
  g_sink = sink;
  return previous;
}

// dump_message.cpp: DumpMessage and the always-on debugger output.
#include "log/dump_message.h"

#include <cstdarg>

#include "platform/format.h"

std::atomic<BOOL> g_bDumpMsg{FALSE};

namespace {
constexpr size_t kMessageCapacity = 1024;
}  // namespace

void DumpMessage(const char* format, ...) {
  // One relaxed load on the hot path when logging is off.
  if (!g_bDumpMsg.load(std::memory_order_relaxed)) return;
  char text[kMessageCapacity];
  va_list args;
  va_start(args, format);
  FormatTextV(text, sizeof text, format, args);
  va_end(args);
  OutputDebugStringA(text);
}

void DumpMessageAlways(const char* text) {
  OutputDebugStringA(text);
}

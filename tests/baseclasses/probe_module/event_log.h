// event_log.h: a fixed-size text log of events, safe to write while the module loads and unloads.
#pragma once

#include <cstring>

#include "platform/win32.h"

// No constructor or destructor runs for it, so the loader's entry point may write it at any time.
class EventLog {
 public:
  void Add(const char* event) {
    size_t used = std::strlen(m_text);
    size_t length = std::strlen(event);
    if (used + length + 2 > sizeof(m_text)) return;
    std::memcpy(m_text + used, event, length);
    m_text[used + length] = ';';
    m_text[used + length + 1] = '\0';
  }

  void Assign(const char* text) {
    m_text[0] = '\0';
    if (std::strlen(text) < sizeof(m_text)) std::memcpy(m_text, text, std::strlen(text) + 1);
  }
  const char* Text() const { return m_text; }

  // Copies the log; E_POINTER, or S_FALSE when it had to be cut to fit.
  HRESULT CopyTo(char* buffer, DWORD size) const {
    if (!buffer || size == 0) return E_POINTER;
    size_t length = std::strlen(m_text);
    bool fits = length < size;
    if (!fits) length = size - 1;
    std::memcpy(buffer, m_text, length);
    buffer[length] = '\0';
    return fits ? S_OK : S_FALSE;
  }

 private:
  char m_text[1024];
};

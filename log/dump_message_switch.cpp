// dump_message_switch.cpp: reads "DumpMSG" once per process into g_bDumpMsg.
#include "log/dump_message_switch.h"

#include <memory>
#include <type_traits>

#include "log/dump_message.h"

namespace {

struct RegistryKeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, RegistryKeyCloser>;

void ReadDumpMessageSwitch() {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kDumpMessageKey, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS) {
    return;
  }
  RegistryKey key(opened);
  // No type test: whatever the value holds is read as a number of up to 4 bytes. Longer data
  // fails the query (ERROR_MORE_DATA) and leaves the switch alone.
  BYTE data[4] = {0, 0, 0, 0};
  DWORD size = sizeof data;
  if (RegQueryValueExA(key.get(), kDumpMessageValue, nullptr, nullptr, data, &size) != ERROR_SUCCESS) {
    return;
  }
  const DWORD number = DWORD{data[0]} | DWORD{data[1]} << 8 | DWORD{data[2]} << 16 | DWORD{data[3]} << 24;
  g_bDumpMsg.store(number != 0 ? TRUE : FALSE, std::memory_order_relaxed);
}

}  // namespace

void ReadDumpMessageSwitchOnce() {
  static const bool read = (ReadDumpMessageSwitch(), true);
  (void)read;
}

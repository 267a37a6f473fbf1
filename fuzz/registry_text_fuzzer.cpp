// registry_text_fuzzer.cpp: any bytes as a hive file. Reading keeps only sound keys, and what it
// read is written and read back whole and unchanged, so a stored hive never loses or alters a value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/posix/registry_text.h"

namespace {

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

bool SameValues(const RegistryKeyRecord& a, const RegistryKeyRecord& b) {
  if (a.path != b.path || a.values.size() != b.values.size()) return false;
  for (size_t i = 0; i < a.values.size(); ++i) {
    const RegistryValue &x = a.values[i], &y = b.values[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  return true;
}

bool SameHive(const RegistryHive& a, const RegistryHive& b) {
  if (a.Keys().size() != b.Keys().size()) return false;
  for (auto x = a.Keys().begin(), y = b.Keys().begin(); x != a.Keys().end(); ++x, ++y) {
    if (x->first != y->first || !SameValues(x->second, y->second)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const RegistryHive hive = ParseRegistryText(text, kRoot).hive;
  for (const auto& [folded, key] : hive.Keys()) {
    if (!IsSoundKeyPath(key.path)) std::abort();
  }
  // What is written is read whole, so a change to it is never refused.
  const ParsedRegistryText again = ParseRegistryText(FormatRegistryText(hive, kRoot), kRoot);
  if (again.unsoundLine != 0 || !SameHive(hive, again.hive)) std::abort();
  return 0;
}

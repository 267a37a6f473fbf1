// registration_commands.cpp: `znsshot register|unregister|filters`: the module's own entry points,
// and the DirectShow filters the registry lists.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "host/znsshot/commands.h"
#include "host/znsshot/filter_factory.h"
#include "host/znsshot/module_file.h"
#include "host/znsshot/result_text.h"
#include "platform/dshow.h"
#include "platform/guid_text.h"
#include "znsshot/znsshot_interfaces.h"

namespace znsshot::host {
namespace {

using EntryPoint = HRESULT(STDAPICALLTYPE*)();

// Closes a registry key on every way out of the function that opened it. It cannot be copied,
// since two copies would close the same handle twice.
struct KeyCloser {
  explicit KeyCloser(HKEY key) : key(key) {}
  ~KeyCloser() {
    if (key) RegCloseKey(key);
  }
  KeyCloser(const KeyCloser&) = delete;
  KeyCloser& operator=(const KeyCloser&) = delete;
  HKEY key;
};

// A text value of HKEY_CLASSES_ROOT\subkey; empty when missing.
std::string ReadText(const std::string& subkey, const char* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return "";
  KeyCloser key(opened);
  char data[1024] = {};
  // One byte is held back: a value stored without its terminating zero still ends at the zeros
  // that fill the buffer. A value longer than 1023 bytes makes the query fail and reads as empty,
  // like a missing one.
  DWORD size = sizeof data - 1;
  DWORD type = REG_NONE;
  if (RegQueryValueExA(key.key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return "";
  }
  return std::string(data);
}

std::vector<std::string> SubkeysOf(const std::string& subkey) {
  std::vector<std::string> names;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return names;
  KeyCloser key(opened);
  for (DWORD index = 0;; ++index) {
    char name[256] = {};
    // Goes in as the buffer size and comes back as the length of the name without its zero, so it
    // has to be set afresh for each subkey. Key names have at most 255 characters, which fit with
    // their zero.
    DWORD length = sizeof name;
    if (RegEnumKeyExA(key.key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.emplace_back(name, length);
  }
  return names;
}

bool SameText(const std::string& a, const std::string& b) {
  // With both ends given, texts of different length are unequal and neither is read past its end.
  // The unsigned char parameters matter because tolower is undefined for negative values other
  // than EOF.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

int RunRegister(bool unregister) {
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  std::string error;
  // The error text is filled in when there is no such entry point, and it is then the whole
  // message.
  auto entry = reinterpret_cast<EntryPoint>(ModuleEntryPoint(name, &error));
  if (entry == nullptr) return Fail(error);
  const HRESULT hr = entry();
  if (FAILED(hr))
    return Fail(std::string(name) + " of " + ModuleBesideProgram() + " failed: " + DescribeResult(hr));
  std::printf("%s %s\n", unregister ? "unregistered" : "registered", ModuleBesideProgram().c_str());
  return 0;
}

int RunFilters() {
  const std::string category = "CLSID\\" + PlatformGuidToString(CLSID_LegacyAmFilterCategory) + "\\Instance";
  const std::string ours = PlatformGuidToString(CLSID_ZNSShot);
  const std::vector<std::string> entries = SubkeysOf(category);
  if (entries.empty()) std::printf("no DirectShow filters are registered\n");
  bool oursListed = false;
  for (const std::string& entry : entries) {
    std::string clsid = ReadText(category + "\\" + entry, "CLSID");
    // An entry without a CLSID value is identified by its key name, which then serves for both the
    // server lookup and the comparison below.
    if (clsid.empty()) clsid = entry;
    // The null name reads the key's default value, where COM keeps the path of the module.
    const std::string server = ReadText("CLSID\\" + clsid + "\\InprocServer32", nullptr);
    const bool isOurs = SameText(clsid, ours);
    oursListed |= isOurs;
    const std::string name = ReadText(category + "\\" + entry, "FriendlyName");
    std::printf("%s %s  %s  %s\n", isOurs ? "*" : " ", clsid.c_str(), name.c_str(), server.c_str());
  }
  // With an empty list this line follows the one about no filters, and the command still returns
  // 0.
  if (!oursListed) std::printf("the ZNSShot filter is not registered (znsshot register registers it)\n");
  return 0;
}

}  // namespace znsshot::host

// regsvr.cpp: znsshot-regsvr, regsvr32 for Linux: registers a module's classes, or removes them.
//
//   znsshot-regsvr [-u] [-s] MODULE
//
// -u removes, -s says nothing. Exit codes are regsvr32's: 0 done, 1 bad arguments, 3 the module
// did not load, 4 it has no such entry point, 5 the entry point failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com.h"
#include "platform/win32.h"

namespace {

constexpr int kDone = 0;
constexpr int kBadArguments = 1;
constexpr int kLoadFailed = 3;
constexpr int kNoEntryPoint = 4;
constexpr int kEntryPointFailed = 5;

struct Arguments {
  bool unregister = false;
  bool silent = false;
  const char* module = nullptr;
};

bool Parse(int argc, char** argv, Arguments* arguments) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0) {
      arguments->unregister = true;
    } else if (std::strcmp(argv[i], "-s") == 0) {
      arguments->silent = true;
    } else if (argv[i][0] == '-' || arguments->module) {
      return false;
    } else {
      arguments->module = argv[i];
    }
  }
  return arguments->module != nullptr;
}

int Run(const Arguments& arguments) {
  const char* entryName = arguments.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  HMODULE module = LoadLibraryA(arguments.module);
  if (!module) {
    std::fprintf(stderr, "znsshot-regsvr: %s could not be loaded\n", arguments.module);
    return kLoadFailed;
  }
  using Entry = HRESULT(STDAPICALLTYPE*)();
  auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, entryName)));
  int code = kNoEntryPoint;
  if (!entry) {
    std::fprintf(stderr, "znsshot-regsvr: %s has no %s\n", arguments.module, entryName);
  } else if (HRESULT hr = entry(); FAILED(hr)) {
    std::fprintf(stderr, "znsshot-regsvr: %s in %s failed: 0x%08X\n", entryName, arguments.module,
                 static_cast<unsigned>(hr));
    code = kEntryPointFailed;
  } else {
    if (!arguments.silent) std::printf("%s in %s succeeded.\n", entryName, arguments.module);
    code = kDone;
  }
  FreeLibrary(module);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (!Parse(argc, argv, &arguments)) {
    std::fprintf(stderr, "usage: znsshot-regsvr [-u] [-s] MODULE\n");
    return kBadArguments;
  }
  return Run(arguments);
}

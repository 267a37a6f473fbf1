// test_adder.h: the one class and custom interface of the test COM module, shared with its tests.
#pragma once

#include "platform/com.h"

inline constexpr GUID CLSID_TestAdder = {
    0x6e1b5e2c, 0x4f0a, 0x4c9b, {0x9d, 0x43, 0x2a, 0x7c, 0x1e, 0x5b, 0x8f, 0x01}};
inline constexpr GUID IID_ITestAdder = {
    0x6e1b5e2c, 0x4f0a, 0x4c9b, {0x9d, 0x43, 0x2a, 0x7c, 0x1e, 0x5b, 0x8f, 0x02}};

// HKEY_CLASSES_ROOT subkey under which the module registers its class.
inline constexpr char kTestAdderClassKey[] = "CLSID\\{6E1B5E2C-4F0A-4C9B-9D43-2A7C1E5B8F01}";

interface ITestAdder : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
};

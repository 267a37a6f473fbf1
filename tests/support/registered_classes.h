// registered_classes.h: the classes a module registers, checked as COM creates them by class.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "platform/com.h"
#include "platform/com_ptr.h"
#include "support/class_keys.h"

namespace znsshot::test {

// A class a module registers, and the interface a test asks it for.
struct RegisteredClass {
  const char* what;
  const CLSID& clsid;
  const char* name;
  const IID& iid;
};

inline void ExpectCreatedByClass(std::span<const RegisteredClass> classes) {
  for (const auto& c : classes) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.OutVoid()), S_OK)
        << c.what;
  }
}

// Once removed, a class has no key left and COM no longer knows it.
inline void ExpectRemoved(std::span<const RegisteredClass> classes) {
  for (const auto& c : classes) {
    EXPECT_FALSE(KeyExists(ClassKey(c.clsid))) << c.what;
    ComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, CLSCTX_INPROC_SERVER, c.iid, object.OutVoid()),
              REGDB_E_CLASSNOTREG)
        << c.what;
  }
}

}  // namespace znsshot::test

// server_keys_test.cpp: AMovieSetupRegisterServer and AMovieSetupUnregisterServer, the COM server
// keys of one class, called directly with values of the caller's choosing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "baseclasses/factory_template.h"
#include "baseclasses/registration.h"
#include "support/class_keys.h"
#include "support/temp_registry.h"

// This program links the module side of the base classes as a module does, with no classes.
CFactoryTemplate g_Templates[1] = {};
// The count of 0 is what says that the table is empty; the array has one element only because C++
// has no arrays of length zero.
int g_cTemplates = 0;

namespace {

// {3F1B7E52-8D44-4C0B-9E51-6A2C0D7F1E93}, a class no one else registers.
const CLSID kServer = {0x3f1b7e52, 0x8d44, 0x4c0b, {0x9e, 0x51, 0x6a, 0x2c, 0x0d, 0x7f, 0x1e, 0x93}};

std::string ClassKey() {
  return znsshot::test::ClassKey(kServer);
}

// A null name asks for the default value of the key. The tests rely on nullopt to show that
// something was not written or is gone.
std::optional<std::string> ReadString(const std::string& subkey, const char* name) {
  return znsshot::test::ReadValue<std::string>(subkey, name);
}

class ServerKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { m_registry.forgetOnExit(HKEY_CLASSES_ROOT, ClassKey()); }
  TempRegistry m_registry;
};

// Apartment and InprocHandler32 both differ from the defaults, so an ignored argument would show.
// The last check makes sure that the handler key replaces InprocServer32 rather than standing
// beside it.
TEST_F(ServerKeysTest, WritesTheGivenDescriptionFileThreadingModelAndServerType) {
  ASSERT_EQ(AMovieSetupRegisterServer(kServer, L"Server Keys Probe", L"C:\\filters\\probe.ax", L"Apartment",
                                      L"InprocHandler32"),
            S_OK);
  EXPECT_EQ(ReadString(ClassKey(), nullptr), "Server Keys Probe");
  EXPECT_EQ(ReadString(ClassKey() + "\\InprocHandler32", nullptr), "C:\\filters\\probe.ax");
  EXPECT_EQ(ReadString(ClassKey() + "\\InprocHandler32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(ReadString(ClassKey() + "\\InprocServer32", nullptr), std::nullopt);
}

TEST_F(ServerKeysTest, DefaultsToAnInProcessServerForEveryThreadingModel) {
  ASSERT_EQ(AMovieSetupRegisterServer(kServer, L"Server Keys Probe", L"probe.ax"), S_OK);
  EXPECT_EQ(ReadString(ClassKey() + "\\InprocServer32", nullptr), "probe.ax");
  EXPECT_EQ(ReadString(ClassKey() + "\\InprocServer32", "ThreadingModel"), "Both");
}

TEST_F(ServerKeysTest, UnregisterRemovesTheClassWithEverythingBelowIt) {
  ASSERT_EQ(AMovieSetupRegisterServer(kServer, L"Server Keys Probe", L"probe.ax"), S_OK);
  EXPECT_EQ(AMovieSetupUnregisterServer(kServer), S_OK);
  EXPECT_EQ(ReadString(ClassKey(), nullptr), std::nullopt);
  HKEY key = nullptr;
  // A missing default value alone would not prove that the key is gone, so opening the key has to
  // fail too.
  EXPECT_NE(RegOpenKeyExA(HKEY_CLASSES_ROOT, ClassKey().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  // Removing a class that is no longer there still counts as success.
  EXPECT_EQ(AMovieSetupUnregisterServer(kServer), S_OK);
}

TEST_F(ServerKeysTest, MissingTextIsRefused) {
  EXPECT_EQ(AMovieSetupRegisterServer(kServer, nullptr, L"probe.ax"), E_POINTER);
  EXPECT_EQ(AMovieSetupRegisterServer(kServer, L"Server Keys Probe", nullptr), E_POINTER);
  // The second call had a valid description, so this would catch one written before the null file
  // name was noticed.
  EXPECT_EQ(ReadString(ClassKey(), nullptr), std::nullopt);
}

}  // namespace

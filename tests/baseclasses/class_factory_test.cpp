// class_factory_test.cpp: the module's exports, DllGetClassObject, the class factory and
// DllCanUnloadNow, driven through the probe module's entry points.
#include <gtest/gtest.h>

#include "probe_module_fixture.h"

namespace {

// Exercises a COM module from outside, through its exported entry points and the class factories
// they hand out. Each test gets its own fixture with a loaded probe module, asks it for a factory,
// creates objects from that and checks the results and reference counts. The module's answer on
// whether it can unload serves as the leak detector: it has to be S_OK once every factory, object
// and server lock is gone. Tests therefore release their pointers, by scope or by Reset, before
// they ask.
void* const kSentinel = reinterpret_cast<void*>(0x1234);

class ClassFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(m_module.Handle(), nullptr) << ProbeModulePath(); }

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
  // After a failure the pointer may be empty, so a caller that must not go on has to check it.
  ComPtr<IClassFactory> Factory(REFCLSID clsid) {
    ComPtr<IClassFactory> factory;
    EXPECT_EQ(m_module.GetClassObject(clsid, IID_IClassFactory, factory.OutVoid()), S_OK);
    return factory;
  }

  // Being a fixture member, it outlives the pointers local to a test body, so their Release calls
  // still find the module's code loaded.
  LoadedProbeModule m_module;
};

// A stand-in for an aggregating object: it only counts the references its inner object forwards.
class CountingOuter : public IUnknown {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    *ppv = IsEqualIID(riid, IID_IUnknown) ? static_cast<IUnknown*>(this) : nullptr;
    // Only IUnknown is answered here; the pointer is already null when another interface is
    // refused.
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++refs); }
  STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--refs); }
  // Starts with the test's own reference. Release never deletes, so the object can live on the
  // stack and its count can be read at any time.
  LONG refs = 1;
};

TEST_F(ClassFactoryTest, ModuleExportsExactlyTheFourEntryPoints) {
  const struct {
    const char* name;
    bool exported;
  } cases[] = {
      {"DllRegisterServer", true}, {"DllUnregisterServer", true},       {"DllGetClassObject", true},
      {"DllCanUnloadNow", true},   {"AMovieDllRegisterServer2", false}, {"DllEntryPoint", false},
      {"g_Templates", false},
  };
  // The rows marked false matter as much as the others: those names must not be found among the
  // module's exports.
  for (const auto& c : cases) {
    EXPECT_EQ(GetProcAddress(m_module.Handle(), c.name) != nullptr, c.exported) << c.name;
  }
}

TEST_F(ClassFactoryTest, GetClassObjectRefusesWhatItCannotServe) {
  const GUID kUnknownClass = {0x01234567, 0x89ab, 0xcdef, {1, 2, 3, 4, 5, 6, 7, 8}};
  const struct {
    const char* what;
    const CLSID& clsid;
    const IID& iid;
    HRESULT expected;
  } cases[] = {
      {"another class", kUnknownClass, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
      {"the null class", GUID_NULL, IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
      {"not a factory interface", CLSID_ProbeObject, IID_IPropertyPage, E_NOINTERFACE},
  };
  for (const auto& c : cases) {
    // A non-null start value shows that a refusal really clears the caller's pointer and does not
    // just leave it alone.
    void* factory = kSentinel;
    EXPECT_EQ(m_module.GetClassObject(c.clsid, c.iid, &factory), c.expected) << c.what;
    EXPECT_EQ(factory, nullptr) << c.what;
  }
  EXPECT_EQ(m_module.GetClassObject(CLSID_ProbeObject, IID_IClassFactory, nullptr), E_POINTER);
  // The temporary factory is released at the end of this statement, so it no longer holds the
  // module when the next one asks about unloading.
  EXPECT_EQ(Factory(CLSID_ProbeObject)->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, FactoryCreatesEachClass) {
  const struct {
    const char* what;
    const CLSID& clsid;
    const IID& iid;
  } cases[] = {
      {"object", CLSID_ProbeObject, IID_IProbe},
      {"page", CLSID_ProbePage, IID_IPropertyPage},
  };
  for (const auto& c : cases) {
    ComPtr<IUnknown> object;
    ASSERT_EQ(m_module.Create(c.clsid, c.iid, &object), S_OK) << c.what;
    ComPtr<IUnknown> identity;
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK) << c.what;
  }
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

// Each refused creation leaves nothing behind: no interface for the caller, no live object.
TEST_F(ClassFactoryTest, RefusedCreationHandsOutNothingAndLeavesNoObject) {
  CountingOuter outer;
  const struct {
    const char* what;
    const CLSID& clsid;
    IUnknown* outer;
    const IID& iid;
    HRESULT expected;
  } cases[] = {
      {"interface the class lacks", CLSID_ProbeObject, nullptr, IID_IPropertyPage, E_NOINTERFACE},
      {"aggregation asking for another interface", CLSID_ProbeObject, &outer, IID_IProbe,
       CLASS_E_NOAGGREGATION},
      {"class that refuses aggregation", CLSID_ProbePage, &outer, IID_IUnknown, CLASS_E_NOAGGREGATION},
  };
  for (const auto& c : cases) {
    {
      // The inner braces release the factory before CanUnloadNow is asked, because a live factory
      // alone keeps the module loaded.
      ComPtr<IClassFactory> factory = Factory(c.clsid);
      ASSERT_TRUE(factory) << c.what;
      void* object = kSentinel;
      EXPECT_EQ(factory->CreateInstance(c.outer, c.iid, &object), c.expected) << c.what;
      EXPECT_EQ(object, nullptr) << c.what;
    }
    EXPECT_EQ(m_module.CanUnloadNow(), S_OK) << c.what;
    // Still only the test's own reference: a refused aggregation must not keep one on the outer
    // object.
    EXPECT_EQ(outer.refs, 1) << c.what;
  }
}

TEST_F(ClassFactoryTest, AggregatedObjectForwardsToItsOuterObject) {
  CountingOuter outer;
  {
    // Declared first so that it is destroyed last. The probe pointer counts on the outer object
    // and does not keep the inner one alive, so this reference has to outlast it.
    ComPtr<IUnknown> inner;
    ASSERT_EQ(Factory(CLSID_ProbeObject)->CreateInstance(&outer, IID_IUnknown, inner.OutVoid()), S_OK);

    // The caller got the inner object's own IUnknown, which does not forward...
    ComPtr<IUnknown> innerIdentity;
    ASSERT_EQ(inner->QueryInterface(IID_IUnknown, innerIdentity.OutVoid()), S_OK);
    EXPECT_EQ(innerIdentity.Get(), inner.Get());
    EXPECT_EQ(outer.refs, 1);

    // ...while its other interfaces count on and answer for the outer object.
    ComPtr<IProbe> probe;
    ASSERT_EQ(inner->QueryInterface(IID_IProbe, probe.OutVoid()), S_OK);
    EXPECT_EQ(outer.refs, 2);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(probe->QueryInterface(IID_IUnknown, identity.OutVoid()), S_OK);
    EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
  }
  // The count went from 1 to 2 with the probe pointer and to 3 with the identity pointer; leaving
  // the scope gives both back.
  EXPECT_EQ(outer.refs, 1);
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, ModuleStaysLoadedWhileAFactoryOrAnObjectLives) {
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory> factory = Factory(CLSID_ProbeObject);
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

  ComPtr<IProbe> object;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IProbe, object.OutVoid()), S_OK);
  // From here the object alone must hold the module.
  factory.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);
  object.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

TEST_F(ClassFactoryTest, ModuleStaysLoadedWhileLocked) {
  ComPtr<IClassFactory> factory = Factory(CLSID_ProbePage);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  // With no factory left, only the two locks can be what keeps the module loaded.
  factory.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

  // Another class's factory unlocks: the lock belongs to the module, not to one factory.
  factory = Factory(CLSID_ProbeObject);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  // Two locks less one unlock leave a count of 1.
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

  factory = Factory(CLSID_ProbeObject);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // One unlock too many must not leave the count below zero, where a later lock would not hold.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  // The count is 0 after the surplus unlock, so this lock makes it 1. Had it sunk to -1, the lock
  // would only bring it back to 0 and the module would seem free to unload.
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_FALSE);

  factory = Factory(CLSID_ProbeObject);
  ASSERT_EQ(factory->LockServer(FALSE), S_OK);
  factory.Reset();
  EXPECT_EQ(m_module.CanUnloadNow(), S_OK);
}

}  // namespace

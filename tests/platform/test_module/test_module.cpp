// test_module.cpp: a minimal in-process COM server (one class, its factory and the four entry
// points) that the platform tests create through the registry.
#include <atomic>
#include <new>
#include <string>

#include "platform/com.h"
#include "platform/win32.h"
#include "test_module/test_adder.h"

namespace {

// Live TestAdder instances, counted by their constructor and destructor. DllCanUnloadNow answers
// S_OK only when this and g_locks are both zero.
std::atomic<LONG> g_objects{0};
// Factory references and LockServer calls share this count: a client with one factory pointer and
// one lock makes it 2, and must give back both.
std::atomic<LONG> g_locks{0};

class TestAdder final : public ITestAdder {
 public:
  TestAdder() { ++g_objects; }
  ~TestAdder() { --g_objects; }

  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ITestAdder) {
      *ppv = static_cast<ITestAdder*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++m_references; }
  STDMETHODIMP_(ULONG) Release() override {
    // The result is kept in a local because m_references no longer exists after the delete.
    const ULONG left = --m_references;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Add(LONG a, LONG b, LONG* sum) override {
    if (sum == nullptr) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }

 private:
  // Starts at 1, the reference that belongs to whoever called new.
  std::atomic<ULONG> m_references{1};
};

// The factory lives as long as the module; its references only keep the module locked.
class TestAdderFactory final : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *ppv = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    ++g_locks;
    // The factory is a static object and is never deleted, so the returned count is a fixed
    // nonzero number.
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    --g_locks;
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    TestAdder* adder = new (std::nothrow) TestAdder;
    if (adder == nullptr) return E_OUTOFMEMORY;
    // The creation reference keeps the object alive during the query. On success the count goes 1,
    // 2, 1 and the caller holds the last one; for an unsupported riid it goes 1, 0 and the object
    // is destroyed.
    const HRESULT hr = adder->QueryInterface(riid, ppv);
    adder->Release();
    return hr;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    if (lock) {
      ++g_locks;
    } else {
      --g_locks;
    }
    return S_OK;
  }
};

TestAdderFactory g_factory;

std::string OwnPath() {
  HMODULE self = nullptr;
  // An address inside this module finds the module itself, not the host program. The reference
  // count stays unchanged, so no FreeLibrary is due.
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&g_factory), &self)) {
    return std::string();
  }
  char path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameA(self, path, sizeof(path));
  // A length of 0 means failure and a full buffer means a truncated path; both yield an empty
  // string.
  return length > 0 && length < sizeof(path) ? std::string(path, length) : std::string();
}

}  // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  if (rclsid != CLSID_TestAdder) return CLASS_E_CLASSNOTAVAILABLE;
  // Success raises g_locks through AddRef, so the module stays loaded until the caller releases
  // the factory.
  return g_factory.QueryInterface(riid, ppv);
}

STDAPI DllCanUnloadNow() {
  return g_objects == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
  // Building the strings can throw, and no exception may cross the COM boundary.
  try {
    const std::string path = OwnPath();
    if (path.empty()) return SELFREG_E_CLASS;
    const std::string subkey = std::string(kTestAdderClassKey) + "\\InprocServer32";
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
      return SELFREG_E_CLASS;
    }
    static constexpr char kBoth[] = "Both";
    // The null name sets the key's default value. The size includes the terminating NUL, so a path
    // of 20 characters stores 21 bytes.
    LSTATUS status = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                                    static_cast<DWORD>(path.size() + 1));
    if (status == ERROR_SUCCESS) {
      status = RegSetValueExA(key, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(kBoth),
                              sizeof(kBoth));
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? S_OK : SELFREG_E_CLASS;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  const LSTATUS status = RegDeleteTreeA(HKEY_CLASSES_ROOT, kTestAdderClassKey);
  // A key that is already gone counts as success, so unregistering twice is harmless.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND ? S_OK : SELFREG_E_CLASS;
}

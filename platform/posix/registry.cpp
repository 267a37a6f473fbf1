// registry.cpp: the Win32 registry functions over the hive files.
//
// A key handle names a hive and a path; every call reads the hive file afresh (and a change rewrites
// it under its lock), so what one process writes the next call of another one sees.
#include "platform/posix/registry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "registry_store.h"

struct PlatformRegistryKey {
  RegistryHiveId hive;
  std::string path;
  REGSAM access;
  // The predefined keys and handles opened on them with no subkey: they exist even when the hive
  // file does not hold them yet (HKEY_CLASSES_ROOT's Software\Classes before the first write).
  bool predefined;
};

namespace {

constexpr REGSAM kAllKeyRights = KEY_ALL_ACCESS;
constexpr char kClassesRootPath[] = "Software\\Classes";

// The open key handles, so that a closed or made-up handle is refused instead of followed.
class KeyTable {
 public:
  HKEY Insert(PlatformRegistryKey key) {
    auto owned = std::make_unique<PlatformRegistryKey>(std::move(key));
    HKEY handle = owned.get();
    std::lock_guard<std::mutex> guard(m_lock);
    m_keys.emplace(handle, std::move(owned));
    return handle;
  }

  std::optional<PlatformRegistryKey> Find(HKEY handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    auto found = m_keys.find(handle);
    if (found == m_keys.end()) return std::nullopt;
    return *found->second;
  }

  bool Remove(HKEY handle) {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_keys.erase(handle) == 1;
  }

 private:
  std::mutex m_lock;
  std::unordered_map<HKEY, std::unique_ptr<PlatformRegistryKey>> m_keys;
};

KeyTable& Keys() {
  static KeyTable* table = new KeyTable;
  return *table;
}

std::optional<PlatformRegistryKey> ResolveKey(HKEY key) {
  if (key == HKEY_CURRENT_USER) {
    return PlatformRegistryKey{RegistryHiveId::kCurrentUser, "", kAllKeyRights, true};
  }
  if (key == HKEY_LOCAL_MACHINE) {
    return PlatformRegistryKey{RegistryHiveId::kLocalMachine, "", kAllKeyRights, true};
  }
  if (key == HKEY_CLASSES_ROOT) {
    return PlatformRegistryKey{RegistryHiveId::kLocalMachine, kClassesRootPath, kAllKeyRights, true};
  }
  return Keys().Find(key);
}

// Generic rights stand for the key rights they mean.
REGSAM GrantedRights(REGSAM desired) {
  if (desired & (GENERIC_ALL | MAXIMUM_ALLOWED)) return kAllKeyRights;
  REGSAM rights = desired & kAllKeyRights;
  if (desired & (GENERIC_READ | GENERIC_EXECUTE)) rights |= KEY_READ;
  if (desired & GENERIC_WRITE) rights |= KEY_WRITE;
  return rights;
}

bool Allows(const PlatformRegistryKey& key, REGSAM right) {
  return (key.access & right) == right;
}

// The key behind a handle, when it was opened with the access asked for.
LSTATUS ResolveKeyFor(HKEY hKey, REGSAM access, PlatformRegistryKey* key) {
  std::optional<PlatformRegistryKey> resolved = ResolveKey(hKey);
  if (!resolved) return ERROR_INVALID_HANDLE;
  if (!Allows(*resolved, access)) return ERROR_ACCESS_DENIED;
  *key = std::move(*resolved);
  return ERROR_SUCCESS;
}

// Catches what no C caller can: an allocation failure inside becomes a Win32 error.
template <class Operation>
LSTATUS Guarded(Operation operation) noexcept {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// The path below `base` that `subKey` names. NULL and "" name the key itself; as on Windows, runs
// of '\\' inside the name count as one and trailing ones are dropped, but a leading '\\' is refused
// (empty result), as are names the hive files cannot hold (IsSoundKeyPath).
std::optional<std::string> JoinPath(const std::string& base, LPCSTR subKey) {
  std::string_view sub = subKey == nullptr ? std::string_view() : std::string_view(subKey);
  if (!sub.empty() && sub.front() == '\\') return std::nullopt;
  std::string path = base;
  for (size_t start = 0; start < sub.size();) {
    size_t end = std::min(sub.find('\\', start), sub.size());
    if (end > start) {
      if (!path.empty()) path += '\\';
      path.append(sub.substr(start, end - start));
    }
    start = end + 1;
  }
  if (!IsSoundKeyPath(path)) return std::nullopt;
  return path;
}

// The key behind a handle and the full path of the subkey that a name gives below it.
LSTATUS ResolveSubkey(HKEY hKey, LPCSTR lpSubKey, PlatformRegistryKey* base, std::string* path) {
  std::optional<PlatformRegistryKey> resolved = ResolveKey(hKey);
  if (!resolved) return ERROR_INVALID_HANDLE;
  std::optional<std::string> joined = JoinPath(resolved->path, lpSubKey);
  if (!joined) return ERROR_BAD_PATHNAME;
  *base = std::move(*resolved);
  *path = std::move(*joined);
  return ERROR_SUCCESS;
}

std::string_view ValueName(LPCSTR name) {
  return name == nullptr ? std::string_view() : std::string_view(name);
}

bool KeyExists(const RegistryHive& content, const PlatformRegistryKey& key) {
  return key.predefined || content.FindKey(key.path) != nullptr;
}

// The key record to write to; a predefined key comes into being on its first write.
RegistryKeyRecord* WritableKey(RegistryHive& content, const PlatformRegistryKey& key) {
  if (key.predefined) return content.CreateKey(key.path).first;
  return content.FindKey(key.path);
}

// Copies data out by the rules of RegQueryValueEx: NULL data asks for the size only; a buffer that
// is too small gets ERROR_MORE_DATA and the size it needs.
LSTATUS CopyData(const std::vector<BYTE>& data, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpcbData == nullptr) return ERROR_SUCCESS;
  DWORD size = static_cast<DWORD>(data.size());
  if (lpData != nullptr) {
    if (*lpcbData < size) {
      *lpcbData = size;
      return ERROR_MORE_DATA;
    }
    if (size > 0) std::memcpy(lpData, data.data(), size);
  }
  *lpcbData = size;
  return ERROR_SUCCESS;
}

// Copies a name into a buffer of *lpcch characters and sets *lpcch to its length without the NUL.
LSTATUS CopyName(const std::string& name, LPSTR lpName, LPDWORD lpcch) {
  if (name.size() + 1 > *lpcch) return ERROR_MORE_DATA;
  std::memcpy(lpName, name.c_str(), name.size() + 1);
  *lpcch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS OpenKey(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, PHKEY phkResult) {
  PlatformRegistryKey base;
  std::string path;
  if (LSTATUS status = ResolveSubkey(hKey, lpSubKey, &base, &path); status != ERROR_SUCCESS) return status;
  RegistryHive content;
  LSTATUS result = LoadHive(base.hive, content);
  if (result != ERROR_SUCCESS) return result;
  if (!KeyExists(content, base)) return ERROR_KEY_DELETED;
  bool same = path == base.path;
  const RegistryKeyRecord* record = content.FindKey(path);
  if (record == nullptr && !(same && base.predefined)) return ERROR_FILE_NOT_FOUND;
  *phkResult = Keys().Insert(PlatformRegistryKey{base.hive, record ? record->path : path,
                                                 GrantedRights(samDesired), same && base.predefined});
  return ERROR_SUCCESS;
}

LSTATUS CreateKey(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, PHKEY phkResult, LPDWORD lpdwDisposition) {
  PlatformRegistryKey base;
  std::string path;
  if (LSTATUS status = ResolveSubkey(hKey, lpSubKey, &base, &path); status != ERROR_SUCCESS) return status;
  bool same = path == base.path;
  std::string spelling;
  bool created = false;
  LSTATUS result = UpdateHive(base.hive, [&](RegistryHive& content, bool& modified) -> LSTATUS {
    if (!KeyExists(content, base)) return ERROR_KEY_DELETED;
    auto [record, isNew] = content.CreateKey(path);
    spelling = record->path;
    created = isNew;
    modified = isNew;
    return ERROR_SUCCESS;
  });
  if (result != ERROR_SUCCESS) return result;
  *phkResult = Keys().Insert(
      PlatformRegistryKey{base.hive, spelling, GrantedRights(samDesired), same && base.predefined});
  if (lpdwDisposition != nullptr) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return Guarded([&] { return OpenKey(hKey, lpSubKey, samDesired, phkResult); });
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const SECURITY_ATTRIBUTES* lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  return Guarded([&] { return CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition); });
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey key;
    if (LSTATUS status = ResolveKeyFor(hKey, KEY_QUERY_VALUE, &key); status != ERROR_SUCCESS) return status;
    RegistryHive content;
    LSTATUS result = LoadHive(key.hive, content);
    if (result != ERROR_SUCCESS) return result;
    if (!KeyExists(content, key)) return ERROR_KEY_DELETED;
    const RegistryKeyRecord* record = content.FindKey(key.path);
    const RegistryValue* value = record ? record->FindValue(ValueName(lpValueName)) : nullptr;
    if (value == nullptr) return ERROR_FILE_NOT_FOUND;
    if (lpType != nullptr) *lpType = value->type;
    return CopyData(value->data, lpData, lpcbData);
  });
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  if (lpData == nullptr && cbData > 0) return ERROR_NOACCESS;
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey key;
    if (LSTATUS status = ResolveKeyFor(hKey, KEY_SET_VALUE, &key); status != ERROR_SUCCESS) return status;
    RegistryValue value{std::string(ValueName(lpValueName)), dwType,
                        std::vector<BYTE>(lpData, lpData + cbData)};
    return UpdateHive(key.hive, [&](RegistryHive& content, bool& modified) -> LSTATUS {
      RegistryKeyRecord* record = WritableKey(content, key);
      if (record == nullptr) return ERROR_KEY_DELETED;
      record->SetValue(std::move(value));
      modified = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey key;
    if (LSTATUS status = ResolveKeyFor(hKey, KEY_SET_VALUE, &key); status != ERROR_SUCCESS) return status;
    return UpdateHive(key.hive, [&](RegistryHive& content, bool& modified) -> LSTATUS {
      if (!KeyExists(content, key)) return ERROR_KEY_DELETED;
      RegistryKeyRecord* record = content.FindKey(key.path);
      if (record == nullptr || !record->RemoveValue(ValueName(lpValueName))) return ERROR_FILE_NOT_FOUND;
      modified = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey base;
    std::string path;
    if (LSTATUS status = ResolveSubkey(hKey, lpSubKey, &base, &path); status != ERROR_SUCCESS) return status;
    // A predefined key itself cannot go.
    if (path == base.path && base.predefined) return ERROR_ACCESS_DENIED;
    return UpdateHive(base.hive, [&](RegistryHive& content, bool& modified) -> LSTATUS {
      if (!KeyExists(content, base)) return ERROR_KEY_DELETED;
      if (content.FindKey(path) == nullptr) return ERROR_FILE_NOT_FOUND;
      // As on Windows, only a key without subkeys can be deleted this way.
      if (content.HasSubkeys(path)) return ERROR_ACCESS_DENIED;
      content.RemoveTree(path);
      modified = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) {
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey base;
    std::string path;
    if (LSTATUS status = ResolveSubkey(hKey, lpSubKey, &base, &path); status != ERROR_SUCCESS) return status;
    // Without a subkey, the key keeps itself and loses its values and subkeys.
    bool emptyOnly = lpSubKey == nullptr || path == base.path;
    return UpdateHive(base.hive, [&](RegistryHive& content, bool& modified) -> LSTATUS {
      if (!KeyExists(content, base)) return ERROR_KEY_DELETED;
      RegistryKeyRecord* record = emptyOnly ? WritableKey(content, base) : content.FindKey(path);
      if (record == nullptr) return ERROR_FILE_NOT_FOUND;
      if (emptyOnly) {
        content.ClearKey(path);
      } else {
        content.RemoveTree(path);
      }
      modified = true;
      return ERROR_SUCCESS;
    });
  });
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey key;
    if (LSTATUS status = ResolveKeyFor(hKey, KEY_ENUMERATE_SUB_KEYS, &key); status != ERROR_SUCCESS)
      return status;
    RegistryHive content;
    LSTATUS result = LoadHive(key.hive, content);
    if (result != ERROR_SUCCESS) return result;
    if (!KeyExists(content, key)) return ERROR_KEY_DELETED;
    std::vector<std::string> names = content.SubkeyNames(key.path);
    if (dwIndex >= names.size()) return ERROR_NO_MORE_ITEMS;
    result = CopyName(names[dwIndex], lpName, lpcchName);
    if (result != ERROR_SUCCESS) return result;
    // Keys carry no class and no time of last change here.
    if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) {
      *lpClass = '\0';
      *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpValueName == nullptr || lpcchValueName == nullptr || lpReserved != nullptr ||
      (lpData != nullptr && lpcbData == nullptr)) {
    return ERROR_INVALID_PARAMETER;
  }
  return Guarded([&]() -> LSTATUS {
    PlatformRegistryKey key;
    if (LSTATUS status = ResolveKeyFor(hKey, KEY_QUERY_VALUE, &key); status != ERROR_SUCCESS) return status;
    RegistryHive content;
    LSTATUS result = LoadHive(key.hive, content);
    if (result != ERROR_SUCCESS) return result;
    if (!KeyExists(content, key)) return ERROR_KEY_DELETED;
    const RegistryKeyRecord* record = content.FindKey(key.path);
    if (record == nullptr || dwIndex >= record->values.size()) return ERROR_NO_MORE_ITEMS;
    const RegistryValue& value = record->values[dwIndex];
    result = CopyName(value.name, lpValueName, lpcchValueName);
    if (result != ERROR_SUCCESS) return result;
    if (lpType != nullptr) *lpType = value.type;
    return CopyData(value.data, lpData, lpcbData);
  });
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (hKey == HKEY_CURRENT_USER || hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CLASSES_ROOT) {
    return ERROR_SUCCESS;
  }
  return Keys().Remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

const char* PlatformRegistryDamage() {
  return LastHiveDamage().c_str();
}

LSTATUS PlatformRegistryBeginBatch(HKEY root) {
  if (root != HKEY_CURRENT_USER && root != HKEY_LOCAL_MACHINE && root != HKEY_CLASSES_ROOT) {
    return ERROR_INVALID_HANDLE;
  }
  return Guarded([&] { return BeginHiveBatch(ResolveKey(root)->hive); });
}

LSTATUS PlatformRegistryEndBatch(BOOL commit) {
  return Guarded([&] { return EndHiveBatch(commit != FALSE); });
}

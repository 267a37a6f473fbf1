// registry_hive.h: one hive in memory: its keys by path, each with its values.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/registry.h"

// Names compare without regard to ASCII case, as the Windows registry does, and keep the spelling
// they were created with.
std::string FoldName(std::string_view name);

// Windows's limits: a key name has at most 255 characters, a tree at most 512 levels.
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;

// A path below a hive's root ("" is the root itself): names of 1 to 255 characters without control
// characters, joined by single '\', at most 512 of them.
bool IsSoundKeyPath(std::string_view path);

struct RegistryValue {
  std::string name;  // "" is the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegistryKeyRecord {
  std::string path;                   // below the hive's root, components joined by '\'; "" is the root
  std::vector<RegistryValue> values;  // in the order they were first set

  const RegistryValue* FindValue(std::string_view name) const;
  // Replaces a value of the same name in its place or appends a new one.
  void SetValue(RegistryValue value);
  bool RemoveValue(std::string_view name);
};

class RegistryHive {
 public:
  RegistryHive();

  const RegistryKeyRecord* FindKey(std::string_view path) const;
  RegistryKeyRecord* FindKey(std::string_view path);

  // Creates the key and its missing parents; returns the key and whether it is new. The path must be
  // sound (IsSoundKeyPath).
  std::pair<RegistryKeyRecord*, bool> CreateKey(std::string_view path);

  // The names of the key's direct subkeys, ordered by their upper-case form as Windows lists them.
  std::vector<std::string> SubkeyNames(std::string_view path) const;
  bool HasSubkeys(std::string_view path) const;

  // Removes the key with its subkeys; the root only loses its values and subkeys.
  void RemoveTree(std::string_view path);
  // Takes the key's values and subkeys away and keeps the key.
  void ClearKey(std::string_view path);

  // Every key, parents before children.
  const std::map<std::string, RegistryKeyRecord>& Keys() const { return m_keys; }

 private:
  // By folded path: a key's descendants form one run, the paths that start with its path and '\'.
  std::map<std::string, RegistryKeyRecord> m_keys;

  void RemoveDescendants(std::string_view path);
};

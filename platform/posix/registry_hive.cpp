// registry_hive.cpp: keys and values of one hive in memory.
#include "registry_hive.h"

#include <algorithm>

namespace {

// Only ASCII letters change, whatever the locale, and one byte stays one byte. A folded path is
// therefore as long as its spelling, which lets SubkeyNames cut a spelled path at the length of a
// folded prefix.
char FoldChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads `b` as far as `a` reaches.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return FoldChar(x) == FoldChar(y); });
}

// The folded prefix shared by all descendants of a key.
std::string DescendantPrefix(std::string_view path) {
  std::string prefix = FoldName(path);
  // The closing '\' keeps siblings out: "Soft" gives "SOFT\", which "SOFTWARE" does not start
  // with. The root gives an empty prefix that its own entry matches too, so the callers have to
  // leave that entry out themselves.
  if (!prefix.empty()) prefix += '\\';
  return prefix;
}

}  // namespace

bool IsSoundKeyPath(std::string_view path) {
  if (path.empty()) return true;
  size_t depth = 0;
  for (size_t start = 0;;) {
    size_t end = std::min(path.find('\\', start), path.size());
    std::string_view name = path.substr(start, end - start);
    // An empty name means a leading, doubled or trailing '\'. For "A\" the second round starts at
    // 2, the path's size, and finds one.
    if (name.empty() || name.size() > kMaxKeyNameLength || ++depth > kMaxKeyDepth) return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
      return false;
    }
    if (end == path.size()) return true;
    start = end + 1;
  }
}

std::string FoldName(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), FoldChar);
  return folded;
}

const RegistryValue* RegistryKeyRecord::FindValue(std::string_view name) const {
  auto found = std::find_if(values.begin(), values.end(),
                            [name](const RegistryValue& v) { return SameName(v.name, name); });
  return found == values.end() ? nullptr : &*found;
}

void RegistryKeyRecord::SetValue(RegistryValue value) {
  auto found = std::find_if(values.begin(), values.end(),
                            [&value](const RegistryValue& v) { return SameName(v.name, value.name); });
  if (found == values.end()) {
    values.push_back(std::move(value));
  } else {
    // The first spelling stays, as on Windows.
    found->type = value.type;
    found->data = std::move(value.data);
  }
}

bool RegistryKeyRecord::RemoveValue(std::string_view name) {
  auto found = std::find_if(values.begin(), values.end(),
                            [name](const RegistryValue& v) { return SameName(v.name, name); });
  if (found == values.end()) return false;
  values.erase(found);
  return true;
}

RegistryHive::RegistryHive() {
  // The root's entry exists from the start and RemoveTree keeps it, because CreateKey uses its
  // lookup of "" without a test.
  m_keys.emplace(std::string(), RegistryKeyRecord{});
}

const RegistryKeyRecord* RegistryHive::FindKey(std::string_view path) const {
  auto found = m_keys.find(FoldName(path));
  return found == m_keys.end() ? nullptr : &found->second;
}

RegistryKeyRecord* RegistryHive::FindKey(std::string_view path) {
  auto found = m_keys.find(FoldName(path));
  return found == m_keys.end() ? nullptr : &found->second;
}

std::pair<RegistryKeyRecord*, bool> RegistryHive::CreateKey(std::string_view path) {
  if (RegistryKeyRecord* existing = FindKey(path)) return {existing, false};
  // Parents keep their own spelling; only missing names are spelled as asked.
  RegistryKeyRecord* key = &m_keys.find(std::string())->second;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = std::min(path.find('\\', start), path.size());
    // Goes down one level a round: "Software\Foo\Bar" looks up "SOFTWARE", "SOFTWARE\FOO" and
    // "SOFTWARE\FOO\BAR" and adds those that are missing.
    auto found = m_keys.find(FoldName(path.substr(0, end)));
    if (found == m_keys.end()) {
      std::string_view name = path.substr(start, end - start);
      // Built on the parent's stored spelling: with "Software" present, asking for "SOFTWARE\foo"
      // stores "Software\foo".
      std::string spelling = key->path.empty() ? std::string(name) : key->path + '\\' + std::string(name);
      found = m_keys.emplace(FoldName(path.substr(0, end)), RegistryKeyRecord{std::move(spelling), {}}).first;
    }
    // Inserting into a std::map moves no other entry, so the pointer stays good while further keys
    // are created, until this key is erased.
    key = &found->second;
    start = end + 1;
  }
  return {key, true};
}

std::vector<std::string> RegistryHive::SubkeyNames(std::string_view path) const {
  const std::string prefix = DescendantPrefix(path);
  std::vector<std::string> names;
  for (auto it = m_keys.lower_bound(prefix); it != m_keys.end() && it->first.starts_with(prefix); ++it) {
    std::string_view rest = std::string_view(it->second.path).substr(prefix.size());
    // With prefix "A\", the path "A\B" leaves "B" and is listed, while "A\B\C" leaves "B\C" and is
    // a deeper key. The rest is empty for the root's own entry.
    if (!rest.empty() && rest.find('\\') == std::string_view::npos) names.emplace_back(rest);
  }
  return names;
}

bool RegistryHive::HasSubkeys(std::string_view path) const {
  const std::string prefix = DescendantPrefix(path);
  auto it = m_keys.lower_bound(prefix);
  if (it != m_keys.end() && it->first.empty()) ++it;  // the root is no subkey of itself
  return it != m_keys.end() && it->first.starts_with(prefix);
}

void RegistryHive::RemoveDescendants(std::string_view path) {
  const std::string prefix = DescendantPrefix(path);
  // The run need not start right after the key: "A B" sorts between "A" and "A\C" because a space
  // is less than '\'. Searching for the prefix steps over such siblings.
  auto first = m_keys.lower_bound(prefix);
  if (first != m_keys.end() && first->first.empty()) ++first;  // the root is no descendant of itself
  auto last = first;
  while (last != m_keys.end() && last->first.starts_with(prefix)) ++last;
  m_keys.erase(first, last);
}

void RegistryHive::RemoveTree(std::string_view path) {
  if (path.empty()) {
    ClearKey(path);
    return;
  }
  RemoveDescendants(path);
  m_keys.erase(FoldName(path));
}

void RegistryHive::ClearKey(std::string_view path) {
  RemoveDescendants(path);
  if (RegistryKeyRecord* key = FindKey(path)) key->values.clear();
}

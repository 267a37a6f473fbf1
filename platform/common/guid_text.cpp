// guid_text.cpp: formatting and parsing the braced text form of a GUID.
#include "platform/guid_text.h"

#include <cstdio>

namespace {

// Reads `digits` hexadecimal digits from text at position; false on any other character.
bool ReadHex(std::string_view text, size_t position, size_t digits, unsigned long long* value) {
  unsigned long long result = 0;
  for (size_t i = 0; i < digits; ++i) {
    const char c = text[position + i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    result = (result << 4) | static_cast<unsigned long long>(digit);
  }
  *value = result;
  return true;
}

}  // namespace

void PlatformGuidToText(REFGUID guid, char (&text)[kPlatformGuidTextLength + 1]) {
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), static_cast<unsigned>(guid.Data2),
                static_cast<unsigned>(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

std::string PlatformGuidToString(REFGUID guid) {
  char text[kPlatformGuidTextLength + 1];
  PlatformGuidToText(guid, text);
  return std::string(text, kPlatformGuidTextLength);
}

bool PlatformGuidFromString(std::string_view text, GUID* guid) {
  if (guid == nullptr || text.size() != kPlatformGuidTextLength || text.front() != '{' ||
      text.back() != '}' || text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') {
    return false;
  }
  unsigned long long data1, data2, data3;
  if (!ReadHex(text, 1, 8, &data1) || !ReadHex(text, 10, 4, &data2) || !ReadHex(text, 15, 4, &data3)) {
    return false;
  }
  // Data4 is written as two bytes, a hyphen, then six bytes.
  static constexpr size_t kData4Positions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  GUID parsed = {};
  for (size_t i = 0; i < 8; ++i) {
    unsigned long long byte;
    if (!ReadHex(text, kData4Positions[i], 2, &byte)) {
      return false;
    }
    parsed.Data4[i] = static_cast<BYTE>(byte);
  }
  parsed.Data1 = static_cast<decltype(parsed.Data1)>(data1);
  parsed.Data2 = static_cast<WORD>(data2);
  parsed.Data3 = static_cast<WORD>(data3);
  *guid = parsed;
  return true;
}

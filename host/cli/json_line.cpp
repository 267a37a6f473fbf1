// json_line.cpp: JSON members: escaped text, whole numbers and exact seconds.
#include "host/cli/json_line.h"

#include <cstdio>

#include "host/cli/time_text.h"

namespace znsshot::cli {
namespace {

// The length of the UTF-8 sequence at text[at], or 0 when it is not one (overlong forms,
// surrogates and values past U+10FFFF included).
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  // Leads below 0xC2 are ASCII, continuation bytes or overlong forms, so the result is 0 for plain
  // ASCII too; Escaped calls this only from 0x80 up.
  size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  // Checked before any further byte is read, so a sequence cut off by the end of the text is not
  // read past it.
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  }
  // These four leads allow only part of the continuation range. ED A0 80, for one, would be the
  // surrogate U+D800.
  const unsigned char second = byte(at + 1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
    return 0;
  }
  return length;
}

std::string Escaped(std::string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const size_t length = Utf8Length(text, i);
      out += length == 0 ? std::string_view("\\ufffd") : text.substr(i, length);
      i += length == 0 ? 1 : length;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
    ++i;
  }
  return out + "\"";
}

}  // namespace

void JsonLine::Key(std::string_view key) {
  // Every adder calls this first, which keeps the commas right. Repeated keys are not detected.
  if (!m_members.empty()) m_members += ",";
  m_members += Escaped(key) + ":";
}

JsonLine& JsonLine::Text(std::string_view key, std::string_view value) {
  Key(key);
  m_members += Escaped(value);
  return *this;
}

JsonLine& JsonLine::Number(std::string_view key, int64_t value) {
  Key(key);
  m_members += std::to_string(value);
  return *this;
}

JsonLine& JsonLine::Seconds(std::string_view key, int64_t units) {
  Key(key);
  // Negated as unsigned, because the lowest int64_t has no positive counterpart.
  const uint64_t magnitude = units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string text = (units < 0 ? "-" : "") + std::to_string(magnitude / kUnitsPerSecond);
  if (const uint64_t fraction = magnitude % kUnitsPerSecond; fraction != 0) {
    // Adding a whole second keeps the leading zeros: 333,333 becomes "10333333", then "0333333",
    // for 0.0333333. For 125,000,000 units the digits "5000000" are trimmed to "5", giving 12.5.
    std::string digits = std::to_string(fraction + kUnitsPerSecond).substr(1);  // 7 digits
    digits.erase(digits.find_last_not_of('0') + 1);
    text += "." + digits;
  }
  m_members += text;
  return *this;
}

JsonLine& JsonLine::Bool(std::string_view key, bool value) {
  Key(key);
  m_members += value ? "true" : "false";
  return *this;
}

JsonLine& JsonLine::Null(std::string_view key) {
  Key(key);
  m_members += "null";
  return *this;
}

JsonLine& JsonLine::Objects(std::string_view key, const std::vector<JsonLine>& objects) {
  Key(key);
  m_members += "[";
  for (size_t i = 0; i < objects.size(); ++i) m_members += (i == 0 ? "" : ",") + objects[i].Line();
  m_members += "]";
  return *this;
}

}  // namespace znsshot::cli

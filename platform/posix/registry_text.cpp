// registry_text.cpp: REGEDIT4 text of a hive.
//
// The layout is regedit's:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Zenfor\ZNSSHOT]
//   @="default value"
//   "DumpMSG"=dword:00000001
//   "Blob"=hex:00,01,02
//   "Counter"=hex(b):01,00,00,00,00,00,00,00
//
// A string is quoted when it is text with exactly one NUL, at its end; any other data of type
// REG_SZ (no NUL, or NULs inside) is written as hex(1) so it reads back byte for byte. In quoted text
// '\' and '"' are escaped with '\', and control characters are written as \xHH. Long hex lists go on
// over several lines, each but the last ending in '\'.
#include "registry_text.h"

#include <cstdio>
#include <optional>

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr size_t kHexLineWidth = 76;

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

void AppendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (IsControl(static_cast<unsigned char>(c))) {
      // Holds the longest result, such as "\x1F": four characters and the NUL. A raw newline would
      // end the line for Reader, so it has to be escaped.
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  out += '"';
}

// Text with one NUL, at its end: what a quoted string reads back as.
std::optional<std::string_view> AsQuotableString(const RegistryValue& value) {
  // Empty data is turned away before back() is called. It is then written as "hex(1):" with no
  // bytes, which keeps it apart from a lone NUL, written as "".
  if (value.type != REG_SZ || value.data.empty() || value.data.back() != 0) return std::nullopt;
  // The view points into value.data and is good only while that stays unchanged.
  std::string_view text(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return text;
}

void AppendHex(std::string& out, const RegistryValue& value, size_t lineStart) {
  char prefix[16];
  if (value.type == REG_BINARY) {
    std::snprintf(prefix, sizeof(prefix), "hex:");
  } else {
    // The longest prefix, "hex(ffffffff):", has 14 characters and so fits with its NUL.
    std::snprintf(prefix, sizeof(prefix), "hex(%x):", static_cast<unsigned>(value.type));
  }
  out += prefix;
  for (size_t i = 0; i < value.data.size(); ++i) {
    char byte[4];
    std::snprintf(byte, sizeof(byte), "%02x", value.data[i]);
    out += byte;
    // No comma follows the last byte, since ReadHexBytes refuses a line that ends in one without a
    // '\'.
    if (i + 1 == value.data.size()) break;
    out += ',';
    // The width is a threshold, tested after a byte and its comma. A line starting with
    // "Blob"=hex: has 11 characters, so it breaks after 22 bytes, at 77, and the '\' makes 78.
    // Later lines start with two spaces and break after 25 bytes, again at 77.
    if (out.size() - lineStart > kHexLineWidth) {
      out += "\\\n  ";
      lineStart = out.size() - 2;
    }
  }
}

void AppendValue(std::string& out, const RegistryValue& value) {
  const size_t lineStart = out.size();
  // The default value has to be written as '@', because ReadValueLine refuses an empty quoted
  // name.
  if (value.name.empty()) {
    out += '@';
  } else {
    AppendQuoted(out, value.name);
  }
  out += '=';
  if (std::optional<std::string_view> text = AsQuotableString(value)) {
    AppendQuoted(out, *text);
  } else if (value.type == REG_DWORD && value.data.size() == 4) {
    char number[16];
    // The lowest byte comes first: 78 56 34 12 is written as dword:12345678. The last byte is made
    // unsigned before the shift, as 0x80 or more shifted by 24 would not fit an int. A REG_DWORD
    // of another size goes to AppendHex.
    unsigned dword =
        value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) | (unsigned(value.data[3]) << 24);
    std::snprintf(number, sizeof(number), "dword:%08x", dword);
    out += number;
  } else {
    AppendHex(out, value, lineStart);
  }
  out += '\n';
}

// Reads the text line by line; every step answers whether what it read is sound.
class Reader {
 public:
  // Both views are kept without a copy, so the text and the root name must outlive the reader.
  Reader(std::string_view text, std::string_view rootName) : m_text(text), m_rootName(rootName) {}

  ParsedRegistryText Read() {
    std::string_view line;
    // Text without any content is an empty hive and no damage. Lines count from 1, which leaves 0
    // to mean that no line was unsound.
    if (!NextContentLine(line)) return {std::move(m_hive), 0};
    if (line != kHeader) return {std::move(m_hive), m_lineNumber};
    while (NextContentLine(line)) {
      bool sound = line.front() == '[' ? ReadKeyLine(line) : ReadValueLine(line);
      // What was read before this line stays in the hive. The number lets UpdateHive refuse to
      // write such a part back.
      if (!sound) return {std::move(m_hive), m_lineNumber};
    }
    return {std::move(m_hive), 0};
  }

 private:
  bool NextLine(std::string_view& line) {
    if (m_position >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_position);
    if (end == std::string_view::npos) end = m_text.size();
    line = m_text.substr(m_position, end - m_position);
    // After a last line without '\n' this is one past the text's size, hence the >= above.
    m_position = end + 1;
    ++m_lineNumber;
    // Dropping '\r' lets files with CRLF line ends read the same, and dropping blanks lets
    // ReadHexBytes see a '\' that has some after it.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
      line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return true;
  }

  // Skips blank lines and ';' comments.
  bool NextContentLine(std::string_view& line) {
    while (NextLine(line)) {
      if (!line.empty() && line.front() != ';') return true;
    }
    return false;
  }

  bool ReadKeyLine(std::string_view line) {
    if (line.back() != ']') return false;
    // Only the last ']' closes the line, so "[HKEY_CURRENT_USER\a]b]" names the key "a]b". The
    // line has at least two characters here, as a lone '[' fails the test above.
    std::string_view name = line.substr(1, line.size() - 2);
    if (name.size() < m_rootName.size() ||
        FoldName(name.substr(0, m_rootName.size())) != FoldName(m_rootName)) {
      return false;
    }
    std::string_view path = name.substr(m_rootName.size());
    if (!path.empty()) {
      // Refuses longer names that merely start with the root's, such as HKEY_CURRENT_USERS.
      if (path.front() != '\\') return false;
      path.remove_prefix(1);
      // IsSoundKeyPath accepts "" as the root, so a '\' with nothing after it needs its own test.
      if (path.empty() || !IsSoundKeyPath(path)) return false;
    }
    // A key named twice gives the same record again, and its later values join the earlier ones.
    m_key = m_hive.CreateKey(path).first;
    return true;
  }

  bool ReadValueLine(std::string_view line) {
    // A value line before the first key line belongs to no key and is unsound.
    if (m_key == nullptr) return false;
    RegistryValue value;
    if (line.front() == '@') {
      line.remove_prefix(1);
    } else if (!ReadQuoted(line, value.name) || value.name.empty()) {
      return false;
    }
    if (line.empty() || line.front() != '=') return false;
    line.remove_prefix(1);
    if (!ReadData(line, value)) return false;
    // Reached only when the whole value was read, so an unsound line leaves no half-read value. If
    // a name comes twice, the later type and data win.
    m_key->SetValue(std::move(value));
    return true;
  }

  bool ReadData(std::string_view line, RegistryValue& value) {
    if (!line.empty() && line.front() == '"') {
      std::string text;
      if (!ReadQuoted(line, text) || !line.empty()) return false;
      value.type = REG_SZ;
      value.data.assign(text.begin(), text.end());
      // Puts back the NUL that AsQuotableString left off: "ab" becomes three bytes.
      value.data.push_back(0);
      return true;
    }
    if (line.starts_with("dword:")) {
      line.remove_prefix(6);
      DWORD number;
      // Fewer than eight digits are accepted: "dword:1f" gives 31, stored as 1f 00 00 00. A ninth
      // digit is left in `line` and makes it unsound.
      if (!ReadHexNumber(line, 8, number) || !line.empty()) return false;
      value.type = REG_DWORD;
      value.data = {BYTE(number), BYTE(number >> 8), BYTE(number >> 16), BYTE(number >> 24)};
      return true;
    }
    if (line.starts_with("hex:")) {
      line.remove_prefix(4);
      value.type = REG_BINARY;
    } else if (line.starts_with("hex(")) {
      line.remove_prefix(4);
      // The type is hexadecimal as well: "hex(b):" gives 11.
      if (!ReadHexNumber(line, 8, value.type) || !line.starts_with("):")) return false;
      line.remove_prefix(2);
    } else {
      return false;
    }
    return ReadHexBytes(line, value.data);
  }

  // A quoted string at the front of `line`, taken off it.
  static bool ReadQuoted(std::string_view& line, std::string& text) {
    if (line.empty() || line.front() != '"') return false;
    size_t i = 1;
    // Escapes are taken whole below, so a quote met here is the closing one.
    while (i < line.size() && line[i] != '"') {
      if (line[i] != '\\') {
        text += line[i++];
        continue;
      }
      if (i + 1 >= line.size()) return false;
      char escaped = line[i + 1];
      if (escaped == '\\' || escaped == '"') {
        text += escaped;
        i += 2;
      } else if (escaped == 'x') {
        if (i + 3 >= line.size()) return false;
        int high = HexDigit(line[i + 2]);
        int low = HexDigit(line[i + 3]);
        if (high < 0 || low < 0) return false;
        text += static_cast<char>(high * 16 + low);
        i += 4;
      } else {
        return false;
      }
    }
    // The line ended before the closing quote.
    if (i >= line.size()) return false;
    line.remove_prefix(i + 1);
    return true;
  }

  // One to maxDigits hexadecimal digits at the front of `line`, taken off it.
  static bool ReadHexNumber(std::string_view& line, size_t maxDigits, DWORD& number) {
    size_t digits = 0;
    number = 0;
    while (digits < line.size() && digits < maxDigits) {
      int nibble = HexDigit(line[digits]);
      if (nibble < 0) break;
      // Each digit adds four bits, so the eight digits that callers allow at most fill 32 bits and
      // lose none.
      number = (number << 4) | static_cast<DWORD>(nibble);
      ++digits;
    }
    line.remove_prefix(digits);
    return digits > 0;
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // "xx,xx,...", continued on the next line after a trailing '\'.
  bool ReadHexBytes(std::string_view line, std::vector<BYTE>& bytes) {
    while (true) {
      bool continued = !line.empty() && line.back() == '\\';
      if (continued) line.remove_suffix(1);
      while (!line.empty()) {
        DWORD byte;
        // One digit will do for a byte. Of "123" this takes 12, and the '3' then fails the comma
        // test.
        if (!ReadHexNumber(line, 2, byte)) return false;
        bytes.push_back(static_cast<BYTE>(byte));
        if (line.empty()) break;
        if (line.front() != ',') return false;
        line.remove_prefix(1);
        // A comma ends a line that goes on; elsewhere another byte must follow.
        if (line.empty() && !continued) return false;
      }
      if (!continued) return true;
      // Text that ends after a '\' is a list cut short.
      if (!NextLine(line)) return false;
    }
  }

  std::string_view m_text;
  std::string_view m_rootName;
  size_t m_position = 0;
  size_t m_lineNumber = 0;  // of the line read last
  RegistryHive m_hive;
  RegistryKeyRecord* m_key = nullptr;
};

}  // namespace

std::string FormatRegistryText(const RegistryHive& hive, std::string_view rootName) {
  std::string out(kHeader);
  out += '\n';
  for (const auto& [folded, key] : hive.Keys()) {
    // The root needs no line of its own when it has no values. Other keys are written even without
    // values, since the key line is what brings them back on reading.
    if (key.path.empty() && key.values.empty()) continue;
    out += "\n[";
    out += rootName;
    if (!key.path.empty()) {
      out += '\\';
      out += key.path;
    }
    out += "]\n";
    for (const RegistryValue& value : key.values) AppendValue(out, value);
  }
  return out;
}

ParsedRegistryText ParseRegistryText(std::string_view text, std::string_view rootName) {
  return Reader(text, rootName).Read();
}

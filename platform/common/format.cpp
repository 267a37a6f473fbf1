// format.cpp: the bounded printf-style formatter, with the Windows length prefixes on every target.
#include "platform/format.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes into a caller's buffer, keeping one byte for the NUL; what does not fit is dropped.
class BoundedWriter {
 public:
  BoundedWriter(char* buffer, size_t capacity) : m_buffer(buffer), m_capacity(buffer ? capacity : 0) {}

  bool Full() const { return m_length + 1 >= m_capacity; }

  void Put(char c) {
    if (!Full()) m_buffer[m_length++] = c;
  }

  void Put(const char* text, size_t count) {
    const size_t room = Full() ? 0 : m_capacity - 1 - m_length;
    if (count > room) count = room;
    if (count == 0) return;
    memcpy(m_buffer + m_length, text, count);
    m_length += count;
  }

  void Repeat(char c, size_t count) {
    while (count-- > 0 && !Full()) m_buffer[m_length++] = c;
  }

  size_t Finish() {
    if (m_capacity > 0) m_buffer[m_length] = '\0';
    return m_length;
  }

 private:
  char* m_buffer;
  size_t m_capacity;
  size_t m_length = 0;
};

enum class Length { kDefault, kChar, kShort, k32, k64, kPointer, kUnsupported };

// One conversion as written in the format; '*' values are fetched only once the conversion is known.
struct Directive {
  bool leftAlign = false;
  bool zeroPad = false;
  bool plusSign = false;
  bool spaceSign = false;
  bool alternate = false;
  int width = 0;
  bool widthFromArgument = false;
  int precision = -1;  // -1: none given
  bool precisionFromArgument = false;
  Length length = Length::kDefault;
  char conversion = '\0';
};

// Keeps absurd widths from overflowing an int; the output is bounded by the buffer anyway.
constexpr int kMaxFieldWidth = 1 << 20;

int ParseNumber(const char*& p) {
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value < kMaxFieldWidth) value = value * 10 + (*p - '0');
  }
  return value < kMaxFieldWidth ? value : kMaxFieldWidth;
}

void ParseFlags(const char*& p, Directive& directive) {
  for (;; ++p) {
    switch (*p) {
      case '-':
        directive.leftAlign = true;
        break;
      case '0':
        directive.zeroPad = true;
        break;
      case '+':
        directive.plusSign = true;
        break;
      case ' ':
        directive.spaceSign = true;
        break;
      case '#':
        directive.alternate = true;
        break;
      default:
        return;
    }
  }
}

Length ParseLength(const char*& p) {
  switch (*p) {
    case 'h':
      ++p;
      if (*p == 'h') return ++p, Length::kChar;
      return Length::kShort;
    case 'l':
      ++p;
      if (*p == 'l') return ++p, Length::k64;
      return Length::k32;  // LONG and DWORD are 32 bits on every target
    case 'I':
      ++p;
      if (p[0] == '6' && p[1] == '4') return p += 2, Length::k64;
      if (p[0] == '3' && p[1] == '2') return p += 2, Length::k32;
      return Length::kPointer;
    case 'z':
    case 't':
      return ++p, Length::kPointer;
    case 'j':
      return ++p, Length::k64;
    case 'L':
    case 'q':
    case 'w':
      return ++p, Length::kUnsupported;
    default:
      return Length::kDefault;
  }
}

bool IsIntegerConversion(char c) {
  return strchr("diuoxX", c) != nullptr && c != '\0';
}

bool IsSupported(const Directive& directive) {
  if (directive.length == Length::kUnsupported) return false;
  if (IsIntegerConversion(directive.conversion)) return true;
  switch (directive.conversion) {
    case 'c':
    case 's':
      return directive.length == Length::kDefault || directive.length == Length::kShort;  // %hs is narrow too
    case 'p':
    case '%':
      return directive.length == Length::kDefault;
    default:
      return false;
  }
}

// Parses the conversion that starts after a '%'; p ends on the character after it (or on the NUL).
Directive ParseDirective(const char*& p) {
  Directive directive;
  ParseFlags(p, directive);
  if (*p == '*') {
    directive.widthFromArgument = true;
    ++p;
  } else {
    directive.width = ParseNumber(p);
  }
  if (*p == '.') {
    ++p;
    if (*p == '*') {
      directive.precisionFromArgument = true;
      ++p;
    } else {
      directive.precision = ParseNumber(p);
    }
  }
  directive.length = ParseLength(p);
  if (*p != '\0') directive.conversion = *p++;
  return directive;
}

void FetchStarArguments(Directive& directive, va_list* args) {
  if (directive.widthFromArgument) {
    const int width = va_arg(*args, int);
    if (width < 0) {
      directive.leftAlign = true;
      directive.width = width < -kMaxFieldWidth ? kMaxFieldWidth : -width;
    } else {
      directive.width = width > kMaxFieldWidth ? kMaxFieldWidth : width;
    }
  }
  if (directive.precisionFromArgument) {
    const int precision = va_arg(*args, int);
    directive.precision = precision < 0 ? -1 : (precision > kMaxFieldWidth ? kMaxFieldWidth : precision);
  }
}

// Reads a signed argument of the given length; returns its magnitude and sign.
uint64_t FetchSigned(Length length, va_list* args, bool& negative) {
  int64_t value = 0;
  switch (length) {
    case Length::kChar:
      value = static_cast<signed char>(va_arg(*args, int));
      break;
    case Length::kShort:
      value = static_cast<short>(va_arg(*args, int));
      break;
    case Length::k64:
      value = va_arg(*args, int64_t);
      break;
    case Length::kPointer:
      value = va_arg(*args, intptr_t);
      break;
    default:
      value = static_cast<int32_t>(va_arg(*args, int));
      break;
  }
  negative = value < 0;
  // Negating in unsigned arithmetic keeps INT64_MIN exact.
  return negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

uint64_t FetchUnsigned(Length length, va_list* args) {
  switch (length) {
    case Length::kChar:
      return static_cast<unsigned char>(va_arg(*args, unsigned));
    case Length::kShort:
      return static_cast<unsigned short>(va_arg(*args, unsigned));
    case Length::k64:
      return va_arg(*args, uint64_t);
    case Length::kPointer:
      return va_arg(*args, uintptr_t);
    default:
      return static_cast<uint32_t>(va_arg(*args, unsigned));
  }
}

// Digits of value in base, least significant last; returns how many.
size_t RenderDigits(uint64_t value, unsigned base, bool upper, char (&digits)[24]) {
  const char* alphabet = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char reversed[24];
  size_t count = 0;
  do {
    reversed[count++] = alphabet[value % base];
    value /= base;
  } while (value != 0);
  for (size_t i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  return count;
}

// Lays out prefix, leading zeros and digits inside the field width.
void WriteNumber(BoundedWriter& out, const Directive& directive, const char* prefix, const char* digits,
                 size_t digitCount) {
  const size_t prefixLength = strlen(prefix);
  size_t zeros = directive.precision > static_cast<int>(digitCount) ? directive.precision - digitCount : 0;
  size_t total = prefixLength + zeros + digitCount;
  const size_t width = static_cast<size_t>(directive.width);
  if (width > total && !directive.leftAlign && directive.zeroPad && directive.precision < 0) {
    zeros += width - total;
    total = width;
  }
  const size_t padding = width > total ? width - total : 0;
  if (!directive.leftAlign) out.Repeat(' ', padding);
  out.Put(prefix, prefixLength);
  out.Repeat('0', zeros);
  out.Put(digits, digitCount);
  if (directive.leftAlign) out.Repeat(' ', padding);
}

void WriteInteger(BoundedWriter& out, const Directive& directive, va_list* args) {
  const char c = directive.conversion;
  bool negative = false;
  const uint64_t value = (c == 'd' || c == 'i') ? FetchSigned(directive.length, args, negative)
                                                : FetchUnsigned(directive.length, args);
  const unsigned base = (c == 'x' || c == 'X') ? 16 : (c == 'o' ? 8 : 10);

  char digits[24];
  size_t digitCount = RenderDigits(value, base, c == 'X', digits);
  if (directive.precision == 0 && value == 0) digitCount = 0;  // "%.0d" of 0 prints no digits

  const char* prefix = "";
  if (negative) {
    prefix = "-";
  } else if (c == 'd' || c == 'i') {
    prefix = directive.plusSign ? "+" : (directive.spaceSign ? " " : "");
  } else if (directive.alternate && value != 0 && base == 16) {
    prefix = c == 'X' ? "0X" : "0x";
  } else if (directive.alternate && base == 8 && (digitCount == 0 || digits[0] != '0')) {
    prefix = "0";
  }
  WriteNumber(out, directive, prefix, digits, digitCount);
}

void WritePadded(BoundedWriter& out, const Directive& directive, const char* text, size_t length) {
  const size_t width = static_cast<size_t>(directive.width);
  const size_t padding = width > length ? width - length : 0;
  if (!directive.leftAlign) out.Repeat(' ', padding);
  out.Put(text, length);
  if (directive.leftAlign) out.Repeat(' ', padding);
}

void WriteString(BoundedWriter& out, const Directive& directive, va_list* args) {
  const char* text = va_arg(*args, const char*);
  if (text == nullptr) text = "(null)";
  // With a precision the text need not be NUL-terminated: never read past it.
  const size_t length =
      directive.precision >= 0 ? strnlen(text, static_cast<size_t>(directive.precision)) : strlen(text);
  WritePadded(out, directive, text, length);
}

void WriteCharacter(BoundedWriter& out, const Directive& directive, va_list* args) {
  const char c = static_cast<char>(va_arg(*args, int));
  WritePadded(out, directive, &c, 1);
}

// Windows prints a pointer as all its hexadecimal digits, uppercase, with no prefix.
void WritePointer(BoundedWriter& out, const Directive& directive, va_list* args) {
  const uintptr_t value = reinterpret_cast<uintptr_t>(va_arg(*args, void*));
  Directive layout;
  layout.width = directive.width;
  layout.leftAlign = directive.leftAlign;
  layout.precision = static_cast<int>(2 * sizeof(void*));
  char digits[24];
  const size_t digitCount = RenderDigits(value, 16, true, digits);
  WriteNumber(out, layout, "", digits, digitCount);
}

void WriteConversion(BoundedWriter& out, Directive& directive, va_list* args) {
  FetchStarArguments(directive, args);
  switch (directive.conversion) {
    case 's':
      WriteString(out, directive, args);
      break;
    case 'c':
      WriteCharacter(out, directive, args);
      break;
    case 'p':
      WritePointer(out, directive, args);
      break;
    case '%':
      out.Put('%');
      break;
    default:
      WriteInteger(out, directive, args);
      break;
  }
}

}  // namespace

size_t FormatTextV(char* buffer, size_t capacity, const char* format, va_list args) {
  BoundedWriter out(buffer, capacity);
  if (format == nullptr) return out.Finish();

  // A local copy can be handed on by address on every ABI (va_list may be an array type).
  va_list local;
  va_copy(local, args);
  for (const char* p = format; *p != '\0' && !out.Full();) {
    if (*p != '%') {
      out.Put(*p++);
      continue;
    }
    const char* start = p++;
    Directive directive = ParseDirective(p);
    if (IsSupported(directive)) {
      WriteConversion(out, directive, &local);
    } else {
      out.Put(start, static_cast<size_t>(p - start));
    }
  }
  va_end(local);
  return out.Finish();
}

size_t FormatText(char* buffer, size_t capacity, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const size_t length = FormatTextV(buffer, capacity, format, args);
  va_end(args);
  return length;
}

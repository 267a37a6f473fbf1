// text_conversion.cpp: wide and narrow strings: the code page on Windows, UTF-8 elsewhere.
#include "baseclasses/text_conversion.h"

#ifdef _WIN32

// Both branches read up to the terminating NUL and return an empty string for empty text. On
// Windows each function calls the system twice, once to measure and once to write. Elsewhere
// NextCodePoint and AppendUtf8 do the work one code point at a time, with one wchar_t holding one
// whole code point, and anything malformed becomes U+FFFD instead of an error.
std::string NarrowText(const WCHAR* text) {
  int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string narrow(size - 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
  return narrow;
}

std::wstring WideText(const char* text) {
  int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (size <= 1) return {};
  // The measured size counts the terminator: "abc" measures 4 and makes a string of 3, whose own
  // terminator takes the fourth character written.
  std::wstring wide(size - 1, L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), size);
  return wide;
}

#else

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// A code point that text may carry: not a surrogate, not past the last plane.
bool IsScalarValue(char32_t c) {
  return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text and moves past it; a malformed one becomes U+FFFD.
char32_t NextCodePoint(const unsigned char*& text) {
  unsigned char lead = *text++;
  int trailing = lead < 0x80           ? 0
                 : (lead >> 5) == 0x6  ? 1
                 : (lead >> 4) == 0xE  ? 2
                 : (lead >> 3) == 0x1E ? 3
                                       : -1;
  if (trailing < 0) return kReplacement;
  // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
  // trailing bytes. E2 82 AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
  char32_t c = trailing == 0 ? lead : lead & (0x3F >> trailing);
  for (int i = 0; i < trailing; ++i) {
    // The offending byte is not consumed, so it starts the next sequence. The terminating NUL
    // fails this test too, which keeps a truncated sequence from running past the end.
    if ((*text & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (*text++ & 0x3F);
  }
  // Overlong forms are malformed too.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  // C0 80 decodes to 0, below the 0x80 that a two-byte form must reach, and so is replaced.
  return c >= kSmallest[trailing] && IsScalarValue(c) ? c : kReplacement;
}

}  // namespace

std::string NarrowText(const WCHAR* text) {
  std::string narrow;
  for (; *text; ++text) {
    char32_t c = static_cast<char32_t>(*text);
    AppendUtf8(narrow, IsScalarValue(c) ? c : kReplacement);
  }
  return narrow;
}

std::wstring WideText(const char* text) {
  std::wstring wide;
  auto* cursor = reinterpret_cast<const unsigned char*>(text);
  while (*cursor) wide += static_cast<wchar_t>(NextCodePoint(cursor));
  return wide;
}

#endif

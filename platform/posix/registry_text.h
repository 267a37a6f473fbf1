// registry_text.h: a hive as REGEDIT4 text, the form it is kept in on disk.
#pragma once

#include <string>
#include <string_view>

#include "registry_hive.h"

// `rootName` is the hive's name in the key lines, "HKEY_CURRENT_USER" for instance.
std::string FormatRegistryText(const RegistryHive& hive, std::string_view rootName);

struct ParsedRegistryText {
  RegistryHive hive;       // the keys and values before the first line that is not sound
  size_t unsoundLine = 0;  // that line, counted from 1; 0 when the text was read whole
};

// Reads text written by FormatRegistryText or by hand in the same layout. Reading stops at the first
// line that is not sound; what came before it is kept. Text without content lines (blank lines and
// comments only) is an empty hive read whole; any other text must begin with the header.
ParsedRegistryText ParseRegistryText(std::string_view text, std::string_view rootName);

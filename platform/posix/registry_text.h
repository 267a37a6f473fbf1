// registry_text.h: a hive as REGEDIT4 text, the form it is kept in on disk.
#pragma once

#include <string>
#include <string_view>

#include "registry_hive.h"

// `rootName` is the hive's name in the key lines, "HKEY_CURRENT_USER" for instance.
std::string FormatRegistryText(const RegistryHive& hive, std::string_view rootName);

// Reads text written by FormatRegistryText or by hand in the same layout. Reading stops at the first
// line that is not sound; what came before it is kept.
RegistryHive ParseRegistryText(std::string_view text, std::string_view rootName);

// guid_text.h: GUIDs as narrow registry text, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", on both targets.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"

// Characters of the text form, without the terminating zero.
inline constexpr size_t kPlatformGuidTextLength = 38;

// Upper-case hexadecimal digits in braces, as Windows writes class identifiers into the registry.
// The buffer form never allocates and always ends the text with a zero.
void PlatformGuidToText(REFGUID guid, char (&text)[kPlatformGuidTextLength + 1]);
std::string PlatformGuidToString(REFGUID guid);

// Reads exactly the text form (either case); anything else is refused and leaves *guid alone.
bool PlatformGuidFromString(std::string_view text, GUID* guid);

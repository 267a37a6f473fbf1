// text_conversion.h: wide and narrow strings for the registry and resource calls, which take narrow text.
#pragma once

#include <string>

#include "platform/win32.h"

// Narrow text in the system's code page on Windows and in UTF-8 elsewhere. Throw std::bad_alloc.
std::string NarrowText(const WCHAR* text);
std::wstring WideText(const char* text);

// file_replace.h: a file's bytes written through a temporary name beside it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace znsshot::image {

enum class ExistingFile { Replace, Keep };
enum class FileOutcome { Written, Kept, Failed };

// Writes bytes to a temporary file in fileName's folder, then moves it to fileName: over an
// existing file (Replace), or not at all when one is there already (Keep: Kept, the old file
// untouched, also when it appeared while the bytes were written). On failure the temporary file is
// removed, fileName is left as it was and error has the reason ("the disk is full").
FileOutcome WriteFileThroughTemporary(const std::string& fileName, const std::vector<BYTE>& bytes,
                                      ExistingFile existing, std::string* error);

// Writes bytes to the standard output, unchanged (binary mode on Windows), and flushes them.
bool WriteStandardOutput(const std::vector<BYTE>& bytes, std::string* error);

// Whether a file (or anything else) has this name.
bool NameIsTaken(const std::string& fileName);

}  // namespace znsshot::image

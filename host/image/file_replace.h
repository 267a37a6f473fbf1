// file_replace.h: writing a file through a temporary name beside it.
#pragma once

#include <functional>
#include <string>

namespace znsshot::image {

// Runs write on a temporary name in fileName's folder, then moves the result over fileName. When
// write fails or the move does, the temporary file is removed and fileName is left as it was.
bool WriteThroughTemporary(const std::string& fileName,
                           const std::function<bool(const std::string& path, std::string* error)>& write,
                           std::string* error);

}  // namespace znsshot::image

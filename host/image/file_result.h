// file_result.h: the result of a file or picture step in words a user can act on.
#pragma once

#include <string>

#include "platform/win32.h"

namespace znsshot::image {

// "the folder does not exist", "access is denied", ...; "error 0x80004005" for the rest.
std::string DescribeFileResult(HRESULT hr);

}  // namespace znsshot::image

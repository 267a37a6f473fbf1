// file_result.h: the result of a file or picture step in words a user can act on.
#pragma once

#include <string>

#include "platform/win32.h"

namespace znsshot::image {

// "the folder does not exist (0x80070003)", "access is denied (0x80070005)", ...: the host's one
// wording of each cause (host/messages), with the picture steps' own meanings of E_INVALIDARG and
// E_POINTER; "error 0x80004005" for the rest.
std::string DescribeFileResult(HRESULT hr);

}  // namespace znsshot::image

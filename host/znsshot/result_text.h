// result_text.h: HRESULTs of the filter, COM and the graph in words a user can act on.
#pragma once

#include <string>

#include "platform/win32.h"

namespace znsshot::host {

// "the filter has not accepted a YUY2 video type (0x8004022A)"; "error 0x..." for codes it does
// not know.
std::string DescribeResult(HRESULT hr);

}  // namespace znsshot::host

// result_words.h: the one wording of each cause of failure that the host meets, with its code after it.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32.h"

namespace znsshot::messages {

// The words for a cause that any part of the host may meet (the disk, files, memory, the
// registry), without the code; empty for a code without words here.
std::string WordsFor(HRESULT hr);

// "the disk is full (0x80070070)".
std::string WithCode(std::string_view words, HRESULT hr);

// WithCode(WordsFor(hr), hr); "error 0x80004005" for a code without words.
std::string Describe(HRESULT hr);

// The result of a C library call that failed with errno `error` while creating or writing a file,
// as the system's own file calls give it (a missing name there is a missing folder); E_FAIL for an
// error without a counterpart.
HRESULT ResultFromErrno(int error);
// Describe(ResultFromErrno(error)); the C library's words and the error's number for one without
// a counterpart.
std::string DescribeErrno(int error);

}  // namespace znsshot::messages

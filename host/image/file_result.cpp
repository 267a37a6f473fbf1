// file_result.cpp: words for the results of writing picture files.
#include "host/image/file_result.h"

#include <cstdio>

namespace znsshot::image {

// Maps the failures expected when a picture is written to short phrases that fit after a colon in
// an error line, and falls back to the hexadecimal code for others.
std::string DescribeFileResult(HRESULT hr) {
  switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
      return "the folder does not exist";
    case HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED):
      return "access is denied";
    case HRESULT_FROM_WIN32(ERROR_DISK_FULL):
      return "the disk is full";
    case E_INVALIDARG:
      return "the picture's size cannot be stored in a bitmap file";
    case E_POINTER:
      return "there is no picture";
    case E_OUTOFMEMORY:
      return "out of memory";
    default: {
      char code[32];
      // HRESULT is signed, while %08X expects an unsigned value. The text takes 17 bytes with its
      // terminator.
      std::snprintf(code, sizeof(code), "error 0x%08X", static_cast<unsigned>(hr));
      return code;
    }
  }
}

}  // namespace znsshot::image

// file_result.cpp: words for the results of writing picture files.
#include "host/image/file_result.h"

#include "host/messages/result_words.h"

namespace znsshot::image {

std::string DescribeFileResult(HRESULT hr) {
  switch (hr) {
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
      // Creating a file, only its folder can be missing.
      return messages::WithCode(messages::WordsFor(HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)), hr);
    case E_INVALIDARG:
      return messages::WithCode("the picture's size cannot be stored in a bitmap file", hr);
    case E_POINTER:
      return messages::WithCode("there is no picture", hr);
    default:
      return messages::Describe(hr);
  }
}

}  // namespace znsshot::image

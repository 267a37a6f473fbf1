// result_text.cpp: the words for each result code the host meets.
#include "host/znsshot/result_text.h"

#include "host/messages/result_words.h"
#include "platform/com.h"
#include "platform/dshow.h"

namespace znsshot::host {
namespace {

// What the codes mean when the filter, COM or the graph gives them; the rest mean what they mean
// anywhere in the host.
const char* WordsFor(HRESULT hr) {
  switch (hr) {
    case E_FAIL:
      return "the filter had no frame to take";
    case E_POINTER:
      return "the filter has no frame or picture format yet";
    case E_INVALIDARG:
      return "an argument was refused";
    case E_NOINTERFACE:
      return "the filter lacks a control interface";
    case E_UNEXPECTED:
      return "the filter was in an unexpected state";
    case VFW_E_TYPE_NOT_ACCEPTED:
      return "the filter has not accepted a YUY2 video type";
    case VFW_E_NOT_CONNECTED:
      return "a pin of the graph is not connected";
    case VFW_E_NO_ACCEPTABLE_TYPES:
      return "the pins found no media type they both accept";
    case VFW_E_TIMEOUT:
      return "the graph took too long";
    case REGDB_E_CLASSNOTREG:
      return "the filter is not registered";
    case CO_E_DLLNOTFOUND:
      return "the registered module file is missing";
    case CO_E_ERRORINDLL:
      return "the module has no DllGetClassObject";
    case CLASS_E_CLASSNOTAVAILABLE:
      return "the module does not hold the filter";
    default:
      return nullptr;
  }
}

}  // namespace

std::string DescribeResult(HRESULT hr) {
  if (const char* words = WordsFor(hr)) return messages::WithCode(words, hr);
  return messages::Describe(hr);
}

}  // namespace znsshot::host

// bmp_encoder.cpp: bitmap files through the module's own builder, on both targets.
#include "host/image/file_result.h"
#include "host/image/picture_encoders.h"
#include "module/bitmap_file.h"

namespace znsshot::image {

bool HasPicture(const BITMAP& picture, std::string* error) {
  if (picture.bmWidth > 0 && picture.bmHeight > 0 && picture.bmBits != nullptr) return true;
  *error = "there is no picture";
  return false;
}

bool EncodeBmp(const BITMAP& picture, int /*quality*/, std::vector<BYTE>* bytes, std::string* error) {
  if (!HasPicture(picture, error)) return false;
  const HRESULT hr = BuildBitmapFile(picture, bytes);
  if (SUCCEEDED(hr)) return true;
  *error = DescribeFileResult(hr);
  return false;
}

}  // namespace znsshot::image

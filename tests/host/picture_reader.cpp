// picture_reader.cpp: a picture file read whole and decoded, on both targets.
#include "host/picture_reader.h"

#include <fstream>
#include <iterator>

namespace znsshot::testing {

bool ReadEncodedPictureFile(const std::string& path, DecodedPicture* picture, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot open " + path;
    return false;
  }
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!DecodePicture(bytes, picture, error)) {
    *error = path + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace znsshot::testing

// utf8_path.h: file names as the program holds them (UTF-8, as its command line gives them) to and
// from std::filesystem paths. A path made from a plain string reads it in the C library's locale on
// Windows, which takes each byte of a UTF-8 name for a character of its own.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path Utf8Path(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

inline std::string Utf8Name(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// json_line.h: one JSON object on one line, for scripts that read what the program did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace znsshot::cli {

// Members in the order they are added. Text is escaped as JSON asks; bytes that are not UTF-8
// (a file name on Linux may hold any) become U+FFFD, so that every line parses.
class JsonLine {
 public:
  JsonLine& Text(std::string_view key, std::string_view value);
  JsonLine& Number(std::string_view key, int64_t value);
  // A time in 100 ns units as seconds, exactly: 12.5, 0.0333333, -1.
  JsonLine& Seconds(std::string_view key, int64_t units);
  JsonLine& Bool(std::string_view key, bool value);
  JsonLine& Null(std::string_view key);
  // An array of objects: [{...},{...}].
  JsonLine& Objects(std::string_view key, const std::vector<JsonLine>& objects);
  // "{...}" without a line end.
  std::string Line() const { return "{" + m_members + "}"; }

 private:
  void Key(std::string_view key);
  std::string m_members;
};

}  // namespace znsshot::cli

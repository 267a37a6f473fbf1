// avi_writer_test.cpp: the test AVI writer's files nest their chunks exactly and index every frame.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "support/avi_writer.h"

namespace znsshot::test {
namespace {

uint32_t Read32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes.at(at + size_t(i));
  return value;
}

std::string Code(const std::vector<uint8_t>& bytes, size_t at) {
  return std::string(reinterpret_cast<const char*>(&bytes.at(at)), 4);
}

// Walks the chunks in [begin, end), checking that they tile it exactly; records where each chunk's
// data begins under its path ("RIFF:AVI /LIST:hdrl/avih").
void Walk(const std::vector<uint8_t>& bytes, size_t begin, size_t end, const std::string& path,
          std::multimap<std::string, std::pair<size_t, uint32_t>>* chunks) {
  size_t at = begin;
  while (at < end) {
    ASSERT_LE(at + 8, end) << path;
    std::string id = Code(bytes, at);
    uint32_t size = Read32(bytes, at + 4);
    ASSERT_LE(at + 8 + size, end) << path << "/" << id;
    std::string name = path + "/" + id;
    if (id == "RIFF" || id == "LIST") {
      name += ":" + Code(bytes, at + 8);
      Walk(bytes, at + 12, at + 8 + size, name, chunks);
    }
    chunks->emplace(name, std::make_pair(at + 8, size));
    at += 8 + size + (size & 1);
  }
  EXPECT_EQ(at, end) << path;
}

TEST(AviWriterTest, ChunksNestExactlyAndTheIndexPointsAtEveryFrame) {
  Yuy2Clip clip;
  clip.width = 6;  // odd frame sizes are not possible with YUY2, but odd counts of pixel pairs are
  clip.height = 3;
  clip.framesPerSecond = 25;
  for (uint8_t i = 0; i < 4; ++i) clip.frames.push_back(std::vector<uint8_t>(36, uint8_t(0x10 + i)));
  std::vector<uint8_t> bytes = BuildYuy2Avi(clip);

  std::multimap<std::string, std::pair<size_t, uint32_t>> chunks;
  Walk(bytes, 0, bytes.size(), "", &chunks);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(chunks.count("/RIFF:AVI "), 1u);

  const auto avih = chunks.find("/RIFF:AVI /LIST:hdrl/avih");
  ASSERT_NE(avih, chunks.end());
  EXPECT_EQ(avih->second.second, 56u);
  EXPECT_EQ(Read32(bytes, avih->second.first), 40000u);   // microseconds per frame
  EXPECT_EQ(Read32(bytes, avih->second.first + 16), 4u);  // total frames
  EXPECT_EQ(Read32(bytes, avih->second.first + 32), 6u);  // width

  const auto strh = chunks.find("/RIFF:AVI /LIST:hdrl/LIST:strl/strh");
  ASSERT_NE(strh, chunks.end());
  EXPECT_EQ(Code(bytes, strh->second.first), "vids");
  EXPECT_EQ(Read32(bytes, strh->second.first + 24), 25u);  // rate over a scale of 1
  const auto strf = chunks.find("/RIFF:AVI /LIST:hdrl/LIST:strl/strf");
  ASSERT_NE(strf, chunks.end());
  EXPECT_EQ(strf->second.second, 40u);
  EXPECT_EQ(Code(bytes, strf->second.first + 16), "YUY2");

  const auto movi = chunks.find("/RIFF:AVI /LIST:movi");
  const auto idx1 = chunks.find("/RIFF:AVI /idx1");
  ASSERT_NE(movi, chunks.end());
  ASSERT_NE(idx1, chunks.end());
  ASSERT_EQ(idx1->second.second, 16u * clip.frames.size());
  const size_t moviType = movi->second.first;  // offsets count from the 'movi' form type
  for (size_t i = 0; i < clip.frames.size(); ++i) {
    size_t entry = idx1->second.first + 16 * i;
    EXPECT_EQ(Code(bytes, entry), "00db");
    size_t chunk = moviType + Read32(bytes, entry + 8);
    ASSERT_EQ(Code(bytes, chunk), "00db") << "frame " << i;
    EXPECT_EQ(Read32(bytes, chunk + 4), Read32(bytes, entry + 12));
    EXPECT_EQ(0, std::memcmp(&bytes[chunk + 8], clip.frames[i].data(), clip.frames[i].size()))
        << "frame " << i;
  }
}

}  // namespace
}  // namespace znsshot::test

// picture_file_test.cpp: pictures written by extension, read back, and failures that leave nothing.
#include "host/image/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "host/png_reader.h"
#include "host/temp_folder.h"
#include "module/bitmap_file.h"

namespace znsshot::image {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// Pixels that differ in every channel, row and column, so swapped channels or rows show.
struct Picture {
  Picture(LONG width, LONG height) : pixels(static_cast<size_t>(width) * 3 * height) {
    // Adding 13 per byte alone would repeat every 256 bytes. The i / 251 term shifts the sequence
    // as it goes on, so distant rows do not line up.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 13 + i / 251);
    // Rows are packed without padding, three bytes per pixel. The record points into this object's
    // own vector, so a copied Picture would still refer to the pixels of the first one.
    record = {0, width, height, width * 3, 1, 24, pixels.data()};
  }
  std::vector<BYTE> pixels;
  BITMAP record{};
};

// Only the last extension of the last path component counts: "a.bmp.png" is PNG, while "a.png/b"
// has none. Both slash and backslash separate folders.
TEST(PictureFile, FormatComesFromTheExtensionInAnyCase) {
  const struct {
    const char* name;
    std::optional<PictureFormat> format;
  } cases[] = {
      {"a.bmp", PictureFormat::Bmp},
      {"a.BMP", PictureFormat::Bmp},
      {"dir/a.Png", PictureFormat::Png},
      {"a.bmp.png", PictureFormat::Png},
      {"a.png.bmp", PictureFormat::Bmp},
      {"a.jpg", std::nullopt},
      {"png", std::nullopt},
      {"a.png/b", std::nullopt},
      {"a.bmpx", std::nullopt},
      {"dir.png\\b", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureFormatOf(c.name), c.format) << c.name;
  // An empty optional means the name can be used; otherwise the text is the complete message for
  // the user.
  EXPECT_EQ(CheckPictureFileName("shot.PNG"), std::nullopt);
  EXPECT_EQ(CheckPictureFileName("shot.jpg"),
            "cannot write shot.jpg: unknown picture format '.jpg' (use .bmp or .png)");
  EXPECT_EQ(CheckPictureFileName("shot"),
            "cannot write shot: no picture format in its name (use .bmp or .png)");
}

TEST(PictureFile, PngDecodesBackToThePicture) {
  TempFolder folder;
  // The widths give rows of 3, 9 and 966 bytes, so row handling is tried on both tiny and longer
  // rows that are not multiples of four.
  for (LONG width : {1, 3, 322}) {
    SCOPED_TRACE(width);
    Picture picture(width, 5);
    const std::string name = folder.file("picture-" + std::to_string(width) + ".PNG");
    std::string error;
    ASSERT_TRUE(WritePictureFile(picture.record, name, &error)) << error;
    testing::DecodedPicture decoded;
    ASSERT_TRUE(testing::ReadPngFile(name, &decoded, &error)) << error;
    EXPECT_EQ(decoded.width, width);
    EXPECT_EQ(decoded.height, 5);
    EXPECT_EQ(decoded.bgr, picture.pixels);
  }
}

TEST(PictureFile, BmpIsTheModulesBitmapFile) {
  TempFolder folder;
  // A row of 322 pixels takes 966 bytes, which a BMP file pads to 968, so the comparison covers
  // the padding too.
  Picture picture(322, 4);
  std::string error;
  ASSERT_TRUE(WritePictureFile(picture.record, folder.file("p.Bmp"), &error)) << error;
  std::vector<BYTE> expected;
  ASSERT_EQ(BuildBitmapFile(picture.record, &expected), S_OK);
  EXPECT_EQ(ReadFileBytes(folder.file("p.Bmp")), expected);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.Bmp"});  // no temporary file stays behind
}

// The second picture is much smaller on purpose: writing over the old file without cutting it
// would leave the tail of the large one behind.
TEST(PictureFile, AnExistingFileIsReplacedWhole) {
  TempFolder folder;
  for (const char* name : {"again.bmp", "again.png"}) {
    SCOPED_TRACE(name);
    Picture large(64, 64);
    Picture small(2, 2);
    std::string error;
    ASSERT_TRUE(WritePictureFile(large.record, folder.file(name), &error)) << error;
    ASSERT_TRUE(WritePictureFile(small.record, folder.file(name), &error)) << error;
    if (std::string(name).ends_with(".png")) {
      testing::DecodedPicture decoded;
      ASSERT_TRUE(testing::ReadPngFile(folder.file(name), &decoded, &error)) << error;
      EXPECT_EQ(decoded.bgr, small.pixels);
    } else {
      // 54 bytes of headers plus two rows of 6 bytes, each padded to 8, make 70.
      EXPECT_EQ(ReadFileBytes(folder.file(name)).size(), 54u + 2 * 8);
    }
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"again.bmp", "again.png"}));
}

TEST(PictureFile, FailuresSayWhyAndLeaveNoFile) {
  TempFolder folder;
  Picture picture(4, 4);
  const std::string missing = folder.file("missing");
  const struct {
    std::string name;
    std::string error;
  } cases[] = {
      {missing + "/a.bmp", "cannot write " + missing + "/a.bmp: the folder does not exist"},
      {missing + "/a.png", "cannot write " + missing + "/a.png: the folder does not exist"},
      {folder.file("a.gif"),
       "cannot write " + folder.file("a.gif") + ": unknown picture format '.gif' (use .bmp or .png)"},
  };
  // The same message is expected whichever format was asked for, and the missing folder must not
  // be created on the way, as the empty listing afterwards shows.
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(WritePictureFile(picture.record, c.name, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_TRUE(folder.entries().empty());

  // A folder in the picture's place: the picture is made, but cannot take the folder's place.
  std::filesystem::create_directory(folder.file("taken.png"));
  std::string error;
  EXPECT_FALSE(WritePictureFile(picture.record, folder.file("taken.png"), &error));
  EXPECT_EQ(error, "cannot write " + folder.file("taken.png") + ": it cannot be replaced");
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.png")));
  // The exact listing also proves that no temporary file remains when the final step fails.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.png"});
}

TEST(PictureFile, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  Picture picture(4, 4);
  BITMAP noPixels = picture.record;
  // Clears the pointer in the copy only, so picture.record can still write the good file first in
  // each round.
  noPixels.bmBits = nullptr;
  for (const char* name : {"old.bmp", "old.png"}) {
    SCOPED_TRACE(name);
    std::string error;
    ASSERT_TRUE(WritePictureFile(picture.record, folder.file(name), &error)) << error;
    const std::vector<unsigned char> before = ReadFileBytes(folder.file(name));
    EXPECT_FALSE(WritePictureFile(noPixels, folder.file(name), &error));
    EXPECT_EQ(error, "cannot write " + folder.file(name) + ": there is no picture");
    // The old file has to be unchanged byte for byte, so the missing pixels must be noticed before
    // anything replaces it.
    EXPECT_EQ(ReadFileBytes(folder.file(name)), before);
  }
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"old.bmp", "old.png"}));
}

}  // namespace
}  // namespace znsshot::image

// bitmap_file_test.cpp: the bitmap file's layout, field by field, on disk and in memory.
#include "module/bitmap_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/temp_folder.h"

namespace znsshot {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;

// Joins four bytes, lowest first: 36 10 0E 00 in hex is 0x0E1036, or 921,654. The top byte is cast
// before its shift because a value of 0x80 or more would not fit a signed int. There is no bounds
// check, so offset + 4 must not exceed the size.
uint32_t Read32(const std::vector<BYTE>& bytes, size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
uint16_t Read16(const std::vector<BYTE>& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// A picture with a distinct byte pattern per row and column, so a swapped or shifted row shows.
struct Picture {
  // Rows are packed at width * 3 bytes with no padding. bmBits points into pixels, so the record
  // is usable only while this object lives, and a copy's record would still point at the
  // original's bytes.
  Picture(LONG width, LONG height, WORD planes = 1) : pixels(static_cast<size_t>(width) * 3 * height) {
    // i * 7 alone would repeat after 256 bytes; i / 97 breaks that up: byte 0 is 1, but byte 256
    // is 1792 + 2 + 1, which wraps to 3.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i * 7 + i / 97 + 1);
    record.bmType = 0;
    record.bmWidth = width;
    record.bmHeight = height;
    record.bmWidthBytes = width * 3;
    record.bmPlanes = planes;
    record.bmBitsPixel = 24;
    record.bmBits = pixels.data();
  }
  const BYTE* row(LONG y) const { return pixels.data() + static_cast<size_t>(y) * record.bmWidth * 3; }

  std::vector<BYTE> pixels;
  BITMAP record{};
};

// fileRowBytes is the row length in the file, width * 3 rounded up to a multiple of 4: 5 pixels
// make 15 bytes, stored as 16.
struct SizeCase {
  LONG width;
  LONG height;
  DWORD fileRowBytes;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show a failing
// parameter as 640x480.
void PrintTo(const SizeCase& size, std::ostream* out) {
  *out << size.width << "x" << size.height;
}

class BitmapFileContents : public ::testing::TestWithParam<SizeCase> {};

// Every header field at its offset, then every row as the picture holds it with zero padding.
void ExpectBitmapFile(const std::vector<BYTE>& file, const Picture& picture, DWORD fileRowBytes) {
  const LONG width = picture.record.bmWidth;
  const LONG height = picture.record.bmHeight;
  const uint32_t imageSize = fileRowBytes * static_cast<uint32_t>(height);
  // A wrong length ends the check here, so the fixed offsets and row pointers below stay inside
  // the buffer.
  ASSERT_EQ(file.size(), 54u + imageSize);
  // Read low byte first, 0x4D42 is 0x42 'B' followed by 0x4D 'M'.
  EXPECT_EQ(Read16(file, 0), 0x4D42);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Read32(file, 2), 54u + imageSize);
  EXPECT_EQ(Read16(file, 6), 0);
  EXPECT_EQ(Read16(file, 8), 0);
  // The pixels start behind a 14-byte file header and a 40-byte info header.
  EXPECT_EQ(Read32(file, 10), 54u);
  EXPECT_EQ(Read32(file, 14), 40u);
  EXPECT_EQ(static_cast<int32_t>(Read32(file, 18)), width);
  // The height stays positive, which a bitmap reader takes as bottom-up, and the rows below are
  // compared in the picture's own order: the writer neither negates nor flips.
  EXPECT_EQ(static_cast<int32_t>(Read32(file, 22)), height);
  EXPECT_EQ(Read16(file, 26), picture.record.bmPlanes);
  EXPECT_EQ(Read16(file, 28), 24);
  EXPECT_EQ(Read32(file, 30), 0u);
  EXPECT_EQ(Read32(file, 34), imageSize);
  for (size_t offset : {38, 42, 46, 50}) EXPECT_EQ(Read32(file, offset), 0u) << "offset " << offset;
  const size_t pictureRowBytes = static_cast<size_t>(width) * 3;
  for (LONG y = 0; y < height; ++y) {
    const BYTE* fileRow = file.data() + 54 + static_cast<size_t>(y) * fileRowBytes;
    // The first differing row ends the check, so a shifted picture does not report hundreds of
    // rows.
    ASSERT_EQ(std::vector<BYTE>(fileRow, fileRow + pictureRowBytes),
              std::vector<BYTE>(picture.row(y), picture.row(y) + pictureRowBytes))
        << "row " << y;
    // Runs over bytes 966 and 967 for a width of 322, and not at all for 640, whose 1920 bytes are
    // already a multiple of 4.
    for (size_t pad = pictureRowBytes; pad < fileRowBytes; ++pad) {
      ASSERT_EQ(fileRow[pad], 0) << "row " << y << " padding byte " << pad;
    }
  }
}

TEST_P(BitmapFileContents, WrittenAndBuiltFilesHoldTheLayout) {
  const SizeCase& size = GetParam();
  Picture picture(size.width, size.height, 1);
  TempFolder folder;
  const std::string name = folder.file("picture.bmp");
  ASSERT_EQ(WriteBitmapFile(picture.record, name.c_str()), S_OK);
  std::vector<BYTE> written = ReadFileBytes(name);
  ExpectBitmapFile(written, picture, size.fileRowBytes);

  // The file on disk has passed field by field, so the one built in memory only has to equal it.
  std::vector<BYTE> built;
  ASSERT_EQ(BuildBitmapFile(picture.record, &built), S_OK);
  EXPECT_EQ(built, written);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BitmapFileContents,
                         ::testing::Values(SizeCase{640, 480, 1920},  // 54 + 921,600 bytes
                                           SizeCase{322, 3, 968},     // 966 picture bytes + 2 zero bytes
                                           SizeCase{1, 2, 4}, SizeCase{3, 1, 12}, SizeCase{5, 2, 16}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(BitmapFile, PlanesComeFromThePicture) {
  // The other pictures use one plane; 7 tells a copied value from a constant 1.
  Picture picture(2, 2, 7);
  std::vector<BYTE> built;
  ASSERT_EQ(BuildBitmapFile(picture.record, &built), S_OK);
  EXPECT_EQ(Read16(built, 26), 7);
}

TEST(BitmapFile, RewritingReplacesTheWholeFile) {
  TempFolder folder;
  const std::string name = folder.file("again.bmp");
  // The larger file goes first, 54 + 192 * 64 = 12,342 bytes, and the second needs only 54 + 8 =
  // 62. A writer that did not shorten the file would fail the size check.
  Picture large(64, 64);
  Picture small(2, 1);
  ASSERT_EQ(WriteBitmapFile(large.record, name.c_str()), S_OK);
  ASSERT_EQ(WriteBitmapFile(small.record, name.c_str()), S_OK);
  ExpectBitmapFile(ReadFileBytes(name), small, 8);
}

struct RefusedCase {
  const char* what;
  LONG width;
  LONG height;
  bool hasPixels;
  HRESULT expected;
};

TEST(BitmapFile, RefusesPicturesItCannotDescribe) {
  // Three bytes back the records that have pixels, far fewer than most sizes claim, so a refusal
  // has to come before any pixel is read.
  BYTE onePixel[3] = {1, 2, 3};
  // Four pixels make 12-byte rows: the largest height whose file still fits 32 bits, and one more.
  const LONG tallest = static_cast<LONG>((UINT32_MAX - 54) / 12);
  const RefusedCase cases[] = {
      {"zero width", 0, 4, true, E_INVALIDARG},
      {"zero height", 4, 0, true, E_INVALIDARG},
      {"negative width", -4, 4, true, E_INVALIDARG},
      {"negative height", 4, -4, true, E_INVALIDARG},
      {"largest LONG sizes", 0x7FFFFFFF, 0x7FFFFFFF, true, E_INVALIDARG},
      {"one row past 4 GiB", 4, tallest + 1, true, E_INVALIDARG},
      {"no pixels", 4, 4, false, E_POINTER},
  };
  TempFolder folder;
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    BITMAP record{0, c.width, c.height, 0, 1, 24, c.hasPixels ? onePixel : nullptr};
    BitmapFileLayout layout;
    EXPECT_EQ(ComputeBitmapFileLayout(record, &layout), c.expected);
    // Starts with five bytes so that the check below proves a refusal also clears old contents.
    std::vector<BYTE> built(5, 1);
    EXPECT_EQ(BuildBitmapFile(record, &built), c.expected);
    EXPECT_TRUE(built.empty());
    const std::string name = folder.file("refused.bmp");
    EXPECT_EQ(WriteBitmapFile(record, name.c_str()), c.expected);
    EXPECT_FALSE(std::filesystem::exists(name));
  }
  // tallest is 357,913,936, giving 4,294,967,286 bytes, 9 below the 32-bit limit; one more row of
  // 12 would pass it. Only the layout is computed, as building would read far beyond onePixel.
  BITMAP fits{0, 4, tallest, 12, 1, 24, onePixel};
  BitmapFileLayout layout;
  ASSERT_EQ(ComputeBitmapFileLayout(fits, &layout), S_OK);
  EXPECT_EQ(layout.fileSize, 54u + 12u * static_cast<uint32_t>(tallest));
}

TEST(BitmapFile, AFileThatCannotBeCreatedFailsAndTheNextAttemptWorks) {
  TempFolder folder;
  Picture picture(4, 4);
  // This folder is created only near the end of the test, so one and the same path first fails and
  // then succeeds.
  const std::string inMissingFolder = folder.file("missing") + "/picture.bmp";
  HRESULT hr = WriteBitmapFile(picture.record, inMissingFolder.c_str());
  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_FALSE(std::filesystem::exists(inMissingFolder));

  // A folder in the file's place cannot be replaced by a file either.
  std::filesystem::create_directory(folder.file("taken"));
  EXPECT_TRUE(FAILED(WriteBitmapFile(picture.record, folder.file("taken").c_str())));
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken")));

  EXPECT_EQ(WriteBitmapFile(picture.record, nullptr), E_POINTER);

  // With the folder in place the earlier path must work, which shows that the failed attempts left
  // nothing behind that blocks a later one.
  std::filesystem::create_directory(folder.file("missing"));
  ASSERT_EQ(WriteBitmapFile(picture.record, inMissingFolder.c_str()), S_OK);
  ExpectBitmapFile(ReadFileBytes(inMissingFolder), picture, 12);
}

}  // namespace
}  // namespace znsshot

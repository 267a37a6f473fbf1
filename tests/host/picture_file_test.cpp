// picture_file_test.cpp: pictures written by the format table, read back through the libraries that
// read them, and failures that leave nothing behind and lose no old file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/image/picture_output.h"
#include "host/picture_reader.h"
#include "host/temp_folder.h"
#include "module/bitmap_file.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace znsshot::image {
namespace {

using testing::DecodedPicture;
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

// Smooth ramps a lossy format keeps close: blue grows to the right, green upwards, red towards the
// bottom left, each by at most about 3 levels a pixel, so a picture upside down, mirrored or with
// red and blue swapped is far off once it is a few dozen pixels large.
struct SmoothPicture : Picture {
  SmoothPicture(LONG width, LONG height) : Picture(width, height) {
    const LONG across = std::max<LONG>(width - 1, 60), up = std::max<LONG>(height - 1, 60);
    for (LONG y = 0; y < height; ++y) {
      for (LONG x = 0; x < width; ++x) {
        BYTE* pixel = &pixels[(static_cast<size_t>(y) * width + x) * 3];
        pixel[0] = static_cast<BYTE>(30 + 190 * x / across);
        pixel[1] = static_cast<BYTE>(20 + 210 * y / up);
        pixel[2] = static_cast<BYTE>(240 - 100 * x / across - 100 * y / up);
      }
    }
  }
};

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<BYTE>& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

bool Decode(const std::string& file, DecodedPicture* decoded, std::string* error) {
  if (!file.ends_with(".bmp")) return testing::ReadEncodedPictureFile(file, decoded, error);
  // A bitmap file of the module's builder: headers, then rows padded to 4 bytes, bottom row first.
  const std::vector<unsigned char> bytes = ReadFileBytes(file);
  if (bytes.size() < kBitmapHeadersSize) return false;
  BITMAPINFOHEADER info;
  std::memcpy(&info, bytes.data() + sizeof(BITMAPFILEHEADER), sizeof(info));
  decoded->width = info.biWidth;
  decoded->height = info.biHeight;
  const size_t row = static_cast<size_t>(info.biWidth) * 3, fileRow = (row + 3) / 4 * 4;
  for (LONG y = 0; y < info.biHeight; ++y) {
    const unsigned char* start = bytes.data() + kBitmapHeadersSize + fileRow * y;
    decoded->bgr.insert(decoded->bgr.end(), start, start + row);
  }
  return true;
}

#ifdef _WIN32
constexpr bool kWebpAvailable = false;  // Windows brings no WebP encoder of its own
// Wine's JPEG encoder takes the ImageQuality option and encodes at one quality whatever it says.
constexpr bool kQualityShows = false;
#else
constexpr bool kWebpAvailable = true;
constexpr bool kQualityShows = true;
#endif

TEST(PictureFormats, TheExtensionOrNameChoosesTheRowInAnyCase) {
  const struct {
    const char* name;
    const char* format;  // null: none
  } byFile[] = {
      {"a.bmp", "bmp"},        {"a.BMP", "bmp"},   {"dir/a.Png", "png"}, {"a.bmp.png", "png"},
      {"a.png.bmp", "bmp"},    {"a.jpg", "jpg"},   {"a.JPEG", "jpg"},    {"x/y.webp", "webp"},
      {"a.gif", nullptr},      {"png", nullptr},   {"a.png/b", nullptr}, {"a.bmpx", nullptr},
      {"dir.png\\b", nullptr}, {"a.jpe", nullptr}, {"", nullptr},
  };
  for (const auto& c : byFile) {
    const PictureFormat* format = PictureFormatOf(c.name);
    EXPECT_EQ(format ? format->name : "none", std::string(c.format ? c.format : "none")) << c.name;
  }
  for (const char* name : {"bmp", "PNG", "jpg", "jpeg", "webp"})
    EXPECT_NE(PictureFormatNamed(name), nullptr) << name;
  for (const char* name : {"", ".png", "gif", "jp"}) EXPECT_EQ(PictureFormatNamed(name), nullptr) << name;
  EXPECT_EQ(PictureFormatNamed("jpeg"), PictureFormatOf("a.jpg"));
  EXPECT_EQ(PictureFormatOf("a.jpg")->defaultQuality, 90);
  EXPECT_EQ(PictureFormatOf("a.webp")->defaultQuality, 80);
  EXPECT_FALSE(PictureFormatOf("a.png")->Lossy());

  EXPECT_EQ(CheckPictureFileName("shot.JPEG"), std::nullopt);
  EXPECT_EQ(CheckPictureFileName("shot.gif"),
            "cannot write shot.gif: unknown picture format '.gif' (use .bmp, .png, .jpg or .webp)");
  EXPECT_EQ(CheckPictureFileName("shot"),
            "cannot write shot: no picture format in its name (use .bmp, .png, .jpg or .webp)");
}

// Each format's file decodes back to the picture: exactly for the lossless ones, within a small mean
// difference for the lossy ones; at widths that leave every kind of row tail.
TEST(PictureFile, EachFormatDecodesBackToThePicture) {
  TempFolder folder;
  const struct {
    const char* extension;
    double meanDifference;  // 0: exact
  } formats[] = {{".bmp", 0}, {".png", 0}, {".jpg", 2.5}, {".jpeg", 2.5}, {".webp", 3.5}};
  for (const auto& format : formats) {
    if (std::string(format.extension) == ".webp" && !kWebpAvailable) continue;
    for (const auto& [width, height] : {std::pair<LONG, LONG>{1, 1}, {3, 2}, {17, 9}, {322, 41}}) {
      SCOPED_TRACE(std::string(format.extension) + " " + std::to_string(width) + "x" +
                   std::to_string(height));
      SmoothPicture picture(width, height);
      const std::string name = folder.file("p" + std::to_string(width) + format.extension);
      std::string error;
      ASSERT_EQ(WritePictureFile(picture.record, name, {}, &error), FileOutcome::Written) << error;
      DecodedPicture decoded;
      ASSERT_TRUE(Decode(name, &decoded, &error)) << error;
      EXPECT_EQ(decoded.width, width);
      EXPECT_EQ(decoded.height, height);
      if (format.meanDifference == 0) {
        EXPECT_EQ(decoded.bgr, picture.pixels);
      } else {
        EXPECT_LE(MeanDifference(decoded.bgr, picture.pixels), format.meanDifference);
      }
    }
  }
}

TEST(PictureFile, BmpIsTheModulesBitmapFile) {
  TempFolder folder;
  Picture picture(322, 4);
  std::string error;
  ASSERT_EQ(WritePictureFile(picture.record, folder.file("p.Bmp"), {}, &error), FileOutcome::Written)
      << error;
  std::vector<BYTE> expected;
  ASSERT_EQ(BuildBitmapFile(picture.record, &expected), S_OK);
  EXPECT_EQ(ReadFileBytes(folder.file("p.Bmp")), expected);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"p.Bmp"});  // no temporary file stays behind
}

// The quality reaches the lossy encoders: a noisy picture shrinks at a low one; no quality is the
// format's default.
TEST(PictureFile, TheQualityReachesTheLossyEncoders) {
  TempFolder folder;
  Picture picture(96, 64);
  for (const char* extension : {".jpg", ".webp"}) {
    if (std::string(extension) == ".webp" && !kWebpAvailable) continue;
    SCOPED_TRACE(extension);
    const PictureFormat& format = *PictureFormatOf(extension);
    auto size = [&](int quality) {
      const std::string name = folder.file("q" + std::to_string(quality) + extension);
      std::string error;
      EXPECT_EQ(WritePictureFile(picture.record, name, {quality}, &error), FileOutcome::Written) << error;
      return ReadFileBytes(name);
    };
    EXPECT_EQ(size(0), size(format.defaultQuality));
    if (kQualityShows) {
      EXPECT_LT(size(10).size() * 2, size(95).size());
    }
  }
}

TEST(PictureFile, AnExistingFileIsReplacedWholeOrKept) {
  TempFolder folder;
  std::vector<std::string> names;
  for (const PictureFormat& format : PictureFormats()) {
    if (std::string(format.name) == "webp" && !kWebpAvailable) continue;
    const std::string name = std::string("again") + format.extensions[0];
    SCOPED_TRACE(name);
    names.push_back(name);
    SmoothPicture large(64, 64);
    SmoothPicture small(2, 2);
    std::string error;
    ASSERT_EQ(WritePictureFile(large.record, folder.file(name), {}, &error), FileOutcome::Written) << error;
    const std::vector<unsigned char> first = ReadFileBytes(folder.file(name));
    EXPECT_EQ(WritePictureFile(small.record, folder.file(name), {0, ExistingFile::Keep}, &error),
              FileOutcome::Kept);
    EXPECT_EQ(ReadFileBytes(folder.file(name)), first);
    ASSERT_EQ(WritePictureFile(small.record, folder.file(name), {}, &error), FileOutcome::Written) << error;
    DecodedPicture decoded;
    ASSERT_TRUE(Decode(folder.file(name), &decoded, &error)) << error;
    EXPECT_EQ(decoded.width, 2);
    EXPECT_LE(MeanDifference(decoded.bgr, small.pixels), 4.0);
    EXPECT_EQ(WritePictureFile(small.record, folder.file("new-" + name), {0, ExistingFile::Keep}, &error),
              FileOutcome::Written);
    names.push_back("new-" + name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder.entries(), names);
}

// A file that appears after the check, while the picture is encoded, is kept too: the final move
// never takes an existing name.
TEST(PictureFile, TheMoveOfAKeptNameNeverReplaces) {
  TempFolder folder;
  const std::string name = folder.file("late.png");
  testing::WriteFileBytes(name, {1, 2, 3});
  std::string error;
  EXPECT_EQ(WriteFileThroughTemporary(name, {9, 9}, ExistingFile::Keep, &error), FileOutcome::Kept);
  EXPECT_EQ(ReadFileBytes(name), (std::vector<unsigned char>{1, 2, 3}));
  EXPECT_EQ(WriteFileThroughTemporary(name, {9, 9}, ExistingFile::Replace, &error), FileOutcome::Written);
  EXPECT_EQ(ReadFileBytes(name), (std::vector<unsigned char>{9, 9}));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"late.png"});
}

TEST(PictureFile, FailuresSayWhyAndLeaveNoFile) {
  TempFolder folder;
  Picture picture(4, 4);
  const std::string missing = folder.file("missing");
  std::vector<std::pair<std::string, std::string>> cases = {
      {folder.file("a.gif"), "cannot write " + folder.file("a.gif") +
                                 ": unknown picture format '.gif' (use .bmp, .png, .jpg or .webp)"},
  };
  for (const PictureFormat& format : PictureFormats()) {
    const std::string name = missing + "/a" + format.extensions[0];
    cases.push_back({name, "cannot write " + name + ": the folder does not exist (0x80070003)"});
  }
  if (!kWebpAvailable) {
    cases.push_back({folder.file("a.webp"), "cannot write " + folder.file("a.webp") +
                                                ": WebP pictures are not available on this system"});
  }
  for (const auto& [name, message] : cases) {
    if (name.ends_with("missing/a.webp") && !kWebpAvailable) continue;
    std::string error;
    EXPECT_EQ(WritePictureFile(picture.record, name, {}, &error), FileOutcome::Failed) << name;
    EXPECT_EQ(error, message);
  }
  EXPECT_TRUE(folder.entries().empty());

  // A folder in the picture's place: the picture is made, but cannot take the folder's place.
  std::filesystem::create_directory(folder.file("taken.png"));
  std::string error;
  EXPECT_EQ(WritePictureFile(picture.record, folder.file("taken.png"), {}, &error), FileOutcome::Failed);
  EXPECT_EQ(error, "cannot write " + folder.file("taken.png") + ": a folder has that name");
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken.png")));
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"taken.png"});
}

TEST(PictureFile, AFailedWriteKeepsTheOldFile) {
  TempFolder folder;
  Picture picture(4, 4);
  BITMAP noPixels = picture.record;
  noPixels.bmBits = nullptr;
  std::vector<std::string> names;
  for (const PictureFormat& format : PictureFormats()) {
    if (std::string(format.name) == "webp" && !kWebpAvailable) continue;
    const std::string name = std::string("old") + format.extensions[0];
    SCOPED_TRACE(name);
    names.push_back(name);
    std::string error;
    ASSERT_EQ(WritePictureFile(picture.record, folder.file(name), {}, &error), FileOutcome::Written) << error;
    const std::vector<unsigned char> before = ReadFileBytes(folder.file(name));
    EXPECT_EQ(WritePictureFile(noPixels, folder.file(name), {}, &error), FileOutcome::Failed);
    EXPECT_EQ(error, "cannot write " + folder.file(name) + ": there is no picture");
    EXPECT_EQ(ReadFileBytes(folder.file(name)), before);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(folder.entries(), names);
}

#ifndef _WIN32

// Pixel memory between two pages that cannot be touched: an encoder that reads a byte before the
// picture's first row or after its last one faults at once, where ASan cannot see into the library.
class GuardedPixels {
 public:
  // The picture's bytes end at the guard page after them (atEnd) or start at the one before them.
  GuardedPixels(const std::vector<BYTE>& pixels, bool atEnd) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t inner = (pixels.size() + page - 1) / page * page;
    m_size = inner + 2 * page;
    void* mapped = mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(mapped, MAP_FAILED);
    m_base = static_cast<BYTE*>(mapped);
    mprotect(m_base, page, PROT_NONE);
    mprotect(m_base + page + inner, page, PROT_NONE);
    m_bits = atEnd ? m_base + page + inner - pixels.size() : m_base + page;
    std::copy(pixels.begin(), pixels.end(), m_bits);
  }
  ~GuardedPixels() { munmap(m_base, m_size); }
  GuardedPixels(const GuardedPixels&) = delete;
  GuardedPixels& operator=(const GuardedPixels&) = delete;
  BYTE* bits() const { return m_bits; }

 private:
  BYTE* m_base = nullptr;
  BYTE* m_bits = nullptr;
  size_t m_size = 0;
};

TEST(PictureFile, EncodersReadNoByteOutsideThePicture) {
  for (const PictureFormat& format : PictureFormats()) {
    for (LONG width : {1, 2, 3, 5, 15, 16, 17, 33, 1001}) {
      for (bool atEnd : {true, false}) {
        SCOPED_TRACE(std::string(format.name) + " width " + std::to_string(width) +
                     (atEnd ? " at the end" : " at the start"));
        SmoothPicture picture(width, 7);
        GuardedPixels guarded(picture.pixels, atEnd);
        BITMAP record = picture.record;
        record.bmBits = guarded.bits();
        std::vector<BYTE> bytes;
        std::string error;
        EXPECT_TRUE(format.encode(record, 75, &bytes, &error)) << error;
        EXPECT_FALSE(bytes.empty());
      }
    }
  }
}

#endif

}  // namespace
}  // namespace znsshot::image

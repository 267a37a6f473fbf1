// display_test.cpp: the FFmpeg source's pictures as a viewer sees them: colours from the stream's
// own matrix and range, turned upright, deinterlaced and tone mapped, with ffmpeg as the reference.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ffmpeg_tool.h"
#include "host/sources/ffmpeg_source.h"
#include "host/temp_folder.h"
#include "host/video_file_writer.h"

namespace znsshot::sources {
namespace {

using Bytes = std::vector<uint8_t>;

// Frame `index` of the file as the source gives it.
Bytes SourcePicture(const std::string& path, const ViewOptions& view, int index, int32_t* width = nullptr,
                    int32_t* height = nullptr) {
  std::string error;
  std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, view, &error);
  EXPECT_TRUE(source) << error;
  if (!source) return {};
  Bytes frame(source->FrameBytes());
  SourceFrame times;
  for (int i = 0; i <= index; ++i) {
    if (source->ReadNextFrame(frame.data(), frame.size(), &times, &error) != ReadResult::Frame) {
      ADD_FAILURE() << "frame " << i << ": " << error;
      return {};
    }
  }
  if (width != nullptr) *width = source->Width();
  if (height != nullptr) *height = source->Height();
  return frame;
}

struct Rgb {
  int r, g, b;
};

// The colour of pixel (x, y) of a YUY2 picture in BT.601 limited range, the filter's own conversion.
Rgb ColourAt(const Bytes& yuy2, int32_t width, int32_t x, int32_t y) {
  const uint8_t* pair = &yuy2[(static_cast<size_t>(y) * width + (x & ~1)) * 2];
  const double luma = 1.164 * (pair[(x & 1) * 2] - 16), u = pair[1] - 128.0, v = pair[3] - 128.0;
  const auto level = [](double value) {
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 255.0)));
  };
  return {level(luma + 1.596 * v), level(luma - 0.392 * u - 0.813 * v), level(luma + 2.017 * u)};
}

// Four upright stripes of known colours, made in RGB and stored as each case says.
struct ColourCase {
  const char* name;
  int width, height;
  std::vector<std::string> encode;  // the conversion from RGB, the encoder, its tags
  const char* file;
};

void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << c.name;
}

class ColourTest : public ::testing::TestWithParam<ColourCase> {};

constexpr Rgb kStripes[] = {{255, 0, 0}, {0, 128, 128}, {60, 60, 60}, {255, 255, 255}};

TEST_P(ColourTest, GivesTheColoursTheFileWasMadeFrom) {
  const ColourCase& c = GetParam();
  testing::TempFolder folder;
  const std::string stripe = "s=" + std::to_string(c.width / 4) + "x" + std::to_string(c.height) + ":d=0.2";
  std::string graph;
  for (int i = 0; i < 4; ++i) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "0x%02X%02X%02X", kStripes[i].r, kStripes[i].g, kStripes[i].b);
    graph += "color=c=" + std::string(colour) + ":" + stripe + "[s" + std::to_string(i) + "];";
  }
  graph += "[s0][s1][s2][s3]hstack=4,format=rgb24," + c.encode[0];
  std::vector<std::string> arguments = {"-filter_complex", graph};
  arguments.insert(arguments.end(), c.encode.begin() + 1, c.encode.end());
  const std::string path = folder.file(c.file);
  arguments.push_back(path);
  std::string error;
  ASSERT_TRUE(testing::RunFfmpeg(arguments, folder.path().string(), &error)) << error;

  int32_t width = 0, height = 0;
  const Bytes picture = SourcePicture(path, {}, 0, &width, &height);
  ASSERT_EQ(width, c.width);
  for (int i = 0; i < 4; ++i) {
    const Rgb got = ColourAt(picture, width, c.width / 8 + i * c.width / 4, height / 2);
    SCOPED_TRACE("stripe " + std::to_string(i) + " came out as " + std::to_string(got.r) + "," +
                 std::to_string(got.g) + "," + std::to_string(got.b));
    EXPECT_NEAR(got.r, kStripes[i].r, 4);
    EXPECT_NEAR(got.g, kStripes[i].g, 4);
    EXPECT_NEAR(got.b, kStripes[i].b, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ColourTest,
    ::testing::Values(
        ColourCase{"Bt709Limited",
                   320,
                   240,
                   {"scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "ffv1", "-colorspace",
                    "bt709", "-color_range", "tv", "-color_primaries", "bt709", "-color_trc", "bt709"},
                   "bt709.mkv"},
        ColourCase{"Bt709Full444",
                   320,
                   240,
                   {"scale=out_color_matrix=bt709:out_range=pc,format=yuv444p", "-c:v", "ffv1", "-colorspace",
                    "bt709", "-color_range", "pc"},
                   "full444.mkv"},
        ColourCase{"Bt601Full",
                   320,
                   240,
                   {"scale=out_color_matrix=bt601:out_range=pc,format=yuv420p", "-c:v", "ffv1", "-colorspace",
                    "bt470bg", "-color_range", "pc"},
                   "full.mkv"},
        ColourCase{
            "MjpegFullRange", 320, 240, {"format=yuvj420p", "-c:v", "mjpeg", "-q:v", "1"}, "mjpeg.avi"},
        ColourCase{"UntaggedHd",
                   1280,
                   720,
                   {"scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-c:v", "ffv1"},
                   "hd.mkv"},
        ColourCase{"UntaggedSd",
                   320,
                   240,
                   {"scale=out_color_matrix=bt601:out_range=tv,format=yuv420p", "-c:v", "ffv1"},
                   "sd.mkv"},
        ColourCase{"Rgb", 320, 240, {"format=gbrp", "-c:v", "ffv1"}, "rgb.mkv"}),
    [](const auto& info) { return std::string(info.param.name); });

// An odd width loses its last column; the rest stays where it was rather than being squeezed in.
TEST(DisplayShape, AnOddWidthIsCroppedByItsLastColumn) {
  testing::TempFolder folder;
  const std::string path = folder.file("odd.mkv");
  std::string error;
  ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i",
                                  "color=black:s=161x16:d=0.1,drawbox=x=150:y=0:w=1:h=16:color=white:t=fill,"
                                  "format=yuv444p",
                                  "-c:v", "ffv1", path},
                                 folder.path().string(), &error))
      << error;
  int32_t width = 0, height = 0;
  const Bytes picture = SourcePicture(path, {}, 0, &width, &height);
  ASSERT_EQ(width, 160);
  ASSERT_EQ(height, 16);
  const auto luma = [&](int32_t x) { return picture[(8 * width + x) * 2]; };
  EXPECT_GT(luma(150), 200);
  EXPECT_LT(luma(149), 40);
  EXPECT_LT(luma(151), 40);
}

// The reference decoder's first frame of `path` in YUY2, with its own options before the input.
Bytes ReferencePicture(const std::string& path, const std::vector<std::string>& inputOptions,
                       const std::string& filters, const char* pixels, const testing::TempFolder& folder) {
  const std::string raw = folder.file("reference.raw");
  std::vector<std::string> arguments = inputOptions;
  arguments.insert(arguments.end(), {"-i", path, "-frames:v", "1"});
  if (!filters.empty()) arguments.insert(arguments.end(), {"-vf", filters});
  arguments.insert(arguments.end(), {"-f", "rawvideo", "-pix_fmt", pixels, raw});
  std::string error;
  EXPECT_TRUE(testing::RunFfmpeg(arguments, folder.path().string(), &error)) << error;
  const std::vector<unsigned char> bytes = testing::ReadFileBytes(raw);
  return Bytes(bytes.begin(), bytes.end());
}

double MeanDifference(const Bytes& a, const Bytes& b) {
  if (a.size() != b.size() || a.empty()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(a[i] - b[i]);
  return sum / static_cast<double>(a.size());
}

// A phone's video stored sideways or upside down with a display matrix: the reference decoder turns it,
// and so do we; --no-autorotate keeps it as stored, as the reference's -noautorotate does.
TEST(DisplayRotation, MatchesTheReferenceDecodersTurnedPicture) {
  testing::TempFolder folder;
  for (int rotation : {90, 180, 270}) {
    SCOPED_TRACE(std::to_string(rotation) + " degrees");
    const std::string path = folder.file("turned" + std::to_string(rotation) + ".mp4");
    testing::VideoFormat format{"mpeg4", "mp4", AV_PIX_FMT_YUV420P, 160, 96, 3, {30, 1}, 1};
    format.rotation = rotation;
    std::string error;
    ASSERT_TRUE(testing::WritePatternVideo(path, format, &error)) << error;
    for (bool autorotate : {true, false}) {
      SCOPED_TRACE(autorotate ? "turned" : "as stored");
      const std::vector<std::string> option =
          autorotate ? std::vector<std::string>{} : std::vector<std::string>{"-noautorotate"};
      int32_t width = 0, height = 0;
      ViewOptions view;
      view.autorotate = autorotate;
      const Bytes ours = SourcePicture(path, view, 0, &width, &height);
      const bool sideways = autorotate && rotation != 180;
      EXPECT_EQ(width, sideways ? 96 : 160);
      EXPECT_EQ(height, sideways ? 160 : 96);
      const Bytes theirs = ReferencePicture(path, option, "", "yuyv422", folder);
      EXPECT_LT(MeanDifference(ours, theirs), 2.0);
      std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, view, &error);
      ASSERT_TRUE(source) << error;
      EXPECT_EQ(source->Facts().rotation, rotation);
      EXPECT_EQ(source->Facts().displayWidth, width);
    }
  }
}

// Mean over a luma picture of how far each row is from the mean of its neighbours: a comb shows
// as alternate rows far apart.
double Combing(const Bytes& yuy2, int32_t width, int32_t height) {
  double sum = 0;
  for (int32_t y = 1; y + 1 < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      const auto luma = [&](int32_t row) { return static_cast<double>(yuy2[(row * width + x) * 2]); };
      sum += std::fabs(luma(y) - (luma(y - 1) + luma(y + 1)) / 2);
    }
  }
  return sum / (static_cast<double>(width) * (height - 2));
}

// A white bar moving sideways fast, woven into interlaced frames from 50 progressive pictures a
// second; flagged in the frames (MPEG-2) or only by the container (FFV1 in Matroska).
TEST(DisplayInterlace, AFlaggedInterlacedFileShowsNoCombing) {
  testing::TempFolder folder;
  const std::string moving =
      "color=black:s=160x120:r=50:d=0.4[b];color=white:s=40x120:r=50:d=0.4[w];"
      "[b][w]overlay=x='mod(n*6,120)':y=0,interlace=scan=tff,format=yuv420p";
  const struct {
    const char* file;
    std::vector<std::string> encode;
  } cases[] = {{"woven.mpg", {"-c:v", "mpeg2video", "-q:v", "1", "-flags", "+ilme+ildct", "-top", "1"}},
               {"woven.mkv", {"-c:v", "ffv1", "-field_order", "tt"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.file(c.file);
    std::vector<std::string> arguments = {"-filter_complex", moving};
    arguments.insert(arguments.end(), c.encode.begin(), c.encode.end());
    arguments.push_back(path);
    std::string error;
    ASSERT_TRUE(testing::RunFfmpeg(arguments, folder.path().string(), &error)) << error;
    ViewOptions woven;
    woven.deinterlace = Deinterlace::Off;
    const double combed = Combing(SourcePicture(path, woven, 5), 160, 120);
    const double shown = Combing(SourcePicture(path, {}, 5), 160, 120);
    // The bar's edges are upright: a progressive picture of it has no row-to-row difference at all.
    EXPECT_GT(combed, 5.0) << "the file is not combed";
    EXPECT_LT(shown, combed / 4) << "combed " << combed << ", shown " << shown;
    // One picture for each frame, all of them, at the times the frames have without the deinterlacer.
    const auto timesOf = [&](const ViewOptions& view, bool* deinterlaced) {
      std::vector<std::pair<int64_t, int64_t>> all;
      std::unique_ptr<FfmpegSource> source = FfmpegSource::Open(path, view, &error);
      EXPECT_TRUE(source) << error;
      if (!source) return all;
      *deinterlaced = source->Facts().deinterlaced;
      Bytes frame(source->FrameBytes());
      SourceFrame times;
      while (source->ReadNextFrame(frame.data(), frame.size(), &times, &error) == ReadResult::Frame) {
        all.emplace_back(times.start, times.stop);
      }
      return all;
    };
    bool deinterlaced = false, wovenDeinterlaced = true;
    const auto shownTimes = timesOf({}, &deinterlaced);
    EXPECT_TRUE(deinterlaced);
    EXPECT_EQ(shownTimes.size(), 10u) << error;
    EXPECT_EQ(shownTimes, timesOf(woven, &wovenDeinterlaced));
    EXPECT_FALSE(wovenDeinterlaced);
  }
}

double MeanLuma(const Bytes& yuy2) {
  double sum = 0;
  for (size_t i = 0; i < yuy2.size(); i += 2) sum += yuy2[i];
  return sum / static_cast<double>(yuy2.size() / 2);
}

// A 10-bit HDR file (PQ, and HLG) of a picture brighter than SDR white: tone mapped, its mean level
// is the reference tone mapping's; shown as stored it is washed out.
TEST(DisplayToneMapping, AnHdrFilesMeanLevelIsTheToneMappedReferences) {
  testing::TempFolder folder;
  for (const char* transfer : {"smpte2084", "arib-std-b67"}) {
    SCOPED_TRACE(transfer);
    const std::string path = folder.file(std::string(transfer) + ".mkv");
    std::string error;
    ASSERT_TRUE(testing::RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:d=0.2", "-vf",
                                    "zscale=tin=709:pin=709:min=709:rin=limited:t=" + std::string(transfer) +
                                        ":p=2020:m=2020_ncl:r=limited:npl=1000,format=yuv420p10le",
                                    "-c:v", "ffv1", "-color_trc", transfer, "-color_primaries", "bt2020",
                                    "-colorspace", "bt2020nc", "-color_range", "tv", path},
                                   folder.path().string(), &error))
        << error;
    const Bytes reference = ReferencePicture(
        path, {},
        "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
        "zscale=t=bt709:m=bt709:r=tv",
        "yuyv422", folder);
    const double expected = MeanLuma(reference);
    const double mapped = MeanLuma(SourcePicture(path, {}, 0));
    ViewOptions stored;
    stored.tonemap = false;
    const double washedOut = MeanLuma(SourcePicture(path, stored, 0));
    EXPECT_NEAR(mapped, expected, 4.0) << "shown as stored: " << washedOut;
    EXPECT_GT(std::fabs(washedOut - expected), 15.0) << "the reference cannot tell tone mapping apart";
  }
}

}  // namespace
}  // namespace znsshot::sources

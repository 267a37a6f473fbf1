// video_type_facts.cpp: the video-info words of the second layout turned into what `info` tells.
#include "host/graph/video_type_facts.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <numeric>

#include "baseclasses/video_info.h"
#include "platform/guid_text.h"

namespace znsshot::graph {
namespace {

// Subtypes that are not a FourCC in the standard base.
const struct {
  // IsRgb takes presence in this table as proof of RGB, so an entry for any other kind of subtype
  // would have its colour reported as "none (RGB)".
  const GUID* subtype;
  const char* name;
} kSubtypeNames[] = {
    {&MEDIASUBTYPE_RGB24, "RGB24"},   {&MEDIASUBTYPE_RGB32, "RGB32"}, {&MEDIASUBTYPE_RGB555, "RGB555"},
    {&MEDIASUBTYPE_RGB565, "RGB565"}, {&MEDIASUBTYPE_RGB8, "RGB8"},   {&MEDIASUBTYPE_ARGB32, "ARGB32"},
};

// FourCC subtypes are {XXXXXXXX-0000-0010-8000-00AA00389B71}.
bool IsFourCcSubtype(const GUID& subtype) {
  // These are the fixed last eight bytes; Data1 is left unchecked because it holds the four
  // characters.
  static const BYTE kBase[8] = {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71};
  return subtype.Data2 == 0 && subtype.Data3 == 0x10 && std::equal(kBase, kBase + 8, subtype.Data4);
}

bool IsRgb(const GUID& subtype) {
  return std::any_of(std::begin(kSubtypeNames), std::end(kSubtypeNames),
                     [&](const auto& known) { return subtype == *known.subtype; });
}

// Lowest terms: 10,000,000 over 400,000 becomes 25/1. Only two zeros have a common divisor of 0,
// and they give a default Ratio instead of a division by zero.
sources::Ratio Reduced(int64_t num, int64_t den) {
  const int64_t common = std::gcd(num, den);
  return common > 0 ? sources::Ratio{num / common, den / common} : sources::Ratio{};
}

std::string FieldOrderWords(DWORD flags) {
  if ((flags & AMINTERLACE_IsInterlaced) == 0) return "progressive";
  // Field 1 holds the odd lines, counted from 1: the top field.
  std::string words =
      (flags & AMINTERLACE_Field1First) ? "interlaced, top field first" : "interlaced, bottom field first";
  if (flags & AMINTERLACE_1FieldPerSample) words += ", one field per sample";
  return words;
}

// Zero means the tag was left unset; another value without a name keeps its number, so matrix 4
// reads "unknown matrix value 4".
std::string Untold(const char* what, DWORD value) {
  return value == 0 ? "not tagged" : std::string("unknown ") + what + " value " + std::to_string(value);
}

std::string MatrixWords(DWORD value) {
  switch (value) {
    case 1:
      return "BT.709";
    case 2:
      return "BT.601";
    case 3:
      return "SMPTE 240M";
    default:
      return Untold("matrix", value);
  }
}

std::string RangeWords(DWORD value) {
  switch (value) {
    case 1:
      return "full (0-255)";
    case 2:
      return "limited (16-235)";
    case 3:
      return "48-208";
    default:
      return Untold("range", value);
  }
}

// 15 and 16 are Media Foundation's numbers for the HDR curves in the same enumeration.
std::string TransferWords(DWORD value) {
  // The tag value is the index, so the order of the names matters. Values 9 to 14 and those above
  // 16 end in Untold.
  static const char* const kNames[] = {"not tagged", "linear",     "gamma 1.8", "gamma 2.0", "gamma 2.2",
                                       "BT.709",     "SMPTE 240M", "sRGB",      "gamma 2.8"};
  if (value < std::size(kNames)) return kNames[value];
  if (value == 15) return "PQ (HDR)";
  if (value == 16) return "HLG (HDR)";
  return Untold("transfer", value);
}

constexpr const char* kNotTold = "not told by the system's decoder";

void DescribeColour(const AM_MEDIA_TYPE& type, const VIDEOINFOHEADER2& info, sources::VideoFacts* video) {
  // RGB is decided before the tags are read, so whatever an RGB type carries there is ignored.
  if (IsRgb(type.subtype)) {
    video->matrix = "none (RGB)";
    video->range = video->transfer = kNotTold;
    return;
  }
  const VideoColourTags tags = ReadColourTags(info);
  // No tags at all reads differently from tags that are present but zero, which come out as "not
  // tagged".
  if (!tags.present) {
    video->matrix = video->range = video->transfer = kNotTold;
    return;
  }
  video->matrix = MatrixWords(tags.matrix);
  video->range = RangeWords(tags.range);
  video->transfer = TransferWords(tags.transfer);
}

}  // namespace

std::optional<VideoTypeFacts> ReadVideoTypeFacts(const AM_MEDIA_TYPE& type) {
  VIDEOINFOHEADER2 info;
  if (type.majortype != MEDIATYPE_Video || !ReadVideoInfoBlock(type, &info)) return std::nullopt;
  const LONG width = info.bmiHeader.biWidth, height = info.bmiHeader.biHeight;
  // A negative height only marks the row order and is accepted, its sign dropped below. The
  // smallest LONG has no positive counterpart, so it must be refused before std::abs.
  if (width <= 0 || height == 0 || height == std::numeric_limits<LONG>::min()) return std::nullopt;
  VideoTypeFacts facts;
  facts.width = width;
  facts.height = std::abs(height);
  // A negative duration becomes 0, the value for "does not say", and so also leaves the frame rate
  // unset.
  facts.frameDuration = std::max<REFERENCE_TIME>(0, info.AvgTimePerFrame);
  sources::VideoFacts& video = facts.video;
  video.pixelFormat = MediaSubtypeName(type.subtype);
  video.storedWidth = facts.width;
  video.storedHeight = facts.height;
  video.displayWidth = facts.width;
  video.displayHeight = facts.height;
  // The picture's aspect widens or narrows it at its stored height, as a sample aspect does.
  const int64_t aspectX = info.dwPictAspectRatioX, aspectY = info.dwPictAspectRatioY;
  // Without both aspect numbers the display size stays the stored size set above.
  if (aspectX > 0 && aspectY > 0) {
    // Half the divisor is added to round to the nearest pixel. For 720x576 at 16:9 this is (9216 +
    // 4) / 9 = 1024, and the sample aspect is 9216:6480, reduced to 64:45. The 64-bit aspects keep
    // the products from overflowing 32 bits.
    const int64_t shown = (facts.height * aspectX + aspectY / 2) / aspectY;
    // A width that rounds to 0 or does not fit leaves both the display width and the sample aspect
    // untouched, so they never disagree.
    if (shown > 0 && shown <= std::numeric_limits<int32_t>::max()) {
      video.displayWidth = static_cast<int32_t>(shown);
      video.sampleAspect = Reduced(aspectX * facts.height, aspectY * facts.width);
    }
  }
  video.rotationKnown = false;
  if (facts.frameDuration > 0) video.frameRate = Reduced(10'000'000, facts.frameDuration);
  video.fieldOrder = type.formattype == FORMAT_VideoInfo2 ? FieldOrderWords(info.dwInterlaceFlags) : kNotTold;
  DescribeColour(type, info, &video);
  return facts;
}

std::string MediaSubtypeName(const GUID& subtype) {
  for (const auto& known : kSubtypeNames) {
    if (subtype == *known.subtype) return known.name;
  }
  if (!IsFourCcSubtype(subtype)) return PlatformGuidToString(subtype);
  std::string name;
  // The first character sits in the lowest byte: 0x32595559 gives "YUY2".
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>((subtype.Data1 >> shift) & 0xff);
    // Bytes outside printable ASCII become '?', including those from 0x80 up, whether char is
    // signed or not.
    name += c >= 0x20 && c < 0x7f ? c : '?';
  }
  return name;
}

}  // namespace znsshot::graph

// converter_layout.cpp: plane offsets, strides and frame sizes of the converter's source formats.
#include "module/converter_layout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "baseclasses/video_info.h"
#include "platform/extra_guids.h"

namespace {

// Works out how a source frame lies in memory and which YUY2 type matches it. ReadConverterLayout
// checks a media type against this table, has PlanesOf fill in offsets, strides and sizes, then
// adjusts them for bottom-up RGB. The finished ConverterLayout is the only state passed on:
// Yuy2TypeOf builds the output type from it, and PictureIn applies its offsets to a sample's
// address.
const struct {
  const GUID* subtype;
  Yuy2Source format;
  WORD bitCount;
} kSourceFormats[] = {
    {&MEDIASUBTYPE_RGB24, Yuy2Source::RGB24, 24}, {&MEDIASUBTYPE_RGB32, Yuy2Source::RGB32, 32},
    {&MEDIASUBTYPE_UYVY, Yuy2Source::UYVY, 16},   {&MEDIASUBTYPE_NV12, Yuy2Source::NV12, 12},
    {&MEDIASUBTYPE_YV12, Yuy2Source::YV12, 12},   {&MEDIASUBTYPE_IYUV, Yuy2Source::I420, 12},
    {&MEDIASUBTYPE_I420, Yuy2Source::I420, 12},
};

constexpr int64_t kLongMax = std::numeric_limits<LONG>::max();
constexpr DWORD kFourccYUY2 = 0x32595559;  // 'Y' 'U' 'Y' '2'

// Planes and strides of a top-down width x height frame, from byte 0; false when a size overflows.
bool PlanesOf(Yuy2Source format, int64_t width, int64_t height, ConverterLayout* layout) {
  int64_t bytes = 0;
  switch (format) {
    case Yuy2Source::RGB24:
    case Yuy2Source::RGB32: {
      // Rounds each row up to a multiple of four bytes: an RGB24 row 6 pixels wide holds 18 bytes
      // and takes (144 + 31) / 32 * 4 = 20.
      const int64_t stride = (width * (format == Yuy2Source::RGB24 ? 24 : 32) + 31) / 32 * 4;  // DWORD rows
      // The clamps in this function only keep the casts in range; a clamped value never gets out,
      // because the total size is then too large as well and the check at the end fails.
      layout->strides[0] = static_cast<LONG>(std::min(stride, kLongMax));
      bytes = stride * height;
      break;
    }
    case Yuy2Source::UYVY:
      layout->strides[0] = static_cast<LONG>(std::min(width * 2, kLongMax));
      bytes = width * 2 * height;
      break;
    case Yuy2Source::NV12:
    case Yuy2Source::YV12:
    case Yuy2Source::I420: {
      const int64_t luma = width * height;
      // NV12 interleaves U and V in one plane with rows as long as luma's; the other two have
      // separate planes of half-width rows.
      const int64_t chromaStride = format == Yuy2Source::NV12 ? width : width / 2;
      layout->strides[0] = static_cast<LONG>(std::min(width, kLongMax));
      layout->strides[1] = layout->strides[2] = static_cast<LONG>(std::min(chromaStride, kLongMax));
      layout->planeOffsets[1] = static_cast<LONG>(std::min(luma, kLongMax));
      // For 640x480 I420, luma takes 307200 bytes and each chroma plane 76800, so the third plane
      // starts at 384000 and the frame ends at 460800. For NV12 this offset is the frame's end, as
      // there is no third plane.
      layout->planeOffsets[2] = static_cast<LONG>(std::min(luma + chromaStride * height / 2, kLongMax));
      bytes = luma + (format == Yuy2Source::NV12 ? luma / 2 : 2 * (chromaStride * height / 2));
      break;
    }
  }
  // The YUY2 size needs its own test: it takes 2 bytes a pixel where 4:2:0 takes 1.5, so a source
  // can fit while its output does not.
  if (bytes > kLongMax || width * 2 * height > kLongMax) return false;
  layout->sampleBytes = static_cast<LONG>(bytes);
  layout->yuy2Bytes = static_cast<LONG>(width * 2 * height);
  return true;
}

}  // namespace

bool ReadConverterLayout(const CMediaType& type, ConverterLayout* layout) {
  VIDEOINFOHEADER2 info;
  if (*type.Type() != MEDIATYPE_Video || !ReadVideoInfoBlock(type, &info)) return false;
  const BITMAPINFOHEADER& header = info.bmiHeader;
  // Filled in locally and copied out at the end, so a refused type leaves the caller's layout as
  // it was.
  ConverterLayout read;
  bool known = false;
  for (const auto& source : kSourceFormats) {
    if (*type.Subtype() == *source.subtype && header.biBitCount == source.bitCount) {
      read.format = source.format;
      known = true;
    }
  }
  // YUY2 shares one chroma pair between two pixels, hence the even width. The lowest LONG is
  // refused because std::abs cannot represent its positive value.
  if (!known || header.biWidth <= 0 || header.biWidth % 2 != 0 || header.biHeight == 0 ||
      header.biHeight == std::numeric_limits<LONG>::min()) {
    return false;
  }
  const bool fourTwoZero =
      read.format == Yuy2Source::NV12 || read.format == Yuy2Source::YV12 || read.format == Yuy2Source::I420;
  read.width = header.biWidth;
  read.height = std::abs(header.biHeight);
  if (fourTwoZero && read.height % 2 != 0) return false;
  if (!PlanesOf(read.format, read.width, read.height, &read)) return false;
  // A positive height is a bottom-up RGB picture; YUV frames are top row first whatever the sign.
  const bool bottomUp =
      (read.format == Yuy2Source::RGB24 || read.format == Yuy2Source::RGB32) && header.biHeight > 0;
  if (bottomUp) {
    // Needs the stride while it is still positive. A 4x3 RGB24 picture has stride 12, so the top
    // row is at 24 and stride -12 then reaches rows 12 and 0.
    read.planeOffsets[0] = read.strides[0] * (read.height - 1);
    read.strides[0] = -read.strides[0];
  }
  read.frameDuration = info.AvgTimePerFrame;
  // RGB has no matrix: it is encoded as BT.601 limited range from the start.
  const VideoColourTags tags = ReadColourTags(info);
  if (read.format != Yuy2Source::RGB24 && read.format != Yuy2Source::RGB32)
    read.colour = ColourChangeToBt601Limited(tags.LumaRed(), tags.LumaBlue(), tags.FullRange());
  *layout = read;
  return true;
}

HRESULT Yuy2TypeOf(const ConverterLayout& layout, CMediaType* type) {
  type->InitMediaType();
  type->SetType(&MEDIATYPE_Video);
  type->SetSubtype(&MEDIASUBTYPE_YUY2);
  type->SetFormatType(&FORMAT_VideoInfo);
  type->SetTemporalCompression(FALSE);
  type->SetSampleSize(static_cast<ULONG>(layout.yuy2Bytes));
  auto* format = reinterpret_cast<VIDEOINFOHEADER*>(type->AllocFormatBuffer(sizeof(VIDEOINFOHEADER)));
  if (format == nullptr) return E_OUTOFMEMORY;
  std::memset(format, 0, sizeof(VIDEOINFOHEADER));
  format->AvgTimePerFrame = layout.frameDuration;
  format->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  format->bmiHeader.biWidth = layout.width;
  format->bmiHeader.biHeight = layout.height;
  format->bmiHeader.biPlanes = 1;
  format->bmiHeader.biBitCount = 16;
  format->bmiHeader.biCompression = kFourccYUY2;
  format->bmiHeader.biSizeImage = static_cast<DWORD>(layout.yuy2Bytes);
  return S_OK;
}

// The planes point into the sample's own memory, so the picture is usable only while that buffer
// lives and holds at least sampleBytes.
Yuy2SourcePicture PictureIn(const ConverterLayout& layout, const BYTE* sample) {
  Yuy2SourcePicture picture;
  picture.format = layout.format;
  for (int i = 0; i < 3; ++i) {
    picture.planes[i] = sample + layout.planeOffsets[i];
    picture.strides[i] = layout.strides[i];
  }
  return picture;
}

// filter_fuzzer.cpp: ZNSShot between a source that offers any video type and pushes any samples,
// some carrying a type of their own, and a sink, with kept-frame pictures of any size asked for in
// between. Whatever is refused, nothing may be read or written past a buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/filter/filter_graph.h"

namespace {

using znsshot::test::FilterGraph;
using znsshot::test::SampleOptions;

// The input read from the front; zeros once it runs out.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Done() const { return m_used >= m_size; }
  uint8_t Byte() { return m_used < m_size ? m_data[m_used++] : 0; }
  int32_t Small(int32_t limit) { return Byte() % limit; }
  // Bytes for a frame: the rest of the input, repeated.
  std::vector<BYTE> Fill(size_t count) {
    std::vector<BYTE> bytes(count);
    for (size_t i = 0; i < count && m_size > 0; ++i) bytes[i] = m_data[(m_used + i) % m_size];
    return bytes;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_used = 0;
};

constexpr LONG kMaxWidth = 64;
constexpr LONG kMaxHeight = 48;
constexpr LONG kBufferBytes = kMaxWidth * kMaxHeight * 2 * 2;

RECT FuzzedRect(Reader& r) {
  return {r.Small(80) - 8, r.Small(64) - 8, r.Small(80) - 8, r.Small(64) - 8};
}

// Either video-info layout as the bytes of its format block.
template <typename VideoInfo>
std::vector<BYTE> VideoInfoBlock(const BITMAPINFOHEADER& header, RECT source, RECT target,
                                 REFERENCE_TIME frameTime) {
  VideoInfo vih = {};
  vih.rcSource = source, vih.rcTarget = target, vih.bmiHeader = header;
  vih.AvgTimePerFrame = frameTime;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&vih);
  return std::vector<BYTE>(bytes, bytes + sizeof(vih));
}

// A video type of YUY2, UYVY or another subtype, in either video-info layout or none, with sizes of
// either sign, source and target rectangles, and a format block that may stop short.
CMediaType FuzzedType(Reader& r) {
  const uint8_t shape = r.Byte();
  CMediaType type(&MEDIATYPE_Video);
  const GUID* subtypes[] = {&MEDIASUBTYPE_YUY2, &MEDIASUBTYPE_UYVY, &MEDIASUBTYPE_RGB24};
  type.SetSubtype(subtypes[shape % 3]);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = r.Small(kMaxWidth) + 1;
  header.biHeight = (r.Small(kMaxHeight) + 1) * (shape & 4 ? -1 : 1);
  header.biPlanes = 1;
  header.biBitCount = 16;
  header.biCompression = shape % 3 == 1 ? znsshot::test::kFourccUYVY : znsshot::test::kFourccYUY2;
  header.biSizeImage = shape & 8 ? r.Byte() : header.biWidth * 2 * std::abs(header.biHeight);
  const RECT source = FuzzedRect(r), target = FuzzedRect(r);

  const REFERENCE_TIME frameTime = r.Byte() * 10000;
  type.SetFormatType(shape & 16 ? &FORMAT_VideoInfo2 : &FORMAT_VideoInfo);
  std::vector<BYTE> block = shape & 16 ? VideoInfoBlock<VIDEOINFOHEADER2>(header, source, target, frameTime)
                                       : VideoInfoBlock<VIDEOINFOHEADER>(header, source, target, frameTime);
  if (shape & 32) block.resize(r.Small(static_cast<int32_t>(block.size())));
  if (!(shape & 64)) type.SetFormat(block.data(), static_cast<ULONG>(block.size()));
  type.SetSampleSize(std::min<ULONG>(header.biSizeImage, kBufferBytes));
  return type;
}

void PushSample(FilterGraph& graph, Reader& r, bool withType) {
  const CMediaType attached = withType ? FuzzedType(r) : CMediaType();
  SampleOptions options;
  options.timed = r.Byte() & 1;
  options.start = r.Small(100) * 100000;
  options.stop = options.start + r.Small(100) * 10000;
  options.length = r.Byte() & 1 ? -1 : r.Small(256) * 48;
  if (withType) options.attached = &attached;
  graph.source()->Push(r.Fill(kBufferBytes), options);
}

void AskForPictures(FilterGraph& graph, Reader& r) {
  const LONG width = r.Small(80) + 1, height = r.Small(60) + 1;
  std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 4);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  switch (r.Small(3)) {
    case 0:
      graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, width, height);
      break;
    case 1:
      graph.As<IZNSShot3>(IID_IZNSShot3)->SnapShot2(&bitmap, width, height, r.Small(100) * 100000);
      break;
    default:
      bitmap.bmWidth = width;
      bitmap.bmHeight = r.Byte() & 1 ? -height : height;
      bitmap.bmWidthBytes = width * 4;
      bitmap.bmBitsPixel = 32;
      graph.As<IZNSShot3>(IID_IZNSShot3)->SnapShot3(&bitmap, r.Small(100) * 100000);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r(data, size);
  FilterGraph graph;
  graph.sink()->Pin()->m_recordSamples = false;
  graph.source()->Pin()->m_buffers = {2, r.Byte() & 1 ? 0 : kBufferBytes, 1, 0};
  if (FAILED(graph.Connect(FuzzedType(r))) || FAILED(graph.Pause())) return 0;
  // Every sample is kept, so that the picture requests answer at once instead of waiting.
  graph.As<IZNSShot3>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE);
  for (int step = 0; step < 12 && !r.Done(); ++step) {
    switch (r.Small(4)) {
      case 0:
      case 1:
        PushSample(graph, r, false);
        break;
      case 2:
        PushSample(graph, r, true);
        break;
      default:
        AskForPictures(graph, r);
        break;
    }
  }
  return 0;
}

// avi_writer.cpp: a RIFF AVI writer for one uncompressed YUY2 video stream.
#include "support/avi_writer.h"

#include <fstream>

namespace znsshot::test {
namespace {

constexpr uint32_t FourCC(const char (&code)[5]) {
  return uint32_t(uint8_t(code[0])) | uint32_t(uint8_t(code[1])) << 8 | uint32_t(uint8_t(code[2])) << 16 |
         uint32_t(uint8_t(code[3])) << 24;
}

constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyFrame = 0x10;

// Little-endian RIFF output; a chunk's size is patched in when the chunk is closed.
class RiffBuilder {
 public:
  void Put32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) m_bytes.push_back(uint8_t(value >> shift));
  }
  void Put16(uint16_t value) {
    m_bytes.push_back(uint8_t(value));
    m_bytes.push_back(uint8_t(value >> 8));
  }
  void PutBytes(const std::vector<uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }

  // Opens a chunk (or a RIFF/LIST with its form type); returns where its size field sits.
  size_t Open(uint32_t id) {
    Put32(id);
    size_t sizeAt = m_bytes.size();
    Put32(0);
    return sizeAt;
  }
  size_t OpenList(uint32_t id, uint32_t type) {
    size_t sizeAt = Open(id);
    Put32(type);
    return sizeAt;
  }
  void Close(size_t sizeAt) {
    uint32_t size = uint32_t(m_bytes.size() - sizeAt - 4);
    for (int i = 0; i < 4; ++i) m_bytes[sizeAt + i] = uint8_t(size >> (8 * i));
    if (size & 1) m_bytes.push_back(0);  // chunks are padded to even lengths
  }
  size_t Position() const { return m_bytes.size(); }
  std::vector<uint8_t> Take() { return std::move(m_bytes); }

 private:
  std::vector<uint8_t> m_bytes;
};

void PutMainHeader(RiffBuilder& riff, const Yuy2Clip& clip, uint32_t frameBytes) {
  size_t avih = riff.Open(FourCC("avih"));
  riff.Put32(1000000 / clip.framesPerSecond);     // dwMicroSecPerFrame
  riff.Put32(frameBytes * clip.framesPerSecond);  // dwMaxBytesPerSec
  riff.Put32(0);                                  // dwPaddingGranularity
  riff.Put32(kAvifHasIndex);                      // dwFlags
  riff.Put32(uint32_t(clip.frames.size()));       // dwTotalFrames
  riff.Put32(0);                                  // dwInitialFrames
  riff.Put32(1);                                  // dwStreams
  riff.Put32(frameBytes);                         // dwSuggestedBufferSize
  riff.Put32(uint32_t(clip.width));
  riff.Put32(uint32_t(clip.height));
  for (int i = 0; i < 4; ++i) riff.Put32(0);  // dwReserved
  riff.Close(avih);
}

void PutStreamList(RiffBuilder& riff, const Yuy2Clip& clip, uint32_t frameBytes) {
  size_t strl = riff.OpenList(FourCC("LIST"), FourCC("strl"));

  size_t strh = riff.Open(FourCC("strh"));
  riff.Put32(FourCC("vids"));
  riff.Put32(FourCC("YUY2"));                // fccHandler
  riff.Put32(0);                             // dwFlags
  riff.Put16(0);                             // wPriority
  riff.Put16(0);                             // wLanguage
  riff.Put32(0);                             // dwInitialFrames
  riff.Put32(1);                             // dwScale
  riff.Put32(clip.framesPerSecond);          // dwRate: frames per second = rate / scale
  riff.Put32(0);                             // dwStart
  riff.Put32(uint32_t(clip.frames.size()));  // dwLength
  riff.Put32(frameBytes);                    // dwSuggestedBufferSize
  riff.Put32(0xFFFFFFFF);                    // dwQuality: default
  riff.Put32(0);                             // dwSampleSize: one frame per chunk
  riff.Put16(0);                             // rcFrame
  riff.Put16(0);
  riff.Put16(uint16_t(clip.width));
  riff.Put16(uint16_t(clip.height));
  riff.Close(strh);

  // BITMAPINFOHEADER; a positive height with a YUV FourCC still means top row first.
  size_t strf = riff.Open(FourCC("strf"));
  riff.Put32(40);
  riff.Put32(uint32_t(clip.width));
  riff.Put32(uint32_t(clip.height));
  riff.Put16(1);                              // biPlanes
  riff.Put16(16);                             // biBitCount
  riff.Put32(FourCC("YUY2"));                 // biCompression
  riff.Put32(frameBytes);                     // biSizeImage
  for (int i = 0; i < 4; ++i) riff.Put32(0);  // resolution and palette
  riff.Close(strf);

  riff.Close(strl);
}

}  // namespace

std::vector<uint8_t> BuildYuy2Avi(const Yuy2Clip& clip) {
  const uint32_t frameBytes = uint32_t(clip.width) * uint32_t(clip.height) * 2;
  RiffBuilder riff;
  size_t file = riff.OpenList(FourCC("RIFF"), FourCC("AVI "));

  size_t hdrl = riff.OpenList(FourCC("LIST"), FourCC("hdrl"));
  PutMainHeader(riff, clip, frameBytes);
  PutStreamList(riff, clip, frameBytes);
  riff.Close(hdrl);

  // idx1 offsets count from the 'movi' form type, as most writers do.
  size_t movi = riff.OpenList(FourCC("LIST"), FourCC("movi"));
  const size_t moviType = movi + 4;
  std::vector<uint32_t> offsets;
  for (const auto& frame : clip.frames) {
    offsets.push_back(uint32_t(riff.Position() - moviType));
    size_t chunk = riff.Open(FourCC("00db"));
    riff.PutBytes(frame);
    riff.Close(chunk);
  }
  riff.Close(movi);

  size_t idx1 = riff.Open(FourCC("idx1"));
  for (size_t i = 0; i < clip.frames.size(); ++i) {
    riff.Put32(FourCC("00db"));
    riff.Put32(kAviifKeyFrame);
    riff.Put32(offsets[i]);
    riff.Put32(uint32_t(clip.frames[i].size()));
  }
  riff.Close(idx1);

  riff.Close(file);
  return riff.Take();
}

bool WriteYuy2Avi(const std::string& path, const Yuy2Clip& clip) {
  std::vector<uint8_t> bytes = BuildYuy2Avi(clip);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out.flush());
}

}  // namespace znsshot::test

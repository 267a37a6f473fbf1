// raw_file_source.cpp: frames read by position from a raw packed file.
#include "host/sources/raw_file_source.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/utf8_path.h"

namespace znsshot::sources {
namespace {

// U Y0 V Y1 -> Y0 U Y1 V, in place.
void UyvyToYuy2(uint8_t* bytes, size_t count) {
  // Swaps the two bytes of each pair, which turns either order into the other.
  for (size_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

const char* OrderName(PackedOrder order) {
  return order == PackedOrder::Uyvy ? "UYVY" : "YUY2";
}

}  // namespace

std::unique_ptr<RawFileSource> RawFileSource::Open(const RawFileOptions& options, std::string* error) {
  // Two neighbouring pixels share one U and one V in four bytes, so an odd width has no packed
  // form.
  if (options.width <= 0 || options.height <= 0 || options.width % 2 != 0) {
    *error = "raw frames need a positive size with an even width";
    return nullptr;
  }
  std::error_code failure;
  const std::uintmax_t size = std::filesystem::file_size(Utf8Path(options.path), failure);
  if (failure) {
    *error = options.path + ": " + failure.message();
    return nullptr;
  }
  std::ifstream file(Utf8Path(options.path), std::ios::binary);
  if (!file) {
    *error = options.path + ": cannot be opened for reading";
    return nullptr;
  }
  // Widened before multiplying: 32768x32768 at 2 bytes a pixel is 2^31, too much for int32_t.
  const uint64_t frameBytes =
      static_cast<uint64_t>(options.width) * 2 * static_cast<uint64_t>(options.height);
  const std::string shape = std::to_string(options.width) + "x" + std::to_string(options.height) + " " +
                            OrderName(options.order) + " frame";
  // Zero would pass the remainder test below as a file of no frames.
  if (size == 0) {
    *error = options.path + ": the file is empty";
    return nullptr;
  }
  // For example, 640x480 frames take 614400 bytes, so a file of 1000000 bytes holds one frame and
  // 385600 bytes of a second, and is refused.
  if (size % frameBytes != 0) {
    *error = options.path + ": " + std::to_string(size) + " bytes is not a whole number of " + shape + "s (" +
             std::to_string(frameBytes) + " bytes each): the last frame is cut off after " +
             std::to_string(size % frameBytes) + " bytes; check --input-size";
    return nullptr;
  }
  // The constructor is private, out of std::make_unique's reach.
  return std::unique_ptr<RawFileSource>(
      new RawFileSource(options, static_cast<int64_t>(size / frameBytes), std::move(file)));
}

RawFileSource::RawFileSource(const RawFileOptions& options, int64_t frameCount, std::ifstream file)
    : IndexedSource(options.rate, frameCount), m_options(options), m_file(std::move(file)) {}

std::string RawFileSource::Description() const {
  return std::string("raw ") + OrderName(m_options.order) + " frames";
}

// Frames lie back to back with no header, so frame 3 at 640x480 starts at byte 1843200. Any index
// can be read in any order, since each call seeks first.
bool RawFileSource::ReadFrame(int64_t index, uint8_t* buffer, std::string* error) {
  const size_t bytes = FrameBytes();
  // A read that ran into the end of the file leaves the stream's fail state set, and seekg would
  // then do nothing.
  m_file.clear();
  m_file.seekg(static_cast<std::streamoff>(index) * static_cast<std::streamoff>(bytes));
  m_file.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(bytes));
  // A short read, as when the file has shrunk since it was opened, counts as a failure; the buffer
  // may then be partly written.
  if (m_file.gcount() != static_cast<std::streamsize>(bytes)) {
    *error = m_options.path + ": frame " + std::to_string(index) + " could not be read";
    return false;
  }
  if (m_options.order == PackedOrder::Uyvy) UyvyToYuy2(buffer, bytes);
  return true;
}

}  // namespace znsshot::sources

// bitmap_file.cpp: the 24-bit bitmap file layout and its writer.
#include "module/bitmap_file.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace znsshot {
namespace {

// Turns a 24-bit picture record into a bitmap file, either in a byte vector or on disk. Both
// routes compute the layout first, so bad dimensions are refused before the output is allocated or
// created, then emit the same 54 header bytes and the rows in memory order, each padded to a
// multiple of 4. They differ in the sink: one copies into a zero-filled vector, the other writes
// row by row through a single reused buffer.
static_assert(sizeof(BITMAPFILEHEADER) == 14 && sizeof(BITMAPINFOHEADER) == 40);

struct BitmapHeaders {
  BITMAPFILEHEADER file{};
  BITMAPINFOHEADER info{};
};

BitmapHeaders MakeHeaders(const BITMAP& picture, const BitmapFileLayout& layout) {
  BitmapHeaders headers;
  headers.file.bfType = 0x4D42;  // "BM"
  headers.file.bfSize = layout.fileSize;
  headers.file.bfOffBits = kBitmapHeadersSize;
  headers.info.biSize = sizeof(BITMAPINFOHEADER);
  headers.info.biWidth = picture.bmWidth;
  headers.info.biHeight = picture.bmHeight;  // positive: bottom row first, as the picture lies
  headers.info.biPlanes = picture.bmPlanes;
  headers.info.biBitCount = 24;
  headers.info.biCompression = BI_RGB;
  headers.info.biSizeImage = layout.imageSize;
  return headers;
}

// The headers as the file holds them: the file header's packing is the SDK's, so copy field
// blocks rather than trusting a struct's size on every compiler.
void PutHeaders(const BitmapHeaders& headers, BYTE* out) {
  std::memcpy(out, &headers.file, sizeof(headers.file));
  std::memcpy(out + sizeof(headers.file), &headers.info, sizeof(headers.info));
}

// Source rows are packed without padding, so a picture 5 pixels wide steps 15 bytes per row here
// but 16 in the file. row must lie between 0 and bmHeight - 1.
const BYTE* PictureRow(const BITMAP& picture, const BitmapFileLayout& layout, LONG row) {
  return static_cast<const BYTE*>(picture.bmBits) + static_cast<size_t>(row) * layout.pictureRowBytes;
}

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueFile = std::unique_ptr<void, HandleCloser>;

// Call it straight after the failure, before another system call replaces the error. A short write
// may leave no error set, and HRESULT_FROM_WIN32(0) would be S_OK, hence E_FAIL.
HRESULT LastErrorResult() {
  DWORD error = GetLastError();
  return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

bool WriteAll(HANDLE file, const void* bytes, DWORD count) {
  DWORD written = 0;
  return WriteFile(file, bytes, count, &written, nullptr) && written == count;
}

HRESULT WriteContents(HANDLE file, const BITMAP& picture, const BitmapFileLayout& layout) {
  BYTE headers[kBitmapHeadersSize];
  PutHeaders(MakeHeaders(picture, layout), headers);
  if (!WriteAll(file, headers, sizeof(headers))) return LastErrorResult();
  // The trailing () zeroes the buffer. The loop overwrites just the first pictureRowBytes, so the
  // padding bytes stay zero from row to row.
  std::unique_ptr<BYTE[]> row(new (std::nothrow) BYTE[layout.fileRowBytes]());
  if (!row) return E_OUTOFMEMORY;
  for (LONG y = 0; y < picture.bmHeight; ++y) {
    std::memcpy(row.get(), PictureRow(picture, layout, y), layout.pictureRowBytes);
    if (!WriteAll(file, row.get(), layout.fileRowBytes)) return LastErrorResult();
  }
  return S_OK;
}

}  // namespace

HRESULT ComputeBitmapFileLayout(const BITMAP& picture, BitmapFileLayout* layout) {
  if (layout == nullptr) return E_POINTER;
  *layout = {};
  if (picture.bmWidth <= 0 || picture.bmHeight <= 0) return E_INVALIDARG;
  if (picture.bmBits == nullptr) return E_POINTER;
  // 64-bit arithmetic: a LONG width times 3 times a LONG height cannot overflow it.
  const uint64_t pictureRow = static_cast<uint64_t>(picture.bmWidth) * 3;
  // Rounds up to a multiple of 4: width 5 gives 15, and 18 with its low two bits cleared is 16;
  // width 4 gives 12 and stays 12.
  const uint64_t fileRow = (pictureRow + 3) & ~uint64_t{3};
  const uint64_t image = fileRow * static_cast<uint64_t>(picture.bmHeight);
  const uint64_t file = image + kBitmapHeadersSize;
  // The file size is the largest of the four values, so this one test makes the casts below
  // lossless.
  if (file > UINT32_MAX) return E_INVALIDARG;
  layout->pictureRowBytes = static_cast<DWORD>(pictureRow);
  layout->fileRowBytes = static_cast<DWORD>(fileRow);
  layout->imageSize = static_cast<DWORD>(image);
  layout->fileSize = static_cast<DWORD>(file);
  return S_OK;
}

HRESULT BuildBitmapFile(const BITMAP& picture, std::vector<BYTE>* file) {
  if (file == nullptr) return E_POINTER;
  file->clear();
  BitmapFileLayout layout;
  HRESULT hr = ComputeBitmapFileLayout(picture, &layout);
  if (FAILED(hr)) return hr;
  try {
    file->assign(layout.fileSize, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  PutHeaders(MakeHeaders(picture, layout), file->data());
  BYTE* out = file->data() + kBitmapHeadersSize;
  for (LONG y = 0; y < picture.bmHeight; ++y, out += layout.fileRowBytes) {
    std::memcpy(out, PictureRow(picture, layout, y), layout.pictureRowBytes);
  }
  return S_OK;
}

HRESULT WriteBitmapFile(const BITMAP& picture, LPCSTR fileName) {
  if (fileName == nullptr) return E_POINTER;
  BitmapFileLayout layout;
  HRESULT hr = ComputeBitmapFileLayout(picture, &layout);
  if (FAILED(hr)) return hr;
  HANDLE handle = CreateFileA(fileName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrorResult();
  {
    // The inner block closes the handle before the delete below: the file was opened with share
    // mode 0, so deleting it while open would fail.
    UniqueFile file(handle);
    hr = WriteContents(handle, picture, layout);
  }
  if (FAILED(hr)) DeleteFileA(fileName);
  return hr;
}

}  // namespace znsshot

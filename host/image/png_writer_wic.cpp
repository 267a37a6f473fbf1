// png_writer_wic.cpp: PNG files through the Windows Imaging Component.
#include <wincodec.h>

#include <memory>
#include <vector>

#include "host/image/file_result.h"
#include "host/image/png_writer.h"

namespace znsshot::image {
namespace {

// Writes a 24-bit picture to a PNG file through the Windows Imaging Component. WritePngFile checks
// the picture, widens the path and starts COM for the thread. Encode then runs the factory,
// stream, encoder and frame chain and hands over the rows from last to first. Encode returns an
// HRESULT and leaves the name of the stage it reached in a string, from which WritePngFile builds
// the reason. The COM objects are released when Encode returns, before the COM scope in
// WritePngFile ends.
struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComObject = std::unique_ptr<T, ComReleaser>;

// COM for the calling thread while the writer works, unless the thread has it already.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // S_FALSE, for a thread already initialized in this mode, also counts as success and needs its
    // own CoUninitialize. RPC_E_CHANGED_MODE added no reference, so nothing is undone for it.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE: the thread is in a single-threaded apartment, which serves as well.
  HRESULT result() const { return result_ == RPC_E_CHANGED_MODE ? S_OK : result_; }

 private:
  HRESULT result_;
};

// Converts from the ANSI code page in two passes, the first only measuring. The length -1 includes
// the terminating null in the count, so "a.png" gives 6 and the result can be passed on as a C
// string.
bool WidePath(const std::string& path, std::vector<wchar_t>* wide) {
  int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (length <= 0) return false;
  wide->resize(static_cast<size_t>(length));
  return MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide->data(), length) == length;
}

// step is set ahead of each stage, so an early return leaves the text that fits the failure. It is
// empty while the file is opened, so that the file error stands alone.
HRESULT Encode(const BITMAP& picture, const wchar_t* path, std::string* step) {
  IWICImagingFactory* rawFactory = nullptr;
  *step = "the imaging component is not available";
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&rawFactory));
  if (FAILED(hr)) return hr;
  ComObject<IWICImagingFactory> factory(rawFactory);

  *step = "";
  IWICStream* rawStream = nullptr;
  if (FAILED(hr = factory->CreateStream(&rawStream))) return hr;
  ComObject<IWICStream> stream(rawStream);
  if (FAILED(hr = stream->InitializeFromFilename(path, GENERIC_WRITE))) return hr;

  *step = "PNG encoding failed";
  IWICBitmapEncoder* rawEncoder = nullptr;
  if (FAILED(hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &rawEncoder))) return hr;
  ComObject<IWICBitmapEncoder> encoder(rawEncoder);
  if (FAILED(hr = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache))) return hr;
  IWICBitmapFrameEncode* rawFrame = nullptr;
  IPropertyBag2* rawOptions = nullptr;
  if (FAILED(hr = encoder->CreateNewFrame(&rawFrame, &rawOptions))) return hr;
  ComObject<IWICBitmapFrameEncode> frame(rawFrame);
  ComObject<IPropertyBag2> options(rawOptions);
  if (FAILED(hr = frame->Initialize(options.get()))) return hr;
  if (FAILED(hr = frame->SetSize(static_cast<UINT>(picture.bmWidth), static_cast<UINT>(picture.bmHeight)))) {
    return hr;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(hr = frame->SetPixelFormat(&format))) return hr;
  // SetPixelFormat may succeed yet replace format with the nearest one the encoder supports;
  // three-byte BGR rows would then be misread.
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  // The PNG is top row first; the picture bottom row first, so rows go one at a time.
  const UINT rowBytes = static_cast<UINT>(picture.bmWidth) * 3;
  auto* bits = static_cast<BYTE*>(picture.bmBits);
  // y is signed, so the loop can end below zero. Rows are taken as packed: with width 4 and height
  // 2, rowBytes is 12 and the rows at offsets 12 and 0 are written in that order.
  for (LONG y = picture.bmHeight - 1; y >= 0; --y) {
    if (FAILED(hr = frame->WritePixels(1, rowBytes, rowBytes, bits + static_cast<size_t>(y) * rowBytes)))
      return hr;
  }
  // The frame has to be committed before the encoder, whose own commit finishes the file.
  if (FAILED(hr = frame->Commit())) return hr;
  return encoder->Commit();
}

}  // namespace

bool WritePngFile(const BITMAP& picture, const std::string& path, std::string* error) {
  if (picture.bmWidth <= 0 || picture.bmHeight <= 0 || picture.bmBits == nullptr) {
    *error = "there is no picture";
    return false;
  }
  std::vector<wchar_t> widePath;
  if (!WidePath(path, &widePath)) {
    *error = "the name cannot be converted";
    return false;
  }
  ComScope com;
  if (FAILED(com.result())) {
    *error = "COM cannot be started: " + DescribeFileResult(com.result());
    return false;
  }
  std::string step;
  HRESULT hr = Encode(picture, widePath.data(), &step);
  if (SUCCEEDED(hr)) return true;
  *error = step.empty() ? DescribeFileResult(hr) : step + ": " + DescribeFileResult(hr);
  return false;
}

}  // namespace znsshot::image

// picture_reader_wic.cpp: picture decoding through the Windows Imaging Component.
#include <wincodec.h>

#include <cstdio>
#include <memory>

#include "host/picture_reader.h"

namespace znsshot::testing {
namespace {

struct ComReleaser {
  void operator()(IUnknown* object) const { object->Release(); }
};
template <typename T>
using ComObject = std::unique_ptr<T, ComReleaser>;

std::string Failed(const char* step, HRESULT hr) {
  char text[96];
  snprintf(text, sizeof(text), "%s failed: 0x%08X", step, static_cast<unsigned>(hr));
  return text;
}

// The rows as WIC hands them (top first) into picture, bottom first; the failing step in step.
HRESULT Decode(const std::vector<uint8_t>& bytes, DecodedPicture* picture, const char** step) {
  *step = "CoCreateInstance";
  IWICImagingFactory* rawFactory = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&rawFactory));
  if (FAILED(hr)) return hr;
  ComObject<IWICImagingFactory> factory(rawFactory);
  *step = "CreateStream";
  IWICStream* rawStream = nullptr;
  if (FAILED(hr = factory->CreateStream(&rawStream))) return hr;
  ComObject<IWICStream> stream(rawStream);
  // WIC only reads the memory it is given.
  if (FAILED(hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                               static_cast<DWORD>(bytes.size()))))
    return hr;
  *step = "CreateDecoderFromStream";
  IWICBitmapDecoder* rawDecoder = nullptr;
  hr = factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &rawDecoder);
  if (FAILED(hr)) return hr;
  ComObject<IWICBitmapDecoder> decoder(rawDecoder);
  *step = "GetFrame";
  IWICBitmapFrameDecode* rawFrame = nullptr;
  if (FAILED(hr = decoder->GetFrame(0, &rawFrame))) return hr;
  ComObject<IWICBitmapFrameDecode> frame(rawFrame);
  *step = "WICConvertBitmapSource";
  IWICBitmapSource* rawConverted = nullptr;
  if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.get(), &rawConverted))) return hr;
  ComObject<IWICBitmapSource> converted(rawConverted);
  *step = "GetSize";
  UINT width = 0, height = 0;
  if (FAILED(hr = converted->GetSize(&width, &height))) return hr;
  *step = "CopyPixels";
  const UINT stride = width * 3;
  std::vector<uint8_t> topFirst(static_cast<size_t>(stride) * height);
  hr = converted->CopyPixels(nullptr, stride, static_cast<UINT>(topFirst.size()), topFirst.data());
  if (FAILED(hr)) return hr;
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->bgr.clear();
  for (UINT y = height; y-- > 0;) {
    picture->bgr.insert(picture->bgr.end(), topFirst.begin() + y * stride,
                        topFirst.begin() + (y + 1) * stride);
  }
  return S_OK;
}

}  // namespace

bool DecodePicture(const std::vector<uint8_t>& bytes, DecodedPicture* picture, std::string* error) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const char* step = "";
  HRESULT hr = Decode(bytes, picture, &step);
  if (SUCCEEDED(init)) CoUninitialize();
  if (FAILED(hr)) *error = Failed(step, hr);
  return SUCCEEDED(hr);
}

}  // namespace znsshot::testing

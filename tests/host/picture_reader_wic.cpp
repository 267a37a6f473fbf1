// picture_reader_wic.cpp: picture decoding through the Windows Imaging Component.
#include <wincodec.h>

#include <cstdio>

#include "host/picture_reader.h"
#include "platform/com_ptr.h"

namespace znsshot::testing {
namespace {

// Gives text such as "GetFrame failed: 0x80070057". The longest step name used here makes 42
// characters, well within the buffer.
std::string Failed(const char* step, HRESULT hr) {
  char text[96];
  snprintf(text, sizeof(text), "%s failed: 0x%08X", step, static_cast<unsigned>(hr));
  return text;
}

// The rows as WIC hands them (top first) into picture, bottom first; the failing step in step.
HRESULT Decode(const std::vector<uint8_t>& bytes, DecodedPicture* picture, const char** step) {
  *step = "CoCreateInstance";
  // Each step name is set before its call, so on an early return step names the call that failed.
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.OutVoid());
  if (FAILED(hr)) return hr;
  *step = "CreateStream";
  // The stream reads the caller's bytes in place without a copy, so they must outlive it and the
  // decoder that reads lazily from it.
  ComPtr<IWICStream> stream;
  if (FAILED(hr = factory->CreateStream(stream.Out()))) return hr;
  // WIC only reads the memory it is given.
  if (FAILED(hr = stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                               static_cast<DWORD>(bytes.size()))))
    return hr;
  *step = "CreateDecoderFromStream";
  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out());
  if (FAILED(hr)) return hr;
  *step = "GetFrame";
  ComPtr<IWICBitmapFrameDecode> frame;
  // Only the first frame is decoded, whatever number the file holds.
  if (FAILED(hr = decoder->GetFrame(0, frame.Out()))) return hr;
  *step = "WICConvertBitmapSource";
  ComPtr<IWICBitmapSource> converted;
  if (FAILED(hr = WICConvertBitmapSource(GUID_WICPixelFormat24bppBGR, frame.Get(), converted.Out())))
    return hr;
  *step = "GetSize";
  UINT width = 0, height = 0;
  if (FAILED(hr = converted->GetSize(&width, &height))) return hr;
  *step = "CopyPixels";
  // Rows are asked for without padding, as DecodedPicture keeps them: a width of 5 gives 15 bytes,
  // not 16.
  const UINT stride = width * 3;
  std::vector<uint8_t> topFirst(static_cast<size_t>(stride) * height);
  hr = converted->CopyPixels(nullptr, stride, static_cast<UINT>(topFirst.size()), topFirst.data());
  if (FAILED(hr)) return hr;
  // The picture is first touched here, after the last call that can fail, so a failed decode
  // leaves it as it was.
  picture->width = static_cast<int32_t>(width);
  picture->height = static_cast<int32_t>(height);
  picture->bgr.clear();
  // The test runs before the decrement, so the unsigned counter covers height - 1 down to 0 and a
  // height of 0 copies nothing.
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
  // S_FALSE, for a thread already initialised, counts as success and needs its matching call too;
  // a failed initialisation must not get one. Decode has returned by now, so its interface
  // pointers are out of scope before COM closes.
  if (SUCCEEDED(init)) CoUninitialize();
  if (FAILED(hr)) *error = Failed(step, hr);
  return SUCCEEDED(hr);
}

}  // namespace znsshot::testing

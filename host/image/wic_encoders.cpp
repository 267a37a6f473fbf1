// wic_encoders.cpp: PNG, JPEG and WebP files through the Windows Imaging Component.
#include <wincodec.h>

#include "host/image/file_result.h"
#include "host/image/picture_encoders.h"
#include "platform/com_ptr.h"

namespace znsshot::image {
namespace {

// COM for the calling thread while the encoder works, unless the thread has it already.
class ComScope {
 public:
  ComScope() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  // RPC_E_CHANGED_MODE: the thread is in a single-threaded apartment, which serves as well.
  HRESULT Result() const { return m_result == RPC_E_CHANGED_MODE ? S_OK : m_result; }

 private:
  HRESULT m_result;
};

struct Container {
  const GUID* format;
  const char* name;  // "PNG", for messages
  bool lossy;        // takes the quality as the encoder's ImageQuality option
};

// Sets the encoder's ImageQuality option (0.0 to 1.0) from quality (1 to 100).
HRESULT SetQuality(IPropertyBag2* options, int quality) {
  PROPBAG2 option = {};
  option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = static_cast<float>(quality) / 100.0f;
  return options->Write(1, &option, &value);
}

// The bytes of a stream on memory, from its start.
HRESULT CopyStream(IStream* stream, std::vector<BYTE>* bytes) {
  STATSTG facts = {};
  HRESULT hr = stream->Stat(&facts, STATFLAG_NONAME);
  if (FAILED(hr)) return hr;
  if (facts.cbSize.QuadPart > 0x7FFFFFFF) return E_OUTOFMEMORY;
  bytes->resize(static_cast<size_t>(facts.cbSize.QuadPart));
  LARGE_INTEGER start = {};
  if (FAILED(hr = stream->Seek(start, STREAM_SEEK_SET, nullptr))) return hr;
  ULONG read = 0;
  if (FAILED(hr = stream->Read(bytes->data(), static_cast<ULONG>(bytes->size()), &read))) return hr;
  return read == bytes->size() ? S_OK : E_FAIL;
}

HRESULT Encode(const BITMAP& picture, const Container& container, int quality, std::vector<BYTE>* bytes,
               std::string* step) {
  ComPtr<IWICImagingFactory> factory;
  *step = "the imaging component is not available";
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.OutVoid());
  if (FAILED(hr)) return hr;

  ComPtr<IWICBitmapEncoder> encoder;
  hr = factory->CreateEncoder(*container.format, nullptr, encoder.Out());
  if (hr == WINCODEC_ERR_COMPONENTNOTFOUND) {
    *step = std::string(container.name) + " pictures are not available on this system";
    return hr;
  }
  *step = std::string(container.name) + " encoding failed";
  if (FAILED(hr)) return hr;
  ComPtr<IStream> stream;
  if (FAILED(hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()))) return hr;
  if (FAILED(hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache))) return hr;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  if (FAILED(hr = encoder->CreateNewFrame(frame.Out(), options.Out()))) return hr;
  if (container.lossy && options && FAILED(hr = SetQuality(options.Get(), quality))) return hr;
  if (FAILED(hr = frame->Initialize(options.Get()))) return hr;
  if (FAILED(hr = frame->SetSize(static_cast<UINT>(picture.bmWidth), static_cast<UINT>(picture.bmHeight)))) {
    return hr;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(hr = frame->SetPixelFormat(&format))) return hr;
  if (!IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) return WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  // The file is top row first; the picture bottom row first, so rows go one at a time.
  const UINT rowBytes = static_cast<UINT>(picture.bmWidth) * 3;
  auto* bits = static_cast<BYTE*>(picture.bmBits);
  for (LONG y = picture.bmHeight - 1; y >= 0; --y) {
    if (FAILED(hr = frame->WritePixels(1, rowBytes, rowBytes, bits + static_cast<size_t>(y) * rowBytes)))
      return hr;
  }
  if (FAILED(hr = frame->Commit())) return hr;
  if (FAILED(hr = encoder->Commit())) return hr;
  return CopyStream(stream.Get(), bytes);
}

bool EncodeAs(const Container& container, const BITMAP& picture, int quality, std::vector<BYTE>* bytes,
              std::string* error) {
  if (!HasPicture(picture, error)) return false;
  ComScope com;
  if (FAILED(com.Result())) {
    *error = "COM cannot be started: " + DescribeFileResult(com.Result());
    return false;
  }
  std::string step;
  const HRESULT hr = Encode(picture, container, quality, bytes, &step);
  if (SUCCEEDED(hr)) return true;
  *error = hr == WINCODEC_ERR_COMPONENTNOTFOUND ? step : step + ": " + DescribeFileResult(hr);
  return false;
}

}  // namespace

bool EncodePng(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error) {
  return EncodeAs({&GUID_ContainerFormatPng, "PNG", false}, picture, quality, bytes, error);
}

bool EncodeJpeg(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error) {
  return EncodeAs({&GUID_ContainerFormatJpeg, "JPEG", true}, picture, quality, bytes, error);
}

// Windows itself has no WebP encoder; one that an installed codec brings is used.
bool EncodeWebp(const BITMAP& picture, int quality, std::vector<BYTE>* bytes, std::string* error) {
  return EncodeAs({&GUID_ContainerFormatWebp, "WebP", true}, picture, quality, bytes, error);
}

}  // namespace znsshot::image

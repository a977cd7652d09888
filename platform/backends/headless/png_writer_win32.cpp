// PNGs on Windows through the system's own imaging component (WIC): no encoder of our own.
#include <wincodec.h>
#include <windows.h>

#include <vector>

#include "platform/backends/headless/png_writer.h"
#include "platform/os/file_names.h"

namespace fp {
namespace {

// Releases a COM interface when it goes out of scope.
template <typename T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p != nullptr) p->Release();
  }
  T* operator->() const { return p; }
  T** out() { return &p; }
};

// COM for this thread, for as long as the write takes (it nests with any the thread has).
struct ComScope {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ~ComScope() {
    if (SUCCEEDED(hr)) CoUninitialize();
  }
  bool usable() const { return SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE; }
};

bool encode(const std::wstring& path, const std::uint8_t* bgr, UINT width, UINT height) {
  Com<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.out()))))
    return false;
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.out())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)))
    return false;
  Com<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out())) ||
      FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)))
    return false;
  Com<IWICBitmapFrameEncode> frame;
  if (FAILED(encoder->CreateNewFrame(frame.out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height)))
    return false;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  // The encoder may answer with another format it prefers: then these bytes would be misread.
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) return false;
  const UINT stride = width * 3;
  return SUCCEEDED(frame->WritePixels(height, stride, stride * height, const_cast<BYTE*>(bgr))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool write_rgb_png(const std::string& path, const std::uint32_t* xrgb, std::int32_t width,
                   std::int32_t height, std::int32_t scale) {
  const std::vector<std::uint8_t> bgr = scaled_rgb_rows(xrgb, width, height, scale, true);
  if (bgr.empty()) return false;
  const auto out_width = static_cast<std::size_t>(width) * static_cast<std::size_t>(scale);
  const std::size_t out_height = static_cast<std::size_t>(height) * static_cast<std::size_t>(scale);
  const ComScope com;
  if (!com.usable()) return false;
  const std::u16string name = utf16_name(path);
  const std::wstring wide_path(name.begin(), name.end());
  if (encode(wide_path, bgr.data(), static_cast<UINT>(out_width), static_cast<UINT>(out_height)))
    return true;
  DeleteFileW(wide_path.c_str());  // no half-written picture is left behind
  return false;
}

}  // namespace fp

// A window's picture as PNG bytes: the window printed into a bitmap of its
// full rectangle, read back as 32-bit rows, tested for a blank picture and
// encoded by the imaging component on a memory stream.
#include "app/pluginhost/capture.h"

#include "app/base/win32.h"
#include "app/ui/render/win32_objects.h"
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Puts a window it had to show back when the capture ends.
class ShownForTheMoment {
 public:
  explicit ShownForTheMoment(HWND hwnd) : hwnd_(hwnd) {
    if (IsWindowVisible(hwnd) && !IsIconic(hwnd)) return;
    hidden_ = !IsWindowVisible(hwnd);
    minimised_ = IsIconic(hwnd) != FALSE;
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
  }
  ~ShownForTheMoment() {
    if (hidden_)
      ShowWindow(hwnd_, SW_HIDE);
    else if (minimised_)
      ShowWindow(hwnd_, SW_SHOWMINNOACTIVE);
  }
  ShownForTheMoment(const ShownForTheMoment&) = delete;
  ShownForTheMoment& operator=(const ShownForTheMoment&) = delete;

 private:
  HWND hwnd_;
  bool hidden_ = false;
  bool minimised_ = false;
};

// The window printed into a bitmap; with copy, what the screen shows of it
// instead (Wine prints only what a window paints for WM_PRINTCLIENT).
bool Print(HWND hwnd, int width, int height, bool copy, std::vector<uint8_t>* pixels) {
  HDC window = GetWindowDC(hwnd);
  if (!window) return false;
  HDC mem = CreateCompatibleDC(window);
  HBITMAP bitmap = mem ? CreateCompatibleBitmap(window, width, height) : nullptr;
  bool ok = false;
  if (bitmap) {
    HGDIOBJ old = SelectObject(mem, bitmap);
    ok = copy ? BitBlt(mem, 0, 0, width, height, window, 0, 0, SRCCOPY) != FALSE
              : PrintWindow(hwnd, mem, PW_RENDERFULLCONTENT) != FALSE;
    SelectObject(mem, old);
    BITMAPINFO bi = ZemTopDownDibInfo(width, height);
    ok = ok && GetDIBits(mem, bitmap, 0, static_cast<UINT>(height), pixels->data(), &bi, DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
  }
  if (mem) DeleteDC(mem);
  ReleaseDC(hwnd, window);
  return ok;
}

// Every 48th pixel of every 48th row: real once one has blue + green + red of 16 or more.
bool Painted(const std::vector<uint8_t>& pixels, int width, int height) {
  for (int y = 0; y < height; y += 48) {
    for (int x = 0; x < width; x += 48) {
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] + p[1] + p[2] >= 16) return true;
    }
  }
  return false;
}

bool Encode(const std::vector<uint8_t>& pixels, int width, int height, std::string* png) {
  IWICImagingFactory* factory = nullptr;
  IWICBitmap* bitmap = nullptr;
  IStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  bool ok = SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
            SUCCEEDED(factory->CreateBitmapFromMemory(
                static_cast<UINT>(width), static_cast<UINT>(height), GUID_WICPixelFormat32bppBGRA,
                static_cast<UINT>(width) * 4, static_cast<UINT>(pixels.size()), const_cast<BYTE*>(pixels.data()),
                &bitmap)) &&
            SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
            SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
            SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
            SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
            SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) &&
            SUCCEEDED(frame->WriteSource(bitmap, nullptr)) && SUCCEEDED(frame->Commit()) &&
            SUCCEEDED(encoder->Commit());
  if (ok) {
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    ok = SUCCEEDED(GetHGlobalFromStream(stream, &memory)) && SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME)) &&
         stat.cbSize.QuadPart > 0 && stat.cbSize.QuadPart < 0x7FFFFFFF;
    const void* bytes = ok ? GlobalLock(memory) : nullptr;
    if (bytes) {
      png->assign(static_cast<const char*>(bytes), static_cast<size_t>(stat.cbSize.QuadPart));
      GlobalUnlock(memory);
    }
    ok = bytes != nullptr;
  }
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (bitmap) bitmap->Release();
  if (factory) factory->Release();
  return ok;
}

}  // namespace

int32_t ZemCaptureWindowPng(HWND hwnd, int32_t* width, int32_t* height, char* buf, int32_t len) {
  if (!hwnd || !IsWindow(hwnd)) return -5;
  ShownForTheMoment shown(hwnd);
  RECT r;
  if (!GetWindowRect(hwnd, &r)) return -8;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w < 1 || h < 1) return -4;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
  if (!Print(hwnd, w, h, false, &pixels) || !Painted(pixels, w, h)) {
    std::fill(pixels.begin(), pixels.end(), 0);
    if (!Print(hwnd, w, h, true, &pixels) || !Painted(pixels, w, h)) return -8;
  }
  for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
  std::string png;
  if (!Encode(pixels, w, h, &png)) return -8;
  if (width) *width = w;
  if (height) *height = h;
  const int32_t size = static_cast<int32_t>(png.size());
  if (!buf || len <= 0) return size;
  if (len < size) return -7;
  memcpy(buf, png.data(), png.size());
  if (len > size) buf[size] = '\0';
  return size;
}

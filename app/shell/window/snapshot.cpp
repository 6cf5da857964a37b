#include "app/shell/window/snapshot.h"

#include "app/base/win32.h"
#include <wincodec.h>


#include "app/core/bridge/bridge.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/shell/window/main_window.h"
#include "app/ui/render/win32_objects.h"

namespace {
bool g_taken = false;
}

bool ZemRenderWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
  RECT rc;
  if (!GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
  int w = rc.right, h = rc.bottom;
  BITMAPINFO bi = ZemTopDownDibInfo(w, h);
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  HBITMAP dib = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = false;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(mem, dib);
    ok = ZemPaintWindow(hwnd, mem);
    GdiFlush();
    pixels->assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + static_cast<size_t>(w) * h);
    for (uint32_t& p : *pixels) p |= 0xFF000000u;
    SelectObject(mem, old);
  }
  if (dib) DeleteObject(dib);
  DeleteDC(mem);
  *width = w;
  *height = h;
  return ok;
}

bool ZemWritePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height) {
  HRESULT co = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* encoder = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  bool ok = false;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
      SUCCEEDED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
      SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
      SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
      SUCCEEDED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    ok = SUCCEEDED(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat32bppBGRA &&
         SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width) * 4,
                                      static_cast<UINT>(pixels.size() * 4),
                                      reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
  }
  if (frame) frame->Release();
  if (encoder) encoder->Release();
  if (stream) stream->Release();
  if (factory) factory->Release();
  if (SUCCEEDED(co)) CoUninitialize();
  return ok;
}

void ZemSnapshotMaybe(HWND hwnd) {
  if (g_taken || !ZemIndexReady().load()) return;
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w || !w->isMain || w->shared->searching.load() || w->shared->searchId.load() < 0) return;
  static const std::string path = ZemDebugValue("ZEM_DEBUG_SNAPSHOT");
  if (path.empty()) return;
  g_taken = true;
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
  bool ok = ZemRenderWindowPixels(hwnd, &pixels, &width, &height) &&
            ZemWritePng(ZemUtf8ToWide(path), pixels, width, height);
  ZemDebugLog("snapshot %s %dx%d %s", ok ? "saved" : "failed", width, height, path.c_str());
}

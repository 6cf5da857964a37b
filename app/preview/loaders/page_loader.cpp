// The page thread and both ends of its hand-over. The page lock guards the
// two request slots, the copies being served and the results; it is never
// held while measuring or rendering.
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <cwctype>

#include "app/preview/loaders/loader_channel.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/loaders/wic_pixels.h"
#include "app/preview/model/engine_calls.h"
#include "app/preview/model/preview_state.h"
#include "app/preview/pdf/pdf_renderer.h"
#include "app/preview/preview.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/ui/draw_helpers.h"

namespace {

struct Request {
  bool pending = false;
  uint64_t sequence = 0;
  int32_t slot = 0;
  HWND window = nullptr;
  int32_t file = -1;
  std::wstring path;
  int32_t width = 0, height = 0;
  int32_t rotation = 0;
};

struct Result {
  uint64_t sequence = 0;
  int32_t slot = 0;
  HWND window = nullptr;
  int32_t file = -1;
  int32_t width = 0, height = 0;
  bool failed = true;
  bool measured = false;
  std::vector<uint8_t> pixels;
};

constexpr size_t kHeldMax = 16;

DWORD WINAPI PageThread(void*);

struct Shared {
  ZemLoaderChannel<Result> channel{PageThread, kHeldMax};
  Request requests[2], inProgress[2];
};

Shared& S() {
  static Shared* s = new Shared;
  return *s;
}

struct Locked : ZemLoaderChannel<Result>::Guard {
  Locked() : Guard(S().channel) {}
};

std::wstring Extension(const std::wstring& path) {
  std::wstring ext;
  const size_t dot = path.rfind(L'.');
  if (dot != std::wstring::npos && path.find_first_of(L"\\/", dot) == std::wstring::npos) ext = path.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  return ext;
}

void Serve(const Request& q) {
  Result result;
  result.sequence = q.sequence;
  result.slot = q.slot;
  result.window = q.window;
  result.file = q.file;
  result.width = q.width;
  result.height = q.height;
  result.measured = q.width < 1;
  if (IsWindow(q.window)) {
    if (result.measured) {
      int32_t w = 0, h = 0;
      result.failed = !ZemPageMeasure(q.path, &w, &h);
      result.width = result.failed ? 0 : w;
      result.height = result.failed ? 0 : h;
    } else {
      int32_t stride = 0;
      result.failed = !ZemPageRender(q.path, q.width, q.height, q.rotation, &result.pixels, &stride);
      if (result.failed) result.pixels.clear();
    }
  }
  {
    Locked g;
    S().channel.HoldLocked(std::move(result));
    S().inProgress[q.slot] = Request();
  }
  PostMessageW(q.window, kZemWmPreviewPage, 0, static_cast<LPARAM>(q.sequence));
}

DWORD WINAPI PageThread(void*) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (;;) {
    S().channel.Wait();
    for (;;) {
      Request q;
      {
        Locked g;
        const int slot = S().requests[0].pending ? 0 : S().requests[1].pending ? 1 : -1;
        if (slot < 0) break;
        q = S().requests[slot];
        S().requests[slot].pending = false;
        S().inProgress[slot] = q;
      }
      Serve(q);
    }
  }
}

}  // namespace

bool ZemEmfMeasure(const std::wstring& path, int32_t* width, int32_t* height) {
  HENHMETAFILE emf = GetEnhMetaFileW(path.c_str());
  if (!emf) return false;
  ENHMETAHEADER h{};
  const UINT got = GetEnhMetaFileHeader(emf, sizeof(h), &h);
  DeleteEnhMetaFile(emf);
  if (got < sizeof(h)) return false;
  int64_t w = 0, hh = 0;
  const int64_t fw = static_cast<int64_t>(h.rclFrame.right) - h.rclFrame.left;
  const int64_t fh = static_cast<int64_t>(h.rclFrame.bottom) - h.rclFrame.top;
  if (fw >= 1 && fh >= 1) {
    w = static_cast<int64_t>(fw * 96.0 / 2540.0 + 0.5);
    hh = static_cast<int64_t>(fh * 96.0 / 2540.0 + 0.5);
  } else if (h.rclBounds.left < h.rclBounds.right && h.rclBounds.top < h.rclBounds.bottom) {
    w = static_cast<int64_t>(h.rclBounds.right) - h.rclBounds.left;
    hh = static_cast<int64_t>(h.rclBounds.bottom) - h.rclBounds.top;
  }
  if (w <= 0 || hh <= 0 || w > INT32_MAX || hh > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(hh);
  return true;
}

bool ZemPageMeasure(const std::wstring& path, int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (path.empty()) return false;
  int32_t w = 0, h = 0;
  const bool ok = Extension(path) == L"pdf" ? ZemPdfRendererActive()->Measure(path, &w, &h)
                                            : ZemEmfMeasure(path, &w, &h);
  if (!ok || w <= 0 || h <= 0) return false;
  *width = w;
  *height = h;
  return true;
}

bool ZemPictureRender(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                      std::vector<uint8_t>* pixels, int32_t* stride) {
  if (!pixels || !stride) return false;
  pixels->clear();
  if (!ZemImagingFactory || path.empty() || width < 1 || width > kZemPageMaxSide || height < 1 ||
      height > kZemPageMaxSide)
    return false;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  const bool ok = SUCCEEDED(ZemImagingFactory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                                         WICDecodeMetadataCacheOnDemand, &decoder)) &&
                  decoder && SUCCEEDED(decoder->GetFrame(0, &frame)) && frame &&
                  ZemWicSourceToPixels(frame, width, height, rotation, pixels, stride);
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  if (!ok) pixels->clear();
  return ok;
}

bool ZemPageRender(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                   std::vector<uint8_t>* pixels, int32_t* stride) {
  const std::wstring ext = Extension(path);
  if (ext == L"pdf") return ZemPdfRendererActive()->Render(path, width, height, rotation, pixels, stride);
  if (ext == L"emf") return ZemRenderEmf(path, width, height, rotation, pixels, stride);
  return ZemPictureRender(path, width, height, rotation, pixels, stride);
}

void ZemPageRequest(int32_t slot, int32_t fileId, int32_t width, int32_t height, int32_t rotation) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  zem_engine* engine = ZemEngine();
  if (!p || slot < 0 || slot > 1) return;
  std::wstring path;
  if (engine && fileId >= 0) {
    const char* utf8 = ZemPreviewEngine().db_GetPath(engine, fileId);
    path = ZemUtf8ToWide(utf8 ? utf8 : "");
  }
  if (path.empty()) return;
  Locked g;
  Request& q = S().requests[slot];
  q.pending = true;
  q.sequence = S().channel.NextSequence();
  q.slot = slot;
  q.window = w->hwnd;
  q.file = fileId;
  q.path = path;
  q.width = width;
  q.height = height;
  q.rotation = rotation >= 0 && rotation <= 3 ? rotation : 0;
  ZemPageSlot& s = p->pages[slot];
  s.file = fileId;
  s.width = width;
  s.height = height;
  s.rotation = q.rotation;
  s.pending = true;
  s.failed = false;
  S().channel.Wake();
}

bool ZemPageRequestPending(int32_t slot, int32_t fileId) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || slot < 0 || slot > 1) return false;
  Locked g;
  const Request& q = S().requests[slot];
  const Request& r = S().inProgress[slot];
  return (q.pending && q.window == w->hwnd && q.file == fileId) ||
         (r.pending && r.window == w->hwnd && r.file == fileId);
}

void ZemPageResultReceive(HWND hwnd, uint64_t sequence) {
  Result r;
  ZemBitmap* bitmap = nullptr;
  {
    Locked g;
    if (!S().channel.TakeLocked(hwnd, sequence, &r)) return;
    if (!r.failed && !r.measured && r.width > 0 && !r.pixels.empty())
      bitmap = ZemBitmapFromPixels(r.pixels.data(), r.width, r.height, r.width * 4);
    r.pixels.clear();
  }
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  ZemPreviewState* p = w && ZemSearchWindow::IsAlive(w) ? ZemPreviewOf(w) : nullptr;
  if (!p || r.file != p->previewTarget) {
    ZemBitmapRelease(bitmap);
    return;
  }
  if (r.measured) {
    p->pages[0].pending = false;
    p->pages[0].failed = false;
    if (!r.failed && p->imageNaturalWidth == 0 && r.width > 0 && r.height > 0) {
      p->imageNaturalWidth = r.width;
      p->imageNaturalHeight = r.height;
    }
    ZemDebugLog("preview page-size %d %dx%d", r.file, p->imageNaturalWidth, p->imageNaturalHeight);
    w->Invalidate();
    return;
  }
  ZemPageSlot& s = p->pages[r.slot];
  ZemBitmapRelease(s.bitmap);
  s.bitmap = bitmap;
  s.pending = false;
  s.failed = bitmap == nullptr;
  if (r.slot == 0 && w->hwnd) {
    const ZemRectF& pane = w->layout.previewRect;
    RECT rc{static_cast<LONG>(pane.left), static_cast<LONG>(pane.top), static_cast<LONG>(pane.right + 1),
            static_cast<LONG>(pane.bottom + 1)};
    InvalidateRect(w->hwnd, &rc, FALSE);
  } else {
    w->Invalidate();
  }
}

size_t ZemPageResultsHeld() { return S().channel.Held(); }

// The scripted renderer: a page size per path, an optional delay or failure,
// and a white page with a black diagonal from the top-left corner and a red
// square in that corner, so scale and rotation show in the pixels.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "app/preview/testing/pdf_scripted.h"

namespace {

// Guards g_scripts and g_log, since pages may be measured and rendered on worker threads. The two
// counters are atomic and need no lock.
std::mutex g_lock;
std::map<std::wstring, ZemPdfScript> g_scripts;
std::atomic<int32_t> g_measures{0}, g_renders{0};
std::vector<std::wstring> g_log;

void Note(const wchar_t* kind, const std::wstring& path) {
  std::lock_guard<std::mutex> g(g_lock);
  g_log.push_back(kind + path);
}

// Returns a copy, so the lock is already released when the caller sleeps for delayMs and other
// threads can go on.
ZemPdfScript ScriptOf(const std::wstring& path) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_scripts.find(path);
  return it == g_scripts.end() ? ZemPdfScript() : it->second;
}

// Writes the bytes in the order B, G, R, A: 0xFFFF0000 becomes 00 00 FF FF, an opaque red. There
// is no bounds check, so x and y must lie inside the picture.
void Put(std::vector<uint8_t>& px, int32_t stride, int32_t x, int32_t y, uint32_t bgra) {
  uint8_t* p = px.data() + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4;
  p[0] = bgra & 0xFF;
  p[1] = (bgra >> 8) & 0xFF;
  p[2] = (bgra >> 16) & 0xFF;
  p[3] = bgra >> 24;
}

class Scripted : public ZemPdfRenderer {
 public:
  bool Measure(const std::wstring& path, int32_t* width, int32_t* height) override {
    // Counted and logged before the script is looked at, so a failing call shows up too.
    ++g_measures;
    Note(L"m:", path);
    const ZemPdfScript s = ScriptOf(path);
    if (s.delayMs > 0) Sleep(s.delayMs);
    // Written as !(x > 1.0) so that a NaN size fails as well. The upper bound keeps the rounded
    // value well inside int32_t.
    if (s.failMeasure || !(s.pageWidth > 1.0) || !(s.pageHeight > 1.0) || s.pageWidth > 1e6 || s.pageHeight > 1e6)
      return false;
    *width = static_cast<int32_t>(s.pageWidth + 0.5);
    *height = static_cast<int32_t>(s.pageHeight + 0.5);
    return true;
  }

  bool Render(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
              std::vector<uint8_t>* pixels, int32_t* stride) override {
    ++g_renders;
    Note(L"r:", path);
    if (!pixels || !stride) return false;
    pixels->clear();
    // At the largest size, 4096 x 4096, each of the two buffers takes 64 MiB.
    if (path.empty() || width < 1 || width > 4096 || height < 1 || height > 4096) return false;
    const ZemPdfScript s = ScriptOf(path);
    if (s.delayMs > 0) Sleep(s.delayMs);
    if (s.failRender) return false;
    const int32_t r = rotation >= 0 && rotation <= 3 ? rotation : 0;
    // Drawn upright at the page's turned size, then turned clockwise.
    const int32_t sw = r % 2 ? height : width, sh = r % 2 ? width : height;
    std::vector<uint8_t> src(static_cast<size_t>(sw) * sh * 4, 0xFF);
    // The square's side is an eighth of the shorter side, at least one pixel: 80 x 40 gives 5.
    const int32_t mark = std::max(1, std::min(sw, sh) / 8);
    for (int32_t y = 0; y < mark; ++y)
      for (int32_t x = 0; x < mark; ++x) Put(src, sw * 4, x, y, 0xFFFF0000u);
    // One step per pixel of the longer side leaves no gap in the line. At 5 x 3, step 2 of 0 to 4
    // lands on x = 2, y = 1. The inner max avoids a division by zero on a 1 x 1 page.
    const int32_t steps = std::max(sw, sh);
    for (int32_t i = 0; i < steps; ++i) {
      const int32_t x = static_cast<int32_t>(static_cast<int64_t>(i) * (sw - 1) / std::max(steps - 1, 1));
      const int32_t y = static_cast<int32_t>(static_cast<int64_t>(i) * (sh - 1) / std::max(steps - 1, 1));
      Put(src, sw * 4, x, y, 0xFF000000u);
    }
    *stride = width * 4;
    pixels->assign(static_cast<size_t>(width) * height * 4, 0);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        // Each target pixel looks up its source, so none is left unfilled. With r = 1 the marked
        // corner (0, 0) lands at x = sh - 1, y = 0, the top right; with r = 3 it lands at the
        // bottom left.
        int32_t sx = x, sy = y;
        if (r == 1) sx = y, sy = sh - 1 - x;
        else if (r == 2) sx = sw - 1 - x, sy = sh - 1 - y;
        else if (r == 3) sx = sw - 1 - y, sy = x;
        memcpy(pixels->data() + (static_cast<size_t>(y) * width + x) * 4,
               src.data() + (static_cast<size_t>(sy) * sw + sx) * 4, 4);
      }
    return true;
  }
};

}  // namespace

ZemPdfRenderer* ZemPdfRendererScripted() {
  // Never deleted, so a render still running at program exit keeps a valid object.
  static Scripted* s = new Scripted;
  return s;
}

void ZemPdfScriptSet(const std::wstring& path, const ZemPdfScript& script) {
  std::lock_guard<std::mutex> g(g_lock);
  g_scripts[path] = script;
}

// Clears the scripts only. The log and the call counts run on, so a test that follows another must
// compare against the values it started from.
void ZemPdfScriptsClear() {
  std::lock_guard<std::mutex> g(g_lock);
  g_scripts.clear();
}

std::vector<std::wstring> ZemPdfScriptedLog() {
  std::lock_guard<std::mutex> g(g_lock);
  return g_log;
}

int32_t ZemPdfScriptedCalls(bool render) { return render ? g_renders.load() : g_measures.load(); }

// Frame times of the result list over a large index, in a 1280 x 800 window,
// list and details views, on the GDI+ or the Direct2D back end:
//   bench_results 1000000 1 none T:\views_results.dat
//   bench_views_paint T:\views_results.dat [frames] [gdiplus|d2d]   (defaults: 300, gdiplus)
// Scrolls one row per frame, a page per frame and by random jumps; reports
// the median and p95 frame time, the engine calls per frame, the detail and
// icon caches' hit rates and what the two bounded caches hold afterwards;
// then the same one-row scroll over the first 1,000 rows. Each line is
// followed by where the frame's time went: the back end's slots, the engine
// calls, and the rest (the views' own code).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"
#include "bench/views/bench_fixture.h"

namespace {

using namespace bench_views;
using Clock = std::chrono::steady_clock;

// Time spent inside engine calls and inside back-end slots, by name.
std::map<std::string, double> g_engineMs, g_opsMs;
std::map<std::string, int64_t> g_opsCalls;

struct Stopwatch {
  double& into;
  Clock::time_point start = Clock::now();
  ~Stopwatch() { into += std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
};

template <typename T, T ZemViewsEngineCalls::*M>
struct TimedCall;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct TimedCall<R (*)(A...), M> {
  static inline const char* name = nullptr;
  static R Call(A... a) {
    ++g_counts[name];
    Stopwatch s{g_engineMs[name]};
    return (g_dll.*M)(a...);
  }
};

ZemViewsEngineCalls TimedCalls() {
  ZemViewsEngineCalls t;
#define ZEM_TIMED(fn)                                              \
  TimedCall<decltype(t.fn), &ZemViewsEngineCalls::fn>::name = #fn; \
  t.fn = &TimedCall<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_TIMED)
#undef ZEM_TIMED
  return t;
}

ZemRenderOps g_realOps, g_timedOps;

template <typename T, T ZemRenderOps::*M>
struct TimedOp;
template <typename R, typename... A, R (*ZemRenderOps::*M)(A...)>
struct TimedOp<R (*)(A...), M> {
  static inline const char* name = nullptr;
  static R Call(A... a) {
    ++g_opsCalls[name];
    Stopwatch s{g_opsMs[name]};
    return (g_realOps.*M)(a...);
  }
};

// The slots a frame of the list uses; the others stay as they are.
#define ZEM_PAINT_SLOTS(X)                                                                                   \
  X(FillRect) X(FillRoundRect) X(DrawRect) X(DrawRoundRect) X(DrawLine) X(DrawEllipse) X(FillEllipse)        \
  X(DrawText) X(DrawTextLayout) X(PushClip) X(PopClip) X(PushLayer) X(PopLayer) X(DrawBitmap)                \
  X(CreateBitmapFromWic) X(CreateBitmapFromPixels) X(CreateSolidBrush) X(CreateLinearBrush)                  \
  X(CreateRadialBrush) X(SetBrushColor) X(FreeBrush) X(SetLinearStart) X(SetLinearEnd) X(SetRangeWeight)     \
  X(SetRangeBrush) X(SetRangeUnderline) X(HitTestRange) X(HitTestPosition) X(CreateTextLayout)               \
  X(GetLayoutMetrics) X(FreeTextLayout) X(SetLayoutEllipsis) X(FillGeometry) X(CreateRoundRectGeometry)      \
  X(CreatePolygonGeometry) X(FreeGeometry) X(BeginDraw) X(EndDraw)

void TimeTheBackEnd() {
  g_realOps = *ZemActiveOps;
  g_timedOps = g_realOps;
#define ZEM_TIMED_SLOT(slot)                                                         \
  if (g_realOps.slot) {                                                              \
    TimedOp<decltype(g_timedOps.slot), &ZemRenderOps::slot>::name = #slot;           \
    g_timedOps.slot = &TimedOp<decltype(g_timedOps.slot), &ZemRenderOps::slot>::Call; \
  }
  ZEM_PAINT_SLOTS(ZEM_TIMED_SLOT)
#undef ZEM_TIMED_SLOT
  ZemActiveOps = &g_timedOps;
}

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

double Frame() {
  auto a = Clock::now();
  ZemActiveOps->BeginDraw(g_res.drawingSurface);
  ZemListPaint();
  ZemActiveOps->EndDraw(g_res.drawingSurface);
  return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

double Sum(const std::map<std::string, double>& m) {
  double n = 0;
  for (const auto& [name, ms] : m) n += ms;
  return n;
}

// The costliest entries of `m`, per frame.
std::string Top(const std::map<std::string, double>& m, int frames, int most) {
  std::vector<std::pair<double, std::string>> v;
  for (const auto& [name, ms] : m) v.push_back({ms, name});
  std::sort(v.rbegin(), v.rend());
  std::string out;
  char buf[96];
  for (int i = 0; i < most && i < int(v.size()); ++i) {
    std::snprintf(buf, sizeof buf, "%s%s %.2f", i ? ", " : "", v[i].second.c_str(), v[i].first / frames);
    out += buf;
  }
  return out;
}

// Runs frames, moving the offset before each; prints median, p95, calls per
// frame, both hit rates and the split of the frame's time.
template <class Move>
void Scroll(const char* what, int frames, Move&& move) {
  Frame();  // warm-up
  g_counts.clear();
  g_engineMs.clear();
  g_opsMs.clear();
  g_opsCalls.clear();
  std::vector<double> t;
  int64_t painted = 0;
  for (int i = 0; i < frames; ++i) {
    move(i);
    t.push_back(Frame());
    int first = 0, last = 0;
    ZemListPaintedRange(&first, &last);
    if (first >= 0) painted += last - first + 1;
  }
  double total = 0;
  for (double ms : t) total += ms;
  std::sort(t.begin(), t.end());
  // A detail miss asks the engine for the row's name once, an icon miss for the icon.
  const int64_t misses = g_counts["db_GetName"];
  const int64_t iconMisses = g_counts["result_GetFileIco"];
  std::printf("%-40s %8.2f %8.2f ms  calls/frame %6.1f  hits: details %5.1f%%, icons %5.1f%%  (rows/frame %.1f)\n",
              what, t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)],
              static_cast<double>(TotalCalls()) / frames, painted ? 100.0 * (painted - misses) / painted : 0.0,
              painted ? 100.0 * (painted - iconMisses) / painted : 0.0, static_cast<double>(painted) / frames);
  const double ops = Sum(g_opsMs), engine = Sum(g_engineMs);
  std::printf("    per frame: back end %.2f ms (%s), engine %.2f ms (%s), views %.2f ms\n", ops / frames,
              Top(g_opsMs, frames, 4).c_str(), engine / frames, Top(g_engineMs, frames, 3).c_str(),
              (total - ops - engine) / frames);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_views_paint INDEX_FILE [frames] [gdiplus|d2d]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  const bool d2d = argc > 3 && std::strcmp(argv[3], "d2d") == 0;
  std::printf("processors: %u\n", std::thread::hardware_concurrency());
  Index index = OpenIndex(argv[1]);
  ZemSearchWindow* w = index.window;
  if (!w) return 1;
  if (!(d2d ? ZemInitDirect2D() : ZemInitGdiPlus())) {
    std::printf("%s failed\n", d2d ? "Direct2D" : "GDI+");
    return 1;
  }
  ZemDefaultPalette(&ZemCurrentPalette);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemPaintBench";
  RegisterClassW(&wc);
  g_hwnd = CreateWindowExW(0, L"ZemPaintBench", L"", WS_POPUP, 0, 0, 1280, 800, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ShowWindow(g_hwnd, SW_SHOWNOACTIVATE);
  ZemSetDrawWindowSource(&Source);
  TimeTheBackEnd();
  ZemCreateDeviceResources();
  if (!g_res.drawingSurface) {
    std::printf("no render target\n");
    return 1;
  }
  const int32_t all = w->rowCount;
  w->previewVisible = false;
  w->layout.listHeaderRect = {0, 40, 1280, 68};
  w->layout.listRect = {0, 68, 1280, 764};
  w->layout.listScrollBarRect = {1263, 70, 1277, 758};
  std::printf("rows: %d, window 1280 x 800, %s\n", all, d2d ? "Direct2D" : "GDI+");
  std::printf("%-40s %8s %8s\n", "", "median", "p95");
  ZemViewsEngineCalls timed = TimedCalls();
  ZemSetViewsEngine(&timed);
  std::mt19937 random(7);
  for (int view : {kZemViewList, kZemViewDetails}) {
    w->view = view;
    const char* name = view == kZemViewList ? "list" : "details";
    const double row = ZemRowHeight();
    char what[96];
    w->listView.verticalOffset = 0;
    ZemClearRowDetailsCache();
    ZemClearIconCache();
    std::snprintf(what, sizeof what, "%s: one row per frame", name);
    Scroll(what, frames, [&](int) { w->listView.verticalOffset += row; });
    std::snprintf(what, sizeof what, "%s: one page per frame", name);
    Scroll(what, frames, [&](int) { w->listView.verticalOffset += std::floor(ZemListVisibleHeight() / row) * row; });
    std::snprintf(what, sizeof what, "%s: random jumps", name);
    Scroll(what, frames, [&](int) {
      w->listView.verticalOffset = std::floor(static_cast<double>(random() % std::max(all, 1))) * row;
      ZemListClampScroll();
    });
    // The same one-row scroll over 1,000 rows.
    w->rowCount = std::min(all, 1000);
    w->listView.verticalOffset = 0;
    std::snprintf(what, sizeof what, "%s: one row per frame, 1,000 rows", name);
    Scroll(what, std::min(frames, 900), [&](int) { w->listView.verticalOffset += row; });
    w->rowCount = all;
  }
  // Through 200,000 rows one row at a time: what the views keep.
  w->view = kZemViewList;
  w->listView.verticalOffset = 0;
  ZemClearRowDetailsCache();
  const double row = ZemRowHeight();
  for (int i = 0; i < 200000 && i < all; i += 20) {
    w->listView.verticalOffset = i * row;
    if (i % 1000 == 0) Frame();
    for (int r = i; r < i + 20 && r < all; ++r) ZemGetRowDetails(r);
  }
  std::printf("after 200,000 rows: %zu detail records (bound 4096), %zu icons (bound 511)\n",
              w->listView.rowDetailsCache.size(), w->listView.iconCache.size());
  ZemSetViewsEngine(nullptr);
  ZemClearIconCache();
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemActiveOps = &g_realOps;
  CloseIndex(index);
  return 0;
}

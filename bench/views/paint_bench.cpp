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
#include <cstddef>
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
#include "bench/bench_timing.h"
#include "bench/views/bench_fixture.h"

namespace {

using namespace bench_views;
using Clock = std::chrono::steady_clock;

// Time spent inside engine calls and inside back-end slots, by slot: plain
// array entries, so the bookkeeping adds little beside the clock reads.
double g_engineSlotMs[kMaxSlots];
double g_opsSlotMs[kZemRenderSlotCount];
int64_t g_opsSlotCalls[kZemRenderSlotCount];
const char* g_opsSlotNames[kZemRenderSlotCount];

struct Stopwatch {
  double& into;
  Clock::time_point start = Clock::now();
  ~Stopwatch() { into += std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }
};

template <typename T, T ZemViewsEngineCalls::*M>
struct TimedCall;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct TimedCall<R (*)(A...), M> {
  static inline int slot = 0;
  static R Call(A... a) {
    ++g_slotCounts[slot];
    Stopwatch s{g_engineSlotMs[slot]};
    return (g_dll.*M)(a...);
  }
};

ZemViewsEngineCalls TimedCalls() {
  ZemViewsEngineCalls t;
#define ZEM_TIMED(fn)                                                             \
  TimedCall<decltype(t.fn), &ZemViewsEngineCalls::fn>::slot = RegisterSlot(#fn); \
  t.fn = &TimedCall<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_TIMED)
#undef ZEM_TIMED
  return t;
}

ZemRenderOps g_realOps, g_timedOps;

template <int N, typename T, T ZemRenderOps::*M>
struct TimedOp;
template <int N, typename R, typename... A, R (*ZemRenderOps::*M)(A...)>
struct TimedOp<N, R (*)(A...), M> {
  static R Call(A... a) {
    ++g_opsSlotCalls[N];
    Stopwatch s{g_opsSlotMs[N]};
    return (g_realOps.*M)(a...);
  }
};

// Every slot of the table, in its order.
#define ZEM_ALL_SLOTS(X)                                                                                            \
  X(CreateTarget) X(FreeTarget) X(BeginDraw) X(EndDraw) X(Clear) X(Resize) X(GetPixelSize) X(FillRect)                \
  X(FillRoundRect) X(DrawRect) X(DrawRoundRect) X(DrawLine) X(DrawEllipse) X(FillEllipse) X(DrawText)                 \
  X(DrawTextLayout) X(PushClip) X(PopClip) X(SetRotation) X(ResetTransform) X(PushLayer) X(PopLayer)                  \
  X(CreateBitmapFromWic) X(CreateBitmapFromPixels) X(DrawBitmap) X(GetBitmapSize) X(FreeBitmap) X(CreateSolidBrush)   \
  X(CreateLinearBrush) X(CreateRadialBrush) X(SetBrushColor) X(GetBrushColor) X(FreeBrush) X(SetLinearStart)          \
  X(SetLinearEnd) X(SetRangeWeight) X(SetRangeStyle) X(SetRangeFamily) X(SetRangeSize) X(SetRangeBrush)               \
  X(SetRangeUnderline) X(HitTestRange) X(HitTestPoint) X(SetFormatEllipsis) X(SetLayoutEllipsis)                      \
  X(CreateRoundStroke) X(FreeStroke) X(CreateRoundRectGeometry) X(CreateRingGeometry) X(CreatePolygonGeometry)        \
  X(FillGeometry) X(FillGeometryClipped) X(FreeGeometry) X(CreateTextFormat) X(SetTextAlignment)                     \
  X(SetParagraphAlignment) X(SetFormatWrapping) X(SetFormatLineSpacing) X(GetFontSize) X(FreeTextFormat)             \
  X(CreateTextLayout) X(GetLayoutMetrics) X(SetLayoutWrapping) X(SetLayoutLineSpacing) X(HitTestPosition)           \
  X(FreeTextLayout)

// The back end's text through its device context (colour fonts), which
// goes around the table: timed as two more entries.
ZemBackEndHooks g_realHooks;
double g_hookMs[2];
int64_t g_hookCalls[2];
void TimedTextWithContext(void* c, const wchar_t* text, uint32_t n, ZemTextFormat* f, const ZemRect* box, ZemBrush* b,
                          uint32_t options) {
  ++g_hookCalls[0];
  Stopwatch s{g_hookMs[0]};
  g_realHooks.drawTextWithContext(c, text, n, f, box, b, options);
}
void TimedLayoutWithContext(void* c, ZemPoint origin, ZemTextLayout* l, ZemBrush* b, uint32_t options) {
  ++g_hookCalls[1];
  Stopwatch s{g_hookMs[1]};
  g_realHooks.drawLayoutWithContext(c, origin, l, b, options);
}

// Every slot timed: nothing a frame does through the table goes unseen.
void TimeTheBackEnd() {
  g_realHooks = ZemActiveBackEndHooks;
  if (g_realHooks.drawTextWithContext) ZemActiveBackEndHooks.drawTextWithContext = &TimedTextWithContext;
  if (g_realHooks.drawLayoutWithContext) ZemActiveBackEndHooks.drawLayoutWithContext = &TimedLayoutWithContext;
  g_realOps = *ZemActiveOps;
  g_timedOps = g_realOps;
#define ZEM_TIMED_SLOT(slot)                                                                      \
  {                                                                                               \
    constexpr int k = static_cast<int>(offsetof(ZemRenderOps, slot) / sizeof(void*));             \
    g_opsSlotNames[k] = #slot;                                                                    \
    if (g_realOps.slot)                                                                           \
      g_timedOps.slot = &TimedOp<k, decltype(g_timedOps.slot), &ZemRenderOps::slot>::Call;       \
  }
  ZEM_ALL_SLOTS(ZEM_TIMED_SLOT)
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

// The slots' times (and call counts) by name, slots never called left out.
std::map<std::string, std::pair<double, int64_t>> EngineTimes() {
  std::map<std::string, std::pair<double, int64_t>> out;
  for (int i = 0; i < g_slotsUsed; ++i)
    if (g_slotCounts[i]) out[g_slotNames[i]] = {g_engineSlotMs[i], g_slotCounts[i]};
  return out;
}
std::map<std::string, std::pair<double, int64_t>> OpsTimes() {
  std::map<std::string, std::pair<double, int64_t>> out;
  if (g_hookCalls[0]) out["DrawText (context)"] = {g_hookMs[0], g_hookCalls[0]};
  if (g_hookCalls[1]) out["DrawTextLayout (context)"] = {g_hookMs[1], g_hookCalls[1]};
  for (int i = 0; i < kZemRenderSlotCount; ++i)
    if (g_opsSlotCalls[i]) out[g_opsSlotNames[i]] = {g_opsSlotMs[i], g_opsSlotCalls[i]};
  return out;
}

double Sum(const std::map<std::string, std::pair<double, int64_t>>& m) {
  double n = 0;
  for (const auto& [name, t] : m) n += t.first;
  return n;
}

// The costliest entries of `m`, per frame: milliseconds and calls.
std::string Top(const std::map<std::string, std::pair<double, int64_t>>& m, int frames, int most) {
  std::vector<std::pair<std::pair<double, int64_t>, std::string>> v;
  for (const auto& [name, t] : m) v.push_back({t, name});
  std::sort(v.rbegin(), v.rend());
  std::string out;
  char buf[128];
  for (int i = 0; i < most && i < int(v.size()); ++i) {
    std::snprintf(buf, sizeof buf, "%s%s %.2f ms / %.1f calls", i ? ", " : "", v[i].second.c_str(),
                  v[i].first.first / frames, static_cast<double>(v[i].first.second) / frames);
    out += buf;
  }
  return out;
}

// Runs frames, moving the offset before each; prints median, p95, calls per
// frame, both hit rates and the split of the frame's time.
template <class Move>
void Scroll(const char* what, int frames, Move&& move) {
  Frame();  // warm-up
  ClearCounts();
  std::fill(std::begin(g_engineSlotMs), std::end(g_engineSlotMs), 0.0);
  std::fill(std::begin(g_opsSlotMs), std::end(g_opsSlotMs), 0.0);
  std::fill(std::begin(g_opsSlotCalls), std::end(g_opsSlotCalls), 0);
  std::fill(std::begin(g_hookMs), std::end(g_hookMs), 0.0);
  std::fill(std::begin(g_hookCalls), std::end(g_hookCalls), 0);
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
  // A detail miss asks the engine for the row's name once, an icon miss for the icon.
  const int64_t misses = Count("db_GetName");
  const int64_t iconMisses = Count("result_GetFileIco");
  std::printf("%-40s %8.2f %8.2f ms  calls/frame %6.1f  hits: details %5.1f%%, icons %5.1f%%  (rows/frame %.1f)\n",
              what, zem::bench::Median(t), zem::bench::Percentile(t, 0.95),
              static_cast<double>(TotalCalls()) / frames, painted ? 100.0 * (painted - misses) / painted : 0.0,
              painted ? 100.0 * (painted - iconMisses) / painted : 0.0, static_cast<double>(painted) / frames);
  const auto ops = OpsTimes(), engine = EngineTimes();
  std::printf("    per frame: back end %.2f ms (%s), engine %.2f ms (%s), views %.2f ms\n", Sum(ops) / frames,
              Top(ops, frames, 5).c_str(), Sum(engine) / frames, Top(engine, frames, 3).c_str(),
              (total - Sum(ops) - Sum(engine)) / frames);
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
  // Direct2D: the same list scroll with text through the render target's
  // own DrawText, not the device context's colour-font path.
  if (g_res.drawingContext) {
    ZemHandle* context = g_res.drawingContext;
    g_res.drawingContext = nullptr;
    w->view = kZemViewList;
    w->listView.verticalOffset = 0;
    const double row = ZemRowHeight();
    Scroll("list: one row per frame, no colour fonts", frames, [&](int) { w->listView.verticalOffset += row; });
    g_res.drawingContext = context;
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

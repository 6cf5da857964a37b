// Frame times of the result list on the GDI+ back end over a large index, in
// a 1280 x 800 window, list and details views:
//   bench_results 1000000 1 none T:\views_results.dat
//   bench_views_paint T:\views_results.dat [frames]   (default frames: 300)
// Scrolls one row per frame, a page per frame and by random jumps; reports
// the median and p95 frame time, the engine calls per frame, the detail
// cache's hit rate and what the two bounded caches hold afterwards; then the
// same one-row scroll over the first 1,000 rows.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/bridge/bridge.h"
#include "app/shell/model/search_window.h"
#include "app/shell/win32.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/list/engine_calls.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"
#include "zemlok.h"

namespace {

using Clock = std::chrono::steady_clock;

std::map<std::string, int64_t> g_counts;
ZemViewsEngineCalls g_dll;

template <typename T, T ZemViewsEngineCalls::*M>
struct Counted;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct Counted<R (*)(A...), M> {
  static inline const char* name = nullptr;
  static R Call(A... a) {
    ++g_counts[name];
    return (g_dll.*M)(a...);
  }
};

ZemViewsEngineCalls CountingCalls() {
  ZemViewsEngineCalls t;
#define ZEM_COUNTED(fn)                                          \
  Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::name = #fn; \
  t.fn = &Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_COUNTED)
#undef ZEM_COUNTED
  return t;
}

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

int WaitingQuery(zem_result* r, const char* text) {
  int fingerprint = -1;
  std::thread t([&] { fingerprint = zem_result_Query(r, text, 0, nullptr, 1); });
  t.join();
  return fingerprint;
}

double Frame() {
  auto a = Clock::now();
  ZemActiveOps->BeginDraw(g_res.drawingSurface);
  ZemListPaint();
  ZemActiveOps->EndDraw(g_res.drawingSurface);
  return std::chrono::duration<double, std::milli>(Clock::now() - a).count();
}

int64_t Calls() {
  int64_t n = 0;
  for (const auto& [name, c] : g_counts) n += c;
  return n;
}

// Runs frames, moving the offset before each; prints median, p95, calls per frame, hit rate.
template <class Move>
void Scroll(const char* what, int frames, Move&& move) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  Frame();  // warm-up
  g_counts.clear();
  std::vector<double> t;
  int64_t painted = 0;
  for (int i = 0; i < frames; ++i) {
    move(i);
    t.push_back(Frame());
    int first = 0, last = 0;
    ZemListPaintedRange(&first, &last);
    if (first >= 0) painted += last - first + 1;
  }
  std::sort(t.begin(), t.end());
  // A detail miss asks the engine for the row's name once.
  const int64_t misses = g_counts["db_GetName"];
  std::printf("%-44s %8.2f %8.2f ms  calls/frame %7.1f  detail hits %5.1f%%  (rows/frame %.1f)\n", what,
              t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 95 / 100)],
              static_cast<double>(Calls()) / frames, painted ? 100.0 * (painted - misses) / painted : 0.0,
              static_cast<double>(painted) / frames);
  (void)w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_views_paint INDEX_FILE [frames]\n");
    return 2;
  }
  const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
  std::printf("processors: %u\n", std::thread::hardware_concurrency());
  zem_engine* e = zem_Create();
  if (!e || zem_db_Load(e, argv[1], 0) != 0) {
    std::printf("load of %s failed\n", argv[1]);
    return 1;
  }
  ZemSetEngine(e);
  ZemSetUiThreadId(GetCurrentThreadId());
  if (!ZemInitGdiPlus()) {
    std::printf("GDI+ failed\n");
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
  ZemSetDrawWindowSource(&Source);
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  ZemCreateDeviceResources();
  w->result = zem_result_Create(e);
  if (!w->result || WaitingQuery(w->result, "") < 0) {
    std::printf("the search for everything failed\n");
    return 1;
  }
  const int32_t all = zem_result_GetCount(w->result);
  w->rowCount = all;
  w->previewVisible = false;
  w->layout.listHeaderRect = {0, 40, 1280, 68};
  w->layout.listRect = {0, 68, 1280, 764};
  w->layout.listScrollBarRect = {1263, 70, 1277, 758};
  std::printf("rows: %d, window 1280 x 800, GDI+\n", all);
  ZemViewsEngineCalls counting = CountingCalls();
  ZemSetViewsEngine(&counting);
  std::mt19937 random(7);
  for (int view : {kZemViewList, kZemViewDetails}) {
    w->view = view;
    const char* name = view == kZemViewList ? "list" : "details";
    const double row = ZemRowHeight();
    char what[96];
    w->listView.verticalOffset = 0;
    ZemClearRowDetailsCache();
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
  zem_result_Destroy(w->result);
  w->result = nullptr;
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemSetEngine(nullptr);
  zem_Destroy(e);
  return 0;
}

// The plug-in manager window: a full paint of the list page with 50 cards on
// GDI+ and on Direct2D, refiltering 200 entries after a keystroke, and a full
// paint of a detail page of 40 rows. Plug-ins are manifests without DLLs in
// a folder under the temporary folder.
//   bench_manager [runs]   (default runs: 50)
// Prints the median and best of each figure and the processor count; read
// the machine's load beside it (for instance /proc/loadavg) when running.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/manager/tests/fake_owner.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include <wincodec.h>
#include "app/ui/render/win32_objects.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "bench/bench_timing.h"
#include "bench/pluginhost/bench_clock.h"

// The window model as the host sees it: one window, nothing current.
void ZemSetActivityMarker(const wchar_t*) {}
// These definitions stand in for the host's window functions, which the plug-in host code linked
// into this program needs. They keep one consistent picture: a single window in slot 0, which is
// both the main and the current one.
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
int ZemPluginWindowCount() { return 1; }
// The address 0x1000 is only a non-null token to compare and pass on. No object lies there, so
// nothing may dereference it.
ZemSearchWindow* ZemPluginWindowMain() { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000)); }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot == 0 ? ZemPluginWindowMain() : nullptr; }
ZemSearchWindow* ZemPluginWindowCur() { return ZemPluginWindowMain(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int) { return 0; }
bool ZemPluginFilePath(uint32_t, std::wstring*) { return false; }

namespace {

using zem::bench::Figure;
using zem::bench::Measure;

// A negative aim means the figure has no target and is printed without one. The aim is only shown
// beside the result: missing it changes neither the flow nor the exit code.
void Print(const char* name, Figure f, double aim) {
  if (aim < 0)
    std::printf("%-40s median %8.3f ms  best %8.3f ms\n", name, f.median, f.best);
  else
    std::printf("%-40s median %8.3f ms  best %8.3f ms  (aim <= %.1f ms)\n", name, f.median, f.best, aim);
}

// Builds the "配置" array with 40 settings. The ten kinds repeat in turn, so each occurs four times;
// i = 12 gives kinds[2], "分段".
std::string Schema40() {
  static const char* kinds[] = {"开关", "下拉", "分段", "整数", "滑条", "文本", "多行", "路径", "密钥", "信息"};
  std::string s = "\"配置\":[";
  for (int i = 0; i < 40; ++i) {
    const std::string k = kinds[i % 10];
    s += std::string(i ? "," : "") + "{\"类型\":\"" + k + "\",\"名称\":\"设置项 " + std::to_string(i) +
         "\",\"键\":\"k" + std::to_string(i) + "\",\"说明\":\"这一项的说明文字，会在窄窗口里换行。\"";
    // Only the two choice kinds carry an option list, which makes 8 of the 40 rows.
    if (k == "下拉" || k == "分段") s += ",\"选项\":[\"甲\",\"乙\",\"丙\"]";
    s += "}";
  }
  return s + "]";
}

// Writes one manifest per plug-in under dir\plugins. CreateDirectoryW creates just the last level
// of a path, so dir\plugins has to exist beforehand.
void MakePlugins(const std::wstring& dir, int count) {
  for (int i = 0; i < count; ++i) {
    const std::string id = "bench-" + std::to_string(i);
    const std::wstring folder = dir + L"\\plugins\\" + ZemUtf8ToWide(id);
    CreateDirectoryW(folder.c_str(), nullptr);
    // The icon file is written only for the icon figure: until then the cube is drawn.
    std::string m = "{\"标识\":\"" + id + "\",\"名称\":\"插件 " + std::to_string(i) +
                    "\",\"版本\":\"1.0\",\"作者\":\"作者\",\"简介\":\"在结果列表里做一件小事。\",\"接口版本\":4," +
                    "\"图标\":\"icon.bmp\"";
    // The manifest text is still without its closing brace here, so the settings can be appended
    // as one more member. Only bench-0 gets them; main opens that plug-in for the detail page
    // figures.
    if (i == 0) m += "," + Schema40();
    ZemBenchWriteText(folder + L"\\manifest.json", m + "}");
    ZemPluginListSet(ZemUtf8ToWide(id), true);
  }
}

// With "ops" on the command line: the time of one frame spent in each drawing
// slot, through a copy of the active table whose slots time the real ones.
struct SlotTime {
  const char* name;
  double ms = 0, longest = 0;
  int calls = 0;
};
// Indexed by the slot's position in the drawing table, so it is sparse: entries without a name
// belong to slots that are not timed.
SlotTime g_slots[kZemRenderSlotCount];
// Both tables need static storage, because ZemActiveOps points at g_timed during a profile and
// stays on g_real after it.
ZemRenderOps g_timed, g_real;

// The wrapper that replaces slot N. It reads the table of real functions as an array of pointers
// and calls the N-th with the same arguments, so N must be the slot's exact position in
// ZemRenderOps; a wrong number would call another function through the wrong signature.
template <int N, typename R, typename... A>
R Timed(A... a) {
  using F = R (*)(A...);
  F real = reinterpret_cast<F*>(&g_real)[N];
  const double t0 = ZemBenchNowMs();
  // The time is booked in a destructor so that one body serves slots that return a value and slots
  // that return void: it runs after the real call has finished, whatever R is.
  struct Stop {
    double t0;
    ~Stop() {
      const double t = ZemBenchNowMs() - t0;
      g_slots[N].ms += t;
      g_slots[N].longest = std::max(g_slots[N].longest, t);
      ++g_slots[N].calls;
    }
  } stop{t0};
  return real(a...);
}

// R and A are deduced from the slot itself, so the wrapper put there has exactly its signature.
// Only N is given by hand and must agree with the member passed.
template <int N, typename R, typename... A>
void Wrap(R (*&slot)(A...), const char* name) {
  g_slots[N].name = name;
  slot = &Timed<N, R, A...>;
}

void TimeSlots() {
  // Must not run while g_timed is the active table: g_real would then hold the wrappers and Timed
  // would call itself without end. Profile prevents this by switching back to g_real before it
  // returns. A second profile on the same table merely copies g_real onto itself.
  g_real = *ZemActiveOps;
  // Starting from a full copy leaves the slots not wrapped below pointing straight at the real
  // functions. They work as before, and their time shows up only in the frame's total.
  g_timed = g_real;
  ZemRenderOps& o = g_timed;
  Wrap<4>(o.Clear, "Clear");
  Wrap<7>(o.FillRect, "FillRect");
  Wrap<8>(o.FillRoundRect, "FillRoundRect");
  Wrap<10>(o.DrawRoundRect, "DrawRoundRect");
  Wrap<11>(o.DrawLine, "DrawLine");
  Wrap<12>(o.DrawEllipse, "DrawEllipse");
  Wrap<13>(o.FillEllipse, "FillEllipse");
  Wrap<14>(o.DrawText, "DrawText");
  Wrap<15>(o.DrawTextLayout, "DrawTextLayout");
  Wrap<16>(o.PushClip, "PushClip");
  Wrap<17>(o.PopClip, "PopClip");
  Wrap<24>(o.DrawBitmap, "DrawBitmap");
  Wrap<60>(o.CreateTextLayout, "CreateTextLayout");
  Wrap<61>(o.GetLayoutMetrics, "GetLayoutMetrics");
  Wrap<3>(o.EndDraw, "EndDraw");
  Wrap<2>(o.BeginDraw, "BeginDraw");
  Wrap<41>(o.HitTestRange, "HitTestRange");
  ZemActiveOps = &g_timed;
}

// Turns the sums over all frames into figures per frame, while "longest" stays the slowest single
// call. Each slot is cleared once it is printed.
void PrintSlots(const char* what, int frames, double total) {
  std::printf("  %s: %.2f ms a frame\n", what, total / frames);
  for (SlotTime& t : g_slots) {
    if (t.name && t.calls)
      std::printf("    %-18s %7.3f ms %6.1f calls, longest %.3f ms\n", t.name, t.ms / frames, 1.0 * t.calls / frames,
                  t.longest);
    t.ms = 0;
    t.longest = 0;
    t.calls = 0;
  }
}

template <typename F>
void Profile(const char* what, int frames, F&& frame) {
  // The wrappers go in first, then the counters are cleared, so the sums cover exactly the frames
  // of the loop. The total also holds the layout and other work outside the timed slots, so it can
  // exceed the sum of the lines printed.
  TimeSlots();
  for (SlotTime& t : g_slots) t.ms = 0, t.longest = 0, t.calls = 0;
  const double t0 = ZemBenchNowMs();
  for (int i = 0; i < frames; ++i) frame();
  const double total = ZemBenchNowMs() - t0;
  ZemActiveOps = &g_real;
  PrintSlots(what, frames, total);
}

// A 128 x 128 32-bit bitmap file of a soft gradient, as each plug-in's icon.
void WriteIcons(const std::wstring& dir, int count) {
  const int n = 128;
  // File header, info header and four bytes a pixel: 14 + 40 + 65,536 = 65,590 bytes.
  std::string file(14 + 40 + n * n * 4, '\0');
  // Writes a number byte by byte with the lowest first, as the bitmap format wants it: put(10, 54,
  // 4) stores 36 00 00 00 in hex.
  auto put = [&](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
  };
  file[0] = 'B';
  file[1] = 'M';
  put(2, static_cast<uint32_t>(file.size()), 4);
  // The pixels start right after the two headers, at 14 + 40 = 54; the pixel loop below uses the
  // same offset.
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, n, 4);
  // A negative height marks the rows as stored from the top down, which is the order in which the
  // loop writes them.
  put(22, static_cast<uint32_t>(-n), 4);
  put(26, 1, 2);
  put(28, 32, 2);
  // Red grows with x and green with y, at full alpha. The pixel at x = 127, y = 0 is 0xfffe0080
  // and goes to offset 54 + 127 * 4 = 562.
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) put(54 + (y * n + x) * 4, 0xff000000u | (x * 2) << 16 | (y * 2) << 8 | 0x80, 4);
  for (int i = 0; i < count; ++i)
    ZemBenchWriteText(dir + L"\\plugins\\bench-" + std::to_wstring(i) + L"\\icon.bmp", file);
}

// With "calls" on the command line: the cost of one call of each kind, as
// (frames of 100 such calls - empty frames) / 100, so work a back end queues
// and finishes later (at the flush or the next frame) is counted.
void TimeCalls(ZemRenderTarget* t, ZemBrush* solid, ZemBrush* translucent, ZemTextFormat* format, int frames) {
  // The layouts, bitmaps and geometry are made once, before any timing, so the figures hold the
  // drawing calls and not the creation of what they draw. The brushes, the format and the target
  // stay the caller's.
  ZemTextLayout* layout = nullptr;
  const std::wstring text = L"插件 12";
  ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), format, 300, 24, &layout);
  // One glyph and forty: what a call costs beside what its glyphs cost.
  ZemTextLayout* one = nullptr;
  ZemTextLayout* forty = nullptr;
  const std::wstring longer = L"在结果列表里做一件小事。在结果列表里做一件小事。Plugin manager 12345";
  ZemActiveOps->CreateTextLayout(L"插", 1, format, 300, 24, &one);
  ZemActiveOps->CreateTextLayout(longer.c_str(), static_cast<uint32_t>(longer.size()), format, 800, 24, &forty);
  std::vector<uint32_t> px(120 * 24, 0xff336699u);
  ZemBitmap* bmp = nullptr;
  ZemActiveOps->CreateBitmapFromPixels(t, 120, 24, 120 * 4, px.data(), &bmp);
  const ZemRoundRect card{{0, 0, 381, 98}, 10, 10};
  ZemGeometry* geometry = nullptr;
  ZemActiveOps->CreateRoundRectGeometry(&card, &geometry);
  // Spreads the calls over four positions, 200 to 230, so that successive calls do not hit the
  // same pixels exactly; i = 5 gives 210.
  auto at = [](int i) { return static_cast<float>(200 + (i % 4) * 10); };
  // Premultiplied with alpha (blended, not copied): a card's size and a corner's.
  auto withAlpha = [&](int32_t w, int32_t h) {
    // Premultiplied colour may not exceed its alpha: 0x11, 0x22 and 0x33 all lie below 0x80. The
    // result stays null if there is no imaging factory or the WIC bitmap cannot be made.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0x80112233u);
    ZemComPtr<IWICBitmap> wic;
    ZemBitmap* b = nullptr;
    if (ZemImagingFactory && SUCCEEDED(ZemImagingFactory->CreateBitmapFromMemory(
                                 w, h, GUID_WICPixelFormat32bppPBGRA, w * 4, static_cast<UINT>(px.size() * 4),
                                 reinterpret_cast<BYTE*>(px.data()), &wic)))
      ZemActiveOps->CreateBitmapFromWic(t, wic.p, &b);
    return b;
  };
  ZemBitmap* cardAlpha = withAlpha(385, 102);
  ZemBitmap* cornerAlpha = withAlpha(13, 13);
  // The same size as the window that main sets up, 880 x 640. The whole-target bitmap figure is a
  // 1:1 copy only while the two agree.
  std::vector<uint32_t> big(880 * 640, 0xff224466u);
  ZemBitmap* window = nullptr;
  ZemActiveOps->CreateBitmapFromPixels(t, 880, 640, 880 * 4, big.data(), &window);
  const ZemSize size = ZemActiveOps->GetPixelSize(t);
  const ZemRect all{0, 0, static_cast<float>(size.width), static_cast<float>(size.height)};
  // The first entry has to remain the empty one, since the loop below takes its median as the cost
  // of a frame without calls. Calls that cover the whole target lower their count to 10 to keep
  // the frames short.
  struct Kind {
    const char* name;
    std::function<void(int)> call;
    int count = 100;
  } kinds[] = {
      {"nothing", [](int) {}},
      {"FillRect 100x20", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 100, at(i) + 20}; ZemActiveOps->FillRect(t, &r, solid); }},
      {"FillRect 381x98 translucent", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 381, at(i) + 98}; ZemActiveOps->FillRect(t, &r, translucent); }},
      {"FillRoundRect 381x98 translucent", [&](int i) { const ZemRoundRect r{{at(i), at(i), at(i) + 381, at(i) + 98}, 10, 10}; ZemActiveOps->FillRoundRect(t, &r, translucent); }},
      {"FillGeometry kept 381x98", [&](int) { ZemActiveOps->FillGeometry(t, geometry, translucent); }},
      {"DrawRoundRect 381x98", [&](int i) { const ZemRoundRect r{{at(i), at(i), at(i) + 381, at(i) + 98}, 10, 10}; ZemActiveOps->DrawRoundRect(t, &r, solid, 1.2f, nullptr); }},
      {"FillEllipse r 8", [&](int i) { const ZemEllipse e{{at(i), at(i)}, 8, 8}; ZemActiveOps->FillEllipse(t, &e, solid); }},
      {"DrawTextLayout short line", [&](int i) { ZemActiveOps->DrawTextLayout(t, {at(i), at(i)}, layout, solid, 0); }},
      {"DrawTextLayout one glyph", [&](int i) { ZemActiveOps->DrawTextLayout(t, {at(i), at(i)}, one, solid, 0); }},
      {"DrawTextLayout forty glyphs", [&](int i) { ZemActiveOps->DrawTextLayout(t, {at(i), at(i)}, forty, solid, 0); }},
      {"DrawBitmap 120x24 1:1", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 120, at(i) + 24}; ZemActiveOps->DrawBitmap(t, bmp, &r, 1, 0, nullptr); }},
      {"FillRect 381x98 opaque", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 381, at(i) + 98}; ZemActiveOps->FillRect(t, &r, solid); }},
      {"FillRect 100x20, two brushes in turn", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 100, at(i) + 20}; ZemActiveOps->FillRect(t, &r, i % 2 ? solid : translucent); }},
      {"FillRect whole target opaque", [&](int) { ZemActiveOps->FillRect(t, &all, solid); }, 10},
      {"DrawBitmap whole target 1:1", [&](int) { ZemActiveOps->DrawBitmap(t, window, &all, 1, 0, nullptr); }, 10},
      {"DrawBitmap 385x102 alpha whole", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 385, at(i) + 102}; ZemActiveOps->DrawBitmap(t, cardAlpha, &r, 1, 0, nullptr); }},
      {"DrawBitmap 13x13 alpha of 385x102", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 13, at(i) + 13}, from{0, 0, 13, 13}; ZemActiveOps->DrawBitmap(t, cardAlpha, &r, 1, 0, &from); }},
      {"DrawBitmap 13x13 alpha whole", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 13, at(i) + 13}; ZemActiveOps->DrawBitmap(t, cornerAlpha, &r, 1, 0, nullptr); }},
      {"PushClip + PopClip", [&](int i) { const ZemRect r{at(i), at(i), at(i) + 100, at(i) + 20}; ZemActiveOps->PushClip(t, &r, 0); ZemActiveOps->PopClip(t); }},
  };
  double empty = 0;
  for (Kind& k : kinds) {
    // Two frames outside the measurement, so that first-use work of this kind of call does not
    // fall into its figure.
    for (int warm = 0; warm < 2; ++warm) {
      ZemActiveOps->BeginDraw(t);
      for (int i = 0; i < k.count; ++i) k.call(i);
      ZemActiveOps->EndDraw(t);
    }
    const Figure f = Measure(frames, [&] {
      ZemActiveOps->BeginDraw(t);
      for (int i = 0; i < k.count; ++i) k.call(i);
      ZemActiveOps->EndDraw(t);
    });
    // Still zero only for the first kind, whose median becomes the baseline and is printed as the
    // frame of nothing.
    if (!empty) {
      empty = f.median;
      std::printf("  frame of nothing: median %.3f ms\n", empty);
      continue;
    }
    // With a median frame of 2.5 ms, an empty frame of 0.5 ms and 100 calls, this prints 0.020 ms
    // a call. For very cheap calls noise can make the difference negative.
    std::printf("  %-34s %7.3f ms a call (median frame %.2f ms, best %.2f)\n", k.name, (f.median - empty) / k.count,
                f.median, f.best);
  }
  ZemReleaseGeometry(geometry);
  if (bmp) ZemBitmapRelease(bmp);
  if (window) ZemBitmapRelease(window);
  if (cardAlpha) ZemBitmapRelease(cardAlpha);
  if (cornerAlpha) ZemBitmapRelease(cornerAlpha);
  // A layout has two parts to free: the back end's native object first, through the table, and
  // then the wrapper, from which the native pointer is read.
  for (ZemTextLayout* l : {layout, one, forty}) {
    if (l) ZemActiveOps->FreeTextLayout(l->native);
    delete l;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  // The mode word counts only as the second argument, after the number of runs, as in
  // "bench_manager 50 ops". Given first, "ops" is read by atoi as 0, which makes one run and no
  // profile.
  const bool ops = argc > 2 && std::string(argv[2]) == "ops";
  const bool calls = argc > 2 && std::string(argv[2]) == "calls";
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("processors: %lu\n", si.dwNumberOfProcessors);
  std::printf("load: %s\n", zem::bench::LoadAverage().c_str());
  // The program folder is set and filled before ZemPluginsStart, so that the 200 manifests are on
  // disk when the host starts.
  const std::wstring dir = ZemBenchProgramFolder(L"bench_manager");
  ZemSetProgramDirForTests(dir);
  MakePlugins(dir, 200);
  ZemPluginsStart();
  MkOwner().main = MkOwner().current = MkWindow(0);
  MkOwner().windows[MkWindow(0)] = MkFakeWindow{};
  // This size also fixes the 880 x 640 bitmap in TimeCalls; change both together.
  MkOwner().width = 880;
  MkOwner().height = 640;
  ZemDefaultPalette(&ZemCurrentPalette);

  // GDI+ goes first, then Direct2D. Each pass opens its own window, and a back end that does not
  // start is reported and skipped. The icon, refilter and detail figures are taken on GDI+ alone.
  for (int backEnd = 0; backEnd < 2; ++backEnd) {
    if (backEnd == 0 ? !ZemInitGdiPlus() : !ZemInitDirect2D()) {
      std::printf("%s: not available\n", backEnd == 0 ? "GDI+" : "Direct2D");
      continue;
    }
    ++ZemPaletteGeneration;
    ZemMarketWindowOpen(L"");
    HWND h = ZemMarketWindowHandle();
    // An unmeasured first paint, after which the window's target is expected to exist; the test
    // below relies on it.
    ZemMkPaint(h);
    if (!h || !ZemMk().target) {
      HWND t = ZemMkCreateToolWindow(L"STATIC", L"x", 100, 100);
      std::printf("probe window %p error %lu hwnd %p\n", (void*)t, GetLastError(), (void*)h);
      std::printf("%s: no window or no target\n", backEnd == 0 ? "GDI+" : "Direct2D");
      continue;
    }
    std::printf("%s: %zu entries\n", backEnd == 0 ? "GDI+" : "Direct2D", ZemMk().entries.size());
    // 50 cards: the first 50 entries, two columns, scrolled through.
    ZemMk().search.SetText(L"", false);
    ZemMkFilter();
    // Cuts the filtered list to 50 cards, so it has to follow ZemMkFilter. On a shorter list
    // resize would add blank items instead, so at least 50 entries must pass the empty search.
    ZemMk().visible.resize(50);
    ZemMk().listOffset = 0;
    Print(backEnd == 0 ? "list paint, 50 cards, GDI+" : "list paint, 50 cards, Direct2D",
          Measure(runs, [&] { ZemMkPaint(h); }), 10);
    if (ops) Profile("list frame", runs, [&] { ZemMkPaint(h); });
    if (calls) {
      // The translucent brush is made for this target and released right after the calls. The
      // solid brush and the format are borrowed from the window's state and must not be released
      // here.
      const ZemColor see{0.2f, 0.3f, 0.5f, 0.35f};
      ZemBrush* translucent = nullptr;
      ZemActiveOps->CreateSolidBrush(ZemMk().target, &see, &translucent);
      std::printf("  calls (%s):\n", backEnd == 0 ? "GDI+" : "Direct2D");
      TimeCalls(ZemMk().target, ZemMk().brushes[kMkText], translucent, ZemMk().formats[kMkFmtCardName], runs);
      ZemReleaseBrush(translucent);
    }
    // Cold: as after a change of the data, nothing kept from the frame before.
    Print(backEnd == 0 ? "list paint, 50 cards, cold, GDI+" : "list paint, 50 cards, cold, Direct2D",
          Measure(runs, [&] {
            ZemMkForgetLayouts();
            ZemMkPaint(h);
          }),
          -1);
    if (backEnd == 0) {
      WriteIcons(dir, 200);
      // Painted once outside the measurement, so the first frame with the new icon files is not
      // among the timed ones.
      ZemMkPaint(h);
      Print("list paint, 50 cards with icons, GDI+", Measure(runs, [&] { ZemMkPaint(h); }), -1);
      if (ops) Profile("list frame with icons", runs, [&] { ZemMkPaint(h); });
      if (ops && !ZemMk().icons.empty() && ZemMk().icons[0].bitmap && !ZemMk().icons[0].fitted.empty() &&
          ZemMk().icons[0].fitted[0].bitmap) {
        // One icon 100 times: the decoded picture scaled at every draw, and the one scaled once.
        const ZemMkIconEntry& icon = ZemMk().icons[0];
        const ZemRect box{300, 300, 344, 344};
        // Way 0 draws the decoded picture into the 44 x 44 box, way 1 the fitted copy. The clock
        // stops before EndDraw, so work that the back end puts off until then is not counted,
        // unlike in TimeCalls.
        for (int way = 0; way < 2; ++way) {
          ZemActiveOps->BeginDraw(ZemMk().target);
          const double t0 = ZemBenchNowMs();
          for (int i = 0; i < 100; ++i)
            ZemActiveOps->DrawBitmap(ZemMk().target, way ? icon.fitted[0].bitmap : icon.bitmap, &box, 1.0f, way ? 0 : 2,
                                     nullptr);
          const double t = ZemBenchNowMs() - t0;
          ZemActiveOps->EndDraw(ZemMk().target);
          std::printf("  icon drawn %s: %.3f ms each\n", way ? "from its fitted copy" : "scaled", t / 100);
        }
      }
      // The icon files are removed again so that the figures after this, and the Direct2D pass,
      // work on plug-ins without them.
      for (int i = 0; i < 200; ++i)
        DeleteFileW((dir + L"\\plugins\\bench-" + std::to_wstring(i) + L"\\icon.bmp").c_str());
      ZemMkPaint(h);
    }
    {
      // With no cards left, this frame shows what the rest of the window costs; the difference
      // from the list figure is the share of the 50 cards.
      ZemMk().visible.clear();
      Print("frame without cards", Measure(runs, [&] { ZemMkPaint(h); }), -1);
    }
    if (backEnd == 0) {
      ZemMkFilter();
      bool odd = false;
      // Two search texts take turns so that each call filters for a text different from the one
      // before. Nothing is painted here, and the short operation gets 20 times the runs: 1,000 by
      // default.
      Print("refilter 200 entries after a keystroke", Measure(runs * 20, [&] {
              ZemMk().search.SetText(odd ? L"插件 1" : L"插件 12", false);
              odd = !odd;
              ZemMkFilter();
            }),
            0.2);
      ZemMk().search.SetText(L"", false);
      // bench-0 is the one plug-in whose manifest has the 40 settings. The search is emptied
      // first, and one paint goes by before the timing.
      ZemMarketWindowOpen(L"bench-0");
      ZemMkPaint(h);
      Print("detail paint, 40 rows, GDI+", Measure(runs, [&] { ZemMkPaint(h); }), 12);
      if (ops) Profile("detail frame", runs, [&] { ZemMkPaint(h); });
      Print("detail paint, 40 rows, cold, GDI+", Measure(runs, [&] {
              ZemMkForgetLayouts();
              ZemMkPaint(h);
            }),
            -1);
    }
    // The order matters: the window goes first, then the resources made through the back end, and
    // only then the back end itself, which is still needed to release them.
    DestroyWindow(h);
    ZemMkReleaseResources();
    if (backEnd == 0) ZemShutdownGdiPlus(); else ZemShutdownDirect2D();
  }
  return 0;
}

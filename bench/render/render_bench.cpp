// bench_render [--frames N] [--backend gdiplus|d2d|both]
// A result-list frame at 1250 x 780 (40 rows of five text cells, selection,
// hover, icons, header and status bar) drawn through each back end, timed
// from BeginDraw to EndDraw; the same frame without its text gives the text's
// share. On GDI+ the frame again with the draw memo off, emptied before every
// frame (a first paint), emptied before every pair with the second timed (it
// stores what the first saw) and kept (a repeated paint), and the memo's break-even:
// single operations over squares of growing size, native against a stored
// result written back, beside a plain compare of the square's pixels. Then
// the shared formats rebuilt and a skin loaded. Timings under Wine on a shared
// machine vary; compare runs side by side.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/bench_timing.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"

namespace {

constexpr int kWidth = 1250, kHeight = 780, kRows = 40;

// Wall-clock milliseconds. Intervals here are differences of two calls, so the starting point of
// the clock doesn't matter.
double Now() { return zem::bench::NowMs(); }

// Both figures are in milliseconds. The median stands for a typical run; the fastest is the one
// least disturbed by other load on the machine.
struct Stats {
  double median = 0, fastest = 0;
};
Stats Summarize(const std::vector<double>& v) { return Stats{zem::bench::Median(v), zem::bench::Best(v)}; }

// first: the item shown in the first row (a scrolled list shows others).
void Frame(ZemFakeDrawWindow& w, ZemBitmap* icon, bool text, int first = 0) {
  // The operations table is read from the global on each call, so a frame goes to whichever back
  // end is started at that moment. BeginDraw and EndDraw must bracket the drawing between them.
  const ZemRenderOps& o = *ZemActiveOps;
  ZemWindowDeviceResources& r = w.res;
  ZemRenderTarget* t = r.drawingSurface;
  o.BeginDraw(t);
  const ZemColor bg = ZemCurrentPalette[kZemBg1];
  o.Clear(t, &bg);
  // 40 rows of 17 from y = 64 end at 744, above the status bar, which starts at 780 - 24 = 756.
  // Nothing in the list is painted over by it.
  const float rowH = 17, top = 64;
  // Left edges of the five columns plus one closing edge, so column c spans cols[c] to cols[c + 1]
  // - 8. The last one runs from 1080 to 1232.
  const float cols[6] = {40, 420, 760, 900, 1080, 1240};
  const wchar_t* headers[5] = {L"名称", L"路径", L"大小", L"修改时间", L"类型"};
  const ZemRect header{0, 40, kWidth, top};
  o.FillRect(t, &header, r.paletteBrushes[kZemBrushPanel]);
  for (int c = 0; c < 5 && text; ++c) {
    const ZemRect cell{cols[c], 40, cols[c + 1] - 8, top};
    o.DrawText(t, headers[c], static_cast<uint32_t>(wcslen(headers[c])), ZemFmtHeader, &cell,
               r.paletteBrushes[kZemBrushTextDim], kZemTextClip, 0);
  }
  for (int row_ = 0; row_ < kRows; ++row_) {
    const float y = top + row_ * rowH;
    // Everything below depends on the item number, not the row position. With first = 1 the
    // selected item 3 sits in the third row, and once first passes 7 neither the selection nor the
    // hover bar is drawn.
    const int i = row_ + first;
    const ZemRect row{0, y, kWidth, y + rowH};
    if (i == 3) o.FillRect(t, &row, r.paletteBrushes[kZemBrushAccentSoft]);
    if (i == 7) o.FillRect(t, &row, r.paletteBrushes[kZemBrushRowHover]);
    const ZemRect iconBox{16, y + 0.5f, 32, y + 16.5f};
    o.DrawBitmap(t, icon, &iconBox, 1, 1, nullptr);
    // The skip comes before the strings are built, so the text share reported later includes
    // composing the cell strings as well as drawing them.
    if (!text) continue;
    const std::wstring name = L"report-" + std::to_wstring(i) + L" 季度报告 final.docx";
    const ZemRect nameBox{cols[0], y, cols[1] - 8, y + rowH};
    // Every fourth item, 10 of the 40 rows, takes the highlighted path: its name goes in as three
    // runs, the middle one marked as a match. The joined text equals the plain name of the other
    // branch, so the rows differ in how they are drawn, not in what they say.
    if (i % 4 == 0) {
      ZemDrawHighlightedText({{L"report-" + std::to_wstring(i) + L" ", false}, {L"季度", true}, {L"报告 final.docx", false}},
                             cols[0], &nameBox, ZemFmtRow, kZemBrushText);
    } else {
      o.DrawText(t, name.data(), static_cast<uint32_t>(name.size()), ZemFmtRow, &nameBox, r.paletteBrushes[kZemBrushText],
                 kZemTextClip, 0);
    }
    // Columns 1 to 4, hence the c - 1 index below. Every fourth item shares the path ending in
    // quarter-0, so a frame holds repeated text as well as unique text. Item 12 gives size 13312
    // KB and time 2024-05-04 10:22.
    const std::wstring cells[4] = {L"C:\\Users\\me\\Documents\\projects\\2024\\reports\\quarter-" + std::to_wstring(i % 4 ? i : 0),
                                   std::to_wstring(1024 * (i + 1)) + L" KB", L"2024-05-0" + std::to_wstring(i % 9 + 1) + L" 10:2" + std::to_wstring(i % 10),
                                   L"Microsoft Word 文档"};
    for (int c = 1; c < 5; ++c) {
      const ZemRect cell{cols[c], y, cols[c + 1] - 8, y + rowH};
      o.DrawText(t, cells[c - 1].data(), static_cast<uint32_t>(cells[c - 1].size()), c == 2 ? ZemFmtHeaderRight : ZemFmtText,
                 &cell, r.paletteBrushes[kZemBrushTextDim], kZemTextClip, 0);
    }
  }
  const ZemRect status{0, kHeight - 24, kWidth, kHeight};
  o.FillRect(t, &status, r.paletteBrushes[kZemBrushBg2]);
  if (text) {
    const std::wstring s = L"1,234,567 个对象  ·  搜索用时 12 ms";
    const ZemRect sb{12, kHeight - 24, 600, kHeight};
    o.DrawText(t, s.data(), static_cast<uint32_t>(s.size()), ZemFmtStatus, &sb, r.paletteBrushes[kZemBrushTextDim],
               kZemTextClip, 0);
  }
  // The end of the drawing belongs inside the timed span: Direct2D may batch commands until
  // EndDraw, so a clock stopped earlier would miss part of their cost.
  o.EndDraw(t);
}

// The thread's processor time in ms (Wine counts it in 10 ms ticks: read over many frames).
double ThreadMs() {
  FILETIME c, e, k, u;
  GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
  // FILETIME counts units of 100 ns, so dividing by 10,000 gives milliseconds: 100,000 units are
  // 10 ms.
  auto ms = [](FILETIME f) { return (static_cast<uint64_t>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e4; };
  return ms(k) + ms(u);
}

// The list frame with the draw memo off, emptied before each frame, and kept:
// wall time, and processor time a frame over all frames (steadier under load).
void MemoFrames(ZemFakeDrawWindow& w, ZemBitmap* icon, int frames) {
  // The memo switch is global. It is saved here and put back at the end, because the runs below
  // turn it on and off.
  const bool was = ZemGdiMemoEnabled();
  // Second result of the lambdas below, overwritten by each call. It has to be copied out before
  // the next run starts.
  double cpu = 0;
  // cold: the memo emptied before each frame; second: before each pair of
  // frames, the second measured (new content seen again is stored then).
  auto run = [&](bool on, bool cold, bool second = false) {
    ZemGdiMemoEnable(on);
    ZemGdiMemoClear();
    // One untimed frame after the clearing. When the memo is kept, this is the first sight of the
    // content, so the timed frames measure repeated paints.
    Frame(w, icon, true);
    std::vector<double> t;
    double spent = 0;
    for (int i = 0; i < frames; ++i) {
      if (cold || second) ZemGdiMemoClear();
      if (second) Frame(w, icon, true);
      // The processor clock is read before the wall clock starts and again after it stops, so the
      // cost of reading it stays out of the wall time.
      const double c0 = ThreadMs(), a = Now();
      Frame(w, icon, true);
      t.push_back(Now() - a);
      spent += ThreadMs() - c0;
    }
    // A mean, because a single frame's difference is mostly 0 or a whole 10 ms tick. Over 40
    // frames, 12 ticks give 120 / 40 = 3 ms a frame.
    cpu = spent / frames;
    return Summarize(t);
  };
  const Stats off = run(false, false);
  const double offCpu = cpu;
  const Stats cold = run(true, true);
  const double coldCpu = cpu;
  const Stats second = run(true, false, true);
  const double secondCpu = cpu;
  // Reset here so that the counters copied below cover the kept run alone, its untimed first frame
  // included.
  ZemGdiMemoResetStatistics();
  const Stats kept = run(true, false);
  const double keptCpu = cpu;
  const ZemGdiMemoStats s = ZemGdiMemoStatistics();
  // A list scrolled by one row a frame: every row shows another item.
  auto scrolled = [&](bool on) {
    ZemGdiMemoEnable(on);
    ZemGdiMemoClear();
    std::vector<double> t;
    double spent = 0;
    for (int i = 0; i < frames; ++i) {
      const double c0 = ThreadMs(), a = Now();
      Frame(w, icon, true, i + 1);
      t.push_back(Now() - a);
      spent += ThreadMs() - c0;
    }
    cpu = spent / frames;
    return Summarize(t);
  };
  ZemGdiMemoResetStatistics();
  const Stats scrollOff = scrolled(false);
  const double scrollOffCpu = cpu;
  const Stats scrollOn = scrolled(true);
  const ZemGdiMemoStats ss = ZemGdiMemoStatistics();
  // At this point cpu still holds the result of the scrolled run with the memo on, which is the
  // second processor figure printed.
  printf("gdiplus  scrolled a row a frame: memo off %7.2f / %7.2f ms, on %7.2f / %7.2f ms; processor %.2f / %.2f ms "
         "(%llu hits, %llu misses, %llu not stored)\n",
         scrollOff.median, scrollOff.fastest, scrollOn.median, scrollOn.fastest, scrollOffCpu, cpu,
         static_cast<unsigned long long>(ss.hits), static_cast<unsigned long long>(ss.misses),
         static_cast<unsigned long long>(ss.unstored));
  // The scrolled runs overwrote cpu, and the processor line below prints it as the repeated-paint
  // figure.
  cpu = keptCpu;
  printf("gdiplus  memo off %7.2f / %7.2f ms | first paint %7.2f / %7.2f ms | repeated %7.2f / %7.2f ms (median / fastest)\n",
         off.median, off.fastest, cold.median, cold.fastest, kept.median, kept.fastest);
  printf("gdiplus  processor time a frame: memo off %.2f ms, first paint %.2f ms, repeated %.2f ms\n", offCpu, coldCpu,
         cpu);
  printf("gdiplus  second paint of new content (stores what the first saw) %7.2f / %7.2f ms, processor %.2f ms\n",
         second.median, second.fastest, secondCpu);
  printf("gdiplus  memo kept: %llu hits, %llu misses, %llu refused, %llu skipped, %zu entries, %.1f MiB\n",
         static_cast<unsigned long long>(s.hits), static_cast<unsigned long long>(s.misses),
         static_cast<unsigned long long>(s.refused), static_cast<unsigned long long>(s.skipped), s.entries,
         s.bytes / 1048576.0);
  ZemGdiMemoEnable(was);
  ZemGdiMemoClear();
}

// One operation over a square of side n pixels, drawn on a cleared surface.
void MemoBreakEven() {
  ZemRenderTarget* t = nullptr;
  ZemActiveOps->CreateTarget(nullptr, 1100, 1100, &t);
  const ZemRenderOps& o = *ZemActiveOps;
  const ZemColor ground{0.1f, 0.12f, 0.2f, 1}, ink{0.9f, 0.7f, 0.3f, 1};
  ZemBrush* brush = nullptr;
  o.CreateSolidBrush(t, &ink, &brush);
  ZemTextFormat* format = nullptr;
  o.CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 13, L"zh-cn", &format);
  const std::wstring words = L"搜索结果 report final version 2024 季度报告 ";
  // Lambdas without captures convert to plain function pointers, so the target, brush, format and
  // side all arrive as parameters. The unnamed ones are there to keep one signature for both
  // operations.
  struct Op {
    const char* name;
    void (*draw)(const ZemRenderOps&, ZemRenderTarget*, ZemBrush*, ZemTextFormat*, const std::wstring&, float);
  } ops[] = {
      {"FillEllipse", [](const ZemRenderOps& o, ZemRenderTarget* t, ZemBrush* b, ZemTextFormat*, const std::wstring&, float n) {
         const ZemEllipse e{{4 + n / 2, 4 + n / 2}, n / 2, n / 2};
         o.FillEllipse(t, &e, b);
       }},
      {"DrawText", [](const ZemRenderOps& o, ZemRenderTarget* t, ZemBrush* b, ZemTextFormat* f, const std::wstring& w, float n) {
         // Assumes about 7 pixels a character and 17 a line. For n = 128 the goal is 16384 / 17 /
         // 7, about 138 characters, which four copies of the 36-character phrase reach.
         std::wstring text;
         while (text.size() * 7 < n * n / 17) text += w;  // about the square's lines, filled
         const ZemRect box{4, 4, 4 + n, 4 + n};
         o.DrawText(t, text.data(), static_cast<uint32_t>(text.size()), f, &box, b, kZemTextClip, 0);
       }},
  };
  printf("memo break-even: median ms of one operation over an n x n square (native / memo hit / memo miss), compare of n x n\n");
  for (int n : {16, 32, 64, 128, 256, 512, 720}) {
    std::vector<uint32_t> a(static_cast<size_t>(n) * n, 1), b(a);
    std::vector<double> cmp;
    for (int i = 0; i < 21; ++i) {
      // The arrays differ in the last pixel at most, so memcmp has to walk the whole square.
      // Changing that pixel each round, and the volatile result, keep the compare from being
      // optimised away.
      b[b.size() - 1] = i;
      const double s0 = Now();
      volatile int r = memcmp(a.data(), b.data(), a.size() * 4);
      (void)r;
      cmp.push_back(Now() - s0);
    }
    printf("  n %4d  compare %8.4f", n, Summarize(cmp).median);
    for (const Op& op : ops) {
      auto time = [&](bool on, bool clear) {
        ZemGdiMemoEnable(on);
        ZemGdiMemoClear();
        std::vector<double> v;
        // Large squares get 5 runs to limit the total time. In the hit case the early runs still
        // fill the memo, and the median of the rest is what reports the hit.
        for (int i = 0; i < (n > 256 ? 5 : 15); ++i) {
          // Repainting the ground before the clock starts gives each run the same pixels to draw
          // over, and keeps the clearing out of the measurement.
          o.Clear(t, &ground);
          if (clear) ZemGdiMemoClear();
          const double s0 = Now();
          op.draw(o, t, brush, format, words, static_cast<float>(n));
          v.push_back(Now() - s0);
        }
        return Summarize(v).median;
      };
      // Native has the memo off, hit empties it once before the series, and miss empties it before
      // every run.
      const double native = time(false, false), hit = time(true, false), miss = time(true, true);
      printf("  | %s %8.3f / %7.3f / %8.3f", op.name, native, hit, miss);
    }
    printf("\n");
  }
  ZemGdiMemoEnable(true);
  // These go before main shuts GDI+ down, since GDI+ objects must not outlive it.
  ZemReleaseTextFormat(format);
  ZemReleaseBrush(brush);
  ZemReleaseTarget(t);
}

// Sets up palette, window and device resources, then times frames, format rebuilds and, on GDI+,
// the memo. The palette comes first because Frame takes its background from it.
void RunFrames(const char* name, int frames) {
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemFakeDrawWindow w;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemRenderBench";
  // With both back ends this function runs twice in one process. The class is still registered the
  // second time, so the call fails and CreateWindowExW uses the existing class.
  RegisterClassW(&wc);
  w.hwnd = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP, 0, 0, kWidth, kHeight, nullptr, nullptr,
                           wc.hInstance, nullptr);
  ShowWindow(w.hwnd, SW_SHOWNOACTIVATE);
  // ZemCreateDeviceResources takes no window argument, so the fake one is made current first; the
  // surface is then found in w.res.
  ZemUseFakeDrawWindow(&w);
  ZemCreateDeviceResources();
  if (!w.res.drawingSurface) {
    printf("%-8s no target\n", name);
    return;
  }
  std::vector<uint32_t> px(16 * 16, 0xff6e8bffu);
  // 64 is the length of a pixel row in bytes: 16 pixels of 4 bytes.
  ZemBitmap* icon = ZemBitmapFromPixels(px.data(), 16, 16, 64);
  for (int i = 0; i < 3; ++i) Frame(w, icon, true);  // warm-up
  std::vector<double> full, bare;
  // The two kinds of frame alternate, so a change in the machine's load falls on both and their
  // difference stays meaningful.
  for (int i = 0; i < frames; ++i) {
    double a = Now();
    Frame(w, icon, true);
    full.push_back(Now() - a);
    a = Now();
    Frame(w, icon, false);
    bare.push_back(Now() - a);
  }
  const Stats f = Summarize(full), b = Summarize(bare);
  // A full frame of 10 ms against a bare one of 4 ms gives a text share of 60 %. The test guards
  // the division when the median is zero.
  printf("%-8s frame median %7.2f ms  fastest %7.2f ms  | without text %7.2f ms  | text share %5.1f %%\n", name,
         f.median, f.fastest, b.median, f.median > 0 ? 100.0 * (f.median - b.median) / f.median : 0.0);

  std::vector<double> rebuild;
  for (int i = 0; i < 30; ++i) {
    const double a = Now();
    ZemCreateTextFormats();
    rebuild.push_back(Now() - a);
  }
  const Stats r = Summarize(rebuild);
  printf("%-8s 18 shared formats rebuilt: median %.3f ms  fastest %.3f ms\n", name, r.median, r.fastest);
  // Runs before the icon and the device resources are released, since it draws the same frame with
  // them.
  if (ZemGdiPlusActive) MemoFrames(w, icon, frames);
  ZemBitmapRelease(icon);
  ZemSearchWindowReleaseDeviceResources(&w.res);
  ZemFreeTextFormats();
  DestroyWindow(w.hwnd);
  // w is a local, so the global pointer is cleared before it goes out of scope.
  ZemFakeCurrent() = nullptr;
}

void SkinLoad() {
  // The name passed to ZemLoadSkin below is the part of this file name between "skin-" and ".css";
  // the two must be changed together.
  const std::wstring path = ZemExeDir() + L"\\skin-benchskin.css";
  std::string css = ":root {\n";
  for (int i = 0; i < kZemPaletteSize; ++i) {
    // One declaration for every palette entry, each with a comment before its value and a
    // fractional alpha, so the parser's handling of both is timed too.
    css += "  --" + ZemWideToUtf8(ZemPaletteName(i)) + ": /* colour */ rgba(12, 34, 56, 0.5);\n";
  }
  css += "}\nbody { color: red; }\n";
  // The stream is a temporary, destroyed at the end of this statement. The file is therefore
  // flushed and closed before the first load opens it.
  std::ofstream(ZemWideToUtf8(path).c_str(), std::ios::binary) << css;
  std::vector<double> t;
  ZemPalette p;
  for (int i = 0; i < 200; ++i) {
    const double a = Now();
    ZemLoadSkin(L"benchskin", &p);
    t.push_back(Now() - a);
  }
  DeleteFileW(path.c_str());
  const Stats s = Summarize(t);
  printf("skin load (22 declarations): median %.3f ms  fastest %.3f ms\n", s.median, s.fastest);
}

}  // namespace

int main(int argc, char** argv) {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  printf("processors %lu, load %s\n", si.dwNumberOfProcessors, zem::bench::LoadAverage().c_str());
  int frames = 40;
  std::string backend = "both";
  // Arguments are read as name and value pairs; a last name without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    // atoi gives 0 for text that is not a number, which becomes 1. With at least one frame, the
    // sample lists are not empty and the per-frame division is by a positive count.
    if (!strcmp(argv[i], "--frames")) frames = std::max(1, atoi(argv[i + 1]));
    if (!strcmp(argv[i], "--backend")) backend = argv[i + 1];
  }
  // Each block excludes just the other back end's name, so "both", or any word other than "d2d"
  // and "gdiplus", runs the two in turn. A back end is shut down before the next one starts.
  if (backend != "d2d") {
    if (ZemInitGdiPlus()) {
      RunFrames("gdiplus", frames);
      MemoBreakEven();
      ZemShutdownGdiPlus();
    } else {
      printf("gdiplus  did not start\n");
    }
  }
  if (backend != "gdiplus") {
    if (ZemInitDirect2D()) {
      RunFrames("d2d", frames);
      ZemShutdownDirect2D();
    } else {
      printf("d2d      did not start\n");
    }
  }
  // Runs whatever back end was chosen, and after both are shut down: loading a skin fills a
  // palette and needs no drawing surface.
  SkinLoad();
  return 0;
}

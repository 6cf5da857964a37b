// bench_preview [runs]   (default runs: 200)
// Figures of the preview pane on the UI thread and in its text decoder;
// medians and fastest runs in milliseconds, with the core count.
#include <objbase.h>
#include <wincodec.h>
#include <windows.h>
#include <algorithm>
using std::max;
using std::min;
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "app/preview/input/pane_mouse.h"
#include "bench/bench_timing.h"
#include "app/preview/testing/media_backend_fake.h"
#include "app/preview/media/player.h"
#include "app/preview/loaders/text_reader.h"
#include "app/preview/markdown/md_view.h"
#include "app/preview/model/engine_calls.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/preview.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/core/model/list_state.h"
#include "app/preview/chart/group_stats.h"

// ---- Neighbours: a plug-in host whose preview plug-in declines ----
static void InstallDecliningPlugin() {
  // previewAvailable says yes but previewRequest returns false, so a request goes as far as asking
  // the plug-in and then has to be served by the pane itself.
  ZemPreviewPluginRoutes r;
  r.previewAvailable = [] { return true; };
  r.notifyCurrent = [] {};
  r.previewRequest = [](int32_t, int32_t, uint64_t) { return false; };
  r.currentWindowToken = []() -> uint64_t { return 0; };
  r.panelEvent = [](uint64_t, int32_t, uint64_t, int32_t, int32_t, float, int32_t, int32_t, int32_t, int32_t,
                    int32_t) {};
  ZemSetPreviewPluginRoutes(r);
}
bool ZemListBoxSelecting() { return false; }
void ZemPreviewMediaOpen(ZemSearchWindow*, int32_t, const std::wstring&) {}
void ZemMediaStop() {}
bool ZemMediaHolds(ZemSearchWindow*, int32_t) { return false; }
// Row number and file id are the same here, so focusing row 2 selects g_files[2].
int32_t ZemRowFileId(int32_t row) { return row; }
ZemRowDetails* ZemGetRowDetails(int32_t) { return nullptr; }
// Read through ZemResultIsAggregate. It is true just for the group statistics part of wmain and is
// put back to false after it, so the panel and media parts run on a plain result.
bool g_aggregate = false;
bool ZemResultIsAggregate() { return g_aggregate; }
void ZemListClampScroll() {}
void ZemSetSearchTextAndRun(const std::wstring&) {}
void ZemSaveConfig() {}
ZemBitmap* ZemRowIcon(int32_t, int32_t, int32_t, const char*) { return nullptr; }
ZemColor ZemUsageBarColor(int32_t) { return ZemColor{0.2f, 0.6f, 0.9f, 1}; }
int ZemPreviewWidthMax(float) { return 600; }
void ZemAggChartBuild() {}
bool ZemGroupIsExpanded(int32_t) { return false; }
int32_t ZemGroupFirstRow(int32_t) { return -1; }
bool ZemGroupToggle(int32_t) { return false; }
std::wstring ZemGroupKeyText(int32_t group) { return L"group " + std::to_wstring(group); }
int32_t ZemRowKind(int32_t) { return 0; }
int32_t ZemRowGroupIndex(int32_t) { return -1; }
int32_t ZemListRowCount() { return 0; }
double ZemRowHeight() { return 20; }
bool ZemViewIsIcons() { return false; }
int32_t ZemIconColumns() { return 1; }
void ZemListSetScroll(double) {}
void ZemListScrollToRow(int) {}
int ZemRowAtPoint(int, int) { return -1; }
bool ZemGroupOrdersBySize(const std::wstring&) { return false; }
bool ZemFramePaintBegin() { return true; }
void ZemFramePaintEnd(const ZemRect&) {}
void ZemOpenFile(const std::wstring&) {}
void ZemExploreFile(const std::wstring&) {}

namespace {

using Clock = std::chrono::steady_clock;

// The engine calls hand out c_str() pointers into these strings, so an entry must not change once
// the preview runs. Map nodes stay where they are when others are added.
std::map<int, std::pair<std::string, std::string>> g_files;  // id -> name, path
HWND g_paneHwnd = nullptr;
// Lent to the drawing code together with g_paneHwnd by the draw window source, a lambda without
// captures, which is why both are globals.
ZemWindowDeviceResources g_paneResources;

using zem::bench::Figure;

// Median and fastest milliseconds of runs after one warm-up run; step gets the run's number (0: the warm-up).
template <class Step>
Figure Time(int runs, Step&& step) {
  // Measure's callback takes no number, so the count is kept here; with 200 runs the timed steps
  // see 1 to 200.
  int i = 0;
  return zem::bench::Measure(runs, [&] { step(i++); }, 1);
}

// The aim is printed next to the figure as text; nothing compares the two, so a slow run does not
// change the exit code.
void Line(const char* what, Figure f, const char* aim) {
  std::printf("%-62s %9.3f %9.3f ms   aim %s\n", what, f.median, f.best, aim);
}

using zem::bench::LoadAverage;

// Empties the thread's queue without waiting. Messages are taken here and not dispatched, because
// the receiving window is a plain STATIC one whose procedure does not know kZemWmPreviewText. A
// result posted after the queue ran empty waits for the next call.
void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == kZemWmPreviewText) ZemTextResultReceive(m.hwnd, static_cast<uint64_t>(m.lParam));
  }
}

std::wstring Temp(const wchar_t* name) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // GetTempPathW ends its path with a backslash, so the name can follow directly.
  return std::wstring(dir) + name;
}

void Put(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS empties a file left by an earlier run, so the content is exactly the given
  // bytes.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
}

bool Jpeg(const std::wstring& path, UINT w, UINT h) {
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* enc = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  if (FAILED(ZemImagingFactory->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(ZemImagingFactory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, &enc)) ||
      FAILED(enc->Initialize(stream, WICBitmapEncoderNoCache)) || FAILED(enc->CreateNewFrame(&frame, nullptr)))
    return false;
  // WIC wants this order: the frame is initialized, then given its size and pixel format, then its
  // rows; the frame is committed before the encoder.
  frame->Initialize(nullptr);
  frame->SetSize(w, h);
  WICPixelFormatGUID f = GUID_WICPixelFormat24bppBGR;
  frame->SetPixelFormat(&f);
  std::vector<uint8_t> row(w * 3);
  for (UINT y = 0; y < h; ++y) {
    // Bytes run blue, green, red: blue follows x and green follows y, both modulo 256 (x = 300
    // gives 44), and red stays 0. The one row buffer is refilled for each line.
    for (UINT x = 0; x < w; ++x) row[x * 3] = static_cast<uint8_t>(x), row[x * 3 + 1] = static_cast<uint8_t>(y);
    frame->WritePixels(1, w * 3, w * 3, row.data());
  }
  frame->Commit();
  enc->Commit();
  frame->Release();
  enc->Release();
  stream->Release();
  return true;
}

// Where a paint's time goes: the drawing table wrapped, time and count per operation.
struct OpTally {
  // Indexed by the number N of the wrapped operation, so N has to stay below 64.
  double ms[64] = {};
  int calls[64] = {};
};
// The table that was active before profiling. The wrappers take their targets from it, and Profile
// puts it back at the end.
const ZemRenderOps* g_realOps = nullptr;
ZemRenderOps g_profOps;
OpTally g_tally;
// Left without a body: just the form below, which matches a function pointer, can be used. It
// takes R and A from the type of the table's field.
template <int N, class R, class... A>
struct Wrap;
template <int N, class R, class... A>
struct Wrap<N, R (*)(A...)> {
  // One pointer exists per pair of number and signature. Two operations with the same signature
  // therefore need different numbers, or the second would overwrite the first one's target.
  static R (*real)(A...);
  // A static function, so its address fits the table's field; that leaves no room for captured
  // state, hence the static pointer and the global tally.
  static R Call(A... a) {
    auto t0 = Clock::now();
    // A void result cannot be held in a variable while the time is added, so the two cases are
    // compiled apart.
    if constexpr (std::is_void_v<R>) {
      real(a...);
      g_tally.ms[N] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ++g_tally.calls[N];
    } else {
      R r = real(a...);
      g_tally.ms[N] += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      ++g_tally.calls[N];
      return r;
    }
  }
};
template <int N, class R, class... A>
R (*Wrap<N, R (*)(A...)>::real)(A...) = nullptr;
// Saves the real function, puts the wrapper into the copied table and notes the field's name for
// the report. It relies on g_realOps, g_profOps and a local called names being set beforehand.
#define ZEM_PROFILE_OP(field, n)                                              \
  Wrap<n, decltype(g_profOps.field)>::real = g_realOps->field;                \
  g_profOps.field = &Wrap<n, decltype(g_profOps.field)>::Call;                \
  names[n] = #field;
const char* g_opNames[64] = {};
// Runs `paint` `times` times through the wrapped table and prints the share of each operation.
template <class Paint>
void Profile(const char* what, int times, Paint&& paint) {
  g_realOps = ZemActiveOps;
  // The whole table is copied first, so operations without a wrapper, such as BeginDraw and
  // EndDraw, still reach the real functions and just go uncounted.
  g_profOps = *ZemActiveOps;
  const char** names = g_opNames;
  // The numbers run from 0 to 16 without repeats; a further operation needs the next number and a
  // higher bound in the report loop below.
  ZEM_PROFILE_OP(FillRect, 0)
  ZEM_PROFILE_OP(FillRoundRect, 1)
  ZEM_PROFILE_OP(DrawRoundRect, 2)
  ZEM_PROFILE_OP(DrawText, 3)
  ZEM_PROFILE_OP(DrawTextLayout, 4)
  ZEM_PROFILE_OP(PushClip, 5)
  ZEM_PROFILE_OP(PopClip, 6)
  ZEM_PROFILE_OP(DrawBitmap, 7)
  ZEM_PROFILE_OP(CreateBitmapFromWic, 8)
  ZEM_PROFILE_OP(CreateBitmapFromPixels, 9)
  ZEM_PROFILE_OP(DrawLine, 10)
  ZEM_PROFILE_OP(FillEllipse, 11)
  ZEM_PROFILE_OP(FillGeometry, 12)
  ZEM_PROFILE_OP(CreateTextLayout, 13)
  ZEM_PROFILE_OP(DrawRect, 14)
  ZEM_PROFILE_OP(GetLayoutMetrics, 15)
  ZEM_PROFILE_OP(UpdateBitmapPixels, 16)
  g_tally = OpTally();
  // From here to the restore below, whatever draws through ZemActiveOps is counted, so the swap
  // encloses nothing but the paints.
  ZemActiveOps = &g_profOps;
  const auto t0 = Clock::now();
  for (int i = 0; i < times; ++i) paint(i);
  // A mean, not a median, and it includes the clock readings of the wrappers. What the listed
  // operations leave of it was spent in the painting code itself and in unwrapped calls.
  const double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / times;
  ZemActiveOps = g_realOps;
  std::printf("  where the time of %s goes (%.2f ms a paint):\n", what, total);
  // Shares are per paint: 800 calls over 20 paints print as 40.0. Operations that were not called
  // are left out.
  for (int n = 0; n < 17; ++n)
    if (g_tally.calls[n])
      std::printf("    %-24s %6.1f calls %8.3f ms\n", g_opNames[n], g_tally.calls[n] / double(times), g_tally.ms[n] / times);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const int runs = argc > 1 ? _wtoi(argv[1]) : 200;
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("bench_preview: %d runs, %lu cores, load %s\n", runs, si.dwNumberOfProcessors, LoadAverage().c_str());
  // COM has to be running on this thread before the WIC calls that write the JPEG fixtures.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (!ZemInitGdiPlus()) {
    std::printf("GDI+ did not start\n");
    return 1;
  }
  ZemDefaultPalette(&ZemCurrentPalette);
  // The figures are about work on the UI thread, so this thread is registered as that one before
  // the first preview call.
  ZemSetUiThreadId(GetCurrentThreadId());

  // The index: two text files and two JPEGs, focus alternating between them.
  const std::wstring t1 = Temp(L"zem_bench_a.txt"), t2 = Temp(L"zem_bench_b.txt");
  Put(t1, std::string(4096, 'a') + "\n");
  Put(t2, std::string(4096, 'b') + "\n");
  const std::wstring j1 = Temp(L"zem_bench_a.jpg"), j2 = Temp(L"zem_bench_b.jpg");
  if (!Jpeg(j1, 4000, 3000) || !Jpeg(j2, 4000, 3000)) std::printf("JPEG fixture could not be written\n");
  g_files[0] = {"zem_bench_a.txt", ZemWideToUtf8(t1)};
  g_files[1] = {"zem_bench_b.txt", ZemWideToUtf8(t2)};
  g_files[2] = {"zem_bench_a.jpg", ZemWideToUtf8(j1)};
  g_files[3] = {"zem_bench_b.jpg", ZemWideToUtf8(j2)};
  // Named like a video but pointing at the first text file: the media part answers for this path
  // from a script, so no real clip is needed.
  g_files[4] = {"zem_bench_clip.mp4", ZemWideToUtf8(t1)};
  // Handed over by address, so it lives in wmain's own scope until the last preview call.
  ZemPreviewEngineCalls calls;
  calls.db_GetName = [](zem_engine*, int id) { return g_files[id].first.c_str(); };
  calls.db_GetPath = [](zem_engine*, int id) { return g_files[id].second.c_str(); };
  // The size of the two text files, 4096 letters and a newline; the other rows report it too.
  calls.db_GetFileSize = [](zem_engine*, int) -> int64_t { return 4097; };
  calls.db_IsFieldEnabled = [](zem_engine*, const char*) { return 1; };
  calls.db_GetParentDirectory = [](zem_engine*, int) { return "C:\\bench\\"; };
  calls.db_GetModifyTime = [](zem_engine*, int) -> int64_t { return 1765000000000; };
  calls.db_GetRating = [](zem_engine*, int) { return 0; };
  calls.db_GetChildrenCount = [](zem_engine*, int, int) { return 0; };
  calls.result_GetFileIdIndex = [](zem_result*, int) { return -1; };
  calls.result_GetFileIco = [](zem_result*, int, int, int, int* length, const char*) -> const char* {
    // A null icon is paired with length 0, so a caller that looks at either one sees that there is
    // none.
    if (length) *length = 0;
    return nullptr;
  };
  calls.util_FormatFileSize = [](int64_t) { return "4 KB"; };
  ZemSetPreviewEngine(&calls);
  InstallDecliningPlugin();
  // The calls above ignore their engine and result arguments, so any non-null address will do here
  // and for w->result below.
  ZemSetEngine(reinterpret_cast<zem_engine*>(static_cast<uintptr_t>(0x1000)));
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  // A message-only window: it is never shown but has a queue for the text results that Drain picks
  // up.
  w->hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  w->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x2000));
  w->previewVisible = true;

  Line("ZemPreviewRequest, text row (plug-in declines)", Time(runs, [&](int i) {
         // Alternating rows make each request a change of file and not a repeat of the one already
         // showing.
         w->listFocusedRow = i % 2;
         ZemPreviewRequest();
         // Inside the timed step, so receiving the results that have arrived by then counts
         // towards the figure.
         Drain();
       }),
       "median <= 0.2");
  // At most 50 runs, however many were asked for on the command line.
  Line("ZemPreviewRequest, 4000 x 3000 JPEG (its header read on the UI thread)", Time(std::min(runs, 50), [&](int i) {
         w->listFocusedRow = 2 + i % 2;
         ZemPreviewRequest();
       }),
       "<= 5, report it");
  std::printf("  natural size read: %d x %d\n", ZemPreviewOf(w)->imageNaturalWidth,
              ZemPreviewOf(w)->imageNaturalHeight);
  // What the same size costs through WIC's decoder (the system's, not ours).
  Line("  for comparison: WIC decoder made and frame 0's size read", Time(std::min(runs, 20), [&](int i) {
         IWICBitmapDecoder* decoder = nullptr;
         IWICBitmapFrameDecode* frame = nullptr;
         UINT fw = 0, fh = 0;
         // The metadata option loads metadata when it is asked for, and no pixels are requested,
         // so the figure is that of opening the file and reading the frame's size.
         if (SUCCEEDED(ZemImagingFactory->CreateDecoderFromFilename(i % 2 ? j1.c_str() : j2.c_str(), nullptr,
                                                                    GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                                                    &decoder))) {
           if (SUCCEEDED(decoder->GetFrame(0, &frame))) {
             frame->GetSize(&fw, &fh);
             frame->Release();
           }
           decoder->Release();
         }
       }),
       "the system's");

  // One 256 KiB chunk: Chinese text in UTF-8 and in code page 936.
  std::wstring chinese;
  while (chinese.size() < 200000) chinese += L"\x4E2D\x6587\x6587\x672C\x9884\x89C8\x6D4B\x8BD5\x4E00\x884C\n";
  std::string utf8 = ZemWideToUtf8(chinese);
  // A line is ten three-byte characters and a newline, 31 bytes. A cut at 262144 bytes leaves 8456
  // whole lines and 8 bytes, two characters and two thirds of another, so the decoder also meets a
  // split character.
  utf8.resize(kZemTextChunk);
  std::string gbk(chinese.size() * 2, '\0');
  // Two bytes per UTF-16 unit are enough for this text in code page 936, so one call converts
  // without asking for the size first. The string is then cut to the length returned.
  gbk.resize(WideCharToMultiByte(936, 0, chinese.c_str(), static_cast<int>(chinese.size()), gbk.data(),
                                 static_cast<int>(gbk.size()), nullptr, nullptr));
  // Lines are 21 bytes here: 12483 of them make 262143, so the chunk ends on the first byte of a
  // two-byte character.
  gbk.resize(kZemTextChunk);
  size_t lines = 0;
  // A quarter of the runs, plus one so that a small count still measures something: 200 gives 51,
  // and 3 gives 1.
  Line("one 256 KiB chunk decoded and split, UTF-8 Chinese", Time(runs / 4 + 1, [&](int) {
         // A new decoder for each run, so nothing held back from the previous chunk's end reaches
         // the next one.
         ZemTextDecoder d;
         std::vector<std::wstring> out;
         d.Feed(utf8, &out);
         lines = out.size();
       }),
       "<= 3");
  Line("one 256 KiB chunk decoded and split, GBK", Time(runs / 4 + 1, [&](int) {
         ZemTextDecoder d;
         std::vector<std::wstring> out;
         d.Feed(gbk, &out);
       }),
       "<= 4");
  std::printf("  lines per chunk: %zu\n", lines);

  // A 1 MiB Markdown document of mixed blocks.
  std::string md;
  for (int i = 0; md.size() < (1u << 20); ++i) {
    md += "## Section " + std::to_string(i) + "\n\nSome **bold** text, `code`, and a [link](x) in a paragraph "
          "long enough to wrap at six hundred pixels wide once or twice over.\n\n- item one\n- item two\n\n"
          "```\ncode line\n```\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n";
  }
  // The loop stops just past 1 MiB; this cuts to the exact size, possibly in the middle of a
  // block.
  md.resize(1u << 20);
  HWND surface = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 600, 800, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ZemRenderTarget* target = nullptr;
  ZemActiveOps->CreateTarget(surface, 600, 800, &target);
  ZemMdView* view = nullptr;
  float height = 0;
  Line("1 MiB Markdown: parse and first layout at 600 px, GDI+", Time(3, [&](int) {
         // Each run replaces the previous view, and view is still null on the warm-up. The last
         // one made is kept for the paints that follow.
         ZemMdViewDestroy(view);
         view = ZemMdViewCreate();
         ZemMdViewParse(view, md.data(), md.size());
         height = ZemMdViewMeasure(view, target, 600, 1);
       }),
       "report it");
  std::printf("  blocks %zu, document height %.0f px\n", view->blocks.size(), height);
  // The frame stays open across the next three measurements, which keeps BeginDraw and EndDraw out
  // of their figures; those two are timed by themselves further down.
  ZemActiveOps->BeginDraw(target);
  Line("  then one painted band of 800 px (inside one frame)", Time(runs / 4 + 1, [&](int i) {
         // Steps of 7919 px put consecutive 800 px bands far apart (0, -7919, -15838), so a band
         // is seldom near the one before it. The lower bound of 1 keeps the modulus from being
         // zero when the document is no taller than the band.
         const float top = -static_cast<float>((i * 7919) % static_cast<int>(std::max(height - 800, 1.0f)));
         ZemMdViewPaint(view, target, 0, top, 1, 0, 800);
       }),
       "<= 3");
  Line("  the same band painted again (a repaint while it shows)", Time(runs / 4 + 1, [&](int) {
         // A fixed offset, so each run repeats one band; the document has to be taller than 400800
         // px to fill it.
         ZemMdViewPaint(view, target, 0, -400000, 1, 0, 800);
       }),
       "<= 3");
  Profile("the 800 px band", 20, [&](int i) {
    const float top = -static_cast<float>((i * 7919) % static_cast<int>(std::max(height - 800, 1.0f)));
    ZemMdViewPaint(view, target, 0, top, 1, 0, 800);
  });
  // Closes the frame opened before the first band, which is why the profiled step above has no
  // BeginDraw of its own.
  ZemActiveOps->EndDraw(target);
  Line("  an empty frame of the same surface (BeginDraw, EndDraw)", Time(runs / 4 + 1, [&](int) {
         ZemActiveOps->BeginDraw(target);
         ZemActiveOps->EndDraw(target);
       }),
       "for comparison");
  // One listing of 3000 lines: a band inside it.
  {
    // One fence around all 3000 lines makes a single block far taller than the band.
    std::string listing = "```\n";
    for (int i = 0; i < 3000; ++i) listing += "listing line " + std::to_string(i) + "\n";
    listing += "```\n";
    ZemMdViewParse(view, listing.data(), listing.size());
    const float tall = ZemMdViewMeasure(view, target, 600, 1);
    ZemActiveOps->BeginDraw(target);
    Line("  a band of 800 px inside a listing of 3000 lines", Time(runs / 4 + 1, [&](int i) {
           // Keeps the band at least 800 px from either end, so neither edge of the listing shows.
           // With a height of 60000 the offset runs from 800 to 58399, and the band ends at 59199
           // at the latest.
           const float top = -static_cast<float>(800 + (i * 7919) % static_cast<int>(std::max(tall - 2400, 1.0f)));
           ZemMdViewPaint(view, target, 0, top, 1, 0, 800);
         }),
         "<= 3");
    ZemActiveOps->EndDraw(target);
  }
  // The view was measured and painted on this target, so it goes first.
  ZemMdViewDestroy(view);
  ZemReleaseTarget(target);

  // The system's fills on a 400 x 820 DIB, for the figures above: GDI+ over
  // the memory DC (what the back end uses), GDI+ over a bitmap on the same
  // bits, and GDI's own rectangle fill.
  {
    using namespace Gdiplus;
    using namespace Gdiplus::DllExports;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 400;
    // A negative height makes the rows run from the top down, as the GDI+ bitmap laid over the
    // same memory expects with its positive stride.
    bi.bmiHeader.biHeight = -820;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dib);
    GpGraphics* onDc = nullptr;
    GdipCreateFromHDC(dc, &onDc);
    // Both graphics objects get the same modes, so their figures differ by the way to the pixels
    // and not by drawing quality.
    GdipSetSmoothingMode(onDc, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(onDc, PixelOffsetModeHalf);
    GpBitmap* over = nullptr;
    // The stride is 400 pixels of 4 bytes. The bitmap borrows the section's memory and does not
    // own it, so the section has to outlive it.
    GdipCreateBitmapFromScan0(400, 820, 1600, PixelFormat32bppRGB, static_cast<BYTE*>(bits), &over);
    GpGraphics* onBits = nullptr;
    GdipGetImageGraphicsContext(over, &onBits);
    GdipSetSmoothingMode(onBits, SmoothingModeAntiAlias);
    GdipSetPixelOffsetMode(onBits, PixelOffsetModeHalf);
    GpSolidFill* fill = nullptr;
    GdipCreateSolidFill(0xff203040u, &fill);
    GpPen* pen = nullptr;
    GdipCreatePen1(0xff8090a0u, 1, UnitWorld, &pen);
    Line("  system: GDI+ fill of 400 x 820 on the memory DC", Time(20, [&](int) {
           GdipFillRectangle(onDc, fill, 0, 0, 400, 820);
         }), "the system's");
    Line("  system: GDI+ fill of 400 x 820 on a bitmap over the same bits", Time(20, [&](int) {
           GdipFillRectangle(onBits, fill, 0, 0, 400, 820);
         }), "the system's");
    // The same colour as the GDI+ brush, 0xff203040 without its alpha byte.
    HBRUSH gdiBrush = CreateSolidBrush(RGB(0x20, 0x30, 0x40));
    Line("  system: GDI fill of 400 x 820", Time(20, [&](int) {
           RECT r{0, 0, 400, 820};
           ::FillRect(dc, &r, gdiBrush);
         }), "the system's");
    Line("  system: GDI+ line of 360 px on the memory DC", Time(20, [&](int) {
           GdipDrawLine(onDc, pen, 20, 100.5f, 380, 100.5f);
         }), "the system's");
    Line("  system: GDI+ line of 360 px on a bitmap over the same bits", Time(20, [&](int) {
           GdipDrawLine(onBits, pen, 20, 100.5f, 380, 100.5f);
         }), "the system's");
    DeleteObject(gdiBrush);
    GdipDeletePen(pen);
    GdipDeleteBrush(fill);
    // Graphics objects go before what they draw on: this one before the bitmap, and the bitmap
    // before the section that holds its pixels.
    GdipDeleteGraphics(onBits);
    GdipDisposeImage(over);
    GdipDeleteGraphics(onDc);
    // A bitmap still selected into a DC cannot be deleted, so the old one is put back first.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }

  // The pane, 400 x 820 on GDI+: a text card showing 40 lines, and a mouse move over it.
  g_paneHwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 400, 820, nullptr, nullptr, nullptr, nullptr);
  // Set once the window exists and before the device resources are made, so that they are made for
  // this window.
  ZemSetDrawWindowSource([](ZemDrawWindow* out) {
    out->hwnd = g_paneHwnd;
    out->resources = &g_paneResources;
    return true;
  });
  ZemCreateDeviceResources();
  ZemCreateTextFormats();
  w->layout.clientWidth = 1200;
  w->layout.previewRect = ZemRectF{0, 0, 400, 820};
  ZemPreviewState* pane = ZemPreviewOf(w);
  // The text card is filled by hand: row 0 is both the pane's target and the owner of the lines,
  // and further down nothing is marked as loading, so the paint has its text at once.
  pane->previewTarget = 0;
  pane->textLinesTarget = 0;
  pane->textLines.clear();
  for (int i = 0; i < 2000; ++i) pane->textLines.push_back(L"line " + std::to_wstring(i) + L" of a log file read in chunks");
  pane->textMore = pane->textLoading = false;
  pane->renderAsMarkdown = false;
  // The JPEG rows above left their natural size: a text row has none (else a picture box shows).
  pane->imageNaturalWidth = pane->imageNaturalHeight = 0;
  // Belongs to g_paneResources and stays in use, resized twice, until those resources are released
  // at the end.
  ZemRenderTarget* paneTarget = g_paneResources.drawingSurface;
  Line("pane paint: text card with 40 visible lines, GDI+ (in one frame)", Time(runs, [&](int i) {
         // Moving 37 lines at a time leaves just 3 of the 40 visible lines from the frame before.
         // The highest start is 1899, so 2000 lines still fill the card.
         pane->textScroll = (i * 37) % 1900;
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 3");
  Line("  the same text card painted again (repeated frame)", Time(runs, [&](int) {
         // The scroll position stays where the last run left it, so each frame is the same as the
         // one before.
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 3");
  Line("  the text card scrolled by 3 lines (a wheel notch)", Time(runs, [&](int i) {
         // A step of 3 keeps 37 of the 40 lines in view, the opposite of the jumps above.
         pane->textScroll = 100 + (i * 3) % 1500;
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 3");
  Profile("the text card", 20, [&](int i) {
    pane->textScroll = (i * 37) % 1900;
    ZemActiveOps->BeginDraw(paneTarget);
    ZemPreviewPaint();
    ZemActiveOps->EndDraw(paneTarget);
  });
  Line("mouse move over the pane (hover and hit test)", Time(runs * 10, [&](int i) {
         // Points run from 20 to 379 across and from 10 to 809 down, so they all lie inside the
         // 400 x 820 pane.
         ZemPreviewMouseHover(20 + (i * 13) % 360, 10 + (i * 29) % 800);
       }),
       "<= 0.05");

  // The group statistics of twelve groups in the same pane, and a mouse move over its pie.
  g_aggregate = true;
  pane->previewTarget = -1;
  ZemAggregateState& agg = w->listView.aggregate;
  agg.groupCount = 12;
  // ZemAggChartBuild is empty in this program, so the chart's numbers are filled in here and
  // marked valid.
  agg.chart.valid = true;
  agg.chart.groupCount = 12;
  agg.chart.have[0] = true;
  agg.chart.values[0].clear();
  agg.chart.total[0] = 0;
  for (int i = 0; i < 12; ++i) {
    // Values fall from 1000 to 230 in steps of 70 and add up to 7380.
    agg.chart.values[0].push_back(1000 - i * 70);
    agg.chart.total[0] += 1000 - i * 70;
  }
  // Ten of the twelve groups are listed. The last two, 300 and 230, count in the total alone and
  // leave 530 beyond the list.
  agg.chart.topCount[0] = 10;
  for (int i = 0; i < 10; ++i) agg.chart.top[0][i] = ZemAggChartTop{i, agg.chart.values[0][i], L"group " + std::to_wstring(i)};
  w->layout.statusBarRect = ZemRectF{0, 820, 400, 844};
  // Cold: the data changes at every paint (two value sets in turn).
  Line("pane paint: group statistics, new data at each paint, GDI+", Time(runs / 4 + 1, [&](int i) {
         // Odd runs add 0, 300 or 600 depending on k, even runs add nothing, so two paints in a
         // row differ. Group 2 goes between 860 and 1460, and the total between 7380 and 10080.
         for (int k = 0; k < 10; ++k) agg.chart.top[0][k].value = agg.chart.values[0][k] + (i % 2) * 300 * (k % 3);
         agg.chart.total[0] = 0;
         for (int k = 0; k < 10; ++k) agg.chart.total[0] += agg.chart.top[0][k].value;
         agg.chart.total[0] += agg.chart.values[0][10] + agg.chart.values[0][11];
         ZemGroupChartReset();
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 3");
  // The last run above may have left the raised values, so the plain ones and their total are
  // restored before the repeated frame is timed.
  for (int k = 0; k < 10; ++k) agg.chart.top[0][k].value = agg.chart.values[0][k];
  agg.chart.total[0] = 0;
  for (int k = 0; k < 12; ++k) agg.chart.total[0] += agg.chart.values[0][k];
  // The first paint after this reset is the warm-up, so rebuilding the chart stays out of the
  // repeated figure.
  ZemGroupChartReset();
  Line("pane paint: group statistics, GDI+ (repeated frame)", Time(runs, [&](int) {
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 3");
  Profile("the group statistics", 20, [&](int) {
    ZemActiveOps->BeginDraw(paneTarget);
    ZemPreviewPaint();
    ZemActiveOps->EndDraw(paneTarget);
  });
  Line("mouse move over the pie (hover, hit test, slices)", Time(runs * 10, [&](int i) {
         ZemPreviewMouseHover(40 + (i * 13) % 140, 110 + (i * 29) % 160);
       }),
       "<= 0.05");
  g_aggregate = false;

  // A plug-in panel's 1000 x 800 frame: the copy PanelPresent makes under the
  // panel lock, then the pane's paint that makes its bitmap and draws it.
  {
    pane->previewTarget = -1;
    w->layout.previewRect = ZemRectF{0, 0, 1003, 800};
    // The target follows the pane's rectangle; both go back to 400 x 820 after the panel part.
    ZemActiveOps->Resize(paneTarget, 1003, 800);
    pane->panel.panelOpen = true;
    pane->panel.panelPluginId = L"bench";
    ZemPanelResizeNotify(w, false);
    std::vector<uint8_t> frame(1000u * 800 * 4);
    // Every fourth byte is alpha and takes mixed values here (21, 49, 77), so the frame has
    // transparency until the opaque run below sets them all to 0xff.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7);
    Line("plug-in panel: a 1000 x 800 frame from present to painted, GDI+", Time(runs / 4 + 1, [&](int) {
           ZemPanelLock();
           ZemPanelState& ps = pane->panel;
           ps.panelFrame.assign(frame.begin(), frame.end());
           ps.panelFrameWidth = 1000, ps.panelFrameHeight = 800, ps.panelFrameStride = 4000;
           // The bytes are the same on each run, so this number is what marks the frame as new to
           // the painter.
           ++ps.panelFrameGeneration;
           ZemPanelUnlock();
           ZemActiveOps->BeginDraw(paneTarget);
           ZemPreviewPaint();
           ZemActiveOps->EndDraw(paneTarget);
         }),
         "<= 5");
    Line("  the same frame painted again (repeated frame)", Time(runs / 4 + 1, [&](int) {
           ZemActiveOps->BeginDraw(paneTarget);
           ZemPreviewPaint();
           ZemActiveOps->EndDraw(paneTarget);
         }),
         "<= 5");
    // A frame without transparency (an interactive surface), the same way.
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 0xff;
    Line("  an opaque 1000 x 800 frame from present to painted", Time(runs / 4 + 1, [&](int) {
           ZemPanelLock();
           ZemPanelState& ps = pane->panel;
           // Width, height and stride still hold from the runs above, as the opaque frame has the
           // same shape.
           ps.panelFrame.assign(frame.begin(), frame.end());
           ++ps.panelFrameGeneration;
           ZemPanelUnlock();
           ZemActiveOps->BeginDraw(paneTarget);
           ZemPreviewPaint();
           ZemActiveOps->EndDraw(paneTarget);
         }),
         "<= 5");
    Profile("the panel frame", 5, [&](int) {
      ZemPanelLock();
      // Raises the number without copying the pixels, so the profile shows the painting side
      // alone.
      ++pane->panel.panelFrameGeneration;
      ZemPanelUnlock();
      ZemActiveOps->BeginDraw(paneTarget);
      ZemPreviewPaint();
      ZemActiveOps->EndDraw(paneTarget);
    });
    ZemPanelClose(w, false);
    w->layout.previewRect = ZemRectF{0, 0, 400, 820};
    ZemActiveOps->Resize(paneTarget, 400, 820);
  }

  // The media player on the scripted engine: a 1280 x 720 video, paused.
  ZemSetMediaBackendMakerForTests(ZemMediaBackendFakeNew);
  ZemMediaFakeScript script;
  script.width = 1280, script.height = 720, script.duration = 60;
  ZemMediaFakeSetScript(t1, script);
  pane->previewTarget = 4;
  ZemMediaOpen(w, 4, t1);
  ZemMediaPlayer* player = ZemMediaPlayerOf(w);
  // Asks for the video's full size, so the transfer is measured on 1280 x 720 pixels until a paint
  // sets the drawn size.
  player->wantedWidth = 1280, player->wantedHeight = 720;
  // Lets the player work through opening and its first frame, so the timed ticks find nothing new.
  for (int i = 0; i < 4; ++i) ZemMediaTick(w);
  Line("media tick in which nothing changed", Time(runs * 10, [&](int) { ZemMediaTick(w); }), "<= 0.02");
  ZemActiveOps->BeginDraw(paneTarget);
  Line("1280 x 720 frame: transfer, pixels and the render image, GDI+", Time(runs / 4 + 1, [&](int i) {
         // Ten positions in turn, each different from the last, so a tick has a new frame to fetch
         // although the video is paused.
         ZemMediaSeek(w, (i % 10) / 10.0);
         ZemMediaTick(w);
         ZemMediaFrameImage(player);
       }),
       "<= 5");
  Profile("the 1280 x 720 frame", 10, [&](int i) {
    ZemMediaSeek(w, (i % 10) / 10.0);
    ZemMediaTick(w);
    ZemMediaFrameImage(player);
  });
  ZemActiveOps->EndDraw(paneTarget);
  // The painter asks for the frame at the size it draws it; the next frame comes at that size.
  ZemActiveOps->BeginDraw(paneTarget);
  ZemPreviewPaint();
  ZemActiveOps->EndDraw(paneTarget);
  // Has a frame fetched at the size the paint just asked for, before the repeated paint is timed.
  ZemMediaSeek(w, 0.5);
  for (int i = 0; i < 3; ++i) ZemMediaTick(w);
  std::printf("  frame wanted at the drawn size: %d x %d\n", player->wantedWidth, player->wantedHeight);
  Line("pane paint: the media card of that video, GDI+ (repeated frame)", Time(runs, [&](int) {
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 2 for the media part");
  Line("  the media card with a new video frame at each paint", Time(runs / 4 + 1, [&](int i) {
         ZemMediaSeek(w, (i % 10) / 10.0);
         ZemMediaTick(w);
         ZemActiveOps->BeginDraw(paneTarget);
         ZemPreviewPaint();
         ZemActiveOps->EndDraw(paneTarget);
       }),
       "<= 2 for the media part");
  // Settles on one position again, so the profile is of a card whose frame does not change.
  ZemMediaSeek(w, 0.5);
  for (int i = 0; i < 3; ++i) ZemMediaTick(w);
  Profile("the media card", 10, [&](int) {
    ZemActiveOps->BeginDraw(paneTarget);
    ZemPreviewPaint();
    ZemActiveOps->EndDraw(paneTarget);
  });
  // The window's player is dropped while the scripted maker is still set, and player must not be
  // used after this.
  ZemPreviewForget(w);
  ZemSetMediaBackendMakerForTests(nullptr);
  std::printf("load at the end: %s\n", LoadAverage().c_str());

  // The drawing surface was made for the pane's window, so it is released first and the window
  // destroyed after the source that hands it out is cleared.
  ZemSearchWindowReleaseDeviceResources(&g_paneResources);
  ZemFreeTextFormats();
  ZemSetDrawWindowSource(nullptr);
  DestroyWindow(g_paneHwnd);
  DeleteFileW(t1.c_str());
  DeleteFileW(t2.c_str());
  DeleteFileW(j1.c_str());
  DeleteFileW(j2.c_str());
  return 0;
}

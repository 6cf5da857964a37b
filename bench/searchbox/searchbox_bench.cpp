// Times of the search box on the GDI+ back end at 96 DPI, with the program's
// own stand-ins for the neighbours not built yet: one hidden search window
// over an empty index (the search itself is not timed). Each keystroke figure runs from the key to the
// return of the submission (the engine's search itself is not waited for).
// Prints median, fastest and slowest in microseconds.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "app/program_routes.h"
#include "app/views/frame/frame.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/shell/window/drawing_surface.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/render_ops.h"
#include "zemlok.h"

// The engine set-up lives in its own file in the tests; here it is declared.
void ZemSetEngine(zem_engine* engine);
bool ZemEnsureResult(ZemSearchWindow* window);
std::atomic<bool>& ZemIndexReady();
// The plug-in host's registry (its header's types clash with the search box's view of them).
void ZemPluginsScan();
void ZemPluginListSet(const std::wstring& id, bool enabled);

namespace {

double Us(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart;
}

template <class Setup, class F>
void Time(const char* name, int runs, Setup setup, F f) {
  std::vector<double> t;
  setup();
  f();  // warm-up
  for (int i = 0; i < runs; ++i) {
    setup();
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    t.push_back(Us(a, b));
  }
  std::sort(t.begin(), t.end());
  std::printf("%-52s median %9.1f us  fastest %9.1f us  slowest %9.1f us  (%d runs)\n", name, t[t.size() / 2], t[0],
              t.back(), runs);
}

void Nothing() {}

// Five enabled plug-ins without a library, two search modes each, read by the
// host's registry from manifests in a temporary folder of this run's own; the
// program folder points back at the bench's own afterwards and the folder goes.
void AddPluginModes() {
  const std::wstring home = ZemProgramDir();
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, temp);
  const std::wstring dir = std::wstring(temp) + L"bench-searchbox-" + std::to_wstring(GetCurrentProcessId());
  const std::wstring plugins = dir + L"\\plugins";
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW(plugins.c_str(), nullptr);
  std::vector<std::wstring> made;
  for (int p = 0; p < 5; ++p) {
    const std::string id = "benchmodes" + std::to_string(p);
    const std::wstring folder = plugins + L"\\" + std::wstring(id.begin(), id.end());
    CreateDirectoryW(folder.c_str(), nullptr);
    std::string m = "{\"标识\":\"" + id + "\",\"名称\":\"插件" + std::to_string(p) +
                    "\",\"接口版本\":4,\"能力\":[\"searchModes\"],\"搜索模式\":[";
    for (int k = 0; k < 2; ++k) {
      const std::string n = std::to_string(p * 2 + k);
      m += std::string(k ? "," : "") + "{\"标识\":\"mode" + n + "\",\"名称\":\"插件模式" + n +
           "\",\"模板\":\"*" + n + "*\"}";
    }
    ZemWriteFileAtomic(folder + L"\\manifest.json", m + "]}");
    ZemPluginListSet(std::wstring(id.begin(), id.end()), true);
    made.push_back(folder);
  }
  ZemSetProgramDirForTests(dir);
  ZemPluginsScan();
  ZemSetProgramDirForTests(home);
  for (const std::wstring& f : made) {
    DeleteFileW((f + L"\\manifest.json").c_str());
    RemoveDirectoryW(f.c_str());
  }
  RemoveDirectoryW(plugins.c_str());
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

int main() {
  ZemInstallFolderRoutes();  // the search box's calls up to the views and the plug-in host
  // The figures are GDI+ ones whatever the configuration says.
  SetEnvironmentVariableW(L"ZEM_DEBUG_DRAWING", L"gdiplus");
  zem_engine* engine = zem_Create();
  if (!engine || !ZemDrawingStart()) {
    std::fprintf(stderr, "the engine or the drawing layer could not start\n");
    return 1;
  }
  ZemSetEngine(engine);
  ZemIndexReady().store(true);
  ZemSetUiThreadId(GetCurrentThreadId());
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  w->showSidebar = false;
  w->previewVisible = false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSearchBoxBench";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, L"ZemSearchBoxBench", L"", WS_POPUP, 0, 0, 1200, 700, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  w->hwnd = hwnd;
  ZemEnsureResult(w);
  // Makes the surface and the text formats (the top bar's first paint).
  ZemEnsureDrawingSurface();
  ZemLayoutWindow();
  ZemDrawWindow first;
  if (ZemCurrentDrawWindow(&first) && first.resources->drawingSurface) {
    ZemActiveOps->BeginDraw(first.resources->drawingSurface);
    ZemTopBarPaint();
    ZemActiveOps->EndDraw(first.resources->drawingSurface);
  }

  auto capsules = [&](int n) {
    ZemCapsulesClear();
    for (int i = 0; i < n; ++i) {
      ZemCapsule c;
      ZemCapsuleCompile(&c, i % 2 ? kZemDimName : kZemDimSize, i % 2 ? L"file" + std::to_wstring(i) : L">1K");
      ZemCapsulePush(c);
    }
    ZemSetSearchText(L"");
  };

  std::printf("bench_searchbox: GDI+, 96 DPI, %d logical processors\n", static_cast<int>(GetActiveProcessorCount(0xFFFF)));
  capsules(0);
  ZemLayoutWindow();
  Time("ZemLayoutWindow, no capsules", 2000, Nothing, [] { ZemLayoutWindow(); });
  capsules(20);
  ZemLayoutWindow();
  Time("ZemLayoutWindow, 20 capsules, widths cached", 2000, Nothing, [] { ZemLayoutWindow(); });
  int zoom = 10;
  Time("ZemLayoutWindow, 20 capsules, after a zoom change", 200,
       [&] {
         zoom = zoom == 10 ? 11 : 10;
         w->zoomTenths = zoom;
         ZemCheckTextFormats();
       },
       [] { ZemLayoutWindow(); });
  w->zoomTenths = 10;
  ZemCheckTextFormats();
  ZemLayoutWindow();
  ZemDrawWindow dw;
  ZemCurrentDrawWindow(&dw);
  ZemRenderTarget* target = dw.resources ? dw.resources->drawingSurface : nullptr;
  if (target) {
    ZemActiveOps->BeginDraw(target);
    Time("ZemCapsuleStripPaint, 20 capsules", 500, Nothing, [] { ZemCapsuleStripPaint(); });
    ZemActiveOps->EndDraw(target);
  }
  Time("the top bar paint with 20 capsules", 100, Nothing, [] { ZemTopBarPaint(); });

  capsules(10);
  ZemSetSearchText(L"file");
  Time("a character typed into the words, 10 capsules", 1000,
       [] { ZemSetSearchText(L"file"); },
       [] { ZemSearchBoxChar(L'1'); });
  capsules(1);
  ZemSetSearchTextAndRun(L"@大小:");
  Time("a character typed into an edited size value", 1000,
       [] {
         ZemSearchBoxState& b = ZemBoxOf(ZemSearchWindow::Cur());
         b.edit.SetText(L">1", false);
       },
       [] { ZemSearchBoxChar(L'K'); });
  std::wstring chain;
  for (int i = 0; i < 40; ++i) chain += (i % 2 ? L"@文件名:f" : L"@大小:>") + std::to_wstring(i) + L"K ";
  chain += L"end";
  Time("pasting a chain text of 40 tokens", 100,
       [&] {
         ZemCapsulesClear();
         ZemSetSearchText(L"");
       },
       [&] {
         ZemSearchBoxState& b = ZemBoxOf(ZemSearchWindow::Cur());
         b.edit.PasteText(chain);
         ZemSearchBoxTextChanged();
       });
  std::printf("capsules after the paste: %zu; searches submitted so far: %d\n", w->chain.capsules.size(),
              w->shared->searchId.load());
  capsules(30);
  int k = 0;
  Time("ZemBoxUndoPush, 30 capsules", 2000,
       [&] { ZemSetSearchText(L"w" + std::to_wstring(++k)); },
       [] { ZemBoxUndoPush(); });

  // Suggestions, rebuilt on every keystroke of a token or a value.
  // 100 custom modes, and five of this window only.
  for (int i = 0; i < 105; ++i) {
    const bool windowOnly = i >= 100;
    ZemSearchMode m;
    m.id = (windowOnly ? L"w" : L"m") + std::to_wstring(i);
    m.name = (windowOnly ? L"窗口模式" : L"模式") + std::to_wstring(i);
    m.kind = L"wildcard";
    m.templ = L"*";
    m.privateFlag = windowOnly;
    if (windowOnly) m.owner = w->name;
    ZemSearchModes().push_back(m);
  }
  AddPluginModes();
  int pluginModes = 0;
  for (const ZemCandidate& c : ZemSuggestBuild(L"插件模式", 0, -1, true)) pluginModes += c.kind == kZemCandNamedMode;
  std::printf("plug-in search modes offered: %d\n", pluginModes);
  capsules(0);
  ZemSuggestMatcherCallsReset();
  const std::vector<ZemCandidate> atM = ZemSuggestBuild(L"m", 0, -1, true);
  std::printf("matcher calls for \"@m\": %llu\n", static_cast<unsigned long long>(ZemSuggestMatcherCalls()));
  int named = 0;
  for (const ZemCandidate& c : atM) named += c.kind == kZemCandNamedMode;
  std::printf("rows for \"@m\": %zu, named modes among them: %d\n", atM.size(), named);
  Time("\"@\" and one letter, 19 dims, 5+100+10 modes", 500, Nothing,
       [] { ZemSuggestBuild(L"m", 0, -1, true); });
  Time("the value list of a time capsule while typing", 1000, Nothing,
       [] { ZemSuggestBuild(L"昨", kZemDimModTime, -1, true); });
  Time("the statistics value list, every preset compiled", 100, Nothing,
       [] { ZemSuggestBuild(L"", kZemDimStatistics, -1, true); });
  capsules(10);
  Time("a character typed into the words, dropdown open", 1000,
       [] { ZemSetSearchText(L"file @"); ZemSuggestRefresh(L"file @"); },
       [] { ZemSearchBoxChar(L'm'); });
  capsules(0);
  ZemSetSearchText(L"a @");
  ZemSuggestRefresh(L"a @");
  if (target) {
    ZemActiveOps->BeginDraw(target);
    Time("ZemSuggestPaint, the \"@\" list", 200, Nothing, [] { ZemSuggestPaint(); });
    ZemActiveOps->EndDraw(target);
  }
  ZemSuggestState* s = ZemSuggestCur();
  std::printf("visible rows painted: %d\n", s ? static_cast<int>(s->rowRects.size()) : 0);

  ZemDrawingStop();
  return 0;
}

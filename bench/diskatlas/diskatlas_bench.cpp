// The space map's speed over a saved index of 1,302,341 rows (C:\ paths):
// prints one line per measure with the median and the fastest of the runs.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/popup/popup.h"
#include "plugins/diskatlas/window/window.h"
#include "zemlok.h"

namespace {

using diskatlas::N;

void Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
    if (m.message != WM_TIMER) DispatchMessageW(&m);
}

void Time(const char* what, int runs, const std::function<void()>& body, const char* target) {
  std::vector<double> ms;
  body();  // warm-up
  for (int i = 0; i < runs; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    body();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("| %s | %.3f ms | %.3f ms | %d | %s |\n", what, ms[ms.size() / 2], ms.front(), runs, target);
}

// Eight drives of known space, for the drive list.
class BenchDrives : public diskatlas::DriveSource {
 public:
  uint32_t LogicalDrives() override { return 0xFF << 2; }
  bool Space(const std::wstring& root, uint64_t* freeBytes, uint64_t* totalBytes) override {
    *totalBytes = 500ULL << 30;
    *freeBytes = static_cast<uint64_t>(root[0] - L'A') << 30;
    return true;
  }
};

size_t NodeBytes(const std::vector<N>& list, size_t* nodes) {
  size_t bytes = list.capacity() * sizeof(N);
  for (const N& n : list) {
    ++*nodes;
    bytes += (n.path.capacity() + n.name.capacity()) * sizeof(wchar_t) + NodeBytes(n.children, nodes);
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const char* index = argc > 1 ? argv[1] : "..\\bench\\corpus\\bench_corpus_index.dat";
  const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 9;
  setvbuf(stdout, nullptr, _IONBF, 0);
  SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  zem_engine* e = zem_Create();
  const int loaded = e ? zem_db_Load(e, index, 0) : -1;
  if (loaded != 0) {
    std::printf("load of %s failed: %d\n", index, loaded);
    return 1;
  }
  zem_SetDefaultEngine(e);
  // A loaded index reports scanning until the engine settles.
  for (int i = 0; i < 600 && zem_db_GetEngineState(e) == 3; ++i) Sleep(100);
  std::printf("logical processors: %lu; rows: %d\n\n", GetActiveProcessorCount(ALL_PROCESSOR_GROUPS),
              zem_db_GetFileCount(e));
  std::printf("| measure | median | best | runs | target |\n|---|---:|---:|---:|---|\n");

  diskatlas::FolderTotals totals;
  std::vector<N> list;
  Time("ListFolderChildren of C:\\", runs, [&] { list = diskatlas::ListFolderChildren(L"C:\\", &totals, 0); },
       "<= 600 ms");
  Time("a fresh view (BuildFolderTree) of C:\\", runs,
       [&] {
         list = diskatlas::BuildFolderTree(L"C:\\", &totals, 0);
         diskatlas::DefaultExpansion(&list, 0);
       },
       "<= 1.5 s");

  diskatlas::State().sideBarCollapsed = true;
  if (!diskatlas::CreateSpaceMapWindow(L"C:\\")) {
    std::printf("no window\n");
    return 1;
  }
  HWND hwnd = diskatlas::Win().hwnd;
  Pump();
  for (int i = 0; i < 4 && diskatlas::View().loading; ++i) SendMessageW(hwnd, WM_TIMER, 7, 0);
  Pump();
  Time("ShowFolder from the cache", runs * 4, [&] { diskatlas::ShowFolder(L"C:\\"); }, "<= 5 ms");
  Time("RebuildTreemap of the fresh view", runs * 4, [&] { diskatlas::RebuildTreemap(); }, "<= 3 ms");

  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 1150, 800);
  SelectObject(dc, bitmap);
  // The whole window with the layers kept from the paint before (any
  // repaint of the whole window that leaves the tiles as they are).
  Time("PaintSpaceMap at 1150 x 800", runs * 2,
       [&] {
         diskatlas::PaintScene scene;
         diskatlas::FillPaintScene(&scene);
         diskatlas::PaintSpaceMap(dc, 1150, 800, &scene);
       },
       "<= 40 ms");
  Time("PaintSpaceMap at 1150 x 800, the tiles laid out again", runs * 2,
       [&] {
         ++diskatlas::View().tilesGeneration;
         diskatlas::PaintScene scene;
         diskatlas::FillPaintScene(&scene);
         diskatlas::PaintSpaceMap(dc, 1150, 800, &scene);
       },
       "report");
  // With the side bar open: its card is drawn again at every paint.
  diskatlas::State().sideBarCollapsed = false;
  diskatlas::ComputeViewGeometry();
  diskatlas::RebuildTreemap();
  Time("PaintSpaceMap at 1150 x 800, the side bar open (the consent card)", runs * 2,
       [&] {
         diskatlas::PaintScene scene;
         diskatlas::FillPaintScene(&scene);
         diskatlas::PaintSpaceMap(dc, 1150, 800, &scene);
       },
       "report");
  // A frame of the progress arc while a request runs (no request is made: a
  // host is set and the state pinned): timer 3 to the repainted window.
  diskatlas::State().serviceHosts[0] = L"127.0.0.1:9";
  diskatlas::Evaluation().evaluatedPath = L"C:\\";
  diskatlas::Evaluation().state = diskatlas::kEvaluating;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  Time("a spinner frame (timer 3) to the repainted window, the side bar open", runs * 4,
       [&] {
         SendMessageW(hwnd, WM_TIMER, 3, 0);
         UpdateWindow(hwnd);
       },
       "<= 5 ms");
  diskatlas::Evaluation().state = diskatlas::kIdle;
  diskatlas::State().serviceHosts[0].clear();
  diskatlas::State().sideBarCollapsed = true;
  diskatlas::ComputeViewGeometry();
  diskatlas::RebuildTreemap();
  Time("PaintSpaceMap at 1150 x 800, nothing kept (the first paint)", runs * 2,
       [&] {
         diskatlas::ClearPaintCache();
         diskatlas::PaintScene scene;
         diskatlas::FillPaintScene(&scene);
         diskatlas::PaintSpaceMap(dc, 1150, 800, &scene);
       },
       "report");

  Time("PaintSpaceMap at 1150 x 800, nothing kept, the frame without tiles", runs * 2,
       [&] {
         diskatlas::PaintScene scene;
         diskatlas::FillPaintScene(&scene);
         scene.tiles = nullptr;
         diskatlas::ClearPaintCache();
         diskatlas::PaintSpaceMap(dc, 1150, 800, &scene);
       },
       "part of the above");
  diskatlas::ClearPaintCache();
  const std::vector<diskatlas::MapTile>& tiles = diskatlas::View().tiles;
  if (tiles.size() >= 2) {
    auto centre = [&](size_t i) {
      const diskatlas::Rect4& r = tiles[i].rect;
      return MAKELPARAM(static_cast<int>(r.x + r.w / 2), static_cast<int>(r.y + r.h / 2));
    };
    const LPARAM a = centre(0), b = centre(tiles.size() - 1);
    bool onA = false;
    Time("a mouse move onto another tile (hit test and repaint)", runs * 4,
         [&] {
           onA = !onA;
           SendMessageW(hwnd, WM_MOUSEMOVE, 0, onA ? a : b);
           UpdateWindow(hwnd);
         },
         "<= 16 ms");
  }
  BenchDrives drives;
  diskatlas::SetDriveSource(&drives);
  Time("opening the drive list (eight fake drives)", runs * 4,
       [&] {
         diskatlas::OpenDriveList();
         diskatlas::ClosePopupList();
       },
       "<= 20 ms");
  diskatlas::SetDriveSource(nullptr);
  diskatlas::Win().editing = true;
  diskatlas::Win().pathText = L"C:\\bin";
  diskatlas::Win().caret = 6;
  Time("a path-box keystroke to the repainted window", runs * 4,
       [&] {
         SendMessageW(hwnd, WM_CHAR, L'x', 0);
         UpdateWindow(hwnd);
         SendMessageW(hwnd, WM_KEYDOWN, VK_BACK, 0);
         UpdateWindow(hwnd);
       },
       "<= 40 ms (two keystrokes per run)");
  diskatlas::Win().editing = false;
  size_t nodes = 0;
  size_t bytes = diskatlas::View().currentList ? NodeBytes(*diskatlas::View().currentList, &nodes) : 0;
  std::printf("| memory of the cached view of C:\\ | %zu bytes | %zu nodes | | report |\n", bytes, nodes);
  std::printf("\ntiles: %zu; children of C:\\: %zu; total %llu bytes in %llu files\n", tiles.size(), list.size(),
              static_cast<unsigned long long>(totals.bytes), static_cast<unsigned long long>(totals.files));
  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  diskatlas::DestroySpaceMapWindow();
  Pump();
  zem_SetDefaultEngine(nullptr);
  zem_Destroy(e);
  return 0;
}

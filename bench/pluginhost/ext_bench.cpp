// What a server plug-in calls per request, on the UI thread: window.state,
// windows.enum over 16 windows and settings.get (each window a real native
// window whose visibility, state and rectangle are read as the program reads
// them), and the PNG capture of a 1250 x 780 window that paints text and a
// gradient. Prints microseconds per call (median of runs) with the
// processor count and the load of the machine's other work left to the
// reader.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/capture.h"
#include "app/pluginhost/ext_neighbours.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/pluginhost/bench_clock.h"

namespace {
constexpr int kWindows = 16;
HWND g_hwnds[kWindows];
ZemSearchWindow* Fake(int i) { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }
int Index(ZemSearchWindow* w) { return static_cast<int>((reinterpret_cast<uintptr_t>(w) - 0x1000) / 16); }
}  // namespace

// The host's neighbours for the bench: 16 windows, the first the main one.
void ZemSetActivityMarker(const wchar_t*) {}
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
int ZemPluginWindowCount() { return kWindows; }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot >= 0 && slot < kWindows ? Fake(slot) : nullptr; }
ZemSearchWindow* ZemPluginWindowMain() { return Fake(0); }
ZemSearchWindow* ZemPluginWindowCur() { return Fake(0); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int) { return 0; }

namespace {

// The windows' facts, read as the program's binding reads them.
void Facts(ZemSearchWindow* w, ZemExtWindowFacts* f) {
  const int i = Index(w);
  f->name = i == 0 ? L"默认窗口" : L"0F8C3D2A-6B1E-4F7A-9C55-2D3E4F5A6B7C";
  f->main = i == 0;
  f->profile = i;
  f->skin = L"default";
  f->searchText = L"报告 *.txt";
  HWND hwnd = g_hwnds[i];
  f->visible = IsWindowVisible(hwnd);
  f->minimised = IsIconic(hwnd);
  f->maximised = IsZoomed(hwnd);
  RECT r;
  f->hasRect = GetWindowRect(hwnd, &r);
  f->rect[0] = r.left;
  f->rect[1] = r.top;
  f->rect[2] = r.right;
  f->rect[3] = r.bottom;
}

// A gradient and a line of text, painted on the screen and when printed.
void Paint(HWND hwnd, HDC dc) {
  RECT r;
  GetClientRect(hwnd, &r);
  for (int y = 0; y < r.bottom; y += 4) {
    RECT band{0, y, r.right, y + 4};
    HBRUSH b = CreateSolidBrush(RGB(30 + y % 200, 60, 120));
    FillRect(dc, &band, b);
    DeleteObject(b);
  }
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, 20, 20, L"报告 2024 quarterly.txt", 22);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    Paint(hwnd, BeginPaint(hwnd, &ps));
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_PRINTCLIENT) {
    Paint(hwnd, reinterpret_cast<HDC>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main() {
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::wstring dir = ZemBenchProgramFolder(L"bench-pluginhost-ext");
  ZemSetProgramDirForTests(dir);
  const std::wstring folder = dir + L"\\plugins\\server";
  CreateDirectoryW(folder.c_str(), nullptr);
  ZemBenchWriteText(folder + L"\\manifest.json", "{\"标识\":\"server\",\"名称\":\"server\",\"接口版本\":4}");
  ZemPluginSwitchSet(L"server", true);
  ZemExtNoneSetFactsReader(Facts);
  ZemPluginsStart();  // this thread is the UI thread
  if (ZemPluginCount() != 1) {
    printf("found %d plug-ins, not 1\n", ZemPluginCount());
    return 1;
  }
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemExtBenchWnd";
  RegisterClassW(&wc);
  for (int i = 0; i < kWindows; ++i) {
    g_hwnds[i] = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 10 + i, 10 + i, 1250, 780,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  }
  ShowWindow(g_hwnds[0], SW_SHOWNOACTIVATE);
  UpdateWindow(g_hwnds[0]);
  ZemPluginHandle* h = ZemPluginAt(0)->handle;
  const ZemHostApi* api = ZemPluginHostApi();
  using State = int32_t (*)(ZemPluginHandle*, uint64_t, char*, int32_t);
  using Enum = int32_t (*)(ZemPluginHandle*, char*, int32_t);
  auto state = reinterpret_cast<State>(api->GetExtensionApi(h, "window.state"));
  auto list = reinterpret_cast<Enum>(api->GetExtensionApi(h, "windows.enum"));
  auto get = reinterpret_cast<State>(api->GetExtensionApi(h, "settings.get"));
  static char buf[65536];
  if (state(h, 0, buf, sizeof buf) <= 0 || list(h, buf, sizeof buf) <= 0 || get(h, 0, buf, sizeof buf) <= 0) {
    printf("a function refused the bench's call\n");
    return 1;
  }
  printf("processors: %lu\n", si.dwNumberOfProcessors);
  printf("window.state: %.2f us\n", ZemBenchMedianUs(15, 2000, [&] { state(h, 0, buf, sizeof buf); }));
  printf("windows.enum, %d windows: %.2f us\n", kWindows, ZemBenchMedianUs(15, 2000, [&] { list(h, buf, sizeof buf); }));
  printf("settings.get: %.2f us\n", ZemBenchMedianUs(15, 2000, [&] { get(h, 0, buf, sizeof buf); }));
  static std::vector<char> png(16 << 20);
  int32_t w = 0, hgt = 0, size = 0;
  const double capture = ZemBenchMedianUs(9, 1, [&] {
    size = ZemCaptureWindowPng(g_hwnds[0], &w, &hgt, png.data(), static_cast<int32_t>(png.size()));
  });
  printf("ZemCaptureWindowPng of %dx%d (PNG %d bytes, encoding included): %.1f ms\n", w, hgt, size, capture / 1000.0);
  for (HWND hwnd : g_hwnds) DestroyWindow(hwnd);
  return 0;
}

// Links benchmark (run by hand under Wine: build/wine-exec bench_links.exe [runs]):
// - the double-Ctrl hook procedures' own work per input event (what they do
//   besides CallNextHookEx), over a stream of typing, Ctrl taps and mouse
//   messages;
// - copy, cut and the start of a drag of 100,000 selected files (1,000 real
//   files, each selected 100 times, paths from the tests' engine table);
// - the link parser on links of 32,768 bytes.
// Medians and fastest of the runs; the processor count and the load average
// are printed beside them, since figures under Wine on a shared machine vary.
#include "app/base/win32.h"
#include "bench/bench_timing.h"
#include <ole2.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <shlobj.h>

#include "app/links/file_drag.h"
#include "app/links/shell_files.h"
#include "app/links/system_utils.h"
#include "app/links/tests/fake_neighbours.h"
#include "app/links/url_parse.h"
#include "app/base/program_utils.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figure {
  double median = 0, fastest = 0;  // per call, microseconds
};

template <typename F>
Figure Measure(int runs, int callsPerRun, F f) {
  std::vector<double> per;
  f();  // warm-up
  for (int r = 0; r < runs; ++r) {
    const auto start = Clock::now();
    f();
    per.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / callsPerRun);
  }
  std::sort(per.begin(), per.end());
  return {per[per.size() / 2], per.front()};
}

void Print(const char* what, const Figure& f, const char* unit, double scale) {
  std::printf("  %-58s median %10.3f %s   fastest %10.3f %s\n", what, f.median * scale, unit, f.fastest * scale, unit);
}

// The fixture of the links' tests, used outside a test.
struct Fixture : LinksTest {
  void TestBody() override {}
  void Begin() { SetUp(); }
  void End() { TearDown(); }
  using LinksTest::Add;
  using LinksTest::Select;
  ZemSearchWindow* Window() { return w_; }
};

std::wstring BenchFolder() {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"bench-links-" + std::to_wstring(GetCurrentProcessId());
}

void RemoveFolder(const std::wstring& folder) {
  const std::wstring from = folder + L'\0';
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  SHFileOperationW(&op);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  std::printf("bench_links: %d runs, %lu processors\n", runs, info.dwNumberOfProcessors);
  std::printf("load average: %s\n", zem::bench::LoadAverage().c_str());

  // ---- The hook procedures ----
  {
    // Typing with a Ctrl tap now and then, as a session sends them; no
    // window is told (no main window), as between gestures.
    std::vector<std::pair<unsigned, KBDLLHOOKSTRUCT>> keys;
    const unsigned word[] = {'R', 'E', 'P', 'O', 'R', 'T', VK_SPACE, VK_LCONTROL, 'C', VK_LCONTROL, VK_BACK};
    for (int i = 0; i < 100000; ++i) {
      KBDLLHOOKSTRUCT k{};
      k.vkCode = word[i / 2 % 11];
      keys.push_back({i % 2 ? WM_KEYUP : WM_KEYDOWN, k});
    }
    const unsigned mouse[] = {WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEWHEEL};
    ZemDoubleCtrlSetActiveForBench(true);
    std::printf("hook procedures, per event (without CallNextHookEx):\n");
    Print("keyboard (100,000 events a run)", Measure(runs, 100000, [&] {
            for (auto& [message, k] : keys) ZemDoubleCtrlOnKeyEvent(message, reinterpret_cast<intptr_t>(&k));
          }),
          "ns", 1000);
    Print("mouse (100,000 events a run)", Measure(runs, 100000, [&] {
            for (int i = 0; i < 100000; ++i) ZemDoubleCtrlOnMouseEvent(mouse[i % 6]);
          }),
          "ns", 1000);
    ZemDoubleCtrlSetActiveForBench(false);
  }

  // ---- 100,000 selected files ----
  OleInitialize(nullptr);
  {
    Fixture f;
    f.Begin();
    const std::wstring folder = BenchFolder();
    CreateDirectoryW(folder.c_str(), nullptr);
    std::vector<std::string> files;
    for (int i = 0; i < 1000; ++i) {
      const std::wstring path = folder + L"\\报告 " + std::to_wstring(i) + L".txt";
      HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      files.push_back(ZemWideToUtf8(path));
    }
    std::vector<int32_t> rows, ids;
    for (int i = 0; i < 100000; ++i) {
      rows.push_back(f.Add(10 + i, files[i % 1000]));
      ids.push_back(10 + i);
    }
    f.Select(rows);
    f.Window()->hwnd =
        CreateWindowExW(0, L"STATIC", L"bench", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::printf("100,000 selected files, per operation:\n");
    Print("copy (paths, CF_HDROP on the clipboard)", Measure(runs, 1, [] { ZemClipboardSetFilesCopy(); }), "ms",
          0.001);
    Print("cut (the same, and the cut marks)", Measure(runs, 1, [] { ZemClipboardSetFilesCut(); }), "ms", 0.001);
    Print("copy paths as text", Measure(runs, 1, [] { ZemCopySelectionText(false); }), "ms", 0.001);
    // No button is held: the system's loop ends at once, so this is the
    // drag's set-up (paths, the shell's items, the data object, the image).
    // Under Wine the shell's item list is most of it: timed once per size,
    // and the item list alone beside it (a drag of more than
    // kZemDragShellItemsMax files makes none).
    for (size_t n : {size_t{1000}, size_t{10000}, size_t{100000}}) {
      const std::vector<int32_t> some(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(n));
      const auto start = Clock::now();
      ZemStartFileDrag(some);
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::printf("  %-58s once   %10.3f ms\n", ("start of a drag of " + std::to_string(n) + " files").c_str(), ms);
      if (n > 10000) continue;  // about 1.5 ms a path under Wine
      const auto itemsStart = Clock::now();
      for (size_t i = 0; i < n; ++i)
        if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(ZemUtf8ToWide(files[i % 1000]).c_str())) ILFree(item);
      const double itemsMs = std::chrono::duration<double, std::milli>(Clock::now() - itemsStart).count();
      std::printf("  %-58s once   %10.3f ms\n", ("  of it the shell's items (ILCreateFromPathW) for " + std::to_string(n)).c_str(),
                  itemsMs);
    }
    DestroyWindow(f.Window()->hwnd);
    f.Window()->hwnd = nullptr;
    f.End();
    RemoveFolder(folder);
  }

  // ---- The parser ----
  {
    std::printf("ZemUrlParse of a 32,768-byte link, per link:\n");
    std::wstring plain = L"tolvar://search?q=";
    plain.resize(32768, L'a');
    std::wstring encoded = L"tolvar://search?q=";
    while (encoded.size() + 9 <= 32768) encoded += L"%E6%8A%A5";
    std::wstring pairs = L"tolvar://search?";
    while (pairs.size() + 12 <= 32768) pairs += L"q=a&zoom=12&";
    std::wstring chain = L"tolvar://search?ms=%5B";
    while (chain.size() + 40 <= 32760) chain += L"%7B%22q%22%3A%22%E6%8A%A5%E5%91%8A%22%7D%2C";
    chain += L"%7B%7D%5D";
    const struct {
      const char* what;
      const std::wstring& link;
    } links[] = {{"one query of plain letters", plain},
                 {"one query of encoded Chinese", encoded},
                 {"2,730 pairs of two keys", pairs},
                 {"ms= of about 800 encoded steps", chain}};
    for (const auto& l : links) {
      ZemUrlCommand c;
      const bool ok = ZemUrlParse(l.link, c);
      std::string label = std::string(l.what) + (ok ? "" : " (refused)");
      Print(label.c_str(), Measure(runs, 1, [&] {
              ZemUrlCommand out;
              ZemUrlParse(l.link, out);
            }),
            "ms", 0.001);
    }
  }
  return 0;
}

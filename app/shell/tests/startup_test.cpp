#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/base/localisation.h"
#include "app/base/message_box.h"
#include "app/core/model/search_window.h"
#include "app/links/command_line_link.h"
#include "app/base/program_utils.h"
#include "app/base/activity.h"
#include "app/shell/start/crash_log.h"
#include "app/shell/start/startup.h"
#include "app/base/win32.h"
#include "app/config/settings_files.h"
#include "app/core/index_file.h"
#include "app/shell/window/main_window.h"
#include "app/shell/tests/shell_fixture.h"

namespace {

TEST(Startup, ArgumentsAfterTheProgramToken) {
  EXPECT_EQ(ZemArgumentsAfterProgram(L"\"C:\\x y\\tolvar.exe\"  a b"), L"a b");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"C:\\tolvar.exe\t--autostart"), L"--autostart");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"tolvar.exe"), L"");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"\"unterminated"), L"");
}

TEST(Startup, TheRelaunchMarkerIsRemovedBeforeLinksAreRead) {
  bool had = false;
  EXPECT_EQ(ZemStripRelaunchMarker(L"--autostart --zem-relaunched", &had), L"--autostart");
  EXPECT_TRUE(had);
  EXPECT_EQ(ZemStripRelaunchMarker(L"tolvar://s?q=a", &had), L"tolvar://s?q=a");
  EXPECT_FALSE(had);
}

TEST(Startup, LinksOfCommandLines) {
  const struct {
    const wchar_t* line;
    const wchar_t* link;
  } cases[] = {
      {L"tolvar://search?q=1", L"tolvar://search?q=1"},
      {L"--x TOLVAR://a b", L"TOLVAR://a"},
      {L"\"tolvar://a b\" c", L"tolvar://a b"},
      {L"x tolvar://a\"b", L"tolvar://a"},
      {L"x\ttolvar://q\tz", L"tolvar://q"},
      {L"--autostart", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemCommandLineToLink(c.line), c.link) << ZemWideToUtf8(c.line);
}

TEST(Startup, HandOffRecords) {
  std::string text = "tolvar://a";
  auto cds = [&](ULONG_PTR tag, DWORD size, const void* data) {
    COPYDATASTRUCT c{};
    c.dwData = tag;
    c.cbData = size;
    c.lpData = const_cast<void*>(data);
    return c;
  };
  std::wstring link;
  COPYDATASTRUCT ok = cds(kZemCopyDataTag, static_cast<DWORD>(text.size() + 1), text.c_str());
  EXPECT_TRUE(ZemLinkFromCopyData(&ok, &link));
  EXPECT_EQ(link, L"tolvar://a");
  std::string nuls = text + std::string(3, '\0');
  COPYDATASTRUCT trailing = cds(kZemCopyDataTag, static_cast<DWORD>(nuls.size()), nuls.data());
  EXPECT_TRUE(ZemLinkFromCopyData(&trailing, &link));
  EXPECT_EQ(link, L"tolvar://a");
  std::string embedded = std::string("tolvar://x\0y", 12);
  COPYDATASTRUCT inner = cds(kZemCopyDataTag, 12, embedded.data());
  EXPECT_TRUE(ZemLinkFromCopyData(&inner, &link));
  EXPECT_EQ(link, L"tolvar://x");
  std::string big(32769, 'a');
  COPYDATASTRUCT refused[] = {cds(0x1234, 5, text.c_str()), cds(kZemCopyDataTag, 0, text.c_str()),
                              cds(kZemCopyDataTag, 32769, big.data()), cds(kZemCopyDataTag, 5, nullptr)};
  for (const auto& c : refused) EXPECT_FALSE(ZemLinkFromCopyData(&c, &link));
  EXPECT_FALSE(ZemLinkFromCopyData(nullptr, &link));
  std::string max(32767, 'b');
  COPYDATASTRUCT largest = cds(kZemCopyDataTag, 32768, max.c_str());
  EXPECT_TRUE(ZemLinkFromCopyData(&largest, &link));
  EXPECT_EQ(link.size(), 32767u);
  // Invalid UTF-8 comes through with replacements.
  COPYDATASTRUCT bad = cds(kZemCopyDataTag, 4, "a\xff" "b");
  EXPECT_TRUE(ZemLinkFromCopyData(&bad, &link));
  EXPECT_EQ(link.size(), 3u);
}

std::wstring ReadUtf16(const std::wstring& path, bool* bom) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::wstring out;
  if (h == INVALID_HANDLE_VALUE) return out;
  DWORD size = GetFileSize(h, nullptr), got = 0;
  out.resize(size / 2);
  ReadFile(h, out.data(), size, &got, nullptr);
  CloseHandle(h);
  *bom = !out.empty() && out[0] == 0xFEFF;
  return out;
}

TEST(Startup, CrashRecordLines) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"crs", 0, path);
  DeleteFileW(path);
  ZemSetActivityMarker(L"post-create:scan-start");
  void* frames[3] = {reinterpret_cast<void*>(&ZemArgumentsAfterProgram), reinterpret_cast<void*>(&GetTickCount),
                     reinterpret_cast<void*>(uintptr_t{0x10})};
  ZemWriteCrashRecord(path, 0xC0000005, reinterpret_cast<void*>(uintptr_t{0x1234ABCD}), frames, 3);
  ZemWriteCrashRecord(path, 0xC00000FD, nullptr, frames, 0);
  bool bom = true;
  std::wstring text = ReadUtf16(path, &bom);
  DeleteFileW(path);
  EXPECT_FALSE(bom);
  EXPECT_EQ(text.find(L"phase=post-create:scan-start code=0xC0000005 addr=0x000000001234ABCD\r\n"), 0u) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #00 app_shell_tests.exe+0x"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #01 kernel32.dll+0x"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #02 0x0000000000000010\r\n"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"code=0xC00000FD addr=0x0000000000000000\r\n"), std::wstring::npos);
  ZemSetActivityMarker(L"init");
}

TEST(Startup, TheProgramPathIsReadWhole) {
  std::wstring path = ZemModulePath();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), L".exe");
  EXPECT_EQ(ZemExeDir(), path.substr(0, path.rfind(L'\\')));
}

std::string g_started;
bool g_gdiplusStarts = false, g_direct2dStarts = false, g_direct2dDrawsText = true;

TEST(Startup, TheDrawingBackEndFallsBackToDirect2DAndRecordsIt) {
  ZemBackEndStarters s;
  s.gdiplus = [] {
    g_started += "gdiplus ";
    return g_gdiplusStarts;
  };
  s.direct2d = [] {
    g_started += "d2d ";
    return g_direct2dStarts;
  };
  s.settingToDirect2D = [] { g_started += "setting=d2d "; };
  s.direct2dDrawsText = [] {
    g_started += "text? ";
    return g_direct2dDrawsText;
  };
  s.stopDirect2D = [] { g_started += "stop-d2d "; };
  struct Case {
    int setting;
    bool gdiplus, direct2d;
    int result;
    const char* calls;
    bool text = true;
  } cases[] = {
      {1, true, true, 1, "gdiplus "},
      {1, false, true, 2, "gdiplus setting=d2d d2d "},
      {1, false, false, 0, "gdiplus setting=d2d d2d "},
      {0, true, true, 2, "d2d text? "},
      {0, true, false, 0, "d2d "},
      // A Direct2D without fonts hands the session to GDI+ and keeps the
      // setting; without GDI+ it runs again rather than nothing.
      {0, true, true, 1, "d2d text? stop-d2d gdiplus ", false},
      {0, false, true, 2, "d2d text? stop-d2d gdiplus d2d ", false},
      {1, false, true, 2, "gdiplus setting=d2d d2d ", false},
  };
  for (const Case& c : cases) {
    g_started.clear();
    g_gdiplusStarts = c.gdiplus;
    g_direct2dStarts = c.direct2d;
    g_direct2dDrawsText = c.text;
    EXPECT_EQ(ZemStartDrawingBackEnd(c.setting, s), c.result) << c.setting << c.gdiplus << c.direct2d;
    EXPECT_EQ(g_started, c.calls) << c.setting << c.gdiplus << c.direct2d;
  }
}

// A lost device rebuilds at once; other failures only at the second in a row.
TEST(Startup, FrameEndsRebuildTheSurfaceAfterALostDeviceOrTwoFailures) {
  ZemResetWindowsForTests();
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  const int32_t lost = kZemRecreateTargetCode, failed = static_cast<int32_t>(0x80004005);
  struct Case {
    std::vector<int32_t> codes;
    std::vector<bool> rebuilds;
  } cases[] = {
      {{0, 0}, {false, false}},
      {{lost, 0}, {true, false}},
      {{failed, 0, failed}, {false, false, false}},
      {{failed, failed, failed}, {false, true, false}},
      {{failed, lost, failed}, {false, true, false}},
  };
  for (const Case& c : cases) {
    w->failedFrames = 0;
    for (size_t i = 0; i < c.codes.size(); ++i)
      EXPECT_EQ(ZemFrameEndNeedsRecreate(w, c.codes[i]), c.rebuilds[i]) << i << " of case " << &c - cases;
  }
  EXPECT_FALSE(ZemFrameEndNeedsRecreate(nullptr, lost));
  ZemResetWindowsForTests();
}

TEST(Startup, TheMainWindowOpensOnItsSavedRectangleOrTheDefault) {
  const int d = CW_USEDEFAULT;
  auto anywhere = [](int, int) { return true; };
  auto nowhere = [](int, int) { return false; };
  struct Case {
    const char* what;
    bool saved;
    int left, top, width, height, savedDpi, screenDpi;
    bool (*onMonitor)(int, int);
    ZemStartRect expected;
  } cases[] = {
      {"none saved", false, 0, 0, 0, 0, 0, 96, anywhere, {d, d, 1250, 780}},
      {"none saved at 150 %", false, 0, 0, 0, 0, 0, 144, anywhere, {d, d, 1875, 1170}},
      {"saved", true, 100, 50, 900, 600, 96, 96, anywhere, {100, 50, 900, 600}},
      {"too narrow", true, 100, 50, 399, 600, 96, 96, anywhere, {d, d, 1250, 780}},
      {"centre on no monitor", true, 5000, 5000, 900, 600, 96, 96, nowhere, {d, d, 900, 600}},
      {"saved at 192, shown at 96", true, 200, 100, 1800, 1200, 192, 96, anywhere, {100, 50, 900, 600}},
      {"far off", true, -20000, 0, 900, 600, 96, 96, anywhere, {d, d, 1250, 780}},
      {"halved below the minimum", true, 0, 0, 700, 500, 192, 96, anywhere, {d, d, 1250, 780}},
  };
  for (const Case& c : cases) {
    const ZemStartRect r =
        ZemMainWindowStartRect(c.saved, c.left, c.top, c.width, c.height, c.savedDpi, c.screenDpi, c.onMonitor);
    EXPECT_EQ(std::vector<int>({r.x, r.y, r.width, r.height}),
              std::vector<int>({c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
        << c.what;
  }
}

TEST(Startup, TheCustomFrameResizesAtItsEdgesAndDragsFromTheTopBar) {
  ZemResetWindowsForTests();
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  w->layout.searchBoxRect = {300, 5, 700, 35};
  w->layout.filterButtonRect = {720, 5, 760, 35};
  struct Case {
    int x, y;
    bool maximised, overControl;
    LRESULT expected;
  } cases[] = {
      {2, 2, false, false, HTTOPLEFT},      {2, 2, true, false, HTCAPTION},     {997, 2, false, false, HTTOPRIGHT},
      {2, 637, false, false, HTBOTTOMLEFT}, {997, 637, false, false, HTBOTTOMRIGHT},
      {2, 300, false, false, HTLEFT},       {997, 300, false, false, HTRIGHT},  {500, 2, false, false, HTTOP},
      {500, 637, false, false, HTBOTTOM},   {100, 20, false, false, HTCAPTION}, {100, 20, false, true, HTCLIENT},
      {400, 20, false, false, HTCLIENT},    {740, 20, true, false, HTCLIENT},   {100, 300, false, false, HTCLIENT},
      {2, 300, true, false, HTCLIENT},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZemFrameHitTest(w, c.x, c.y, 1000, 640, c.maximised, c.overControl), c.expected)
        << c.x << "," << c.y << " maximised " << c.maximised;
  ZemResetWindowsForTests();
}

// Saves of the index over scripted engine calls, in a folder of its own.
struct SaveScript {
  static SaveScript& Get() {
    static SaveScript s;
    return s;
  }
  bool loading = false, scanning = false, fullBuild = false, aside = false, completed = true, stopped = false;
  bool fileStays = false;
  int failures = 0, saves = 0, pauses = 0;
  int scanPollsAfterStop = 0;  // the scan still reports itself this many times after the stop
  std::string stops;
};

TEST(Startup, IndexSavesRetryReplaceTheFileAndCleanUp) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + L"zem_index_save_test";
  CreateDirectoryW(dir.c_str(), nullptr);
  const std::wstring path = dir + L"\\zem_db.dat";
  auto exists = [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; };
  auto put = [](const std::wstring& p, const char* text) {
    HANDLE h = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
    CloseHandle(h);
  };
  ZemIndexSaveOps ops;
  ops.loading = [] { return SaveScript::Get().loading; };
  ops.scanning = [] {
    SaveScript& s = SaveScript::Get();
    if (s.scanning && s.stopped && s.scanPollsAfterStop-- <= 0) s.scanning = false;
    return s.scanning;
  };
  ops.fullBuild = [] { return SaveScript::Get().fullBuild; };
  ops.fileStays = [] { return SaveScript::Get().fileStays; };
  ops.walkingAside = [] { return SaveScript::Get().aside; };
  ops.completed = [] { return SaveScript::Get().completed; };
  ops.stop = [](bool scan) {
    SaveScript& s = SaveScript::Get();
    s.stops += scan ? "scan+sync " : "sync ";
    s.stopped = s.stopped || scan;
  };
  // Each failed try leaves a partial .tmp behind; a good one writes it whole.
  // Nothing is saved while the walk still runs.
  ops.save = [](const std::string& tempUtf8) {
    SaveScript& s = SaveScript::Get();
    if (s.scanning) ADD_FAILURE() << "saved while the scan ran";
    ++s.saves;
    const std::wstring t = ZemUtf8ToWide(tempUtf8);
    HANDLE h = CreateFileW(t.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const char* text = s.failures > 0 ? "part" : "new index";
    DWORD n = 0;
    WriteFile(h, text, static_cast<DWORD>(strlen(text)), &n, nullptr);
    CloseHandle(h);
    return s.failures-- <= 0;
  };
  ops.pause = [](unsigned ms) { SaveScript::Get().pauses += static_cast<int>(ms); };
  ZemMessageBoxSetRecording(true);
  ZemMessageBoxTakeRecorded();
  struct Case {
    const char* what;
    bool scanning;
    int failures;
    bool showError;
    bool saved;
    int saves, pauses;
    const char* stops;
    bool datAfter, tmpAfter;
    size_t boxes;
    bool loading, fullBuild;
    bool aside = false;
    int scanPollsAfterStop = 0;
    bool completed = true;
    bool fileStays = false;
  } cases[] = {
      {"two failures, then success", false, 2, true, true, 3, 200, "sync ", true, false, 0},
      // The first build, or a rebuild: no index file is kept.
      {"during a full build", true, 0, true, false, 0, 0, "scan+sync ", false, false, 0, false, true},
      // The file that did not load stays until the build has completed (a
      // later start may load it: the share back, the file no longer held).
      {"the build after a failed load runs", true, 0, true, false, 0, 0, "scan+sync ", true, false, 0, false, true,
       false, 0, false, true},
      {"the build after a failed load has completed", false, 0, true, true, 1, 0, "sync ", true, false, 0, false, true,
       false, 0, true, true},
      // Drives walked again after a load keep their old rows: the file stays.
      {"partial rescan after a load", true, 0, true, false, 0, 0, "scan+sync ", true, false, 0},
      {"ten failures, box asked", false, 10, true, false, 10, 1000, "sync ", true, false, 1},
      {"ten failures, no box", false, 10, false, false, 10, 1000, "sync ", true, false, 0},
      // The engine reports a load as scanning: the file being read stays as it is.
      {"while the index file loads", true, 0, true, false, 0, 0, "", true, false, 0, true},
      // A failed load leaves an empty table: it never replaces the file.
      {"the load failed and nothing was built", false, 0, true, false, 0, 0, "sync ", true, false, 0, false, false,
       false, 0, false},
      // The stopped walk leaves the live rows as they were: saved once it has ended.
      {"exit during a walk aside", true, 0, true, true, 1, 150, "scan+sync sync ", true, false, 0, false, false, true,
       3},
      {"a walk aside that does not stop", true, 0, true, false, 0, kZemIndexSaveStopWaitMs, "scan+sync ", true, false,
       0, false, false, true, 1 << 30},
  };
  for (const Case& c : cases) {
    put(path, "old index");
    DeleteFileW((path + L".tmp").c_str());
    SaveScript::Get() = SaveScript();
    SaveScript::Get().scanning = c.scanning;
    SaveScript::Get().loading = c.loading;
    SaveScript::Get().fullBuild = c.fullBuild;
    SaveScript::Get().failures = c.failures;
    SaveScript::Get().aside = c.aside;
    SaveScript::Get().scanPollsAfterStop = c.scanPollsAfterStop;
    SaveScript::Get().completed = c.completed;
    SaveScript::Get().fileStays = c.fileStays;
    EXPECT_EQ(ZemSaveIndexFile(path, ops, c.showError), c.saved) << c.what;
    EXPECT_EQ(SaveScript::Get().saves, c.saves) << c.what;
    EXPECT_EQ(SaveScript::Get().pauses, c.pauses) << c.what;
    EXPECT_EQ(SaveScript::Get().stops, c.stops) << c.what;
    EXPECT_EQ(exists(path), c.datAfter) << c.what;
    EXPECT_EQ(exists(path + L".tmp"), c.tmpAfter) << c.what;
    const std::vector<ZemRecordedBox> boxes = ZemMessageBoxTakeRecorded();
    ASSERT_EQ(boxes.size(), c.boxes) << c.what;
    if (!boxes.empty()) {
      EXPECT_EQ(boxes[0].text, ZemTr(L"状态栏.数据库保存失败"));
      EXPECT_EQ(boxes[0].caption, ZemTr(L"通用词.警告"));
      EXPECT_EQ(boxes[0].type & MB_ICONWARNING, static_cast<unsigned>(MB_ICONWARNING));
    }
    if (c.saved) {
      char buf[32] = {};
      DWORD n = 0;
      HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      ReadFile(h, buf, sizeof buf - 1, &n, nullptr);
      CloseHandle(h);
      EXPECT_STREQ(buf, "new index") << c.what;
    } else if (c.datAfter) {
      std::string kept;
      ASSERT_TRUE(ZemReadFile(path, &kept, 0)) << c.what;
      EXPECT_EQ(kept, "old index") << c.what;
    }
  }
  ZemMessageBoxSetRecording(false);
  DeleteFileW(path.c_str());
  RemoveDirectoryW(dir.c_str());
}

}  // namespace

// Through the window procedure: a frame ending with the lost-device code
// remakes the drawing resources and repaints; the next frame paints.
namespace {
int g_frameEnds = 0, g_recreates = 0;
std::vector<int32_t> g_endCodes;

// A window class of the program's window procedure.
void RegisterMainWindowClass(const wchar_t* name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = ZemMainWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// A message-only window of that procedure, destroyed when the test ends.
HWND MainMessageWindow(const wchar_t* className, std::vector<HWND>* windows) {
  RegisterMainWindowClass(className);
  HWND h = CreateWindowExW(0, className, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
  if (h) windows->push_back(h);
  return h;
}
}  // namespace

using FrameEnd = ShellTest;
TEST_F(FrameEnd, ALostDeviceRemakesTheSurfaceAndTheNextFramePaints) {
  RegisterMainWindowClass(L"ZemLostDeviceTest");
  g_frameEnds = g_recreates = 0;
  g_endCodes = {kZemRecreateTargetCode, 0};
  ZemFrameSurfaceHooks hooks;
  hooks.presents = [] { return true; };
  hooks.begin = [](HWND) { return true; };
  hooks.end = [](HWND) -> int32_t {
    const int32_t code = g_frameEnds < static_cast<int>(g_endCodes.size()) ? g_endCodes[g_frameEnds] : 0;
    ++g_frameEnds;
    return code;
  };
  hooks.recreate = [](HWND) { ++g_recreates; };
  ZemSetFrameSurfaceHooks(hooks);
  ZemSearchWindow* w = ZemSearchWindow::Create(false, 1);
  ASSERT_NE(w, nullptr);
  HWND h = CreateWindowExW(0, L"ZemLostDeviceTest", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  windows_.push_back(h);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  UpdateWindow(h);  // the first frame: lost
  EXPECT_EQ(g_frameEnds, 1);
  EXPECT_EQ(g_recreates, 1);
  EXPECT_EQ(w->failedFrames, 0);
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(h, &dirty, FALSE)) << "no repaint asked after the lost frame";
  UpdateWindow(h);  // the repaint: a good frame
  EXPECT_EQ(g_frameEnds, 2);
  EXPECT_EQ(g_recreates, 1);
  EXPECT_FALSE(GetUpdateRect(h, &dirty, FALSE));
  ZemSetFrameSurfaceHooks(ZemFrameSurfaceHooks{});
}

// A build with no index loaded: the engine's calls scripted, the fields
// (in any order) and the scan's list recorded.
namespace {
struct BuildScript {
  static BuildScript& Get() {
    static BuildScript s;
    return s;
  }
  std::set<std::string> fields;
  std::string scans;
  bool refuse = false;
  int code = 53;
  std::string calls;  // the rebuild's engine calls in order
};
const ZemIndexBuildCalls kScriptedBuild = {
    [](const char* name) {
      BuildScript::Get().fields.insert(name);
      BuildScript::Get().calls += "field;";
      return 1;
    },
    [](const char* selection) {
      BuildScript::Get().scans += std::string(selection ? selection : "every drive") + ";";
      BuildScript::Get().calls += "scan;";
      return BuildScript::Get().refuse ? 0 : 1;
    },
    [] { return BuildScript::Get().code; },
    [] {
      BuildScript::Get().calls += "lock;";
      return 1;
    },
    [] { BuildScript::Get().calls += "unlock;"; },
    [] {
      BuildScript::Get().calls += "clear;";
      return 1;
    },
    [] { BuildScript::Get().calls += "stop tracking;"; }};
}  // namespace

// The load that failed is followed by the rebuild the user last chose (its
// drives and fields), and a scan the engine refuses says so with its code
// instead of "building" for ever; the same for a rebuild.
using IndexBuild = ShellTest;
TEST_F(IndexBuild, AfterAFailedLoadTheRememberedRebuildRunsAndARefusedScanSaysSo) {
  ZemSearchWindow* w = ZemSearchWindow::Create(false, 1);
  ASSERT_NE(w, nullptr);
  HWND h = MainMessageWindow(L"ZemIndexBuildTest", &windows_);
  ASSERT_NE(h, nullptr);
  ZemSetIndexBuildCallsForTests(&kScriptedBuild);
  const std::set<std::string> defaults = {"文件评分", "文件大小", "修改时间", "别名"};
  const struct {
    const char* what;
    bool fields[7];  // 文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性, 别名
    const wchar_t* selection;
    bool refuse;
    std::set<std::string> added;
    const char* scans;
    const wchar_t* statusKey;
  } cases[] = {
      {"nothing remembered", {true, true, true, false, false, false, true}, L"", false, defaults, "every drive;",
       L"状态栏.加载失败正在建立索引"},
      {"C: and E: chosen, created time on, rating off",
       {false, true, true, true, false, false, true},
       L"[\"C:\\\\\",\"E:\\\\\"]",
       false,
       {"文件大小", "修改时间", "创建时间", "别名"},
       "[\"C:\\\\\",\"E:\\\\\"];",
       L"状态栏.加载失败正在建立索引"},
      {"the scan refused", {true, true, true, false, false, false, true}, L"", true, defaults, "every drive;",
       L"状态栏.建立索引被拒绝"},
  };
  for (const auto& c : cases) {
    BuildScript::Get() = BuildScript();
    BuildScript::Get().refuse = c.refuse;
    std::copy(c.fields, c.fields + 7, FakeRememberedRebuild().fields);
    FakeRememberedRebuild().selection = c.selection;
    SendMessageW(h, kZemWmDbLoadFailed, 8, 0);
    EXPECT_EQ(BuildScript::Get().fields, c.added) << c.what;
    EXPECT_EQ(BuildScript::Get().scans, c.scans) << c.what;
    EXPECT_EQ(w->statusKey, c.statusKey) << c.what;
    EXPECT_EQ(w->statusArgs[0], c.refuse ? L"53" : L"") << c.what;
  }
  ZemSetIndexBuildCallsForTests(nullptr);
}

// A rebuild is asked of the engine before anything goes: refused (here as
// the previous rebuild's thread still running, 50), zem_db.dat, the table,
// the window's results and the change tracking (its watches are not armed
// again by a restart) stay as they were and the status says so; started,
// tracking stops, the table is cleared and the fields added while the write
// level keeps the scan's thread waiting, and the file is gone.
TEST_F(IndexBuild, ARebuildTheEngineRefusesLeavesTheFileAndTheTable) {
  ZemSearchWindow* w = ZemSearchWindow::Create(false, 1);
  ASSERT_NE(w, nullptr);
  ZemSearchWindow::SetCur(w);
  ASSERT_TRUE(ZemEnsureResult(w));
  ZemSetIndexBuildCallsForTests(&kScriptedBuild);
  static const char kIndex[] = "ZEMDB\0\x01 the index as it was";
  const std::string bytes(kIndex, sizeof kIndex - 1);
  ASSERT_TRUE(ZemWriteFileAtomic(ZemIndexPath(), bytes));
  const bool switches[7] = {true, true, true, false, false, false, true};
  BuildScript::Get() = BuildScript();
  BuildScript::Get().refuse = true;
  BuildScript::Get().code = 50;
  EXPECT_FALSE(ZemRebuildDatabase(switches, L"[\"C:\\\\\"]"));
  EXPECT_EQ(BuildScript::Get().calls, "lock;scan;unlock;");
  std::string now;
  EXPECT_TRUE(ZemReadFile(ZemIndexPath(), &now, 0));
  EXPECT_EQ(now, bytes);
  EXPECT_NE(w->result, nullptr);
  EXPECT_EQ(w->statusKey, L"状态栏.建立索引被拒绝");
  EXPECT_EQ(w->statusArgs[0], L"50");

  BuildScript::Get() = BuildScript();
  EXPECT_TRUE(ZemRebuildDatabase(switches, L"[\"C:\\\\\"]"));
  EXPECT_EQ(BuildScript::Get().calls, "lock;scan;stop tracking;clear;field;field;field;field;unlock;");
  EXPECT_EQ(GetFileAttributesW(ZemIndexPath().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(w->result, nullptr);
  EXPECT_EQ(w->statusKey, L"状态栏.正在重建");
  ZemSetIndexBuildCallsForTests(nullptr);
  DeleteFileW(ZemIndexPath().c_str());
}

// The engine refuses the count while it is busy (a rescan queued by the load
// being prepared, walked aside or run in place; -1 here): a loaded index
// keeps the status it has until the engine-state tick reads the count, and
// never shows "ready" with 0 files; a status that came meanwhile (the
// rescan's progress) stays, and the rescan's end shows its count. A 0 the
// idle engine answers (every row of the index deleted) is ready with 0.
namespace {
int g_countAnswer = 0;
int ScriptedCount() { return g_countAnswer; }
}  // namespace

using IndexReady = ShellTest;
TEST_F(IndexReady, ACountTheBusyEngineRefusesAtTheLoadIsReadAtTheNextTick) {
  ZemSearchWindow* w = ZemSearchWindow::Create(false, 1);
  ASSERT_NE(w, nullptr);
  HWND h = MainMessageWindow(L"ZemIndexReadyTest", &windows_);
  ASSERT_NE(h, nullptr);
  ZemSetFileCountForTests(&ScriptedCount);
  const std::wstring loading = L"状态栏.正在加载数据库", ready = L"状态栏.就绪索引";
  const struct {
    const char* what;
    int slots;           // the loaded event's row slots
    int atLoad;          // the count the engine answers at the loaded event (-1: refused)
    bool progress;       // the rescan's progress comes before the tick
    int atTick;          // the count at the engine-state tick
    std::wstring key;    // the status after the tick
    std::wstring count;  // its count
  } cases[] = {
      {"answered at the load", 4321, 4321, false, 4321, ready, ZemFormatLargeCount(4321)},
      {"busy at the load, answered at the tick", 4321, -1, false, 4321, ready, ZemFormatLargeCount(4321)},
      {"busy at the load and at the tick", 4321, -1, false, -1, loading, L""},
      {"busy at the load, the rescan's progress before the tick", 4321, -1, true, 4321, L"状态栏.正在扫描", L"Y"},
      {"an empty index", 0, 0, false, 0, ready, ZemFormatLargeCount(0)},
      {"every row deleted", 4321, 0, false, 0, ready, ZemFormatLargeCount(0)},
      {"busy at the load, every row deleted at the tick", 4321, -1, false, 0, ready, ZemFormatLargeCount(0)},
  };
  for (const auto& c : cases) {
    ZemSetStatusKey(w, loading.c_str());
    g_countAnswer = c.atLoad;
    SendMessageW(h, kZemWmDbLoaded, static_cast<WPARAM>(c.slots), 0);
    if (c.atLoad < 0) {
      EXPECT_EQ(w->statusKey, loading) << c.what;
    } else {
      EXPECT_EQ(w->statusKey, ready) << c.what;
      EXPECT_EQ(w->statusArgs[0], c.count) << c.what;
    }
    if (c.progress)
      SendMessageW(h, kZemWmScanProgress, reinterpret_cast<WPARAM>(new ZemScanProgressMsg{'Y', 1, 4}), 0);
    g_countAnswer = c.atTick;
    SendMessageW(h, WM_TIMER, 1, 0);
    EXPECT_EQ(w->statusKey, c.key) << c.what;
    EXPECT_EQ(w->statusArgs[0], c.count) << c.what;
    EXPECT_FALSE(w->statusKey == ready && w->statusArgs[0] == ZemFormatLargeCount(0) && c.atTick < 0) << c.what;
  }
  // The rescan's end: its count, then the loaded event's with the engine idle.
  g_countAnswer = -1;
  ZemSetStatusKey(w, loading.c_str());
  SendMessageW(h, kZemWmDbLoaded, 4321, 0);
  SendMessageW(h, kZemWmScanProgress, reinterpret_cast<WPARAM>(new ZemScanProgressMsg{'Y', 2, 4}), 0);
  SendMessageW(h, kZemWmScanDone, reinterpret_cast<WPARAM>(new ZemScanDoneMsg{4322, 80}), 0);
  EXPECT_EQ(w->statusKey, L"状态栏.索引完成");
  EXPECT_EQ(w->statusArgs[0], ZemFormatLargeCount(4322));
  g_countAnswer = 4322;
  SendMessageW(h, WM_TIMER, 1, 0);
  EXPECT_EQ(w->statusKey, L"状态栏.索引完成") << "the tick keeps the scan's end";
  SendMessageW(h, kZemWmDbLoaded, 4322, 0);
  EXPECT_EQ(w->statusKey, ready);
  EXPECT_EQ(w->statusArgs[0], ZemFormatLargeCount(4322));
  ZemSetFileCountForTests(nullptr);
  // The engine's own count: the idle engine's 0 for rows that are all free is ready with 0.
  ZemSetStatusKey(w, loading.c_str());
  SendMessageW(h, kZemWmDbLoaded, 4321, 0);
  EXPECT_EQ(w->statusKey, ready) << "the idle engine's count";
  EXPECT_EQ(w->statusArgs[0], ZemFormatLargeCount(zem_db_GetFileCount(ZemEngine())));
}

// End to end: the preview pane in tolvar.exe with the scripted media engine
// (zem_media_double.dll beside the case's copy of the program), run as the
// shell's end-to-end cases are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"

namespace {

constexpr int kStartMs = 30000;

void Post(HWND h, UINT message, int x, int y, WPARAM wParam = 0) {
  PostMessageW(h, message, wParam, MAKELPARAM(x, y));
}

TEST(E2E, AMediaRowPlaysAndTheWheelOverThePaneSavesTheVolume) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  std::string log;
  ZemE2eProgram p;
  ASSERT_TRUE(p.Start(L""));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  HWND h = ZemE2eFindMain(p.Id());
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(h, L"kyoto-2023-003.mp4");
  ASSERT_EQ(ZemE2eWaitSearchesSettled(10000), 1) << ZemE2eReadAll(ZemE2eLogPath());
  // Down focuses the only row; the pane previews it: its player opens and paints its controls.
  PostMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(h, WM_KEYUP, VK_DOWN, 0);
  ASSERT_TRUE(ZemE2eWaitForLog("media-open", 10000, &log)) << log;
  ASSERT_TRUE(ZemE2eWaitForLog("media-play-button", 10000, &log)) << log;
  int x = 0, y = 0;
  sscanf(log.c_str() + log.rfind("media-play-button ") + 18, "%d,%d", &x, &y);
  Post(h, WM_MOUSEMOVE, x, y);
  Post(h, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Post(h, WM_LBUTTONUP, x, y);
  EXPECT_TRUE(ZemE2eWaitForLog("media-play", 5000, &log)) << log;
  // A wheel notch down over the pane: 95 %, saved.
  POINT screen{x, y - 60};
  ClientToScreen(h, &screen);
  PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), MAKELPARAM(screen.x, screen.y));
  EXPECT_TRUE(ZemE2eWaitForLog("media-volume 95", 5000, &log)) << log;
  EXPECT_EQ(ZemE2eExit(p, h), 0);
  const std::string config = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\zem_config.json");
  EXPECT_NE(config.find("\"预览音量\": 95"), std::string::npos) << config;
}

// Starts the program and sizes its main window once the index is ready.
void Launch(ZemE2eProgram& p, HWND* h, int width, std::string* log) {
  ASSERT_TRUE(p.Start(L""));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, log)) << *log;
  *h = ZemE2eFindMain(p.Id());
  ASSERT_NE(*h, nullptr);
  SetWindowPos(*h, nullptr, 0, 0, width, 640, SWP_NOZORDER);
}

// Starts the program, searches for a name and focuses the first row: the pane previews it.
void Preview(ZemE2eProgram& p, HWND* h, const std::wstring& name, std::string* log) {
  ASSERT_NO_FATAL_FAILURE(Launch(p, h, 1000, log));
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(*h, name);
  ASSERT_GE(ZemE2eWaitSearchesSettled(10000), 1) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(*h, WM_KEYDOWN, VK_DOWN, 0);
  PostMessageW(*h, WM_KEYUP, VK_DOWN, 0);
}

// The text after the last "<prefix>" of the log, up to its line's end ("" when none).
std::string LastAfter(const std::string& log, const std::string& prefix) {
  const size_t at = log.rfind(prefix);
  if (at == std::string::npos) return "";
  const size_t from = at + prefix.size();
  return log.substr(from, log.find('\n', from) - from);
}

// The pane's last logged left edge and width once its width is `want` (or the log's time runs out);
// only lines after the last `after` count. False when no such line came.
bool WaitForPaneWidth(int want, const std::string& after, int* left, int* width, std::string* log) {
  for (int waited = 0; waited <= 10000; waited += 50) {
    *log = ZemE2eReadAll(ZemE2eLogPath());
    const size_t from = after.empty() ? 0 : log->rfind(after);
    if (from != std::string::npos &&
        sscanf(LastAfter(log->substr(from), "preview pane ").c_str(), "%d %d", left, width) == 2 && *width == want)
      return true;
    Sleep(50);
  }
  return false;
}

TEST(E2E, TextAndMarkdownRowsLoadTheirLinesAndAPdfFailsCleanly) {
  struct Case {
    const wchar_t* name;
    const char* loaded;  // the log line that shows what the pane built
  };
  for (const Case& c : {Case{L"annual-draft-v5.txt", "preview text"}, Case{L"annual-plan.md", "preview markdown"}}) {
    std::string log;
    ZemE2eProgram p;
    HWND h = nullptr;
    Preview(p, &h, c.name, &log);
    EXPECT_TRUE(ZemE2eWaitForLog("preview text", 10000, &log)) << log;
    EXPECT_TRUE(ZemE2eWaitForLog(c.loaded, 10000, &log)) << log;
    EXPECT_EQ(ZemE2eExit(p, h), 0);
    // The text row never builds a Markdown view.
    if (std::string(c.loaded) == "preview text") {
      EXPECT_EQ(ZemE2eCountInLog("preview markdown"), 0) << log;
    }
    DeleteFileW(ZemE2eLogPath().c_str());
  }
  // Under Wine the PDF renderer is not there: the page is measured once, its size stays 0 (the file
  // card, no picture box) and the program runs on.
  std::string log;
  ZemE2eProgram p;
  HWND h = nullptr;
  Preview(p, &h, L"market-proposal.pdf", &log);
  ASSERT_TRUE(ZemE2eWaitForLog("preview page-size", 20000, &log)) << log;
  const std::string measured = LastAfter(log, "preview page-size ");
  EXPECT_NE(measured.find(" 0x0"), std::string::npos) << log;
  Sleep(1500);
  DWORD_PTR answer = 0;
  EXPECT_NE(SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer), 0) << "the window answers";
  EXPECT_EQ(ZemE2eCountInLog("preview page-size"), 1) << "measured once" << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

// The demo drive's pictures are filler bytes. A real 3 x 2 PNG goes onto Y: before the program
// starts (and indexes it) and is removed at the end; the end-to-end cases run one at a time.
TEST(E2E, APictureRowGetsItsNaturalSize) {
  static const char kPng[] =
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02"
      "\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\xda\x63\x38\x21\x27\x07\x41\x0c\x70\x16"
      "\x00\x41\x00\x06\x19\xd4\x44\xee\x19\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  const std::wstring picture = L"Y:\\e2e-swatch-3x2.png";
  struct Remove {
    std::wstring path;
    ~Remove() { DeleteFileW(path.c_str()); }
  } remove{picture};
  ASSERT_TRUE(ZemE2eWriteAll(picture, std::string(kPng, sizeof kPng - 1)));
  std::string log;
  ZemE2eProgram p;
  HWND h = nullptr;
  Preview(p, &h, L"e2e-swatch-3x2.png", &log);
  ASSERT_TRUE(ZemE2eWaitForLog("preview picture", 10000, &log)) << log;
  EXPECT_NE(LastAfter(log, "preview picture ").find(" 3x2"), std::string::npos) << log;
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

// Pictures whose header is SOI and 10 MiB of fill bytes: each row measured
// as the arrow keys reach it, none holding the window (the header walk took
// about 10 s a file on the UI thread).
TEST(E2E, ArrowKeysOverPicturesOfFillBytesKeepTheWindowAnswering) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  std::string fill = "\xFF\xD8";
  fill.append(10u << 20, '\xFF');
  struct Remove {
    std::vector<std::wstring> paths;
    ~Remove() {
      for (const std::wstring& p : paths) DeleteFileW(p.c_str());
    }
  } remove;
  for (int i = 1; i <= 3; ++i) {
    remove.paths.push_back(L"Y:\\e2e-fill-" + std::to_wstring(i) + L".jpg");
    ASSERT_TRUE(ZemE2eWriteAll(remove.paths.back(), fill));
  }
  std::string log;
  ZemE2eProgram p;
  HWND h = nullptr;
  Preview(p, &h, L"e2e-fill-", &log);
  for (int row = 1; row <= 3; ++row) {
    // Each measure comes well before a walk of the bytes would end.
    int seen = 0;
    for (int waited = 0; waited < 3000 && (seen = ZemE2eCountInLog("preview picture ")) < row; waited += 20) Sleep(20);
    ASSERT_GE(seen, row) << ZemE2eReadAll(ZemE2eLogPath());
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(h, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &answer), 0) << row;
    PostMessageW(h, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(h, WM_KEYUP, VK_DOWN, 0);
  }
  EXPECT_NE(LastAfter(ZemE2eReadAll(ZemE2eLogPath()), "preview picture ").find(" 0x0"), std::string::npos);
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

// F4 opens the pane 400 wide; its edge dragged to 520 is saved at button up and found again
// after a restart.
TEST(E2E, F4OpensThePane400WideAndItsDraggedWidthIsKept) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  constexpr int kWide = 1200;  // at 1000 the list's minimum caps the pane below 520
  std::string log;
  int left = 0, width = 0;
  {
    ZemE2eProgram p;
    HWND h = nullptr;
    ASSERT_NO_FATAL_FAILURE(Launch(p, &h, kWide, &log));
    ASSERT_TRUE(ZemE2eWaitForLog("preview pane ", 10000, &log)) << log;  // open by default
    for (const char* state : {"preview closed", "preview open"}) {
      PostMessageW(h, WM_KEYDOWN, VK_F4, 0);
      PostMessageW(h, WM_KEYUP, VK_F4, 0);
      ASSERT_TRUE(ZemE2eWaitForLog(state, 5000, &log)) << log;
    }
    EXPECT_TRUE(WaitForPaneWidth(400, "preview open", &left, &width, &log)) << log;
    // The client's right edge is the pane's: the splitter (3 px) and the pane to its right.
    const int to = left + 3 + width - 6 - 520;
    Post(h, WM_MOUSEMOVE, left + 1, 300);
    Post(h, WM_LBUTTONDOWN, left + 1, 300, MK_LBUTTON);
    Post(h, WM_MOUSEMOVE, to, 300, MK_LBUTTON);
    Post(h, WM_LBUTTONUP, to, 300);
    EXPECT_TRUE(WaitForPaneWidth(520, "preview open", &left, &width, &log)) << log;
    EXPECT_EQ(ZemE2eExit(p, h), 0);
  }
  const std::string config = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\zem_config.json");
  EXPECT_NE(config.find("\"预览宽度\": 520"), std::string::npos) << config;
  DeleteFileW(ZemE2eLogPath().c_str());
  ZemE2eProgram p;
  HWND h = nullptr;
  ASSERT_NO_FATAL_FAILURE(Launch(p, &h, kWide, &log));
  EXPECT_TRUE(WaitForPaneWidth(520, "", &left, &width, &log)) << log;
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}

// The probe plug-in in the program folder's plugins\<id>\ with its manifest and script.
void InstallProbe(const std::string& id, const std::string& members, const std::string& script) {
  const std::wstring folder = ZemE2eFolder() + L"\\plugins\\" + std::wstring(id.begin(), id.end());
  CreateDirectoryW((ZemE2eFolder() + L"\\plugins").c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring dll = folder + L"\\" + std::wstring(id.begin(), id.end()) + L".dll";
  ASSERT_TRUE(CopyFileW((ZemE2eDir() + L"\\hostprobe.dll").c_str(), dll.c_str(), FALSE));
  ASSERT_TRUE(ZemE2eWriteAll(folder + L"\\manifest.json", "{\"标识\":\"" + id + "\",\"名称\":\"" + id +
                                                              "\",\"接口版本\":4,\"动态库\":\"" + id + ".dll\"" +
                                                              members + "}"));
  ASSERT_TRUE(ZemE2eWriteAll(folder + L"\\script.json", script));
}

std::string ProbeCalls(const std::string& id) {
  return ZemE2eReadAll(ZemE2eFolder() + L"\\plugins\\" + std::wstring(id.begin(), id.end()) + L"\\calls.log");
}

// Waits until the probe's log holds `text` `times` times; its log then.
std::string WaitForCalls(const std::string& id, const std::string& text, int times = 1) {
  std::string calls;
  for (int i = 0; i < 200; ++i) {
    calls = ProbeCalls(id);
    int n = 0;
    for (size_t at = calls.find(text); at != std::string::npos; at = calls.find(text, at + 1)) ++n;
    if (n >= times) break;
    Sleep(50);
  }
  return calls;
}

// A panel probe opens its panel from its row-menu item and presents a frame
// from a thread of its own after every open and resize; a second probe
// switches it off from its own item, and the panel goes with it.
TEST(E2E, APluginPanelIsShownGetsItsEventsAndGoesWhenThePluginIsSwitchedOff) {
  InstallProbe("probe-panel",
               ",\"能力\":[\"preview-panel\",\"fileContextMenu\"],\"菜单\":[{\"标识\":\"open\",\"文字\":\"open\",\"顺序\":0}]",
               "{\"commands\":{\"open\":{\"slot\":24,\"args\":[0]}},\"panelFrame\":4281558783}");
  InstallProbe("probe-off",
               ",\"能力\":[\"fileContextMenu\"],\"菜单\":[{\"标识\":\"off\",\"文字\":\"off\",\"顺序\":1}]",
               "{\"commands\":{\"off\":{\"ext\":\"plugins.setEnable\",\"args\":[\"probe-panel\",0,{\"buf\":512},512]}}}");
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"插件\":[{\"标识\":\"probe-panel\",\"启用\":true},{\"标识\":\"probe-off\",\"启用\":true}]}"));
  ZemE2eProgram p;
  std::string log;
  HWND h = nullptr;
  ASSERT_NO_FATAL_FAILURE(Launch(p, &h, 1000, &log));
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  Sleep(300);
  // open, probe-off's heading, off: two steps up from the end is open (headings are skipped).
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(h, 2)) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(ZemE2eWaitForLog("preview panel open", 10000, &log)) << log << ProbeCalls("probe-panel");
  // The action's line is written when the call returns, after the panel's
  // thread may have presented: wait for both.
  WaitForCalls("probe-panel", "Action open slot=24 thread=ui");
  std::string calls = WaitForCalls("probe-panel", "present=0");
  EXPECT_NE(calls.find("Action open slot=24 thread=ui -> 0"), std::string::npos) << calls;
  EXPECT_NE(calls.find("type=1 "), std::string::npos) << calls;
  const std::string size = LastAfter(calls, "PanelFrame surface=0 size=");
  ASSERT_NE(size.find("present=0"), std::string::npos) << calls;
  const std::string wh = size.substr(0, size.find(' '));
  ASSERT_TRUE(ZemE2eWaitForLog("preview panel frame " + wh, 10000, &log)) << log;
  int left = 0, width = 0;
  ASSERT_TRUE(WaitForPaneWidth(400, "", &left, &width, &log)) << log;
  EXPECT_EQ(wh.substr(0, wh.find('x')), std::to_string(width)) << wh;
  // Wider: the pane's next paint asks for a re-layout; the panel hears its new size and presents again.
  SetWindowPos(h, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
  calls = WaitForCalls("probe-panel", "type=3 ");
  ASSERT_NE(calls.find("type=3 "), std::string::npos) << calls << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_NE(WaitForCalls("probe-panel", "present=0", 2).find("present=0"), std::string::npos);
  // A click in the panel: events 5 and 6 at the point relative to its corner.
  const int x = left + 3 + 50, y = 200;
  Post(h, WM_MOUSEMOVE, x, y);
  Post(h, WM_LBUTTONDOWN, x, y, MK_LBUTTON);
  Post(h, WM_LBUTTONUP, x, y);
  calls = WaitForCalls("probe-panel", "type=6 ");
  EXPECT_NE(calls.find("type=5 "), std::string::npos) << calls;
  EXPECT_NE(LastAfter(calls, "type=6 ").find(" a=50,"), std::string::npos) << calls;
  // Switched off by the other probe: the panel closes and the pane is given back.
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(h, 1)) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_TRUE(ZemE2eWaitForLog("preview panel closed", 10000, &log)) << log << ProbeCalls("probe-off");
  EXPECT_NE(WaitForCalls("probe-panel", "OnDisabled").find("OnDisabled"), std::string::npos);
  EXPECT_EQ(ZemE2eExit(p, h), 0);
}
}  // namespace

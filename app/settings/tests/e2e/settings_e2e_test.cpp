// End-to-end cases of the settings window in tolvar.exe (run through
// app/shell/tests/e2e/run-e2e.sh): the window is opened with the main
// window's command, driven with posted mouse messages at the points its
// layout writes to the debug log, and what it saved is read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 30000;
constexpr UINT kCommand = 0x8000 + 1;

HWND FindSettings(DWORD pid) { return ZemE2eFindWindow(pid, L"ZEM_SettingsWnd", true); }

HWND WaitForSettings(DWORD pid) {
  HWND h = nullptr;
  for (int i = 0; i < 200 && !(h = FindSettings(pid)); ++i) Sleep(50);
  return h;
}

size_t LogSize() { return ZemE2eReadAll(ZemE2eLogPath()).size(); }

// The text of the first line after `from` that starts (after its time) with
// `prefix`, waiting up to `ms`; empty on a time-out. `offset`: where the line starts.
std::string WaitForLine(size_t from, const std::string& prefix, int ms, size_t* offset = nullptr) {
  for (int waited = 0; waited <= ms; waited += 50) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    for (size_t at = all.find(" " + prefix, from); at != std::string::npos; at = all.find(" " + prefix, at + 1)) {
      const size_t start = all.rfind('\n', at);
      const size_t lineStart = start == std::string::npos ? 0 : start + 1;
      if (lineStart < from || all.find(' ', lineStart) != at) continue;
      const size_t end = all.find('\n', at);
      if (end == std::string::npos) break;
      if (offset) *offset = lineStart;
      return all.substr(at + 1, end - at - 1);
    }
    Sleep(50);
  }
  return {};
}

// The client point of a logged control or category line ("... x=N y=M").
bool PointOf(const std::string& line, POINT* p) {
  const size_t x = line.find(" x="), y = line.find(" y=");
  if (x == std::string::npos || y == std::string::npos) return false;
  p->x = atoi(line.c_str() + x + 3);
  p->y = atoi(line.c_str() + y + 3);
  return true;
}

void Click(HWND h, POINT p) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  PostMessageW(h, WM_MOUSEMOVE, 0, at);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
}

// Clicks the point of the first line after `from` with `prefix`; false when
// the layout did not write it.
bool ClickLogged(HWND h, size_t from, const std::string& prefix) {
  POINT p{};
  if (!PointOf(WaitForLine(from, prefix, 10000), &p)) return false;
  Click(h, p);
  return true;
}

// Switches to a page through its sidebar category; the log offset where the
// new page's layout starts, 0 when it did not show.
size_t ShowPage(HWND h, size_t from, int page) {
  const size_t before = LogSize();
  if (!ClickLogged(h, from, "settings-category page=" + std::to_string(page) + " ")) return 0;
  size_t at = 0;
  return WaitForLine(before, "settings-layout page=" + std::to_string(page) + "\n", 10000, &at).empty() ? 0 : at;
}

// Scrolls the page with the wheel until a logged point `y` (laid out at
// scroll 0) is in the client; the page's scroll offset then.
int ScrollToShow(HWND h, int y) {
  RECT client{};
  GetClientRect(h, &client);
  if (y < client.bottom - 40) return 0;
  POINT at{client.right / 2, client.bottom / 2};
  ClientToScreen(h, &at);
  const size_t wheel = LogSize();
  const int notches = (y - client.bottom / 2) / 102 + 1;
  PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, -120 * notches), MAKELPARAM(at.x, at.y));
  const std::string scrolled = WaitForLine(wheel, "settings-scroll page=", 10000);
  return scrolled.empty() ? 0 : atoi(scrolled.c_str() + scrolled.find('=') + 1);
}

struct Started {
  ZemE2eProgram program;
  HWND main = nullptr;
};

void Start(Started* s) {
  std::string log;
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  ASSERT_TRUE(s->program.Start(L""));
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready loaded", kStartMs, &log)) << log;
  // A second start finds the first one's lines in the log: its own window counts.
  for (int i = 0; i < kStartMs / 50 && !(s->main = ZemE2eFindMain(s->program.Id())); ++i) Sleep(50);
  ASSERT_NE(s->main, nullptr);
  // The pointer parked outside: a pointer over the window would hover it.
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
}

// Opens the settings window with the main window's command; its window.
HWND OpenSettings(Started& s) {
  const int opened = ZemE2eCountInLog("settings-open page=");
  PostMessageW(s.main, kCommand, 5050, 0);
  for (int i = 0; i < 200 && ZemE2eCountInLog("settings-open page=") == opened; ++i) Sleep(50);
  return WaitForSettings(s.program.Id());
}

// Opened side by side with the main window, so that the main window's
// picture holds none of the settings window.
HWND OpenBesideMain(Started& s) {
  HWND h = OpenSettings(s);
  if (!h) return nullptr;
  SetWindowPos(s.main, nullptr, 0, 0, 600, 420, SWP_NOZORDER | SWP_NOACTIVATE);
  SetWindowPos(h, nullptr, 620, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return h;
}

// The program started and its settings window opened on `page` (beside the
// main window when asked); the log offsets where opening and the page's
// layout start.
struct OnPage {
  Started s;
  HWND h = nullptr;
  size_t from = 0, page = 0;
};

void OpenOnPage(OnPage* o, int page, bool beside) {
  ASSERT_NO_FATAL_FAILURE(Start(&o->s));
  o->from = LogSize();
  o->h = beside ? OpenBesideMain(o->s) : OpenSettings(o->s);
  ASSERT_NE(o->h, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  o->page = ShowPage(o->h, o->from, page);
  ASSERT_NE(o->page, 0u) << ZemE2eReadAll(ZemE2eLogPath());
}

TEST(E2E, TheSettingsCommandOpensTheFirstPageAndEscapeClosesIt) {
  Started s;
  ASSERT_NO_FATAL_FAILURE(Start(&s));
  const size_t from = LogSize();
  HWND h = OpenSettings(s);
  ASSERT_NE(h, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_FALSE(WaitForLine(from, "settings-open page=0", 1000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  // Its layout ran: the sidebar lists the pages.
  EXPECT_FALSE(WaitForLine(from, "settings-category page=14 ", 10000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
  for (int i = 0; i < 200 && IsWindow(h) && IsWindowVisible(h); ++i) Sleep(50);
  EXPECT_FALSE(IsWindow(h) && IsWindowVisible(h));
  // Opened again, it starts at the first page again.
  const size_t again = LogSize();
  h = OpenSettings(s);
  ASSERT_NE(h, nullptr);
  EXPECT_FALSE(WaitForLine(again, "settings-open page=0", 1000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

// The configuration's text once it holds `text` (what it holds after 10 s otherwise).
std::string WaitForConfig(const std::string& text) {
  const std::wstring config = ZemE2eFolder() + L"\\Config\\zem_config.json";
  std::string all;
  for (int i = 0; i < 200 && (all = ZemE2eReadAll(config)).find(text) == std::string::npos; ++i) Sleep(50);
  return all;
}

// The measure of the main window's picture once it reaches `least`, taken
// again for at most 10 s; -1 when no picture could be taken.
template <typename Measure>
int64_t WaitForPicture(HWND main, int64_t least, Measure measure) {
  int64_t got = 0;
  for (int i = 0; i < 40 && got < least; ++i) {
    ZemPumpMessages(250);
    ZemImage after;
    if (!ZemCaptureWindow(main, &after)) return -1;
    got = measure(after);
  }
  return got;
}

// Pixels of the picture whose red exceeds green and blue by 60 (the fixture
// skin's colour; the built-in look has hardly any).
int ReddishPixels(const ZemImage& image) {
  int n = 0;
  for (uint32_t p : image.pixels) {
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    n += r > g + 60 && r > b + 60;
  }
  return n;
}

// Whether the window's grounds show the fixture skin's colour: the sidebar,
// the preview pane and the status strip (fractions of the picture, clear of
// text), each within 24 of #c03010.
bool GroundsInSkinColour(const ZemImage& image, std::string* why) {
  const double points[3][2] = {{0.17, 0.30}, {0.77, 0.70}, {0.30, 0.97}};
  bool all = true;
  for (const auto& at : points) {
    const int x = static_cast<int>(at[0] * image.width), y = static_cast<int>(at[1] * image.height);
    if (x >= image.width || y >= image.height) return false;
    const uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
    const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    const bool inSkin = std::abs(r - 0xc0) <= 24 && std::abs(g - 0x30) <= 24 && std::abs(b - 0x10) <= 24;
    if (!inSkin) *why += "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(r) + "," +
                       std::to_string(g) + "," + std::to_string(b) + " ";
    all = all && inSkin;
  }
  return all;
}

// The grounds of the main window's picture once they show the skin, taken
// again for at most 10 s; the last failure's reasons otherwise.
std::string WaitForGrounds(HWND main) {
  std::string why;
  for (int i = 0; i < 40; ++i) {
    ZemPumpMessages(250);
    ZemImage image;
    why.clear();
    if (!ZemCaptureWindow(main, &image)) return "no picture";
    if (GroundsInSkinColour(image, &why)) return {};
  }
  return why;
}

TEST(E2E, ASkinTileOnTheAppearancePageRecoloursTheMainWindowAndIsSaved) {
  // A fixture skin whose backgrounds are a colour no built-in look has.
  CreateDirectoryW((ZemE2eFolder() + L"\\skin").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\skin\\skin-e2e.css",
                             ":root {\n  --bg1: #c03010;\n  --bg2: #c03010;\n  --panel: #c03010;\n  --panel-2: #c03010;\n}\n"));
  Started s;
  ASSERT_NO_FATAL_FAILURE(Start(&s));
  const size_t from = LogSize();
  HWND h = OpenBesideMain(s);
  ASSERT_NE(h, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  ZemPumpMessages(300);
  ZemImage before;
  ASSERT_TRUE(ZemCaptureWindow(s.main, &before));
  const int reddish = ReddishPixels(before);
  const size_t page = ShowPage(h, from, 3);
  ASSERT_NE(page, 0u) << ZemE2eReadAll(ZemE2eLogPath());
  const std::string tile = WaitForLine(page, "settings-tile kind=0 ", 10000);
  ASSERT_NE(tile.find(" label=e2e"), std::string::npos) << ZemE2eReadAll(ZemE2eLogPath());
  POINT p{};
  ASSERT_TRUE(PointOf(tile, &p));
  Click(h, p);
  // Saved in the configuration at once; the main window repaints in the skin.
  const std::string saved = "\"\xE7\x9A\xAE\xE8\x82\xA4\": \"e2e\"";
  const std::string text = WaitForConfig(saved);
  EXPECT_NE(text.find(saved), std::string::npos) << text;
  // At least the search box (about 220 x 30) takes the skin's colour.
  const int64_t recoloured =
      WaitForPicture(s.main, 3000, [&](const ZemImage& after) { return ReddishPixels(after) - reddish; });
  EXPECT_GE(recoloured, 3000);
  // The window's grounds too, not only the boxes that read the palette.
  EXPECT_EQ(WaitForGrounds(s.main), "");
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
  // Still saved after the shutdown, and the next start shows it at once.
  EXPECT_NE(WaitForConfig(saved).find(saved), std::string::npos);
  Started again;
  ASSERT_NO_FATAL_FAILURE(Start(&again));
  SetWindowPos(again.main, nullptr, 0, 0, 600, 420, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(WaitForGrounds(again.main), "");
  EXPECT_EQ(ZemE2eExit(again.program, again.main), 0);
}

TEST(E2E, TheSidebarSwitchOnTheWindowPageHidesTheMainWindowsSidebarAndIsSaved) {
  OnPage o;
  ASSERT_NO_FATAL_FAILURE(OpenOnPage(&o, 2, true));
  Started& s = o.s;
  HWND h = o.h;
  const size_t page = o.page;
  POINT p{};
  ASSERT_TRUE(PointOf(WaitForLine(page, "settings-control id=376 ", 10000), &p)) << ZemE2eReadAll(ZemE2eLogPath());
  // Below the fold: the page scrolled by the wheel until the switch shows.
  p.y -= ScrollToShow(h, p.y);
  RECT client{};
  GetClientRect(h, &client);
  ASSERT_GT(p.y, 0);
  ASSERT_LT(p.y, client.bottom);
  ZemImage before;
  ASSERT_TRUE(ZemCaptureWindow(s.main, &before));
  Click(h, p);
  // Saved off in the configuration; the main window's left part changes.
  const std::string off = "\"\xE6\x98\xBE\xE7\xA4\xBA\xE4\xBE\xA7\xE6\xA0\x8F\": false";
  const std::string text = WaitForConfig(off);
  EXPECT_NE(text.find(off), std::string::npos) << text;
  const int64_t changed = WaitForPicture(s.main, 10000, [&](const ZemImage& after) -> int64_t {
    return after.width == before.width && after.height == before.height ? ZemCountDifferingPixels(before, after, 24)
                                                                         : 0;
  });
  EXPECT_GE(changed, 10000);
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

bool WaitVisible(HWND h, bool visible) {
  for (int i = 0; i < 200; ++i) {
    if ((IsWindowVisible(h) != FALSE) == visible) return true;
    Sleep(50);
  }
  return false;
}

// Keys pressed in order and released in reverse order, as keyboard input
// (the recorder reads the held modifiers from the key state).
bool SendChord(const std::vector<WORD>& keys) {
  std::vector<INPUT> in;
  for (size_t i = 0; i < keys.size() * 2; ++i) {
    INPUT k = {};
    k.type = INPUT_KEYBOARD;
    k.ki.wVk = i < keys.size() ? keys[i] : keys[keys.size() * 2 - 1 - i];
    k.ki.dwFlags = i < keys.size() ? 0 : KEYEVENTF_KEYUP;
    in.push_back(k);
  }
  return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size();
}

// Brings the window to the front (another process may hold it a moment).
bool Foreground(HWND h) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    SetForegroundWindow(h);
    Sleep(100);
    if (GetForegroundWindow() == h) return true;
  }
  return false;
}

// The hot-key button on the window page starts the recorder; Ctrl+Shift+K
// typed on the keyboard into the settings window becomes the main window's
// hot key (notice, configuration); with both windows hidden, the same keys
// pressed anywhere show the main window again.
TEST(E2E, CtrlShiftKRecordedOnTheWindowPageIsSavedAndThenShowsTheMainWindow) {
  OnPage o;
  ASSERT_NO_FATAL_FAILURE(OpenOnPage(&o, 2, true));
  Started& s = o.s;
  HWND h = o.h;
  const size_t page = o.page;
  const size_t recording = LogSize();
  ASSERT_TRUE(ClickLogged(h, page, "settings-control id=330 ")) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_FALSE(WaitForLine(recording, "settings-layout page=2\n", 10000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(Foreground(h));
  const size_t typed = LogSize();
  ASSERT_TRUE(SendChord({VK_CONTROL, VK_SHIFT, 'K'}));
  const std::string notice = WaitForLine(typed, "settings-notice kind=", 10000);
  EXPECT_EQ(notice.rfind("settings-notice kind=1 ", 0), 0u) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_NE(notice.find("Ctrl + Shift + K"), std::string::npos) << notice;
  const std::string saved = "\"\xE4\xBF\xAE\xE9\xA5\xB0\xE9\x94\xAE\": 6";  // 修饰键
  const std::string config = WaitForConfig(saved);
  EXPECT_NE(config.find(saved), std::string::npos) << config;
  EXPECT_NE(config.find("\"\xE8\x99\x9A\xE6\x8B\x9F\xE9\x94\xAE\": 75"), std::string::npos) << config;  // 虚拟键
  // Both windows away; the keys pressed with nothing of the program in front.
  PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 1);
  ASSERT_TRUE(WaitVisible(h, false));
  ShowWindow(s.main, SW_HIDE);
  ASSERT_TRUE(WaitVisible(s.main, false));
  ASSERT_TRUE(SendChord({VK_CONTROL, VK_SHIFT, 'K'}));
  EXPECT_TRUE(WaitVisible(s.main, true)) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

// The number in `line` after `key` ("files=" gives N of "... files=N ..."); -1 without it.
int NumberAfter(const std::string& line, const std::string& key) {
  const size_t at = line.find(key);
  return at == std::string::npos ? -1 : atoi(line.c_str() + at + key.size());
}

// The main window's rows for the words once its searches settle; Escape
// first empties a box that holds words.
int SearchMain(HWND main, const std::wstring& words, bool boxHoldsWords = false) {
  if (boxHoldsWords) {
    PostMessageW(main, WM_KEYDOWN, VK_ESCAPE, 1);
    ZemE2eWaitSearchesSettled(10000);
  }
  const int submitted = ZemE2eCountInLog("search-submit");
  ZemE2eType(main, words);
  for (int i = 0; i < 200 && ZemE2eCountInLog("search-submit") == submitted; ++i) Sleep(50);
  return ZemE2eWaitSearchesSettled(10000);
}

// A folder of Y: typed into the index page's path field (in quotes, with
// spaces around) and Enter: the engine excludes it, the page lists it, and
// a search no longer finds its files.
TEST(E2E, EnterInThePathFieldExcludesAFolderOfYAndItsRowsLeaveTheResults) {
  Started s;
  ASSERT_NO_FATAL_FAILURE(Start(&s));
  const int before = SearchMain(s.main, L"lisbon-2023");
  ASSERT_GE(before, 17) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t from = LogSize();
  HWND h = OpenBesideMain(s);
  ASSERT_NE(h, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t page = ShowPage(h, from, 8);
  ASSERT_NE(page, 0u) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(ClickLogged(h, page, "settings-field ")) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(h, L"  \"Y:\\Music\\2023\\Lisbon\"  ");
  const size_t entered = LogSize();
  PostMessageW(h, WM_KEYDOWN, VK_RETURN, 1);
  const std::string notice = WaitForLine(entered, "settings-notice kind=1 ", 20000);
  ASSERT_FALSE(notice.empty()) << ZemE2eReadAll(ZemE2eLogPath());
  // The page lists the folder with its remove button; the field is empty again.
  EXPECT_FALSE(WaitForLine(entered, "settings-control id=400 ", 10000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  const int after = SearchMain(s.main, L"lisbon-2023", true);
  EXPECT_EQ(after, before - 17) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_GT(SearchMain(s.main, L"2023", true), 0) << "the rest of Y: stays";
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

// The rebuild dialog of the index page with only Y: checked: Start stores the
// choice and builds a new index of Y: alone, without X:'s files.
TEST(E2E, StartInTheRebuildDialogBuildsTheIndexOfTheCheckedDriveOnly) {
  Started s;
  ASSERT_NO_FATAL_FAILURE(Start(&s));
  const std::string first = WaitForLine(0, "index-ready ", 1000);
  const int files = NumberAfter(first, "files=");
  ASSERT_GT(SearchMain(s.main, L"d17"), 0) << "a folder of X: " << ZemE2eReadAll(ZemE2eLogPath());
  const size_t from = LogSize();
  HWND h = OpenBesideMain(s);
  ASSERT_NE(h, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t page = ShowPage(h, from, 8);
  ASSERT_NE(page, 0u) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(ClickLogged(h, page, "settings-control id=3 ")) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_FALSE(WaitForLine(page, "settings-rebuild id=3 ", 10000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  // Every drive but Y: unchecked, Y: checked; each click logs the dialog again.
  bool sawY = false;
  for (int round = 0; round < 8; ++round) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    const size_t last = all.rfind(" settings-rebuild id=2 ");
    ASSERT_NE(last, std::string::npos);
    size_t start = all.rfind(" settings-rebuild id=100 ", last);
    std::string toClick;
    for (size_t at = start; at != std::string::npos && at < last; at = all.find(" settings-rebuild id=2", at + 1)) {
      const std::string line = all.substr(at + 1, all.find('\n', at) - at - 1);
      const size_t d = line.find(" drive=");
      if (d == std::string::npos) continue;
      const bool isY = line[d + 7] == 'Y', on = line.find(" on=1") != std::string::npos;
      sawY = sawY || isY;
      if (isY != on) toClick = line;
    }
    if (toClick.empty()) break;
    POINT p{};
    ASSERT_TRUE(PointOf(toClick, &p));
    const size_t clicked = LogSize();
    Click(h, p);
    ASSERT_FALSE(WaitForLine(clicked, "settings-rebuild id=3 ", 10000).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  }
  ASSERT_TRUE(sawY) << ZemE2eReadAll(ZemE2eLogPath());
  const size_t started = LogSize();
  ASSERT_TRUE(ClickLogged(h, page, "settings-rebuild id=3 ")) << ZemE2eReadAll(ZemE2eLogPath());
  const std::string ready = WaitForLine(started, "index-ready scan files=", kStartMs);
  ASSERT_FALSE(ready.empty()) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_GT(NumberAfter(ready, "files="), 0) << ready;
  EXPECT_LT(NumberAfter(ready, "files="), files) << first;
  const std::string memory = "\"\xE9\xA9\xB1\xE5\x8A\xA8\xE5\x99\xA8\": \"Y\"";  // 驱动器
  EXPECT_NE(WaitForConfig(memory).find(memory), std::string::npos) << WaitForConfig(memory);
  EXPECT_EQ(SearchMain(s.main, L"d17", true), 0) << "X: is not in the new index";
  EXPECT_GE(SearchMain(s.main, L"lisbon-2023", true), 17) << "Y: is";
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

// One table of the tables page end to end: a row added (its button scrolled
// into view), its cells typed (the first one has the focus; a cell line
// prefix clicks another first), the table saved; the table file holds the
// texts and the engine's table read back has one more row.
struct TableRoundTrip {
  std::string table;  // "categories" or "aliases", as the log names them
  int addId = 0, saveId = 0;
  std::vector<std::pair<std::string, std::wstring>> cells;
  std::wstring file;
  std::vector<std::string> inFile;
};

void RunTableRoundTrip(const TableRoundTrip& t) {
  OnPage o;
  ASSERT_NO_FATAL_FAILURE(OpenOnPage(&o, 10, false));
  Started& s = o.s;
  const size_t from = o.from;
  HWND h = o.h;
  const size_t page = o.page;
  const std::string loaded = WaitForLine(from, "settings-" + t.table + "-loaded n=", 10000);
  ASSERT_FALSE(loaded.empty()) << ZemE2eReadAll(ZemE2eLogPath());
  const int before = NumberAfter(loaded, "n=");
  POINT add{};
  ASSERT_TRUE(PointOf(WaitForLine(page, "settings-control id=" + std::to_string(t.addId) + " ", 10000), &add))
      << ZemE2eReadAll(ZemE2eLogPath());
  // The layout after the add logs its points at the new offset.
  add.y -= ScrollToShow(h, add.y + 120);
  const size_t added = LogSize();
  Click(h, add);
  size_t relaid = 0;
  ASSERT_FALSE(WaitForLine(added, "settings-layout page=10\n", 10000, &relaid).empty()) << ZemE2eReadAll(ZemE2eLogPath());
  for (const auto& [cell, text] : t.cells) {
    if (!cell.empty()) ASSERT_TRUE(ClickLogged(h, relaid, cell)) << ZemE2eReadAll(ZemE2eLogPath());
    ZemE2eType(h, text);
  }
  const size_t saved = LogSize();
  ASSERT_TRUE(ClickLogged(h, relaid, "settings-control id=" + std::to_string(t.saveId) + " ")) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_FALSE(WaitForLine(saved, "settings-table-saved " + t.table + " code=0", 20000).empty())
      << ZemE2eReadAll(ZemE2eLogPath());
  const std::string file = ZemE2eReadAll(ZemE2eFolder() + L"\\Config\\" + t.file);
  for (const std::string& text : t.inFile) EXPECT_NE(file.find(text), std::string::npos) << file;
  const std::string reloaded = WaitForLine(saved, "settings-" + t.table + "-loaded n=", 10000);
  ASSERT_FALSE(reloaded.empty()) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(NumberAfter(reloaded, "n="), before + 1) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(ZemE2eExit(s.program, s.main), 0);
}

// A category: a new row with a free type and its name cell focused.
TEST(E2E, ACategoryAddedAndSavedOnTheTablesPageGoesToFilterJsonAndTheEngine) {
  RunTableRoundTrip({"categories", 2001, 2000, {{"", L"端到端分类"}}, L"Filter.json",
                     {"\xE7\xAB\xAF\xE5\x88\xB0\xE7\xAB\xAF\xE5\x88\x86\xE7\xB1\xBB"}});
}

// An alias: the path typed into the focused cell, the alias into the next.
TEST(E2E, AnAliasAddedAndSavedOnTheTablesPageGoesToAliasJsonAndTheEngine) {
  RunTableRoundTrip({"aliases", 3401, 3400,
                     {{"", L"Y:\\Music"}, {"settings-cell table=1 row=0 column=1 ", L"\x97F3\x4E50\x5E93"}},  // 音乐库
                     L"Alias.json", {"\xE9\x9F\xB3\xE4\xB9\x90\xE5\xBA\x93", "Music"}});
}

}  // namespace

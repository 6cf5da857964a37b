// Input routing of a search window over a recording route table; zoom,
// appear positions and DPI adoption.
#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/program_utils.h"
#include "app/shell/tests/shell_fixture.h"
#include <imm.h>
#include <windowsx.h>
#include "app/shell/window/input_routing.h"
#include "app/shell/window/placement.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
void Note(const std::string& s) { Log().push_back(s); }

// Keys held and the pointer's row, as the test sets them.
bool g_ctrl = false, g_shift = false, g_alt = false;
bool g_askOpen = false, g_guide = false;
uint32_t g_ticks = 1000;
std::vector<int> g_selected;

ZemInputRoutes Recorder() {
  ZemInputRoutes r;
  r.askDialogOpen = [] { return g_askOpen; };
  r.guideActive = [](HWND) { return g_guide; };
  r.guideInput = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    Note("guide " + std::to_string(m));
    return 0;
  };
  r.boxKeyDown = [](unsigned vk) {
    Note("box key " + std::to_string(vk));
    return true;
  };
  r.boxChar = [](wchar_t c) {
    Note("box char " + std::to_string(c));
    return true;
  };
  r.boxImeResult = [](const std::wstring& t) {
    Note("box ime " + ZemWideToUtf8(t));
    return true;
  };
  r.boxImePlace = [] { Note("box ime place"); };
  r.boxMouseDown = [](int, int) {
    Note("box down");
    return true;
  };
  r.boxMouseUp = [](int, int) { Note("box up"); };
  r.boxBlur = [] { Note("box blur"); };
  r.titleButtonDown = [](int x, int) { return x < 40 ? 5 : 0; };
  r.rowAt = [](int, int y) { return y >= 68 ? (y - 68) / 20 : -1; };
  r.rowFileId = [](int row) { return row * 10; };
  r.isSelected = [](int row) {
    for (int s : g_selected)
      if (s == row) return true;
    return false;
  };
  r.selectOnly = [](int row) { Note("select " + std::to_string(row)); };
  r.listMouseDown = [](int, int y, WPARAM) { Note("list down " + std::to_string((y - 68) / 20)); };
  r.rowKey = [](unsigned vk) { Note("list key " + std::to_string(vk)); };
  r.openRow = [](int row, int how) { Note("open " + std::to_string(row) + " " + std::to_string(how)); };
  r.rowMenu = [](int, int, int row) { Note("row menu " + std::to_string(row)); };
  r.listWheel = [](int delta) { Note("wheel " + std::to_string(delta)); };
  r.stepView = [](int d) { Note("view " + std::to_string(d)); };
  r.setZoom = [](int t) { Note("zoom " + std::to_string(t)); };
  r.newWindow = [](int p) { Note("new window " + std::to_string(p)); };
  r.ctrlLetterIsListKey = [](unsigned vk) { return vk == 'A' || vk == 'C' || vk == 'X' || vk == 'V' || vk == 'Z'; };
  r.keyHeld = [](int vk) {
    return (vk == VK_CONTROL && g_ctrl) || (vk == VK_SHIFT && g_shift) || (vk == VK_MENU && g_alt);
  };
  r.ticks = [] { return g_ticks; };
  r.doubleClickTime = [] { return 500u; };
  r.imeResult = [](HWND, std::wstring* t) {
    *t = L"报告";
    return true;
  };
  return r;
}

class Routing : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Log().clear();
    g_ctrl = g_shift = g_alt = g_askOpen = g_guide = false;
    g_ticks = 1000;
    g_selected.clear();
    ZemSetInputRoutes(Recorder());
    w_ = ZemSearchWindow::Create(true, 0);
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(hwnd_);
    ZemSearchWindow::BindHwnd(hwnd_);
    ZemWindowLayout& l = w_->layout;
    l.titleBarRect = {0, 0, 1000, 40};
    l.searchBoxRect = {100, 5, 600, 35};
    l.listHeaderRect = {0, 40, 1000, 68};
    l.listRect = {0, 68, 1000, 600};
    l.statusBarRect = {0, 600, 1000, 636};
  }
  void TearDown() override {
    ZemForgetInputState(hwnd_);
    ZemSetInputRoutes(ZemInputRoutes());
    ShellTest::TearDown();
  }
  bool Send(UINT m, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    return ZemRouteInput(hwnd_, m, wp, lp, &r);
  }
  void Click(UINT down, UINT up, int x, int y, int x2, int y2) {
    Send(down, 0, MAKELPARAM(x, y));
    Send(up, 0, MAKELPARAM(x2, y2));
  }
  ZemSearchWindow* w_ = nullptr;
  HWND hwnd_ = nullptr;
};

TEST_F(Routing, SingleClickOpensOnReleaseOnceAndNotAfterAMoveOrWithModifiers) {
  w_->mouseOpen = 1;
  w_->searchBoxFocused = false;
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 110, 50, 110);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 2", "box up", "open 2 0"}));
  // Again within the double-click time: not opened twice; after it, opened.
  Log().clear();
  g_ticks += 300;
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 110, 50, 110);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 2", "box up"}));
  g_ticks += 600;
  Log().clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 110, 50, 110);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 2", "box up", "open 2 0"}));
  // |dx| + |dy| = 6 opens nothing; 5 still opens (another row, so no repeat guard).
  Log().clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 130, 53, 133);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 3", "box up"}));
  Log().clear();
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 150, 53, 152);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 4", "box up", "open 4 0"}));
  for (bool* key : {&g_ctrl, &g_shift}) {
    Log().clear();
    *key = true;
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 190, 50, 190);
    EXPECT_EQ(Log(), (std::vector<std::string>{"list down 6", "box up"}));
    *key = false;
  }
}

TEST_F(Routing, DoubleClickOpensShowsInExplorerOrPropertiesByModifier) {
  struct Case {
    int mouseOpen;
    bool ctrl, alt;
    std::vector<std::string> expected;
  } cases[] = {
      {0, false, false, {"open 1 0"}},
      {0, true, false, {"open 1 1"}},
      {0, false, true, {"open 1 2"}},
      {1, false, false, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    w_->mouseOpen = c.mouseOpen;
    g_ctrl = c.ctrl;
    g_alt = c.alt;
    Send(WM_LBUTTONDBLCLK, 0, MAKELPARAM(50, 90));
    EXPECT_EQ(Log(), c.expected) << c.mouseOpen << c.ctrl << c.alt;
  }
  // A single click with 鼠标打开 0 opens nothing (the box hears every release).
  Log().clear();
  g_ctrl = g_alt = false;
  w_->mouseOpen = 0;
  w_->searchBoxFocused = false;
  Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 90, 50, 90);
  EXPECT_EQ(Log(), (std::vector<std::string>{"list down 1", "box up"}));
}

TEST_F(Routing, KeysOfAnUnfocusedBoxGoToTheListExceptEditingKeys) {
  struct Case {
    unsigned vk;
    bool ctrl, listFocused;
    std::string expected;
  } cases[] = {
      {'A', false, false, "list key 65"},     {VK_BACK, false, false, "box key 8"},
      {VK_LEFT, false, false, "box key 37"},  {VK_RIGHT, false, false, "box key 39"},
      {'V', true, true, "box key 86"},        {'C', true, true, "list key 67"},
      {'C', true, false, "box key 67"},       {'A', true, true, "list key 65"},
      {VK_DOWN, false, false, "list key 40"},
  };
  w_->searchBoxFocused = false;
  for (const Case& c : cases) {
    Log().clear();
    g_ctrl = c.ctrl;
    w_->listFocused = c.listFocused;
    EXPECT_TRUE(Send(WM_KEYDOWN, c.vk, 0));
    EXPECT_EQ(Log(), std::vector<std::string>{c.expected}) << c.vk;
  }
  // A focused box takes every key, Down included.
  g_ctrl = false;
  w_->searchBoxFocused = true;
  Log().clear();
  Send(WM_KEYDOWN, VK_DOWN, 0);
  Send(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"box key 40", "box key 65"}));
}

TEST_F(Routing, CtrlKeysZoomAndOpenAWindowBeforeAnyArea) {
  g_ctrl = true;
  w_->zoomTenths = 12;
  for (unsigned vk : {static_cast<unsigned>(VK_OEM_PLUS), static_cast<unsigned>(VK_ADD),
                      static_cast<unsigned>(VK_OEM_MINUS), static_cast<unsigned>(VK_SUBTRACT), unsigned('0'),
                      unsigned('N')})
    Send(WM_KEYDOWN, vk, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"zoom 13", "zoom 13", "zoom 11", "zoom 11", "zoom 10", "new window -1"}));
}

TEST_F(Routing, WheelScrollsTheListAndCtrlWheelStepsTheView) {
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 100));
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(50, 100));
  g_ctrl = true;
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 100));
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(50, 100));
  EXPECT_EQ(Log(), (std::vector<std::string>{"wheel 120", "wheel -240", "view 1", "view -1"}));
}

TEST_F(Routing, AQuestionDialogSwallowsInputAndTheGuideTakesItAll) {
  const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL, WM_RBUTTONUP};
  g_askOpen = true;
  for (UINT m : messages) EXPECT_TRUE(Send(m, 'A', MAKELPARAM(50, 100))) << m;
  EXPECT_TRUE(Log().empty());
  g_askOpen = false;
  g_guide = true;
  for (UINT m : messages) EXPECT_TRUE(Send(m, 'A', MAKELPARAM(50, 100))) << m;
  ASSERT_EQ(Log().size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Log()[i], "guide " + std::to_string(messages[i]));
  // Other messages are not input.
  EXPECT_FALSE(Send(WM_PAINT, 0, 0));
}

TEST_F(Routing, AnImeResultGoesIntoTheBoxAndACompositionPlacesTheWindows) {
  LRESULT r = 1;
  EXPECT_TRUE(ZemRouteInput(hwnd_, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, &r));
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(ZemRouteInput(hwnd_, WM_IME_COMPOSITION, 0, GCS_COMPSTR, &r));
  EXPECT_TRUE(ZemRouteInput(hwnd_, WM_IME_STARTCOMPOSITION, 0, 0, &r));
  EXPECT_EQ(Log(), (std::vector<std::string>{"box ime 报告", "box ime place", "box ime place"}));
}

TEST_F(Routing, PressesInTheTopBarReachTheTitleButtonOrTheBox) {
  w_->searchBoxFocused = true;
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));   // a title-bar button: nothing else
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(200, 20));  // inside the box
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(50, 100));  // the list: the box loses the focus first
  EXPECT_EQ(Log(), (std::vector<std::string>{"box blur", "box down", "box blur", "list down 1"}));
}

TEST_F(Routing, RightClickSelectsAnUnselectedRowBeforeItsMenu) {
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, 50, 110, 50, 110);
  g_selected = {3};
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, 50, 130, 50, 130);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 2", "row menu 2", "row menu 3"}));
}

using Placement = ShellTest;

TEST_F(Placement, ZoomIsClampedAndAnUnchangedZoomSavesNothing) {
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  struct Case {
    int asked, stored;
    bool saved;
  } cases[] = {{25, 20, true}, {3, 5, true}, {5, 5, false}, {12, 12, true}};
  for (const Case& c : cases) {
    FakeReset();
    ZemSetZoom(c.asked);
    EXPECT_EQ(w->zoomTenths, c.stored) << c.asked;
    EXPECT_EQ(w->shared->zoomTenths.load(), c.stored);
    const auto& calls = FakeCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ZemSaveConfig"), c.saved ? 1 : 0) << c.asked;
  }
}

TEST_F(Placement, AppearPositionsStayInTheWorkArea) {
  const ZemPlaceRect work{0, 0, 1920, 1040};
  struct Case {
    int value, px, py;
    bool moves;
    int x, y;
  } cases[] = {
      {6, 0, 0, true, 920, 440},  {11, 5, 5, true, 920, 440}, {2, 0, 0, true, 460, 220},
      {3, 0, 0, true, 0, 0},      {4, 0, 0, true, 920, 0},    {5, 0, 0, true, 0, 440},
      {1, 100, 50, true, 112, 62}, {1, 1919, 1039, true, 920, 440}, {0, 0, 0, false, 0, 0},
      {12, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    int x = -1, y = -1;
    EXPECT_EQ(ZemAppearPoint(c.value, work, 1000, 600, c.px, c.py, &x, &y), c.moves) << c.value;
    if (c.moves) EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.value;
  }
}

TEST_F(Placement, ADpiChangeWithoutItsMessageResizesAtTheNextSync) {
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  HWND h = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1250, 700, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(h);
  ZemSearchWindow::BindHwnd(h);
  ZemSetDpiSourceForTests([](HWND) { return 96; });
  EXPECT_FALSE(ZemSyncWindowDpi(h));
  ZemSetDpiSourceForTests([](HWND) { return 144; });
  EXPECT_TRUE(ZemSyncWindowDpi(h));
  EXPECT_FALSE(ZemSyncWindowDpi(h));
  ZemSetDpiSourceForTests(nullptr);
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 1875);
  EXPECT_EQ(r.bottom - r.top, 1050);
  EXPECT_FLOAT_EQ(w->dpiScale, 1.5f);
  EXPECT_FLOAT_EQ(w->shared->dpiScale.load(), 1.5f);
}

}  // namespace

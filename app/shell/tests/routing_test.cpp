// Input routing of a search window over a recording route table; zoom,
// appear positions and DPI adoption.
#include <algorithm>
#include <string>
#include <vector>

#include "app/base/program_utils.h"
#include "app/shell/tests/shell_fixture.h"
#include <imm.h>
#include <windowsx.h>
#include "app/shell/window/input_routing.h"
#include "app/shell/start/startup.h"
#include "app/windowing/placement.h"

namespace {

// Feeds hand-made window messages to ZemRouteInput and checks which route callbacks run, and in
// what order, by comparing a text log. The fixture installs a table of recorders whose answers
// come from globals, so a test sets the globals and the window record, sends messages, then
// compares the log with the expected lines. The log grows until it is cleared, so tests with
// several cases clear it between them. The Placement tests further down don't use the recorders:
// they call the zoom, positioning, DPI and hot-key functions directly and check the window records
// and real windows.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}
void Note(const std::string& s) { Log().push_back(s); }

// Keys held and the pointer's row, as the test sets them.
bool g_ctrl = false, g_shift = false, g_alt = false;
// Both are read when a message is routed, not when the table is installed, so a test can open or
// close these layers halfway through.
bool g_askOpen = false, g_guide = false;
// A clock that stands still unless a test adds to it, which makes the double-click window exact
// and independent of how fast the test runs.
uint32_t g_ticks = 1000;
std::vector<int> g_selected;

// Builds the basic table. The lambdas capture nothing and read the globals above, so changing a
// global takes effect without installing the table again. Recorders that return true claim the
// input, which tells the router that it was handled.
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
  // Claims presses left of x 40 with a non-zero result and logs nothing, so a press on a title
  // button shows in the log only through what else the router calls.
  r.titleButtonDown = [](int x, int) { return x < 40 ? 5 : 0; };
  // Rows are 20 pixels high from y 68, the top of the fixture's listRect: y 110 gives (110 - 68) /
  // 20 = row 2. Above the list the answer is -1, as plain integer division would turn y 60 into
  // row 0.
  r.rowAt = [](int, int y) { return y >= 68 ? (y - 68) / 20 : -1; };
  // Ids differ from row numbers, except for row 0, so a router that mixed the two up would log the
  // wrong number: row 2 has id 20, yet the tests expect "open 2 0".
  r.rowFileId = [](int row) { return row * 10; };
  r.isSelected = [](int row) {
    for (int s : g_selected)
      if (s == row) return true;
    return false;
  };
  // Logs the request but leaves g_selected alone, so a selection made by the router is not seen by
  // isSelected later in the same test.
  r.selectOnly = [](int row) { Note("select " + std::to_string(row)); };
  r.listMouseDown = [](int, int y, WPARAM) { Note("list down " + std::to_string((y - 68) / 20)); };
  r.rowKey = [](unsigned vk) { Note("list key " + std::to_string(vk)); };
  r.openRow = [](int row, int how) { Note("open " + std::to_string(row) + " " + std::to_string(how)); };
  r.rowMenu = [](int, int, int row) { Note("row menu " + std::to_string(row)); };
  r.listWheel = [](int delta) { Note("wheel " + std::to_string(delta)); };
  r.stepView = [](int d) { Note("view " + std::to_string(d)); };
  r.setZoom = [](int t) { Note("zoom " + std::to_string(t)); };
  r.newWindow = [](int p) { Note("new window " + std::to_string(p)); };
  // V is listed here, yet the key test expects Ctrl+V in the box even with the list focused. That
  // exception belongs to the router, not to this answer.
  r.ctrlLetterIsListKey = [](unsigned vk) { return vk == 'A' || vk == 'C' || vk == 'X' || vk == 'V' || vk == 'Z'; };
  r.keyHeld = [](int vk) {
    return (vk == VK_CONTROL && g_ctrl) || (vk == VK_SHIFT && g_shift) || (vk == VK_MENU && g_alt);
  };
  r.ticks = [] { return g_ticks; };
  // Together with g_ticks this fixes the repeat guard at 500 ms, whatever the machine's own mouse
  // setting is.
  r.doubleClickTime = [] { return 500u; };
  // Supplies fixed committed text, so the IME path runs without an input context or an installed
  // IME.
  r.imeResult = [](HWND, std::wstring* t) {
    *t = L"报告";
    return true;
  };
  return r;
}

// The areas that sit over the list: the rename box, the suggestion dropdown,
// the plug-in panel (on the preview pane from x 703), the preview pane
// (x 700..1000), the sidebar (x < 30 below the top bar), and the layers of
// the image viewer and the search-mode dialog.
struct Areas {
  // An open panel and a focused one are separate states: the open panel takes the mouse over its
  // area, while keys and characters reach it only with focus too.
  bool rename = false, suggest = false, panelFocus = false, panelOpen = false;
  // Picks what a wheel turn over the preview does: 1 steps the volume, 2 zooms the image, 3
  // scrolls the text, and 0 leaves the wheel to the list.
  int shows = 0;  // what the preview shows
  // Stored inverted so that a default Areas has a visible preview; the table test copies the
  // opposite into previewVisible.
  bool previewHidden = false;
  int layer = 0;  // 1 image viewer, 2 search-mode dialog
};
Areas g_areas;

// Edges count as inside. The box lies over list rows, so (150, 110) is both in the rename box and
// on row 2, and the router's order decides who gets the press.
bool InRename(int x, int y) { return g_areas.rename && x >= 100 && x <= 300 && y >= 100 && y <= 120; }

// Adds the layers to the table that Recorder() began. The suggestion recorders log only when they
// claim the input, so the router may ask a closed dropdown without leaving a trace in the log.
void AddAreaRecorders(ZemInputRoutes& r) {
  r.lightboxActive = [](HWND) { return g_areas.layer == 1; };
  r.lightboxInput = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    Note("lightbox " + std::to_string(m));
    return 0;
  };
  r.modeDialogOpen = [] { return g_areas.layer == 2; };
  r.modeDialogMouseDown = [](int x, int y) { Note("mode down " + std::to_string(x) + " " + std::to_string(y)); };
  r.modeDialogInput = [](HWND, UINT m, WPARAM, LPARAM) -> LRESULT {
    Note("mode " + std::to_string(m));
    return 0;
  };
  // Claims any key while the dropdown is open. The "suggest: letters" case still expects "list key
  // 65", which shows that the router does not offer letters here when the box is unfocused.
  r.suggestKey = [](unsigned vk) {
    if (g_areas.suggest) Note("suggest key " + std::to_string(vk));
    return g_areas.suggest;
  };
  r.suggestMouseDown = [](int, int) {
    if (g_areas.suggest) Note("suggest down");
    return g_areas.suggest;
  };
  r.suggestMouseUp = [](int, int) {
    if (g_areas.suggest) Note("suggest up");
    return g_areas.suggest;
  };
  r.suggestMouseMove = [](int, int) {
    if (g_areas.suggest) Note("suggest move");
    return g_areas.suggest;
  };
  r.suggestClick = [](int, int) {
    if (g_areas.suggest) Note("suggest click");
    return g_areas.suggest;
  };
  r.suggestWheel = [](int, int, int delta) {
    if (g_areas.suggest) Note("suggest wheel " + std::to_string(delta));
    return g_areas.suggest;
  };
  // Logs even with the dropdown closed, unlike its neighbours, so a mouse leave is expected to
  // reach it in the "leave" case, where suggest is false.
  r.suggestLeave = [] { Note("suggest leave"); };
  r.renameActive = [] { return g_areas.rename; };
  r.renameCommit = [](bool accept) { Note(std::string("rename commit ") + (accept ? "1" : "0")); };
  r.renameContains = InRename;
  r.renameKey = [](unsigned vk) {
    Note("rename key " + std::to_string(vk));
    return true;
  };
  r.renameChar = [](wchar_t c) { Note("rename char " + std::to_string(c)); };
  // Returning true ends the routing of the composition; the panel's counterpart returns false, and
  // there the router goes on to place the IME window.
  r.renameImeComposition = [](HWND, LPARAM) {
    Note("rename ime");
    return true;
  };
  r.renameDrag = [](int x, int y) {
    if (InRename(x, y)) Note("rename drag");
    return InRename(x, y);
  };
  r.renameDblClick = [](int, int) { Note("rename dblclick"); };
  r.renameEditMenu = [](int, int) { Note("rename menu"); };
  r.panelOpen = [] { return g_areas.panelOpen; };
  r.panelHasFocus = [] { return g_areas.panelFocus; };
  // Converts window coordinates to the panel's own: (800, 100) becomes (97, 32), the pair seen in
  // the expected panel events. The panel starts at 703, so x 700 to 702 is preview but not panel.
  // On false the outputs are left unset.
  r.panelAt = [](int x, int y, int* px, int* py) {
    if (!g_areas.panelOpen || x < 703 || y < 68 || y > 600) return false;
    *px = x - 703;
    *py = y - 68;
    return true;
  };
  // Logs all six numbers, so the cases pin the position of each argument: Shift+A must give "11 0
  // 0 65 2 0", with the key code third and the modifiers fourth, while a typed x puts 120 last.
  r.panelEvent = [](int type, int a1, int a2, int a3, int a4, int a5) {
    Note("panel " + std::to_string(type) + " " + std::to_string(a1) + " " + std::to_string(a2) + " " +
         std::to_string(a3) + " " + std::to_string(a4) + " " + std::to_string(a5));
  };
  r.panelBlur = [] { Note("panel blur"); };
  r.panelImePlace = [] { Note("panel ime place"); };
  r.panelImeComposition = [](HWND, LPARAM) {
    Note("panel ime");
    return false;
  };
  r.previewShows = [] { return g_areas.shows; };
  r.previewMouseDown = [](int x, int) {
    if (x >= 700) Note("preview down");
    return x >= 700;
  };
  r.mediaVolumeStep = [](int d) { Note("volume " + std::to_string(d)); };
  r.imageZoom = [](int d) { Note("zoom image " + std::to_string(d)); };
  r.scrollText = [](int d) { Note("scroll text " + std::to_string(d)); };
  // This strip also lies inside listRect, so a wheel turn at x 10 tests that the sidebar is asked
  // before the list.
  r.sidebarContains = [](int x, int y) { return x < 30 && y >= 68; };
  r.sidebarWheel = [](int delta) { Note("sidebar wheel " + std::to_string(delta)); };
  r.historyStep = [](int d) { Note("history " + std::to_string(d)); };
}

class Routing : public ShellTest {
 protected:
  // Resets every global that the recorders read, as they outlive a single test and would otherwise
  // carry held keys, selections or open layers into the next one.
  void SetUp() override {
    ShellTest::SetUp();
    Log().clear();
    g_ctrl = g_shift = g_alt = g_askOpen = g_guide = false;
    g_ticks = 1000;
    g_selected.clear();
    g_areas = Areas();
    ZemInputRoutes routes = Recorder();
    AddAreaRecorders(routes);
    ZemSetInputRoutes(routes);
    w_ = ZemSearchWindow::Create(true, 0);
    // A borderless popup at 0,0 has equal client and screen coordinates, so the same points serve
    // wheel messages, which Windows sends in screen coordinates. Messages go straight to the
    // router, so the window need not be shown or have a procedure of the program.
    hwnd_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr, nullptr, nullptr);
    windows_.push_back(hwnd_);
    ZemSearchWindow::BindHwnd(hwnd_);
    // These rectangles must agree with the numbers in the recorders: the list starts at y 68 and
    // the preview at x 700. The preview overlaps the right part of the list, which is why the
    // order of the areas matters.
    ZemWindowLayout& l = w_->layout;
    l.titleBarRect = {0, 0, 1000, 40};
    l.searchBoxRect = {100, 5, 600, 35};
    l.listHeaderRect = {0, 40, 1000, 68};
    l.listRect = {0, 68, 1000, 600};
    l.statusBarRect = {0, 600, 1000, 636};
    l.previewRect = {700, 68, 1000, 600};
  }
  // Drops the window's input state and the recorders before the base class tears down, so later
  // tests don't route into this log.
  void TearDown() override {
    ZemForgetInputState(hwnd_);
    ZemSetInputRoutes(ZemInputRoutes());
    ShellTest::TearDown();
  }
  // Returns whether the router took the message. The LRESULT is dropped; the tests that care about
  // it call ZemRouteInput themselves.
  bool Send(UINT m, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    return ZemRouteInput(hwnd_, m, wp, lp, &r);
  }
  // Press and release have separate points, so a small drag can be made from one call. No
  // WM_MOUSEMOVE is sent between them.
  void Click(UINT down, UINT up, int x, int y, int x2, int y2) {
    Send(down, 0, MAKELPARAM(x, y));
    Send(up, 0, MAKELPARAM(x2, y2));
  }
  ZemSearchWindow* w_ = nullptr;
  HWND hwnd_ = nullptr;
};

// With mouseOpen 1 the row opens on release. The clock goes from 1000 to 1300, within 500 ms of
// the first open, and then to 1900, which is more than 500 ms after both earlier clicks. The
// result thus holds whether the guard counts from the last open or from the last click.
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
  // Row 6 has not been opened before, so the repeat guard can't be what holds the open back here;
  // the held key is.
  for (bool* key : {&g_ctrl, &g_shift}) {
    Log().clear();
    *key = true;
    Click(WM_LBUTTONDOWN, WM_LBUTTONUP, 50, 190, 50, 190);
    EXPECT_EQ(Log(), (std::vector<std::string>{"list down 6", "box up"}));
    *key = false;
  }
}

// The second number in the log is how the row opens: 0 plain, 1 with Ctrl, 2 with Alt. With
// mouseOpen 1 a double click adds nothing, as single clicks already open. Only the double-click
// message is sent, so no "list down" line comes before it.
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

// An unfocused box still receives Backspace, Left and Right, and Ctrl+V even while the list has
// focus. Ctrl+C depends on listFocused: true sends it to the list, false to the box. Plain letters
// and Down go to the list.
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
  // The setZoom recorder doesn't write the value back, so every key starts from 12: both plus keys
  // ask for 13, both minus keys for 11, and 0 asks for 10, the unscaled size.
  w_->zoomTenths = 12;
  for (unsigned vk : {static_cast<unsigned>(VK_OEM_PLUS), static_cast<unsigned>(VK_ADD),
                      static_cast<unsigned>(VK_OEM_MINUS), static_cast<unsigned>(VK_SUBTRACT), unsigned('0'),
                      unsigned('N')})
    Send(WM_KEYDOWN, vk, 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"zoom 13", "zoom 13", "zoom 11", "zoom 11", "zoom 10", "new window -1"}));
}

TEST_F(Routing, WheelScrollsTheListAndCtrlWheelStepsTheView) {
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 100));
  // The cast keeps the low 16 bits, and the router has to read them back as signed: 65296 must
  // come out as -240, not as a large positive turn. Without Ctrl the delta passes through
  // unchanged; with Ctrl it is reduced to a step of 1 or -1.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(50, 100));
  g_ctrl = true;
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(50, 100));
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(50, 100));
  EXPECT_EQ(Log(), (std::vector<std::string>{"wheel 120", "wheel -240", "view 1", "view -1"}));
}

// Separates two ways of blocking: the question dialog has messages reported as handled with
// nothing logged, while the guide receives each of the six itself. The guide is still active for
// the final WM_PAINT, which must be left to normal handling.
TEST_F(Routing, AQuestionDialogSwallowsInputAndTheGuideTakesItAll) {
  const UINT messages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_KEYDOWN, WM_CHAR, WM_MOUSEWHEEL, WM_RBUTTONUP};
  g_askOpen = true;
  for (UINT m : messages) EXPECT_TRUE(Send(m, 'A', MAKELPARAM(50, 100))) << m;
  EXPECT_TRUE(Log().empty());
  g_askOpen = false;
  g_guide = true;
  for (UINT m : messages) EXPECT_TRUE(Send(m, 'A', MAKELPARAM(50, 100))) << m;
  // Stops the test on a wrong count, as the loop below would otherwise read past the end of the
  // log.
  ASSERT_EQ(Log().size(), 6u);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(Log()[i], "guide " + std::to_string(messages[i]));
  // Other messages are not input.
  EXPECT_FALSE(Send(WM_PAINT, 0, 0));
}

TEST_F(Routing, AnImeResultGoesIntoTheBoxAndACompositionPlacesTheWindows) {
  // Starts at 1 so that the check for 0 proves the router wrote the result.
  LRESULT r = 1;
  EXPECT_TRUE(ZemRouteInput(hwnd_, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, &r));
  EXPECT_EQ(r, 0);
  // An unfinished composition is reported as not handled, which leaves the system's own processing
  // to run.
  EXPECT_FALSE(ZemRouteInput(hwnd_, WM_IME_COMPOSITION, 0, GCS_COMPSTR, &r));
  EXPECT_TRUE(ZemRouteInput(hwnd_, WM_IME_STARTCOMPOSITION, 0, 0, &r));
  EXPECT_EQ(Log(), (std::vector<std::string>{"box ime 报告", "box ime place", "box ime place"}));
}

TEST_F(Routing, PressesInTheTopBarReachTheTitleButtonOrTheBox) {
  w_->searchBoxFocused = true;
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));   // a title-bar button: nothing else
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(200, 20));  // inside the box
  Send(WM_LBUTTONDOWN, 0, MAKELPARAM(50, 100));  // the list: the box loses the focus first
  // The blur must come before the list's press, so the box has given up its focus by the time the
  // list reacts.
  EXPECT_EQ(Log(), (std::vector<std::string>{"box blur", "box down", "box blur", "list down 1"}));
}

TEST_F(Routing, TheAreasOverTheListTakeTheirInputFirst) {
  // All four points lie inside listRect, so any area that gets the input has won it from the list.
  // The first is on row 1 and the second on row 2.
  const LPARAM onList = MAKELPARAM(50, 90), inRename = MAKELPARAM(150, 110), onPanel = MAKELPARAM(800, 100),
               onSidebar = MAKELPARAM(10, 100);
  const WPARAM up = MAKEWPARAM(0, 120);
  Areas rename, suggest, panel, panelShut, media, image, text, hidden, viewer, modeDialog;
  rename.rename = true;
  suggest.suggest = true;
  panel.panelFocus = panel.panelOpen = true;
  // This panel is open but lacks the focus, whatever the variable's name suggests: it takes the
  // mouse, while keys go on to the list.
  panelShut.panelOpen = true;
  media.shows = 1;
  image.shows = 2;
  text.shows = 3;
  hidden.shows = 2;
  hidden.previewHidden = true;
  viewer.layer = 1;
  modeDialog.layer = 2;
  // The table fixes an order of precedence. Ctrl+0 during a rename goes to the rename box, so
  // renaming comes before the zoom keys; Ctrl+N with a focused panel still opens a window, so the
  // panel comes after them. A press outside the rename box passes the same 0 as Esc and then still
  // reaches the list.
  struct Case {
    const char* what;
    Areas areas;
    bool ctrl, shift;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<std::string> expected;
  } cases[] = {
      {"rename: Esc cancels", rename, false, false, WM_KEYDOWN, VK_ESCAPE, 0, {"rename commit 0"}},
      {"rename: Enter commits", rename, false, false, WM_KEYDOWN, VK_RETURN, 0, {"rename commit 1"}},
      {"rename: other keys", rename, false, false, WM_KEYDOWN, 'A', 0, {"rename key 65"}},
      {"rename: no zoom", rename, true, false, WM_KEYDOWN, '0', 0, {"rename key 48"}},
      {"rename: chars", rename, false, false, WM_CHAR, 'x', 0, {"rename char 120"}},
      {"rename: no F4", rename, false, false, WM_KEYUP, VK_F4, 0, {}},
      {"rename: IME first", rename, false, false, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, {"rename ime"}},
      {"rename: press outside", rename, false, false, WM_LBUTTONDOWN, 0, onList, {"rename commit 0", "list down 1"}},
      {"rename: press inside", rename, false, false, WM_LBUTTONDOWN, 0, inRename, {"list down 2"}},
      {"rename: drag", rename, false, false, WM_MOUSEMOVE, 0, inRename, {"rename drag"}},
      {"rename: menu", rename, false, false, WM_RBUTTONUP, 0, inRename, {"rename menu"}},
      {"rename: double click", rename, false, false, WM_LBUTTONDBLCLK, 0, inRename, {"rename dblclick"}},
      {"rename: middle", rename, false, false, WM_MBUTTONDOWN, 0, inRename, {}},
      {"rename: no history", rename, false, false, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0, {}},
      {"history", Areas(), false, false, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0, {"history -1"}},
      {"suggest: press", suggest, false, false, WM_LBUTTONDOWN, 0, onList, {"suggest down"}},
      {"suggest: release", suggest, false, false, WM_LBUTTONUP, 0, onList, {"suggest up"}},
      {"suggest: move", suggest, false, false, WM_MOUSEMOVE, 0, onList, {"suggest move"}},
      {"suggest: double click", suggest, false, false, WM_LBUTTONDBLCLK, 0, onList, {"suggest click"}},
      {"suggest: wheel", suggest, false, false, WM_MOUSEWHEEL, up, onList, {"suggest wheel 120"}},
      {"suggest: Down", suggest, false, false, WM_KEYDOWN, VK_DOWN, 0, {"suggest key 40"}},
      {"suggest: letters", suggest, false, false, WM_KEYDOWN, 'A', 0, {"list key 65"}},
      {"leave", panelShut, false, false, WM_MOUSELEAVE, 0, 0, {"panel 4 -1 -1 0 0 0", "suggest leave"}},
      {"panel: keys", panel, false, true, WM_KEYDOWN, 'A', 0, {"panel 11 0 0 65 2 0"}},
      {"panel: Ctrl+N", panel, true, false, WM_KEYDOWN, 'N', 0, {"new window -1"}},
      {"panel: chars", panel, false, false, WM_CHAR, 'x', 0, {"panel 12 0 0 0 0 120"}},
      {"panel: IME", panel, false, false, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, {"panel ime", "panel ime place"}},
      {"panel: no F4", panel, false, false, WM_KEYUP, VK_F4, 0, {}},
      {"panel: press outside", panel, false, false, WM_LBUTTONDOWN, 0, onList, {"panel blur", "list down 1"}},
      {"panel: press on it", panel, false, false, WM_LBUTTONDOWN, 0, onPanel, {"preview down"}},
      {"panel: right", panel, false, false, WM_RBUTTONUP, 0, onPanel, {"panel 7 97 32 0 0 0", "panel 8 97 32 0 0 0"}},
      {"panel: wheel", panelShut, true, false, WM_MOUSEWHEEL, up, onPanel, {"panel 10 97 32 120 1 0"}},
      {"panel: double click", panelShut, false, false, WM_LBUTTONDBLCLK, 0, onPanel, {"panel 9 97 32 0 0 0"}},
      {"panel unfocused: keys", panelShut, false, false, WM_KEYDOWN, 'A', 0, {"list key 65"}},
      {"media wheel", media, false, false, WM_MOUSEWHEEL, up, onPanel, {"volume 1"}},
      {"image wheel", image, false, false, WM_MOUSEWHEEL, up, onPanel, {"zoom image 1"}},
      {"text wheel", text, false, false, WM_MOUSEWHEEL, up, onPanel, {"scroll text -1"}},
      {"other preview wheel", Areas(), false, false, WM_MOUSEWHEEL, up, onPanel, {"wheel 120"}},
      {"Ctrl wheel in preview", Areas(), true, false, WM_MOUSEWHEEL, up, onPanel, {"zoom image 1"}},
      {"hidden preview", hidden, false, false, WM_MOUSEWHEEL, up, onPanel, {"wheel 120"}},
      {"sidebar wheel", Areas(), false, false, WM_MOUSEWHEEL, up, onSidebar, {"sidebar wheel 120"}},
      {"Ctrl wheel on sidebar", Areas(), true, false, WM_MOUSEWHEEL, up, onSidebar, {"view 1"}},
      {"viewer takes all", viewer, false, false, WM_KEYDOWN, 'A', 0, {"lightbox 256"}},
      {"mode dialog: press", modeDialog, false, false, WM_LBUTTONDOWN, 0, onList, {"mode down 50 90"}},
      {"mode dialog: keys", modeDialog, false, false, WM_KEYDOWN, 'A', 0, {"mode 256"}},
      {"mode dialog: X buttons", modeDialog, false, false, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), 0, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    // Replaces the whole state instead of changing single fields, so the order of the cases
    // doesn't matter.
    g_areas = c.areas;
    g_ctrl = c.ctrl;
    g_shift = c.shift;
    w_->previewVisible = !c.areas.previewHidden;
    w_->searchBoxFocused = false;
    w_->mouseOpen = 0;
    Send(c.message, c.wParam, c.lParam);
    EXPECT_EQ(Log(), c.expected) << c.what;
    // Many cases send a press without its release. Forgetting the state here keeps that
    // half-finished click from affecting the next case.
    ZemForgetInputState(hwnd_);
  }
}

// Row 2 is unselected, so it is selected before its menu. Row 3 is already in g_selected, so its
// menu comes without a "select" line; reselecting it would reduce a selection of several rows to
// one.
TEST_F(Routing, RightClickSelectsAnUnselectedRowBeforeItsMenu) {
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, 50, 110, 50, 110);
  g_selected = {3};
  Click(WM_RBUTTONDOWN, WM_RBUTTONUP, 50, 130, 50, 130);
  EXPECT_EQ(Log(), (std::vector<std::string>{"select 2", "row menu 2", "row menu 3"}));
}

using Placement = ShellTest;

TEST_F(Placement, ZoomIsClampedAndAnUnchangedZoomSavesNothing) {
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  // ZemSetZoom takes no window, so the record under test has to be the current one first.
  ZemSearchWindow::SetCur(w);
  // The order of the cases matters, as they share one window: 3 is raised to 5, and asking for 5
  // next is then a change of nothing. Values are limited to 5 to 20, so 25 is stored as 20.
  struct Case {
    int asked, stored;
    bool saved;
  } cases[] = {{25, 20, true}, {3, 5, true}, {5, 5, false}, {12, 12, true}};
  for (const Case& c : cases) {
    // Clears the recorded calls so that the count below covers this request alone.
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
  // A 1000 by 600 window leaves 920 by 440 free in the work area, which gives the corners, and
  // half of that, 460 by 220, the centre. Value 1 places it 12 pixels beyond the pointer: 100, 50
  // becomes 112, 62, while 1919, 1039 would run off the area and is held at 920, 440. Values 0 and
  // 12 move nothing.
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

// The first sync finds 96 and changes nothing. At 144 the next one scales the window by 1.5, from
// 1250 by 700 to 1875 by 1050, and the one after reports no change, so the window isn't enlarged
// twice.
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
  // Puts the real source back, as the replacement is not tied to this window and would report 144
  // to later tests.
  ZemSetDpiSourceForTests(nullptr);
  RECT r{};
  GetWindowRect(h, &r);
  EXPECT_EQ(r.right - r.left, 1875);
  EXPECT_EQ(r.bottom - r.top, 1050);
  EXPECT_FLOAT_EQ(w->dpiScale, 1.5f);
  EXPECT_FLOAT_EQ(w->shared->dpiScale.load(), 1.5f);
}

// The hot key of a profile: its window in front hides (main) or closes
// (another); pressed again, the main window comes back and another profile
// gets a new window.
TEST_F(Placement, AHotKeyTogglesItsProfilesWindow) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  HWND hm = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND ho = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 50, 50, 400, 300, nullptr, nullptr, nullptr, nullptr);
  windows_.push_back(hm);
  windows_.push_back(ho);
  main->hwnd = hm;
  other->hwnd = ho;

  // The steps build on each other: the second needs the main window hidden by the first, and the
  // third needs the other window still alive.
  struct Step {
    HWND front;  // brought forward before the key
    int profile;
    bool mainVisible, otherAlive;
  } steps[] = {
      {hm, 0, false, true},  // main in front: hides
      {ho, 0, true, true},   // main hidden: comes back
      {ho, 1, true, false},  // another in front: closes
  };
  // The window in front is named to the code: the display's foreground is
  // shared with every other test process on it.
  static HWND front = nullptr;
  // The front window is a static so that this lambda can read it without a capture, and each step
  // changes it without installing the source again.
  ZemSetFrontWindowSourceForTests([] { return front; });
  for (const Step& s : steps) {
    front = s.front;
    ZemToggleProfileWindow(s.profile, true);
    EXPECT_EQ(IsWindowVisible(hm) != 0, s.mainVisible) << s.profile;
    EXPECT_EQ(IsWindow(ho) != 0, s.otherAlive) << s.profile;
  }
  ZemSetFrontWindowSourceForTests(nullptr);
  // The closed window's profile gets a new record of its own (the program's
  // route to a new window).
  ZemWindowingRoutes routes;
  routes.newSearchWindow = ZemNewSearchWindow;
  ZemSetWindowingRoutes(routes);
  // The closed window was a plain STATIC one whose procedure knows nothing of the records, so its
  // record is removed by hand. Only then does profile 1 have no window, and the next key press
  // must create one.
  other->Remove();
  ASSERT_EQ(ZemSearchWindow::Count(), 1);
  ZemToggleProfileWindow(1, true);
  // Stops here if no record was added, since At(1) below needs a second one.
  ASSERT_EQ(ZemSearchWindow::Count(), 2);
  EXPECT_EQ(ZemSearchWindow::At(1)->profileIndex, 1);
  EXPECT_TRUE(IsWindowVisible(hm));
}

}  // namespace

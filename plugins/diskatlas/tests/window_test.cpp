// The space map window in this process over the fixture drive M:: the
// mouse, keys and timers sent as messages (the timers never left to fire),
// the state read back, and the window's own scene painted for the goldens.
#include "plugins/diskatlas/tests/map_window.h"

namespace diskatlas {

// The object is built on first use and shared by the whole process. The splitter test reads the
// saved side bar width back from its data.
HostCalls& Host() {
  static HostCalls calls;
  return calls;
}
zem_engine* MapWindow::engine_ = nullptr;

namespace {

TEST_F(MapWindow, OpeningAPathSetsTheStackTheBandAndTheMarkedFile) {
  // An empty path opens C:, a file opens its folder and is marked, and a deep folder gets two
  // entries, the root and itself, with the folders between left out.
  const struct {
    const wchar_t* path;
    std::vector<std::wstring> stack;
    const wchar_t* marked;
  } cases[] = {
      {L"", {L"C:\\"}, L""},
      {L"M:", {L"M:\\"}, L""},
      {L"M:\\nested\\top.bin", {L"M:\\", L"M:\\nested\\"}, L"M:\\nested\\top.bin"},
      {L"M:\\nested\\a\\b\\c", {L"M:\\", L"M:\\nested\\a\\b\\c\\"}, L""},
  };
  for (const auto& c : cases) {
    Open(c.path);
    EXPECT_EQ(Win().navStack, c.stack) << c.path;
    EXPECT_EQ(Win().markedFilePath, c.marked) << c.path;
    EXPECT_FALSE(View().loading) << c.path;
    const Rect4& map = View().geometry.map;
    // With two entries the back band takes at least 24 px above the tiles; with one, the tiles
    // start at the map's top edge.
    if (c.stack.size() >= 2 && !View().tiles.empty()) {
      EXPECT_GE(TopOfTiles(), map.y + 24) << "the back band above the tiles of " << c.path;
    } else if (!View().tiles.empty()) {
      EXPECT_EQ(TopOfTiles(), map.y) << c.path;
    }
    if (c.stack.size() >= 2) {
      // The band goes to the root.
      Click(static_cast<int>(map.x + 200), static_cast<int>(map.y + 10));
      Load();
      EXPECT_EQ(Win().navStack, std::vector<std::wstring>{c.stack.front()}) << c.path;
    }
    // The window goes and its messages are drained before the next case opens its own.
    DestroySpaceMapWindow();
    Pump();
  }
}

TEST_F(MapWindow, RequestsBackForwardAndBackDuringALoad) {
  Open(L"M:\\nested\\a\\b\\c");
  const std::vector<std::wstring> deep = {L"M:\\", L"M:\\nested\\a\\b\\c\\"};
  // The path equals lastRequestedPath from the opening, so NavigateTo returns before it touches
  // either stack.
  NavigateTo(L"M:\\nested\\a\\b\\c");
  EXPECT_EQ(Win().navStack, deep) << "the same request twice";
  XButton(1);
  EXPECT_EQ(Win().navStack, std::vector<std::wstring>{L"M:\\"});
  // Going back moves the top of navStack to forwardStack, and forward moves it back again.
  EXPECT_EQ(Win().forwardStack, std::vector<std::wstring>{L"M:\\nested\\a\\b\\c\\"});
  XButton(2);
  EXPECT_EQ(Win().navStack, deep) << "back then forward";
  EXPECT_EQ(View().currentPath, L"M:\\nested\\a\\b\\c\\");
  // Back while a folder loads: up, and nothing to go forward to.
  NavigateTo(L"M:\\nested");
  // No Load() has run since the request, so the folder is on the stack while its list is still to
  // be built.
  ASSERT_TRUE(View().loading);
  XButton(1);
  EXPECT_EQ(Win().navStack, deep);
  // EnterFolder had cleared the forward stack, and leaving a folder in the middle of its load adds
  // nothing to it.
  EXPECT_TRUE(Win().forwardStack.empty());
  // At the root the back button closes the deepest expanded folder, then
  // does nothing.
  XButton(1);
  ASSERT_EQ(Win().navStack.size(), 1u);
  size_t expanded = ExpandedPaths(*View().currentList).size();
  ASSERT_GT(expanded, 0u);
  // Each press must close exactly one folder. The count falls by one per round, which also ends
  // the loop.
  while (expanded > 0) {
    XButton(1);
    ASSERT_EQ(ExpandedPaths(*View().currentList).size(), expanded - 1);
    expanded = ExpandedPaths(*View().currentList).size();
  }
  size_t tiles = View().tiles.size();
  XButton(1);
  EXPECT_EQ(Win().navStack.size(), 1u);
  EXPECT_EQ(View().tiles.size(), tiles);
  // The folder left while it loaded opens later with its own default expansion.
  EnterFolder(L"M:\\nested\\");
  Load();
  // SaveExpandedPaths does nothing during a load, so no expansions were stored under this path.
  // LoadFolder finds none and applies the default. Had the previous folder's list been saved here,
  // its paths would be restored instead and "a" would stay closed.
  EXPECT_EQ(ExpandedPaths(*View().currentList).count(L"M:\\nested\\a"), 1u);
}

TEST_F(MapWindow, ASmallFolderTileAsksForADoubleClickAndTheTitleButtonsNeedPressAndReleaseOnOne) {
  Open(L"M:\\click");
  // The last top-level folder tile narrower than 52 or lower than 34 is taken.
  const MapTile* small = nullptr;
  for (const MapTile& t : View().tiles)
    if (t.depth == 0 && t.node->isDir && (t.rect.w < 52 || t.rect.h < 34)) small = &t;
  ASSERT_NE(small, nullptr);
  // These are copies because the double click loads another folder and rebuilds the tiles, after
  // which small no longer points at a live one.
  const std::wstring path = small->node->path, name = small->node->name;
  POINT p = Centre(small);
  Click(p.x, p.y);
  EXPECT_TRUE(Win().toastShown);
  EXPECT_EQ(Win().toastText, L"双击放大查看");
  EXPECT_EQ(View().statusText, L"双击放大进入 " + name);
  // Timer 5 takes the toast away. It is sent by hand, so the test does not wait.
  Timer(5);
  EXPECT_FALSE(Win().toastShown);
  Send(WM_LBUTTONDBLCLK, p.x, p.y, MK_LBUTTON);
  Load();
  EXPECT_EQ(Win().navStack.back(), path + L"\\");
  // Pressed on minimise, released over maximise: nothing.
  const ViewGeometry& g = View().geometry;
  Send(WM_LBUTTONDOWN, static_cast<int>(g.minimize.x + 5), static_cast<int>(g.minimize.y + 5), MK_LBUTTON);
  Send(WM_LBUTTONUP, static_cast<int>(g.maximize.x + 5), static_cast<int>(g.maximize.y + 5));
  EXPECT_FALSE(IsIconic(Hwnd()));
  EXPECT_FALSE(IsZoomed(Hwnd()));
}

TEST_F(MapWindow, SelectionByClickCtrlShiftTheBandAndTheDragThreshold) {
  Open(L"M:\\many");
  const std::wstring a = L"M:\\many\\f250", b = L"M:\\many\\f249", c = L"M:\\many\\f248";
  ASSERT_TRUE(Tile(a) && Tile(b) && Tile(c));
  // The points are taken once for the whole test: selecting does not lay the tiles out again, so
  // they stay valid.
  POINT pa = Centre(Tile(a)), pb = Centre(Tile(b)), pc = Centre(Tile(c));
  Click(pa.x, pa.y);
  EXPECT_EQ(Win().selectedList, std::vector<std::wstring>{a});
  EXPECT_EQ(Win().pathText, a);
  Click(pc.x, pc.y, MK_CONTROL);
  // The list keeps the order of the clicks, here a and then c.
  EXPECT_EQ(Win().selectedList, (std::vector<std::wstring>{a, c}));
  EXPECT_NE(View().statusText.find(L"已选 2 项"), std::wstring::npos) << WideToUtf8(View().statusText);
  const std::vector<std::wstring> two = Win().selectedList;
  // A thousand entries bring out the digit grouping. UpdateStatusText reads just the size of the
  // list, so repeating one path is enough. The real selection is put back because the next Ctrl
  // click has to toggle a out of it.
  Win().selectedList.assign(1000, a);
  UpdateStatusText();
  EXPECT_NE(View().statusText.find(L" · 已选 1,000 项"), std::wstring::npos) << WideToUtf8(View().statusText);
  Win().selectedList = two;
  // A Ctrl click on a selected tile removes it. ToggleSelect also drops the range anchor, so the
  // next Shift release sets a new one.
  Click(pa.x, pa.y, MK_CONTROL);
  EXPECT_EQ(Win().selectedList, std::vector<std::wstring>{c});
  // Shift held at the release (a press with Shift is a band): from the
  // anchor, the first such tile, to the released one.
  auto shiftRelease = [](POINT p) {
    Send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    Send(WM_LBUTTONUP, p.x, p.y, MK_SHIFT);
  };
  // With no anchor the first release makes a both ends of the range. The second runs from a to c
  // and takes in b, which lies between them in the list.
  shiftRelease(pa);
  shiftRelease(pc);
  EXPECT_EQ(Win().selectedList, (std::vector<std::wstring>{a, b, c}));
  // A Shift click without movement is an empty band: nothing selected.
  Click(pa.x, pa.y, MK_SHIFT);
  EXPECT_TRUE(Win().selectedList.empty());
  Send(WM_LBUTTONDOWN, pb.x, pb.y, MK_LBUTTON | MK_SHIFT);
  // A band 2 px wide and high around the centre of b touches no other tile.
  Send(WM_MOUSEMOVE, pb.x + 2, pb.y + 2, MK_LBUTTON | MK_SHIFT);
  EXPECT_TRUE(Win().bandActive);
  Send(WM_LBUTTONUP, pb.x + 2, pb.y + 2, MK_SHIFT);
  EXPECT_FALSE(Win().bandActive);
  EXPECT_EQ(Win().selectedList, std::vector<std::wstring>{b}) << "the band picks the tiles it touches";
  // Beyond 35 square pixels a press becomes a drag and no click.
  const struct {
    int dx, dy;
    bool click;
  } moves[] = {{5, 0, true}, {4, 4, true}, {6, 0, false}, {5, 4, false}};
  for (const auto& m : moves) {
    // Each round starts with b selected, so a click that selects a can be told from a drag that
    // leaves b alone.
    Click(pb.x, pb.y);
    ASSERT_EQ(Win().selectedList, std::vector<std::wstring>{b});
    Send(WM_LBUTTONDOWN, pa.x, pa.y, MK_LBUTTON);
    Send(WM_MOUSEMOVE, pa.x + m.dx, pa.y + m.dy, MK_LBUTTON);
    Send(WM_LBUTTONUP, pa.x + m.dx, pa.y + m.dy);
    EXPECT_EQ(Win().selectedList, std::vector<std::wstring>{m.click ? a : b}) << m.dx << "," << m.dy;
  }
}

TEST_F(MapWindow, TheSplitterStopsAt55PercentAnd640AndNeverBelow180AndTheWheelScrollsTheSideBar) {
  // The side bar is opened before the window, since its splitter is what the test takes hold of.
  State().sideBarCollapsed = false;
  Open(L"M:\\nested");
  // The splitter moves with every drag, so its place is read afresh each time.
  auto drag = [](int toX) {
    const Rect4& sp = View().geometry.splitter;
    int x = static_cast<int>(sp.x + 1), y = static_cast<int>(sp.y + 100);
    Send(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    EXPECT_TRUE(Win().splitterDragging);
    Send(WM_MOUSEMOVE, toX, y, MK_LBUTTON);
    Send(WM_LBUTTONUP, toX, y);
  };
  const float toolbar = View().geometry.toolbar.w;
  // Dragging to the left widens the side bar: x = 100 asks for more than 55 percent of the
  // toolbar, and x = 1140 further down asks for less than 180.
  drag(100);
  EXPECT_FLOAT_EQ(State().sideBarWidth, 0.55f * toolbar);
  // State keeps the fraction while the stored text loses it: a width of 631.4 would be saved as
  // 631.
  EXPECT_EQ(Host().data["侧栏宽度"], std::to_string(static_cast<int>(0.55f * toolbar))) << "in 1/96 inch, truncated";
  drag(1140);
  EXPECT_EQ(State().sideBarWidth, 180);
  EXPECT_EQ(Host().data["侧栏宽度"], "180");
  // On a wide window the drag stops at 640.
  SetWindowPos(Hwnd(), nullptr, 0, 0, 1600, 800, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // 55 percent of about 1600 is 880, so the fixed limit of 640 is met first.
  drag(0);
  EXPECT_EQ(State().sideBarWidth, 640);
  EXPECT_EQ(Host().data["侧栏宽度"], "640");
  // 48 per notch, never below 0.
  Win().sideScrollMax = 500;
  const Rect4& body = View().geometry.sideBody;
  POINT at{static_cast<LONG>(body.x + 20), static_cast<LONG>(body.y + 20)};
  // Wheel messages carry screen coordinates, unlike the other mouse messages here.
  ClientToScreen(Hwnd(), &at);
  // One notch is 120 and a negative delta scrolls down, from 0 to 48. The 240 that follows is two
  // notches up, which would give -48 and stops at 0.
  SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(Win().sideScroll, 48);
  SendMessageW(Hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 240), MAKELPARAM(at.x, at.y));
  EXPECT_EQ(Win().sideScroll, 0);
}

TEST_F(MapWindow, TheHoverCardsTimersAndTheLoadTimerWaitingForTheEngine) {
  Open(L"M:\\nested");
  const MapTile* t = Tile(L"M:\\nested\\top.bin");
  ASSERT_NE(t, nullptr);
  POINT p = Centre(t);
  Send(WM_MOUSEMOVE, p.x, p.y);
  // The move just starts the wait. Timer 1 shows the card and timer 2 hides it.
  EXPECT_TRUE(Win().hoverPending);
  EXPECT_FALSE(Win().hoverShown);
  EXPECT_EQ(Win().hoverNode, t->node);
  Timer(1);
  EXPECT_TRUE(Win().hoverShown);
  Timer(2);
  EXPECT_FALSE(Win().hoverShown);
  DestroySpaceMapWindow();
  Pump();

  // State 3 counts as not ready, so LoadFolder shows the waiting text and sets its timer again.
  // With the pin lifted by -1, the next timer 7 does the load.
  PinEngineState(3);
  Open(L"M:\\nested");
  EXPECT_TRUE(View().loading);
  EXPECT_EQ(View().progressText, L"正在等待索引就绪…");
  PinEngineState(-1);
  Timer(7);
  EXPECT_FALSE(View().loading);
  EXPECT_NE(Tile(L"M:\\nested\\top.bin"), nullptr);
  DestroySpaceMapWindow();
  Pump();

  // With no default engine the view keeps loading as well, but with its own message, so the two
  // reasons can be told apart.
  zem_SetDefaultEngine(nullptr);
  Open(L"M:\\nested");
  EXPECT_TRUE(View().loading);
  EXPECT_EQ(View().progressText, L"引擎不可用 (默认引擎未注册)");
}

// Below the root: the back band; the folder left by going back located,
// two tiles selected, one hovered, the opened file marked.
TEST_F(MapWindow, BelowTheRootWithItsMarksPaintsAsItsGolden) {
  Open(L"M:\\nested");
  NavigateTo(L"M:\\nested\\a");
  Load();
  ASSERT_EQ(Win().navStack.back(), L"M:\\nested\\a\\");
  // The stack is three deep here, so the band leads one level up to nested and not to the root.
  Click(static_cast<int>(View().geometry.map.x + 200), static_cast<int>(View().geometry.map.y + 10));
  Load();
  ASSERT_EQ(View().currentPath, L"M:\\nested\\");
  // Going up leaves the focus on the folder just left, as a key in lower case.
  EXPECT_EQ(Win().focusKey, L"m:\\nested\\a");
  for (const wchar_t* path : {L"M:\\nested\\same1", L"M:\\nested\\same2"}) {
    ASSERT_NE(Tile(path), nullptr) << WideToUtf8(path);
    POINT p = Centre(Tile(path));
    Click(p.x, p.y, MK_CONTROL);
  }
  // The file lies in the folder already shown, so NavigateTo marks it and repaints without
  // entering anything. The two selected tiles and the focus survive for the picture.
  NavigateTo(L"M:\\nested\\top.bin");
  EXPECT_EQ(Win().markedFilePath, L"M:\\nested\\top.bin");
  POINT p = Centre(Tile(L"M:\\nested\\same2"));
  Send(WM_MOUSEMOVE, p.x, p.y + 10);
  ExpectPicture("below_marks");
}

TEST_F(MapWindow, LoadingAndAnEmptyFolderBelowTheRootPaintAsTheirGoldens) {
  PinEngineState(3);
  Open(L"M:\\nested");
  // The load is held back by the pinned state, so the picture shows the progress text and not the
  // tiles.
  ExpectPicture("loading");
  DestroySpaceMapWindow();
  Pump();
  PinEngineState(-1);
  Open(L"M:\\nested\\empty");
  ASSERT_TRUE(View().tiles.empty());
  ExpectPicture("empty_folder");
  // Its back button goes up.
  const Rect4 back = View().geometry.back;
  // A width above 0 means the button is laid out for an empty folder too; with no tiles to click
  // it is a way out.
  ASSERT_GT(back.w, 0);
  Click(static_cast<int>(back.x + back.w / 2), static_cast<int>(back.y + back.h / 2));
  Load();
  EXPECT_EQ(Win().navStack, std::vector<std::wstring>{L"M:\\"});
}

TEST_F(MapWindow, At144DpiTheWindowPaintsAsItsGolden) {
  Open(L"M:\\nested");
  RECT r;
  GetWindowRect(Hwnd(), &r);
  // 920 x 640 at 1.5: a window that fits the test screen.
  RECT to{r.left, r.top, r.left + 1380, r.top + 960};
  // wParam carries the new DPI for both axes and lParam the suggested window rectangle. 144 over
  // the base of 96 gives the scale 1.5.
  SendMessageW(Hwnd(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&to));
  EXPECT_EQ(View().geometry.s, 1.5f);
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  // The client area is two pixels narrower than the 1380 of the window.
  EXPECT_EQ(rc.right, 1378);
  // 18 is 12 at scale 1.5.
  EXPECT_EQ(View().geometry.map.x, 18);
  ExpectPicture("dpi144");
}

// The window keeps its picture between paints and draws again only what a
// message changed: after each step the kept picture equals every layer
// drawn anew, and the steps that change little repaint only part of it.
TEST_F(MapWindow, WhatTheWindowKeepsBetweenPaintsEqualsAWholeNewPicture) {
  Open(L"M:\\nested");
  RECT client;
  GetClientRect(Hwnd(), &client);
  const LONG whole = client.right * client.bottom;
  // UpdateWindow makes the pending paint happen at once, so the kept picture is up to date before
  // it is compared. The reference picture is painted from the same view state into an empty
  // bitmap.
  auto expectKeptPicture = [&](const char* step) {
    UpdateWindow(Hwnd());
    const Surface& kept = PaintedSurface();
    // The sizes are checked first because the kept pixels are indexed by the client width below. A
    // failed ASSERT leaves the lambda, not the test.
    ASSERT_EQ(kept.Width(), client.right) << step;
    ASSERT_EQ(kept.Height(), client.bottom) << step;
    ComputeViewGeometry();
    PaintScene scene;
    FillPaintScene(&scene);
    Gdiplus::Bitmap fresh(client.right, client.bottom, PixelFormat32bppPARGB);
    {
      // The Graphics ends with this block, so its drawing is finished before LockBits reads the
      // bitmap.
      Gdiplus::Graphics g(&fresh);
      PaintLayers(&g, client.right, client.bottom, &scene);
    }
    Gdiplus::BitmapData data;
    Gdiplus::Rect all(0, 0, client.right, client.bottom);
    ASSERT_EQ(fresh.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data), Gdiplus::Ok);
    // wrong counts all differing pixels, while firstX and firstY stay at the first one in reading
    // order for the message.
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < client.bottom; ++y) {
      // Stride is in bytes, so the row is found on a BYTE pointer and read as whole 32-bit pixels
      // after that.
      const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
      for (int x = 0; x < client.right; ++x)
        if (row[x] != kept.Pixels()[static_cast<size_t>(y) * client.right + x] && wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
    }
    fresh.UnlockBits(&data);
    EXPECT_EQ(wrong, 0) << step << ": first at (" << firstX << ", " << firstY << ")";
  };
  // The part a message left to repaint, as a share of the client area.
  auto repaintedShare = [&]() {
    RECT u{};
    GetUpdateRect(Hwnd(), &u, FALSE);
    return static_cast<double>((u.right - u.left) * (u.bottom - u.top)) / whole;
  };
  expectKeptPicture("opened");
  const MapTile* a = Tile(L"M:\\nested\\same1");
  const MapTile* b = Tile(L"M:\\nested\\top.bin");
  ASSERT_TRUE(a && b);
  const POINT pa = Centre(a), pb = Centre(b);
  Send(WM_MOUSEMOVE, pa.x, pa.y);
  EXPECT_LT(repaintedShare(), 0.5) << "a move onto a tile repaints that tile";
  expectKeptPicture("onto a tile");
  Send(WM_MOUSEMOVE, pb.x, pb.y);
  expectKeptPicture("onto another tile");
  Click(pa.x, pa.y, MK_CONTROL);
  expectKeptPicture("a tile selected");
  Timer(1);
  ASSERT_TRUE(Win().hoverShown);
  expectKeptPicture("the hover card");
  Send(WM_MOUSEMOVE, pa.x, pa.y);
  expectKeptPicture("the card gone with the move");
  // The path box: a click to edit, characters, a selection, the caret's blink.
  const Rect4 box = View().geometry.pathBox;
  Click(static_cast<int>(box.x + box.w - 4), static_cast<int>(box.y + box.h / 2));
  expectKeptPicture("the path box edited");
  SendMessageW(Hwnd(), WM_CHAR, L'x', 0);
  EXPECT_LT(repaintedShare(), 0.1) << "a character repaints the path box";
  expectKeptPicture("a character typed");
  SendMessageW(Hwnd(), WM_KEYDOWN, VK_LEFT, 0);
  SendMessageW(Hwnd(), WM_CHAR, L'y', 0);
  expectKeptPicture("a character before the last");
  // Timer 6 is the caret's blink, sent once to turn the caret off.
  Timer(6);
  expectKeptPicture("the caret hidden");
  SendMessageW(Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  expectKeptPicture("editing ended");
  // A folder opened below the tiles (laid out again), the toast, the status.
  const MapTile* folder = Tile(L"M:\\nested\\a");
  ASSERT_NE(folder, nullptr);
  // The point is worked out before the click, which rebuilds the tiles and with them the one
  // folder points to.
  const POINT pf{static_cast<LONG>(folder->rect.x + folder->rect.w / 2), static_cast<LONG>(folder->rect.y + 30)};
  Click(pf.x, pf.y);
  expectKeptPicture("a folder expanded or collapsed");
  Send(WM_MOUSEMOVE, client.right / 2, 70);
  expectKeptPicture("over the toolbar");
  const Rect4 sort = View().geometry.sortButton;
  Send(WM_MOUSEMOVE, static_cast<int>(sort.x + 4), static_cast<int>(sort.y + 4));
  expectKeptPicture("over the sort button");
  NavigateTo(L"M:\\nested\\a");
  Load();
  expectKeptPicture("another folder shown");
}

}  // namespace
}  // namespace diskatlas

// Goldens of the window frame on the GDI+ back end: a wide window with the
// sidebar, plug-in status items and a hovered button, a compact one, and the
// window's menus in the program's Chinese texts.
#include <gtest/gtest.h>

#include "app/searchbox/compile/submission.h"
#include "app/config/config_model.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/searchbox/box/frame_services.h"
#include "app/ui/controls/edit_box.h"
#include "app/views/frame/tests/fake_neighbours.h"
#include "app/testing/surface_image.h"

void FrameTestLayout(ZemSearchWindow* w, float width, float height);
std::vector<ZemMenuItem> ZemSearchSourceMenuItems(int index);
std::vector<ZemMenuItem> ZemCapsuleMenuItems(int index);
void ZemFrameShowMenu(const std::vector<ZemMenuItem>& items, ZemPoint at, float width);

namespace {

// Kept at file level because Source is passed as a plain function pointer and cannot reach the
// fixture's members.
HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

ZemSidebarItem Item(const std::wstring& title, const std::wstring& glyph, int capacity, const std::wstring& badge) {
  ZemSidebarItem i;
  i.id = title;
  i.title = title;
  i.glyph = glyph;
  i.glyphColor = L"#1E90FF";
  i.capacity = capacity;
  i.badge = badge;
  return i;
}

// Two plug-in status items, "同步 OK" and "翻译".
void TwoStatusItems() {
  // Without this flag ZemPluginCapabilityEnabled answers no for the status bar, whatever
  // statusItems holds.
  Fake().statusCapability = true;
  for (const wchar_t* text : {L"同步 OK", L"翻译"}) {
    ZemStatusItem s;
    s.text = text;
    Fake().statusItems.push_back(s);
  }
}

// Runs the frame's paint functions on a hidden window and compares the surface with a stored
// image. A test fills the window record and Fake(), calls Window, which computes the layout from
// them, sets hover or drag state on ZemFrameOf(w), and finishes with Paint and Matches. A change
// made after Window that affects the layout needs another FrameTestLayout.
class FrameGdiPlus : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, while TearDown still runs.
  void SetUp() override {
    // The goldens hold rendered text, so other fonts would change their pixels.
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    FakeFrameReset();
    ZemResetWindowsForTests();
    // The collapsed keys are not part of Fake(), so a key left by an earlier test could fold a
    // group in this one.
    ZemSidebarCollapsedSet({});
    w = ZemSearchWindow::Create(true, 0);
    ZemSearchWindow::SetCur(w);
    // A handful of texts is enough for the plain frame; tests that show more load zh.json into the
    // same table.
    ZemLanguageTables()[0] = {
        {L"菜单.菜单按钮", L"菜单"}, {L"搜索框.提示用法", L"，输入 @ 添加条件"}, {L"状态栏.工具箱", L"工具箱"},
        {L"状态栏.已选中N项", L"已选中 {0} 项"}, {L"侧栏.可拖入", L"可拖入"}, {L"侧栏.空态标题", L"侧栏暂无内容"},
        {L"侧栏.空态说明", L"安装侧栏插件后在此显示"}, {L"侧栏.空态按钮", L"浏览插件"}};
  }
  // The order matters: the frame state is dropped before the windows are reset, and drawing
  // resources and text formats go before ZemShutdownGdiPlus, since GDI+ objects have to be
  // released before the library shuts down.
  void TearDown() override {
    ZemFrameForget(w);
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    if (g_hwnd) DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    ZemLanguageTables()[0].clear();
    ZemResetWindowsForTests();
    ZemShutdownGdiPlus();
  }
  // Creates the window, lets the drawing code find it through Source, and lays out the frame for
  // the client size. TopBarStates calls this once per case: registering the class again fails, and
  // the result is not used because the class from the first call still serves.
  void Window(int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemFrameGolden";
    RegisterClassW(&wc);
    // WS_POPUP alone has no border or caption, so the client area is exactly width by height;
    // without WS_VISIBLE the window stays off the screen.
    g_hwnd = CreateWindowExW(0, L"ZemFrameGolden", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_hwnd, nullptr);
    ZemSetDrawWindowSource(&Source);
    ZemCreateDeviceResources();
    ASSERT_NE(g_res.drawingSurface, nullptr);
    FrameTestLayout(w, static_cast<float>(width), static_cast<float>(height));
  }
  void Paint() {
    // The box's caret is painted in its shown phase.
    if (ZemEditBox* box = ZemSearchEditBox()) box->caretState.phaseOn = true;
    ZemRenderTarget* t = g_res.drawingSurface;
    ZemActiveOps->BeginDraw(t);
    ZemWindowBackgroundPaint();
    ZemTopBarPaint();
    ZemSidebarPaint();
    ZemStatusBarPaint();
    ZemActiveOps->EndDraw(t);
    // Once more: the status items and sidebar rectangles are those of the first paint.
    ZemActiveOps->BeginDraw(t);
    ZemWindowBackgroundPaint();
    ZemTopBarPaint();
    ZemSidebarPaint();
    ZemStatusBarPaint();
    ZemActiveOps->EndDraw(t);
  }
  // False also when the surface cannot be read, so a failed capture fails the test like a
  // different picture.
  bool Matches(const char* name) {
    ZemImage img;
    return ZemSurfaceImage(g_res.drawingSurface, &img) && ZemMatchesGolden(img, name);
  }
  ZemSearchWindow* w = nullptr;
};

TEST_F(FrameGdiPlus, WideWindowWithSidebarAndStatusItems) {
  w->searchMode = 2;
  w->statusText = L"共 1,234 项";
  w->topmost = true;
  Fake().selected = 1234;
  ZemFilterNames() = {L"文档", L"图片"};
  TwoStatusItems();
  ZemSidebarGroup drives;
  drives.id = L"drives";
  drives.title = L"驱动器";
  drives.items = {Item(L"系统 (C:)", L"◆", 72, L""), Item(L"数据 (D:)", L"◆", 150, L""),
                  Item(L"备份 (E:)", L"◆", 3, L"")};
  drives.items[1].selected = true;
  ZemSidebarGroup places;
  places.id = L"places";
  places.title = L"常用位置";
  places.items = {Item(L"下载", L"↓", -1, L"12"), Item(L"项目文件夹", L"★", -1, L"很长的徽标文字超出宽度")};
  ZemSidebarGroup closed;
  closed.id = L"closed";
  closed.title = L"已折叠";
  closed.items = {Item(L"看不见", L"", -1, L"")};
  Fake().groups = {drives, places, closed};
  Fake().droppable = {false, true, false};
  ZemSidebarCollapsedSet({L"demo/closed"});
  Window(1000, 640);
  // Button 4 is the close button, which FrameTestLayout places first from the right edge.
  ZemFrameOf(w)->hoveredWindowButton = 4;
  ZemFrameOf(w)->sidebarHoverRow = 3;
  Paint();
  EXPECT_TRUE(Matches("frame-wide-gdiplus"));
}

TEST_F(FrameGdiPlus, CompactWindowWithEmptySidebar) {
  w->boxText = L"报告";
  w->boxCaret = 2;
  w->sidebarWidth = 160;
  w->searchStatusShown = true;
  w->showStatusBar = false;
  w->shared->progressProcessed = 30;
  w->shared->progressTotal = 100;
  Window(560, 400);
  ZemFrameOf(w)->topBarHover = 2;
  Paint();
  EXPECT_TRUE(w->layout.compactMenu);
  EXPECT_TRUE(Matches("frame-compact-gdiplus"));
}

// A capsule's query text in the status bar with a plug-in item being
// dragged along it, and a file drag over a sidebar item that takes drops.
TEST_F(FrameGdiPlus, StatusItemDraggedAndASidebarDropTarget) {
  ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
  w->statusText = L"共 86 项";
  Fake().queryState = 0;
  Fake().queryText = L"Size > 10485760";
  TwoStatusItems();
  ZemSidebarGroup places;
  places.id = L"places";
  places.title = L"常用位置";
  places.items = {Item(L"下载", L"↓", -1, L"12"), Item(L"项目文件夹", L"★", -1, L""), Item(L"桌面", L"■", -1, L"")};
  Fake().groups = {places};
  Fake().droppable = {true};
  Window(1000, 640);
  Paint();  // lays out the status items
  ZemFrameState* f = ZemFrameOf(w);
  // The rectangles below are read by index, so the test stops here if the first paint did not lay
  // out both items.
  ASSERT_EQ(f->statusItemCount, 2);
  f->statusDragIndex = 0;
  f->statusDragging = true;
  // Starts 10 pixels inside the first item. At scale 1 the status bar spans y 604 to 640, so 620
  // lies within it.
  f->statusPressPoint = ZemFramePoint{static_cast<int32_t>(f->statusItemRects[0].left + 10), 620};
  f->statusDragPoint = ZemFramePoint{static_cast<int32_t>(f->statusItemRects[1].left - 70), 620};
  // Computed by the frame's own function from the drag point, so it has to follow that point; a
  // number written here could disagree with the item positions.
  f->statusDropSlot = ZemStatusDropSlot(static_cast<float>(f->statusDragPoint.x));
  f->sidebarDropActive = true;
  f->sidebarDropGroup = 0;
  f->sidebarDropItem = 1;
  Paint();
  EXPECT_TRUE(Matches("frame-status-drag-sidebar-drop-gdiplus"));
}

// A sidebar taller than its window, scrolled: the first group's header
// stays pinned at the top while the second group is dragged above it.
TEST_F(FrameGdiPlus, ScrolledSidebarWithAGroupBeingDragged) {
  ZemSidebarGroup drives;
  drives.id = L"drives";
  drives.title = L"驱动器";
  for (const wchar_t* name : {L"系统 (C:)", L"数据 (D:)", L"备份 (E:)", L"照片 (F:)", L"游戏 (G:)", L"工作 (H:)"})
    drives.items.push_back(Item(name, L"◆", 40, L""));
  ZemSidebarGroup places;
  places.id = L"places";
  places.title = L"常用位置";
  for (const wchar_t* name : {L"下载", L"文档", L"桌面", L"音乐", L"视频"}) places.items.push_back(Item(name, L"★", -1, L""));
  Fake().groups = {drives, places};
  Fake().droppable = {false, false};
  Window(760, 360);
  Paint();
  ZemFrameState* f = ZemFrameOf(w);
  // Set after the first paint, which ran unscrolled. The drag is given as plain state instead of
  // mouse messages: header 1 is the second group, and insert position 0 puts it before the first.
  f->sidebarScroll = 90;
  f->sidebarGroupDragging = true;
  f->sidebarPressedHeader = 1;
  f->sidebarInsertPosition = 0;
  f->sidebarPressPoint = ZemFramePoint{60, 300};
  f->sidebarDragPoint = ZemFramePoint{70, 120};
  Paint();
  EXPECT_TRUE(Matches("frame-sidebar-scrolled-group-drag-gdiplus"));
}

// The top bar's states, one golden each: the more button of the minimal
// controls; pinned and maximised with the close button hovered; the
// example of the capsule being edited in place of the hint.
TEST_F(FrameGdiPlus, TopBarStates) {
  // The lambdas below convert to this plain function pointer because they capture nothing; they
  // get the window as a parameter instead.
  struct Case {
    const char* golden;
    void (*setUp)(ZemSearchWindow* w);
  } cases[] = {
      {"topbar-minimal-controls-gdiplus", [](ZemSearchWindow* w) { w->minimalControlMenu = true; }},
      {"topbar-pinned-maximised-close-hovered-gdiplus",
       [](ZemSearchWindow* w) {
         w->topmost = true;
         ZemFrameOf(w)->maximised = true;
         ZemFrameOf(w)->hoveredWindowButton = 4;
       }},
      {"topbar-capsule-example-gdiplus",
       [](ZemSearchWindow* w) {
         // Rectangle and laidOut are filled in by hand, since FrameTestLayout places no capsules.
         ZemCapsuleView size;
         size.laidOut = true;
         size.rect = ZemRect{160, 8, 240, 32};
         size.dim = 3;
         size.hasEditor = true;
         size.display = L"大小:";
         Fake().chain = {size};
         Fake().editing = 0;
         Fake().example = L"例如 大于10MB 或 1GB到2GB";
         w->searchBoxFocused = true;
       }},
  };
  for (const Case& c : cases) {
    // Each case starts from a default record and a new window, so one case's chain or pinned state
    // cannot show in the next golden.
    FakeFrameReset();
    ZemFrameForget(w);  // hover and window-button state of the case before
    w->minimalControlMenu = w->topmost = w->searchBoxFocused = false;
    if (g_hwnd) DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    ZemSearchWindowReleaseDeviceResources(&g_res);
    Window(760, 240);
    c.setUp(w);
    // Window laid the frame out before setUp ran. minimalControlMenu and the chain both change the
    // layout, the chain through the clear button, so it is computed again before painting.
    FrameTestLayout(w, 760, 240);
    Paint();
    EXPECT_TRUE(Matches(c.golden)) << c.golden;
  }
}

// The window's menus, each opened as the window opens it and captured from
// the menu window's surface.
TEST_F(FrameGdiPlus, MenusOfTheWindow) {
  ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
  // A fixed work area keeps the menus' placement independent of the monitor the tests run on.
  RECT area{0, 0, 1000, 700};
  ZemSetPopupMenuWorkAreaForTests(&area);
  w->searchMode = 0;
  w->searchHistory[0] = {L"报告 *.docx", L"季度报表", L"合同 2024"};
  ZemFilterNames() = {L"全部", L"文档", L"图片", L"视频"};
  ZemCapsuleView size;
  size.laidOut = true;
  size.rect = ZemRect{200, 8, 300, 32};
  size.dim = 3;
  size.hasEditor = size.hasValue = true;
  size.value = L"大于10MB";
  size.display = L"大小:大于10MB";
  // These ids name the two modes defined below, and dim 3 is the key of the history count, so the
  // capsule's menus have sources and history to work with.
  size.sources = {L"q1", L"q2"};
  size.query = L"Size > 10485760";
  Fake().chain = {size};
  Fake().historyCounts[3] = 4;
  ZemSearchMode sql;
  sql.id = L"q1";
  sql.name = L"大文件";
  sql.description = L"按大小";
  sql.kind = L"sql";
  ZemSearchMode regex = sql;
  regex.id = L"q2";
  regex.name = L"正则文件名";
  regex.description = L"";
  regex.kind = L"regex";
  ZemSearchModes() = {sql, regex};
  Window(1000, 640);
  // Set while the menus are opened and taken back at the end, before TearDown destroys the window.
  w->hwnd = g_hwnd;
  struct Menu {
    const char* golden;
    void (*open)();
  } menus[] = {
      {"menu-mode-gdiplus", [] { ZemSearchModeMenu(); }},
      {"menu-main-gdiplus", [] { ZemMainMenu(); }},
      {"menu-history-gdiplus", [] { ZemHistoryMenu(); }},
      {"menu-filter-gdiplus", [] { ZemFilterMenu(ZemPoint{700, 40}); }},
      {"menu-more-gdiplus", [] { ZemMoreMenu(); }},
      {"menu-capsule-gdiplus",
       [] {
         const auto items = ZemCapsuleMenuItems(0);
         ZemFrameShowMenu(items, ZemPoint{200, 32}, ZemMenuWidthFor(items, ZemU(180), ZemU(420)));
       }},
      {"menu-source-gdiplus", [] { ZemFrameShowMenu(ZemSearchSourceMenuItems(0), ZemPoint{200, 32}, ZemU(220)); }},
  };
  for (const Menu& m : menus) {
    m.open();
    ASSERT_NE(ZemPopupMenuWindow(), nullptr) << m.golden;
    // RDW_UPDATENOW gets WM_PAINT handled before RedrawWindow returns. The test runs no message
    // loop of its own, so without it the surface could be read before the menu was painted.
    RedrawWindow(ZemPopupMenuWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ZemImage img;
    ASSERT_TRUE(ZemSurfaceImage(ZemPopupMenuViewForTests().target, &img)) << m.golden;
    EXPECT_TRUE(ZemMatchesGolden(img, m.golden));
    ZemPopupMenuClose();
  }
  w->hwnd = nullptr;
  // The modes live outside Fake(), so FakeFrameReset would leave them for the next test.
  ZemSearchModes().clear();
  ZemSetPopupMenuWorkAreaForTests(nullptr);
}

}  // namespace

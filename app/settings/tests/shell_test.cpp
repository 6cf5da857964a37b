// The settings window's shell: opening, retargeting, the title, closing,
// the category table, the sidebar and scrollbar geometry, the device
// resources and the size and DPI messages.
#include <gtest/gtest.h>

#include "app/settings/settings_internal.h"
#include "app/settings/settings.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

using Shell = SettingsTest;

// Counts since the last ZemRecordingReset. Callers include the opening parenthesis so that a
// longer name with the same start is not counted.
int CountCalls(const std::string& prefix) { return static_cast<int>(ZemRecordingCallsStartingWith(prefix).size()); }

TEST_F(Shell, OpeningShowsPageZeroOrKeepsTheOpenPage) {
  ZemSettingsOpen(-1);
  ZemSettingsState& s = ZemSettings();
  ASSERT_NE(s.hwnd, nullptr);
  EXPECT_EQ(s.pageId, 0);
  EXPECT_TRUE(IsWindowVisible(s.hwnd));
  RECT rc;
  GetWindowRect(s.hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 980);
  EXPECT_EQ(rc.bottom - rc.top, 740);
  ZemSetSwitchPage(s.hwnd, 5);
  // KillTimer succeeds only when the timer exists, so this both checks that the page switch set it
  // and removes it. Without the removal, the same check after the next opening would prove
  // nothing.
  ASSERT_TRUE(KillTimer(s.hwnd, 10));
  // -1 asks for no particular page: page 5 stays open here, while a fresh window falls back to
  // page 0.
  ZemSettingsOpen(-1);
  EXPECT_EQ(s.pageId, 5);
  EXPECT_TRUE(KillTimer(s.hwnd, 10)) << "timer 10 is set again";
  ZemSettingsOpen(3);
  EXPECT_EQ(s.pageId, 3);
  // A closed window opened on a page shows that page.
  DestroyWindow(s.hwnd);
  EXPECT_EQ(s.hwnd, nullptr);
  ZemSettingsOpen(12);
  EXPECT_EQ(s.pageId, 12);
}

TEST_F(Shell, OpeningFromASecondWindowRetargetsAndRenamesTheTitle) {
  ZemLanguageTables()[0][L"应用.设置窗口标题"] = L"设置 - %s";
  ZemSettingsOpen(-1);
  ZemSettingsState& s = ZemSettings();
  wchar_t title[80];
  GetWindowTextW(s.hwnd, title, 80);
  EXPECT_STREQ(title, L"设置 - 默认窗口");
  // Cleared first, so that the flags found true below can only come from the second opening.
  for (int i = 0; i < 4; ++i) ZemSettingsReloadFlag(i) = false;
  ZemSearchWindow* second = ZemSearchWindow::Create(false, 1);
  second->name = L"工作";
  ZemSearchWindow::SetCur(second);
  ZemSettingsOpen(-1);
  EXPECT_EQ(ZemSettingsTargetWindow(), second);
  GetWindowTextW(s.hwnd, title, 80);
  EXPECT_STREQ(title, L"设置 - 工作");
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ZemSettingsReloadFlag(i)) << i;
  // The target closes: the next message makes the main window the target.
  second->Remove();
  // The message itself doesn't matter. The procedure checks its target on any message, and this
  // one has no other effect the test looks at.
  SendMessageW(s.hwnd, WM_ERASEBKGND, 0, 0);
  EXPECT_EQ(ZemSettingsRememberedTarget(), main);
}

TEST_F(Shell, EveryMessageRunsWithTheTargetCurrentAndRestoresTheCurrentWindow) {
  ZemSettingsOpen(-1);
  main->zoomTenths = 20;
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  // Changing the current window does not retarget the settings; only opening them again would. The
  // message below must therefore still use the zoom of main.
  ZemSearchWindow::SetCur(other);
  MINMAXINFO info{};
  SendMessageW(ZemSettings().hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  // 520s x 400s with the target's zoom of 2.
  EXPECT_EQ(info.ptMinTrackSize.x, 1040);
  EXPECT_EQ(info.ptMinTrackSize.y, 800);
  EXPECT_EQ(ZemSearchWindow::Cur(), other);
  // A current window that closed meanwhile leaves none current.
  EXPECT_EQ(ZemSwitchCur(main), other);
  other->Remove();
  // The saved pointer now names a removed window, so restoring has to find it among the open
  // windows before making it current.
  ZemRestoreCur(other);
  EXPECT_EQ(ZemSearchWindow::Cur(), nullptr);
}

TEST_F(Shell, TheTitleReplacesOnlyTheFirstPlaceholderAndIsCut) {
  ZemSettingsSetTarget(main);
  // The text is not a printf format: %n, %d, a second %s and a lone percent sign come through as
  // written, and a text without %s is used unchanged.
  struct Case {
    const wchar_t* text;
    std::wstring title;
  } cases[] = {
      {L"设置 - %s", L"设置 - 默认窗口"},
      {L"%n %s %s %d 100%", L"%n 默认窗口 %s %d 100%"},
      {L"没有占位", L"没有占位"},
      {L"%s", L"默认窗口"},
  };
  // Room for 63 characters and the terminator, so the name of 100 characters below is cut to 63.
  wchar_t buffer[64];
  for (const Case& c : cases) {
    ZemLanguageTables()[0][L"应用.设置窗口标题"] = c.text;
    ZemSettingsTitle(buffer);
    EXPECT_EQ(std::wstring(buffer), c.title) << c.text;
  }
  main->name = std::wstring(100, L'名');
  ZemLanguageTables()[0][L"应用.设置窗口标题"] = L"%s";
  ZemSettingsTitle(buffer);
  EXPECT_EQ(std::wstring(buffer), std::wstring(63, L'名'));
}

TEST_F(Shell, ClosingResetsTheStateButKeepsTabGroupAndSidebarScroll) {
  ZemSettingsOpen(-1);
  ZemSettingsState& s = ZemSettings();
  // The fields up to the closing get values that differ from their reset values, or the checks
  // after it would pass without any reset. The first three are the ones that must survive.
  s.tabIndex = 3;
  s.sidebarScrollY = 12;
  s.windowGroupExpanded = false;
  s.hoverWidget = 2001, s.hoverCategory = 4, s.hoverListRow = 2, s.hoverRowButton = true, s.hoverPart = 2;
  s.scrollY = 90, s.recordingHotkey = true, s.rebuildDialog.open = true, s.rebuildDialog.pressedId = 3;
  s.pressedCommand = 312, s.pressedGalleryRow = 2003, s.pressedCategory = 5, s.pressedLink = true;
  s.selectedRules = {{0, 1}}, s.selectionAnchor = {0, 1}, s.armedDelete = {1, 0}, s.contextRow = {0, 0};
  FixtureFillEditBoxes();
  s.excludeEdit.focused = true;
  s.excludeEdit.rect = {1, 2, 3, 4};
  // Destroying the window runs its procedure's clean-up. The reference s stays valid, because the
  // state record is not owned by the window.
  DestroyWindow(s.hwnd);
  EXPECT_EQ(s.hwnd, nullptr);
  EXPECT_EQ(s.renderTarget, nullptr);
  EXPECT_EQ(s.hoverWidget, -1);
  EXPECT_EQ(s.hoverCategory, -1);
  EXPECT_EQ(s.hoverListRow, -1);
  EXPECT_FALSE(s.hoverRowButton);
  EXPECT_EQ(s.hoverPart, 0);
  EXPECT_FLOAT_EQ(s.scrollY, 0);
  EXPECT_FALSE(s.recordingHotkey);
  EXPECT_FALSE(s.rebuildDialog.open);
  EXPECT_EQ(s.rebuildDialog.pressedId, 0);
  EXPECT_EQ(s.pressedCommand, 0);
  EXPECT_EQ(s.pressedGalleryRow, -1);
  EXPECT_EQ(s.pressedCategory, -1);
  EXPECT_FALSE(s.pressedLink);
  EXPECT_TRUE(s.selectedRules.empty());
  EXPECT_FALSE(s.selectionAnchor.Set() || s.armedDelete.Set() || s.contextRow.Set());
  EXPECT_TRUE(ZemCategoryEditBoxes().empty() && ZemAliasEditBoxes().empty() && ZemFavoriteEditBoxes().empty());
  EXPECT_FALSE(s.excludeEdit.focused);
  EXPECT_FLOAT_EQ(s.excludeEdit.rect.right, 0);
  EXPECT_EQ(s.tabIndex, 3);
  EXPECT_FLOAT_EQ(s.sidebarScrollY, 12);
  EXPECT_FALSE(s.windowGroupExpanded);
}

TEST_F(Shell, CategoryNamesAndPagesByName) {
  EXPECT_EQ(ZemSettingsCategoryNames(),
            L"通用/使用说明/窗口/外观/列表/搜索匹配/打开/窗口管理/索引/内容搜索限制/分类与别名/一句话收藏/性能与内存/关于");
  // A page id is not the position in the list: the last of the 14 names has index 13 but page 14.
  // Only the bare visible name matches, not its language key or a longer text.
  struct Case {
    const wchar_t* name;
    bool found;
    int page;
  } cases[] = {{L"通用", true, 0}, {L"窗口设置", false, -1}, {L"关于", true, 14},
               {L"性能与内存", true, 12}, {L"设置分类.通用", false, -1}, {L"", false, -1}};
  for (const Case& c : cases) {
    int page = -1;
    EXPECT_EQ(ZemSettingsPageByName(c.name, &page), c.found) << c.name;
    EXPECT_EQ(page, c.page) << c.name;
  }
}

TEST_F(Shell, SidebarRowsWidthAndContentHeight) {
  MakeWindow(980, 740);
  ZemSettingsState& s = ZemSettings();
  ZemSidebarRow rows[16];
  EXPECT_EQ(ZemSetSidebarRows(rows, 16), 15);
  // Without a text format no name can be measured, so the width is the minimum of 132 at a zoom of
  // 1.
  EXPECT_FLOAT_EQ(ZemSetSidebarWidth(), 132) << "no format yet";
  s.windowGroupExpanded = false;
  main->zoomTenths = 12;
  const float u = 1.2f;
  // Closing the group takes five of the 15 rows away, which brings category 8 up to the fourth
  // place.
  const int n = ZemSetSidebarRows(rows, 16);
  ASSERT_EQ(n, 10);
  // Rows are 36 high below a margin of 14, all scaled: at 1.2, row 3 starts at 16.8 + 129.6 =
  // 146.4.
  for (int k = 0; k < n; ++k) EXPECT_FLOAT_EQ(rows[k].top, 14 * u + k * 36 * u);
  EXPECT_EQ(rows[3].category, 8);
  // Ten rows at 1.2 give 16.8 + 432 + 12 = 460.8. With no rows the margins are dropped too, so the
  // height is 0.
  EXPECT_FLOAT_EQ(ZemSetSidebarContentHeight(n), 14 * u + 10 * 36 * u + 10 * u);
  EXPECT_FLOAT_EQ(ZemSetSidebarContentHeight(0), 0);
  ZemSetCreateDeviceResources(window);
  // The keys themselves are the names here; the widest visible one decides.
  const float w = ZemSetSidebarWidth();
  EXPECT_GE(w, 132 * u);
  EXPECT_LE(w, 240 * u);
  ZemLanguageTables()[0][L"设置分类.关于"] = std::wstring(60, L'长');
  // A name of 60 characters would need more room, but the width stops at 240 x 1.2 = 288.
  EXPECT_FLOAT_EQ(ZemSetSidebarWidth(), 240 * u);
  ZemLanguageTables()[0].clear();
  // Every category needs the short name, since one long key left untranslated would decide the
  // width.
  for (int i = 0; i < kZemSettingsCategoryCount; ++i)
    ZemLanguageTables()[0][ZemSettingsCategories()[i].key] = L"短";
  EXPECT_FLOAT_EQ(ZemSetSidebarWidth(), 132 * u);
}

TEST_F(Shell, ScrollbarsFollowTheirFormula) {
  ZemSettingsState& s = ZemSettings();
  float top = 0, height = 0, range = 0;
  s.contentHeight = 500;
  EXPECT_FALSE(ZemSetPageScrollbar(740, &top, &height, &range));
  s.contentHeight = 740;
  // Content exactly as high as the view needs no bar; only more than that does.
  EXPECT_FALSE(ZemSetPageScrollbar(740, &top, &height, &range));
  s.contentHeight = 2000;
  // The track is 8 shorter than the view, 4 at each end, so a view of 1 has none, however long the
  // content.
  EXPECT_FALSE(ZemSetPageScrollbar(1, &top, &height, &range));
  s.scrollY = 630;
  ASSERT_TRUE(ZemSetPageScrollbar(740, &top, &height, &range));
  // The range is the scrollable distance, 2000 - 740. Scrolled by 630, half of it, the thumb of
  // about 270.8 on the track of 732 starts at about 234.6.
  EXPECT_FLOAT_EQ(range, 1260);
  EXPECT_FLOAT_EQ(height, 740.0f / 2000 * 732);
  EXPECT_FLOAT_EQ(top, (732 - height) * 630 / 1260 + 4);
  s.contentHeight = 200000;
  ASSERT_TRUE(ZemSetPageScrollbar(740, &top, &height, &range));
  // In proportion the thumb would be only about 2.7 high, so the minimum of 24 applies.
  EXPECT_FLOAT_EQ(height, 24);
  // The sidebar: 15 rows are 14 + 540 + 10 high.
  s.sidebarScrollY = 100;
  EXPECT_FALSE(ZemSetSidebarScrollbar(740, &top, &height, &range));
  ASSERT_TRUE(ZemSetSidebarScrollbar(400, &top, &height, &range));
  EXPECT_FLOAT_EQ(range, 564 - 400);
  EXPECT_FLOAT_EQ(top, (392 - height) * 100 / 164 + 4);
}

TEST_F(Shell, DeviceResourcesAreMadeAgainOnlyForANewPaletteOrScale) {
  MakeWindow(980, 740);
  ZemSettingsState& s = ZemSettings();
  ZemSetCreateDeviceResources(window);
  ASSERT_NE(s.renderTarget, nullptr);
  EXPECT_EQ(CountCalls("CreateSolidBrush("), 25);
  EXPECT_EQ(CountCalls("CreateTextFormat("), 7);
  EXPECT_EQ(CountCalls("CreateRoundStroke("), 1);
  // From here the counts are not reset again, so the CreateTarget numbers below add up: 0 for an
  // unchanged state, 1 after the palette change, 2 after the zoom change.
  ZemRecordingReset();
  ZemSetCreateDeviceResources(window);
  EXPECT_EQ(CountCalls("CreateTarget("), 0);
  ++ZemPaletteGeneration;
  ZemSetCreateDeviceResources(window);
  EXPECT_EQ(CountCalls("CreateTarget("), 1);
  EXPECT_EQ(CountCalls("CreateSolidBrush("), 25);
  // The scale in the state record stays at 1; the zoom alone changes the product that the
  // resources were built for.
  main->zoomTenths = 15;
  ZemSetCreateDeviceResources(window);
  EXPECT_EQ(CountCalls("CreateTarget("), 2);
  EXPECT_FLOAT_EQ(s.builtScale, 1.5f);
  // The formats are sized by scale and zoom: 13 x 1.5.
  EXPECT_FLOAT_EQ(ZemActiveOps->GetFontSize(s.fmtLabel), 19.5f);
  const ZemColor bg1 = ZemActiveOps->GetBrushColor(s.brushBg);
  EXPECT_FLOAT_EQ(bg1.a, 1);
  EXPECT_FLOAT_EQ(s.clearColor.a, 1);
  ZemSetReleaseDeviceResources();
  // No palette generation counts as built after a release, and the pointers are null, so nothing
  // can draw with a freed brush or format.
  EXPECT_EQ(s.builtSkinGeneration, -1);
  EXPECT_EQ(s.fmtHint, nullptr);
  EXPECT_EQ(s.brushRose, nullptr);
}

// 144 DPI is 1.5 times the standard 96.
int Dpi144(HWND) { return 144; }

TEST_F(Shell, DpiMessagesChangeTheScaleAndReleaseTheResources) {
  ZemSettingsOpen(-1);
  ZemSettingsState& s = ZemSettings();
  ZemSetCreateDeviceResources(s.hwnd);
  ASSERT_NE(s.renderTarget, nullptr);
  // The rectangle Windows suggests is 980 x 740 times 1.5, and the window has to take that size.
  RECT suggested{10, 20, 10 + 1470, 20 + 1110};
  SendMessageW(s.hwnd, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
  EXPECT_FLOAT_EQ(s.scale, 1.5f);
  EXPECT_EQ(s.renderTarget, nullptr);
  EXPECT_TRUE(s.layoutDirty);
  RECT rc;
  GetWindowRect(s.hwnd, &rc);
  EXPECT_EQ(rc.right - rc.left, 1470);
  // A setting change reads the window's DPI through the seam.
  s.scale = 1;
  // Resources are built again at scale 1, so that the new scale and the release seen below come
  // from the setting change.
  ZemSetCreateDeviceResources(s.hwnd);
  ZemSetSettingsDpiSourceForTests(&Dpi144);
  SendMessageW(s.hwnd, WM_SETTINGCHANGE, 0, 0);
  // The source is a process-wide hook, so it is taken out before later tests can read 144 from it.
  ZemSetSettingsDpiSourceForTests(nullptr);
  EXPECT_FLOAT_EQ(s.scale, 1.5f);
  EXPECT_EQ(s.renderTarget, nullptr);
  // WM_SIZE resizes an existing target and asks for a new layout.
  ZemSetCreateDeviceResources(s.hwnd);
  s.layoutDirty = false;
  ZemRecordingReset();
  // A width of 0 still gives a target 1 pixel wide.
  SendMessageW(s.hwnd, WM_SIZE, 0, MAKELPARAM(0, 300));
  EXPECT_EQ(CountCalls("Resize("), 1);
  EXPECT_EQ(ZemActiveOps->GetPixelSize(s.renderTarget).width, 1u);
  EXPECT_TRUE(s.layoutDirty);
  // The answer 1 tells Windows that the background is dealt with, so it is not erased before the
  // window paints.
  EXPECT_EQ(SendMessageW(s.hwnd, WM_ERASEBKGND, 0, 0), 1);
}

TEST_F(Shell, ParseTypeNumber) {
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {{L" 255 ", 255}, {L"256", 256}, {L"abc", -1}, {L"", -1},    {L"\t0\r\n", 0},
               {L"99999", 99999}, {L"100000", -1}, {L"1 2", -1}, {L"-3", -1}, {L"０", -1}};
  // Blanks, tabs and line ends around the number are dropped, but one inside it, a sign or a
  // full-width digit refuses the text. The limit lies between 99999 and 100000, not at 255, and -1
  // means no number.
  for (const Case& c : cases) EXPECT_EQ(ZemSetParseTypeNumber(c.text), c.value) << c.text;
}

}  // namespace

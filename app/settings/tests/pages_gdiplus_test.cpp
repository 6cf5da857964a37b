// Goldens of the program's settings pages on GDI+ (96 DPI, fonts replaced,
// clock pinned, Chinese texts), with the fake engine, fake account rights
// and three fixture skins.
#include <gtest/gtest.h>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/settings/settings_internal.h"
#include "app/base/win32.h"
#include "app/settings/editors/editors.h"
#include "app/settings/layout/layout.h"
#include "app/settings/pages/pages.h"
#include "app/settings/paint/paint.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Milliseconds, held fixed so that texts built from the time are the same in each run.
int64_t PinnedNow() { return 1'780'000'000'000; }

std::vector<std::wstring> FixtureSkins() { return {L"default", L"夜空", L"薄荷"}; }
// Starts from the default palette, so a skin text names only the colours it changes. The name
// "default" falls through to the unchanged palette.
bool LoadFixtureSkin(const std::wstring& name, ZemPalette* p) {
  ZemDefaultPalette(p);
  if (name == L"夜空")
    return ZemApplySkinText(":root{--bg1:#1c2030;--panel:#262b3d;--border:#3a4058;--text-dim:#a0a8c0;"
                            "--text-faint:#6a7290;--accent:#7aa2ff;}",
                            p);
  if (name == L"薄荷")
    return ZemApplySkinText(":root{--bg1:#eefaf4;--panel:#ffffff;--accent:#1f9d6b;--text-dim:#4a6b5c;}", p);
  return true;
}

class PagesGdiPlus : public SettingsTest {
 protected:
  // A failed ASSERT here skips the test body, but TearDown still runs. The fonts are checked
  // first, because without the replacements no golden could match.
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    SettingsTest::SetUp();
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    // The palette was overwritten directly, so the generation is raised by hand; brushes cached
    // under the old number are then built again.
    ++ZemPaletteGeneration;
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    // Without the language file the pages would show keys instead of texts and each golden would
    // differ, so this stops with a clearer failure.
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    ZemResetConfigForTests();
    ZemProfileAdd(L"默认窗口");
    ZemSetRegisterPage(kFixturePage, nullptr);
    InstallFakePagesEngine();
    ZemSetAccountRightsForTests(&rights);
    ZemSetClockForTests(&PinnedNow);
    // Static because only the address is handed over, and it has to stay valid after SetUp has
    // returned.
    static const ZemSetSkinSource skins{&FixtureSkins, &LoadFixtureSkin};
    ZemSetSkinSourceForTests(&skins);
  }
  void TearDown() override {
    // The drawing resources must go while GDI+ is still running; it is shut down last.
    ZemSetReleaseDeviceResources();
    // The rights object is a member of the fixture, so the global pointer to it is withdrawn
    // before the fixture dies.
    ZemSetAccountRightsForTests(nullptr);
    RemoveFakePagesEngine();
    ZemSetSkinSourceForTests(nullptr);
    ZemSetDropDocumentsForTests();
    ZemSetClockForTests(nullptr);
    SettingsTest::TearDown();
    ZemResetConfigForTests();
    ZemShutdownGdiPlus();
  }
  // Sets the page id directly. ZemSetSwitchPage would reset scroll, hover and selection, which
  // some tests set before calling this. An empty image comes back when the target has no pixels.
  ZemImage Page(int page, int width = 980, int height = 740) {
    ZemSettings().pageId = page;
    ZemSettings().layoutDirty = true;
    ZemSetClientSizeForTests(true, static_cast<float>(width), static_cast<float>(height));
    // Keeps a window the test has made itself, for example to give a field the focus beforehand.
    if (!window) MakeWindow(width, height);
    ZemSetPaint(window);
    ZemSetPaint(window);  // documents laid out for the real width
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(ZemSettings().renderTarget, &w, &h);
    ZemImage img;
    if (!p) return img;
    img.width = w, img.height = h;
    // Forces the alpha byte to opaque, so that only colours are compared: 0x00ffffff becomes
    // 0xffffffff.
    for (int i = 0; i < w * h; ++i) img.pixels.push_back(p[i] | 0xff000000u);
    return img;
  }
  AccountRightsFake rights;
};

TEST_F(PagesGdiPlus, GeneralPage) {
  ZemGlobals().doubleCtrlTarget = L"工作";
  ZemGlobals().urlProtocol = true;
  EXPECT_TRUE(ZemMatchesGolden(Page(0), "settings-page-general-gdiplus"));
}

TEST_F(PagesGdiPlus, GuidePageFirstAndLastTab) {
  ZemSettings().tabIndex = 0;
  EXPECT_TRUE(ZemMatchesGolden(Page(1), "settings-page-guide-0-gdiplus"));
  // Drops the first picture's target and window. With the handle null, Page makes both anew and
  // the second tab does not depend on the first.
  ZemSetReleaseDeviceResources();
  DestroyWindow(window);
  window = nullptr;
  ZemSettings().tabIndex = 5;
  EXPECT_TRUE(ZemMatchesGolden(Page(1), "settings-page-guide-5-gdiplus"));
}

TEST_F(PagesGdiPlus, WindowPageWithAHotKeyThatFailedToRegister) {
  // A key that is set but not registered makes the row show its warning; these two values read as
  // Ctrl + K.
  main->hotKeyModifiers = 2;
  main->hotKeyVirtualKey = 'K';
  main->hotKeyRegistered = false;
  main->appearPosition = 4;
  EXPECT_TRUE(ZemMatchesGolden(Page(2), "settings-page-window-gdiplus"));
}

TEST_F(PagesGdiPlus, AppearancePageWithThreeSkins) {
  main->skin = L"夜空";
  EXPECT_TRUE(ZemMatchesGolden(Page(3), "settings-page-appearance-gdiplus"));
}

TEST_F(PagesGdiPlus, ListPage) {
  main->timeDisplay = 0;
  EXPECT_TRUE(ZemMatchesGolden(Page(4), "settings-page-list-gdiplus"));
}

TEST_F(PagesGdiPlus, ListPageAt150Percent) {
  // The client area grows with the scale, 980 x 1.5 = 1470 and 740 x 1.5 = 1110, so the page has
  // the same room as at 100 percent.
  ZemSettings().scale = 1.5f;
  EXPECT_TRUE(ZemMatchesGolden(Page(4, 1470, 1110), "settings-page-list-150-gdiplus"));
}

TEST_F(PagesGdiPlus, MatchingPageWithThreeScopeEntries) {
  main->scopeEnabled = true;
  main->scopeList = {{L"D:\\工作\\报告", true}, {L"E:\\照片", false}, {L"C:\\Users\\me\\Documents", true}};
  ZemSettings().scrollY = 520;
  EXPECT_TRUE(ZemMatchesGolden(Page(5), "settings-page-matching-gdiplus"));
}

TEST_F(PagesGdiPlus, OpeningPage) { EXPECT_TRUE(ZemMatchesGolden(Page(6), "settings-page-opening-gdiplus")); }

TEST_F(PagesGdiPlus, MemoryPageGrantedNotYetInEffect) {
  // State 2 shows the switch on together with the warning.
  rights.state = 2;
  EXPECT_TRUE(ZemMatchesGolden(Page(12), "settings-page-memory-gdiplus"));
}

TEST_F(PagesGdiPlus, AboutPage) { EXPECT_TRUE(ZemMatchesGolden(Page(14), "settings-page-about-gdiplus")); }

TEST_F(PagesGdiPlus, ProfilesPageWithFourProfiles) {
  // SetUp has added the default profile at index 0, so these become 1 to 3 and the hot key below
  // goes to the one at index 2. The last has an empty name.
  ZemProfileAdd(L"旧的名字");
  ZemProfileAdd(L"工作");
  ZemProfileAdd(L"");
  ZemProfileAt(2)->hotKeyModifiers = 3;
  ZemProfileAt(2)->hotKeyVirtualKey = 'W';
  MakeWindow(980, 740);
  main->hwnd = window;
  ZemSearchWindow* open = ZemSearchWindow::Create(false, 1);
  open->name = L"报告窗口";
  open->hwnd = window;
  EXPECT_TRUE(ZemMatchesGolden(Page(7), "settings-page-profiles-gdiplus"));
  // Both search windows only borrowed the fixture's window, so the handle is taken out again
  // before teardown.
  open->hwnd = main->hwnd = nullptr;
}

TEST_F(PagesGdiPlus, IndexPageWithTwoExcludedFoldersAndTheFieldFocused) {
  // In the raw string the doubled backslashes stay doubled, which JSON reads as one each.
  FakeEngine().excludedJson = R"(["D:\\临时","E:\\缓存\\浏览器"])";
  ZemSettingsState& s = ZemSettings();
  s.excludeEdit.SetText(L"C:\\Windows\\Temp", false);
  MakeWindow(980, 740);
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  // Holds the caret in its visible phase, so that the picture does not depend on the blinking.
  s.excludeEdit.caretState.phaseOn = true;
  s.excludeEdit.caretState.windowFocused = true;
  EXPECT_TRUE(ZemMatchesGolden(Page(8), "settings-page-index-gdiplus"));
}

TEST_F(PagesGdiPlus, ReadLimitsPageChipsSelectedArmedAndTooltip) {
  ZemReadRules() = ZemFileReadRuleSet{};
  ZemReadRules().allow = {{L"*.txt", L"", 0}, {L"*.md", L"笔记", 0}, {L"D:\\代码\\*", L"", 20}, {L"*.log", L"", 0},
                          {L"*.csv", L"表格", 5}};
  ZemReadRules().block = {{L"*.iso", L"", 0}};
  ZemSettingsState& s = ZemSettings();
  // The pairs are list and index, with list 0 the allow list: the selected chip is *.md, and the
  // armed delete and the tooltip belong to *.log.
  s.selectedRules = {{0, 1}};
  s.selectionAnchor = {0, 1};
  s.armedDelete = {0, 3};
  s.hoverWidget = 2 * 1000 + 1;
  s.hoverListRow = 3;
  s.hoverRowButton = true;
  s.tooltipRow = {0, 3};
  s.tooltipShown = true;
  EXPECT_TRUE(ZemMatchesGolden(Page(9), "settings-page-read-limits-gdiplus"));
}

TEST_F(PagesGdiPlus, TablesPageWithCategoriesAndAliases) {
  // The boxes are one flat list read in groups: nine texts are three categories of three fields,
  // and the four below are two aliases of two.
  FillEditBoxes(ZemCategoryEditBoxes(), {L"文档", L"3", L"DOC,DOCX,PDF", L"图片", L"4", L"PNG,JPG", L"其他", L"255", L""});
  FillEditBoxes(ZemAliasEditBoxes(), {L"D:\\工作\\报告", L"报告", L"E:\\照片", L"照片"});
  EXPECT_TRUE(ZemMatchesGolden(Page(10, 980, 900), "settings-page-tables-gdiplus"));
}

TEST_F(PagesGdiPlus, FavoritesPageWithTwoFavourites) {
  // Three texts to a favourite; the middle one of the second is empty.
  FillEditBoxes(ZemFavoriteEditBoxes(), {L"同类文件", L"文件", L"{父目录} 里的 {扩展名}", L"本周修改", L"", L"本周修改的文件"});
  EXPECT_TRUE(ZemMatchesGolden(Page(11), "settings-page-favorites-gdiplus"));
}

TEST_F(PagesGdiPlus, RebuildDialogWithTheFakeDrivesAndItsHint) {
  ZemSetSystemDrivesForTests(&FakeSystemDrives);
  ZemRebuildDialogOpen();
  // With no drive checked the start is refused, and the refusal is what brings up the hint.
  for (ZemRebuildDrive& d : ZemSettings().rebuildDialog.drives) d.checked = false;
  ZemRebuildDialogStart(nullptr);  // refused: the hint
  ZemSettings().rebuildDialog.hoveredId = 3;
  EXPECT_TRUE(ZemMatchesGolden(Page(8), "settings-rebuild-dialog-gdiplus"));
  ZemSetSystemDrivesForTests(nullptr);
}

}  // namespace

// Goldens of the program's settings pages on GDI+ (96 DPI, fonts replaced,
// clock pinned, Chinese texts), with the fake engine, fake account rights
// and three fixture skins.
#include <gtest/gtest.h>

#include "app/config/config_model.h"
#include "app/settings/layout/layout.h"
#include "app/settings/pages/pages.h"
#include "app/settings/paint/paint.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

int64_t PinnedNow() { return 1'780'000'000'000; }

std::vector<std::wstring> FixtureSkins() { return {L"default", L"夜空", L"薄荷"}; }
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
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    SettingsTest::SetUp();
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ++ZemPaletteGeneration;
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    ZemResetConfigForTests();
    ZemProfileAdd(L"默认窗口");
    ZemSetRegisterPage(kFixturePage, nullptr);
    InstallFakePagesEngine();
    ZemSetAccountRightsForTests(&rights);
    ZemSetClockForTests(&PinnedNow);
    static const ZemSetSkinSource skins{&FixtureSkins, &LoadFixtureSkin};
    ZemSetSkinSourceForTests(&skins);
  }
  void TearDown() override {
    ZemSetReleaseDeviceResources();
    ZemSetAccountRightsForTests(nullptr);
    RemoveFakePagesEngine();
    ZemSetSkinSourceForTests(nullptr);
    ZemSetDropDocumentsForTests();
    ZemSetClockForTests(nullptr);
    SettingsTest::TearDown();
    ZemResetConfigForTests();
    ZemShutdownGdiPlus();
  }
  ZemImage Page(int page, int width = 980, int height = 740) {
    ZemSettings().pageId = page;
    ZemSettings().layoutDirty = true;
    ZemSetClientSizeForTests(true, static_cast<float>(width), static_cast<float>(height));
    MakeWindow(width, height);
    ZemSetPaint(window);
    ZemSetPaint(window);  // documents laid out for the real width
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(ZemSettings().renderTarget, &w, &h);
    ZemImage img;
    if (!p) return img;
    img.width = w, img.height = h;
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
  ZemSetReleaseDeviceResources();
  ZemSettings().tabIndex = 5;
  EXPECT_TRUE(ZemMatchesGolden(Page(1), "settings-page-guide-5-gdiplus"));
}

TEST_F(PagesGdiPlus, WindowPageWithAHotKeyThatFailedToRegister) {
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
  rights.state = 2;
  EXPECT_TRUE(ZemMatchesGolden(Page(12), "settings-page-memory-gdiplus"));
}

TEST_F(PagesGdiPlus, AboutPage) { EXPECT_TRUE(ZemMatchesGolden(Page(14), "settings-page-about-gdiplus")); }

}  // namespace

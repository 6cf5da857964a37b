// Goldens of the settings window on GDI+ (96 DPI, fonts replaced): the
// fixture page whole at 100 % and at 150 % scrolled with the group closed,
// crops of hot controls, the chip tooltip above and below a chip, and the
// focused text field with its caret.
#include <gtest/gtest.h>

#include "app/settings/paint/paint.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

class SettingsGdiPlus : public SettingsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    SettingsTest::SetUp();
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ++ZemPaletteGeneration;
    // The program's Chinese texts, copied beside the executable by the build.
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    ZemSettings().pageId = kFixturePage;
    FixtureFillEditBoxes();
  }
  void TearDown() override {
    ZemSetReleaseDeviceResources();
    SettingsTest::TearDown();
    ZemShutdownGdiPlus();
  }
  void Open(int width, int height) {
    // The client size given, whatever the screen lets the window be.
    ZemSetClientSizeForTests(true, static_cast<float>(width), static_cast<float>(height));
    MakeWindow(width, height);
    ZemSetPaint(window);
    ASSERT_NE(ZemSettings().renderTarget, nullptr);
  }
  // A frame; the part {x, y, w, h} of it (the whole frame when w is 0).
  ZemImage Shot(int x = 0, int y = 0, int w = 0, int h = 0) {
    ZemSetPaint(window);
    int width = 0, height = 0;
    const uint32_t* p = ZemGdiSurfacePixels(ZemSettings().renderTarget, &width, &height);
    ZemImage img;
    if (!p) return img;
    if (w == 0) x = 0, y = 0, w = width, h = height;
    img.width = w, img.height = h;
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) img.pixels.push_back(p[static_cast<size_t>(row) * width + col] | 0xff000000u);
    return img;
  }
  void Hover(FixtureRow row, int part, int listRow = -1) {
    int card = 0, index = 0;
    FixtureRowAt(row, &card, &index);
    ZemSettings().hoverWidget = card * 1000 + index;
    ZemSettings().hoverPart = part;
    ZemSettings().hoverListRow = listRow;
  }
  // The crop around a row: the page band, the row's height and 8 px either side.
  ZemImage RowShot(FixtureRow row) {
    const ZemSetRow& r = FixtureRowOf(row);
    const float left = ZemSetSidebarWidth();
    const int top = static_cast<int>(r.y - ZemSettings().scrollY) - 8;
    return Shot(static_cast<int>(left), top, 980 - static_cast<int>(left), static_cast<int>(r.height) + 16);
  }
};

TEST_F(SettingsGdiPlus, FixturePage) {
  Open(980, 740);
  EXPECT_TRUE(ZemMatchesGolden(Shot(), "settings-fixture-gdiplus"));
}

TEST_F(SettingsGdiPlus, FixturePageAt150PercentScrolledWithTheGroupClosed) {
  ZemSettings().scale = 1.5f;
  ZemSettings().windowGroupExpanded = false;
  Open(1470, 1110);
  ZemSettings().scrollY = 400;
  EXPECT_TRUE(ZemMatchesGolden(Shot(), "settings-fixture-150-gdiplus"));
}

TEST_F(SettingsGdiPlus, HotControls) {
  Open(980, 740);
  Hover(kRowDropdown, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowDropdown), "settings-hot-dropdown-gdiplus"));
  Hover(kRowDanger, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowDanger), "settings-hot-danger-gdiplus"));
  Hover(kRowSwitch, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowSwitch), "settings-hot-switch-gdiplus"));
}

TEST_F(SettingsGdiPlus, ChipTooltipAboveAChip) {
  Open(980, 740);
  ZemSettingsState& s = ZemSettings();
  Hover(kRowChips, 0, 1);
  s.tooltipRow = {0, 1};
  s.tooltipShown = true;
  s.scrollY = FixtureRowOf(kRowChips).y - 300;
  EXPECT_TRUE(ZemMatchesGolden(Shot(static_cast<int>(ZemSetSidebarWidth()), 220, 600, 140),
                               "settings-tooltip-above-gdiplus"));
}

TEST_F(SettingsGdiPlus, ChipTooltipBelowAChipNearTheTop) {
  // A low window, so that the page scrolls far enough to bring the chips to the top.
  Open(980, 300);
  ZemSettingsState& s = ZemSettings();
  Hover(kRowChips, 0, 1);
  s.tooltipRow = {0, 1};
  s.tooltipShown = true;
  s.scrollY = FixtureRowOf(kRowChips).y - 4;
  EXPECT_TRUE(ZemMatchesGolden(Shot(static_cast<int>(ZemSetSidebarWidth()), 0, 600, 120),
                               "settings-tooltip-below-gdiplus"));
}

TEST_F(SettingsGdiPlus, FocusedTextFieldWithItsCaret) {
  Open(980, 740);
  ZemSettingsState& s = ZemSettings();
  s.excludeEdit.SetText(L"D:\\临时文件", false);
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  s.excludeEdit.caretState.phaseOn = true;
  s.excludeEdit.caretState.windowFocused = true;
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowTextField), "settings-text-field-gdiplus"));
}

}  // namespace

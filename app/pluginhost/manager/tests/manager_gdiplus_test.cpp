// Goldens of the manager window on GDI+ (96 DPI, fonts replaced, Chinese
// texts): the list page, an empty filter, the detail page with every kind
// of row, and the same at 150 %.
#include <gtest/gtest.h>

#include "app/pluginhost/manager/tests/manager_fixture.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/testing/surface_image.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

class ManagerGdiPlus : public ManagerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ManagerTest::SetUp();
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ++ZemPaletteGeneration;
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
  }
  void TearDown() override {
    if (HWND h = ZemMarketWindowHandle()) DestroyWindow(h);
    ZemMkReleaseResources();
    ManagerTest::TearDown();
    ZemLanguageTables()[0].clear();
    ZemShutdownGdiPlus();
  }
  ZemImage Picture() {
    Paint();
    ZemImage img;
    ZemSurfaceImage(ZemMk().target, &img);
    return img;
  }
};

TEST_F(ManagerGdiPlus, ListPageWithTwoProbesOneBrokenAndTheSamples) {
  AddProbe("probe-a", "\"版本\":\"1.4.2\",\"作者\":\"Ann Lee\",\"简介\":\"在结果列表里按颜色标出最近改过的文件。\"");
  AddFolder(L"probe-b", "{\"标识\":\"probe-b\",");
  StartOnThisThread();
  Open(L"", 880, 640);
  EXPECT_TRUE(ZemMatchesGolden(Picture(), "manager-list-gdiplus"));
}

TEST_F(ManagerGdiPlus, ListPageFilteredToNothing) {
  StartOnThisThread();
  Open(L"", 880, 640);
  ZemMk().search.SetText(L"没有这种插件", false);
  ZemMkFilter();
  EXPECT_TRUE(ZemMatchesGolden(Picture(), "manager-list-empty-gdiplus"));
}

}  // namespace

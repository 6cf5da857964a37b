// Goldens of the list's context menus on the GDI+ back end, in the program's
// Chinese texts: the file menu of one row, the file menu of several rows
// with the favourites submenu open, and the group menu of an aggregate.
#include <gtest/gtest.h>

#include "app/config/sentence_data.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/testing/screenshot.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/tests/fake_result.h"
#include "app/testing/surface_image.h"
#include "app/views/tests/views_fixture.h"

// Each test opens a context menu through the list's own calls, paints it at once and compares the
// drawn surface with a stored picture. SetUp builds what the drawing needs, from GDI+, palette and
// text formats to Chinese texts, a window that is never shown and a fake result of six rows, and
// TearDown takes it down again. The window and its resources stand at file level because the draw
// source is a plain function that can capture nothing.
void ZemSetEngine(zem_engine* engine);

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

class MenusGdiPlus : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The goldens contain text, so missing fonts stop the test here instead of showing up as a
    // picture that differs.
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ZemSetDrawWindowSource(&Source);
    ZemCreateTextFormats();
    // Each language slot gets the Chinese file, so the texts do not depend on which language is
    // current.
    for (int l = 0; l < kZemLanguageCount; ++l)
      ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[l]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemMenusGolden";
    // The class stays registered for the whole process, so from the second test on this call fails
    // without effect; the window's creation is what gets asserted.
    RegisterClassW(&wc);
    g_hwnd = CreateWindowExW(0, L"ZemMenusGolden", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_hwnd, nullptr);
    // Static, so that the pointer handed over stays valid after SetUp returns.
    static RECT area{0, 0, 1000, 700};
    ZemSetPopupMenuWorkAreaForTests(&area);
    CreateDirectoryW(Path(L"Config").c_str(), nullptr);
    ZemResetSentenceDataForTests();
    w_->hwnd = g_hwnd;
    w_->view = kZemViewList;
    fake_ = FakeResult::Rows(6);
    // Names are keyed by file id. Row r has the id 100 + r, so these two belong to rows 0 and 1.
    fake_.names[100] = "季度报表.xlsx";
    fake_.names[101] = "客户报告.docx";
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 6;
    for (int i = 0; i < 6; ++i) Fakes().paths[100 + i] = L"C:\\报告\\f" + std::to_wstring(i) + L".txt";
  }
  void TearDown() override {
    // The menu closes first, while the window, the text formats and GDI+ still exist.
    ZemPopupMenuClose();
    ZemSetPopupMenuWorkAreaForTests(nullptr);
    ZemResetSentenceDataForTests();
    ZemSetEngine(nullptr);
    w_->hwnd = nullptr;
    for (int l = 0; l < kZemLanguageCount; ++l) ZemLanguageTables()[l].clear();
    DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    ZemShutdownGdiPlus();
    ViewsTest::TearDown();
  }
  // The open menu's picture against its golden.
  bool Matches(const char* name) {
    if (!ZemPopupMenuWindow()) return false;
    // RDW_UPDATENOW paints before the call returns, so the surface read below holds the menu's
    // current state.
    RedrawWindow(ZemPopupMenuWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ZemImage img;
    return ZemSurfaceImage(ZemPopupMenuViewForTests().target, &img) && ZemMatchesGolden(img, name);
  }
  FakeResult fake_;
};

TEST_F(MenusGdiPlus, FileMenuOfOneRow) {
  ZemSelectSingle(0);
  ZemFileContextMenu(20, 20, 0);
  EXPECT_TRUE(Matches("file-menu-one-row-gdiplus"));
}

TEST_F(MenusGdiPlus, FileMenuOfSeveralRowsWithTheFavouritesOpen) {
  // An enabled sentence, one that needs a single row, and one for folders only.
  ASSERT_TRUE(ZemReplaceFavorites({{L"同类文件", L"", L"*.docx"},
                                   {L"同名文件", L"", L"{文件名}"},
                                   {L"文件夹里的大文件", L"文件夹", L"{路径} 大于10MB"}}));
  ZemSelectRange(0, 2);
  ZemFileContextMenu(20, 20, 0);
  ASSERT_NE(ZemPopupMenuWindow(), nullptr);
  ZemPopupMenuKey(VK_UP, false);  // the last item: the favourites
  ZemPopupMenuKey(VK_RIGHT, false);
  // Without an open submenu the golden would compare the wrong picture, so the test stops here.
  ASSERT_GE(ZemPopupMenuViewForTests().openSubmenu, 0);
  EXPECT_TRUE(Matches("file-menu-several-rows-favourites-gdiplus"));
}

TEST_F(MenusGdiPlus, GroupMenu) {
  FakeResult::Group g;
  g.key = "pdf";
  g.members = {100, 101};
  // The count is set apart from the two members above and need not equal their number.
  g.countValue = 1234;
  fake_.groups = {g};
  fake_.InstallAggregate();
  ZemAggregateRefresh();
  ZemFileContextMenu(20, 20, 0);
  EXPECT_TRUE(Matches("group-menu-gdiplus"));
}

}  // namespace

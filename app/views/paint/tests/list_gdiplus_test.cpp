// Goldens of the result list on the GDI+ back end: the list view with a
// selection, a cut row, the rubber band, a moving column and the horizontal
// thumb; the large icon view with captions; the empty state of an SQL search
// in a category.
#include "app/shell/bridge/submission.h"
#include "app/shell/localisation.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/paint/list_paint.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

const std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
    {L"名称", L"Name"},
    {L"列.名称", L"Name"},
    {L"列.别名", L"Alias"},
    {L"列.文件夹", L"Folder"},
    {L"列.评分", L"Rating"},
    {L"列.大小", L"Size"},
    {L"列.修改时间", L"Modified"},
    {L"列表.空态未找到", L"No matching files"},
    {L"列表.空态无匹配模式分类", L"Nothing in {1} with the {0} mode"},
    {L"列表.空态切换分类", L"Try the category \"All\""},
};

class ListGdiPlus : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l][key] = text;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemListGolden";
    RegisterClassW(&wc);
    g_hwnd = CreateWindowExW(0, L"ZemListGolden", L"", WS_POPUP, 0, 0, 760, 420, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_hwnd, nullptr);
    ZemSetDrawWindowSource(&Source);
    ZemCreateDeviceResources();
    ASSERT_NE(g_res.drawingSurface, nullptr);
    SetListArea(0, 28, 760, 420);
    fake_ = FakeResult::Rows(30);
    const char* names[] = {"季度报表.xlsx", "客户报告.docx", "财务报告.pptx", "产品路线图.pdf", "采购清单.txt",
                           "技术报告_2024年第一季度最终版.docx"};
    for (int i = 0; i < 30; ++i) fake_.names[100 + i] = names[i % 6];
    fake_.iconBytes.clear();
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 30;
    w_->hwnd = g_hwnd;
    ZemListPressState() = ZemListPress();
  }
  void TearDown() override {
    ZemListPressState() = ZemListPress();
    ZemSetEngine(nullptr);
    w_->hwnd = nullptr;
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l].erase(key);
    ZemShutdownGdiPlus();
    ViewsTest::TearDown();
  }
  bool Matches(const char* name) {
    ZemRenderTarget* t = g_res.drawingSurface;
    ZemActiveOps->BeginDraw(t);
    ZemListPaint();
    ZemActiveOps->EndDraw(t);
    int width = 0, height = 0;
    const uint32_t* p = ZemGdiSurfacePixels(t, &width, &height);
    if (!p) return false;
    ZemImage img;
    img.width = width;
    img.height = height;
    img.pixels.assign(p, p + static_cast<size_t>(width) * height);
    for (uint32_t& px : img.pixels) px |= 0xff000000u;
    return ZemMatchesGolden(img, name);
  }
  FakeResult fake_;
};

TEST_F(ListGdiPlus, ListViewWithItsOverlays) {
  w_->view = kZemViewList;
  for (int i = 0; i < w_->listColumns.count; ++i) w_->listColumns.columns[i].stretch = false;
  w_->listColumns.columns[3].width = 260;  // the folder column: the columns overflow sideways
  ZemSelectToggle(1);
  ZemSelectToggle(2);
  Fakes().cutRowSet = {2, 4};
  w_->listView.boxArmed = w_->listView.boxMoved = true;
  const float box[4] = {300, 200, 520, 290};
  std::copy(box, box + 4, w_->listView.boxRect);
  ZemListPress& p = ZemListPressState();
  p.headerPressed = p.headerDragging = true;
  p.dragSource = 1;
  p.dropTarget = 4;
  p.dragStartX = 200;
  p.dragX = 290;
  EXPECT_TRUE(Matches("list-view-overlays-gdiplus"));
}

TEST_F(ListGdiPlus, LargeIconsWithCaptions) {
  w_->view = kZemViewLarge;
  ZemSelectToggle(3);
  EXPECT_TRUE(Matches("list-large-icons-gdiplus"));
}

TEST_F(ListGdiPlus, EmptyStateOfAnSqlSearchInACategory) {
  fake_ = FakeResult::Rows(0);
  fake_.Install();
  w_->rowCount = 0;
  w_->view = kZemViewDetails;
  w_->boxText = L"SELECT * FROM alltable WHERE Size > 1";
  w_->searchMode = 2;
  ZemFilterNames() = {L"全部", L"图片"};
  w_->selectedFilter = 1;
  EXPECT_TRUE(Matches("list-empty-sql-category-gdiplus"));
  ZemFilterNames().clear();
}

}  // namespace

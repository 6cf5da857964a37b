// Golden of the header's column menu on the GDI+ back end: the list set,
// the created-time column disabled because the engine does not store it.
#include <gtest/gtest.h>

#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/fake_neighbours.h"
#include "app/testing/surface_image.h"
#include "app/views/views.h"

void ZemSetEngine(zem_engine* engine);
void ZemSetUiThreadId(unsigned long id);

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}

const std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
    {L"列.列显示菜单标题", L"Columns"}, {L"名称", L"Name"},          {L"列.别名", L"Alias"},
    {L"列.文件夹", L"Folder"},          {L"列.评分", L"Rating"},      {L"列.大小", L"Size"},
    {L"列.修改时间", L"Modified"},      {L"列.创建时间", L"Created"}, {L"列.访问时间", L"Accessed"},
    {L"列.文件属性", L"Attributes"},
};

TEST(ColumnsGdiPlus, ColumnMenuOfTheListSet) {
  ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
  ASSERT_TRUE(ZemInitGdiPlus());
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemSetDrawWindowSource(&Source);
  ZemCreateTextFormats();
  for (int l = 0; l < kZemLanguageCount; ++l)
    for (const auto& [key, text] : kTexts) ZemLanguageTables()[l][key] = text;

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemViewsGolden";
  RegisterClassW(&wc);
  g_hwnd = CreateWindowExW(0, L"ZemViewsGolden", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(g_hwnd, nullptr);
  RECT area{0, 0, 1000, 700};
  ZemSetPopupMenuWorkAreaForTests(&area);

  ZemResetWindowsForTests();
  ZemSetUiThreadId(GetCurrentThreadId());
  FakesReset();
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  w->hwnd = g_hwnd;
  w->view = kZemViewList;
  w->listColumns.columns[8].shown = true;  // accessed time visible
  FakeResult fake = FakeResult::Rows(3);
  fake.disabledFields = {"创建时间"};
  fake.Install();
  ZemSetEngine(FakeResult::Engine());

  ZemListColumnMenu(20, 20);
  ASSERT_NE(ZemPopupMenuWindow(), nullptr);
  RedrawWindow(ZemPopupMenuWindow(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ZemImage img;
  ASSERT_TRUE(ZemSurfaceImage(ZemPopupMenuViewForTests().target, &img));
  EXPECT_TRUE(ZemMatchesGolden(img, "column-menu-gdiplus"));

  ZemPopupMenuClose();
  ZemSetPopupMenuWorkAreaForTests(nullptr);
  ZemSetEngine(nullptr);
  ZemSetViewsEngine(nullptr);
  w->hwnd = nullptr;
  ZemResetWindowsForTests();
  DestroyWindow(g_hwnd);
  g_hwnd = nullptr;
  ZemFreeTextFormats();
  ZemSetDrawWindowSource(nullptr);
  ZemShutdownGdiPlus();
}

}  // namespace

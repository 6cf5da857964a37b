// Goldens of the controls on the GDI+ back end: edit boxes, four notices and
// a popup menu with its parts. Drawn into hidden windows' back buffers.
#include <gtest/gtest.h>

#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Draws real controls through the GDI+ back end and compares the resulting pixels with stored
// golden images. The fixture starts GDI+, the palette and the text formats, then registers a
// callback through which drawing code finds the window and its device resources. A test creates
// its window into the shared handle, draws into a target or lets the menu paint itself, and copies
// the back buffer out only after drawing has ended. Teardown closes the menu before destroying its
// owner window, and frees the text formats before GDI+ shuts down.
HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
// Reads g_hwnd when called, so SetUp can register it before the test has created its window.
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  return true;
}
double g_now = 50;

class ControlsGdiPlus : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here skips the test body, but googletest still runs TearDown, which
    // therefore has to cope with a null g_hwnd. Other fonts would change the glyph shapes and so
    // every golden with text.
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ZemSetDrawWindowSource(&Source);
    ZemCreateTextFormats();
  }
  void TearDown() override {
    ZemPopupMenuClose();
    ZemSetPopupMenuWorkAreaForTests(nullptr);
    // The window is destroyed here and not in the tests, because a failed ASSERT leaves a test
    // body early.
    if (g_hwnd) DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    ZemShutdownGdiPlus();
  }
  // Registers the class on each call; once it exists, RegisterClassW fails harmlessly and the
  // existing class is used. WS_POPUP without WS_VISIBLE gives a hidden window with no frame, so
  // its client area is exactly w by h. Returns null on failure, which callers assert on.
  HWND Window(int w, int h) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemControlsGolden";
    RegisterClassW(&wc);
    g_hwnd = CreateWindowExW(0, L"ZemControlsGolden", L"", WS_POPUP, 0, 0, w, h, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    return g_hwnd;
  }
  // Keeps each brush in the list so that the test can release them together, before the target
  // they were made on.
  ZemBrush* Brush(ZemRenderTarget* t, const ZemColor& c) {
    ZemBrush* b = nullptr;
    ZemActiveOps->CreateSolidBrush(t, &c, &b);
    brushes.push_back(b);
    return b;
  }
  static bool Pixels(ZemRenderTarget* t, ZemImage* img) {
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(t, &w, &h);
    if (!p) return false;
    img->width = w, img->height = h;
    img->pixels.assign(p, p + static_cast<size_t>(w) * h);
    // Forces full opacity, turning 0x00123456 into 0xff123456, so that whatever the back buffer
    // holds in its alpha byte cannot affect the comparison.
    for (uint32_t& px : img->pixels) px |= 0xff000000u;
    return true;
  }
  std::vector<ZemBrush*> brushes;
};

TEST_F(ControlsGdiPlus, EditBoxes) {
  ASSERT_NE(Window(360, 170), nullptr);
  ZemRenderTarget* t = nullptr;
  ZemActiveOps->CreateTarget(g_hwnd, 360, 170, &t);
  ASSERT_NE(t, nullptr);
  const ZemPalette& p = ZemCurrentPalette;
  ZemBrush* text = Brush(t, p[kZemText]);
  ZemBrush* sel = Brush(t, p[kZemHlBg]);
  ZemBrush* caret = Brush(t, p[kZemAccent]);
  ZemBrush* faint = Brush(t, p[kZemTextFaint]);
  ZemBrush* panel = Brush(t, p[kZemPanel]);
  ZemActiveOps->BeginDraw(t);
  ZemActiveOps->Clear(t, &p[kZemBg1]);
  const ZemRect r1{10, 10, 350, 40}, r2{10, 50, 350, 120}, r3{10, 130, 350, 160};
  for (const ZemRect& r : {r1, r2, r3}) ZemActiveOps->FillRect(t, &r, panel);
  ZemEditBox single;
  single.SetText(L"报告 report.txt", false);
  single.anchor = 3;
  // Units 3 to 8 are "report": the two wide characters and the space take 0 to 2, and the caret
  // stands before the dot.
  single.caret = 9;
  single.Draw(t, r1, ZemFmtSearchBox, text, sel, caret, nullptr, nullptr, true, nullptr, nullptr);
  ZemEditBox multi;
  multi.multiLine = true;
  std::wstring lines;
  for (int i = 1; i <= 6; ++i) lines += L"第" + std::to_wstring(i) + L"行 line " + std::to_wstring(i) + L"\n";
  multi.SetText(lines, false);
  multi.anchor = 2;
  // Each line has 11 units with its line break, so 18 is unit 7 of the second line. The selection
  // starts inside the first line and crosses the break.
  multi.caret = 18;
  multi.Draw(t, r2, ZemFmtText, text, sel, caret, nullptr, nullptr, true, faint, caret);
  ZemEditBox empty;
  empty.Draw(t, r3, ZemFmtSearchBox, text, sel, caret, L"搜索文件 search", faint, false, nullptr, nullptr);
  ZemActiveOps->EndDraw(t);
  ZemImage img;
  ASSERT_TRUE(Pixels(t, &img));
  EXPECT_TRUE(ZemMatchesGolden(img, "edit-boxes-gdiplus"));
  for (ZemBrush* b : brushes) ZemReleaseBrush(b);
  ZemReleaseTarget(t);
}

TEST_F(ControlsGdiPlus, FourNotices) {
  ASSERT_NE(Window(520, 340), nullptr);
  ZemNoticeHooks hooks;
  hooks.now = [] { return g_now; };
  hooks.invalidate = [](HWND, const int32_t*) {};
  // The test window is never shown, and a notice for a hidden window would go to a toast instead
  // of the card list.
  hooks.hidden = [](HWND) { return false; };
  ZemSetNoticeHooksForTests(hooks);
  g_now = 50;
  ZemShowNotice(g_hwnd, L"已复制 Copied to the clipboard", 1, 1);
  ZemShowNotice(g_hwnd, L"Index saved 索引已保存", 0, 1);
  ZemShowNotice(g_hwnd, L"A longer warning that needs two lines of text in its card 需要两行", 2, 1);
  ZemShowNotice(g_hwnd, L"错误: could not open the file", 3, 1);
  // One second is past the opening animation and short of the 4 s after which an info notice
  // starts to close.
  g_now = 51;  // at rest
  ZemRenderTarget* t = nullptr;
  ZemActiveOps->CreateTarget(g_hwnd, 520, 340, &t);
  ZemActiveOps->BeginDraw(t);
  ZemActiveOps->Clear(t, &ZemCurrentPalette[kZemBg1]);
  ZemPaintNotices(g_hwnd, t, 520, 340, 1);
  ZemActiveOps->EndDraw(t);
  ZemImage img;
  ASSERT_TRUE(Pixels(t, &img));
  EXPECT_TRUE(ZemMatchesGolden(img, "notices-gdiplus"));
  // Notices are kept per window, so they are dropped while the handle still names this one;
  // Windows can reuse handle values.
  ZemNoticesDropWindow(g_hwnd);
  ZemSetNoticeHooksForTests({});
  ZemReleaseTarget(t);
}

TEST_F(ControlsGdiPlus, Menu) {
  ASSERT_NE(Window(100, 100), nullptr);
  RECT area{0, 0, 1000, 700};
  // A fixed work area keeps the menu's placement independent of the screen the test runs on.
  ZemSetPopupMenuWorkAreaForTests(&area);
  std::vector<ZemMenuItem> items;
  // The returned pointer is good only until the next push_back, which may move the items. Callers
  // finish with it before adding another.
  auto add = [&](int id, const wchar_t* label, const wchar_t* key = L"", int glyph = 0) {
    ZemMenuItem i;
    i.id = id;
    i.label = label;
    i.keyText = key;
    i.glyph = glyph;
    items.push_back(i);
    return &items.back();
  };
  add(0, L"编辑 Edit")->header = true;
  add(1, L"剪切 Cut", L"Ctrl+X", 5)->marked = true;
  add(2, L"复制 Copy", L"Ctrl+C", 6);
  add(3, L"粘贴 Paste", L"Ctrl+V", 7)->disabled = true;
  add(4, L"全选 Select all", L"Ctrl+A", 8);
  add(5, L"删除 Delete", L"Del", 9);
  items.push_back(ZemMenuItem{});
  items.back().separator = true;
  ZemMenuItem* more = add(6, L"更多 More");
  more->children = {};
  for (int g = 10; g <= 12; ++g) {
    ZemMenuItem c;
    c.id = 60 + g;
    c.label = L"Glyph " + std::to_wstring(g);
    c.glyph = g;
    more->children.push_back(c);
  }
  // The armed delete button shows its localised text.
  ZemLanguageTables()[0][L"模式对话框.确定删除"] = L"确定删除";
  ZemMenuItem* del = add(7, L"模式 Mode");
  del->deleteButton = true;
  del->editButton = true;
  ASSERT_NE(ZemShowPopupMenu(g_hwnd, {20, 20}, items, 240), 0);
  HWND menu = ZemPopupMenuWindow();
  auto rowY = [](int i) { return 5 + 28 * i + 14; };
  // Six rows of 28 px follow the 5 px padding, then the 9 px separator and the submenu row; 14
  // more reach the middle of the delete row, at 224.
  const int delY = 5 + 28 * 6 + 9 + 28 + 14;
  SendMessageW(menu, WM_LBUTTONUP, 0, MAKELPARAM(240 - 5 - 17, delY));  // arm the delete row
  SendMessageW(menu, WM_MOUSEMOVE, 0, MAKELPARAM(50, 5 + 28 * 6 + 9 + 14));  // open the submenu
  SendMessageW(menu, WM_MOUSEMOVE, 0, MAKELPARAM(260, rowY(1)));             // highlight its second child
  (void)rowY;
  // RDW_UPDATENOW paints before the call returns, so the pixels read next show the state after the
  // messages above.
  RedrawWindow(menu, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ZemImage img;
  ASSERT_TRUE(Pixels(ZemPopupMenuViewForTests().target, &img));
  EXPECT_TRUE(ZemMatchesGolden(img, "menu-gdiplus"));
  // The table is shared by the whole process, so the entry is taken out again for later tests.
  ZemLanguageTables()[0].erase(L"模式对话框.确定删除");
}

}  // namespace

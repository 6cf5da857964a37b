// Goldens of the box's overlays on the GDI+ back end at 96 DPI. The
// suggestion dropdown: the "@" list with both groups and a checked mode, a
// time capsule's value list with its switch-field group and two history rows
// (one cross pressed), and a long list with its thumb. The search-mode
// dialog: adding, editing with the delete button armed, and a long
// multi-line template.
#include "app/config/config_model.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/modes/mode_dialog_state.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/tests/gdiplus_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/testing/surface_image.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Adds to the base fixture what the overlays need to paint: the Chinese texts, a real hidden
// window and a drawing surface of its size. The modes, histories and language table are globals,
// so they are cleared both before and after each test.
class DropdownGdiPlus : public SearchBoxGdiPlusTest {
 protected:
  void SetUp() override {
    SearchBoxGdiPlusTest::SetUp();
    // A failed ASSERT in the base returns only from the base's SetUp, so without this check the
    // code below would go on with a null w_.
    if (HasFatalFailure()) return;
    ZemSearchModes().clear();
    ZemCapsuleHistory().clear();
    // The Chinese texts the rows show.
    ZemLanguageTables()[0].clear();
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemDropdownGolden";
    // From the second test on in one process the class already exists and this call fails; the
    // result is ignored because the existing class serves as well. The check on the window handle
    // catches a real failure.
    RegisterClassW(&wc);
    g_goldenHwnd = CreateWindowExW(0, L"ZemDropdownGolden", L"", WS_POPUP, 0, 0, 640, 640, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_goldenHwnd, nullptr);
    w_->hwnd = g_goldenHwnd;
    // Needs the window made above: the draw-window source hands out g_goldenHwnd and g_goldenRes,
    // and the surface is created for them.
    ZemCreateDeviceResources();
    ASSERT_NE(g_goldenRes.drawingSurface, nullptr);
    ZemLayoutWindow();
  }
  void TearDown() override {
    ZemSearchModes().clear();
    ZemCapsuleHistory().clear();
    ZemLanguageTables()[0].clear();
    // Runs last, because it releases the resources and destroys the window.
    SearchBoxGdiPlusTest::TearDown();
  }
  // The surface does not follow the window's size, so the resources are released and created again
  // after the move.
  void Resize(int width, int height) {
    SetWindowPos(g_goldenHwnd, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ZemSearchWindowReleaseDeviceResources(&g_goldenRes);
    ZemCreateDeviceResources();
  }
  // Lays the window out again first, so that a preceding Resize takes effect, and fetches the
  // surface anew because Resize replaces it. The pixels are read only after EndDraw, when the
  // drawing is complete.
  ZemImage Paint() {
    ZemLayoutWindow();
    const ZemRenderOps& ops = *ZemActiveOps;
    ZemRenderTarget* t = g_goldenRes.drawingSurface;
    ops.BeginDraw(t);
    const ZemColor bg = ZemCurrentPalette[kZemBg1];
    ops.Clear(t, &bg);
    ZemSuggestPaint();
    ops.EndDraw(t);
    ZemImage img;
    ZemSurfaceImage(t, &img);
    return img;
  }
  ZemSuggestState& S() { return ZemBoxOf(w_).suggest; }
};

TEST_F(DropdownGdiPlus, TheAtListWithBothGroupsAndACheckedMode) {
  ZemSearchMode m;
  m.id = L"m1";
  m.name = L"SQL 大文件";
  m.description = L"只看大文件";
  m.kind = L"sql";
  m.templ = L"Size > 1000000";
  ZemSearchModes().push_back(m);
  w_->searchMode = 2;  // the SQL window mode is checked
  ZemSetSearchText(L"a @sq");
  ZemSuggestRefresh(L"a @sq");
  ASSERT_TRUE(S().open);
  // Checks that the rows this golden is about are really in the list, so a missing one stops the
  // test before any image is compared.
  bool dimRow = false, checkedMode = false, named = false;
  for (const ZemCandidate& c : S().rows) {
    dimRow |= c.kind == kZemCandDim;
    checkedMode |= c.kind == kZemCandWindowMode && c.checked;
    named |= c.kind == kZemCandNamedMode;
  }
  ASSERT_TRUE(dimRow && checkedMode && named);
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), Paint(), "dropdown-at-list"));
}

TEST_F(DropdownGdiPlus, ATimeValueListWithSwitchFieldsAndHistory) {
  ZemCapsule c;
  ZemCapsuleCompile(&c, kZemDimModTime, L"昨天");
  ZemCapsulePush(c);
  ZemHistoryList* h = ZemDimHistory(kZemDimModTime);
  ASSERT_NE(h, nullptr);
  *h = {ZemHistoryEntry{L"上周三下午", L"", L"", -1}, ZemHistoryEntry{L"去年国庆", L"", L"", 1}};
  ZemSuggestOpenValueList(0);
  ASSERT_TRUE(S().open);
  int32_t cross = -1, switchTitle = -1, removable = 0;
  // Keeps the first switch-field row but the last removable one, because cross is overwritten on
  // each hit. The pressed cross therefore belongs to the bottom history row.
  for (size_t i = 0; i < S().rows.size(); ++i) {
    if (S().rows[i].kind == kZemCandSwitchDim && switchTitle < 0) switchTitle = static_cast<int32_t>(i);
    if (!S().rows[i].removable) continue;
    ++removable;
    cross = static_cast<int32_t>(i);
  }
  ASSERT_GE(switchTitle, 0);
  ASSERT_EQ(removable, 2);
  // A window tall enough for the whole list, from the switch fields to the history.
  Resize(640, 900);
  // This image is thrown away. The paint is run for the row rectangles, and one rectangle per row
  // shows that the taller window holds the whole list.
  Paint();
  ASSERT_EQ(S().rowRects.size(), S().rows.size());
  S().pressed = cross;
  S().pressedDelete = true;
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), Paint(), "dropdown-time-values"));
}

TEST_F(DropdownGdiPlus, ThirtyRowsWithTheirThumb) {
  // Puts rows straight into the state without a refresh, so the picture depends on no search text
  // or candidate source.
  ZemSuggestState& s = S();
  s.open = true;
  for (int i = 0; i < 30; ++i) {
    ZemCandidate c;
    c.kind = kZemCandValue;
    c.label = L"候选 " + std::to_wstring(i + 1);
    // Every third row from the first has a hint, so the golden shows rows with and without one.
    c.hint = i % 3 ? L"" : L"提示";
    s.rows.push_back(c);
  }
  // Indexes are zero-based: the list starts at the row labelled 9 and the selection is on the one
  // labelled 13, so the thumb stands away from the top.
  s.selected = 12;
  s.firstVisible = 8;
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), Paint(), "dropdown-thirty-rows"));
}

// The custom search-mode dialog over the veil.
class ModeDialogGdiPlus : public DropdownGdiPlus {
 protected:
  void SetUp() override {
    DropdownGdiPlus::SetUp();
    // The same name as the owner of the private mode in the editing test.
    w_->name = L"主窗口";
  }
  ZemImage PaintDialog() {
    ZemLayoutWindow();
    const ZemRenderOps& ops = *ZemActiveOps;
    ZemRenderTarget* t = g_goldenRes.drawingSurface;
    ops.BeginDraw(t);
    const ZemColor bg = ZemCurrentPalette[kZemBg2];
    ops.Clear(t, &bg);
    // Uses the client size from the layout just computed, the same values the editing test passes
    // to ZemModeDlgLayout, so its click lands where the button is painted.
    ZemModeDlgPaint(t, w_->layout.clientWidth, w_->layout.clientHeight);
    ops.EndDraw(t);
    ZemImage img;
    ZemSurfaceImage(t, &img);
    return img;
  }
  // Dereferences the current dialog, so call it only after ZemModeDlgOpen.
  ZemModeDlgState& D() { return *ZemModeDlgCur(); }
};

TEST_F(ModeDialogGdiPlus, AddingWithANameTyped) {
  ZemModeDlgOpen(false, L"");
  // Sends the characters without a click first, so the check below also proves that a newly opened
  // dialog gives the keyboard to the name field. Each character is a single UTF-16 unit and needs
  // one message.
  for (wchar_t c : std::wstring(L"大文件")) ZemModeDlgProc(g_goldenHwnd, WM_CHAR, c, 0);
  ASSERT_EQ(D().name.text, L"大文件");
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), PaintDialog(), "mode-dialog-adding"));
}

TEST_F(ModeDialogGdiPlus, EditingWithTheDeleteButtonArmed) {
  ZemSearchMode m;
  m.id = L"m1";
  m.name = L"近期文档";
  m.description = L"最近 7 天改过的文档";
  m.kind = L"sql";
  m.templ = L"SELECT * FROM alltable WHERE Ext IN ('doc','docx')";
  m.privateFlag = 1;
  m.owner = L"主窗口";
  ZemSearchModes().push_back(m);
  // The mode is looked up by its id, so it has to be in the list before the dialog opens.
  ZemModeDlgOpen(true, L"m1");
  ZemModeDlgRects r;
  ZemModeDlgLayout(w_->layout.clientWidth, w_->layout.clientHeight, &r);
  const int x = static_cast<int>((r.del.left + r.del.right) / 2), y = static_cast<int>((r.del.top + r.del.bottom) / 2);
  // One full click at the button's centre arms it and leaves the dialog open, and that is the
  // state painted.
  ZemModeDlgMouseDown(x, y);
  ZemModeDlgMouseUp(x, y);
  ASSERT_TRUE(D().deleteArmed);
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), PaintDialog(), "mode-dialog-editing-armed"));
}

TEST_F(ModeDialogGdiPlus, ALongMultiLineTemplate) {
  ZemModeDlgOpen(false, L"");
  D().name.SetText(L"脚本", false);
  std::wstring templ;
  // Twelve wide lines and the final return make thirteen, enough to overflow the field in both
  // directions.
  for (int i = 1; i <= 12; ++i)
    templ += L"local n" + std::to_wstring(i) + L" = db.size(f.id) -- 第 " + std::to_wstring(i) +
             L" 行，比模板框宽得多的一行文字，用来看横向和纵向滚动条\n";
  templ += L"return n1 > 0";
  D().templ.SetText(templ, false);
  D().kindIndex = 3;  // Lua
  // Typing goes to the name field when the dialog opens, so the focus is moved to the template by
  // hand before painting.
  ZemEditBox::SetFocused(&D().templ, g_goldenHwnd, true);
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemSearchBoxGoldenDir(), PaintDialog(), "mode-dialog-long-template"));
}

}  // namespace

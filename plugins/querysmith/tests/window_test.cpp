// The builder window in-process over a recording host table: opening, frame,
// sizing and DPI, the skin event, kw-sql while open, and the page's goldens
// (GDI+, 96 DPI, the default skin and a dark one).
#include <windows.h>
#include <imm.h>
#include <gtest/gtest.h>
#include <zemlok.h>

#include <algorithm>
#include <vector>

#include "app/testing/screenshot.h"
#include "plugins/querysmith/plugin/entry.h"
#include "plugins/querysmith/tests/builder_window_fixture.h"
#include "plugins/querysmith/tests/fake_host_table.h"
#include "plugins/querysmith/window/window.h"

namespace querysmith {
namespace {

using testing::Record;

const std::wstring kGoldens = L"T:\\plugins\\querysmith\\tests\\goldens";
const char kDarkTheme[] =
    "{\"bg1\":\"#1B1E26\",\"bg2\":\"#12141A\",\"panel\":\"#232733\",\"text\":\"#E6E8EE\",\"dim\":\"#9AA0AE\","
    "\"accent\":\"#6C8CFF\",\"line\":\"#343947\"}";

HWND Window() { return testing::BuilderWindow(); }

class Win : public testing::BuilderWindowTest {
 protected:
  void TearDown() override {
    BuilderWindowTest::TearDown();
    SetBuilderDpiOverride(0);
  }
  void Relay() {
    Relayout(&P());
    RegenerateSql(&Plugin().builder);
  }
  void Golden(const std::string& name) {
    P().ui.caretPhase = true;
    Relayout(&P());
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ZemImage image;
    ASSERT_TRUE(ZemCaptureWindow(Window(), &image));
    ASSERT_EQ(image.width, 1098);
    ASSERT_EQ(image.height, 678);
    if (ZemTestFontsReplaced()) EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, name)) << name;
  }
};

TEST_F(Win, OpensCentredAtItsSizeAndDpi) {
  struct Case {
    unsigned dpi;
    int w, h, minW, minH;
  } cases[] = {{96, 1100, 680, 780, 520}, {144, 1650, 1020, 1170, 780}};
  for (const Case& c : cases) {
    SetBuilderDpiOverride(c.dpi);
    Open();
    RECT wr, cr, work;
    GetWindowRect(Window(), &wr);
    GetClientRect(Window(), &cr);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // The test screen is 1600 x 1000: a larger window is cut to the
    // system's largest tracking size.
    const int w = std::min(c.w, GetSystemMetrics(SM_CXMAXTRACK));
    const int h = std::min(c.h, GetSystemMetrics(SM_CYMAXTRACK));
    EXPECT_EQ(wr.right - wr.left, w);
    EXPECT_EQ(wr.bottom - wr.top, h);
    if (w == c.w) EXPECT_EQ(wr.left, work.left + (work.right - work.left - c.w) / 2);
    if (h == c.h) EXPECT_EQ(wr.top, work.top + (work.bottom - work.top - c.h) / 2);
    EXPECT_EQ(cr.right, w - 2);
    EXPECT_EQ(cr.bottom, h - 2);
    EXPECT_FLOAT_EQ(Page().layout.scale, c.dpi / 96.0f);
    MINMAXINFO mmi{};
    SendMessageW(Window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    EXPECT_EQ(mmi.ptMinTrackSize.x, c.minW);
    EXPECT_EQ(mmi.ptMinTrackSize.y, c.minH);
    PluginOnDisabled();
    EXPECT_EQ(Window(), nullptr);
  }
}

TEST_F(Win, FrameHitTesting) {
  Open();
  RECT wr;
  GetWindowRect(Window(), &wr);
  auto hit = [&](int x, int y) {
    return SendMessageW(Window(), WM_NCHITTEST, 0, MAKELPARAM(wr.left + x, wr.top + y));
  };
  EXPECT_EQ(hit(3, 3), HTTOPLEFT);
  EXPECT_EQ(hit(1096, 3), HTTOPRIGHT);
  EXPECT_EQ(hit(3, 400), HTLEFT);
  EXPECT_EQ(hit(500, 676), HTBOTTOM);
  // Client x of the close button: 1098 - 38 + 16, y 20; the window is 1 px
  // wider on each side.
  EXPECT_EQ(hit(1 + 1098 - 22, 1 + 20), HTCLIENT);
  EXPECT_EQ(hit(1 + 1098 - 60, 1 + 20), HTCAPTION);
  EXPECT_EQ(hit(500, 300), HTCLIENT);
  ShowWindow(Window(), SW_MAXIMIZE);
  ZemPumpMessages(50);
  GetWindowRect(Window(), &wr);
  EXPECT_EQ(hit(3, 3), HTCAPTION);
  // The key menu (Alt alone, F10) is swallowed: a system menu loop would
  // not return here.
  EXPECT_EQ(SendMessageW(Window(), WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
  EXPECT_EQ(SendMessageW(Window(), WM_SYSCOMMAND, SC_KEYMENU, VK_F10), 0);
}

TEST_F(Win, ReopeningRestoresResetsAndActivates) {
  Open(3);
  HWND first = Window();
  S().limit = L"9";
  ShowWindow(first, SW_MINIMIZE);
  Record().activated.clear();
  Open(4);
  EXPECT_EQ(Window(), first);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_EQ(S().limit, L"");
  EXPECT_EQ(S().windowToken, 4u);
  ASSERT_EQ(Record().activated.size(), 1u);
  EXPECT_EQ(Record().activated[0], first);
  int windows = 0;
  EnumThreadWindows(GetCurrentThreadId(), [](HWND h, LPARAM n) {
    wchar_t cls[32];
    GetClassNameW(h, cls, 32);
    if (wcscmp(cls, L"ZemSqlGenWnd") == 0) ++*reinterpret_cast<int*>(n);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&windows));
  EXPECT_EQ(windows, 1);
  // Disabled, then opened again: a fresh window.
  PluginOnDisabled();
  EXPECT_FALSE(IsWindow(first));
  Open(4);
  EXPECT_TRUE(IsWindow(Window()));
}

// Real mouse messages: the capture taken on the press and released on the
// release must not lose the press (Run, then the close button).
TEST_F(Win, ButtonsActThroughTheWindowsMouseMessages) {
  Open(3);
  const RectF run = P().layout.runRect;
  const LPARAM at = MAKELPARAM(static_cast<int>(run.x + 10), static_cast<int>(run.y + 10));
  SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(GetCapture(), Window());
  SendMessageW(Window(), WM_LBUTTONUP, 0, at);
  ASSERT_EQ(Record().searchTexts.size(), 1u);
  EXPECT_EQ(Record().searchTexts[0].window, 3u);
  EXPECT_EQ(Record().searchTexts[0].text, "SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'");
  EXPECT_EQ(S().statusText, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)");
  const BuilderHitRegion* close = P().layout.Find(kCloseButton, -1);
  ASSERT_NE(close, nullptr);
  HWND hwnd = Window();
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<int>(close->rect.x + 5), 10));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_EQ(Window(), nullptr);
}

TEST_F(Win, SkinEventsOfItsOwnWindow) {
  Open(3);
  Record().themeTokens.clear();
  PluginOnEvent(16, 8);
  EXPECT_TRUE(Record().themeTokens.empty());
  Record().theme = kDarkTheme;
  PluginOnEvent(16, 0);
  ASSERT_EQ(Record().themeTokens.size(), 1u);
  EXPECT_EQ(Record().themeTokens[0], 3u);
  EXPECT_EQ(Plugin().theme.panel, 0x232733u);
  PluginOnEvent(16, 3);
  EXPECT_EQ(Record().themeTokens.size(), 2u);
}

TEST_F(Win, KeywordWhileOpenShowsInThePreview) {
  Open(3);
  SetPreviewSql(&Plugin().builder, L"a\nb");
  S().preview.caretLine = 1;
  S().preview.selecting = true;
  EXPECT_EQ(PluginOnSearchMode("kw-sql", 7, "报告"), 1);
  EXPECT_EQ(S().windowToken, 7u);
  EXPECT_EQ(S().sqlText,
            L"SELECT * FROM alltable WHERE FileType = '视频' AND FName LIKE '%报告%' AND FAttr !~ '[SH]' ORDER BY Size DESC");
  EXPECT_EQ(S().preview.caretLine, 0);
  EXPECT_EQ(S().preview.caretCol, 0);
  EXPECT_FALSE(S().preview.selecting);
  EXPECT_EQ(S().statusText, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)");
  ASSERT_EQ(Record().searchTexts.size(), 1u);
  EXPECT_EQ(Record().searchTexts[0].window, 7u);
}

// A keyword typed in a window's kw-sql mode while a row of the form is
// marked: the keyword's SQL is none of the rows', and it runs.
TEST_F(Win, AKeywordWhileOpenRunsThoughARowIsMarked) {
  Open(3);
  S().conditions[0] = SqlCondition{0, kFieldModTime, 2, 2, L"", L"2024-1"};  // before a half-typed day
  Relay();
  ASSERT_EQ(FirstMarkedRow(S()), 0);
  EXPECT_EQ(PluginOnSearchMode("kw-sql", 7, "报告"), 1);
  ASSERT_EQ(Record().searchTexts.size(), 1u);
  EXPECT_EQ(Record().searchTexts[0].window, 7u);
  EXPECT_EQ(Record().searchTexts[0].text,
            "SELECT * FROM alltable WHERE FileType = '视频' AND FName LIKE '%报告%' AND FAttr !~ '[SH]' ORDER BY Size DESC");
  EXPECT_EQ(S().statusText, L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)");
}

TEST_F(Win, DpiChangesAndBadInput) {
  Open(3);
  RECT empty{0, 0, 0, 0};
  SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&empty));
  EXPECT_FLOAT_EQ(P().layout.scale, 1.5f);
  RECT r{100, 100, 1750, 1120};
  SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(96, 96), reinterpret_cast<LPARAM>(&r));
  EXPECT_FLOAT_EQ(P().layout.scale, 1.0f);
  RECT wr;
  GetWindowRect(Window(), &wr);
  EXPECT_EQ(wr.right - wr.left, std::min(1650, GetSystemMetrics(SM_CXMAXTRACK)));
  // A theme reply cut short and one that is no JSON keep the colours.
  Record().theme = "{\"panel\":\"#0102";
  PluginOnEvent(16, 0);
  EXPECT_EQ(Plugin().theme.panel, 0xFFFFFFu);
  Record().theme = std::string(4000, '{');
  PluginOnEvent(16, 0);
  EXPECT_EQ(Plugin().theme.panel, 0xFFFFFFu);
  // The input method's result string goes into the focused field.
  SetImeResultReader([](void*) { return std::wstring(L"视频剪辑"); });
  Relayout(&P());
  const BuilderHitRegion* value = P().layout.Find(kValueBox, 0);
  ASSERT_NE(value, nullptr);
  S().conditions[0].field = kFieldFName;
  S().conditions[0].value.clear();
  Relayout(&P());
  const RectF v = P().layout.WindowRect(*P().layout.Find(kValueBox, 0));
  PagePress(&P(), v.x + 10, v.y + 10);
  PageRelease(&P(), v.x + 10, v.y + 10);
  SendMessageW(Window(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  EXPECT_EQ(S().conditions[0].value, L"视频剪辑");
  SetImeResultReader(nullptr);
}

TEST_F(Win, Goldens) {
  Open(3);
  Golden("default_form");
  // Mode 1 with three columns.
  S().selectMode = 1;
  S().columns[0] = S().columns[3] = S().columns[5] = true;
  Relay();
  Golden("mode_columns");
  // A Size BETWEEN row beside a Path row.
  S().selectMode = 0;
  S().conditions[0] = SqlCondition{0, kFieldSize, 7, 2, L"1", L"2", L"", 3, 3, true};
  SqlCondition path;
  path.field = kFieldPath;
  path.value = L"D:\\Work\\";
  S().conditions.push_back(path);
  Relay();
  Golden("size_between_and_path");
  // An open operator list with a hot item.
  ActivateRegion(&P(), *P().layout.Find(kOperatorDropdown, 1));
  ASSERT_TRUE(P().ui.dropdownOpen);
  P().ui.dropdownHot = 2;
  Golden("operator_list_open");
  CloseDropdown(&P());
  // The preview with a two-line selection and the caret.
  const RectF b = P().layout.previewBox;
  PagePress(&P(), b.x + 14 + 40, b.y + 12 + 5);
  PageMove(&P(), b.x + 14 + 60, b.y + 12 + kPreviewLineHeight + 5);
  PageRelease(&P(), b.x + 14 + 60, b.y + 12 + kPreviewLineHeight + 5);
  ASSERT_TRUE(PreviewHasSelection(S()));
  Golden("preview_selection");
  // The status line after a template.
  ClearFocus(&P());
  ApplySqlTemplate(&Plugin().builder, 0);
  Golden("status_after_template");
}

// A row whose date is no day: its text and border in the error colour, and
// the reason in a tip under the field while the mouse is over it.
TEST_F(Win, AMarkedRowShowsItsTextInTheErrorColourAndItsReasonInATip) {
  Open(3);
  SqlCondition before;
  before.field = kFieldModTime;
  before.op = 2;
  before.value2 = L"2024-1";
  S().conditions[0] = before;
  Relay();
  const BuilderHitRegion* date = P().layout.Find(kValue2Field, 0);
  ASSERT_NE(date, nullptr);
  const RectF field = P().layout.WindowRect(*date);
  auto reddish = [&](const RectF& area) {
    ZemImage image;
    if (!ZemCaptureWindow(Window(), &image)) return -1;
    int n = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.Bottom()) && y < image.height; ++y)
      for (int x = static_cast<int>(area.x); x < static_cast<int>(area.Right()) && x < image.width; ++x) {
        const uint32_t c = image.At(x, y);
        n += ((c >> 16) & 255) > 180 && ((c >> 8) & 255) < 120 && (c & 255) < 110;
      }
    return n;
  };
  const RectF below{field.x, field.Bottom() + 2, 300, 30};
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_GT(reddish(field), 20);
  EXPECT_EQ(reddish(below), 0);
  P().ui.hoverKind = kValue2Field;
  P().ui.hoverIndex = 0;
  Golden("row_marked_tip");
  EXPECT_GT(reddish(below), 20);
  // Typed well, the row is no longer marked.
  S().conditions[0].value2 = L"2024-01-31";
  Relay();
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(reddish(field), 0);
  EXPECT_EQ(reddish(below), 0);
}

// Size, FAttr and Score rows whose values were deleted: each box shows its
// default in the normal ink, and the preview holds the conditions it makes.
TEST_F(Win, ClearedSizeFAttrAndScoreValuesShowTheDefaultsTheySearch) {
  Open(3);
  S().conditions = {SqlCondition{0, kFieldSize, 0, 2, L""}, SqlCondition{0, kFieldFAttr, 0, 2, L""},
                    SqlCondition{0, kFieldScore, 0, 2, L""}};
  Relay();
  EXPECT_EQ(S().sqlText, L"SELECT * FROM alltable\nWHERE Size > '100M' AND FAttr !~ '[SH]' AND Score >= 80 AND FAttr !~ '[SH]'");
  EXPECT_EQ(FirstMarkedRow(S()), -1);
  Golden("cleared_values");
}

TEST_F(Win, GoldensNarrowAggregateAndDark) {
  Open(3);
  // Mode 2 on a narrow pane: the client is 650 px wide.
  SetWindowPos(Window(), nullptr, 0, 0, 652, 680, SWP_NOMOVE | SWP_NOZORDER);
  ZemPumpMessages(50);
  S().selectMode = 2;
  S().aggregates[1] = S().aggregates[4] = true;
  S().groupBy = 2;
  S().having = L"COUNT(*) > 10";
  Relay();
  P().ui.caretPhase = true;
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ZemImage image;
  ASSERT_TRUE(ZemCaptureWindow(Window(), &image));
  float firstTop = -1, lastTop = -1;
  for (const auto& r : P().layout.regions)
    if (r.kind == kAggregateChip) {
      if (firstTop < 0) firstTop = r.rect.y;
      lastTop = r.rect.y;
    }
  EXPECT_FLOAT_EQ(lastTop - firstTop, 26);  // two lines
  if (ZemTestFontsReplaced()) EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, "aggregate_narrow"));
  // The default form in a dark skin.
  Record().theme = kDarkTheme;
  SetWindowPos(Window(), nullptr, 0, 0, 1100, 680, SWP_NOMOVE | SWP_NOZORDER);
  Open(3);
  Golden("default_form_dark");
  Record().theme.clear();
  Plugin().theme = BuilderTheme();
}

// The hover cursor through the window's messages: the I-beam over the
// preview and over the focused text field, the arrow over another row's
// field and a button; a move sets it, and so does WM_SETCURSOR, which would
// otherwise put the class's arrow back before every move.
TEST_F(Win, HoverCursorIsTheIBeamOverThePreviewAndTheFocusedField) {
  Open();
  S().conditions[0].field = kFieldFName;
  S().conditions[0].value = L"report";
  SqlCondition second;
  second.field = kFieldFName;
  second.value = L"b";
  S().conditions.push_back(second);
  Relay();
  auto centre = [](const RectF& r) { return POINT{static_cast<LONG>(r.x + r.w / 2), static_cast<LONG>(r.y + r.h / 2)}; };
  const POINT focused = centre(P().layout.WindowRect(*P().layout.Find(kValueBox, 0)));
  const POINT other = centre(P().layout.WindowRect(*P().layout.Find(kValueBox, 1)));
  PagePress(&P(), static_cast<float>(focused.x), static_cast<float>(focused.y));
  PageRelease(&P(), static_cast<float>(focused.x), static_cast<float>(focused.y));
  ASSERT_EQ(P().ui.focusedFieldKind, kValueBox);
  const HCURSOR beam = LoadCursorW(nullptr, IDC_IBEAM), arrow = LoadCursorW(nullptr, IDC_ARROW);
  const struct {
    const char* name;
    POINT at;
    HCURSOR cursor;
  } cases[] = {
      {"preview", centre(P().layout.previewBox), beam},
      {"focused value field", focused, beam},
      {"another row's value field", other, arrow},
      {"Run", centre(P().layout.runRect), arrow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HCURSOR opposite = c.cursor == beam ? arrow : beam;
    SetCursor(opposite);
    SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(GetCursor(), c.cursor);
    POINT screen = c.at;
    ClientToScreen(Window(), &screen);
    ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
    SetCursor(opposite);
    EXPECT_TRUE(SendMessageW(Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(Window()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), c.cursor);
  }
  // A list open: a move picks its hot item and leaves the cursor alone.
  ActivateRegion(&P(), *P().layout.Find(kOperatorDropdown, 0));
  ASSERT_TRUE(P().ui.dropdownOpen);
  SetCursor(beam);
  SendMessageW(Window(), WM_MOUSEMOVE, 0, MAKELPARAM(cases[0].at.x, cases[0].at.y));
  EXPECT_EQ(GetCursor(), beam);
  CloseDropdown(&P());
}

// The preview places the input method's composition window on its caret
// (client coordinates, what a CFS_POINT form takes) whenever a key makes
// the caret visible, also scrolled sideways and down: the point lies where
// flipping the caret off changes the frame. Typing in a text field leaves it.
TEST_F(Win, CompositionWindowSitsOnThePreviewCaret) {
  std::wstring sql = L"SELECT *\nFROM alltable\nWHERE " + std::wstring(150, L'x');
  for (int i = 0; i < 40; ++i) sql += L"\nAND Size > " + std::to_wstring(i);
  const struct {
    const char* name;
    std::vector<WPARAM> keys;
    bool sideways, down;
  } cases[] = {
      {"second line, fourth column", {VK_DOWN, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, false, false},
      {"the end of a long line", {VK_DOWN, VK_DOWN, VK_END}, true, false},
      {"a line below the view", std::vector<WPARAM>(38, VK_DOWN), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    SetPreviewSql(&Plugin().builder, sql);
    Relayout(&P());
    const RectF& box = P().layout.previewBox;
    PagePress(&P(), box.x + 15, box.y + 15);
    PageRelease(&P(), box.x + 15, box.y + 15);
    ASSERT_TRUE(P().ui.previewFocused);
    for (WPARAM key : c.keys) SendMessageW(Window(), WM_KEYDOWN, key, 0);
    EXPECT_EQ(P().layout.previewScrollX > 0, c.sideways);
    EXPECT_EQ(S().preview.scrollY > 0, c.down);
    float x = 0, y = 0;
    ASSERT_TRUE(LastCompositionPoint(&x, &y));
    auto frame = [&](bool caret) {
      P().ui.caretPhase = caret;
      RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ZemImage image;
      EXPECT_TRUE(ZemCaptureWindow(Window(), &image));
      return image;
    };
    const ZemImage on = frame(true), off = frame(false);
    ASSERT_EQ(on.pixels.size(), off.pixels.size());
    int left = on.width, right = -1, top = on.height, bottom = -1;
    for (int py = 0; py < on.height; ++py)
      for (int px = 0; px < on.width; ++px)
        if (on.At(px, py) != off.At(px, py)) {
          left = std::min(left, px);
          right = std::max(right, px);
          top = std::min(top, py);
          bottom = std::max(bottom, py);
        }
    ASSERT_GE(right, 0);
    EXPECT_LE(right - left, 2);
    EXPECT_GE(x, left - 1.0f);
    EXPECT_LE(x, right + 1.0f);
    EXPECT_GT(y, static_cast<float>(top));
    EXPECT_LT(y, static_cast<float>(bottom));
    // The input context holds the same point where Wine keeps one.
    if (HIMC imc = ImmGetContext(Window())) {
      COMPOSITIONFORM cf{};
      if (ImmGetCompositionWindow(imc, &cf)) {
        EXPECT_EQ(cf.dwStyle, static_cast<DWORD>(CFS_POINT));
        EXPECT_EQ(cf.ptCurrentPos.x, static_cast<LONG>(x));
        EXPECT_EQ(cf.ptCurrentPos.y, static_cast<LONG>(y));
      }
      ImmReleaseContext(Window(), imc);
    }
    // Typing in a text field leaves the composition window where it is.
    S().conditions[0].field = kFieldFName;
    Relayout(&P());
    const RectF v = P().layout.WindowRect(*P().layout.Find(kValueBox, 0));
    PagePress(&P(), v.x + 10, v.y + 10);
    PageRelease(&P(), v.x + 10, v.y + 10);
    SendMessageW(Window(), WM_CHAR, L'q', 0);
    SendMessageW(Window(), WM_KEYDOWN, VK_LEFT, 0);
    float fx = 0, fy = 0;
    LastCompositionPoint(&fx, &fy);
    EXPECT_EQ(fx, x);
    EXPECT_EQ(fy, y);
    PluginShutdown();
    ASSERT_EQ(PluginInit(&handle_, &api_), 0);
  }
}

// A caret flip repaints only what shows the caret (the focused field, the
// preview's caret line), over the frame kept from before; the result must be
// the frame a whole repaint gives, and nothing outside the caret's area may
// change. A caret scrolled out of the preview box repaints nothing.
TEST_F(Win, CaretBlinkRepaintsOnlyTheCaretsArea) {
  enum Focus { kValueField, kPreview };
  for (const Focus focus : {kValueField, kPreview}) {
    SCOPED_TRACE(focus == kValueField ? "value field" : "preview");
    Open();
    S().conditions[0].field = kFieldFName;
    S().conditions[0].value = L"report";
    Relay();
    if (focus == kValueField) {
      const RectF v = P().layout.WindowRect(*P().layout.Find(kValueBox, 0));
      PagePress(&P(), v.x + 10, v.y + 10);
      PageRelease(&P(), v.x + 10, v.y + 10);
    } else {
      const RectF b = P().layout.previewBox;
      PagePress(&P(), b.x + 30, b.y + 17);
      PageRelease(&P(), b.x + 30, b.y + 17);
    }
    auto whole = [&](bool phase) {
      P().ui.caretPhase = phase;
      RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ZemImage image;
      EXPECT_TRUE(ZemCaptureWindow(Window(), &image));
      return image;
    };
    auto blink = [&] {
      SendMessageW(Window(), WM_TIMER, 1, 0);
      UpdateWindow(Window());
      ZemImage image;
      EXPECT_TRUE(ZemCaptureWindow(Window(), &image));
      return image;
    };
    const ZemImage on = whole(true);
    const ZemImage off = blink();
    ASSERT_FALSE(P().ui.caretPhase);
    const ZemImage onAgain = blink();
    ASSERT_EQ(on.pixels.size(), off.pixels.size());
    EXPECT_TRUE(onAgain.pixels == on.pixels);
    EXPECT_TRUE(whole(false).pixels == off.pixels);
    const RectF a = CaretArea(&P());
    ASSERT_GT(a.w, 0);
    int changed = 0, outside = 0;
    for (int y = 0; y < on.height; ++y)
      for (int x = 0; x < on.width; ++x)
        if (on.At(x, y) != off.At(x, y)) {
          ++changed;
          if (!a.Contains(static_cast<float>(x), static_cast<float>(y))) ++outside;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0);
    PluginShutdown();
    ASSERT_EQ(PluginInit(&handle_, &api_), 0);
  }
  // The preview's caret line scrolled out of the box: a flip paints nothing.
  Open();
  std::wstring sql = L"SELECT *";
  for (int i = 0; i < 60; ++i) sql += L"\nAND Size > " + std::to_wstring(i);
  SetPreviewSql(&Plugin().builder, sql);
  Relayout(&P());
  const RectF b = P().layout.previewBox;
  PagePress(&P(), b.x + 30, b.y + 17);
  PageRelease(&P(), b.x + 30, b.y + 17);
  ASSERT_EQ(S().preview.caretLine, 0);
  PageWheel(&P(), b.x + 30, b.y + 30, -10);
  ASSERT_GT(S().preview.scrollY, 2 * kPreviewLineHeight);
  RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  SendMessageW(Window(), WM_TIMER, 1, 0);
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(Window(), &dirty, FALSE));
}


// The thread's Ctrl key as GetKeyState reads it.
void HoldCtrl(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

// The window's own host with a clipboard of the test's: the system's is
// shared with other tests.
class OwnClipboard : public ControlsHost {
 public:
  explicit OwnClipboard(ControlsHost* window) : window_(window) {}
  void Repaint() override { window_->Repaint(); }
  float ClientWidth() override { return window_->ClientWidth(); }
  float ClientHeight() override { return window_->ClientHeight(); }
  bool ReadClipboard(std::wstring* text) override {
    *text = text_;
    return true;
  }
  bool WriteClipboard(const std::wstring& text) override {
    text_ = text;
    return true;
  }
  void PlaceComposition(float x, float y) override { window_->PlaceComposition(x, y); }
  void CloseWindow() override { window_->CloseWindow(); }
  ControlsHost* Window() const { return window_; }
  std::wstring text_;

 private:
  ControlsHost* window_;
};

// A character typed into a text field repaints that field and the preview
// over the kept frame; a key in the preview (a character, Enter, Backspace,
// a paste, a caret move) only the preview pane, and of it only the lines it
// changed when it added no line. The frame must be the one a whole repaint
// gives, with the new SQL in the preview, and neither the title bar nor the
// footer (nor, for the preview, the form) is painted.
TEST_F(Win, TypingRepaintsWhatItChanges) {
  const struct {
    const char* name;
    BuilderHitKind kind;
    int32_t row;
    UINT msg;
    WPARAM key;
    bool ctrl;
    const wchar_t* sqlHolds;
    // In the preview: the caret hidden before the key; the count of its
    // first lines the update region holds (none of the others, nor the
    // preview's title or status line), -1 for any.
    bool caretHidden;
    int lines;
  } cases[] = {
      {"value field", kValueBox, 0, WM_CHAR, L'q', false, L"FName LIKE '%reportq%'", false, -1},
      {"limit field", kLimitField, -1, WM_CHAR, L'7', false, L"LIMIT 7", false, -1},
      {"quote in the value field", kValueBox, 0, WM_CHAR, L'\'', false, L"FName LIKE '%report''%'", false, -1},
      {"preview", kPreviewBox, -1, WM_CHAR, L'x', false, L"alltablex\n", false, 1},
      {"Enter in the preview", kPreviewBox, -1, WM_CHAR, 13, false, L"alltable\n\nWHERE", false, -1},
      {"Backspace in the preview", kPreviewBox, -1, WM_KEYDOWN, VK_BACK, false, L"alltabl\nWHERE", false, 1},
      {"Ctrl+V in the preview", kPreviewBox, -1, WM_KEYDOWN, 'V', true, L"alltableq7\n", false, 1},
      {"Down in the preview", kPreviewBox, -1, WM_KEYDOWN, VK_DOWN, false, L"alltable\nWHERE", false, 2},
      {"End in the preview, the caret hidden", kPreviewBox, -1, WM_KEYDOWN, VK_END, false, L"alltable\n", true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    S().conditions[0].field = kFieldFName;
    S().conditions[0].value = L"report";
    Relay();
    const RectF r = c.kind == kPreviewBox ? P().layout.previewBox
                                          : P().layout.WindowRect(*P().layout.Find(c.kind, c.row));
    PagePress(&P(), r.x + r.w - 4, r.y + 10);
    PageRelease(&P(), r.x + r.w - 4, r.y + 10);
    OwnClipboard clipboard(P().host);
    clipboard.text_ = L"q7";
    P().host = &clipboard;
    P().ui.caretPhase = !c.caretHidden;
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HoldCtrl(c.ctrl);
    SendMessageW(Window(), c.msg, c.key, 0);
    HoldCtrl(false);
    P().host = clipboard.Window();
    EXPECT_NE(S().sqlText.find(c.sqlHolds), std::wstring::npos) << WideToUtf8(S().sqlText);
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(GetUpdateRgn(Window(), rgn, FALSE), NULLREGION);
    auto holds = [&](const RectF& a) {
      return PtInRegion(rgn, static_cast<int>(a.x + a.w / 2), static_cast<int>(a.y + a.h / 2)) != 0;
    };
    EXPECT_FALSE(holds(P().layout.titleBar));
    EXPECT_FALSE(holds(P().layout.footer));
    if (c.kind == kPreviewBox) EXPECT_FALSE(holds(P().layout.formPane));
    if (c.lines >= 0) {
      for (size_t i = 0; i < S().preview.lines.size(); ++i)
        EXPECT_EQ(holds(PreviewLineRect(P().layout, S().preview, i)), i < static_cast<size_t>(c.lines)) << i;
      EXPECT_FALSE(holds(P().layout.previewHeader));
      EXPECT_FALSE(holds(P().layout.statusLine));
    }
    DeleteObject(rgn);
    UpdateWindow(Window());
    ZemImage typed, whole;
    ASSERT_TRUE(ZemCaptureWindow(Window(), &typed));
    RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(ZemCaptureWindow(Window(), &whole));
    EXPECT_TRUE(typed.pixels == whole.pixels);
    PluginShutdown();
    ASSERT_EQ(PluginInit(&handle_, &api_), 0);
  }
}

// An edit in a value field (a typed character, Backspace, Delete, a paste, a
// cut) repaints the preview only on the lines whose text changed: the update
// region holds the field and the changed line and no other line, nor the
// preview's title or status line, and the frame equals a whole repaint, also
// with the preview scrolled sideways over a long line and with a selection
// over the line and its neighbour.
TEST_F(Win, TypingRepaintsOnlyThePreviewLinesItChanges) {
  const struct {
    const char* name;
    int rows;
    bool sideways;
    bool selection;
  } cases[] = {
      {"one row", 1, false, false},
      {"preview scrolled sideways over a long line", 40, true, false},
      {"selection over the line and the one above", 1, false, true},
  };
  // Each edit of the value "report", caret at the end unless `caret` moves
  // it, `anchor` (when not -1) selecting from there to the caret.
  const struct {
    const char* name;
    UINT msg;
    WPARAM key;
    bool ctrl;
    int32_t caret, anchor;
    const wchar_t* value;
  } edits[] = {
      {"a character", WM_CHAR, L'q', false, -1, -1, L"'%reportq%'"},
      {"Backspace", WM_KEYDOWN, VK_BACK, false, -1, -1, L"'%repor%'"},
      {"Backspace over a selection", WM_KEYDOWN, VK_BACK, false, -1, 3, L"'%rep%'"},
      {"Delete at the start", WM_KEYDOWN, VK_DELETE, false, 0, -1, L"'%eport%'"},
      {"Ctrl+V", WM_KEYDOWN, 'V', true, -1, -1, L"'%reportq7%'"},
      {"Ctrl+X of the last three letters", WM_KEYDOWN, 'X', true, -1, 3, L"'%rep%'"},
  };
  for (const auto& c : cases) {
    for (const auto& edit : edits) {
      SCOPED_TRACE(std::string(c.name) + ", " + edit.name);
      Open();
      for (int i = 1; i < c.rows; ++i) AddConditionRowOnPage(&P());
      for (size_t i = 1; i < S().conditions.size(); ++i) {
        S().conditions[i].field = kFieldFName;
        S().conditions[i].value = L"r" + std::to_wstring(i);
      }
      ASSERT_EQ(S().conditions.size(), static_cast<size_t>(c.rows));
      S().conditions[0].field = kFieldFName;
      S().conditions[0].value = L"report";
      Relay();
      const RectF r = P().layout.WindowRect(*P().layout.Find(kValueBox, 0));
      PagePress(&P(), r.x + r.w - 4, r.y + 10);
      PageRelease(&P(), r.x + r.w - 4, r.y + 10);
      const std::vector<std::wstring>& lines = S().preview.lines;
      size_t changed = 0;
      while (changed < lines.size() && lines[changed].find(L"'%report%'") == std::wstring::npos) ++changed;
      ASSERT_LT(changed, lines.size());
      ASSERT_GT(changed, 0u);
      const RectF& box = P().layout.previewBox;
      const float scale = P().layout.scale;
      if (c.sideways) {
        P().layout.previewScrollX = 157 * scale;
        Relayout(&P());
        ASSERT_FLOAT_EQ(P().layout.previewScrollX, 157 * scale);
      }
      if (c.selection) {
        PreviewState& e = S().preview;
        e.selecting = true;
        e.anchorLine = static_cast<int32_t>(changed) - 1;
        e.anchorCol = 0;
        e.caretLine = static_cast<int32_t>(changed);
        e.caretCol = 3;
      }
      if (edit.caret >= 0) P().ui.fieldCaret = edit.caret;
      P().ui.fieldAnchor = edit.anchor;
      OwnClipboard clipboard(P().host);
      clipboard.text_ = L"q7";
      P().host = &clipboard;
      P().ui.caretPhase = true;
      RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      HoldCtrl(edit.ctrl);
      SendMessageW(Window(), edit.msg, edit.key, 0);
      HoldCtrl(false);
      P().host = clipboard.Window();
      ASSERT_NE(S().sqlText.find(edit.value), std::wstring::npos) << WideToUtf8(S().sqlText);
      if (edit.key == 'X') EXPECT_EQ(clipboard.text_, L"ort");
      HRGN rgn = CreateRectRgn(0, 0, 0, 0);
      GetUpdateRgn(Window(), rgn, FALSE);
      auto holds = [&](const RectF& a) {
        const float top = std::max(a.y, box.y), bottom = std::min(a.Bottom(), box.Bottom());
        return PtInRegion(rgn, static_cast<int>(a.x + a.w / 2), static_cast<int>((top + bottom) / 2)) != 0;
      };
      EXPECT_TRUE(holds(PreviewLineRect(P().layout, S().preview, changed)));
      for (size_t i = 0; i < lines.size(); ++i) {
        const RectF band = PreviewLineRect(P().layout, S().preview, i);
        if (i != changed && band.Bottom() > box.y && band.y < box.Bottom()) EXPECT_FALSE(holds(band)) << i;
      }
      EXPECT_FALSE(holds(P().layout.statusLine));
      EXPECT_FALSE(holds(P().layout.previewHeader));
      EXPECT_TRUE(holds(r));
      DeleteObject(rgn);
      UpdateWindow(Window());
      ZemImage typed, whole;
      ASSERT_TRUE(ZemCaptureWindow(Window(), &typed));
      RedrawWindow(Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      ASSERT_TRUE(ZemCaptureWindow(Window(), &whole));
      EXPECT_TRUE(typed.pixels == whole.pixels);
      PluginShutdown();
      ASSERT_EQ(PluginInit(&handle_, &api_), 0);
    }
  }
}

}  // namespace
}  // namespace querysmith

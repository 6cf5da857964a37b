// The search window layout, the scaled lengths and the layout release.
#include <gtest/gtest.h>

#include <cmath>

#include "app/searchbox/layout/window_layout.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// Edges are passed as left, top, right, bottom, not as a width and height. The checks are EXPECTs,
// so one bad rectangle reports all its wrong edges, each tagged with the given name.
void ExpectRect(const ZemRectF& r, float l, float t, float rt, float b, const char* what) {
  EXPECT_FLOAT_EQ(r.left, l) << what;
  EXPECT_FLOAT_EQ(r.top, t) << what;
  EXPECT_FLOAT_EQ(r.right, rt) << what;
  EXPECT_FLOAT_EQ(r.bottom, b) << what;
}

// A window with neither sidebar nor preview, so the list spans the full width. The captions of 30
// and 20 stand for measured text widths; fields not set here keep the struct's defaults, which the
// tests rely on for the unit, the status bar and the caption buttons.
ZemLayoutInputs Plain(float w, float h = 600) {
  ZemLayoutInputs in;
  in.width = w;
  in.height = h;
  in.showSidebar = false;
  in.previewOn = false;
  in.menuCaptionWidth = 30;
  in.filterCaptionWidth = 20;
  return in;
}

ZemWindowLayout Lay(const ZemLayoutInputs& in) {
  ZemWindowLayout l;
  ZemComputeWindowLayout(in, &l);
  return l;
}

TEST(SearchWindowLayout, ScaledLengthAtAHundredFortyFourDpiAndZoomTwelve) {
  ZemResetWindowsForTests();
  ZemSetUiThreadId(GetCurrentThreadId());
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ASSERT_NE(w, nullptr);
  ZemSearchWindow::SetCur(w);
  w->dpiScale = 1.5f;
  w->zoomTenths = 12;
  // Both scales multiply, with the zoom held in tenths: 2.5 * 1.5 * 1.2 = 4.5.
  EXPECT_FLOAT_EQ(ZemScaleF(2.5f), 4.5f);
  ZemResetWindowsForTests();
}

TEST(SearchWindowLayout, AppendUniqueIgnoresCaseAndEmptyTexts) {
  std::vector<std::wstring> list{L"Folder", L"报告"};
  ZemAppendUniqueNoCase(&list, L"fOLDER");
  ZemAppendUniqueNoCase(&list, L"");
  ZemAppendUniqueNoCase(&list, L"报告");
  EXPECT_EQ(list, (std::vector<std::wstring>{L"Folder", L"报告"}));
  ZemAppendUniqueNoCase(&list, L"x");
  EXPECT_EQ(list.back(), L"x");
  // The C runtime's fold covers ASCII letters only.
  ZemAppendUniqueNoCase(&list, L"É");
  ZemAppendUniqueNoCase(&list, L"é");
  // Five entries: the two at the start, "x", and both accented letters, which count as different
  // texts.
  EXPECT_EQ(list.size(), 5u);
}

TEST(SearchWindowLayout, ReleasingAHandleWhoseNativeLayoutIsGoneDestroysOnlyTheHandle) {
  ZemUseRecordingBackEnd();
  ZemTextFormat* f = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 12, L"zh-cn", &f), 0);
  // Counted after the format exists, so a difference from base comes from text layouts alone.
  const int base = ZemRecordingLiveObjects();
  ZemTextLayout* a = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTextLayout(L"abc", 3, f, 100, 20, &a), 0);
  EXPECT_EQ(ZemRecordingLiveObjects(), base + 1);
  // Frees the native layout behind the handle's back. The live count falls to base at once,
  // although the handle still exists, so the count follows native objects and not handles.
  ZemActiveOps->FreeTextLayout(a->native);
  a->native = nullptr;
  EXPECT_EQ(ZemRecordingLiveObjects(), base);
  // Empties the call log, or the direct free above would be found by the search below and hide
  // whether ZemCachedLayoutFree made a call of its own.
  ZemRecordingReset();
  ZemCachedLayoutFree(a);
  EXPECT_TRUE(ZemRecordingCallsStartingWith("FreeTextLayout(").empty());
  EXPECT_EQ(ZemRecordingLiveObjects(), base);
  // The counterpart: a handle that still has its native layout must free it exactly once.
  ZemTextLayout* b = nullptr;
  ASSERT_GE(ZemActiveOps->CreateTextLayout(L"abc", 3, f, 100, 20, &b), 0);
  ZemCachedLayoutFree(b);
  EXPECT_EQ(ZemRecordingCallsStartingWith("FreeTextLayout(").size(), 1u);
  EXPECT_EQ(ZemRecordingLiveObjects(), base);
  ZemReleaseTextFormat(f);
}

TEST(SearchWindowLayout, SidebarNeedsThreeHundredTwentyLeftForTheList) {
  // The sidebar is 208 wide, so 528 leaves exactly 320 and keeps it; 527 leaves 319, and the list
  // takes the whole width instead.
  struct Case { float width; bool shown; float listLeft; } cases[] = {{528, true, 208}, {527, false, 0}};
  for (const Case& c : cases) {
    ZemLayoutInputs in = Plain(c.width);
    in.showSidebar = true;
    ZemWindowLayout l = Lay(in);
    EXPECT_EQ(!l.sidebarRect.Empty(), c.shown) << c.width;
    EXPECT_FLOAT_EQ(l.listRect.left, c.listLeft) << c.width;
    if (c.shown) {
      ExpectRect(l.sidebarRect, 0, 40, 208, 600 - 36, "sidebar");
      ExpectRect(l.sidebarButtonRect, 185, 44, 205, 64, "sidebar button");
    } else {
      ExpectRect(l.sidebarButtonRect, 0, 0, 0, 0, "sidebar button");
    }
  }
}

TEST(SearchWindowLayout, PreviewWidthIsClampedToLeaveTheListRoom) {
  // The limit works out as width / unit - 326, but at least 280: 1000 gives 674, 500 would give
  // 174 and is raised to 280, and 2000 at unit 2 gives 674 again. A zero or negative unit falls
  // back to 280 rather than dividing.
  EXPECT_EQ(ZemPreviewWidthMaxFor(1000, 1), 674);
  EXPECT_EQ(ZemPreviewWidthMaxFor(500, 1), 280);
  EXPECT_EQ(ZemPreviewWidthMaxFor(1000, 0), 280);
  EXPECT_EQ(ZemPreviewWidthMaxFor(1000, -1), 280);
  EXPECT_EQ(ZemPreviewWidthMaxFor(2000, 2), 674);
  ZemLayoutInputs in = Plain(1000);
  in.previewOn = true;
  in.previewWidth = 900;
  ZemWindowLayout l = Lay(in);
  // The requested 900 is cut to 674, so the preview's left edge is 1000 - 674 - 3 = 323. The list
  // ends 3 further left, at 320, and its scroll bar then touches the list's edge.
  ExpectRect(l.previewRect, 1000 - 674 - 3, 40, 1000, 564, "preview");
  EXPECT_FLOAT_EQ(l.listRect.right, 1000 - 674 - 6);
  ExpectRect(l.listScrollBarRect, l.listRect.right - 11, l.listRect.top + 2, l.listRect.right,
             l.listRect.bottom - 6, "track with preview");
  in.previewOn = false;
  l = Lay(in);
  // Switched off, the preview keeps its top and bottom but shrinks to zero width at the right
  // edge. The scroll bar now stops 3 short of the window, at 997.
  ExpectRect(l.previewRect, 1000, 40, 1000, 564, "preview off");
  EXPECT_TRUE(l.previewRect.Empty());
  ExpectRect(l.listScrollBarRect, 986, l.listRect.top + 2, 997, l.listRect.bottom - 6, "track");
}

TEST(SearchWindowLayout, IconViewsHaveNoHeaderAndTheStatusBarIsOptional) {
  ZemLayoutInputs in = Plain(900);
  in.iconView = true;
  ZemWindowLayout l = Lay(in);
  // Without a header the list starts right below the 40 high title bar; the list view below adds a
  // 28 high header and starts at 68.
  EXPECT_FLOAT_EQ(l.listRect.top, 40);
  EXPECT_FLOAT_EQ(l.listHeaderRect.bottom - l.listHeaderRect.top, 0);
  in.iconView = false;
  in.showStatusBar = false;
  l = Lay(in);
  ExpectRect(l.listHeaderRect, 0, 40, 900, 68, "header");
  EXPECT_FLOAT_EQ(l.listRect.top, 68);
  EXPECT_FLOAT_EQ(l.listRect.bottom, 600);
  // A hidden status bar becomes a zero-height strip at the bottom edge, which gives its 36 to the
  // list.
  ExpectRect(l.statusBarRect, 0, 600, 900, 600, "status bar hidden");
  ExpectRect(l.titleBarRect, 0, 0, 900, 40, "title bar");
}

TEST(SearchWindowLayout, CaptionButtonsFromTheRightAndThePinAlways) {
  ZemLayoutInputs in = Plain(1000);
  ZemWindowLayout l = Lay(in);
  // Laid out from the right: a margin of 8, then buttons 32 wide with gaps of 2, so each left edge
  // is 34 less than the last: 960, 926, 892, 858.
  ExpectRect(l.captionButtonRects[3], 960, 6, 992, 34, "close");
  ExpectRect(l.captionButtonRects[2], 926, 6, 958, 34, "maximise");
  ExpectRect(l.captionButtonRects[1], 892, 6, 924, 34, "minimise");
  ExpectRect(l.captionButtonRects[0], 858, 6, 890, 34, "pin");
  in.showCaptionButtons = false;
  l = Lay(in);
  // The pin moves into the slot that the close button had, so no hole is left at the right.
  ExpectRect(l.captionButtonRects[0], 960, 6, 992, 34, "pin alone");
  for (int i = 1; i < 4; ++i) EXPECT_TRUE(l.captionButtonRects[i].Empty());
}

TEST(SearchWindowLayout, ANarrowingWindowFoldsMenuThenFilterThenCaptionButtons) {
  // Menu caption 60, filter caption 200: room = W - 230 - m - f.
  struct Case { float width; bool menu, filter, minimal; } cases[] = {
      {800, false, false, false}, {780, true, false, false}, {720, true, true, false}, {505, true, true, true}};
  // Here m and f are whole button widths, 94 or 34 folded and 258 or 46 folded, and the box needs
  // a room of 200. At 800 it has 218. At 780 it would have 198, so the menu folds; at 720 the
  // folded menu still leaves 198, so the filter folds too; at 505 both folded leave 195, and the
  // single control button takes over.
  for (const Case& c : cases) {
    ZemLayoutInputs in = Plain(c.width);
    in.menuCaptionWidth = 60;
    in.filterCaptionWidth = 200;
    ZemWindowLayout l = Lay(in);
    EXPECT_EQ(l.compactMenu, c.menu) << c.width;
    EXPECT_EQ(l.compactFilter, c.filter) << c.width;
    EXPECT_EQ(l.minimalControls, c.minimal) << c.width;
    EXPECT_FLOAT_EQ(l.menuButtonRect.right - l.menuButtonRect.left, c.menu ? 34 : 94) << c.width;
    if (c.minimal) {
      ExpectRect(l.minimalButtonRect, c.width - 48, 6, c.width - 8, 34, "one control button");
      for (const ZemRectF& r : l.captionButtonRects) EXPECT_TRUE(r.Empty());
      EXPECT_TRUE(l.filterButtonRect.Empty());
      EXPECT_FLOAT_EQ(l.searchBoxRect.right, std::fmax(c.width - 60, l.searchBoxRect.left));
    } else {
      EXPECT_FLOAT_EQ(l.filterButtonRect.right - l.filterButtonRect.left, c.filter ? 46 : 258) << c.width;
      EXPECT_FLOAT_EQ(l.filterButtonRect.right, l.captionButtonRects[0].left - 12);
      EXPECT_GE(l.searchBoxRect.right - l.searchBoxRect.left, 200.0f);
    }
  }
  // The setting alone asks for it.
  ZemLayoutInputs in = Plain(1200);
  // At 1200 with short captions nothing needs to fold, so the result can come from the setting
  // alone.
  in.minimalControlMenu = true;
  EXPECT_TRUE(Lay(in).minimalControls);
}

TEST(SearchWindowLayout, TheBoxPartsAndTheClearButtonOnlyWithContent) {
  ZemLayoutInputs in = Plain(1000);
  in.showFilter = false;
  in.boxHasContent = true;
  ZemWindowLayout l = Lay(in);
  // The box runs from b = 128, after the menu button (34 plus its caption of 30) and a gap of 16,
  // to B = 846, 12 short of the pin. With the filter off, no button stands between.
  const float b = 48 + 64 + 16, B = 858 - 12;
  ExpectRect(l.menuButtonRect, 48, 6, 48 + 64, 34, "menu");
  ExpectRect(l.searchBoxRect, b, 5, B, 35, "box");
  ExpectRect(l.modeButtonRect, b + 3, 7, b + 31, 33, "mode");
  ExpectRect(l.historyButtonRect, B - 29, 7, B - 3, 33, "history");
  ExpectRect(l.clearButtonRect, B - 29 - 28, 7, B - 29, 33, "clear");
  ExpectRect(l.boxTextRect, b + 35, 7, B - 29 - 28 - 2, 33, "text");
  in.boxHasContent = false;
  l = Lay(in);
  // With an empty box the clear rectangle coincides with the history button's instead of being
  // empty, so its size does not tell whether a clear button is there. The text gains the 28 it
  // took.
  ExpectRect(l.clearButtonRect, B - 29, 7, B - 3, 33, "no clear button");
  EXPECT_FLOAT_EQ(l.boxTextRect.right, B - 29 - 2);
}

TEST(SearchWindowLayout, LengthsFollowTheUnit) {
  ZemLayoutInputs in = Plain(1500, 900);
  in.unit = 1.5f * 1.2f;
  in.showFilter = false;
  ZemWindowLayout l = Lay(in);
  const float u = in.unit;
  ExpectRect(l.titleBarRect, 0, 0, 1500, 40 * u, "title");
  // The unit is 1.8, but the caption's 30 is added unscaled, since it is already a measured width:
  // 34 * 1.8 + 30 = 91.2.
  ExpectRect(l.menuButtonRect, 48 * u, 6 * u, 48 * u + 34 * u + 30, 34 * u, "menu");
  EXPECT_FLOAT_EQ(l.statusBarRect.top, 900 - 36 * u);
}

TEST(SearchWindowLayout, BadSizesAndScalesGiveFiniteRectangles) {
  struct Case { float w, h, unit; } cases[] = {
      {0, 0, 1}, {32767, 600, 1}, {800, 600, 3 * 0.5f}, {800, 600, 3 * 2.0f}, {-5, -5, 1}, {800, 600, NAN},
      {NAN, INFINITY, 1}};
  for (const Case& c : cases) {
    ZemLayoutInputs in;
    in.width = c.w, in.height = c.h, in.unit = c.unit;
    in.menuCaptionWidth = 40;
    in.filterCaptionWidth = 30;
    in.boxHasContent = true;
    ZemWindowLayout l = Lay(in);
    const ZemRectF* all[] = {&l.titleBarRect, &l.menuButtonRect, &l.searchBoxRect, &l.modeButtonRect,
                             &l.boxTextRect, &l.clearButtonRect, &l.historyButtonRect, &l.filterButtonRect,
                             &l.minimalButtonRect, &l.listHeaderRect, &l.listRect, &l.listScrollBarRect,
                             &l.statusBarRect, &l.sidebarRect, &l.sidebarButtonRect, &l.previewRect,
                             &l.captionButtonRects[0], &l.captionButtonRects[3]};
    for (const ZemRectF* r : all) {
      EXPECT_TRUE(std::isfinite(r->left) && std::isfinite(r->top) && std::isfinite(r->right) &&
                  std::isfinite(r->bottom))
          << c.w << "x" << c.h << " u " << c.unit;
    }
    // Finite edges alone would let an inverted box pass, so the order of its sides is checked as
    // well.
    EXPECT_GE(l.searchBoxRect.right, l.searchBoxRect.left);
  }
}

}  // namespace

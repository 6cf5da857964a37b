// The search window layout. Every length is a 96-DPI length times the window
// unit, kept fractional; a cleared rectangle is {0, 0, 0, 0}.
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/layout/window_layout.h"

#include <cmath>
#include <cwchar>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

// Turns the client size, scale and display settings into the rectangles of the search window.
// ZemLayoutWindow gathers the inputs from the current window, the pure ZemComputeWindowLayout
// fills the whole layout, and the capsule strip then takes its share of the box's text area, so
// the order of these two calls matters. Caption widths are measured through a small cache, as they
// are asked for at each layout. Relayout adds caret scrolling, and invalidation uses the stored
// box rectangle.
ZemRectF R(float l, float t, float r, float b) { return ZemRectF{l, t, r, b}; }

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

// At unit 1 an available width of 1000 gives 1000 - 6 - 320 = 674; at unit 1.5 it gives 340. The
// test !(u > 0) also catches NaN, and the upper cap keeps the conversion to int in range.
int ZemPreviewWidthMaxFor(float available, float u) {
  if (!(u > 0) || !Finite(available)) return 280;
  double v = std::trunc((static_cast<double>(available) - 6.0 * u - 320.0 * u) / u);
  if (v < 280) return 280;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(v);
}

// The steps build on one another: the sidebar's width limits the preview, both bound the list, and
// the title bar is filled from its ends so that the search box gets what remains. A bad unit
// counts as 1 and a bad size as 0, so the arithmetic stays finite.
void ZemComputeWindowLayout(const ZemLayoutInputs& in, ZemWindowLayout* out) {
  ZemWindowLayout& l = *out;
  l = ZemWindowLayout();
  const float u = in.unit > 0 && Finite(in.unit) ? in.unit : 1.0f;
  const float W = Finite(in.width) && in.width > 0 ? in.width : 0;
  const float H = Finite(in.height) && in.height > 0 ? in.height : 0;
  l.clientWidth = W;
  l.clientHeight = H;
  // 1. Title bar and status height.
  l.titleBarRect = R(0, 0, W, 40 * u);
  const float s = in.showStatusBar ? 36 * u : 0;
  const float top = 40 * u;
  // 2. Sidebar.
  float L = 0;
  if (in.showSidebar) {
    int sw = in.sidebarWidth < 140 ? 140 : in.sidebarWidth > 400 ? 400 : in.sidebarWidth;
    float swu = static_cast<float>(sw) * u;
    // The sidebar is dropped when less than 320 units would remain beside it. At unit 1 a width of
    // 500 with a sidebar of 208 leaves 292, so L stays 0 and the list begins at the window's left
    // edge.
    if (W - swu >= 320 * u) {
      l.sidebarRect = R(0, top, swu, H - s);
      l.sidebarButtonRect = R(swu - 23 * u, 44 * u, swu - 3 * u, 64 * u);
      L = swu;
    }
  }
  // 3, 4. Preview and the list's right edge.
  float Rt = W;
  if (in.previewOn) {
    // The sidebar is taken off first. With W = 1000, L = 208 and unit 1 the limit is 466, so a
    // preview of 400 fits: it starts at 597 and the list ends at 594.
    int maxw = ZemPreviewWidthMaxFor(W - L, u);
    int pw = in.previewWidth < maxw ? in.previewWidth : maxw;
    float pwu = static_cast<float>(pw) * u;
    l.previewRect = R(W - pwu - 3 * u, top, W, H - s);
    Rt = l.previewRect.left - 3 * u;
  } else {
    // A preview that is off becomes a rectangle of zero width at the right edge, and the list runs
    // to W.
    l.previewRect = R(W, top, W, H - s);
  }
  // 5. Header, status bar, list and its scroll-bar track.
  const float h = in.iconView ? 0 : 28 * u;
  l.listHeaderRect = R(L, top, Rt, top + h);
  l.statusBarRect = R(0, H - s, W, H);
  l.listRect = R(L, top + h, Rt, H - s);
  if (in.previewOn)
    l.listScrollBarRect = R(Rt - 11 * u, l.listRect.top + 2 * u, Rt, l.listRect.bottom - 6 * u);
  else
    l.listScrollBarRect = R(Rt - 14 * u, l.listRect.top + 2 * u, Rt - 3 * u, l.listRect.bottom - 6 * u);
  // 6. Caption buttons: close, maximise, minimise from the right; the pin always, leftmost.
  float x = W - 8 * u;
  // Runs from the right: with W = 1000 at unit 1 close is 960 to 992, maximise 926 to 958 and
  // minimise 892 to 924. The pin then takes 858 to 890, or 960 to 992 when the other three are
  // hidden.
  for (int i = 3; i >= 1; --i) {
    if (in.showCaptionButtons) {
      x -= 32 * u;
      l.captionButtonRects[i] = R(x, 6 * u, x + 32 * u, 34 * u);
      x -= 2 * u;
    }
  }
  x -= 32 * u;
  l.captionButtonRects[0] = R(x, 6 * u, x + 32 * u, 34 * u);
  const float X0 = x;
  // 7. Captions.
  float m = (24 + 10) * u + in.menuCaptionWidth;
  float f = in.showFilter ? 58 * u + in.filterCaptionWidth : 0;
  // 8. Room tests: the menu button narrows first, then the filter button.
  auto room = [&](float mm, float ff) {
    return X0 - 12 * u - (in.showFilter ? 12 * u + ff : 0) - (16 * u + 48 * u + mm);
  };
  if (room(m, f) < 200 * u) {
    l.compactMenu = true;
    m = 34 * u;
  }
  // Tested again with the narrowed menu, so the filter keeps its caption when the menu alone gave
  // enough room.
  if (in.showFilter && room(m, f) < 200 * u) {
    l.compactFilter = true;
    f = 46 * u;
  }
  // 9. Menu button.
  l.menuButtonRect = R(48 * u, 6 * u, 48 * u + m, 34 * u);
  // 10. One control button in place of the caption buttons.
  float X = X0;
  // The last resort when 200 units are still not free, and only if there is a filter or caption
  // button to give up. The pin goes too, since all four rectangles are cleared.
  if (in.minimalControlMenu || (room(m, f) < 200 * u && (in.showFilter || in.showCaptionButtons))) {
    l.minimalControls = true;
    l.minimalButtonRect = R(W - 48 * u, 6 * u, W - 8 * u, 34 * u);
    for (ZemRectF& r : l.captionButtonRects) r = ZemRectF();
    X = W - 48 * u;
  }
  // 11. Filter button.
  if (in.showFilter && !l.minimalControls) {
    l.filterButtonRect = R(X - 12 * u - f, 5 * u, X - 12 * u, 35 * u);
    X = l.filterButtonRect.left;
  }
  // 12. The box.
  const float b = l.menuButtonRect.right + 16 * u;
  // The normal box keeps at least 200 units even if it then reaches past X. With the single
  // control button it may shrink to nothing, but its right edge does not pass its left.
  float B = l.minimalControls ? (X - 12 * u > b ? X - 12 * u : b) : (X - 12 * u > b + 200 * u ? X - 12 * u : b + 200 * u);
  l.searchBoxRect = R(b, 5 * u, B, 35 * u);
  // 13. Its buttons; an empty box has no clear button.
  l.modeButtonRect = R(b + 3 * u, 7 * u, b + 31 * u, 33 * u);
  l.historyButtonRect = R(B - 29 * u, 7 * u, B - 3 * u, 33 * u);
  const float hl = l.historyButtonRect.left;
  // Without content the clear button shares the history button's rectangle, so the text area,
  // which ends 2 units before it, gains 28 units.
  l.clearButtonRect = in.boxHasContent ? R(hl - 28 * u, 7 * u, hl, 33 * u) : l.historyButtonRect;
  // 14. The text area.
  l.boxTextRect = R(l.modeButtonRect.right + 4 * u, l.searchBoxRect.top + 2 * u, l.clearButtonRect.left - 2 * u,
                    l.searchBoxRect.bottom - 2 * u);
}

std::wstring ZemFilterCaption(const std::vector<std::wstring>& filters, int selected) {
  if (filters.empty()) return L"全部";
  // A selection outside the list falls back to the first filter.
  if (selected < 0 || selected >= static_cast<int>(filters.size())) selected = 0;
  return filters[static_cast<size_t>(selected)];
}

namespace {

// Width in the shared UI format; the layout is released at once. The last
// answer per caption is kept while the text and the format stay the same.
struct CaptionCache {
  std::wstring text;
  const ZemTextFormat* format = nullptr;
  float width = 0;
};

float Measure(const std::wstring& text);

float CaptionWidth(const std::wstring& text, CaptionCache* cache) {
  // A null format does not count as a hit, so a width of 0 taken before the format existed is
  // measured again afterwards.
  if (cache->format == ZemFmtUi && cache->format && cache->text == text) return cache->width;
  cache->width = Measure(text);
  cache->text = text;
  cache->format = ZemFmtUi;
  return cache->width;
}

float Measure(const std::wstring& text) {
  if (text.empty() || !ZemFmtUi || !ZemActiveOps) return 0;
  ZemTextLayout* layout = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), ZemFmtUi, 10000, 100,
                                     &layout) < 0 ||
      !layout)
    return 0;
  // The layout is freed whether or not its metrics could be read; a failure yields width 0.
  ZemTextMetrics m{};
  float w = ZemActiveOps->GetLayoutMetrics(layout, &m) >= 0 ? m.width : 0;
  ZemCachedLayoutFree(layout);
  return Finite(w) && w > 0 ? w : 0;
}

bool g_previewPaneAvailable = true;

}  // namespace

void ZemSetPreviewPaneAvailable(bool available) { g_previewPaneAvailable = available; }

void ZemLayoutWindow() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemLayoutInputs in;
  if (w->hwnd) {
    RECT rc{};
    GetClientRect(w->hwnd, &rc);
    in.width = static_cast<float>(rc.right - rc.left);
    in.height = static_cast<float>(rc.bottom - rc.top);
  } else {
    // Without a window handle the client size of the previous layout is used again. It is read
    // here because ZemComputeWindowLayout clears the structure.
    in.width = w->layout.clientWidth;
    in.height = w->layout.clientHeight;
  }
  in.unit = ZemScaleF(1.0f);
  in.showCaptionButtons = w->showControlButtons;
  in.minimalControlMenu = w->minimalControlMenu;
  in.showFilter = w->showFilterBox;
  in.showStatusBar = w->showStatusBar;
  in.showSidebar = w->showSidebar;
  in.sidebarWidth = w->sidebarWidth;
  in.previewOn = w->previewVisible && g_previewPaneAvailable;
  in.previewWidth = w->previewWidth;
  in.iconView = zem::box_up::ViewIsIcons();
  // One cache for each caption; a shared one would be replaced twice in every layout.
  static CaptionCache menu, filter;
  in.menuCaptionWidth = CaptionWidth(ZemTr(L"菜单.菜单按钮"), &menu);
  in.filterCaptionWidth =
      in.showFilter ? CaptionWidth(ZemFilterCaption(ZemFilterNames(), w->selectedFilter), &filter) : 0;
  in.boxHasContent = ZemSearchBoxHasContent();
  ZemComputeWindowLayout(in, &w->layout);
  ZemCapsuleStripLayout();
}

void ZemSearchBoxRelayout() {
  ZemLayoutWindow();
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSearchBoxState& b = ZemBoxOf(w);
  // Read after the layout, since it may now be the edited value's rectangle rather than the words'
  // area.
  const ZemRectF& r = w->layout.boxTextRect;
  ZemRect rect{r.left, r.top, r.right, r.bottom};
  if (ZemFmtSearchBox && ZemActiveOps) b.edit.ScrollCaretIntoView(rect, ZemFmtSearchBox);
}

int ZemPreviewWidthMax(float availableWidth) { return ZemPreviewWidthMaxFor(availableWidth, ZemScaleF(1.0f)); }

// Decides whether the clear button takes room, so a box that turns empty or gets its first content
// needs a new layout.
bool ZemSearchBoxHasContent() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  return !ZemBoxOf(w).edit.text.empty() || !ZemBoxChain(w).empty();
}

void ZemSearchBoxInvalidate() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->hwnd) return;
  const ZemRectF& r = w->layout.searchBoxRect;
  // The margin also absorbs the fractions that the conversion to whole pixels cuts off.
  float g = 4;
  RECT rc{static_cast<LONG>(r.left - g), static_cast<LONG>(r.top - g), static_cast<LONG>(r.right + g),
          static_cast<LONG>(r.bottom + g)};
  InvalidateRect(w->hwnd, &rc, FALSE);
}

void ZemAppendUniqueNoCase(std::vector<std::wstring>* list, const std::wstring& text) {
  if (!list || text.empty()) return;
  // The spelling added first stays; a later one that differs only in case is dropped.
  for (const std::wstring& e : *list)
    if (_wcsicmp(e.c_str(), text.c_str()) == 0) return;
  list->push_back(text);
}

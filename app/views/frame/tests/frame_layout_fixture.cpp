// A layout for the frame tests: the window's rectangles placed as the search
// box's layout places them, from the client size and the profile settings.
#include <algorithm>

#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/tests/fake_neighbours.h"

namespace {

ZemRectF F(const ZemRect& r) { return ZemRectF{r.left, r.top, r.right, r.bottom}; }
float U(float v) { return ZemScaleF(v); }

// An index outside the names falls back to the first one, so an outdated selectedFilter still
// gives a label to measure.
std::wstring FilterLabel(const ZemSearchWindow* w) {
  const std::vector<std::wstring>& names = ZemFilterNames();
  if (names.empty()) return L"全部";
  int i = w->selectedFilter;
  if (i < 0 || i >= static_cast<int>(names.size())) i = 0;
  return names[static_cast<size_t>(i)];
}

}  // namespace

// Works from the right edge inwards: caption buttons, then menu, filter and search box, then the
// rectangles inside the box and the panes below. Starting from a default layout keeps a sidebar or
// minimal button of an earlier call from surviving.
void FrameTestLayout(ZemSearchWindow* w, float W, float H) {
  ZemWindowLayout& l = w->layout;
  l = ZemWindowLayout();
  l.clientWidth = W;
  l.clientHeight = H;
  const float bar = U(40);
  l.titleBarRect = {0, 0, W, bar};
  ZemRect buttons[5] = {};
  const float bw = U(32), bh = U(28), by = (bar - bh) / 2;
  float x = W - U(8);
  // Places one button and moves x left past it. At scale 1 and W 1000, button 4 takes 960 to 992
  // and button 3 takes 926 to 958.
  auto place = [&](int index) {
    buttons[index] = ZemRect{x - bw, by, x, by + bh};
    x -= bw + U(2);
  };
  if (w->showControlButtons) {
    place(4);
    place(3);
    place(2);
  }
  place(1);
  const float pinLeft = buttons[1].left;
  const float labelWidth = ZemMeasureTextWidth(ZemTr(L"菜单.菜单按钮").c_str(), ZemFmtUi);
  const float filterWidth = ZemMeasureTextWidth(FilterLabel(w).c_str(), ZemFmtUi);
  bool menuCompact = false, filterCompact = false, more = w->minimalControlMenu;
  const bool filterShown = w->showFilterBox;
  ZemRect menu{}, filter{}, box{};
  // Menu, filter and box are computed together because the box fills what the other two leave; it
  // runs again after each flag that changes.
  auto compute = [&] {
    const float mw = menuCompact ? U(34) : U(34) + labelWidth;
    menu = ZemRect{U(48), U(6), U(48) + mw, U(34)};
    const float right = more ? W - U(48) : pinLeft;
    filter = ZemRect{0, 0, 0, 0};
    float boxRight = right - U(12);
    if (filterShown && !more) {
      const float fw = filterCompact ? U(46) : U(58) + filterWidth;
      filter = ZemRect{right - U(12) - fw, U(5), right - U(12), U(35)};
      boxRight = filter.left - U(12);
    }
    box = ZemRect{menu.right + U(16), U(5), boxRight, U(35)};
  };
  compute();
  // Gives up width step by step until the box has 200: short menu, short filter, then the more
  // button. At scale 1 with W 560, all caption buttons and the filter shown, and labels 24 and 28
  // wide, the box runs from 122 to 308, which is 186. The short menu moves its left edge to 98,
  // giving 210, and the later steps are skipped.
  if (box.right - box.left < U(200)) menuCompact = true, compute();
  if (box.right - box.left < U(200) && filterShown) filterCompact = true, compute();
  if (box.right - box.left < U(200) && !more) more = true, compute();
  if (more) {
    for (ZemRect& r : buttons) r = ZemRect{0, 0, 0, 0};
    l.minimalButtonRect = F(ZemRect{W - U(48), U(6), W - U(8), U(34)});
  }
  for (int i = 0; i < 4; ++i) l.captionButtonRects[i] = F(buttons[i + 1]);
  l.compactMenu = menuCompact;
  l.compactFilter = filterCompact;
  l.minimalControls = more;
  if (box.right < box.left + U(200)) box.right = box.left + U(200);
  l.menuButtonRect = F(menu);
  l.filterButtonRect = F(filter);
  l.searchBoxRect = F(box);
  const ZemRect mode{box.left + U(3), U(7), box.left + U(31), U(33)};
  const ZemRect history{box.right - U(29), U(7), box.right - U(3), U(33)};
  l.modeButtonRect = F(mode);
  l.historyButtonRect = F(history);
  // Without content the clear button shares the history button's rectangle, so the text area below
  // runs up to the history button instead of leaving a gap of 28.
  const ZemRect clear = ZemSearchBoxHasContent() ? ZemRect{history.left - U(28), U(7), history.left, U(33)} : history;
  l.clearButtonRect = F(clear);
  l.boxTextRect = F(ZemRect{mode.right + U(4), box.top + U(2), clear.left - U(2), box.bottom - U(2)});
  const float status = w->showStatusBar ? U(36) : 0;
  l.statusBarRect = {0, H - status, W, H};
  // The setting is limited in unscaled units and scaled afterwards. The sidebar is left out where
  // less than 320 would remain: at scale 1, width 160 in a 560 wide window leaves 400, so it fits.
  const int width = std::clamp(w->sidebarWidth, 140, 400);
  const float sw = ZemScale(width);
  if (w->showSidebar && W - sw >= U(320)) {
    l.sidebarRect = ZemRectF{0, bar, sw, H - status};
    const float cy = bar + U(14);
    l.sidebarButtonRect = ZemRectF{sw - U(23), cy - U(10), sw - U(3), cy + U(10)};
  }
  const float listLeft = l.sidebarRect.right > l.sidebarRect.left + 1 ? l.sidebarRect.right : 0;
  l.listHeaderRect = {listLeft, bar, W, bar + U(28)};
  l.listRect = {listLeft, bar + U(28), W, H - status};
}

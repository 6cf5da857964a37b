#include "app/views/paint/list_mouse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/views/frame/frame.h"
#include "app/views/list/engine_calls.h"
#include "app/views/view_services.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"

namespace {

constexpr UINT_PTR kPageTimer = 11;

void DefaultResort(const char* field, bool ascending) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result) return;
  ZemSetSortField(w->result, field, ascending);
  ZemStartSearch(false);
}

void (*g_resort)(const char* field, bool ascending) = DefaultResort;

// A view value outside 0..4 reads as the list view, as in the geometry.
bool RowViews(const ZemSearchWindow*) { return ZemViewIsList(); }
bool IconView(const ZemSearchWindow*) { return ZemViewIsIcons(); }
bool ListSet(const ZemSearchWindow*) { return !ZemViewIsIcons() ? ZemViewIsList() : true; }

void Capture(const ZemSearchWindow* w) {
  if (w->hwnd) SetCapture(w->hwnd);
}
void Uncapture(const ZemSearchWindow* w) {
  if (w->hwnd && GetCapture() == w->hwnd) ReleaseCapture();
}

// The header and the rows below it.
void Repaint(const ZemSearchWindow* w) {
  if (!w->hwnd) return;
  const ZemListRects r = ZemListLayoutRects();
  const float top = r.header.bottom > r.header.top ? r.header.top : r.list.top;
  RECT rc{static_cast<LONG>(std::floor(r.list.left)), static_cast<LONG>(std::floor(top)),
          static_cast<LONG>(std::ceil(r.list.right)), static_cast<LONG>(std::ceil(r.list.bottom))};
  InvalidateRect(w->hwnd, &rc, FALSE);
}

bool Inside(const ZemRectF& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

struct VThumb {
  bool on = false;
  float top = 0, length = 0;
  double max = 0;
};
VThumb VerticalThumb() {
  VThumb t;
  t.on = ZemListVThumb(&t.top, &t.length, &t.max);
  return t;
}

struct HThumb {
  bool on = false;
  float left = 0, length = 0;
  double overflow = 0;
  ZemRect track{0, 0, 0, 0};
};
HThumb HorizontalThumb() {
  HThumb t;
  t.on = ZemListHThumb(&t.left, &t.length, &t.overflow, &t.track);
  return t;
}

bool OnHTrack(const HThumb& t, float x, float y) {
  return t.on && x >= t.track.left && x <= t.track.right && y >= t.track.top - ZemScaleF(2) &&
         y <= t.track.bottom + ZemScaleF(2);
}

// A click on a column title: the group tree's local sort, or the result's order.
void SortByColumn(ZemSearchWindow* w, int32_t visibleIndex) {
  const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(ListSet(w));
  if (visibleIndex < 0 || visibleIndex >= static_cast<int32_t>(columns.size())) return;
  const ZemColumnDef* c = columns[static_cast<size_t>(visibleIndex)];
  if (ZemResultIsAggregate()) {
    const int32_t kind = c->fixed ? 1 : c->fieldKey == "文件大小" ? 2 : 0;
    if (kind == 0) {
      ZemSetStatusMessage(ZemTr(L"列.聚合不可排序"));
      return;
    }
    const ZemAggregateState& a = w->listView.aggregate;
    const bool ascending = kind == a.groupSortKind ? !a.groupSortAscending : false;
    ZemGroupSort(kind, ascending);
    return;
  }
  if (!w->result || c->fixed) return;
  const char* current = ZemViewsEngine().result_GetSortField(w->result);
  bool ascending = c->fieldKey == "文件名";
  if (current && c->fieldKey == current) ascending = ZemViewsEngine().result_GetSortway(w->result) == 0;
  g_resort(c->fieldKey.c_str(), ascending);
}

void ClearPressModes(ZemSearchWindow* w) {
  ZemListViewState& s = w->listView;
  ZemListPress& p = ZemListPressState();
  s.vbarPressed = s.hbarPressed = false;
  s.dividerDrag = false;
  p.headerPressed = p.headerDragging = false;
  p.dragSource = -1;
  p.pageDirection = 0;
  if (w->hwnd) KillTimer(w->hwnd, kPageTimer);
  Repaint(w);
}

// The rubber band: the box in content coordinates selects; only the band of
// rows between the old and the new box is repainted.
void MoveBox(ZemSearchWindow* w, int32_t x, int32_t y) {
  ZemListViewState& s = w->listView;
  const ZemListRects r = ZemListLayoutRects();
  const double h = y - r.list.top + s.verticalOffset;
  if (!s.boxMoved && (std::fabs(h - s.pressContentY) > ZemScaleF(4) || std::fabs(x - s.pressX) > ZemScaleF(4)))
    s.boxMoved = true;
  if (!s.boxMoved) return;
  const float left = std::min(static_cast<float>(x), s.pressX), right = std::max(static_cast<float>(x), s.pressX);
  const double top = std::min(h, s.pressContentY), bottom = std::max(h, s.pressContentY);
  const float oldTop = s.boxRect[1], oldBottom = s.boxRect[3];
  s.boxRect[0] = left;
  s.boxRect[1] = static_cast<float>(r.list.top + top - s.verticalOffset);
  s.boxRect[2] = right;
  s.boxRect[3] = static_cast<float>(r.list.top + bottom - s.verticalOffset);
  ZemSelectBox(top, bottom, left, right);
  const float t = std::max(std::min(oldTop, s.boxRect[1]), r.list.top);
  const float b = std::min(std::max(oldBottom, s.boxRect[3]), r.list.bottom);
  if (w->hwnd && b >= t) {
    RECT band{static_cast<LONG>(std::floor(r.list.left)), static_cast<LONG>(std::floor(t - 1)),
              static_cast<LONG>(std::ceil(r.list.right)), static_cast<LONG>(std::ceil(b + 2))};
    InvalidateRect(w->hwnd, &band, FALSE);
  }
}

}  // namespace

ZemListPress& ZemListPressState() {
  static ZemListPress press;
  return press;
}

void ZemSetViewsResort(void (*resort)(const char* field, bool ascending)) {
  g_resort = resort ? resort : DefaultResort;
}

bool ZemListHThumb(float* thumbLeft, float* thumbLength, double* overflow, ZemRect* track) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !RowViews(w)) return false;
  ZemListClampScrollX(true);
  const ZemListRects r = ZemListLayoutRects();
  const float width = r.list.right - r.list.left;
  *overflow = ZemColumnsWidth(true) - width;
  if (!(*overflow > 0) || !(width > 0)) return false;
  const float length = width - (w->previewVisible ? 0 : ZemScaleF(5));
  *track = ZemRect{r.list.left, r.list.bottom - ZemScaleF(11), r.list.left + length, r.list.bottom - ZemScaleF(3)};
  *thumbLength = std::max(ZemScaleF(24), static_cast<float>(width / (width + *overflow) * length));
  *thumbLeft = r.list.left + (length - *thumbLength) * static_cast<float>(w->listView.horizontalOffset / *overflow);
  return true;
}

bool ZemScrollBarHit(int32_t xi, int32_t yi) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  const float x = static_cast<float>(xi), y = static_cast<float>(yi);
  if (Inside(w->layout.listScrollBarRect, x, y) && VerticalThumb().on) return true;
  return RowViews(w) && OnHTrack(HorizontalThumb(), x, y);
}

bool ZemScrollBarPress(int32_t xi, int32_t yi) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemListViewState& s = w->listView;
  ZemListPress& p = ZemListPressState();
  const float x = static_cast<float>(xi), y = static_cast<float>(yi);
  if (RowViews(w)) {
    const HThumb h = HorizontalThumb();
    if (OnHTrack(h, x, y)) {
      if (x >= h.left && x <= h.left + h.length) {
        s.hbarGrab = x - h.left;
      } else {
        p.pageDirection = x < h.left ? -1 : 1;
        s.horizontalOffset += p.pageDirection * static_cast<double>(w->layout.listRect.right - w->layout.listRect.left);
        ZemListClampScrollX(true);
        p.pageX = xi;
        p.pageY = yi;
        if (w->hwnd) SetTimer(w->hwnd, kPageTimer, 400, nullptr);
        Repaint(w);
      }
      s.hbarPressed = true;
      Capture(w);
      return true;
    }
  }
  const VThumb v = VerticalThumb();
  if (!Inside(w->layout.listScrollBarRect, x, y) || !v.on) return false;
  if (y >= v.top && y <= v.top + v.length) {
    s.vbarGrab = y - v.top;
  } else {
    p.pageDirection = y < v.top ? -1 : 1;
    ZemListSetScroll(p.pageDirection * static_cast<double>(ZemListVisibleHeight()) + s.verticalOffset);
    p.pageX = xi;
    p.pageY = yi;
    if (w->hwnd) SetTimer(w->hwnd, kPageTimer, 400, nullptr);
  }
  s.vbarPressed = true;
  Capture(w);
  return true;
}

bool ZemScrollBarRepeat() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemListPress& p = ZemListPressState();
  if (!w || p.pageDirection == 0) return false;
  ZemListViewState& s = w->listView;
  if (ZemFrameLeftButtonDown()) {
    if (s.vbarPressed) {
      const VThumb v = VerticalThumb();
      if (v.on && !(p.pageY >= v.top && p.pageY <= v.top + v.length)) {
        if (w->hwnd) SetTimer(w->hwnd, kPageTimer, 150, nullptr);
        ZemListSetScroll(p.pageDirection * static_cast<double>(ZemListVisibleHeight()) + s.verticalOffset);
        return true;
      }
    } else if (s.hbarPressed) {
      const HThumb h = HorizontalThumb();
      if (h.on && !(p.pageX >= h.left && p.pageX <= h.left + h.length)) {
        if (w->hwnd) SetTimer(w->hwnd, kPageTimer, 150, nullptr);
        s.horizontalOffset += p.pageDirection * static_cast<double>(w->layout.listRect.right - w->layout.listRect.left);
        ZemListClampScrollX(true);
        Repaint(w);
        return true;
      }
    }
  }
  ZemScrollBarRelease();
  return false;
}

void ZemScrollBarRelease() {
  ZemListPressState().pageDirection = 0;
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->listView.vbarPressed = w->listView.hbarPressed = false;
}

bool ZemListMouseDown(int32_t xi, int32_t yi, uint32_t flags) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemListViewState& s = w->listView;
  ZemListPress& p = ZemListPressState();
  const ZemListRects r = ZemListLayoutRects();
  const float x = static_cast<float>(xi), y = static_cast<float>(yi);
  if (y < r.header.top || y >= r.list.bottom) return false;
  if (w->hwnd) SetFocus(w->hwnd);
  const int32_t divider = ZemHeaderDividerAt(xi, yi);
  if (divider >= 0) {
    s.dividerDrag = true;
    s.dividerIndex = divider;
    s.dividerLastX = x;
    p.resizeRemainder = 0;
    Capture(w);
    return true;
  }
  if (!IconView(w) && y < r.header.bottom) {
    std::vector<float> xs, ws;
    ZemColumnLayout(r.list.right, ListSet(w), &xs, &ws);
    for (size_t i = 0; i < xs.size(); ++i) {
      if (xs[i] <= x && x <= xs[i] + ws[i]) {
        p.dragStartX = p.dragX = x;
        p.headerPressY = y;
        p.headerPressed = true;
        p.headerDragging = false;
        p.dragSource = p.dropTarget = static_cast<int32_t>(i);
        Capture(w);
        return true;
      }
    }
    return true;
  }
  if (ZemScrollBarPress(xi, yi)) return true;
  if (y < r.header.bottom) return true;
  if (zem::list_up::RenameActive()) {
    float box[4];
    if (ZemRenameBoxRect(box) && x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3]) {
      zem::list_up::RenameBoxMouseDown(xi, yi);
      Repaint(w);
      Capture(w);
      return true;
    }
    zem::list_up::RenameCommit(false);
  }
  w->listFocused = true;
  const double contentY = y - r.list.top + s.verticalOffset;
  const int32_t row = ZemRowAtPoint(xi, yi);
  p.pressedOnSelected = false;
  p.pressedRow = -1;
  p.pressedGroupRow = -1;
  const bool ctrl = (flags & kZemMouseCtrl) != 0, shift = (flags & kZemMouseShift) != 0;
  if (row < 0) {
    ZemSelectClear();
    w->listFocusedRow = w->listAnchorRow = -1;
    zem::list_up::PreviewRequest();
    w->Invalidate();
  } else if (!ctrl && !shift && ZemResultIsAggregate() && ZemRowKind(row) == 1 && x >= 0 && x < r.list.right &&
             ZemRowAtPoint(xi, yi) == row) {
    p.pressedGroupRow = row;
  } else if (ctrl) {
    ZemSelectToggle(row);
  } else if (shift) {
    if (w->listAnchorRow < 0) w->listAnchorRow = row;
    ZemSelectRange(w->listAnchorRow, row);
    w->listFocusedRow = row;
    zem::list_up::PreviewRequest();
  } else {
    p.pressedRow = row;
    p.pressedRowFileId = w->result ? ZemRowFileId(row) : -1;
    if (ZemIsSelectedRow(row)) {
      p.pressedOnSelected = true;
      p.pressPointX = xi;
      p.pressPointY = yi;
    }
  }
  s.boxArmed = !(p.pressedOnSelected || ctrl || shift);
  s.boxMoved = false;
  s.pressX = x;
  s.pressContentY = contentY;
  s.boxRect[0] = s.boxRect[2] = x;
  s.boxRect[1] = s.boxRect[3] = y;
  Capture(w);
  return true;
}

bool ZemListBoxSelecting() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->listView.boxArmed && w->listView.boxMoved;
}

bool ZemListMouseMove(int32_t xi, int32_t yi) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemListViewState& s = w->listView;
  ZemListPress& p = ZemListPressState();
  const ZemListRects r = ZemListLayoutRects();
  const float x = static_cast<float>(xi), y = static_cast<float>(yi);
  const bool down = ZemFrameLeftButtonDown();
  if (!down && (s.vbarPressed || s.hbarPressed || s.dividerDrag || p.headerPressed)) ClearPressModes(w);
  const int32_t divider = y >= r.header.top && y <= r.header.bottom ? ZemHeaderDividerAt(xi, yi) : -1;
  if (divider != s.hoveredDivider) {
    s.hoveredDivider = divider;
    Repaint(w);
  }
  const VThumb v = VerticalThumb();
  const HThumb h = RowViews(w) ? HorizontalThumb() : HThumb();
  int32_t part = 0;
  if (v.on && x >= r.vScroll.right - ZemScaleF(8) && x <= r.vScroll.right && y >= v.top && y <= v.top + v.length)
    part = 1;
  else if (h.on && x >= h.left && x <= h.left + h.length && y >= h.track.top && y <= h.track.bottom)
    part = 2;
  if (part != s.hoveredBarPart) {
    s.hoveredBarPart = part;
    Repaint(w);
  }
  if (s.hbarPressed) {
    if (p.pageDirection != 0) return true;
    const float length = h.track.right - h.track.left;
    if (h.on && length > h.length) {
      s.horizontalOffset = (x - s.hbarGrab - h.track.left) / (length - h.length) * h.overflow;
      ZemListClampScrollX(true);
      Repaint(w);
    }
    return true;
  }
  if (s.vbarPressed) {
    if (p.pageDirection != 0) return true;
    const float length = r.vScroll.bottom - r.vScroll.top;
    if (v.on && length - v.length > 0)
      ZemListSetScroll((y - s.vbarGrab - r.vScroll.top) / (length - v.length) * ZemListMaxScroll());
    return true;
  }
  if (s.dividerDrag) {
    const std::vector<ZemColumnDef*> columns = ZemVisibleColumns(ListSet(w));
    if (s.dividerIndex >= 0 && s.dividerIndex < static_cast<int32_t>(columns.size())) {
      float scale = ZemScaleFactor();
      if (!(scale > 0)) scale = 1;
      const double moved = (x - s.dividerLastX) / scale + p.resizeRemainder;
      const double step = std::floor(moved);
      p.resizeRemainder = moved - step;
      ZemColumnDef* c = columns[static_cast<size_t>(s.dividerIndex)];
      c->width = static_cast<int32_t>(std::clamp<double>(c->width + step, 50, 800));
      c->stretch = false;
      Repaint(w);
    }
    s.dividerLastX = x;
    return true;
  }
  if (!p.headerPressed) {
    if (p.pressedOnSelected) {
      if (down) {
        if (std::abs(xi - p.pressPointX) <= ZemScaleF(5) && std::abs(yi - p.pressPointY) <= ZemScaleF(5)) return true;
        p.pressedOnSelected = false;
        p.pressedRow = -1;
        Uncapture(w);
        zem::list_up::StartFileDrag(ZemSelectedFileIds());
        return true;
      }
      p.pressedOnSelected = false;
      p.pressedRow = -1;
      return false;
    }
    if (s.boxArmed) {
      if (down) {
        MoveBox(w, xi, yi);
        return true;
      }
      s.boxArmed = false;
      zem::list_up::PreviewRequest();
      Repaint(w);
      return false;
    }
    return false;
  }
  if (!p.headerDragging) {
    if (std::fabs(x - p.dragStartX) > ZemScaleF(6) || std::fabs(y - p.headerPressY) > ZemScaleF(6))
      p.headerDragging = true;
    else
      return true;
  }
  p.dragX = x;
  std::vector<float> xs, ws;
  ZemColumnLayout(r.list.right, ListSet(w), &xs, &ws);
  p.dropTarget = static_cast<int32_t>(xs.size());
  for (size_t i = 0; i < xs.size(); ++i) {
    if (x < xs[i] + ws[i] / 2) {
      p.dropTarget = static_cast<int32_t>(i);
      break;
    }
  }
  Repaint(w);
  return true;
}

bool ZemListMouseUp(int32_t xi, int32_t yi) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemListViewState& s = w->listView;
  ZemListPress& p = ZemListPressState();
  if (s.hbarPressed || s.vbarPressed) {
    s.hbarPressed = s.vbarPressed = false;
    p.pageDirection = 0;
    if (w->hwnd) KillTimer(w->hwnd, kPageTimer);
    Uncapture(w);
    return true;
  }
  if (s.dividerDrag) {
    s.dividerDrag = false;
    ZemSaveConfig();
    Uncapture(w);
    return true;
  }
  if (p.pressedGroupRow >= 0) {
    const int32_t row = p.pressedGroupRow;
    p.pressedGroupRow = -1;
    if (!s.boxMoved && ZemRowAtPoint(xi, yi) == row) {
      const uint64_t now = ZemFrameNow();
      if (row != p.lastToggledGroupRow || now - p.lastToggleTime > GetDoubleClickTime()) {
        p.lastToggledGroupRow = row;
        p.lastToggleTime = now;
        ZemGroupToggle(row);
      } else {
        p.lastToggledGroupRow = -1;
        p.lastToggleTime = 0;
      }
    }
    s.boxArmed = false;
    Uncapture(w);
    return true;
  }
  if (p.pressedOnSelected || p.pressedRow >= 0) {
    if (p.pressedRow >= 0 && !s.boxMoved && p.pressedRow < ZemResultRowCount() &&
        ZemRowFileId(p.pressedRow) == p.pressedRowFileId)
      ZemSelectSingle(p.pressedRow);
    p.pressedOnSelected = false;
    p.pressedRow = -1;
    s.boxArmed = false;
    zem::list_up::PreviewRequest();
    Uncapture(w);
    Repaint(w);
    return true;
  }
  if (p.headerPressed) {
    const int32_t n = static_cast<int32_t>(ZemVisibleColumns(ListSet(w)).size());
    if (p.headerDragging) {
      if (p.dropTarget != p.dragSource && p.dropTarget >= 0 && p.dropTarget <= n) {
        ZemMoveColumn(ListSet(w));
        ZemSaveConfig();
      }
    } else {
      SortByColumn(w, p.dragSource);
    }
    p.headerPressed = p.headerDragging = false;
    p.dragSource = -1;
    Uncapture(w);
    Repaint(w);
    return true;
  }
  if (s.boxArmed) {
    s.boxArmed = false;
    zem::list_up::PreviewRequest();
    Uncapture(w);
    Repaint(w);
    return true;
  }
  return false;
}

void ZemMoveColumn(bool listSet) {
  const ZemListPress& p = ZemListPressState();
  const std::vector<ZemColumnDef*> slots = ZemVisibleColumns(listSet);
  const int32_t n = static_cast<int32_t>(slots.size()), from = p.dragSource, to = p.dropTarget;
  if (to == from || from < 0 || to < 0 || from >= n || to > n) return;
  std::vector<ZemColumnDef> order;
  for (const ZemColumnDef* c : slots) order.push_back(*c);
  const ZemColumnDef moved = order[static_cast<size_t>(from)];
  order.erase(order.begin() + from);
  order.insert(order.begin() + (from < to ? to - 1 : to), moved);
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = order[i];
}

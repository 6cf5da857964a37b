// The sidebar's mouse: resize grip, close button, empty-state button, thumb
// drag, header click (collapse) and drag (reorder), item click; the item
// menu; the drop feedback of an OLE drag; and the reset after groups change.
#include <cstdlib>

#include "app/config/config_model.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/draw_helpers.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

void ZemFrameShowMenu(const std::vector<ZemMenuItem>& items, ZemPoint screen, float width);

namespace {

void RepaintWindow(const ZemSearchWindow* w) {
  // A null rectangle marks the whole client area.
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

bool Holds(const ZemRect& r, int x, int y) { return ZemRectHas(r, static_cast<float>(x), static_cast<float>(y)); }

}  // namespace

// Records which part was pressed; ZemSidebarMouseMove and ZemSidebarMouseUp act on that record. A
// press anywhere in the strip is consumed, even on blank space.
bool ZemSidebarMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (!f || !ZemSidebarContains(fx, fy)) return false;
  // Clearing all press state first leaves at most one kind of press active, even if the release of
  // an earlier one never arrived.
  f->sidebarClosePressed = f->sidebarEmptyButtonPressed = f->sidebarResizing = f->sidebarThumbDrag =
      f->sidebarGroupDragging = false;
  f->sidebarPressedRow = f->sidebarPressedHeader = f->sidebarInsertPosition = -1;
  const ZemRect thumb = ZemSidebarThumbRect();
  if (ZemSidebarSplitterHit(fx, fy)) {
    f->sidebarResizing = true;
  } else if (ZemRectOf(w->layout.sidebarButtonRect).right - ZemRectOf(w->layout.sidebarButtonRect).left > 1 && Holds(ZemRectOf(w->layout.sidebarButtonRect), x, y)) {
    f->sidebarClosePressed = true;
    // The buttons return before SetCapture; their release is checked against the button's
    // rectangle instead.
    return true;
  } else if (ZemSidebarEmptyButtonHit(fx, fy)) {
    f->sidebarEmptyButtonPressed = true;
    return true;
  } else if (thumb.right - thumb.left > 1 && Holds(thumb, x, y)) {
    f->sidebarThumbDrag = true;
    // The distance from the thumb's top to the pointer, kept so that the thumb doesn't jump when
    // the drag starts.
    f->sidebarThumbGrab = fy - thumb.top;
  } else if (int header = ZemSidebarHeaderAt(fx, fy); header >= 0) {
    f->sidebarPressedHeader = header;
    f->sidebarPressPoint = f->sidebarDragPoint = ZemFramePoint{x, y};
  } else if (int row = ZemSidebarRowAt(fx, fy); row >= 0) {
    f->sidebarPressedRow = row;
  } else {
    return true;
  }
  // Capture keeps moves and the release coming when the pointer leaves the window during a resize,
  // a scroll or a press on a header or row.
  if (w->hwnd) SetCapture(w->hwnd);
  return true;
}

// Returns true while a resize, thumb drag or header press uses the move. The button state is read
// again on each call, so a drag whose release was missed ends at the next move.
bool ZemSidebarMouseMove(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return false;
  const bool down = ZemFrameLeftButtonDown();
  if (f->sidebarResizing) {
    if (!down) {
      f->sidebarResizing = false;
      RepaintWindow(w);
      return false;
    }
    // The new width takes effect at once through the layout; it is written to the configuration on
    // release.
    w->sidebarWidth = ZemSidebarWidthForX(static_cast<float>(x), w->layout.clientWidth, ZemScaleF(1));
    ZemLayoutWindow();
    RepaintWindow(w);
    return true;
  }
  if (f->sidebarPressedHeader == -1) {
    if (!f->sidebarThumbDrag) return false;
    if (down) {
      const float t = ZemRectOf(w->layout.sidebarRect).top + ZemU(4);
      const ZemRect thumb = ZemSidebarThumbRect();
      // Reverses the formula of ZemSidebarThumbRect: the track here is the free travel, without
      // the thumb's own length. With a strip from 0 to 304, a thumb of 150 and a grab of 10, y 89
      // gives 75 of 150, so half of the maximum scroll of 296.
      const float track = ZemRectOf(w->layout.sidebarRect).bottom - t - (thumb.bottom - thumb.top);
      const float max = ZemSidebarMaxScroll();
      if (max > 0 && track > 1) {
        float pos = static_cast<float>(y) - f->sidebarThumbGrab - t;
        if (pos < 0) pos = 0;
        f->sidebarScroll = pos / track * max;
      }
      // Only the lower end was limited above; this catches a pointer dragged past the bottom.
      ZemSidebarClampScroll();
      ZemSidebarInvalidate();
      return true;
    }
    f->sidebarThumbDrag = false;
    ZemSidebarInvalidate();
    return false;
  }
  if (down) {
    f->sidebarDragPoint = ZemFramePoint{x, y};
    if (!f->sidebarGroupDragging) {
      // Below six pixels of combined movement the press is still a click: 3 across and 2 down
      // stays one, 4 and 2 starts a drag.
      if (std::abs(x - f->sidebarPressPoint.x) + std::abs(y - f->sidebarPressPoint.y) < 6) return true;
      for (auto it = f->sidebarHeaders.rbegin(); it != f->sidebarHeaders.rend(); ++it) {
        if (it->group != f->sidebarPressedHeader) continue;
        // A pinned header can't start a drag, but its press stays alive, so a release on it still
        // toggles the group.
        if (it->pinned) return true;
        break;
      }
      f->sidebarGroupDragging = true;
    }
    f->sidebarInsertPosition = ZemSidebarInsertPosition(static_cast<float>(y));
    ZemSidebarInvalidate();
    return true;
  }
  // The button is already up, so the press is dropped without moving or toggling the group.
  f->sidebarPressedHeader = -1;
  f->sidebarGroupDragging = false;
  f->sidebarInsertPosition = -1;
  ZemSidebarInvalidate();
  return false;
}

// Finishes whatever ZemSidebarMouseDown recorded. Returns false if no press was pending.
bool ZemSidebarMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return false;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  if (f->sidebarResizing) {
    f->sidebarResizing = false;
    ZemSaveConfig();
  } else if (f->sidebarPressedHeader != -1) {
    const int g = f->sidebarPressedHeader;
    const bool dragged = f->sidebarGroupDragging;
    // Must run before sidebarPressedHeader is cleared, because ZemSidebarInsertPosition uses that
    // field to leave out the dragged group.
    const int target = dragged ? ZemSidebarInsertPosition(fy) : -1;
    const int source = ZemSidebarGroupPosition(g);
    f->sidebarPressedHeader = -1;
    f->sidebarGroupDragging = false;
    f->sidebarInsertPosition = -1;
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns, so the press state is cleared
    // first.
    if (w->hwnd && GetCapture() == w->hwnd) ReleaseCapture();
    if (dragged) {
      // The source counts all groups and the target only the others, yet equal numbers mean the
      // same place. In the order A, B, C, dropping A between B and C moves 0 to 1, while dropping
      // it before B gives 0 and changes nothing.
      if (target == -1 || source == -1 || target == source) {
        ZemSidebarInvalidate();
      } else {
        zem::frame_up::SidebarMoveGroup(source, target);
        ZemSaveConfig();
        ZemSidebarResetAll();
      }
    } else if (ZemSidebarHeaderAt(fx, fy) == g) {
      zem::frame_up::SidebarToggleCollapsed(g);
      ZemSaveConfig();
      // Collapsing shortens the content, which can leave the scroll beyond its new maximum.
      ZemSidebarClampScroll();
      ZemSidebarResetAll();
    }
    return true;
  } else if (f->sidebarClosePressed) {
    f->sidebarClosePressed = false;
    // Releasing away from the button cancels the close.
    if (!Holds(ZemRectOf(w->layout.sidebarButtonRect), x, y)) return true;
    w->showSidebar = false;
    ZemSaveConfig();
  } else if (f->sidebarEmptyButtonPressed) {
    f->sidebarEmptyButtonPressed = false;
    if (ZemSidebarEmptyButtonHit(fx, fy)) zem::frame_up::MarketWindowOpen(L"");
    return true;
  } else {
    const bool thumb = f->sidebarThumbDrag;
    const int row = f->sidebarPressedRow;
    f->sidebarThumbDrag = false;
    f->sidebarPressedRow = -1;
    // Capture is released only if the thumb or a row press took it.
    if (w->hwnd && GetCapture() == w->hwnd && (thumb || row >= 0)) ReleaseCapture();
    if (thumb) {
      ZemSidebarInvalidate();
      return true;
    }
    if (row < 0) return false;
    // A paint between press and release may have rebuilt the rows, so the index is checked again,
    // and the release must fall on the same row.
    if (row >= static_cast<int>(f->sidebarRows.size()) || !Holds(f->sidebarRows[static_cast<size_t>(row)].rect, x, y))
      return true;
    // A copy, so that the click can lead to the rows being cleared without leaving a dangling
    // reference.
    const ZemSidebarRowRect hit = f->sidebarRows[static_cast<size_t>(row)];
    zem::frame_up::PluginSidebarItemClick(hit.group, hit.item, zem::frame_up::CurrentWindowToken());
  }
  if (w->hwnd && GetCapture() == w->hwnd) ReleaseCapture();
  RepaintWindow(w);
  return true;
}

// Builds a heading naming the plug-in, then the item's own entries if a row was hit, then the
// market entry. The list is empty when the point is on neither a row nor a header, or when the
// owning plug-in can't be resolved.
std::vector<ZemMenuItem> ZemSidebarItemMenuItems(int x, int y, float* width) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  std::vector<ZemMenuItem> items;
  if (!f || !ZemSidebarContains(fx, fy)) return items;
  const int row = ZemSidebarRowAt(fx, fy);
  int group = -1, item = -1;
  if (row >= 0) {
    group = f->sidebarRows[static_cast<size_t>(row)].group;
    item = f->sidebarRows[static_cast<size_t>(row)].item;
  } else {
    // On a header the item stays -1 and no item entries are requested.
    group = ZemSidebarHeaderAt(fx, fy);
  }
  if (group < 0) return items;
  int plugin = -1;
  const ZemSidebarGroup* rec = nullptr;
  std::wstring id, name;
  if (!zem::frame_up::PluginSidebarGroupAt(group, &plugin, &rec) || plugin < 0 || !zem::frame_up::PluginInfoAt(plugin, &id, &name) || id.empty())
    return items;
  const std::wstring label = name.empty() ? id : name + L" \u00b7 " + id;
  ZemMenuItem head;
  head.label = ZemFormat(ZemTr(L"侧栏.归属插件"), label);
  head.header = true;
  items.push_back(head);
  if (row >= 0) {
    std::vector<ZemMenuItem> own = zem::frame_up::PluginSidebarItemMenu(group, item, zem::frame_up::CurrentWindowToken());
    if (!own.empty()) {
      ZemMenuItem sep;
      sep.separator = true;
      items.push_back(sep);
      items.insert(items.end(), own.begin(), own.end());
    }
  }
  ZemMenuItem sep;
  sep.separator = true;
  items.push_back(sep);
  ZemMenuItem market;
  market.id = 17000;
  market.label = ZemTr(L"侧栏.在商城中打开");
  items.push_back(market);
  // Set only once the plug-in is resolved; the early returns leave the previous value in place.
  f->sidebarMenuPlugin = id;
  // Width: the widest item, 190..420.
  bool anyIcon = false;
  // One entry with a glyph widens the allowance for all labels.
  for (const ZemMenuItem& m : items)
    if (!m.separator && !m.header && m.glyph) anyIcon = true;
  float widest = 0;
  for (const ZemMenuItem& m : items) {
    if (m.label.empty()) continue;
    float iw = ZemMeasureTextWidth(m.label.c_str(), ZemFmtText) + ZemU(10);
    iw += ZemU(m.glyph || anyIcon ? 36.0f : 26.0f);
    // The space at the right depends on the first match: edit button, delete button, submenu, or
    // plain. A label of 100 units with a glyph and a submenu needs 100 + 10 + 36 + 22 = 168, which
    // the clamp below raises to 190.
    iw += ZemU(m.editButton ? 62.0f : m.deleteButton ? 34.0f : !m.children.empty() ? 22.0f : 10.0f);
    if (!m.keyText.empty() && m.children.empty())
      iw += ZemU(12) + std::min(ZemMeasureTextWidth(m.keyText.c_str(), ZemFmtSmall), ZemU(190));
    widest = std::max(widest, iw);
  }
  if (width) *width = std::clamp(widest, ZemU(190), ZemU(420));
  return items;
}

void ZemSidebarItemMenu(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  float width = 0;
  const std::vector<ZemMenuItem> items = ZemSidebarItemMenuItems(x, y, &width);
  if (items.empty() || !w) return;
  POINT pt{x, y};
  // The menu is placed in screen coordinates, while the mouse position is relative to the client
  // area.
  if (w->hwnd) ClientToScreen(w->hwnd, &pt);
  ZemFrameShowMenu(items, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)}, width);
}

// Recorded rectangles and pressed or hovered indices refer to the old group order, so they are
// dropped in each window ForEach visits. Hit tests on rows and headers then find nothing until the
// next paint records them again.
void ZemSidebarResetAll() {
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) {
    ZemFrameState* f = ZemFrameOf(w);
    f->sidebarHoverRow = f->sidebarPressedRow = -1;
    f->sidebarThumbDrag = false;
    f->sidebarRows.clear();
    f->sidebarHeaders.clear();
    f->sidebarHoverHeader = -1;
    f->sidebarDropGroup = f->sidebarDropItem = -1;
    f->sidebarPressedHeader = -1;
    f->sidebarGroupDragging = false;
    f->sidebarInsertPosition = -1;
    RepaintWindow(w);
  });
}

void ZemSidebarSetDropActive(bool active) {
  ZemFrameState* f = ZemFrameCur();
  if (!f || f->sidebarDropActive == active) return;
  f->sidebarDropActive = active;
  if (!active) f->sidebarDropGroup = -1;
  // The whole strip, since the tint appears on each droppable header and row and not just on the
  // target.
  ZemSidebarInvalidate();
}

// An item of -1 means the group's header. A target that the last paint didn't record, such as one
// scrolled out of view, needs no repaint.
void ZemSidebarInvalidateTarget(int group, int item) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || group == -1 || !w->hwnd) return;
  auto invalidate = [&](const ZemRect& r) {
    RECT rc{static_cast<LONG>(r.left - 2), static_cast<LONG>(r.top - 2), static_cast<LONG>(r.right + 2),
            static_cast<LONG>(r.bottom + 2)};
    InvalidateRect(w->hwnd, &rc, FALSE);
  };
  if (item == -1) {
    for (const auto& h : f->sidebarHeaders)
      if (h.group == group) invalidate(h.rect);
  } else {
    for (const auto& r : f->sidebarRows)
      if (r.group == group && r.item == item) invalidate(r.rect);
  }
}

void ZemSidebarDropOver(int group, int item) {
  ZemFrameState* f = ZemFrameCur();
  // An unchanged target returns early, so repeated calls during a drag cause no repaint.
  if (!f || (group == f->sidebarDropGroup && item == f->sidebarDropItem)) return;
  const int oldGroup = f->sidebarDropGroup, oldItem = f->sidebarDropItem;
  f->sidebarDropGroup = group;
  f->sidebarDropItem = item;
  // The old target is repainted as well, or its stronger tint would stay on screen.
  ZemSidebarInvalidateTarget(oldGroup, oldItem);
  ZemSidebarInvalidateTarget(group, item);
}

// Presses, moves, releases and the context menu over the search box.
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/layout/box_mouse.h"

#include <algorithm>
#include <cstdlib>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"

namespace {

// What has to be remembered between the messages of one mouse press. It serves three gestures: a
// click or drag on a capsule, a text selection that started in the box, and a press that may turn
// into moving the window.
struct Press {
  int32_t capsule = -1;
  int32_t part = 0;
  int x = 0, y = 0;
  // Index of the last capsule when the press began, or -1 when there was no window.
  int32_t lastAtPress = -1;
  bool dragging = false;
  int32_t dragged = -1;
  // The gap between capsules nearest the press, used as the anchor when a text selection runs into
  // the strip. It is -1 while a capsule is being edited.
  int32_t boxBoundary = -1;
  int boxX = 0;
  bool windowDragPending = false;
  int wx = 0, wy = 0;
};

// One record is shared by all windows, so it describes the press in progress and not a particular
// window.
Press& P() {
  static Press p;
  return p;
}

ZemBoxMouseHooks g_hooks;

void Capture(HWND h, bool on) {
  // A test hook replaces the call completely, so no real capture is taken.
  if (g_hooks.capture) {
    g_hooks.capture(h, on);
    return;
  }
  if (on && h) SetCapture(h);
  else if (!on && h && GetCapture() == h) ReleaseCapture();
}

void WindowDrag(HWND h) {
  if (g_hooks.windowDrag) {
    g_hooks.windowDrag(h);
    return;
  }
  // Pretends that the title bar was pressed, which starts the system's own move of the window. The
  // call returns when that move ends.
  if (h) SendMessageW(h, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

bool LeftDown() { return ZemBoxKeyHeld(VK_LBUTTON); }

ZemRect BoxRect(ZemSearchWindow* w) {
  const ZemRectF& r = w->layout.boxTextRect;
  return ZemRect{r.left, r.top, r.right, r.bottom};
}

// All four edges count as inside. A point on an edge shared by two capsules matches both, and
// ZemCapsuleAt then takes the first.
bool Inside(const ZemRectF& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

int32_t Count(ZemSearchWindow* w) { return static_cast<int32_t>(ZemBoxChain(w).size()); }

// Ends a capsule press or drag. The press point, the text box fields and a pending window move are
// left alone.
void EndDrag() {
  Press& p = P();
  p.dragging = false;
  p.dragged = -1;
  p.capsule = -1;
  p.part = 0;
  p.lastAtPress = -1;
}

}  // namespace

void ZemSetBoxMouseHooksForTests(const ZemBoxMouseHooks& hooks) { g_hooks = hooks; }

void ZemCapsulePressRecord(int32_t index, int32_t part, int x, int y) {
  Press& p = P();
  p.capsule = index;
  p.part = part;
  p.x = x;
  p.y = y;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  // Stored at the press because the chain may change before the release; ZemBoxDragLastIndex
  // reports it while a drag runs.
  p.lastAtPress = w ? Count(w) - 1 : -1;
}

int32_t ZemCapsulePressedIndex() { return P().capsule; }
int32_t ZemCapsulePressedPart() { return P().part; }
bool ZemCapsuleDragActive() { return P().dragging; }
int32_t ZemBoxDragLastIndex() { return P().dragging ? P().lastAtPress : -1; }

void ZemBoxMouseReset() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  P().windowDragPending = false;
  if (w) ZemBoxOf(w).edit.selecting = false;
}

int32_t ZemCapsuleAt(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !ZemCapsuleStripHit(x, y)) return -1;
  const ZemSearchBoxState& b = ZemBoxOf(w);
  // The rectangles come from the last layout and may differ in number from the chain, so the
  // search stops at the shorter of the two.
  const size_t m = std::min(ZemBoxChain(w).size(), b.capsuleRects.size());
  for (size_t i = 0; i < m; ++i)
    if (Inside(b.capsuleRects[i], x, y)) return static_cast<int32_t>(i);
  return -1;
}

// Answers 3 for the close mark, 2 for the arrow, 1 for the rest of a capsule with a value, and 0
// for one without a value or for a bad index. Close is tested before the arrow, so it wins where
// the two meet.
int32_t ZemCapsulePartAt(int32_t i, int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || i < 0 || i >= Count(w) || static_cast<size_t>(i) >= ZemBoxOf(w).capsuleRects.size()) return 0;
  const ZemRectF& r = ZemBoxOf(w).capsuleRects[static_cast<size_t>(i)];
  const ZemCapsule& c = ZemBoxChain(w)[static_cast<size_t>(i)];
  if (ZemCapsuleShowsParts(i)) {
    if (Inside(ZemCapsuleCloseRect(r), x, y)) return 3;
    if (ZemCapsuleShowsArrow(i) && Inside(ZemCapsuleArrowRect(r), x, y)) return 2;
  }
  return ZemCapsuleHasValue(c) ? 1 : 0;
}

bool ZemCapsuleStripMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  const int32_t i = ZemCapsuleAt(x, y);
  if (i < 0) return false;
  // The capsule being edited has the text box over it. A press there answers false, so the caller
  // can treat it as a press in the text.
  if (i == w->chain.editIndex && Inside(w->layout.boxTextRect, x, y)) return false;
  ZemCapsulePressRecord(i, ZemCapsulePartAt(i, x, y), x, y);
  ZemCapsuleBlockSelClear();
  ZemBoxOf(w).edit.anchor = -1;
  ZemCapsuleCursorToText();
  return true;
}

void ZemCapsuleStripHover(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSearchBoxState& b = ZemBoxOf(w);
  const int32_t i = ZemCapsuleAt(x, y);
  const int32_t before = b.hoverCapsule, beforePart = b.hoverPart;
  b.hoverCapsule = i;
  // The new layout must come after the hovered index is stored and before the part is looked up,
  // since the part is found from the capsule's new rectangle.
  if (i != before) ZemSearchBoxRelayout();  // the hovered capsule shows its parts
  b.hoverPart = i >= 0 ? ZemCapsulePartAt(i, x, y) : 0;
  if (i != before || b.hoverPart != beforePart) ZemSearchBoxInvalidate();
}

// True while any press, drag or selection is under way.
bool ZemSearchBoxTracksMouse() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const Press& p = P();
  return p.capsule >= 0 || p.dragging || p.windowDragPending || (w && ZemBoxOf(w).edit.selecting);
}

// Turns an x position into a gap between capsules, from 0 before the first to n after the last.
// Inside a capsule the flag picks the side: in the second of three, true gives 1 and false gives
// 2. In the space just before the second capsule both give 1.
int32_t ZemCapsuleBoundaryAt(int x, bool before) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return 0;
  const ZemSearchBoxState& b = ZemBoxOf(w);
  const int32_t n = Count(w);
  if (x >= w->layout.boxTextRect.left) return n;
  if (x < b.stripRect.left) return 0;
  const size_t m = std::min(static_cast<size_t>(n), b.capsuleRects.size());
  for (size_t i = 0; i < m; ++i) {
    const ZemRectF& r = b.capsuleRects[i];
    if (r.left > x) return static_cast<int32_t>(i);
    if (x >= r.left && x <= r.right) return static_cast<int32_t>(before ? i : i + 1);
  }
  return n;
}

bool ZemSearchBoxMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return true;
  Press& p = P();
  // Taken before the edit below is committed, because a commit can change the chain and the
  // layout.
  p.boxBoundary = w->chain.editIndex < 0 ? ZemCapsuleBoundaryAt(x, false) : -1;
  p.boxX = x;
  // A press outside the field being edited finishes that edit first.
  if (w->chain.editIndex >= 0 && !Inside(w->layout.boxTextRect, x, y)) ZemCapsuleEditCommit(true, true);
  ZemCapsuleCursorToText();
  ZemCapsuleBlockSelClear();
  // Without focus the press could be a click or the start of moving the window. Nothing is decided
  // yet: the position is kept and the focus waits for the release.
  if (!w->searchBoxFocused) {
    p.windowDragPending = true;
    p.wx = x;
    p.wy = y;
    Capture(w->hwnd, true);
    return true;
  }
  ZemEditBox& e = ZemBoxOf(w).edit;
  if (ZemFmtSearchBox) e.OnMouseDown(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, BoxRect(w), ZemFmtSearchBox);
  ZemBoxSyncRecord(w);
  Capture(w->hwnd, true);
  ZemSearchBoxTextChanged();
  return true;
}

void ZemSearchBoxMouseMove(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  Press& p = P();
  if (p.windowDragPending) {
    if (LeftDown()) {
      // The two distances are added, so 3 and 3 make 6 and still count as a click, while 4 and 3
      // start the move.
      if (std::abs(x - p.wx) + std::abs(y - p.wy) > 6) {
        p.windowDragPending = false;
        // The capture is given up first, because the system's move takes the mouse over itself.
        Capture(w->hwnd, false);
        WindowDrag(w->hwnd);
      }
    } else {
      p.windowDragPending = false;
    }
    return;
  }
  ZemCapsuleDrag(x, y);
  // The drag can hand the text to another program, and the window may be gone when it returns.
  if (!ZemSearchWindow::IsAlive(w)) return;
  ZemEditBox& e = ZemBoxOf(w).edit;
  if (!e.selecting) return;
  const int32_t caret = e.caret;
  if (ZemFmtSearchBox) e.OnMouseDrag(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, BoxRect(w), ZemFmtSearchBox);
  ZemBoxSyncRecord(w);
  const int32_t n = Count(w);
  if (w->chain.editIndex < 0 && n > 0) {
    if (x < w->layout.boxTextRect.left) {
      // An existing block keeps its anchor. Otherwise the gap noted at the press is used, or the
      // end of the chain if there is none.
      int32_t anchor = ZemCapsuleBlockSelActive() ? ZemBlockAnchor(w) : p.boxBoundary >= 0 ? p.boxBoundary : n;
      // Moving left of the press takes the near side of the capsule under the mouse and moving
      // right the far side, so that capsule is included either way.
      ZemCapsuleBlockSelSet(anchor, ZemCapsuleBoundaryAt(x, x < p.boxX));
      e.caretState.phaseOn = true;
      ZemCaretRestartBlink(&e.caretState);
      return;
    }
    if (ZemCapsuleBlockSelActive()) {
      // Back over the text, a block that began among the capsules now reaches to the end of the
      // chain. One anchored at the end has become empty and is dropped below, leaving a plain text
      // selection.
      if (ZemBlockAnchor(w) < n) {
        ZemCapsuleBlockSelSet(ZemBlockAnchor(w), n);
        return;
      }
      ZemCapsuleBlockSelClear();
    }
  }
  if (e.caret != caret) ZemSearchBoxTextChanged();
}

void ZemSearchBoxMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  Press& p = P();
  ZemEditBox& e = ZemBoxOf(w).edit;
  Capture(w->hwnd, false);
  // The press ended without becoming a window move, so it was a click: the box gets the focus now,
  // and the press is replayed to place the caret. EndMouse follows at once so that no selection
  // stays open.
  if (p.windowDragPending) {
    p.windowDragPending = false;
    ZemSearchBoxFocus(true);
    if (ZemFmtSearchBox) {
      e.OnMouseDown(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, BoxRect(w), ZemFmtSearchBox);
    }
    e.EndMouse();
    ZemBoxSyncRecord(w);
    ZemSearchBoxTextChanged();
    return;
  }
  if (p.dragging) {
    EndDrag();
    ZemSearchBoxInvalidate();
  } else if (p.capsule >= 0) {
    // A click on a capsule: the part pressed and released opens or deletes it.
    const int32_t i = p.capsule, part = p.part;
    // The press is copied and cleared before acting on it, so it is already over when the calls
    // below change the chain.
    p.capsule = -1;
    p.part = 0;
    // The release counts only on the same capsule and the same part as the press; sliding off
    // before letting go cancels the click.
    if (ZemCapsuleAt(x, y) == i && ZemCapsulePartAt(i, x, y) == part && i < Count(w)) {
      if (part == 3) {
        ZemCapsulesDeleteRange(i, i, true);
      } else if (part == 1 || part == 2) {
        if (w->chain.editIndex != i && ZemCapsuleHasValue(ZemBoxChain(w)[static_cast<size_t>(i)]))
          ZemCapsuleBeginEdit(i);
        // Opening the editor may close the window, so it is checked again before the value list is
        // shown.
        if (part == 2 && ZemSearchWindow::IsAlive(w)) ZemSuggestOpenValueList(i);
      }
    }
  }
  if (!ZemSearchWindow::IsAlive(w)) return;
  ZemBoxOf(w).edit.EndMouse();
}

void ZemCapsuleDrag(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  Press& p = P();
  // 1, 2, 3.
  if (p.dragging) {
    // The button was let go without a release message arriving here, so the drag ends now.
    if (!LeftDown()) {
      EndDrag();
      ZemSearchBoxInvalidate();
      return;
    }
  } else {
    // The arrow and the close mark do not start a drag.
    if (p.capsule < 0 || p.part == 2 || p.part == 3) return;
    if (w->chain.editIndex >= 0 || !LeftDown()) return;
    // Five pixels in either direction start the drag; 4 across and 4 down do not.
    if (std::abs(x - p.x) <= 4 && std::abs(y - p.y) < 5) return;
    const int32_t pressed = p.capsule;
    // With the press cleared, the later release is not taken for a click on the capsule.
    p.capsule = -1;
    p.part = 0;
    if (pressed < 0 || pressed >= Count(w)) return;
    p.dragging = true;
    p.dragged = pressed;
    ZemSearchBoxFocus(true);
  }
  // 4.
  if (p.dragged < 0 || p.dragged >= Count(w)) return;
  // 5.
  if (Inside(w->layout.searchBoxRect, x, y)) {
    const bool left = x < p.x;
    // The anchor sits on the far side of the dragged capsule, so it stays in the block. Dragging
    // capsule 2 left onto capsule 0 selects from gap 3 to gap 0; dragging it right onto capsule 4
    // selects from 2 to 5.
    ZemCapsuleBlockSelSet(left ? p.dragged + 1 : p.dragged, ZemCapsuleBoundaryAt(x, left));
    return;
  }
  // 6. Out of the box: the capsules go as text; the box keeps them.
  const std::wstring text = ZemCapsuleBlockSelActive()
                                ? ZemCapsuleRangeToText(ZemCapsuleSelStart(), ZemCapsuleSelEnd() - 1)
                                : ZemCapsuleRangeToText(p.dragged, p.dragged);
  // The text was collected above, because this call forgets the dragged index and the next one
  // drops the block.
  EndDrag();
  ZemCapsuleBlockSelClear();
  Capture(w->hwnd, false);
  if (!text.empty() && w->hwnd) zem::box_up::DragTextOut(text);
}

bool ZemSearchBoxDblClick(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return true;
  ZemSearchBoxFocus(true);
  ZemEditBox& e = ZemBoxOf(w).edit;
  if (e.text.empty() || !ZemFmtSearchBox) return true;
  const int32_t i = e.HitTest(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, BoxRect(w), ZemFmtSearchBox);
  const int32_t s = e.WordLeft(i), t = e.WordRight(i);
  // Equal ends mean there is no word at this place, and the caret stays where it was.
  if (s < t) {
    e.anchor = s;
    e.caret = t;
    ZemBoxSyncRecord(w);
    ZemSearchBoxTextChanged();
  }
  return true;
}

void ZemSearchBoxContextMenu(int sx, int sy) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  std::vector<ZemMenuItem> items;
  const ZemEditBox& e = ZemBoxOf(w).edit;
  // The edit box numbers its entries from 1020, which is why the ids below start there.
  e.BuildContextMenu(&items, 1020);
  if (!ZemBoxChain(w).empty()) {
    // With capsules present the edit box alone cannot tell what is selected, so selected capsules
    // count too. Entry 1023 is enabled whenever there are capsules, even with no text.
    const bool any = ZemBoxAllSelected() || ZemCapsuleBlockSelActive() || e.HasSelection();
    for (ZemMenuItem& it : items) {
      if (it.id == 1023) it.disabled = false;
      if (it.id == 1020 || it.id == 1021 || it.id == 1024) it.disabled = !any;
    }
  }
  // Plug-in entries are added after the loop, so their ids are not touched by it.
  if (zem::box_up::PluginsHaveSearchBoxMenu()) zem::box_up::PluginMenuItems(&items, zem::box_up::WindowTokenOf(w->hwnd), e.text);
  const float minimum = 150;
  if (ZemControlsHostHooks().showMenu)
    ZemControlsHostHooks().showMenu(w->hwnd, ZemPoint{static_cast<float>(sx), static_cast<float>(sy)}, items, minimum);
  else
    ZemShowPopupMenu(w->hwnd, ZemPoint{static_cast<float>(sx), static_cast<float>(sy)}, items, minimum);
}

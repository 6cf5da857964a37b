// The dropdown's state: refresh from the box text, keys, accepting a row,
// the mouse, the wheel and the thumb.
#include <algorithm>
#include <cmath>

#include "app/config/apply_settings.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/scale.h"
#include "app/base/win32.h"

namespace {

// Drives the current window's dropdown, whose state sits in ZemBoxOf(w).suggest. ZemSuggestRefresh
// turns the box text into rows, a text span to replace and a selection; keys and mouse move that
// selection, and ZemSuggestAccept changes a capsule or rewrites the span. ZemSuggestClose resets
// the list, so whatever is needed afterwards must be copied first. Hit tests pair rowRects[i] with
// row firstVisible + i. This object lets the clock and double-click limits be replaced; unset
// entries fall back to the Windows calls.
ZemSuggestSystem g_system;

constexpr unsigned kBack = 0x08, kTab = 0x09, kEnter = 0x0D, kEsc = 0x1B, kLeft = 0x25, kUp = 0x26, kRight = 0x27,
                   kDown = 0x28, kLButton = 0x01;

int32_t Count(const ZemSuggestState& s) { return static_cast<int32_t>(s.rows.size()); }

// All four edges count as inside, so a point on a shared border lies in both rows and the loops
// take the first.
bool In(const ZemRect& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

void InvalidateList(ZemSearchWindow* w) {
  if (w) w->Invalidate();
}

int32_t ChainCount(ZemSearchWindow* w) { return static_cast<int32_t>(ZemBoxChain(w).size()); }

// Releases only a capture this window holds, so a capture taken by another window is left alone.
void Capture(ZemSearchWindow* w, bool on) {
  if (!w || !w->hwnd) return;
  if (on) SetCapture(w->hwnd);
  else if (GetCapture() == w->hwnd) ReleaseCapture();
}

}  // namespace

void ZemSetSuggestSystemForTests(const ZemSuggestSystem& system) { g_system = system; }

uint32_t ZemSuggestTicks() { return g_system.ticks ? g_system.ticks() : GetTickCount(); }

ZemSuggestState* ZemSuggestCur() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? &ZemBoxOf(w).suggest : nullptr;
}

// The capsule being edited goes before the one the value list was opened for. Both are checked
// against the chain's present length, since either index can outlive its capsule.
int32_t ZemSuggestCapsuleIndex() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return -1;
  const int32_t n = ChainCount(w);
  const int32_t e = w->chain.editIndex;
  if (e >= 0 && e < n) return e;
  const int32_t v = ZemBoxOf(w).suggest.valueListCapsule;
  return v >= 0 && v < n ? v : -1;
}

// Looks only at the last @, half or full width, and wants it at the start or after a blank, so
// "a@b" opens nothing. "报告 @大" gives 3.
int32_t ZemFindAtToken(const std::wstring& text) {
  const size_t at = text.find_last_of(L"@\uFF20");
  if (at == std::wstring::npos) return -1;
  if (at > 0) {
    const wchar_t b = text[at - 1];
    if (b != L' ' && b != L'\t' && b != 0x3000) return -1;
  }
  const std::wstring token = text.substr(at + 1);
  // More than 24 characters, a blank or a colon means the token is no longer being typed: "@a:"
  // already returns -1.
  if (token.size() > 24) return -1;
  if (token.find_first_of(L" \t\r\n\u3000:\uFF1A") != std::wstring::npos) return -1;
  return static_cast<int32_t>(at);
}

// Leaves out rows that would only repeat what the box already says, then trims titles left at the
// end. Titles and notes are exempt from the comparison.
std::vector<ZemCandidate> ZemSuggestBuildFiltered(const std::wstring& query, int32_t dim, int32_t capsule,
                                                  const std::wstring& text, bool wide) {
  std::vector<ZemCandidate> rows = ZemSuggestBuild(query, dim, capsule, wide);
  // Walks backwards so that erasing a row doesn't shift those still to be checked.
  for (size_t i = rows.size(); i-- > 0;) {
    const int32_t k = rows[i].kind;
    if (k != kZemCandTitle && k != kZemCandNote && ZemEqualsIgnoreCase(rows[i].label, text))
      rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
  }
  while (!rows.empty() && rows.back().kind == kZemCandTitle) rows.pop_back();
  return rows;
}

void ZemSuggestClose() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // The value list request is dropped even if no list is open, hence before the early return. The
  // press time and position are not reset here: ZemSuggestClick needs them after the list has
  // closed.
  s.valueListCapsule = -1;
  s.valueListRequest = false;
  if (!s.open && s.rowRects.empty()) return;
  s.open = false;
  s.selected = s.hover = s.pressed = -1;
  s.pressedDelete = false;
  s.query.clear();
  s.rows.clear();
  s.rowRects.clear();
  s.listRect = ZemRect{0, 0, 0, 0};
  s.replaceStart = -1;
  s.replaceLength = 0;
  s.firstVisible = 0;
  s.thumbDrag = s.overThumb = false;
  s.grabOffset = 0;
  InvalidateList(w);
}

// Rebuilds the whole list from the box text. An "@" token normally takes precedence over the
// capsule's values, and a result without rows closes the list.
void ZemSuggestRefresh(const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // 1.
  const int32_t edited = w->chain.editIndex;
  // Editing some other capsule ends an explicit request for a value list.
  if (edited >= 0 && edited != s.valueListCapsule) {
    s.valueListCapsule = -1;
    s.valueListRequest = false;
  }
  // 2.
  const int32_t capsule = ZemSuggestCapsuleIndex();
  const int32_t dim = capsule >= 0 ? ZemBoxChain(w)[static_cast<size_t>(capsule)].dim : 0;
  // 3.
  const int32_t at = ZemFindAtToken(text);
  std::wstring query;
  int32_t start = -1, length = 0;
  if (at >= 0) {
    // The span includes the @ itself: "报告 @大小" gives the query 大小, start 3 and length 3, so
    // accepting a row replaces the whole token.
    query = text.substr(static_cast<size_t>(at) + 1);
    start = at;
    length = static_cast<int32_t>(text.size()) - at;
  }
  // 4.
  const bool wide = s.valueListRequest || at >= 0 || !query.empty();
  std::vector<ZemCandidate> rows;
  bool built = false;
  // An explicitly requested value list is not displaced by an @ in the text.
  if (at >= 0 && !s.valueListRequest) {
    rows = ZemSuggestBuild(query, 0, capsule, wide);
    built = true;
  }
  // 5.
  if (dim != 0 && !built) {
    // With an empty box the list opens by itself only if the dimension's setting 2 allows it; an
    // explicit request skips this test.
    if (!s.valueListRequest && at < 0 && text.empty() && !ZemDimSettingGet(dim, 2)) {
      rows.clear();
    } else {
      start = 0;
      length = static_cast<int32_t>(text.size());
      query = text;
      // When the capsule is not the one being edited, the box text is not its value and must not
      // filter its list.
      if (s.valueListRequest && edited != capsule) query.clear();
      rows = ZemSuggestBuildFiltered(query, dim, capsule, text, wide);
      // An explicit request should still offer something when the text matches nothing, so the
      // unfiltered list is built instead.
      if (rows.empty() && s.valueListRequest && !query.empty()) {
        query.clear();
        rows = ZemSuggestBuild(query, dim, capsule, true);
      }
    }
  }
  // 6.
  if (rows.empty()) {
    ZemSuggestClose();
    return;
  }
  // 7.
  const bool same = s.open && s.query == query;
  s.open = true;
  s.query = query;
  s.replaceStart = start;
  s.replaceLength = length;
  s.rows = std::move(rows);
  // 8.
  const int32_t n = Count(s);
  // A new query starts again at the first selectable row. With the same query the selection and
  // scroll position stay, so a repeated refresh doesn't move the list under the user; only a
  // selection that no longer fits is replaced.
  if (!same) {
    s.selected = ZemSuggestFindSelectable(0, 1, n);
    s.firstVisible = 0;
  } else if (!(s.selected >= 0 && s.selected < n && ZemSuggestRowSelectable(s.selected))) {
    s.selected = ZemSuggestFindSelectable(0, 1, n);
  }
  // 9.
  InvalidateList(w);
}

void ZemSuggestOpenValueList(int32_t capsule) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || capsule < 0 || capsule >= ChainCount(w)) return;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // Both fields must be set before the refresh, which reads them to choose the capsule and to lift
  // the limits on an empty box.
  s.valueListCapsule = capsule;
  s.valueListRequest = true;
  ZemSuggestRefresh(ZemBoxOf(w).edit.text);
}

bool ZemSuggestRowSelectable(int32_t row) {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s || row < 0 || row >= Count(*s)) return false;
  const int32_t k = s->rows[static_cast<size_t>(row)].kind;
  return k != kZemCandTitle && k != kZemCandNote;
}

// Stops at either end without wrapping. The step may be negative but not 0, which would never
// leave an unselectable row.
int32_t ZemSuggestFindSelectable(int32_t start, int32_t step, int32_t count) {
  for (int32_t i = start; i >= 0 && i < count; i += step)
    if (ZemSuggestRowSelectable(i)) return i;
  return -1;
}

int32_t ZemSuggestFindSelectableWrap(int32_t start, int32_t step, int32_t count) {
  if (count <= 0) return -1;
  for (int32_t t = 0; t < count; ++t, start += step) {
    // The remainder of a negative number is negative in C++, so count is added once: -1 of 5
    // becomes 4, the last row. At most count tries are made, so a list of titles alone ends with
    // -1.
    const int32_t i = ((start % count) + count) % count;
    if (ZemSuggestRowSelectable(i)) return i;
  }
  return -1;
}

void ZemSuggestEnsureVisible(int32_t row) {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s) return;
  const int32_t v = static_cast<int32_t>(s->rowRects.size()), n = Count(*s);
  // Without row rectangles the number of visible rows is unknown, so nothing scrolls.
  if (v == 0 || row < 0 || row >= n) return;
  // Scrolls by the least amount: with 5 visible rows, row 9 puts row 5 at the top. The final limit
  // also yields 0 if there are fewer rows than rectangles.
  if (row < s->firstVisible) s->firstVisible = row;
  else if (row >= s->firstVisible + v) s->firstVisible = row - v + 1;
  s->firstVisible = std::max(0, std::min(s->firstVisible, n - v));
}

// True means the key was used up here; false lets the box handle it as well.
bool ZemSuggestKey(unsigned vk) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  if (!s.open) return false;
  if (s.rows.empty()) {
    ZemSuggestClose();
    return false;
  }
  const int32_t n = Count(s);
  switch (vk) {
    case kBack:
    case kTab:
    case kLeft:
    case kRight:
      // These keys still act on the box text, so the list closes and the key passes on. An
      // explicitly requested list stays open.
      if (!s.valueListRequest) ZemSuggestClose();
      return false;
    case kEnter:
      // With nothing selected, Enter is left to the box.
      if (s.selected < 0) return false;
      ZemSuggestAccept(s.selected);
      return true;
    case kEsc:
      ZemSuggestClose();
      return true;
    case kUp:
    case kDown: {
      const bool down = vk == kDown;
      int32_t found;
      // Without a selection Down starts at the top and Up at the bottom; from a selected row the
      // search wraps round.
      if (s.selected < 0) found = down ? ZemSuggestFindSelectable(0, 1, n) : ZemSuggestFindSelectable(n - 1, -1, n);
      else found = ZemSuggestFindSelectableWrap(s.selected + (down ? 1 : -1), down ? 1 : -1, n);
      if (found < 0) return false;
      s.selected = found;
      ZemSuggestEnsureVisible(found);
      InvalidateList(w);
      return true;
    }
    default:
      return false;
  }
}

void ZemSuggestAccept(int32_t row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // 1.
  if (row < 0 || row >= Count(s) || s.rows[static_cast<size_t>(row)].kind == kZemCandTitle) {
    ZemSuggestClose();
    return;
  }
  // A copy, because closing the list clears the rows.
  const ZemCandidate c = s.rows[static_cast<size_t>(row)];
  // Accepting a note does nothing and leaves the list open.
  if (c.kind == kZemCandNote) return;
  // 2.
  if (c.kind >= kZemCandValue) {
    // Looked up before closing, which resets valueListCapsule and would lose a capsule that isn't
    // being edited. Kinds from kZemCandValue upwards act on this capsule; the lower ones change
    // the box text further down.
    const int32_t capsule = ZemSuggestCapsuleIndex();
    ZemSuggestClose();
    if (capsule < 0) return;
    switch (c.kind) {
      case kZemCandValue:
        ZemCapsuleSetValue(capsule, c.insertion, c.argument);
        break;
      case kZemCandMatchMode:
        ZemCapsuleSetMatchMode(capsule, c.argument);
        break;
      case kZemCandSwitchDim:
        ZemCapsuleSetDim(capsule, c.id);
        break;
      case kZemCandMatchTarget:
        ZemCapsuleSetMatchTarget(capsule, c.argument);
        break;
      case kZemCandStatSort: {
        ZemCapsule& cap = ZemBoxChain(w)[static_cast<size_t>(capsule)];
        // Only -1, 0 and 1 are accepted, and choosing the present order again starts no search and
        // adds no undo step.
        if (cap.dim != kZemDimStatistics || c.argument < -1 || c.argument > 1 || c.argument == cap.statSort) break;
        cap.statSort = c.argument;
        // Keeps the text apart from the capsule that is about to be compiled again. Compiling
        // comes before the search so that the search runs with the new order.
        const std::wstring value = cap.value;
        ZemCapsuleCompile(&cap, cap.dim, value);
        w->Invalidate();
        ZemRunSearch(ZemBoxOf(w).edit.text, false);
        ZemBoxUndoPush();
        ZemScheduleHistoryCommit(ZemChainTextForUndo());
        break;
      }
      default:
        break;
    }
    return;
  }
  // 3.
  const std::wstring text = ZemBoxOf(w).edit.text;
  const size_t start = s.replaceStart >= 0 ? static_cast<size_t>(s.replaceStart) : 0;
  // The text may have become shorter since the refresh, and substr throws if the start lies past
  // the end.
  if (text.size() < start) {
    ZemSuggestClose();
    return;
  }
  const std::wstring prefix = text.substr(0, start);
  // The refresh measured the span up to the end of the text, so the suffix is empty unless text
  // was added since. For "报告 @大" the span is 3 and 2, leaving the prefix "报告 ".
  const std::wstring suffix = text.substr(std::min(text.size(), start + static_cast<size_t>(s.replaceLength)));
  ZemSuggestClose();
  if (c.kind == kZemCandWindowMode) {
    // A mode row removes the typed token and then switches the mode; its name never enters the
    // text.
    ZemSetSearchText(prefix + suffix);
    ZemSetSearchMode(c.id);
  } else if (c.kind == kZemCandNamedMode) {
    ZemSetSearchText(prefix + suffix);
    ZemApplySearchMode(c.insertion, false);
  } else {
    ZemSetSearchTextAndRun(prefix + c.insertion + c.insertionTail + suffix);
  }
}

// ---- Mouse ----

int32_t ZemSuggestRowAt(int x, int y) {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s) return -1;
  // Rectangles exist only for visible rows and may outnumber the rows after a refresh, hence the
  // check against the count.
  for (size_t i = 0; i < s->rowRects.size(); ++i) {
    const int32_t r = s->firstVisible + static_cast<int32_t>(i);
    if (r < Count(*s) && ZemSuggestRowSelectable(r) && In(s->rowRects[i], static_cast<float>(x), static_cast<float>(y)))
      return r;
  }
  return -1;
}

ZemRect ZemSuggestDeleteRect(const ZemRect& row) {
  // A 22 by 22 square, 4 from the right edge and centred vertically: a row from 100 to 130 with
  // its right edge at 300 gives 274 to 296 across and 104 to 126 down.
  const float c = (row.top + row.bottom) / 2;
  return ZemRect{row.right - 4 - 22, c - 11, row.right - 4, c + 11};
}

int32_t ZemSuggestDeleteAt(int x, int y) {
  ZemSuggestState* s = ZemSuggestCur();
  if (!s) return -1;
  for (size_t i = 0; i < s->rowRects.size(); ++i) {
    const int32_t r = s->firstVisible + static_cast<int32_t>(i);
    if (r >= Count(*s) || !s->rows[static_cast<size_t>(r)].removable) continue;
    if (In(ZemSuggestDeleteRect(s->rowRects[i]), static_cast<float>(x), static_cast<float>(y))) return r;
  }
  return -1;
}

// Only marks the row; the action waits for the release. Returns false for a press the box should
// handle itself.
bool ZemSuggestMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  if (!s.open) return false;
  // 1.
  s.pressX = x;
  s.pressY = y;
  s.pressTime = ZemSuggestTicks();
  // A press time of 0 stands for no press, so a real tick of 0 is stored as 1.
  if (s.pressTime == 0) s.pressTime = 1;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // 2.
  float top = 0, height = 0;
  int32_t maxScroll = 0;
  if (ZemSuggestScrollbar(&top, &height, &maxScroll) && In(s.listRect, fx, fy) &&
      x >= static_cast<int>(s.listRect.right - 10) && x <= static_cast<int>(s.listRect.right)) {
    // The 10-wide strip at the right edge is tested before the rows. A press beside the thumb,
    // with 2 of tolerance, is swallowed without scrolling.
    if (fy < top - 2 || fy > top + height + 2) return true;
    s.thumbDrag = true;
    // Remembers where the thumb was gripped, so it doesn't jump to the pointer on the first move.
    // The capture keeps the drag going outside the window.
    s.grabOffset = fy - top;
    s.overThumb = true;
    Capture(w, true);
    return true;
  }
  // 3.
  const int32_t row = ZemSuggestRowAt(x, y), del = ZemSuggestDeleteAt(x, y);
  // The delete button lies within its row, so it must be tested first or the press would count as
  // choosing the row.
  if (del >= 0) {
    s.pressed = del;
    s.pressedDelete = true;
  } else if (row >= 0) {
    s.pressed = row;
    s.pressedDelete = false;
  } else {
    // Titles, notes and gaps swallow the press; outside the list it closes the dropdown and passes
    // on.
    if (In(s.listRect, fx, fy)) return true;
    ZemSuggestClose();
    return false;
  }
  // 4.
  s.selected = s.pressed;
  InvalidateList(w);
  return true;
}

bool ZemSuggestMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // 1.
  if (s.thumbDrag) {
    s.thumbDrag = false;
    Capture(w, false);
    return true;
  }
  // 2.
  if (s.pressed < 0) return false;
  const int32_t row = s.pressed;
  const bool del = s.pressedDelete;
  // Cleared before acting, because accepting or refreshing changes the list this index refers to.
  s.pressed = -1;
  s.pressedDelete = false;
  // 3.
  if (del) {
    // Press and release must hit the same button, so sliding off it cancels the deletion.
    if (ZemSuggestDeleteAt(x, y) == row && row < Count(s)) {
      // Copied because the refresh replaces the rows. The id holds the dimension and the insertion
      // the stored value.
      const ZemCandidate c = s.rows[static_cast<size_t>(row)];
      ZemCapsuleHistoryRemove(c.id, c.insertion);
      ZemSuggestRefresh(ZemBoxOf(w).edit.text);
    } else {
      InvalidateList(w);
    }
    return true;
  }
  // 4.
  if (ZemSuggestRowAt(x, y) == row) ZemSuggestAccept(row);
  return true;
}

bool ZemSuggestMouseMove(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // 1.
  const bool moved = !s.moveRecorded || s.moveX != x || s.moveY != y;
  s.moveRecorded = true;
  s.moveX = x;
  s.moveY = y;
  // 2.
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const bool inside = s.open && In(s.listRect, fx, fy);
  // A move message at an unchanged position is ignored, otherwise a resting mouse would take the
  // selection back from the arrow keys.
  if (!moved && !s.thumbDrag) return inside;
  if (!s.thumbDrag && !inside) return false;
  float top = 0, height = 0;
  int32_t maxScroll = 0;
  const bool thumb = ZemSuggestScrollbar(&top, &height, &maxScroll);
  // 3.
  if (s.thumbDrag) {
    // Also ends the drag when the button is already up without a release having arrived here, or
    // when the list no longer has a scrollbar.
    if (!ZemBoxKeyHeld(kLButton) || !thumb) {
      s.thumbDrag = false;
      Capture(w, false);
      return true;
    }
    const float pad = ZemScaleF(5);
    // The distance the thumb can travel. With a list height of 210, padding 5 and thumb height 40
    // it is 160; a thumb 80 below its top position gives 0.5, and with maxScroll 20 the first row
    // is 10. The clamp catches a pointer beyond either end.
    const float track = (s.listRect.bottom - s.listRect.top) - 2 * pad - height;
    const float fraction = track > 1 ? (fy - s.grabOffset - (s.listRect.top + pad)) / track : 0;
    const int32_t first = std::clamp(static_cast<int32_t>(maxScroll * fraction + 0.5f), 0, maxScroll);
    if (first == s.firstVisible) return true;
    s.firstVisible = first;
  } else {
    // 4.
    const bool over = thumb && x >= static_cast<int>(s.listRect.right - 10) && x <= static_cast<int>(s.listRect.right) &&
                      fy >= top && fy <= top + height;
    const int32_t row = ZemSuggestRowAt(x, y);
    if (over == s.overThumb && row == s.hover) return true;
    s.overThumb = over;
    s.hover = row;
    // Hovering moves the selection, but leaving the rows keeps it, so Enter still has a target.
    if (row >= 0) s.selected = row;
  }
  // 5.
  InvalidateList(w);
  return true;
}

// Handles press and release as one step. A click inside the list is always used up, even on a
// title.
bool ZemSuggestClick(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  // 1.
  if (s.open && In(s.listRect, static_cast<float>(x), static_cast<float>(y))) {
    if (ZemSuggestMouseDown(x, y)) ZemSuggestMouseUp(x, y);
    return true;
  }
  // 2.
  if (s.pressTime != 0) {
    // Accepting a row closes the list, so the second click of a double-click would land on
    // whatever lies beneath. It is swallowed if it comes soon enough and near the recorded press.
    const uint32_t limit = g_system.doubleClickTime ? g_system.doubleClickTime() : GetDoubleClickTime();
    int cx = 4, cy = 4;
    if (g_system.doubleClickSize) {
      g_system.doubleClickSize(&cx, &cy);
    } else {
      cx = GetSystemMetrics(SM_CXDOUBLECLK);
      cy = GetSystemMetrics(SM_CYDOUBLECLK);
    }
    const uint32_t elapsed = ZemSuggestTicks() - s.pressTime;
    // Half the size applies to each side: a width of 4 allows 2 either way. Clearing the press
    // time makes this work once, so a third click passes through.
    if (elapsed < limit && std::abs(x - s.pressX) <= cx / 2 && std::abs(y - s.pressY) <= cy / 2) {
      s.pressTime = 0;
      return true;
    }
  }
  return false;
}

bool ZemSuggestWheel(int x, int y, int delta) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSuggestState& s = ZemBoxOf(w).suggest;
  float top = 0, height = 0;
  int32_t maxScroll = 0;
  if (!s.open || !ZemSuggestScrollbar(&top, &height, &maxScroll)) return false;
  if (!In(s.listRect, static_cast<float>(x), static_cast<float>(y))) return false;
  // Moves three rows per call, upwards for a positive delta, and stops at the ends: from row 1
  // upwards gives 0. The wheel is used up even when nothing moves, and the selection stays as it
  // was.
  const int32_t first = std::clamp(s.firstVisible + (delta >= 1 ? -3 : 3), 0, maxScroll);
  if (first != s.firstVisible) {
    s.firstVisible = first;
    InvalidateList(w);
  }
  return true;
}

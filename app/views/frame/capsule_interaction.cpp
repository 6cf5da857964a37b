// The capsule strip's keys: the walk between the typed text, a selected
// capsule and the value of an edited one (the press, the part under the
// pointer and the hover are the search box's). Also the search-source menu
// of a capsule.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

void ZemFrameShowMenu(const std::vector<ZemMenuItem>& items, ZemPoint at, float width);

namespace {

// Shared by the code that arms and stops the timer and by ZemFrameTimer, which recognises it by
// this id.
constexpr UINT_PTR kSourceTimer = 9;

void RepaintAll() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

bool HasEditor(int i) {
  ZemCapsuleView v;
  return ZemCapsuleViewAt(i, &v) && v.hasEditor;
}

bool Blank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

}  // namespace

// Opens a capsule's value for editing. Without keepCaret the caret goes to the start and any
// selection is removed, as when entering from the left.
void ZemCapsuleEnterEdit(int index, bool keepCaret) {
  ZemCapsuleBeginEdit(index);
  if (!keepCaret) {
    if (ZemEditBox* e = ZemSearchEditBox()) {
      e->caret = 0;
      e->anchor = -1;
    }
  }
  ZemSearchBoxRelayout();
  ZemSearchBoxInvalidate();
}

// Delete (forward) or Backspace aimed at a capsule from outside. A capsule with an editable value
// loses one character at the near end; one without is removed whole.
void ZemCapsuleStepInto(int index, bool forward) {
  ZemCapsuleView v;
  if (index < 0 || index >= ZemCapsuleCount() || !ZemCapsuleViewAt(index, &v)) return;
  if (v.hasEditor && v.hasValue) {
    ZemCapsuleEnterEdit(index, !forward);
    if (ZemEditBox* e = ZemSearchEditBox()) {
      // Backspace has to remove the last character, so the caret is put at the end before the key
      // is passed on.
      if (!forward) e->caret = static_cast<int32_t>(e->text.size());
      e->OnKeyDown(forward ? VK_DELETE : VK_BACK, ZemFmtSearchBox);
    }
    ZemSearchBoxTextChanged();
  } else {
    ZemCapsulesDeleteRange(index, index, true);
  }
}

// Handles a key in one of three states: editing a capsule's value, a capsule selected, or the
// caret in the typed text. It returns true when the key is used up here and false when it is left
// for others.
bool ZemCapsuleStripKey(unsigned vk) {
  const int n = ZemCapsuleCount();
  ZemEditBox* e = ZemSearchEditBox();
  if (!e) return false;
  const int len = static_cast<int>(e->text.size());
  // A selection rules out both edges, so an arrow key leaves the text only with a plain caret at
  // its end.
  const bool atStart = e->caret == 0 && !e->HasSelection();
  const bool atEnd = !e->HasSelection() && e->caret >= len;
  const int E = ZemEditingCapsule();
  if (E >= 0 && E < n) {
    switch (vk) {
      case VK_LEFT:
        if (!atStart) return false;
        // With Shift held at the edge the key is used up without moving, so extending a selection
        // never leaves the capsule.
        if (ZemBoxKeyHeld(VK_SHIFT)) return true;
        if (E > 0 && HasEditor(E - 1)) {
          ZemCapsuleEnterEdit(E - 1, true);
        } else {
          ZemCapsuleEditCommit(true, true);
          // A left neighbour without an editor is selected instead. From capsule 0 there is
          // nothing further left, so that capsule itself becomes selected.
          ZemCapsuleSetCursor(E > 0 ? E - 1 : 0);
          RepaintAll();
        }
        return true;
      case VK_RIGHT:
        if (!atEnd) return false;
        if (ZemBoxKeyHeld(VK_SHIFT)) return true;
        if (E + 1 < n && HasEditor(E + 1)) {
          ZemCapsuleEnterEdit(E + 1, false);
        } else {
          ZemCapsuleEditCommit(true, true);
          // Right of the last capsule comes the typed text, so the caret goes to its start. The
          // edit box is asked for again after the commit.
          if (E + 1 >= n) {
            if (ZemEditBox* box = ZemSearchEditBox()) {
              box->caret = 0;
              box->anchor = -1;
            }
            ZemSearchBoxRelayout();
          } else {
            ZemCapsuleSetCursor(E + 1);
          }
          RepaintAll();
        }
        return true;
      case VK_BACK:
      case VK_DELETE:
        // While the value has text the key belongs to the editor; only an empty value lets it
        // remove the capsule.
        if (len != 0) return false;
        ZemCapsulesDeleteRange(E, E, true);
        return true;
      default:
        return false;
    }
  }
  // A cursor equal to the number of capsules means that none is selected and the typed text has
  // the caret. The clamp keeps this true after capsules were removed.
  int S = std::min(ZemCapsuleCursor(), n);
  const bool selected = S < n;
  switch (vk) {
    case VK_LEFT:
      if (n == 0) return false;
      if (!selected) {
        if (!atStart) return false;
        // Treats the typed text as the position after the last capsule, so S - 1 below is that
        // capsule.
        S = n;
      }
      // Already at the first capsule: the key is used up and nothing moves.
      if (S == 0) return true;
      if (HasEditor(S - 1)) {
        ZemCapsuleEnterEdit(S - 1, true);
      } else {
        ZemCapsuleSetCursor(S - 1);
        RepaintAll();
      }
      return true;
    case VK_RIGHT:
      if (!selected) return false;
      if (HasEditor(S)) {
        ZemCapsuleEnterEdit(S, false);
      } else {
        // Moving past the last capsule ends in the typed text: with n = 3, going right from 2 sets
        // the cursor to 3.
        ZemCapsuleSetCursor(S + 1 >= n ? n : S + 1);
        RepaintAll();
      }
      if (ZemEditBox* box = ZemSearchEditBox()) {
        box->caret = 0;
        box->anchor = -1;
      }
      return true;
    case VK_BACK:
      if (!selected) {
        // Backspace acts on the last capsule only from the very start of the typed text; elsewhere
        // it edits the text.
        if (atStart && n > 0) {
          ZemCapsuleStepInto(n - 1, false);
          return true;
        }
        return false;
      }
      // Backspace acts on the capsule before the selected one, or on the first capsule itself when
      // that is selected.
      ZemCapsuleStepInto(S > 0 ? S - 1 : 0, false);
      return true;
    case VK_DELETE:
      if (!selected) {
        if (len == 0 && n > 0) {
          ZemCapsuleStepInto(n - 1, true);
          return true;
        }
        return false;
      }
      ZemCapsuleStepInto(S, true);
      return true;
    // A modifier pressed alone must not end the selection, as the default branch would.
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
      return false;
    default:
      if (selected) {
        // Other keys drop the capsule selection but still return false, so the key itself isn't
        // lost.
        ZemCapsuleSetCursor(n);
        RepaintAll();
      }
      return false;
  }
}

// ---- Search-source menu ----

std::wstring ZemSourceLabel(const std::wstring& modeId) {
  ZemSearchMode mode;
  // A mode that can't be resolved still gets a label, which marks it as deleted and names the
  // wildcard kind.
  if (!ZemResolveSearchMode(modeId, &mode))
    return ZemTr(L"菜单.已删除自定义模式") + L" (" + ZemTr(L"搜索模式.通配符") + L")";
  std::wstring kind;
  if (mode.kind == L"regex") kind = ZemTr(L"搜索模式.正则表达式");
  else if (mode.kind == L"sql") kind = L"SQL";
  else if (mode.kind == L"lua") kind = ZemTr(L"搜索模式.Lua过滤");
  else if (mode.kind == L"lua-exec") kind = ZemTr(L"搜索模式.Lua执行");
  else kind = ZemTr(L"搜索模式.通配符");
  const std::wstring description = Trim(mode.description);
  return mode.name + L" (" + kind + (description.empty() ? L"" : L": " + description) + L")";
}

std::vector<ZemMenuItem> ZemSearchSourceMenuItems(int index) {
  std::vector<ZemMenuItem> items;
  ZemCapsuleView v;
  // With fewer than two sources there is nothing to switch; the empty list tells the caller to
  // show no menu.
  if (!ZemCapsuleViewAt(index, &v) || v.sources.size() < 2) return items;
  ZemMenuItem title;
  title.label = ZemTr(L"菜单.切换搜索来源");
  title.header = true;
  items.push_back(title);
  // The limit of 100 keeps the ids within 7000 to 7099, the range that ZemSearchSourceCommand
  // accepts.
  for (size_t i = 0; i < v.sources.size() && i < 100; ++i) {
    ZemMenuItem m;
    m.id = 7000 + static_cast<int>(i);
    m.label = ZemSourceLabel(v.sources[i]);
    m.marked = static_cast<int>(i) == v.activeSource;
    items.push_back(m);
  }
  return items;
}

void ZemCapsuleSourceHoverTimer() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  int index = -1, part = 0;
  ZemCapsuleHover(&index, &part);
  if (part != 2 && part != 3) part = 0;  // the body, outside the marks
  // Moves within the same capsule and part return here; otherwise each one would restart the 180
  // ms wait and the menu would come only once the pointer rests.
  if (index == f->sourceHoverCapsule && part == f->sourceHoverPart) return;
  f->sourceHoverCapsule = index;
  f->sourceHoverPart = part;
  ZemCapsuleView v;
  const bool arm = index >= 0 && part == 0 && ZemCapsuleViewAt(index, &v) && v.sources.size() >= 2;
  if (w->hwnd) {
    if (arm) SetTimer(w->hwnd, kSourceTimer, 180, nullptr);
    else KillTimer(w->hwnd, kSourceTimer);
  }
  f->sourceTimerArmed = arm;
}

void ZemCapsuleSourceHoverEnd() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  if (f->sourceTimerArmed && w->hwnd) KillTimer(w->hwnd, kSourceTimer);
  f->sourceTimerArmed = false;
  // Resets to "no capsule", so entering the same one again counts as a change and arms the timer
  // anew.
  f->sourceHoverCapsule = -1;
  f->sourceHoverPart = 0;
}

bool ZemFrameTimer(HWND hwnd, uintptr_t id) {
  if (id != kSourceTimer) return false;
  ZemSearchSourceMenu(hwnd);
  return true;
}

void ZemSearchSourceMenu(HWND hwnd) {
  // A window timer repeats until it is stopped, so it is ended before anything can return early.
  if (hwnd) KillTimer(hwnd, kSourceTimer);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  f->sourceTimerArmed = false;
  int index = -1, part = 0;
  // The hover is read afresh, since the pointer may have left the capsule while the timer ran.
  ZemCapsuleHover(&index, &part);
  if (index < 0 || index >= ZemCapsuleCount()) return;
  const std::vector<ZemMenuItem> items = ZemSearchSourceMenuItems(index);
  if (items.empty()) return;
  // The menu command carries only the source number, so the capsule is remembered for
  // ZemSearchSourceCommand.
  f->sourceMenuCapsule = index;
  ZemCapsuleView v;
  if (!ZemCapsuleViewAt(index, &v) || !v.laidOut) return;
  POINT pt{static_cast<LONG>(v.rect.left), static_cast<LONG>(v.rect.bottom)};
  if (hwnd) ClientToScreen(hwnd, &pt);
  ZemFrameShowMenu(items, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)}, ZemU(220));
}

// Returns true for each id in its range, even if nothing is switched, so the command isn't offered
// elsewhere.
bool ZemSearchSourceCommand(int id) {
  if (id < 7000 || id > 7099) return false;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return true;
  const int index = f->sourceMenuCapsule, source = id - 7000;
  ZemCapsuleView v;
  if (index < 0 || index >= ZemCapsuleCount() || !ZemCapsuleViewAt(index, &v)) return true;
  // The sources are read again because they may have changed while the menu was open. Choosing the
  // active one starts no new search.
  if (source >= static_cast<int>(v.sources.size()) || source == v.activeSource) return true;
  // The switch comes first, so the search, the undo step and the history text are all taken after
  // it.
  ZemCapsuleSetActiveSource(index, source);
  RepaintAll();
  ZemRunSearch(ZemSearchText(), false);
  ZemBoxUndoPush();
  ZemScheduleHistoryCommit(ZemChainTextForUndo());
  return true;
}

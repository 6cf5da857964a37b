// Keys, characters, IME results and clipboard commands of the search box,
// the text-changed reaction, focus and the hand-off to the result list.
#include <algorithm>

#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/config/apply_settings.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/render/device_resources.h"

namespace {

constexpr unsigned kBack = 0x08, kTab = 0x09, kEnter = 0x0D, kShift = 0x10, kCtrl = 0x11, kAlt = 0x12,
                   kEsc = 0x1B, kLeft = 0x25, kRight = 0x27, kDown = 0x28, kInsert = 0x2D, kDelete = 0x2E;

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }
ZemEditBox& Edit(ZemSearchWindow* w) { return ZemBoxOf(w).edit; }
int32_t Count(ZemSearchWindow* w) { return static_cast<int32_t>(ZemBoxChain(w).size()); }
bool Ctrl() { return ZemCurrentKeyModifiers().ctrl; }
bool Shift() { return ZemCurrentKeyModifiers().shift; }

// The selection a key or character started from.
struct Remembered {
  bool all = false;
  bool block = false;
  // Both are boundaries between capsules, and the end is exclusive: start 1 and end 3 cover
  // capsules 1 and 2, which is why deletes pass end - 1.
  int32_t start = -1, end = -1;
};

Remembered Remember() {
  Remembered r;
  r.all = ZemBoxAllSelected();
  r.block = ZemCapsuleBlockSelActive();
  r.start = ZemCapsuleSelStart();
  r.end = ZemCapsuleSelEnd();
  return r;
}

// Typed or pasted text replaces what was selected.
void ReplaceRemembered(const Remembered& r) {
  // Removes capsules only; the edit box has already put in the new text. The range delete passes
  // false because each caller goes on to ZemSearchBoxTextChanged, while the stand-alone deletes
  // pass true and return.
  if (r.all) ZemCapsulesClear();
  else if (r.block) ZemCapsulesDeleteRange(r.start, r.end - 1, false);
}

// Ends a block selection and leaves the capsule cursor at the boundary. With three capsules and
// the text "abc", boundary 3 puts the text caret at 3, and any lower boundary puts it at 0.
void CollapseBlock(ZemSearchWindow* w, int32_t boundary) {
  ZemBlockAnchor(w) = -1;
  ZemBlockEnd(w) = -1;
  w->chain.cursor = boundary;
  ZemEditBox& e = Edit(w);
  e.anchor = -1;
  e.caret = boundary == Count(w) ? static_cast<int32_t>(e.text.size()) : 0;
  ZemBoxSyncRecord(w);
  ZemSearchBoxTextChanged();
}

// Extends the block from a fixed anchor. With three capsules and the text caret at 0, Shift+Left
// selects boundaries 3 to 2, and a second one 3 to 1. Shift+Right twice brings the end back to the
// anchor, which collapses the block.
bool SelShiftKey(ZemSearchWindow* w, unsigned vk) {
  if ((vk != kLeft && vk != kRight) || !Shift() || w->chain.editIndex >= 0 || Count(w) == 0) return false;
  const int32_t n = Count(w);
  if (ZemCapsuleBlockSelActive()) {
    int32_t e = std::clamp(ZemBlockEnd(w) + (vk == kLeft ? -1 : 1), 0, n);
    if (e == ZemBlockAnchor(w)) CollapseBlock(w, e);
    else ZemCapsuleBlockSelSet(ZemBlockAnchor(w), e);
    return true;
  }
  if (ZemCapsuleCursorActive()) {
    int32_t c = w->chain.cursor;
    if (vk == kRight && c < n) ZemCapsuleBlockSelSet(c, c + 1);
    else if (vk == kLeft && c > 0) ZemCapsuleBlockSelSet(c, c - 1);
    // The key is consumed even at the end of the chain, where there is no further capsule to
    // select.
    return true;
  }
  const ZemEditBox& e = Edit(w);
  if (vk == kLeft && e.caret == 0 && !e.HasSelection()) {
    ZemCapsuleBlockSelSet(n, n - 1);
    return true;
  }
  return false;
}

void Submit(ZemSearchWindow*) { ZemStartSearch(true); }

}  // namespace

const std::wstring& ZemSearchText() {
  // Static, so the returned reference stays valid without a window. With a window, the reference
  // is the live text and follows later edits.
  static const std::wstring empty;
  ZemSearchWindow* w = Cur();
  return w ? Edit(w).text : empty;
}

bool ZemCtrlLetterIsListKey(unsigned vk) {
  return Ctrl() && (vk == 'A' || vk == 'C' || vk == 'V' || vk == 'X' || vk == 'Z');
}

// Returns true when the key was consumed. The stages run in priority order and a stage that
// finishes the key returns at once, so moving one changes which part wins a shared key such as Esc
// or Left.
bool ZemSearchBoxKeyDown(unsigned vk) {
  ZemSearchWindow* w = Cur();
  if (!w) return false;
  // 1, 2.
  if (vk == kShift || vk == kCtrl || vk == kAlt) return false;
  const bool focused = w->searchBoxFocused;
  // Without focus, only Backspace, Left, Right and the Ctrl letters go further; other keys go back
  // to the caller.
  if (!focused && vk != kBack && vk != kLeft && vk != kRight && !ZemCtrlLetterIsListKey(vk)) return false;
  // 3.
  if (ZemSuggestKey(vk)) return true;
  // 4.
  if (w->chain.editIndex >= 0) {
    if (vk == kEsc) {
      ZemCapsuleEditCommit(false, true);
      return true;
    }
    // No return here: after the commit, Tab, Enter and Down go on to the later stages, so one
    // press both commits the capsule and leaves the box.
    if (vk == kTab || vk == kEnter || vk == kDown) ZemCapsuleEditCommit(true, true);
  }
  // 5.
  const Remembered r = Remember();
  const bool ctrl = Ctrl();
  // 6.
  if (r.all) {
    if (vk == kDelete || vk == kBack) {
      ZemBoxDeleteAll();
      return true;
    }
    if (ctrl && (vk == 'C' || vk == kInsert)) {
      ZemBoxCopyAll();
      return true;
    }
    if (ctrl && vk == 'X') {
      ZemBoxCopyAll();
      // The copy has to come first, since it reads the chain that this call empties.
      ZemBoxDeleteAll();
      return true;
    }
  }
  // 7.
  if (r.block) {
    if (vk == kDelete || vk == kBack) {
      ZemCapsulesDeleteRange(r.start, r.end - 1, true);
      return true;
    }
    if (ctrl && (vk == 'C' || vk == kInsert)) {
      ZemCapsuleSelCopy();
      return true;
    }
    if (ctrl && vk == 'X') {
      ZemCapsuleSelCopy();
      ZemCapsulesDeleteRange(r.start, r.end - 1, true);
      return true;
    }
    // Esc drops just the block here; erasing the text or dismissing the window takes a further
    // press.
    if (vk == kEsc) {
      ZemCapsuleBlockSelClear();
      return true;
    }
  }
  // 8.
  if (SelShiftKey(w, vk)) return true;
  // 9.
  if (ZemCapsuleBlockSelActive()) {
    if (vk == kLeft || vk == kRight) {
      // The cursor lands on the side the arrow points to: for boundaries 1 to 3, Left gives 1 and
      // Right gives 3.
      CollapseBlock(w, vk == kLeft ? ZemCapsuleSelStart() : ZemCapsuleSelEnd());
      return true;
    }
    // The live block goes, but r still holds its range, so a Ctrl+V handled further down can still
    // replace those capsules.
    ZemCapsuleBlockSelClear();
  }
  // 10.
  if (zem::box_up::CapsuleKeyWalk(vk)) return true;
  // 11.
  if (vk == kTab) {
    ZemSearchBoxBlur();
    w->listFocused = true;
    w->Invalidate();
    return true;
  }
  // 12.
  if (vk == kEnter) {
    // With a selection in this mode, Enter acts on the selected rows and then searches, unless
    // Shift is held. Otherwise it submits and moves the keyboard to the list.
    if (w->defaultSelect == 1 && !zem::box_up::AggregateShown() && zem::box_up::SelectedCount() > 0) {
      zem::box_up::RowCommand(kEnter);
      if (!Shift()) ZemStartSearch(true);
    } else {
      ZemSearchBoxToList(true);
    }
    return true;
  }
  // 13.
  if (vk == kEsc) {
    if (!Edit(w).text.empty()) ZemSearchBoxEraseText();
    else if (w->hwnd) zem::box_up::DismissWindow(w->hwnd);
    return true;
  }
  // 14.
  if (vk == kDown) {
    ZemSearchBoxToList(false);
    return true;
  }
  // 15.
  if (!w->searchBoxFocused && ctrl && vk == 'A') ZemSearchBoxFocus(true);
  if (ctrl && vk == 'Z') {
    ZemSearchBoxFocus(true);
    ZemBoxUndo();
    return true;
  }
  const bool pasteKey = (ctrl && vk == 'V') || (Shift() && vk == kInsert);
  ZemEditBox& e = Edit(w);
  // Read after the Ctrl+A focusing above. Gaining focus resets the anchor, so focusing only after
  // the edit box had handled Ctrl+A would lose the new selection.
  const bool wasFocused = w->searchBoxFocused;
  if (!e.OnKeyDown(vk, ZemFmtSearchBox)) return false;
  ZemBoxSyncRecord(w);
  // Must be set before ZemSearchBoxTextChanged, which reads the marker and resets it in the same
  // call.
  if (pasteKey && e.changed) ZemBoxPasteMarker() = true;
  if (ctrl && vk == 'V' && e.changed) ReplaceRemembered(r);
  // An unfocused box takes focus for Backspace only if something was deleted; plain arrows leave
  // the focus where it is.
  if (!wasFocused && ((ctrl && ZemCtrlLetterIsListKey(vk)) || (vk == kBack && e.changed))) ZemSearchBoxFocus(true);
  ZemSearchBoxTextChanged();
  return true;
}

bool ZemSearchBoxChar(wchar_t c) {
  ZemSearchWindow* w = Cur();
  if (!w) return false;
  ZemCapsuleCursorToText();
  const Remembered r = Remember();
  ZemEditBox& e = Edit(w);
  // A refused character returns before ReplaceRemembered, so the selected capsules stay.
  if (!e.OnChar(c)) return false;
  ZemBoxSyncRecord(w);
  ReplaceRemembered(r);
  if (!w->searchBoxFocused) ZemSearchBoxFocus(true);
  ZemSearchBoxTextChanged();
  return true;
}

bool ZemSearchBoxImeResult(const std::wstring& text) {
  ZemSearchWindow* w = Cur();
  if (!w || text.empty()) return false;
  ZemCapsuleCursorToText();
  const Remembered r = Remember();
  ZemEditBox& e = Edit(w);
  // Lone surrogates and control characters are dropped as typed characters are.
  std::wstring clean;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t ch = text[i];
    bool high = ch >= 0xD800 && ch <= 0xDBFF, low = ch >= 0xDC00 && ch <= 0xDFFF;
    // A valid pair is kept whole and the index skips its second half: D83D DE00 passes, a single
    // D83D is dropped.
    if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      clean += ch;
      clean += text[++i];
    } else if (!high && !low && ch >= 0x20 && ch != 0x7F) {
      clean += ch;
    }
  }
  if (clean.empty()) return false;
  e.ReplaceSelection(clean);
  // Without this flag ZemSearchBoxTextChanged would only refresh the layout and caret and start no
  // search.
  e.changed = true;
  ZemBoxSyncRecord(w);
  ReplaceRemembered(r);
  if (!w->searchBoxFocused) ZemSearchBoxFocus(true);
  ZemSearchBoxTextChanged();
  return true;
}

// Command 0 cuts, 1 copies, 2 pastes and 4 deletes; 3 drops the capsule block and is passed to the
// edit box.
void ZemSearchBoxClipboardCmd(unsigned command) {
  ZemSearchWindow* w = Cur();
  if (!w || command > 4) return;
  if (!w->searchBoxFocused) ZemSearchBoxFocus(true);
  if (ZemBoxAllSelected()) {
    if (command == 0) {
      ZemBoxCopyAll();
      ZemBoxDeleteAll();
      return;
    }
    if (command == 1) {
      ZemBoxCopyAll();
      return;
    }
    if (command == 4) {
      ZemBoxDeleteAll();
      return;
    }
  }
  if (ZemCapsuleBlockSelActive() && command != 2 && command != 3) {
    const int32_t s = ZemCapsuleSelStart(), e = ZemCapsuleSelEnd();
    // Cut (0) passes both tests, copy (1) only the first and delete (4) only the second.
    if (command != 4) ZemCapsuleSelCopy();
    if (command != 1) ZemCapsulesDeleteRange(s, e - 1, true);
    return;
  }
  if (command == 3) ZemCapsuleBlockSelClear();
  const Remembered r = Remember();
  ZemEditBox& e = Edit(w);
  e.RunCommand(static_cast<int>(command));
  ZemBoxSyncRecord(w);
  if (command == 2 && e.changed) {
    ZemBoxPasteMarker() = true;
    ReplaceRemembered(r);
  }
  ZemSearchBoxTextChanged();
}

void ZemBoxCopyAll() { ZemBoxClipboardSet(ZemChainTextForUndo()); }

void ZemBoxDeleteAll() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsulesClear();
  Edit(w).Clear();
  ZemBoxSyncRecord(w);
  ZemSearchBoxFocus(true);
  ZemSearchBoxTextChanged();
}

void ZemCapsuleSelCopy() {
  if (!ZemCapsuleBlockSelActive()) return;
  ZemBoxClipboardSet(ZemCapsuleRangeToText(ZemCapsuleSelStart(), ZemCapsuleSelEnd() - 1));
}

void ZemSearchBoxTextChanged() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemEditBox& e = Edit(w);
  // 1, 2.
  if (e.changed && ZemCapsuleCursorActive()) ZemCapsuleCursorToText();
  ZemBoxSyncRecord(w);
  ZemSearchBoxRelayout();
  ZemSearchBoxImePlace();
  e.caretState.active = w->searchBoxFocused;
  // Starts the blink in its visible phase, so the caret shows right after a key.
  e.caretState.phaseOn = true;
  ZemCaretRestartBlink(&e.caretState);
  ZemSearchBoxInvalidate();
  // 3.
  const bool pasted = ZemBoxPasteMarker();
  ZemBoxPasteMarker() = false;
  // 4. The program's last insertion is no longer what the box holds.
  if (e.changed) {
    // Cleared before calling out, so a nested call does not take the same edit for a new one.
    e.changed = false;
    ZemBoxOf(w).insertedText.clear();
    ZemBoxOf(w).insertedChain.clear();
    ZemCapsuleBlockSelClear();
    const bool editingBefore = w->chain.editIndex >= 0;
    // When a plug-in takes the text, the list is not reset, and no search or history entry
    // follows.
    if (zem::box_up::PluginInputIntercept(e.text)) {
      if (ZemSearchWindow::IsAlive(w)) w->Invalidate();
    } else {
      ZemListResetForSearch(w);
      ZemStartSearch(false);
      // The search may have closed the window or made another current. IsAlive is tested first,
      // before w is used again.
      if (!ZemSearchWindow::IsAlive(w) || ZemSearchWindow::Cur() != w) return;
      // Pasted text that has just opened a capsule edit is committed at once; typed text stays
      // open, and so does an edit that was already running.
      if (pasted && !editingBefore && w->chain.editIndex >= 0) {
        ZemCapsuleEditCommit(true, false);
        ZemSearchBoxRelayout();
      }
      ZemScheduleHistoryCommit(ZemChainTextForUndo());
    }
    if (!ZemSearchWindow::IsAlive(w) || ZemSearchWindow::Cur() != w) return;
  }
  // 5.
  ZemBoxUndoPush();
}

void ZemSearchBoxCaretAttach() {
  ZemSearchWindow* w = Cur();
  if (!w || !w->hwnd) return;
  ZemCaret& caret = Edit(w).caretState;
  // An attached caret is left alone, so repeated calls are harmless.
  if (caret.window) return;
  // The blink can arrive after the window is gone or while another is current. The callback
  // therefore checks w, makes it current for the repaint, then restores the previous window, or
  // null if that one has died.
  ZemCaretAttach(&caret, w->hwnd, [w] {
    if (!ZemSearchWindow::IsAlive(w)) return;
    ZemSearchWindow* saved = ZemSearchWindow::Cur();
    ZemSearchWindow::SetCur(w);
    ZemSearchBoxInvalidate();
    ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
  });
  caret.active = w->searchBoxFocused;
  caret.phaseOn = true;
  ZemCaretRestartBlink(&caret);
}

void ZemSearchBoxFocus(bool on) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemEditBox& e = Edit(w);
  if (on) {
    w->listFocused = false;
    // Edit paths call this freely; returning here keeps their text selection and mouse state when
    // the box already has focus.
    if (w->searchBoxFocused) return;
    w->searchBoxFocused = true;
    e.anchor = -1;
    ZemBoxMouseReset();
    e.EndMouse();
    e.caretState.active = true;
    e.caretState.phaseOn = true;
    ZemCaretRestartBlink(&e.caretState);
    if (w->hwnd && IsWindowVisible(w->hwnd)) ZemSearchBoxImePlace();
    ZemSearchBoxInvalidate();
    return;
  }
  ZemCapsuleEditCommit(true, true);
  ZemSuggestClose();
  ZemCommitHistory();
  w->searchBoxFocused = false;
  e.anchor = -1;
  ZemBoxMouseReset();
  e.EndMouse();
  e.caretState.active = false;
  ZemCaretRestartBlink(&e.caretState);
  ZemCapsuleBlockSelClear();
  // Destroys the system caret if this window owns it or its owner no longer exists; a caret of
  // another live window is left.
  if (w->hwnd && (ZemSystemCaretOwner() == w->hwnd || (ZemSystemCaretOwner() && !IsWindow(ZemSystemCaretOwner()))))
    ZemSystemCaretDestroy(ZemSystemCaretOwner());
  ZemSearchBoxInvalidate();
}

// Unlike ZemSearchBoxFocus(false), it stops early when the box had no focus, after closing any
// capsule edit, dropdown and block, and it leaves the system caret alone.
void ZemSearchBoxBlur() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsuleEditCommit(true, true);
  ZemSuggestClose();
  ZemCapsuleBlockSelClear();
  if (!w->searchBoxFocused) return;
  ZemCommitHistory();
  w->searchBoxFocused = false;
  ZemEditBox& e = Edit(w);
  e.anchor = -1;
  e.EndMouse();
  ZemBoxMouseReset();
  e.caretState.active = false;
  ZemCaretRestartBlink(&e.caretState);
  ZemSearchBoxInvalidate();
}

void ZemListResetForSearch(ZemSearchWindow* w) {
  if (!w) return;
  w->listFocusedRow = -1;
  w->listAnchorRow = -1;
  // New rows: the list starts at the top, and the cut marks (row positions
  // of the old rows) would grey other files.
  w->listView.verticalOffset = 0;
  zem::box_up::CutRowsClear();
}

// Shows the text without searching or adding an undo step, because it clears the changed flag and
// bypasses ZemSearchBoxTextChanged.
void ZemSetSearchText(const std::wstring& text) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsuleBlockSelClear();
  Edit(w).SetText(text, false);
  Edit(w).changed = false;
  ZemBoxSyncRecord(w);
  ZemSearchBoxRelayout();
  ZemSearchBoxImePlace();
  ZemSearchBoxInvalidate();
}

void ZemSetSearchTextAndRun(const std::wstring& text) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  Edit(w).SetText(text, false);
  Edit(w).changed = true;
  ZemBoxSyncRecord(w);
  ZemSearchBoxTextChanged();
}

// Resets the state only: it neither repaints nor searches, which is left to the caller.
void ZemSearchBoxClearText() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsuleBlockSelClear();
  ZemEditBox& e = Edit(w);
  e.text.clear();
  e.caret = 0;
  e.anchor = -1;
  e.scrollX = 0;
  e.selecting = false;
  e.changed = false;
  w->errorText.clear();
  ZemBoxSyncRecord(w);
}

void ZemSearchBoxEraseText() {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsuleBlockSelClear();
  ZemEditBox& e = Edit(w);
  // Only a box that held text goes through the full reaction; an empty one just gets its caret
  // reset and a repaint.
  if (!e.text.empty()) {
    e.Clear();
    ZemBoxSyncRecord(w);
    ZemSearchBoxTextChanged();
    return;
  }
  e.caret = 0;
  e.anchor = -1;
  e.scrollX = 0;
  ZemBoxSyncRecord(w);
  ZemSearchBoxInvalidate();
}

void ZemSearchBoxToList(bool submit) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  if (submit) Submit(w);
  // Submitting may have destroyed the window, so w is checked before it is touched again.
  if (!ZemSearchWindow::IsAlive(w)) return;
  ZemSearchBoxBlur();
  w->listFocused = true;
  if (zem::box_up::AggregateShown()) {
    zem::box_up::AggregateTakeKeyboard();
  } else if (w->rowCount > 0) {
    zem::box_up::ListSelectOnly(0);
    zem::box_up::ListScrollToRow(0);
  }
  w->Invalidate();
}

void ZemSearchBoxImePlace() {
  ZemSearchWindow* w = Cur();
  if (!w || !w->hwnd || !IsWindowVisible(w->hwnd) || zem::box_up::RenameActive()) return;
  ZemSearchBoxState& b = ZemBoxOf(w);
  // The flag stops re-entry: a call arriving while the IME window is being moved returns here.
  // Placement also needs the text format and the render operations.
  if (b.imePlacing || !ZemFmtSearchBox || !ZemActiveOps) return;
  b.imePlacing = true;
  const ZemRectF& r = w->layout.boxTextRect;
  b.edit.UpdateImeWindow(w->hwnd, ZemRect{r.left, r.top, r.right, r.bottom}, ZemFmtSearchBox);
  b.imePlacing = false;
}

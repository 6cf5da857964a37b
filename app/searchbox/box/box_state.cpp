// The box block of the window record, the key-state seam, the block
// selection and the undo stack.
#include "app/searchbox/box/box_state.h"

#include <algorithm>

#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/searchbox.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"

namespace {

// Holds the search box's shared state on the window record and works on it as a block selection of
// capsules, a cursor among them, and an undo stack. The edit model is the source for the typed
// words, and changes made here are copied back to the record. Undo works on whole snapshots: a
// push stores the present box unless its key equals the newest one, and an undo drops the newest
// and restores the one below it. Most functions look up the current window and do nothing, or
// return a neutral value, without one.
bool (*g_keyHeld)(unsigned) = nullptr;
void (*g_clipboard)(const std::wstring&) = nullptr;

}  // namespace

// Creates the block on first use, so callers need no null check on the result, but w itself must
// not be null.
ZemSearchBoxState& ZemBoxOf(ZemSearchWindow* w) {
  if (!w->searchBox) w->searchBox = std::make_shared<ZemSearchBoxState>();
  return *w->searchBox;
}

void ZemBoxSyncRecord(ZemSearchWindow* w) {
  ZemSearchBoxState& b = ZemBoxOf(w);
  w->boxText = b.edit.text;
  w->boxCaret = b.edit.caret;
}

int32_t& ZemBlockAnchor(ZemSearchWindow* w) { return w->chain.selStart; }
int32_t& ZemBlockEnd(ZemSearchWindow* w) { return w->chain.selEnd; }

void ZemSetBoxKeyStateSourceForTests(bool (*held)(unsigned)) { g_keyHeld = held; }

// The high bit of GetKeyState means the key is down. The low bit is the toggle state and must be
// masked off, or a lit Caps Lock would read as held.
bool ZemBoxKeyHeld(unsigned vk) {
  if (g_keyHeld) return g_keyHeld(vk);
  return (GetKeyState(static_cast<int>(vk)) & 0x8000) != 0;
}

void ZemSetBoxClipboardForTests(void (*sink)(const std::wstring&)) { g_clipboard = sink; }

void ZemBoxClipboardSet(const std::wstring& text) {
  if (g_clipboard) g_clipboard(text);
  else ZemClipboardSetText(text);
}

bool& ZemBoxPasteMarker() {
  static bool marker = false;
  return marker;
}

// ---- Block selection ----

bool ZemCapsuleBlockSelActive() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  int32_t a = ZemBlockAnchor(w), e = ZemBlockEnd(w);
  // Equal boundaries enclose no capsule, so 2 and 2 is inactive, while 3 and 1 is an active
  // selection dragged leftwards.
  return a >= 0 && e >= 0 && a != e;
}

int32_t ZemCapsuleSelStart() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  // The anchor may lie right of the moving end. With anchor 3 and end 1 this gives 1 and
  // ZemCapsuleSelEnd gives 3.
  return w ? std::min(ZemBlockAnchor(w), ZemBlockEnd(w)) : -1;
}

int32_t ZemCapsuleSelEnd() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? std::max(ZemBlockAnchor(w), ZemBlockEnd(w)) : -1;
}

// Clamps both boundaries to the chain: with three capsules, -2 and 5 become 0 and 3. The order is
// kept, since a is the anchor and b the moving end. The text selection is dropped at the same
// time, so capsules and words are not selected by two separate marks.
void ZemCapsuleBlockSelSet(int32_t a, int32_t b) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  const int32_t n = static_cast<int32_t>(ZemBoxChain(w).size());
  a = std::clamp(a, 0, n);
  b = std::clamp(b, 0, n);
  ZemBlockAnchor(w) = a;
  ZemBlockEnd(w) = b;
  ZemEditBox& e = ZemBoxOf(w).edit;
  e.anchor = -1;
  e.caret = static_cast<int32_t>(e.text.size());
  // A cursor equal to the capsule count stands in the text, not on a capsule.
  w->chain.cursor = n;
  ZemBoxSyncRecord(w);
  w->Invalidate();
}

void ZemCapsuleBlockSelClear() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  // Read before the boundaries are reset, because afterwards the selection would look inactive and
  // no repaint would follow.
  bool had = ZemCapsuleBlockSelActive();
  ZemBlockAnchor(w) = -1;
  ZemBlockEnd(w) = -1;
  if (had) w->Invalidate();
}

bool ZemCapsuleCursorActive() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->chain.cursor < static_cast<int32_t>(ZemBoxChain(w).size());
}

void ZemCapsuleCursorToText() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !ZemCapsuleCursorActive()) return;
  w->chain.cursor = static_cast<int32_t>(ZemBoxChain(w).size());
  w->Invalidate();
}

bool ZemBoxAllSelected() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  // During a capsule edit the box holds that capsule's value, so selecting all of it does not
  // count as selecting the whole box.
  if (!w || ZemBoxChain(w).empty() || w->chain.editIndex >= 0) return false;
  const ZemEditBox& e = ZemBoxOf(w).edit;
  return e.anchor == 0 && e.caret == static_cast<int32_t>(e.text.size());
}

// ---- Undo ----

std::wstring ZemChainTextForUndo() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return {};
  // While a capsule is edited the box text is its value, and the user's words wait in savedWords.
  // Taking the box text then would mix the value into the words.
  return ZemChainToText(w->chain.editIndex >= 0 ? w->chain.savedWords : ZemBoxOf(w).edit.text);
}

namespace {

// The separators keep the fields apart: "ab" with "c" and "a" with "bc" give different keys. Caret
// and capsule cursor are not part of the key, so moving them alone adds no undo step.
std::wstring KeyOf(const std::wstring& chainText, const std::wstring& box, const std::wstring& saved, bool edited) {
  std::wstring k = chainText;
  k += L'\x01';
  k += box;
  k += L'\x01';
  k += saved;
  k += L'\x01';
  k += edited ? L"E" : L"-";
  return k;
}

}  // namespace

std::wstring ZemBoxStateKey() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return {};
  return KeyOf(ZemChainToText(L""), ZemBoxOf(w).edit.text, w->chain.savedWords, w->chain.editIndex >= 0);
}

void ZemBoxUndoPush() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemSearchBoxState& b = ZemBoxOf(w);
  ZemBoxSnapshot s;
  s.stateKey = ZemBoxStateKey();
  s.boxText = b.edit.text;
  s.caret = b.edit.caret;
  s.savedWords = w->chain.savedWords;
  s.editedCapsule = w->chain.editIndex;
  s.capsuleCursor = w->chain.cursor;
  s.capsules = ZemBoxChain(w);
  // The first push puts an empty box underneath, so the first real state already has something to
  // go back to.
  if (b.undo.empty()) {
    ZemBoxSnapshot base;
    base.stateKey = KeyOf(L"", L"", L"", false);
    b.undo.push_back(std::move(base));
  }
  if (b.undo.back().stateKey == s.stateKey) return;
  b.undo.push_back(std::move(s));
  // Drops from the oldest end: at 61 entries one goes, and the newest 60 stay.
  if (b.undo.size() > kZemBoxUndoMax) b.undo.erase(b.undo.begin(), b.undo.end() - kZemBoxUndoMax);
}

bool ZemBoxUndo() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  ZemSearchBoxState& b = ZemBoxOf(w);
  // The top entry stands for the present state, so two are needed. From base, A, B the undo drops
  // B and restores A, which stays on the stack as the new top.
  if (b.undo.size() < 2) return false;
  b.undo.pop_back();
  // A copy, because the push near the end can reallocate the stack and would leave a reference
  // dangling.
  const ZemBoxSnapshot s = b.undo.back();
  ZemCapsuleBlockSelClear();
  ZemBoxChain(w) = s.capsules;
  const int32_t n = static_cast<int32_t>(ZemBoxChain(w).size());
  // An edited index outside the restored capsules becomes -1, so later code does not index past
  // the chain.
  w->chain.editIndex = s.editedCapsule >= 0 && s.editedCapsule < n ? s.editedCapsule : -1;
  w->chain.savedWords = s.savedWords;
  w->chain.cursor = std::min(s.capsuleCursor, n);
  // Capsules of dimensions that went away since the snapshot stay away.
  for (int32_t i = n - 1; i >= 0; --i) {
    const ZemCapsule& c = ZemBoxChain(w)[static_cast<size_t>(i)];
    if (c.dim != 0 && !ZemDimExists(c.dim)) {
      // Ends the life of the reference c. Walking from the last capsule down keeps the indexes
      // still to be visited unchanged.
      ZemBoxChain(w).erase(ZemBoxChain(w).begin() + i);
      if (w->chain.editIndex == i) w->chain.editIndex = -1;
      else if (w->chain.editIndex > i) --w->chain.editIndex;
      // Boundaries right of the erased capsule move one left: cursor 3 becomes 2 when capsule 1
      // goes.
      if (w->chain.cursor > i) --w->chain.cursor;
    }
  }
  ZemEditBox& e = b.edit;
  e.EndMouse();
  e.selecting = false;
  e.text = s.boxText;
  e.caret = std::min(s.caret, static_cast<int32_t>(e.text.size()));
  e.anchor = -1;
  e.scrollX = 0;
  ZemBoxSyncRecord(w);
  ZemSuggestClose();
  ZemSearchBoxRelayout();
  ZemSearchBoxImePlace();
  ZemCaretRestartBlink(&e.caretState);
  ZemSearchBoxInvalidate();
  // Searches with the user's words, which are in savedWords if the restored state was in the
  // middle of a capsule edit.
  ZemRunSearch(w->chain.editIndex >= 0 ? w->chain.savedWords : e.text, false);
  ZemBoxUndoPush();
  w->Invalidate();
  return true;
}

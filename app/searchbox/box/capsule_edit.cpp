// In-place editing of a capsule's value inside the box, and the property
// changes the suggestion list applies to a capsule.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/compile/submission.h"

namespace {

// Lends the search box's text field to one capsule at a time for editing its value, and applies
// property changes made from outside the field. Starting an edit sets the typed words aside in
// savedWords and loads the value; ending it puts the words back, compiles the capsule and searches
// if needed. While editIndex names a capsule, the box text is therefore that value and not the
// words, and property changes take a different path for it. Capsules are reached by index and
// looked up again after calls that may rebuild the chain.
ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

// Returns null for an index outside the chain. The pointer leads into the vector, so it must not
// be kept across an insertion or removal.
ZemCapsule* At(ZemSearchWindow* w, int32_t i) {
  auto& chain = ZemBoxChain(w);
  return i >= 0 && i < static_cast<int32_t>(chain.size()) ? &chain[static_cast<size_t>(i)] : nullptr;
}

// Replaces the text from the program's side: the changed flag is left down and the record's copy
// is brought up to date.
void SetBox(ZemSearchWindow* w, const std::wstring& text) {
  ZemEditBox& e = ZemBoxOf(w).edit;
  e.SetText(text, false);
  e.changed = false;
  ZemBoxSyncRecord(w);
}

// Recompile, repaint, search with the box text, snapshot, history timer.
void AfterPropertyChange(ZemSearchWindow* w, int32_t index) {
  // For the capsule under edit the newest value is still in the box, so a search is started from
  // there instead of compiling the stored value over it.
  if (w->chain.editIndex == index) {
    ZemStartSearch(false);
  } else {
    ZemCapsule* c = At(w, index);
    ZemCapsuleCompile(c, c->dim, c->value);
    w->Invalidate();
    ZemRunSearch(ZemBoxOf(w).edit.text, false);
    ZemBoxUndoPush();
  }
  ZemScheduleHistoryCommit(ZemChainTextForUndo());
}

}  // namespace

bool ZemCapsuleHasValue(const ZemCapsule& c) {
  if (c.dim == 0) return false;
  ZemDimInfo info;
  // A dimension that cannot be looked up counts as having no value.
  return ZemDimInfoGet(c.dim, &info, false) && info.typed;
}

bool ZemCapsuleIsEditing() {
  ZemSearchWindow* w = Cur();
  return w && w->chain.editIndex >= 0;
}

int32_t ZemCapsuleMatchMode(int32_t index) {
  ZemSearchWindow* w = Cur();
  const ZemCapsule* c = w ? At(w, index) : nullptr;
  if (!c) return 0;
  // The capsule's own mode wins. A negative one means it follows the window, where search mode 1
  // gives 1 and any other gives 0.
  if (c->matchMode >= 0) return c->matchMode;
  return w->searchMode == 1 ? 1 : 0;
}

int32_t ZemCapsuleMatchTarget(int32_t index) {
  ZemSearchWindow* w = Cur();
  const ZemCapsule* c = w ? At(w, index) : nullptr;
  if (!c) return 0;
  if (c->matchTarget >= 0) return c->matchTarget;
  // Tests the stored mode, not the inherited one: a path capsule with matchMode -1 gets target 0
  // even in a window whose search mode is 1.
  return c->dim == kZemDimPath && (c->matchMode == 0 || c->matchMode == 1) ? 1 : 0;
}

void ZemCapsuleBeginEdit(int32_t index) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  // Ends a running edit first, because its words sit in the same savedWords that this edit fills.
  // The capsule is looked up only afterwards, since the commit can rebuild the chain.
  if (w->chain.editIndex >= 0) ZemCapsuleEditCommit(true, true);
  ZemCapsule* c = At(w, index);
  if (!c || c->dim == 0) return;
  ZemCapsuleBlockSelClear();
  w->chain.editIndex = index;
  // Must come before SetBox, which overwrites the words in the box.
  w->chain.savedWords = ZemBoxOf(w).edit.text;
  w->chain.editStartValue = c->value;
  SetBox(w, ZemCapsuleValueQuoted(c->dim, c->value));
  w->chain.cursor = static_cast<int32_t>(ZemBoxChain(w).size());
  ZemSearchBoxFocus(true);
  ZemSuggestRefresh(ZemBoxOf(w).edit.text);
  ZemSearchBoxRelayout();
  w->Invalidate();
  ZemBoxUndoPush();
}

// Closes the edit with words chosen by the caller. It does not read the box text, so the capsule
// must already hold its final value.
void ZemCapsuleEditFinish(int32_t index, const std::wstring& words) {
  ZemSearchWindow* w = Cur();
  if (!w) return;
  ZemCapsule* c = At(w, index);
  if (c && c->dim == kZemDimSentence) ZemOneSentenceRebuild(index, true);
  // The sentence rebuild may change the chain, which would leave the earlier pointer stale.
  c = At(w, index);
  w->chain.editIndex = -1;
  w->chain.savedWords.clear();
  w->chain.cursor = static_cast<int32_t>(ZemBoxChain(w).size());
  // Only a value that compiled to a query is remembered.
  if (c && !c->query.empty()) ZemCapsuleHistoryAdd(c->dim, c->value, ZemCapsuleMatchMode(index));
  SetBox(w, words);
  ZemSuggestRefresh(words);
  ZemSearchBoxRelayout();
  w->Invalidate();
  ZemRunSearch(words, false);
  ZemBoxUndoPush();
}

// With commit false the value from the start of the edit is put back; with true the value is read
// from the box.
void ZemCapsuleEditCommit(bool commit, bool recordHistory) {
  ZemSearchWindow* w = Cur();
  if (!w || w->chain.editIndex < 0) return;
  const int32_t index = w->chain.editIndex;
  // Cleared before anything else, so the calls below see the box as no longer editing.
  w->chain.editIndex = -1;
  ZemSuggestClose();
  std::wstring saved = w->chain.savedWords, start = w->chain.editStartValue;
  w->chain.savedWords.clear();
  w->chain.editStartValue.clear();
  ZemCapsule* c = At(w, index);
  // The capsule is gone, so there is nothing to compile, but the user's words still return to the
  // box.
  if (!c) {
    ZemCapsuleBlockSelClear();
    SetBox(w, saved);
    ZemBoxUndoPush();
    return;
  }
  std::wstring value = start;
  if (commit) {
    const std::wstring& text = ZemBoxOf(w).edit.text;
    size_t next = 0;
    ZemCapsuleValueExtent(c->dim, text, 0, text.size(), &value, &next);
    // Text behind the value is not lost but joins the words: if the value of "abc def" ends at
    // position 3, "def" is added to them.
    if (next < text.size()) saved = ZemJoinWords(saved, ZemTrimBlanks(text.substr(next)));
  }
  // Compared before compiling, while the capsule still holds its old value. If the value changed
  // during typing, a cancel differs here too and searches again with the starting value.
  const bool same = value == c->value;
  ZemCapsuleBlockSelClear();
  SetBox(w, saved);
  ZemSearchBoxRelayout();
  w->Invalidate();
  bool search;
  if (c->dim == kZemDimSentence) {
    ZemCapsuleCompile(c, c->dim, value);
    // For a sentence the rebuild's result decides about the search, not whether the value changed.
    search = ZemOneSentenceRebuild(index, true) == 1;
  } else {
    ZemCapsuleCompile(c, c->dim, value);
    c = At(w, index);
    if (commit && recordHistory && c && !c->query.empty())
      ZemCapsuleHistoryAdd(c->dim, c->value, ZemCapsuleMatchMode(index));
    search = !same;
  }
  w->Invalidate();
  if (search) ZemRunSearch(saved, false);
  ZemBoxUndoPush();
}

void ZemCapsuleSetValue(int32_t index, const std::wstring& value, int32_t mode) {
  ZemSearchWindow* w = Cur();
  ZemCapsule* c = w ? At(w, index) : nullptr;
  if (!c || c->dim == 0) return;
  // A mode other than 0 or 1, such as -1, leaves the capsule's mode as it is.
  if (mode >= 0 && mode < 2 && ZemDimHasMatchModes(c->dim)) c->matchMode = mode;
  if (w->chain.editIndex == index) {
    ZemEditBox& e = ZemBoxOf(w).edit;
    // Under edit the new value goes into the box as if typed, and the edit stays open. Compiling
    // and the value history are left to the search and the later commit.
    e.SetText(ZemCapsuleValueQuoted(c->dim, value), false);
    ZemBoxSyncRecord(w);
    ZemStartSearch(false);
  } else {
    ZemCapsuleCompile(c, c->dim, value);
    ZemCapsuleHistoryAdd(c->dim, value, ZemCapsuleMatchMode(index));
    w->Invalidate();
    ZemRunSearch(ZemBoxOf(w).edit.text, false);
    ZemBoxUndoPush();
  }
  ZemScheduleHistoryCommit(ZemChainTextForUndo());
}

void ZemCapsuleSetDim(int32_t index, int32_t dim) {
  ZemSearchWindow* w = Cur();
  ZemCapsule* c = w ? At(w, index) : nullptr;
  if (!c || c->dim == 0 || dim == c->dim || !ZemDimFieldEnabled(dim)) return;
  ZemDimInfo info;
  if (!ZemDimInfoGet(c->dim, &info, false)) return;
  // A capsule can only turn into a dimension its present one lists as a sibling. The value is kept
  // and compiled again under the new one.
  if (std::find(info.siblings.begin(), info.siblings.end(), dim) == info.siblings.end()) return;
  c->dim = dim;
  AfterPropertyChange(w, index);
}

void ZemCapsuleSetMatchMode(int32_t index, int32_t mode) {
  ZemSearchWindow* w = Cur();
  ZemCapsule* c = w ? At(w, index) : nullptr;
  // Compares with the mode in effect: a capsule that inherits 1 and is asked for 1 returns here
  // and goes on following the window.
  if (!c || c->dim == 0 || (mode != 0 && mode != 1) || mode == ZemCapsuleMatchMode(index)) return;
  if (!ZemDimHasMatchModes(c->dim)) return;
  c->matchMode = mode;
  // Remembered entries with the same value take the new mode too, so picking the value again does
  // not bring back the old one.
  if (ZemHistoryList* list = ZemDimHistory(c->dim)) {
    for (ZemHistoryEntry& e : *list)
      if (e.value == c->value) e.matchMode = mode;
  }
  ZemSaveConfig();
  AfterPropertyChange(w, index);
}

void ZemCapsuleSetMatchTarget(int32_t index, int32_t target) {
  ZemSearchWindow* w = Cur();
  ZemCapsule* c = w ? At(w, index) : nullptr;
  if (!c || c->dim == 0 || target < 0 || target > 4 || !ZemDimHasMatchTargets(c->dim)) return;
  // Asking for the target already in effect, even by default, changes nothing and starts no
  // search.
  if (target == ZemCapsuleMatchTarget(index)) return;
  c->matchTarget = target;
  AfterPropertyChange(w, index);
}

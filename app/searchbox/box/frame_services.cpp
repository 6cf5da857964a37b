// What the window frame and the list ask of the search box
// (frame_services.h): the chain and the
// edit state for painting and menus, the capsule in focus for the status
// bar, the box words for Ctrl+F and the program's insertions. Alone in its
// file: the views' tests link recording fakes of the same names instead.
#include "app/searchbox/box/frame_services.h"

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/base/scale.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "zemlok.h"

namespace {

const ZemCapsule* Capsule(int index) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || index < 0 || index >= static_cast<int>(ZemBoxChain(w).size())) return nullptr;
  return &ZemBoxChain(w)[static_cast<size_t>(index)];
}

ZemRect RectOf(const ZemRectF& r) { return ZemRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

int ZemCapsuleCount() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? static_cast<int>(ZemBoxChain(w).size()) : 0;
}

int ZemEditingCapsule() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->chain.editIndex : -1;
}

std::wstring ZemEditingCapsuleExample() {
  const ZemCapsule* c = Capsule(ZemEditingCapsule());
  return c ? ZemDimPlainExampleKey(c->dim) : std::wstring();
}

bool ZemEditingCapsuleIsRed() {
  const ZemCapsule* c = Capsule(ZemEditingCapsule());
  return c && ZemCapsuleIsRed(*c);
}

// The words waiting aside while a capsule is edited: right of the edited
// value, up to where the words end (the clear button, else the history button).
std::wstring ZemAsideText(ZemRect* rect) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (rect) *rect = ZemRect{0, 0, 0, 0};
  if (!w || w->chain.editIndex < 0) return {};
  const ZemRectF& value = ZemBoxOf(w).editedValueRect;
  const ZemWindowLayout& l = w->layout;
  const float right = (l.clearButtonRect.Empty() ? l.historyButtonRect.left : l.clearButtonRect.left) - ZemScaleF(2);
  const float left = value.right + ZemScaleF(8);
  if (rect && !value.Empty() && left < right) *rect = ZemRect{left, value.top, right, value.bottom};
  return w->chain.savedWords;
}

ZemEditBox* ZemSearchEditBox() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? &ZemBoxOf(w).edit : nullptr;
}

// The capsule in focus: hovered, edited, the one whose value list is open,
// then the one at the capsule cursor.
int ZemFocusCapsuleQueryStatus(std::wstring* text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return -1;
  const ZemCapsule* c = Capsule(ZemBoxOf(w).hoverCapsule);
  if (!c) c = Capsule(w->chain.editIndex);
  if (!c) c = Capsule(ZemSuggestCapsuleIndex());
  if (!c && ZemCapsuleCursorActive()) c = Capsule(w->chain.cursor);
  if (!c) return -1;
  std::wstring status;
  const int32_t code = ZemCapsuleStatusText(*c, &status);
  if (text) *text = status;
  return code;
}

bool ZemCapsuleViewAt(int index, ZemCapsuleView* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemCapsule* c = Capsule(index);
  if (!c || !out) return false;
  *out = ZemCapsuleView();
  const ZemSearchBoxState& b = ZemBoxOf(w);
  if (index < static_cast<int>(b.capsuleRects.size())) {
    out->laidOut = true;
    out->rect = RectOf(b.capsuleRects[static_cast<size_t>(index)]);
  }
  out->dim = c->dim;
  out->hasEditor = c->dim != 0;
  out->hasPresets = c->dim != 0 && ZemDimHasPresets(c->dim);
  out->marksShown = ZemCapsuleShowsParts(index);
  out->hasValue = ZemCapsuleHasValue(*c);
  out->value = c->value;
  out->query = c->query;
  out->display = ZemCapsuleDisplayText(*c, true);
  out->sources = c->modeIds;
  out->activeSource = c->modeIndex;
  return true;
}

ZemRect ZemCapsuleStripArea() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? RectOf(ZemBoxOf(w).stripRect) : ZemRect{0, 0, 0, 0};
}

ZemRect ZemCapsuleEditorArea() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? RectOf(ZemBoxOf(w).editedValueRect) : ZemRect{0, 0, 0, 0};
}

int ZemCapsuleCursor() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->chain.cursor : 0;
}

void ZemCapsuleSetCursor(int index) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  const int n = static_cast<int>(ZemBoxChain(w).size());
  w->chain.cursor = index < 0 ? 0 : index > n ? n : index;
}

void ZemCapsuleHover(int* index, int* part) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (index) *index = w ? ZemBoxOf(w).hoverCapsule : -1;
  if (part) *part = w ? ZemBoxOf(w).hoverPart : 0;
}

void ZemCapsuleSetActiveSource(int index, int source) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemCapsule* c = Capsule(index);
  if (!c || source < 0 || source >= static_cast<int>(c->modeIds.size())) return;
  ZemBoxChain(w)[static_cast<size_t>(index)].modeIndex = source;
}

void ZemDimMenuFlags(int dim, bool* keepsHistory, bool* declaresCache) {
  ZemDimInfo info;
  const bool known = ZemDimInfoGet(dim, &info, false);
  if (keepsHistory) *keepsHistory = known && info.history && dim != kZemDimSentence;
  if (declaresCache) *declaresCache = known && !info.pluginId.empty() && info.cache;
}

void ZemDimSettingSet(int dim, int which, int value) {
  if (struct ZemDimSettingsRow* row = ZemDimSettingsRow(dim, true)) ZemDimSettingStore(row, which, value);
}

// The one-sentence capsule's pending notice.
bool ZemSentenceError(std::wstring* text, int* code) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || w->chain.sentenceNotice.empty()) return false;
  if (text) *text = w->chain.sentenceNotice;
  if (code) *code = w->chain.sentenceNoticeCode;
  return true;
}

void ZemStatColumnLabels(std::vector<std::wstring>* labels) {
  if (labels) ZemStatSizeColumns(labels);
}

// Ctrl+F from the list: the box's words selected whole.
void ZemSearchBoxSelectAllText() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemEditBox& e = ZemBoxOf(w).edit;
  e.anchor = 0;
  e.caret = static_cast<int32_t>(e.text.size());
  ZemBoxSyncRecord(w);
  ZemSearchBoxInvalidate();
}

// A text the program puts into the box: a capsule it opens is committed at
// once. The box is the editor of a capsule under edit, so that edit ends
// first, kept as a click elsewhere keeps it; the text then goes in beside it.
void ZemSearchBoxInsertAndRun(const std::wstring& text) {
  ZemCapsuleEditCommit(true, true);
  ZemBoxPasteMarker() = true;
  ZemSetSearchTextAndRun(text);
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) {
    ZemBoxOf(w).insertedText = text;
    ZemBoxOf(w).insertedChain = ZemChainToText(ZemSearchText());
  }
}

void ZemSearchBoxInsert(const std::wstring& text) {
  ZemCapsuleEditCommit(true, true);
  ZemSetSearchText(text);
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) {
    ZemBoxOf(w).insertedText.clear();
    ZemBoxOf(w).insertedChain.clear();
  }
}

std::wstring ZemSearchBoxInsertionRan(const std::wstring& text) {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) {
    ZemBoxOf(w).insertedText = text;
    ZemBoxOf(w).insertedChain = ZemChainToText(ZemSearchText());
  }
  return ZemChainCheckLine(ZemChainCheckText(text));
}

ZemChainCheck ZemChainCheckText(const std::wstring& text) {
  ZemChainCheck check;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return check;
  zem_engine* engine = ZemEngine();
  check.scanning = !engine || zem_IsScanning(engine);
  const auto& chain = ZemBoxChain(w);
  // A condition takes part in the search only when it compiled to a query
  // (a value not read or a field switched off gives none).
  auto applied = [](const ZemCapsule& c) {
    return c.dim == 0 || c.dim == kZemDimSentence || (c.compiled && !c.fieldOff && !c.query.empty());
  };
  bool sentenceAsked = false;
  const std::vector<ZemChainToken> tokens = ZemChainTextRead(text).tokens;
  auto asked = [&tokens](const ZemCapsule& c) {
    for (const ZemChainToken& t : tokens)
      if (t.dim == c.dim && t.value == c.value) return true;
    return false;
  };
  for (const ZemChainToken& t : tokens) {
    // a token without a value asks for nothing
    if (t.value.empty()) continue;
    bool held = false, works = false;
    for (const ZemCapsule& c : chain) {
      if (c.dim != t.dim || c.value != t.value) continue;
      held = true;
      works = works || applied(c);
    }
    const std::wstring written = ZemTrimBlanks(text.substr(t.start, t.valueEnd - t.start));
    if (!held) check.missing.push_back(written);
    else if (!works) check.inert.push_back(written);
    sentenceAsked = sentenceAsked || (t.dim == kZemDimSentence && t.value == w->chain.lastSentence);
  }
  // The sentence's own conditions: one not applied, or one dropped for a
  // field switched off (the notice names the field).
  if (sentenceAsked) {
    bool after = false;
    for (const ZemCapsule& c : chain) {
      if (c.dim == kZemDimSentence) after = c.value == w->chain.lastSentence;
      else if (after && !applied(c) && !asked(c)) check.inert.push_back(L"@" + ZemDimTitle(c.dim) + L":" + c.value);
    }
    if (w->chain.sentenceNoticeCode == 1 && !w->chain.sentenceNotice.empty())
      check.inert.push_back(w->chain.sentenceNotice + L" 字段未开启");
  }
  // Only the first sentence is split, and only when it is not under edit.
  bool first = true;
  for (size_t i = 0; i < chain.size(); ++i) {
    if (chain[i].dim != kZemDimSentence) continue;
    if (!first || static_cast<int32_t>(i) == w->chain.editIndex || chain[i].value != w->chain.lastSentence)
      check.unsplit.push_back(chain[i].value);
    first = false;
  }
  check.failed = ZemOneSentenceFailed(&check.failedSentence, &check.failCode, &check.failText);
  if (check.failed) check.failNotice = ZemOneSentenceNoticeText();
  check.left = ZemOneSentenceLeft();
  return check;
}

ZemChainCheck ZemChainCheckLastInsert() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return ZemChainCheck();
  const ZemSearchBoxState& b = ZemBoxOf(w);
  const bool same = !b.insertedText.empty() && b.insertedChain == ZemChainToText(ZemSearchText());
  return ZemChainCheckText(same ? b.insertedText : std::wstring());
}

std::wstring ZemChainCheckLine(const ZemChainCheck& check) {
  std::wstring line;
  auto add = [&line](const std::wstring& part) { line += (line.empty() ? L"" : L"; ") + part; };
  auto list = [](const std::vector<std::wstring>& items) {
    std::wstring out;
    for (const std::wstring& item : items) out += (out.empty() ? L"" : L" ") + item;
    return out;
  };
  if (check.scanning) add(L"索引正在扫描, 没有执行");
  if (check.failed) add(L"一句话没拆成条件: " + check.failNotice);
  if (!check.unsplit.empty()) add(L"一句话没拆: " + list(check.unsplit));
  if (!check.missing.empty()) add(L"链上没有: " + list(check.missing));
  if (!check.inert.empty()) add(L"条件没有生效: " + list(check.inert));
  return line;
}

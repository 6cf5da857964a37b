// What the window frame and the list read of the search box: the capsule
// chain and its edit state for painting and menus, the capsule in focus for
// the status bar, and the program's insertions into the box. Acts on the
// current window, UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

struct ZemEditBox;

int ZemCapsuleCount();
// Index of the capsule being edited, -1 none.
int ZemEditingCapsule();
// The plain-speech example of the edited capsule's dimension (with a blank), else empty.
std::wstring ZemEditingCapsuleExample();
// The edited capsule's value was not understood.
bool ZemEditingCapsuleIsRed();
// The search text kept aside while a capsule is edited, and where it shows.
std::wstring ZemAsideText(ZemRect* rect);
// The search box's edit model (text, caret, selection); null without a window.
ZemEditBox* ZemSearchEditBox();
// The capsule in focus (hovered, edited, selected, value list open): 0 query,
// 1 note, 2 error, with its text; -1 when no capsule is in focus.
int ZemFocusCapsuleQueryStatus(std::wstring* text);

// What the frame reads of capsule i.
struct ZemCapsuleView {
  bool laidOut = false;     // the strip has a rectangle for it
  ZemRect rect{0, 0, 0, 0};
  int32_t dim = 0;          // 13: one sentence
  bool hasEditor = false;   // the dimension has a value editor
  bool hasPresets = false;  // the dimension has preset values
  bool marksShown = false;  // edited, hovered, or selected while a capsule is selected
  bool hasValue = false;
  std::wstring value, query, display;
  std::vector<std::wstring> sources;  // alternative search-mode ids
  int32_t activeSource = 0;
};
bool ZemCapsuleViewAt(int index, ZemCapsuleView* out);
ZemRect ZemCapsuleStripArea();
// While a capsule is edited: its value editor inside the capsule.
ZemRect ZemCapsuleEditorArea();
// The keyboard's capsule cursor: the number of capsules when none is selected.
int ZemCapsuleCursor();
void ZemCapsuleSetCursor(int index);
void ZemCapsuleHover(int* index, int* part);
void ZemCapsuleSetActiveSource(int index, int source);
// Dimensions: whether the menu offers the history and cache switches, and
// the switches (0 history, 1 cache, 2 value list open).
void ZemDimMenuFlags(int dim, bool* keepsHistory, bool* declaresCache);
void ZemDimSettingSet(int dim, int which, int value);
// The window's last plain-sentence error: false when it holds none.
bool ZemSentenceError(std::wstring* text, int* code);

// Labels of the total-size statistics of the window's statistics capsules.
void ZemStatColumnLabels(std::vector<std::wstring>* labels);
// Selects the box's whole text (anchor 0, caret at the end).
void ZemSearchBoxSelectAllText();
// Puts the text into the box as the program's insertion (a capsule it
// opens is committed at once) and runs the change handler.
void ZemSearchBoxInsertAndRun(const std::wstring& text);
// Puts the text into the box without searching; a capsule under edit (the
// box is its editor) is committed first, its typed value kept.
void ZemSearchBoxInsert(const std::wstring& text);
// After something else ran the search on a text the program put into the
// box (a named mode, a chain): the text is remembered as the program's
// insertion with the chain as it is now; answers what the chain lacks of it
// (ZemChainCheckLine, empty when it holds it all).
std::wstring ZemSearchBoxInsertionRan(const std::wstring& text);

// What the window holds against what a text put into its box asked.
struct ZemChainCheck {
  bool scanning = false;              // the engine scans: nothing was read or run
  std::vector<std::wstring> missing;  // the text's tokens, as written, whose capsule the chain lacks
  std::vector<std::wstring> unsplit;  // sentence capsules of the chain not split into conditions
  // Conditions of the text held but not applied (no query: a value not read,
  // a field switched off), and a sentence's field-off notice.
  std::vector<std::wstring> inert;
  // The chain's sentence split and failed: its sentence, the notice's code,
  // its text (the clause) and the notice as shown.
  bool failed = false;
  std::wstring failedSentence;
  int32_t failCode = 0;
  std::wstring failText;
  std::wstring failNotice;
  std::wstring left;  // the clauses of a sentence read in part
  bool Holds() const { return !scanning && missing.empty() && unsplit.empty() && inert.empty() && !failed; }
};
// The current window against text (an empty text: the chain alone).
ZemChainCheck ZemChainCheckText(const std::wstring& text);
// Against the program's last insertion while the chain is as it left it,
// else the chain alone.
ZemChainCheck ZemChainCheckLastInsert();
// The check as one line for a notice, empty when the chain holds the text.
std::wstring ZemChainCheckLine(const ZemChainCheck& check);

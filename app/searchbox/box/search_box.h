// The search box over capsules: the typed words in an edit model and the
// chain of capsules before them, behaving as one text. Keys, characters,
// IME results and clipboard commands act on the words, a block of capsules
// or the whole box; every change ends in ZemSearchBoxTextChanged, which
// searches, and in an undo snapshot. Completed "@" tokens become capsules,
// capsules are edited in place, and the chain is kept (deletion, clearing,
// mode tags). Everything works on the current window (ZemSearchWindow::Cur)
// on the UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/model/capsule.h"

// ---- Editing ----
const std::wstring& ZemSearchText();
bool ZemSearchBoxKeyDown(unsigned vk);
bool ZemSearchBoxChar(wchar_t c);
// An IME result string inserted at the caret (the window procedure's composition result).
bool ZemSearchBoxImeResult(const std::wstring& text);
// 0 cut, 1 copy, 2 paste, 3 select all, 4 delete.
void ZemSearchBoxClipboardCmd(unsigned command);
bool ZemCtrlLetterIsListKey(unsigned vk);
bool ZemBoxAllSelected();
bool ZemCapsuleBlockSelActive();
int32_t ZemCapsuleSelStart();
int32_t ZemCapsuleSelEnd();
void ZemCapsuleBlockSelSet(int32_t anchor, int32_t end);
void ZemCapsuleBlockSelClear();
bool ZemCapsuleCursorActive();
void ZemCapsuleCursorToText();
void ZemSearchBoxTextChanged();
void ZemBoxUndoPush();
bool ZemBoxUndo();
std::wstring ZemChainTextForUndo();
// Attaches the box's caret to its window (once), blinking while the box has the keyboard.
void ZemSearchBoxCaretAttach();
void ZemSearchBoxFocus(bool on);
void ZemSearchBoxBlur();
void ZemSetSearchText(const std::wstring& text);
void ZemSetSearchTextAndRun(const std::wstring& text);
void ZemSearchBoxClearText();
void ZemSearchBoxEraseText();
void ZemSearchBoxToList(bool submit);
void ZemSearchBoxImePlace();
void ZemBoxCopyAll();
void ZemBoxDeleteAll();
void ZemCapsuleSelCopy();
// The state key of the current box (chain text, box text, saved words, edit mark).
std::wstring ZemBoxStateKey();

// ---- Capsules from typed text ----
void ZemCapsulePush(const ZemCapsule& capsule);
int32_t ZemCapsuleAddOrUpdate(int32_t dim, const std::wstring& value, int32_t mode, int32_t target,
                              int32_t statSort);
struct ZemBoxTextParts {
  std::wstring prefix, between, tail;
  int32_t lastCapsule = -1;
  int32_t disabledDim = 0;
};
bool ZemBoxTextSplit(const std::wstring& text, ZemBoxTextParts* out);
bool ZemBoxParseCapsules();

// ---- In-place editing ----
bool ZemCapsuleIsEditing();
void ZemCapsuleBeginEdit(int32_t index);
void ZemCapsuleEditFinish(int32_t index, const std::wstring& boxWords);
void ZemCapsuleEditCommit(bool commit, bool recordHistory);
void ZemCapsuleSetValue(int32_t index, const std::wstring& value, int32_t mode);
void ZemCapsuleSetDim(int32_t index, int32_t dim);
void ZemCapsuleSetMatchMode(int32_t index, int32_t mode);
void ZemCapsuleSetMatchTarget(int32_t index, int32_t target);
int32_t ZemCapsuleMatchMode(int32_t index);
int32_t ZemCapsuleMatchTarget(int32_t index);
bool ZemCapsuleHasValue(const ZemCapsule& capsule);

// ---- Chain maintenance ----
void ZemCapsulesDeleteRange(int32_t a, int32_t b, bool searchAgain);
void ZemCapsulesClear();
void ZemCapsulesDropMode(const std::wstring& modeId);
// After the modes changed: the current window's tags lose the modes that no
// longer resolve for it (a tag left with none goes), and the search runs again.
void ZemCapsuleValidateAll();
bool ZemModeTagsPrune();
void ZemStatSizeColumns(std::vector<std::wstring>* out);

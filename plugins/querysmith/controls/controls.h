// The builder page's controls: drop-down lists, single-line text fields,
// check boxes, chips and buttons, and the multi-line SQL preview editor, with
// the routing of mouse, wheel, keys and characters to them. No window here:
// the window procedure turns messages into these calls, and tests drive them
// directly.
#pragma once
#include <string>

#include "plugins/querysmith/paint/layout.h"

namespace querysmith {

// What the controls need of their window.
class ControlsHost {
 public:
  virtual ~ControlsHost() = default;
  virtual void Repaint() = 0;
  virtual float ClientWidth() = 0;
  virtual float ClientHeight() = 0;
  // Unicode text of the clipboard; false when there is none or it is busy.
  virtual bool ReadClipboard(std::wstring* text) = 0;
  virtual bool WriteClipboard(const std::wstring& text) = 0;
  // The input method's composition window, as a point in client coordinates.
  virtual void PlaceComposition(float x, float y) = 0;
  virtual void CloseWindow() = 0;
};

struct BuilderPage {
  SqlBuilder* builder = nullptr;
  BuilderUiState ui;
  BuilderLayout layout;
  TextMeasure* measure = nullptr;
  ControlsHost* host = nullptr;
  SqlBuilderState& S() { return builder->state; }
};

// Virtual-key codes the controls read.
enum BuilderKey : int32_t {
  kKeyBack = 0x08,
  kKeyTab = 0x09,
  kKeyReturn = 0x0D,
  kKeyEscape = 0x1B,
  kKeyPageUp = 0x21,
  kKeyPageDown = 0x22,
  kKeyEnd = 0x23,
  kKeyHome = 0x24,
  kKeyLeft = 0x25,
  kKeyUp = 0x26,
  kKeyRight = 0x27,
  kKeyDown = 0x28,
  kKeyDelete = 0x2E,
};

void Relayout(BuilderPage* p);
void RepaintPage(BuilderPage* p);
// Puts a selection on the clipboard; false, with Copy's failure in the
// status line, when the clipboard did not take it (a cut then keeps the
// text: nothing in the builder undoes).
bool PutSelectionOnClipboard(BuilderPage* p, const std::wstring& text);
// Everything of the page's interaction state back to the start (the form
// itself is reset by ResetSqlBuilder).
void ResetPageInteraction(BuilderPage* p);

// ---- Rows ----
void AddConditionRowOnPage(BuilderPage* p);
void DeleteConditionRow(BuilderPage* p, int32_t row);

// ---- Drop-downs ----
void ActivateRegion(BuilderPage* p, const BuilderHitRegion& region);
void OpenDropdown(BuilderPage* p, BuilderHitKind kind, int32_t index, const RectF& anchor,
                  const std::vector<std::wstring>& items, int32_t selected);
void CloseDropdown(BuilderPage* p);
void CommitDropdownChoice(BuilderPage* p, int32_t item);
// The list item under a client point, -1 outside the list or past its end.
int32_t DropdownItemAt(const BuilderPage& p, float x, float y);

// ---- Text fields ----
// The model text a field edits, or null (a region of a deleted row, a
// FileType or ModTime value box).
std::wstring* FieldText(BuilderPage* p, BuilderHitKind kind, int32_t row);
void FocusTextField(BuilderPage* p, const BuilderHitRegion& region, float x);
void ClearFocus(BuilderPage* p);
void InsertFieldText(BuilderPage* p, const std::wstring& text);
void FieldKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift);
// The character boundary nearest to an x offset from the text's start.
int32_t NearestBoundary(const std::wstring& text, float offset, const FontSpec& font, TextMeasure* m);

// ---- The preview editor ----
void PlacePreviewCaretAt(BuilderPage* p, float x, float y);
void PressPreview(BuilderPage* p, float x, float y);
void InsertPreviewText(BuilderPage* p, const std::wstring& text);
void PreviewKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift);
void PastePreviewText(BuilderPage* p);
void CopyPreviewSelection(BuilderPage* p, bool cut);
void DeletePreviewSelection(BuilderPage* p);
void JoinPreviewLines(BuilderPage* p);
void EnsurePreviewCaretVisible(BuilderPage* p);
bool PreviewHasSelection(const SqlBuilderState& s);

// ---- Routing (client coordinates) ----
void PagePress(BuilderPage* p, float x, float y);
void PageRelease(BuilderPage* p, float x, float y);
// true when the page wants a repaint.
bool PageMove(BuilderPage* p, float x, float y);
void PageWheel(BuilderPage* p, float x, float y, float notches);
void PageKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift);
void PageChar(BuilderPage* p, wchar_t c);
// An input method's result string.
void PageImeResult(BuilderPage* p, const std::wstring& text);
// Timer tick: flips the caret; true when something focused shows a caret.
bool PageCaretTick(BuilderPage* p);
// The window area a caret flip changes: the focused field, or the caret's
// line within the preview box when the preview has the focus; empty when
// nothing shows a caret or the caret's line is scrolled out of the box.
RectF CaretArea(const BuilderPage* p);

}  // namespace querysmith

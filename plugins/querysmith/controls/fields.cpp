// Single-line text fields: focus, the character filter, keys, and the
// nearest character boundary shared with the preview.
#include <algorithm>

#include "plugins/querysmith/controls/controls.h"

namespace querysmith {

namespace {

// PageMove builds the same font by hand for dragging; the two must stay equal or the caret lands
// at different places on press and on drag.
const FontSpec UiFont(const BuilderPage& p) { return FontSpec{12 * p.layout.scale, false, false}; }

const SqlCondition* RowOf(BuilderPage* p, int32_t row) {
  auto& rows = p->S().conditions;
  return row >= 0 && row < static_cast<int32_t>(rows.size()) ? &rows[row] : nullptr;
}

// What a field lets in while typing or pasting. It checks single characters, not whether the
// finished text is a proper number or date.
enum class Filter { kAny, kDigits, kDate };

Filter FilterOf(BuilderPage* p, BuilderHitKind kind, int32_t row) {
  // Tested before the row lookup because the limit field belongs to no row and would otherwise end
  // up as kAny.
  if (kind == kLimitField) return Filter::kDigits;
  const SqlCondition* r = RowOf(p, row);
  if (!r) return Filter::kAny;
  // The same box takes different text depending on the row's field: a size has digits in both
  // boxes, a modification time has dates in its second and third.
  if (r->field == kFieldSize && (kind == kValueBox || kind == kValue2Field)) return Filter::kDigits;
  if ((r->field == kFieldScore || r->field == kFieldFileNumber) && kind == kValueBox) return Filter::kDigits;
  if (r->field == kFieldModTime && (kind == kValue2Field || kind == kValue3Field)) return Filter::kDate;
  return Filter::kAny;
}

bool Accepts(Filter f, wchar_t c) {
  // Line breaks are refused under each filter, which keeps a field to one line even when several
  // are pasted.
  if (c == L'\r' || c == L'\n') return false;
  if (f == Filter::kDigits) return c >= L'0' && c <= L'9';
  if (f == Filter::kDate) return (c >= L'0' && c <= L'9') || c == L'-';
  return true;
}

// Gives the selection as an ordered range. An anchor below 0 means no selection, and both ends are
// then the caret.
void SelectionOf(const BuilderUiState& ui, int32_t* a, int32_t* b) {
  *a = ui.fieldAnchor < 0 ? ui.fieldCaret : std::min(ui.fieldCaret, ui.fieldAnchor);
  *b = ui.fieldAnchor < 0 ? ui.fieldCaret : std::max(ui.fieldCaret, ui.fieldAnchor);
}

}  // namespace

// With boundaries at 0, 8 and 16, an offset of 11 lies 3 past the first character and 5 before the
// second, so the result is 1. A tie goes to the left, and an offset past the end gives the text's
// length.
int32_t NearestBoundary(const std::wstring& text, float offset, const FontSpec& font, TextMeasure* m) {
  if (offset <= 0 || text.empty()) return 0;
  float prev = 0;
  for (size_t k = 1; k <= text.size(); ++k) {
    // Measures the whole prefix instead of adding up single characters, so the boundary agrees
    // with XOf, which measures prefixes too.
    const float x = m->Width(text.substr(0, k), font);
    if (offset < x) return offset - prev <= x - offset ? static_cast<int32_t>(k - 1) : static_cast<int32_t>(k);
    prev = x;
  }
  return static_cast<int32_t>(text.size());
}

// Null means that this kind and row have no editable text; callers use that as the test for a text
// field. The pointer goes into the model and goes stale when condition rows are added or erased.
std::wstring* FieldText(BuilderPage* p, BuilderHitKind kind, int32_t row) {
  SqlBuilderState& s = p->S();
  if (kind == kHavingField) return &s.having;
  if (kind == kLimitField) return &s.limit;
  if (row < 0 || row >= static_cast<int32_t>(s.conditions.size())) return nullptr;
  SqlCondition& r = s.conditions[row];
  // For these two fields the value box is a drop-down, so it has no text to edit.
  if (kind == kValueBox) return r.field == kFieldFileType || r.field == kFieldModTime ? nullptr : &r.value;
  if (kind == kValue2Field) return &r.value2;
  if (kind == kValue3Field) return &r.value3;
  return nullptr;
}

// Leaves the repaint to the caller.
void ClearFocus(BuilderPage* p) {
  p->ui.focusedFieldKind = kHitNone;
  p->ui.focusedRow = -1;
  p->ui.fieldAnchor = -1;
  p->ui.previewFocused = false;
}

void FocusTextField(BuilderPage* p, const BuilderHitRegion& region, float x) {
  BuilderUiState& ui = p->ui;
  const bool had = ui.focusedFieldKind == region.kind && ui.focusedRow == region.index;
  // A second press in the same field keeps the scroll, since the offset computed below depends on
  // it.
  if (!had) ui.fieldScroll = 0;
  ui.focusedFieldKind = region.kind;
  ui.focusedRow = region.index;
  ui.previewFocused = false;
  ui.fieldAnchor = -1;
  ui.caretPhase = true;
  const std::wstring* text = FieldText(p, region.kind, region.index);
  // Turns the pointer's x into a distance from the start of the text. With the field at x 100,
  // scale 1 and no scroll, a press at 150 gives 150 - 100 - 8 = 42.
  const float offset = x - region.rect.x - 8 * p->layout.scale + ui.fieldScroll;
  ui.fieldCaret = text ? NearestBoundary(*text, offset, UiFont(*p), p->measure) : 0;
}

void InsertFieldText(BuilderPage* p, const std::wstring& t) {
  BuilderUiState& ui = p->ui;
  std::wstring* text = FieldText(p, ui.focusedFieldKind, ui.focusedRow);
  if (!text) return;
  const Filter f = FilterOf(p, ui.focusedFieldKind, ui.focusedRow);
  std::wstring accepted;
  for (wchar_t c : t)
    if (Accepts(f, c)) accepted += c;
  if (accepted.empty() && t.size() != 1) return;
  int32_t a, b;
  SelectionOf(ui, &a, &b);
  // The text may have become shorter since the caret was set. A range of 2 to 9 in a text of 5
  // characters becomes 2 to 5, and clamping b from a keeps the length from going negative.
  a = std::clamp<int32_t>(a, 0, static_cast<int32_t>(text->size()));
  b = std::clamp<int32_t>(b, a, static_cast<int32_t>(text->size()));
  text->replace(static_cast<size_t>(a), static_cast<size_t>(b - a), accepted);
  ui.fieldCaret = a + static_cast<int32_t>(accepted.size());
  ui.fieldAnchor = -1;
  RegenerateSql(p->builder);
}

void FieldKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift) {
  BuilderUiState& ui = p->ui;
  std::wstring* text = FieldText(p, ui.focusedFieldKind, ui.focusedRow);
  if (!text) return;
  const int32_t len = static_cast<int32_t>(text->size());
  // Brings the caret and anchor back inside the text before the range is taken, because erase and
  // substr below throw on a start past the end.
  ui.fieldCaret = std::clamp(ui.fieldCaret, 0, len);
  if (ui.fieldAnchor > len) ui.fieldAnchor = len;
  int32_t a, b;
  SelectionOf(ui, &a, &b);
  const bool selection = a != b;
  // Uses the a and b taken above, so it must run before anything else changes the text. The caller
  // regenerates the SQL.
  auto removeSelection = [&] {
    text->erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    ui.fieldCaret = a;
    ui.fieldAnchor = -1;
  };
  // With Shift, the first move pins the anchor where the caret stood and later moves keep it:
  // Shift+Right from 3 gives anchor 3 and caret 4. Without Shift the selection ends.
  auto anchorFor = [&](int32_t before) {
    if (!shift)
      ui.fieldAnchor = -1;
    else if (ui.fieldAnchor < 0)
      ui.fieldAnchor = before;
  };
  // Ctrl with a key not listed here falls through to the plain keys, so Ctrl+Left moves one
  // character.
  if (ctrl) {
    switch (key) {
      case 'A':
        ui.fieldAnchor = 0;
        ui.fieldCaret = len;
        RepaintPage(p);
        return;
      case 'C':
        if (selection) PutSelectionOnClipboard(p, text->substr(a, b - a));
        return;
      case 'X':
        // The text goes only after the clipboard has taken it.
        if (!selection || !PutSelectionOnClipboard(p, text->substr(a, b - a))) return;
        removeSelection();
        RegenerateSql(p->builder);
        return;
      case 'V': {
        std::wstring clip;
        if (!p->host || !p->host->ReadClipboard(&clip)) return;
        ui.fieldAnchor = -1;
        InsertFieldText(p, clip);
        return;
      }
      default: break;
    }
  }
  const int32_t before = ui.fieldCaret;
  switch (key) {
    case kKeyLeft:
    case kKeyRight:
      if (selection && !shift)
        ui.fieldCaret = key == kKeyLeft ? std::max(a - 1, 0) : std::min(b + 1, len);
      else
        ui.fieldCaret = std::clamp(ui.fieldCaret + (key == kKeyLeft ? -1 : 1), 0, len);
      anchorFor(before);
      ui.caretPhase = true;
      RepaintPage(p);
      return;
    case kKeyHome:
    case kKeyEnd:
      ui.fieldCaret = key == kKeyHome ? 0 : len;
      anchorFor(before);
      RepaintPage(p);
      return;
    case kKeyBack:
      if (selection) {
        removeSelection();
      } else {
        // Nothing to delete at the start; returning here also spares the SQL from being rebuilt.
        if (ui.fieldCaret == 0) return;
        text->erase(static_cast<size_t>(ui.fieldCaret - 1), 1);
        --ui.fieldCaret;
        ui.fieldAnchor = -1;
      }
      RegenerateSql(p->builder);
      return;
    case kKeyDelete:
      if (selection) {
        removeSelection();
      } else {
        if (ui.fieldCaret >= len) return;
        text->erase(static_cast<size_t>(ui.fieldCaret), 1);
        ui.fieldAnchor = -1;
      }
      RegenerateSql(p->builder);
      return;
    default: return;
  }
}

}  // namespace querysmith

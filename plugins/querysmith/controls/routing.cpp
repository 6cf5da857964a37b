// Mouse, wheel, keys and characters of the builder page, routed to its
// controls. Capture, cursors and timers are the window's; this is the rest.
#include <algorithm>

#include "plugins/querysmith/controls/controls.h"

namespace querysmith {

namespace {

// Gives -1 when the region belongs to no row. The kind checks need the field because a value box
// is a list for some fields and text for others.
int32_t FieldOf(BuilderPage* p, int32_t row) {
  auto& rows = p->S().conditions;
  return row >= 0 && row < static_cast<int32_t>(rows.size()) ? rows[row].field : -1;
}

// The kind alone does not tell: a focused value box has no text when its row's field uses a list,
// or when the row is gone.
bool TextFieldFocused(BuilderPage* p) {
  return p->ui.focusedFieldKind != kHitNone && FieldText(p, p->ui.focusedFieldKind, p->ui.focusedRow);
}

}  // namespace

void PagePress(BuilderPage* p, float x, float y) {
  BuilderUiState& ui = p->ui;
  // An open list takes the press whole. One outside it closes the list and does not reach the
  // control underneath.
  if (ui.dropdownOpen) {
    if (ui.dropdownRect.Contains(x, y))
      CommitDropdownChoice(p, DropdownItemAt(*p, x, y));
    else
      CloseDropdown(p);
    return;
  }
  const BuilderHitRegion* hit = p->layout.HitTest(x, y);
  if (!hit) {
    if (ui.focusedFieldKind != kHitNone || ui.previewFocused) {
      ClearFocus(p);
      RepaintPage(p);
    }
    return;
  }
  const BuilderHitRegion r = *hit;  // the list is rebuilt by what follows
  SqlBuilderState& s = p->S();
  const int32_t field = FieldOf(p, r.index);
  // A drop-down is only noted here and opens on release. The text focus stays meanwhile, which is
  // why CommitDropdownChoice has to deal with a field that is still focused.
  if (IsDropdownKind(r.kind, field)) {
    ui.pressedKind = r.kind;
    ui.pressedIndex = r.index;
    return;
  }
  if (IsTextFieldKind(r.kind, field)) {
    FocusTextField(p, r, x);
    ui.fieldDragging = true;
    RepaintPage(p);
    return;
  }
  switch (r.kind) {
    case kColumnCheck:
      if (r.sub >= 0 && r.sub < kColumnCount) s.columns[r.sub] = !s.columns[r.sub];
      RegenerateSql(p->builder);
      return;
    case kAggregateChip:
      // Chip 0 cannot be toggled here; the test starts at 1.
      if (r.sub > 0 && r.sub < kAggregateCount) s.aggregates[r.sub] = !s.aggregates[r.sub];
      RegenerateSql(p->builder);
      return;
    case kSubfolderCheck:
      if (r.index >= 0 && r.index < static_cast<int32_t>(s.conditions.size()))
        s.conditions[r.index].includeSubfolders = !s.conditions[r.index].includeSubfolders;
      RegenerateSql(p->builder);
      return;
    case kHideSystemCheck:
      s.hideSystemHidden = !s.hideSystemHidden;
      RegenerateSql(p->builder);
      return;
    // Rows are deleted and added on the press itself, with nothing left to do on release.
    case kDeleteRowButton: DeleteConditionRow(p, r.index); return;
    case kAddConditionButton: AddConditionRowOnPage(p); return;
    case kPreviewBox:
      PressPreview(p, x, y);
      ui.previewDragging = true;
      RepaintPage(p);
      return;
    default:
      // Remaining kinds, such as the run, copy and close buttons, are remembered for PageRelease.
      ui.pressedKind = r.kind;
      ui.pressedIndex = r.index;
      return;
  }
}

void PageRelease(BuilderPage* p, float x, float y) {
  BuilderUiState& ui = p->ui;
  // Taken out and cleared before any action runs, so the press and both drags are over whichever
  // way this returns.
  const BuilderHitKind kind = ui.pressedKind;
  const int32_t index = ui.pressedIndex;
  ui.pressedKind = kHitNone;
  ui.pressedIndex = -1;
  ui.previewDragging = false;
  ui.fieldDragging = false;
  switch (kind) {
    case kCloseButton:
      if (p->host) p->host->CloseWindow();
      return;
    case kRunButton: RunSqlInHost(p->builder); return;
    case kCopyButton: CopySqlToClipboard(p->builder); return;
    default: break;
  }
  if (IsDropdownKind(kind, FieldOf(p, index))) {
    // Looked up again by kind and index, since the layout may have been rebuilt since the press.
    const BuilderHitRegion* r = p->layout.Find(kind, index);
    // Sliding off the control before letting go cancels the opening.
    if (r && p->layout.WindowRect(*r).Contains(x, y)) {
      // A copy, so that the region handed on does not point into the layout's own list.
      const BuilderHitRegion copy = *r;
      ActivateRegion(p, copy);
    }
  }
  RepaintPage(p);
}

// Returns whether something changed that needs painting; it does not repaint by itself.
bool PageMove(BuilderPage* p, float x, float y) {
  BuilderUiState& ui = p->ui;
  if (ui.dropdownOpen) {
    const int32_t hot = DropdownItemAt(*p, x, y);
    // Moving within one item changes nothing to show.
    if (hot == ui.dropdownHot) return false;
    ui.dropdownHot = hot;
    return true;
  }
  if (ui.previewDragging) {
    PreviewState& e = p->S().preview;
    const bool had = e.selecting;
    const int32_t al = e.anchorLine, ac = e.anchorCol;
    // Only the caret follows the pointer. The anchor set by PressPreview stays, and the text
    // between the two is the selection.
    PlacePreviewCaretAt(p, x, y);
    e.selecting = had;
    e.anchorLine = al;
    e.anchorCol = ac;
    return true;
  }
  if (ui.fieldDragging && TextFieldFocused(p)) {
    const BuilderHitRegion* r = p->layout.Find(ui.focusedFieldKind, ui.focusedRow);
    if (r) {
      const RectF w = p->layout.WindowRect(*r);
      ui.fieldCaret = NearestBoundary(*FieldText(p, ui.focusedFieldKind, ui.focusedRow),
                                      x - w.x - 8 * p->layout.scale + ui.fieldScroll,
                                      FontSpec{12 * p->layout.scale, false, false}, p->measure);
    }
    return true;
  }
  const BuilderHitRegion* hit = p->layout.HitTest(x, y);
  const BuilderHitKind kind = hit ? hit->kind : kHitNone;
  const int32_t index = hit ? hit->index : -1;
  if (kind == ui.hoverKind && index == ui.hoverIndex) return false;
  ui.hoverKind = kind;
  ui.hoverIndex = index;
  return true;
}

void PageWheel(BuilderPage* p, float x, float y, float notches) {
  // The list was placed against its control's position at opening, so the form must not scroll
  // away beneath it.
  if (p->ui.dropdownOpen) return;
  BuilderLayout& l = p->layout;
  if (l.previewBox.Contains(x, y)) {
    float& sy = p->S().preview.scrollY;
    // Positive notches go toward the top, three lines each.
    sy = std::max(0.0f, sy - l.scale * kPreviewLineHeight * notches * 3);
  } else if (l.formPane.Contains(x, y)) {
    // From a scroll of 30 at scale 1, one notch up gives -18, which is held at 0.
    l.formScroll = std::clamp(l.formScroll - notches * 48 * l.scale, 0.0f, l.formMaxScroll);
  } else {
    return;
  }
  RepaintPage(p);
}

void PageKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift) {
  BuilderUiState& ui = p->ui;
  if (ui.dropdownOpen) {
    const int32_t n = static_cast<int32_t>(ui.dropdownItems.size());
    switch (key) {
      case kKeyUp:
        // Wraps around: Up from the first item, or from no highlight, goes to the last; Down from
        // the last goes to the first.
        if (n) ui.dropdownHot = ui.dropdownHot <= 0 ? n - 1 : ui.dropdownHot - 1;
        RepaintPage(p);
        return;
      case kKeyDown:
        if (n) ui.dropdownHot = ui.dropdownHot < 0 || ui.dropdownHot >= n - 1 ? 0 : ui.dropdownHot + 1;
        RepaintPage(p);
        return;
      case kKeyReturn:
      // The highlight is -1 while the pointer is off the items, and the current choice is then
      // taken. If that is -1 too, the list just closes.
      case kKeyTab: CommitDropdownChoice(p, ui.dropdownHot >= 0 ? ui.dropdownHot : ui.dropdownSelected); return;
      case kKeyEscape: CloseDropdown(p); return;
      // Other keys are swallowed while the list is open, so they do not reach the field or preview
      // behind it.
      default: return;
    }
  }
  if (ui.previewFocused) {
    PreviewKeyDown(p, key, ctrl, shift);
    return;
  }
  if (TextFieldFocused(p)) {
    // Escape leaves a text field without undoing what was typed, since each edit already went into
    // the model.
    if (key == kKeyEscape) {
      ClearFocus(p);
      RepaintPage(p);
      return;
    }
    FieldKeyDown(p, key, ctrl, shift);
  }
}

void PageChar(BuilderPage* p, wchar_t c) {
  // The control characters of Ctrl+C, Ctrl+V and Ctrl+X, which the key handlers have already dealt
  // with.
  if (c == 3 || c == 22 || c == 24) return;
  if (p->ui.previewFocused) {
    // Enter makes a line break in the preview; in a text field it falls below 32 and is ignored,
    // as is Backspace, which is handled as a key.
    if (c == 13)
      InsertPreviewText(p, L"\n");
    else if (c >= 32 && c != 127)
      InsertPreviewText(p, std::wstring(1, c));
    return;
  }
  if (TextFieldFocused(p) && c >= 32 && c != 127) InsertFieldText(p, std::wstring(1, c));
}

// Composed text goes in as one insertion, and in a field it passes the same character filter as
// typing.
void PageImeResult(BuilderPage* p, const std::wstring& text) {
  if (p->ui.previewFocused)
    InsertPreviewText(p, text);
  else if (TextFieldFocused(p))
    InsertFieldText(p, text);
}

// The result tells whether a focus exists whose caret needs repainting; the phase flips either
// way.
bool PageCaretTick(BuilderPage* p) {
  p->ui.caretPhase = !p->ui.caretPhase;
  return p->ui.previewFocused || p->ui.focusedFieldKind != kHitNone;
}

RectF CaretArea(const BuilderPage* p) {
  if (p->ui.previewFocused) {
    const PreviewState& e = p->builder->state.preview;
    // Guards the lookup of a line the preview may no longer have.
    if (e.caretLine < 0 || e.caretLine >= static_cast<int32_t>(e.lines.size())) return RectF();
    const RectF band = PreviewLineRect(p->layout, e, static_cast<size_t>(e.caretLine));
    const RectF& box = p->layout.previewBox;
    // Cuts the caret's line to the box: a line half scrolled out gives just its visible part, and
    // one wholly outside gives an empty rectangle.
    const float top = std::max(band.y, box.y), bottom = std::min(band.Bottom(), box.Bottom());
    return bottom > top ? RectF{band.x, top, band.w, bottom - top} : RectF();
  }
  if (p->ui.focusedFieldKind == kHitNone) return RectF();
  const BuilderHitRegion* reg = p->layout.Find(p->ui.focusedFieldKind, p->ui.focusedRow);
  // The focused field may not be in the current layout, and then there is nothing to repaint.
  if (!reg) return RectF();
  const RectF r = p->layout.WindowRect(*reg);
  // Grows the area by 2 scaled units on each side: a field of 100 by 28 at scale 1 gives 104 by
  // 32.
  const float pad = 2 * p->layout.scale;
  return {r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
}

}  // namespace querysmith

// Drop-down boxes and their lists, and the form's rows added and deleted.
#include <algorithm>

#include "plugins/querysmith/controls/controls.h"

namespace querysmith {

namespace {

// In units before scaling. OpenDropdown sizes the list with it and DropdownItemAt divides by it,
// so both must use this one value or presses land on the wrong item.
constexpr float kItemHeight = 26;

// Null for an index outside the rows, such as the -1 of a control that belongs to no row. The
// pointer goes into the vector, so adding or erasing a row makes it stale.
SqlCondition* RowOf(BuilderPage* p, int32_t row) {
  auto& rows = p->S().conditions;
  return row >= 0 && row < static_cast<int32_t>(rows.size()) ? &rows[row] : nullptr;
}

}  // namespace

void Relayout(BuilderPage* p) {
  // Without a text measure or a host there is no size to lay out for, and the layout stays as it
  // was.
  if (!p->measure || !p->host) return;
  LayoutSqlBuilderPage(&p->S(), p->host->ClientWidth(), p->host->ClientHeight(), p->layout.scale, p->measure,
                       &p->layout);
}

namespace {

// After an operator change the focused field of a row may no longer be laid
// out: the focus goes to the row's first text field still shown, or away.
void RefocusRow(BuilderPage* p, int32_t row) {
  BuilderUiState& ui = p->ui;
  // The regions still describe the old operator until this call; the search below needs the new
  // ones.
  Relayout(p);
  const BuilderHitRegion* first = nullptr;
  for (const BuilderHitRegion& r : p->layout.regions) {
    if (r.index != row || (r.kind != kValueBox && r.kind != kValue2Field && r.kind != kValue3Field)) continue;
    // The focused field survived the change, so its caret, selection and scroll stay as they are.
    if (r.kind == ui.focusedFieldKind) return;
    // FieldText is null for a value box that works as a drop-down, so such a box is not picked as
    // the new focus.
    if (!first && FieldText(p, r.kind, row)) first = &r;
  }
  if (!first) {
    ClearFocus(p);
    return;
  }
  const std::wstring* text = FieldText(p, first->kind, row);
  // focusedRow needs no change: the caller comes here only when it already equals this row.
  ui.focusedFieldKind = first->kind;
  ui.fieldAnchor = -1;
  ui.fieldScroll = 0;
  ui.fieldCaret = static_cast<int32_t>(text->size());
}

}  // namespace

void RepaintPage(BuilderPage* p) {
  if (p->host) p->host->Repaint();
}

bool PutSelectionOnClipboard(BuilderPage* p, const std::wstring& text) {
  // True means the text is on the clipboard. Both cut commands delete their selection only on
  // true, so a busy clipboard costs the user no text.
  if (p->host && p->host->WriteClipboard(text)) return true;
  p->S().statusText = SgText("StatusCopyFailed", L"复制失败: 剪贴板正被占用, 请稍后再试");
  RepaintPage(p);
  return false;
}

void ResetPageInteraction(BuilderPage* p) {
  const float scale = p->layout.scale;
  p->ui = BuilderUiState();
  p->layout.formScroll = 0;
  p->layout.previewScrollX = 0;
  p->layout.scale = scale;
}

void AddConditionRowOnPage(BuilderPage* p) {
  // Comes first because the new row is built from the file type list.
  LoadFileTypeList(p->builder);
  p->S().conditions.push_back(NewConditionRow(p->S().fileTypes));
  Relayout(p);
  RegenerateSql(p->builder);
}

void DeleteConditionRow(BuilderPage* p, int32_t row) {
  auto& rows = p->S().conditions;
  if (row < 0 || row >= static_cast<int32_t>(rows.size())) return;
  rows.erase(rows.begin() + row);
  BuilderUiState& ui = p->ui;
  if (ui.focusedRow == row) {
    // Without this the focus would pass to the row that moves into the freed place.
    ui.focusedFieldKind = kHitNone;
    ui.focusedRow = -1;
  } else if (ui.focusedRow > row) {
    // The focused field keeps its text: its row moved up one place.
    --ui.focusedRow;
  }
  // Regions carry row indices, so they have to be rebuilt after the erase, or a later press would
  // act on the wrong row.
  Relayout(p);
  RegenerateSql(p->builder);
}

void OpenDropdown(BuilderPage* p, BuilderHitKind kind, int32_t index, const RectF& anchor,
                  const std::vector<std::wstring>& items, int32_t selected) {
  BuilderUiState& ui = p->ui;
  const float s = p->layout.scale;
  ui.dropdownOpen = true;
  ui.dropdownOwnerKind = kind;
  ui.dropdownOwnerIndex = index;
  ui.dropdownAnchor = anchor;
  ui.dropdownItems = items;
  // The highlight starts on the current choice; -1 means there is none.
  ui.dropdownSelected = ui.dropdownHot = selected;
  // At least as wide as the control, and wider if the longest item with its padding needs it.
  float w = anchor.w;
  for (const std::wstring& item : items)
    w = std::max(w, p->measure->Width(item, FontSpec{12 * s, false, false}) + 22 * s);
  // Five items at scale 1 give 5 * 26 + 8 = 138: the rows plus 4 units of padding above and below.
  const float h = static_cast<float>(items.size()) * kItemHeight * s + 8 * s;
  const float cw = p->host ? p->host->ClientWidth() : 0, ch = p->host ? p->host->ClientHeight() : 0;
  float x = anchor.x;
  if (x + w > cw - 4 * s) x = cw - 4 * s - w;
  float y = anchor.Bottom() + 2 * s;
  // Flips above the control when there is no room below. With a window 600 high, a control at y
  // 500 that is 28 high and a list of 138, 530 + 138 passes 596, so y becomes 500 - 138 - 2 = 360.
  if (y + h > ch - 4 * s) y = anchor.y - h - 2 * s;
  // A list too tall for either side starts at the top margin, even if it then covers its control.
  y = std::max(y, 4 * s);
  ui.dropdownRect = {x, y, w, h};
  RepaintPage(p);
}

void CloseDropdown(BuilderPage* p) {
  if (!p->ui.dropdownOpen) return;
  p->ui.dropdownOpen = false;
  p->ui.dropdownHot = -1;
  RepaintPage(p);
}

int32_t DropdownItemAt(const BuilderPage& p, float x, float y) {
  const BuilderUiState& ui = p.ui;
  if (!ui.dropdownOpen || !ui.dropdownRect.Contains(x, y)) return -1;
  const float s = p.layout.scale;
  const float rel = y - ui.dropdownRect.y - 4 * s;
  // Tested before the division because the cast truncates toward zero: -3 / 26 would become item 0
  // instead of the top padding.
  if (rel < 0) return -1;
  // At scale 1, a point 60 below the list's top gives (60 - 4) / 26 = 2.15, so item 2. The bottom
  // padding gives an index equal to the item count, which the next line turns into -1.
  const int32_t i = static_cast<int32_t>(rel / (kItemHeight * s));
  return i < static_cast<int32_t>(ui.dropdownItems.size()) ? i : -1;
}

void ActivateRegion(BuilderPage* p, const BuilderHitRegion& region) {
  SqlBuilderState& s = p->S();
  const SqlCondition* row = RowOf(p, region.index);
  // Loaded before DropdownItems reads the state, so that the list shows the file types just
  // loaded.
  if (region.kind == kValueBox && row && row->field == kFieldFileType) LoadFileTypeList(p->builder);
  std::vector<std::wstring> items;
  int32_t selected = -1;
  if (!DropdownItems(s, region.kind, region.index, &items, &selected)) return;
  OpenDropdown(p, region.kind, region.index, p->layout.WindowRect(region), items, selected);
}

void CommitDropdownChoice(BuilderPage* p, int32_t item) {
  BuilderUiState& ui = p->ui;
  const bool valid = item >= 0 && item < static_cast<int32_t>(ui.dropdownItems.size());
  const BuilderHitKind kind = ui.dropdownOwnerKind;
  const int32_t index = ui.dropdownOwnerIndex;
  // Closes even for an invalid item, so a press on the list's padding dismisses it without a
  // choice.
  CloseDropdown(p);
  if (!valid) return;
  SqlBuilderState& s = p->S();
  SqlCondition* row = RowOf(p, index);
  // The item's position is itself the stored value, so the order of a list's items must match the
  // values of its field. Choosing the current value again leaves the SQL alone, and with it any
  // edits typed into the preview.
  auto set = [&](int32_t* field) {
    if (*field == item) return;
    *field = item;
    RegenerateSql(p->builder);
  };
  // For the two direction lists, item 1 stands for true and item 0 for false.
  auto setBool = [&](bool* field) {
    if (*field == (item == 1)) return;
    *field = item == 1;
    RegenerateSql(p->builder);
  };
  switch (kind) {
    case kModeDropdown: set(&s.selectMode); Relayout(p); break;
    case kGroupDropdown: set(&s.groupBy); break;
    case kOrderDropdown: set(&s.orderBy); break;
    case kThenDropdown: set(&s.thenBy); break;
    case kOrderDirDropdown: setBool(&s.orderAsc); break;
    case kThenDirDropdown: setBool(&s.thenAsc); break;
    case kTemplateDropdown: ApplySqlTemplate(p->builder, item); break;
    case kJoinDropdown:
      if (row) set(&row->joinOr);
      break;
    case kOperatorDropdown:
      // Leaving early on the same operator also skips the refocus below.
      if (!row || row->op == item) break;
      set(&row->op);
      if (ui.focusedRow == index && ui.focusedFieldKind != kHitNone) RefocusRow(p, index);
      break;
    case kUnitDropdown:
      if (row) set(&row->unit);
      break;
    case kUnit2Dropdown:
      if (row) set(&row->unit2);
      break;
    case kFieldDropdown:
      if (!row || row->field == item) break;
      // The caret and selection belong to the old field's text, so the focus is dropped before the
      // row changes its field.
      if (ui.focusedRow == index && ui.focusedFieldKind != kHitNone) ClearFocus(p);
      ChangeConditionField(p->builder, index, item);
      Relayout(p);
      break;
    case kValueBox:
      if (!row) break;
      // A value box is a list for two fields: modification time stores the item's position as a
      // preset, file type stores the item's name. For other fields nothing happens here.
      if (row->field == kFieldModTime) {
        set(&row->preset);
      } else if (row->field == kFieldFileType && item < static_cast<int32_t>(s.fileTypes.size()) &&
                 row->value != s.fileTypes[item].name) {
        row->value = s.fileTypes[item].name;
        RegenerateSql(p->builder);
      }
      break;
    default: break;
  }
}

}  // namespace querysmith

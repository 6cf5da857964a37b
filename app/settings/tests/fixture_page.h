// The fixture page of the settings tests and the bench: one row of every
// kind (a note, a stacked note with a secondary button, a switch, buttons
// plain, drop-down and danger, the hot-key field, the text field, an entry
// of each table, a document, rule chips, tabs and the three position rows
// that share one id), on page id kFixturePage.
#pragma once
#include "app/settings/layout/layout.h"
#include "app/settings/shell/state.h"

constexpr int kFixturePage = 0;

// The fixture page's rows, in order, for tests that look rows up.
enum FixtureRow : int {
  kRowNote, kRowStackedNote, kRowSwitch, kRowButton, kRowDropdown, kRowDanger, kRowHotkey, kRowTextField,
  kRowCategory, kRowAlias, kRowFavorite, kRowDocument, kRowChips, kRowTabs, kRowPositions0, kRowPositions1,
  kRowPositions2, kFixtureRowCount
};
// Card and row index of a fixture row (card 0 holds the simple rows, card 1 the tables, card 2 the composites).
void FixtureRowAt(FixtureRow row, int* card, int* index);
const ZemSetRow& FixtureRowOf(FixtureRow row);
void FixturePageBuilder();
// Fills the three edit-box vectors the fixture's table rows use.
void FixtureFillEditBoxes();


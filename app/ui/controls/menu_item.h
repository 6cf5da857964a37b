// One item of a popup menu: every menu of the program is a list of these
// (the menu itself copies the list with its whole tree when shown).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemMenuItem {
  int32_t id = 0;            // posted to the owner; separators use 0
  std::wstring label;
  std::wstring keyText;      // right-aligned shortcut or note
  bool marked = false;       // current choice: check mark, keyboard start
  bool separator = false;
  bool header = false;       // caption row, not selectable
  bool accentText = false;
  bool danger = false;       // label and glyph in the skin's err colour (a destructive choice)
  bool disabled = false;
  int32_t glyph = 0;         // 1..16, 0 none
  bool editButton = false;   // posts id | 0x40000000
  bool deleteButton = false; // arms, then posts id | 0x20000000
  std::vector<ZemMenuItem> children;
  bool rightClickAction = false;  // right click posts id | 0x10000000

  bool Selectable() const { return !separator && !header && !disabled; }
};

// Posted to a menu's owner with the chosen id (and flag bits) in wParam.
constexpr unsigned kZemWmMenuCommand = 0x8000 + 1;  // WM_APP + 1
constexpr uint32_t kZemMenuRightClickBit = 0x10000000u;
constexpr uint32_t kZemMenuDeleteBit = 0x20000000u;
constexpr uint32_t kZemMenuEditBit = 0x40000000u;

// The settings commands: every control's command id carried out on the
// target search window or the program, the choice menus with their answers,
// the input dialogs' answers and the rule-chip commands, and the small texts
// the pages show for these settings. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/layout/model.h"
#include "app/ui/controls/menu_item.h"

struct HWND__;
typedef HWND__* HWND;

// Carries out id (0: the row's own id) with the target current.
void ZemSetCommand(const ZemSetRow* row, int32_t id);
// Flips a bool setting of the target, saves, and repaints the target when asked.
void ZemSetToggle(bool* setting, bool repaintTarget);

// The choice of the menu the window opened last (WM_APP+1); a choice no
// open menu offered does nothing.
void ZemSetMenuChoice(int32_t id);
// The command whose menu is open (0: none).
int32_t ZemSetOpenMenu();
// Answer of an input dialog: kind 1 rename, 2 creation keyword; null: cancelled.
void ZemSetInputAnswer(int32_t kind, const std::wstring* text);

// Renames profile i (from 1) to the entered text after the checks; false
// (and a warning notice) when a check refuses it.
bool ZemRenameProfileCommit(int profile, const std::wstring& entered);

// The About page's version text, in the order of its lines.
std::wstring ZemAboutVersionText();

// Rule chips: a click, the context menu, deleting the context chip (or the
// whole selection it belongs to, asked first) and deleting a set of chips.
struct ZemChipRef;
void ZemRuleChipClick(const ZemSetRow& row, int32_t id);
void ZemRuleChipContextMenu(ZemPoint client);
void ZemDeleteSelectedChips();
void ZemDeleteRuleChips(const std::vector<ZemChipRef>& chips);

// Where questions are asked (ZemShowAskDialog unless a test answers them).
using ZemSetAsk = int (*)(HWND owner, const std::wstring& title, const std::wstring& message,
                          const std::string& buttonsJson);
void ZemSetAskForTests(ZemSetAsk ask);

// Texts.
std::wstring ZemHomophoneModeText(int mode);
std::wstring ZemReadLimitText(int megabytes);
std::wstring ZemOpenScoreText(int bonus);
int ZemSortPresetIndex();
std::wstring ZemSetNormalizeExtensions(const std::wstring& text);

struct ZemSortPreset {
  const wchar_t* key;
  const char* field;
  bool ascending;
};
const ZemSortPreset* ZemSortPresets();  // seven
constexpr int kZemSortPresetCount = 7;

// A menu of fixed choices: ids base + i, item `current` checked.
std::vector<ZemMenuItem> ZemSetDropdown(int32_t base, const std::vector<std::wstring>& texts, int current);

// Where menus are shown (ZemShowPopupMenu unless a test records them).
using ZemSetMenuShow = int (*)(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width);
void ZemSetMenuShowForTests(ZemSetMenuShow show);

// The command dispatcher: every popup-menu choice of a search window reaches
// ZemCommand with its item id, and the id's range decides the action. Most
// ranges are carried out by the menus' own areas (the frame's menus, the
// views); the dispatcher keeps the ranges' order and runs the rest.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/links/rename.h"  // ZemRenameBoxCommand: the rename box's edit commands

struct HWND__;
typedef HWND__* HWND;
struct ZemPluginHandle;

// Flag bits that travel with some ids: copy instead of run (history), delete
// and edit (search modes).
constexpr uint32_t kZemCmdCopyFlag = 0x10000000u;
constexpr uint32_t kZemCmdDeleteFlag = 0x20000000u;
constexpr uint32_t kZemCmdEditFlag = 0x40000000u;

// Who carries out a range.
enum class ZemCommandArea {
  kNone, kFrame, kViews, kSearchBoxEdit, kRenameEdit, kFocusedEdit, kWindow, kPlugin, kLinkTarget, kGuide,
  kSettings, kUpdate, kProfile
};
struct ZemCommandRange {
  int32_t first, last;
  uint32_t flags;  // the flag bits removed before the range is tested
  ZemCommandArea area;
};
// The ranges in the order they are tested (the first holding the id decides).
const std::vector<ZemCommandRange>& ZemCommandRanges();
// The range an id falls in, or null.
const ZemCommandRange* ZemCommandRangeOf(int32_t id);

// Runs the command on the current window; the current window is repainted
// afterwards and the record current on entry is current again (when alive).
void ZemCommand(int id);

// The status line's texts (status_texts.cpp): the result count, and the
// text of a window's finished search.
struct ZemSearchWindow;
void ZemStatusCountText(int count);
std::wstring ZemStatusSearchText(ZemSearchWindow* w);

// One plug-in item of the last file-context or search-box menu (ids 10000+).
struct ZemPluginMenuEntry {
  std::wstring pluginId;
  std::string commandId;
  uint64_t windowToken = 0;
  std::vector<uint32_t> fileIds;
  int32_t flags = 0;
};
// Filled by the menus that show plug-in items.
std::vector<ZemPluginMenuEntry>& ZemPluginMenuEntries();

// A plug-in's command runs through the host's ZemPluginCommandTarget
// (app/pluginhost/contrib.h); a link's window choice through links'
// ZemUrlTargetChosen (app/shell/links_wiring.h).
// The first-run guide.
void ZemGuideStart();

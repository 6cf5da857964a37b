// What the window frame asks of its neighbours: the search box and the
// dialogs through their own headers; the plug-in host's status items and
// sidebar groups and a few entry points of the preview, settings and shell
// by their own names. The program links the owners'; tests link a fake. UI
// thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/shell/bridge/bridge.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/views/frame/sidebar_group.h"
#include "app/ui/render/render_ops.h"

// Declared by the controls (app/ui/controls/menu_item.h, edit_box.h).
struct ZemMenuItem;
struct ZemEditBox;
struct HWND__;
typedef HWND__* HWND;


// ---- Shell integration: the feedback form's facts ----
std::wstring ZemOsNameText();
std::wstring ZemFileVersionText();
// Plug-in tagMenu items for capsule i (ids from 10000).
void ZemCapsuleTagMenuItems(int index, std::vector<ZemMenuItem>* items);

// ---- Plug-in host ----
constexpr uint32_t kZemCapStatusBar = 0x20;
bool ZemPluginCapabilityEnabled(uint32_t bits);
struct ZemStatusItem {
  std::wstring id, text, tip;
  int32_t order = 0;
  std::wstring plugin;
};
// Number of entries in the program-wide ordered list of status items.
int ZemPluginStatusItemCount();
bool ZemPluginStatusItemAt(int index, ZemStatusItem* out);
void ZemPluginStatusItemClick(int index, uint64_t windowToken);
void ZemPluginStatusItemMove(int from, int to);

int ZemPluginSidebarGroupCount();
// The record stays valid until the groups change.
bool ZemPluginSidebarGroupAt(int group, int* plugin, const ZemSidebarGroup** out);
bool ZemPluginSidebarGroupDroppable(int group);
void ZemPluginSidebarItemClick(int group, int item, uint64_t windowToken);
std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int group, int item, uint64_t windowToken);
// Key of the group in the saved order and collapsed lists; empty for a bad index.
std::wstring ZemSidebarGroupKey(int group);
// The flat group index shown at a display position, -1 out of range.
int ZemSidebarGroupOrderAt(int position);
void ZemSidebarMoveGroup(int fromPosition, int toPosition);
void ZemSidebarToggleCollapsed(int group);
bool ZemPluginInfoAt(int plugin, std::wstring* id, std::wstring* name);
void ZemMarketWindowOpen(const std::wstring& pluginId);
uint64_t ZemCurrentWindowToken();
// Plug-in search modes: the j-th as its key ("p:<plug-in>:<n>"), name and hint.
int ZemPluginModeCount();
bool ZemPluginModeEntry(int j, std::wstring* key, std::wstring* name, std::wstring* hint);

// ---- Result list, preview, settings, shell ----
int32_t ZemSelectedCount();
int ZemRowAtPoint(int x, int y);
void ZemHoverTrailAdd(int row, bool inList);
void ZemSetView(int view);
void ZemPreviewToggle();
void ZemSettingsOpen(int page);
std::wstring ZemHotkeyText(int modifiers, int virtualKey);
bool ZemRenameActive();
// The rename box's rectangle (left, top, right, bottom); false when none.
bool ZemRenameBoxRect(float* rect);
void ZemToggleProfileWindow(int profile);

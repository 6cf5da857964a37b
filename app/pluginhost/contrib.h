// What plug-ins add to the program's views: menu items and the pending
// commands behind them, search modes, input interception, hosted-tag
// requests, status items, sidebar groups, drops, the open and preview offers
// and event delivery. Every entry point looks only at active plug-ins, in
// registry order, and calls their exports with no lock held. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/links/file_drag.h"  // ZemDropPayload
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/searchbox/box/box_routes.h"
#include "app/views/frame/frame_routes.h"
#include "app/ui/controls/menu_item.h"

// ---- Menus ----
constexpr int32_t kZemPluginMenuFirstId = 10000;
constexpr size_t kZemPluginMenuMaxEntries = 200;
// A reply offered this buffer (or more) that still does not fit is dropped.
constexpr int32_t kZemPluginMenuReplyLimit = 1048576;

// What the host asks of the program above it, installed at start (an empty
// slot does nothing): after a menu with plug-in items is built, the command
// dispatcher takes its copy of the pending table; a new search window for a
// profile (the windows extension).
struct ZemPluginHostRoutes {
  void (*pendingMenuBuilt)() = nullptr;
  void (*newWindow)(int32_t profile) = nullptr;
};
void ZemSetPluginHostRoutes(const ZemPluginHostRoutes& routes);
const ZemPluginHostRoutes& ZemPluginHostRoutesInstalled();

struct ZemPluginPendingCommand {
  std::wstring pluginId;
  std::string command;  // UTF-8
  uint64_t windowToken = 0;
  std::vector<uint32_t> fileIds;
  int32_t targetKind = 0;  // 0 none, 1 file, 2 folder, 3 drive
};
// The table behind menu ids 10000 + position; it describes the last plug-in
// menu shown.
std::vector<ZemPluginPendingCommand>& ZemPluginPending();

// A plug-in's BuildMenu reply, asked again with a larger buffer while it does
// not fit; false for no export, an answer below 1, or no fit within 1 MiB.
bool ZemPluginBuildMenu(ZemPlugin_BuildMenu_Fn fn, ZemPluginHandle* handle, const char* place, uint64_t token,
                        const uint32_t* fileIds, int32_t count, const char* text, std::string* reply);
struct ZemPluginCollectedItem {
  int32_t plugin = -1;
  std::wstring command, label;
  int32_t order = 0;
};
bool ZemPluginMenuItemMatches(const ZemPluginMenuItem& item, const std::vector<uint32_t>& fileIds, bool folder,
                              bool drive);
// The file-context (boxMenu false) or search-box items of every plug-in.
void ZemPluginMenuItems(std::vector<ZemMenuItem>* menu, const std::vector<uint32_t>& fileIds, bool folder,
                        bool drive, bool boxMenu, uint64_t token, const std::wstring& text);
// The result list's menu: the pending table emptied, the current window's token.
void ZemPluginFileMenu(std::vector<ZemMenuItem>* menu, const std::vector<uint32_t>& fileIds, bool folder, bool drive);
void ZemPluginSidebarItemMenu(std::vector<ZemMenuItem>* menu, int32_t group, int32_t item, uint64_t token);
std::string ZemPluginTagJson(const ZemPluginTagTexts& tag);
void ZemPluginTagMenu(std::vector<ZemMenuItem>* menu, const ZemPluginTagTexts& tag);
bool ZemAnyPluginHasCaps(uint32_t caps);
void ZemPluginMenuAppend(std::vector<ZemMenuItem>* menu, std::vector<ZemPluginCollectedItem> items, uint64_t token,
                         const std::vector<uint32_t>& fileIds, int32_t targetKind);
// A chosen menu id 10000 to 10199: OnCommand of its plug-in when still active.
void ZemPluginMenuChosen(int32_t id);
// The result list's batch rename: OnCommand(handle, "batchRename", token, ids
// or null, count, 1) of the first active plug-in that declares batchRename and
// exports OnCommand; false when there is none.
bool ZemPluginRunBatchRename(uint64_t token, const std::vector<uint32_t>& fileIds);

// ---- Search modes ----
// ZemPluginModeRef is the search box's (app/searchbox/box/box_routes.h).
// Modes plug-ins add at run time (never saved): indexes from 10000.
struct ZemAddedPluginMode {
  std::wstring owner;
  int32_t index = 0;
  ZemPluginMode mode;
};
std::vector<ZemAddedPluginMode>& ZemAddedPluginModes();
// Drops the modes whose plug-in is no longer in the registry; their
// capsules lose the mode.
void ZemAddedModesPrune();
int ZemPluginModeCount();
bool ZemPluginModeAt(int32_t flat, ZemPluginModeRef* out);
bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemPluginMode* out);
// The search box's form of a mode (id "p:<plug-in>:<n>"), and what the box
// asks of the host (app/pluginhost/views_bridge_shell.cpp).
bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out);
bool ZemPluginPanelHasKeyboard();
bool ZemPluginsHaveSearchBoxMenu();
void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t windowToken, const std::wstring& boxText);
void ZemPluginSearchMode(const ZemPluginModeRef& ref, uint64_t token, const std::wstring& text);

// ---- Input interception and hosted tags ----
// While a plug-in's link runs (depth above 0) nobody is asked.
void ZemPluginLinkDepthRaise();
void ZemPluginLinkDepthLower();
bool ZemPluginInputIntercept(const std::wstring& text);
ZemPluginRecord* ZemPluginFindById(const std::wstring& id);
bool ZemPluginTagRequest(const std::wstring& pluginId, const std::string& request, std::string* reply);

// ---- Status items ----
std::wstring ZemPluginStatusKey(const ZemPluginRecord& record, const ZemPluginStatusItem& item);
std::vector<std::wstring> ZemPluginStatusOrder();
bool ZemPluginStatusItemAt(int32_t position, ZemPluginStatusItem* out);
void ZemPluginStatusClick(int32_t position, uint64_t token);
void ZemPluginStatusMove(int32_t from, int32_t to);
void ZemPluginStatusOrderLoad(const std::wstring& text);
std::wstring ZemPluginStatusOrderText();

// ---- Sidebar groups ----
int32_t ZemPluginSidebarGroupCount();
bool ZemPluginSidebarGroupAt(int32_t flat, int32_t* plugin, const ZemSidebarGroup** out);
bool ZemPluginSidebarGroupDroppable(int32_t flat);
std::vector<std::wstring> ZemSidebarGroupKeys();
std::wstring ZemSidebarGroupKey(int32_t flat);
std::vector<int32_t> ZemSidebarDisplayOrder();
int32_t ZemSidebarGroupOrderAt(int32_t position);
void ZemSidebarGroupMove(int32_t from, int32_t to);
void ZemSidebarGroupToggle(int32_t flat);
void ZemPluginSidebarItemClick(int32_t flat, int32_t item, uint64_t token);
void ZemSidebarIconFilesResolve(const std::wstring& folder, std::vector<ZemSidebarGroup>* groups);
// {"文件":[...],"文本":"...","标签":{...}}; tagJson empty for {}.
std::string ZemPluginDropJson(const ZemDropPayload& payload, const std::string& tagJson);
void ZemPluginDropOnSidebar(int32_t flat, int32_t item, const ZemDropPayload& payload, uint64_t token);

// ---- Offers and events ----
bool ZemPluginOpenRequest(const std::wstring& path, int32_t fileId);
bool ZemPluginPreviewRequest(int32_t fileId, int32_t request, uint64_t token);
bool ZemPluginPreviewAvailable();
// Event 2 to the subscribers (a mask test first).
void ZemPluginNotifyCurrent();
struct ZemPluginEventTarget {
  ZemPluginHandle* handle;
  ZemPlugin_OnEvent_Fn fn;
};
void ZemPluginEventTargets(int32_t event, std::vector<ZemPluginEventTarget>* out);
// Closes every panel whose owner is no longer an active preview-panel plug-in.
void ZemPluginPanelSweep();

// ---- What the window frame asks of the host (views_bridge_shell.cpp,
// capsule_menu_shell.cpp), in the frame's records ----
bool ZemPluginCapabilityEnabled(uint32_t bits);
int ZemPluginStatusItemCount();
bool ZemPluginStatusItemAt(int index, ZemStatusItem* out);
void ZemPluginStatusItemClick(int index, uint64_t windowToken);
void ZemPluginStatusItemMove(int from, int to);
std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int group, int item, uint64_t windowToken);
void ZemSidebarMoveGroup(int fromPosition, int toPosition);
void ZemSidebarToggleCollapsed(int group);
bool ZemPluginInfoAt(int plugin, std::wstring* id, std::wstring* name);
bool ZemPluginModeEntry(int j, std::wstring* key, std::wstring* name, std::wstring* hint);
void ZemCapsuleTagMenuItems(int index, std::vector<ZemMenuItem>* items);

// ---- What the result list asks of the host (views_bridge_shell.cpp) ----
bool ZemPluginBatchRename(const std::vector<int32_t>& fileIds);
bool ZemPluginFileMenuAvailable();
void ZemPluginAppendFileMenu(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& fileIds, bool folder,
                             bool driveRoot);

// ---- What the command dispatcher asks of the host (views_bridge_shell.cpp) ----
// The plug-in's OnCommand when it is enabled, valid, loaded and exports it.
typedef void (*ZemPluginOnCommandFn)(ZemPluginHandle* h, const char* command, uint64_t token,
                                     const uint32_t* fileIds, int32_t count, int32_t flags);
bool ZemPluginCommandTarget(const std::wstring& pluginId, ZemPluginOnCommandFn* fn, ZemPluginHandle** handle);

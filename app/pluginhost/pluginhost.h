// The plug-in host: the registry of plug-in folders (scan, load, exit calls),
// the handle checks, window tokens and the message core between plug-ins,
// and the text operations every host function shares.
//
// Everything runs on the UI thread (the thread that called ZemPluginsStart)
// except the handle checks, ZemPluginAt/InfoAt/IndexById and the text
// operations, which any thread may call. No lock is held while a plug-in's
// export runs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/pluginhost/manifest.h"
#include "app/searchbox/box/box_routes.h"
#include "sdk/zemplugin.h"

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

// The 17 exports, in binding order; null when not exported or not bound.
struct ZemPluginExports {
  ZemPlugin_GetInfo_Fn GetInfo = nullptr;
  ZemPlugin_Init_Fn Init = nullptr;
  ZemPlugin_Shutdown_Fn Shutdown = nullptr;
  ZemPlugin_OnCommand_Fn OnCommand = nullptr;
  ZemPlugin_BuildMenu_Fn BuildMenu = nullptr;
  ZemPlugin_OnSearchMode_Fn OnSearchMode = nullptr;
  ZemPlugin_OnInput_Fn OnInput = nullptr;
  ZemPlugin_OnPreview_Fn OnPreview = nullptr;
  ZemPlugin_OnEvent_Fn OnEvent = nullptr;
  ZemPlugin_OnPanelEvent_Fn OnPanelEvent = nullptr;
  ZemPlugin_OnPluginMessage_Fn OnPluginMessage = nullptr;
  ZemPlugin_OnConfigChanged_Fn OnConfigChanged = nullptr;
  ZemPlugin_OnTagRequest_Fn OnTagRequest = nullptr;
  ZemPlugin_OnHostGone_Fn OnHostGone = nullptr;
  ZemPlugin_OnDisabled_Fn OnDisabled = nullptr;
  ZemPlugin_OnDrop_Fn OnDrop = nullptr;
  ZemPlugin_OnOpenRequest_Fn OnOpenRequest = nullptr;
};
// The export names in binding order (17).
extern const char* const kZemPluginExportNames[17];

// One plug-in folder.
struct ZemPluginRecord {
  ZemPluginManifest manifest;
  std::wstring id;       // the folder name
  std::wstring folder;   // <plugins folder>\<id>
  std::wstring dllPath;  // absolute, inside the folder; empty when none or outside
  bool enabled = false;
  bool loaded = false;
  std::wstring loadError;
  bool dllChanged = false;
  uint64_t dllTime = 0;  // FILETIME
  void* module = nullptr;
  ZemPluginHandle* handle = nullptr;
  uint32_t eventMask = 0;
  const ZemPluginAbiInfo* info = nullptr;
  ZemPluginExports exports;
  std::vector<ZemSidebarGroup> runtimeGroups;
  bool runtimeGroupsSet = false;
};

// Enabled, manifest valid, and loaded (or no DLL named).
bool ZemPluginIsActive(const ZemPluginRecord& record);

// A copy of one plug-in's descriptive data and state for UI code. The first
// members are those the search box's neighbour declaration reads.
struct ZemPluginInfo {
  std::wstring id, name, version, author, summary, icon;
  bool enabled = false;
  bool validManifest = false;
  bool loaded = false;
  bool hasLibrary = true;
  bool hostedSearch = false;
  std::vector<std::wstring> capabilities;
  std::wstring manifestError;
  bool dllChanged = false;
  std::wstring loadError;
  std::wstring folder;
  uint32_t caps = 0;
  uint32_t app = 0;
  std::wstring dllName;
};
void ZemPluginInfoInit(ZemPluginInfo* info);
void ZemPluginInfoFree(ZemPluginInfo* info);

// ---- Registry ----
// The start sequence, once per process: records the UI thread, scans, loads
// every enabled plug-in with a valid manifest, rebuilds the hosted-tag
// dimensions.
void ZemPluginsStart();
// The start sequence ran (and no test reset it since).
bool ZemPluginsStarted();
// Rebuilds the registry from the plugins folder (UI thread).
void ZemPluginsScan();
// Loads one plug-in; clears the error first.
bool ZemPluginLoad(ZemPluginRecord* record, std::wstring* error);
// The exit calls: every loaded record from the last to the first gets
// OnHostGone (when exported) and Shutdown, then the departed modules do.
void ZemPluginsShutdown();
int32_t ZemPluginCount();
ZemPluginRecord* ZemPluginAt(int32_t index);
int32_t ZemPluginIndexById(const std::wstring& id);
bool ZemPluginInfoAt(int32_t index, ZemPluginInfo* out);
// What the search box reads of a plug-in's record (its routes' pluginFacts).
inline bool ZemPluginBoxFactsAt(int32_t index, ZemBoxPluginFacts* out) {
  ZemPluginInfo info;
  if (!ZemPluginInfoAt(index, &info)) return false;
  *out = {info.id, info.name, info.enabled, info.validManifest, info.loaded, info.hasLibrary, info.hostedSearch};
  return true;
}
std::wstring ZemPluginIdAt(int32_t index);
std::wstring ZemPluginsDir();
// The search box's accessors: the hosted tags (owner set) and whether the
// plug-in exports ZemPlugin_OnTagRequest; false for a bad index.
bool ZemPluginHostedTags(int32_t index, std::vector<ZemHostedTag>* out);
bool ZemPluginExportsTagRequest(int32_t index);
// Batch rename goes to the first active plug-in that declares batchRename and
// exports OnCommand; -1 when none.
int32_t ZemPluginBatchRenameTarget();

// A loaded module whose folder vanished at a rescan: it is no longer in the
// registry but still gets the exit calls.
struct ZemDepartedPlugin {
  std::wstring id;
  void* module = nullptr;
  ZemPluginHandle* handle = nullptr;
  ZemPluginExports exports;
  bool loaded = false;
};
const std::vector<ZemDepartedPlugin>& ZemPluginsDeparted();

// ---- Enabling, disabling, uninstalling (UI thread) ----
// Off, without saving: dimensions rebuilt, panels swept, event 32, sidebars
// reset, then OnDisabled (whenever it runs, for a loaded plug-in).
void ZemPluginDisable(int32_t index);
// On or off by id, saving the configuration; the error is required.
bool ZemPluginSetEnabled(const std::wstring& id, bool enable, std::wstring* error);
// Off, then its folder moves into the uninstall folder. When the folder
// cannot be moved the plug-in stays off and its folder is deleted at the
// next start (false, the error says so).
bool ZemPluginUninstall(int32_t index, std::wstring* error);
// Empties and removes the uninstall folder, deleting the marked plug-in
// folders first (at start, before the scan).
void ZemPluginTrashSweep();
// A plug-in folder marked for deletion at the next start, and unmarked.
void ZemPluginTrashMark(const std::wstring& id);
void ZemPluginTrashUnmark(const std::wstring& id);
void ZemPluginOpenFolder(int32_t index);
std::wstring ZemPluginTrashDir();
// Moves a folder; tests put a failing one in place.
using ZemFolderMover = bool (*)(const std::wstring& from, const std::wstring& to);
void ZemPluginSetFolderMoverForTests(ZemFolderMover mover);

// ---- Events ----
// Event 32 to every active plug-in whose mask holds it.
void ZemPluginNotifyListChanged();
void ZemPluginSendEvent(int32_t event, uint64_t a1, uint64_t a2);
// The shell's senders of events 1 (a search of the window finished) and 4
// (the result list refreshed; no window).
void ZemPluginWindowEvent(int32_t event, HWND window, const void* result);
// A panel event to the owner of the token's open panel (the first active
// plug-in with that id that exports OnPanelEvent); nothing for a stale token.
void ZemPluginPanelEvent(uint64_t token, int32_t type, uint64_t surface, int32_t width, int32_t height, float scale,
                         int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);

// ---- The plug-in list of the configuration ("插件") ----
void ZemPluginListSet(const std::wstring& id, bool enabled);
int32_t ZemPluginListCount();
bool ZemPluginListAt(int32_t index, std::wstring* id, bool* enabled);
void ZemPluginListSync(const ZemPluginRecord& record);

// ---- Shared text operations ----
// The output rule: a size query with a null buffer or len <= 0; else
// min(len, length) bytes and a NUL when there is room; returns the bytes copied.
int32_t ZemCopyOut(char* buf, int32_t len, const std::string& text);
// The JSON string literal of a UTF-8 text (controls as \u%04X, "/" kept).
std::string ZemJsonQuote(const std::string& utf8);
// The full form of a path relative to (or inside) the folder, when it lies
// strictly inside it.
bool ZemPluginPathInside(const std::wstring& folder, const std::wstring& path, std::wstring* full);
uint64_t ZemFileWriteTime(const std::wstring& path);

// ---- Threads, handles and tokens ----
bool ZemIsUiThread();
int32_t ZemWindowSlotOf(HWND hwnd);
uint64_t ZemWindowTokenOf(HWND hwnd);
ZemSearchWindow* ZemWindowFromToken(uint64_t token);
// The current window's token (0 when there is none).
uint64_t ZemCurrentWindowToken();
int32_t ZemPluginCheck(ZemPluginHandle* handle, uint32_t capabilityMask);
int32_t ZemPluginCheckAnyThread(ZemPluginHandle* handle);
ZemSearchWindow* ZemPluginCheckWindow(ZemPluginHandle* handle, uint64_t token, int32_t* code);
int32_t ZemPluginCheckRecord(ZemPluginHandle* handle, bool requireUiThread, ZemPluginRecord** record);

// ---- Messages between plug-ins (UI thread) ----
constexpr size_t kZemMaxMessagePayload = 1048576;
constexpr int32_t kZemMaxMessageDepth = 16;
int32_t ZemPluginSendMessage(ZemPluginHandle* caller, const char* targetId, const char* payload, char* reply,
                             int32_t replySize);
int32_t ZemPluginBroadcast(ZemPluginHandle* caller, const char* payload);

// The host function table handed to ZemPlugin_Init.
const ZemHostApi* ZemPluginHostApi();
// Null: back to the host's own table.
void ZemPluginSetHostApiForTests(const ZemHostApi* table);

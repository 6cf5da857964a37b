// The plug-in host's contributions under the names the views, the search box,
// the preview pane and the command dispatcher call them by. Declarations of
// those callers' headers are repeated here where a header would bring a
// second definition of a record the host already defines.
#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/core/model/window_config_host.h"
#include "app/base/program_utils.h"

namespace {
// Built at the first call, so another file's static initialiser can already install routes.
ZemPluginHostRoutes& HostRoutes() {
  static ZemPluginHostRoutes routes;
  return routes;
}
}  // namespace

// Replaces the whole table by a copy. A route left unset in the new table is gone.
void ZemSetPluginHostRoutes(const ZemPluginHostRoutes& routes) { HostRoutes() = routes; }
const ZemPluginHostRoutes& ZemPluginHostRoutesInstalled() { return HostRoutes(); }

// The command dispatcher runs its own copy of the pending table.
void ZemPluginPendingMirror() {
  // Without an installed route this does nothing, so menus can be built before the dispatcher is
  // connected.
  if (HostRoutes().pendingMenuBuilt) HostRoutes().pendingMenuBuilt();
}

namespace {
void Mirror() { ZemPluginPendingMirror(); }
}  // namespace

// ---- The command dispatcher (ids 10000 to 10199) ----
bool ZemPluginCommandTarget(const std::wstring& pluginId, ZemPluginOnCommandFn* fn, ZemPluginHandle** handle) {
  ZemPluginRecord* r = ZemPluginAt(ZemPluginIndexById(pluginId));
  // On failure neither output is written, so callers must test the result before they use fn or
  // handle.
  if (!r || !ZemPluginIsActive(*r) || !r->exports.OnCommand) return false;
  *fn = r->exports.OnCommand;
  *handle = r->handle;
  return true;
}

// ---- The result list (views) ----
bool ZemPluginFileMenuAvailable() { return ZemAnyPluginHasCaps(ZEM_CAP_FILE_CONTEXT_MENU); }

void ZemPluginAppendFileMenu(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& fileIds, bool folder,
                             bool driveRoot) {
  std::vector<uint32_t> ids;
  for (int32_t id : fileIds) {
    // The host takes unsigned ids. A negative one is dropped here, as -1 would turn into
    // 4294967295.
    if (id >= 0) ids.push_back(static_cast<uint32_t>(id));
  }
  ZemPluginFileMenu(items, ids, folder, driveRoot);
  // Must follow the build, so that the dispatcher's copy is refreshed after the menu's commands
  // exist.
  Mirror();
}

bool ZemPluginBatchRename(const std::vector<int32_t>& fileIds) {
  std::vector<uint32_t> ids;
  for (int32_t id : fileIds) {
    if (id >= 0) ids.push_back(static_cast<uint32_t>(id));
  }
  // The rename runs for the current window. If every id was negative, the host still gets the
  // call, with an empty list.
  return ZemPluginRunBatchRename(ZemCurrentWindowToken(), ids);
}

// ---- The frame: status bar, sidebar, mode menu ----
bool ZemPluginCapabilityEnabled(uint32_t bits) { return ZemAnyPluginHasCaps(bits); }
int ZemPluginStatusItemCount() { return static_cast<int>(ZemPluginStatusOrder().size()); }
bool ZemPluginStatusItemAt(int index, ZemStatusItem* out) {
  ZemPluginStatusItem item;
  // The type of the second argument picks the host's overload. Passing out here would call this
  // function again without end.
  if (!ZemPluginStatusItemAt(index, &item)) return false;
  *out = {item.id, item.text, item.tip, item.order, item.owner};
  return true;
}
void ZemPluginStatusItemClick(int index, uint64_t windowToken) { ZemPluginStatusClick(index, windowToken); }
void ZemPluginStatusItemMove(int from, int to) { ZemPluginStatusMove(from, to); }

std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int group, int item, uint64_t windowToken) {
  std::vector<ZemMenuItem> menu;
  // The host's overload fills the list through a pointer; this one returns it by value.
  ZemPluginSidebarItemMenu(&menu, group, item, windowToken);
  Mirror();
  return menu;
}
void ZemSidebarMoveGroup(int fromPosition, int toPosition) { ZemSidebarGroupMove(fromPosition, toPosition); }
void ZemSidebarToggleCollapsed(int group) { ZemSidebarGroupToggle(group); }

bool ZemPluginInfoAt(int plugin, std::wstring* id, std::wstring* name) {
  ZemPluginInfo info;
  // Again the record type selects the host's overload. A failed lookup leaves id and name as they
  // were.
  if (!ZemPluginInfoAt(plugin, &info)) return false;
  *id = info.id;
  *name = info.name;
  return true;
}

bool ZemPluginModeEntry(int j, std::wstring* key, std::wstring* name, std::wstring* hint) {
  ZemPluginModeRef ref;
  ZemPluginMode mode;
  // Two steps: the running number j becomes a plug-in and its own mode number, then that pair is
  // looked up. The key is built from the pair, not from j, so it does not depend on j.
  if (!ZemPluginModeAt(j, &ref) || !ZemPluginModeGet(ref, &mode)) return false;
  *key = L"p:" + ZemPluginIdAt(ref.plugin) + L":" + std::to_wstring(ref.mode);
  *name = mode.name;
  *hint = mode.description;
  return true;
}

// ---- The configuration's plug-in modes ("p:<id>:<n>") ----
namespace {
int ModeHostCount() { return ZemPluginCount(); }
std::wstring ModeHostId(int plugin) { return ZemPluginIdAt(plugin); }
bool ModeHostInfo(int plugin, int mode, ZemPluginModeInfo* out) {
  ZemPluginMode m;
  if (!ZemPluginModeGet({plugin, mode}, &m)) return false;
  *out = {m.name, m.description, m.kind, m.templ};
  return true;
}
void ModeHostRun(int plugin, int mode, const std::wstring& text) {
  ZemPluginSearchMode({plugin, mode}, ZemCurrentWindowToken(), text);
}
// The configuration keeps working through this table by address, so it needs static storage. The
// entries follow the member order of ZemPluginModeSource. It stands before kModeSourceSet, which
// takes its address during start-up.
const ZemPluginModeSource kModeSource = {ModeHostCount, ModeHostId, ModeHostInfo, ModeHostRun};
// The program links this file's object: the source is in place before main.
const bool kModeSourceSet = (ZemSetPluginModeSource(&kModeSource), true);
}  // namespace

// ---- The search box ----
bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out) {
  ZemPluginMode mode;
  if (!ZemPluginModeGet(ref, &mode)) return false;
  *out = ZemSearchMode();
  // The same form as the key in ZemPluginModeEntry, so both name a mode alike: mode 2 of plug-in
  // "abc" is "p:abc:2".
  out->id = L"p:" + ZemPluginIdAt(ref.plugin) + L":" + std::to_wstring(ref.mode);
  out->name = mode.name;
  out->description = mode.description;
  // A plug-in may leave the kind empty; the mode then counts as a wildcard search.
  out->kind = mode.kind.empty() ? L"wildcard" : mode.kind;
  out->templ = ZemUtf8ToWide(mode.templ);
  return true;
}

bool ZemPluginPanelHasKeyboard() {
  // With no current window, or no panel state for it, the answer is false.
  ZemSearchWindow* w = ZemPluginWindowCur();
  ZemPanelState* p = w ? ZemPanelStateOf(w) : nullptr;
  return p && p->panelOpen && p->panelKeyFocus;
}

bool ZemPluginsHaveSearchBoxMenu() { return ZemAnyPluginHasCaps(ZEM_CAP_SEARCH_BOX_MENU); }

void ZemPluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t windowToken, const std::wstring& boxText) {
  // Cleared before the build, so no command of an earlier menu stays beside the new ones. Mirror
  // then runs on the finished table.
  ZemPluginPending().clear();
  ZemPluginMenuItems(items, {}, false, false, true, windowToken, boxText);
  Mirror();
}

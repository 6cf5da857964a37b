// What the window frame asks of the folders above it: the plug-in host's
// status items, sidebar groups, search modes and capsule menus, shell
// integration's rename box and feedback facts, the settings window and the
// preview pane. The program installs the table at start; tests install
// fakes. An empty slot answers false, 0, empty or nothing. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/controls/menu_item.h"
#include "app/views/frame/sidebar_group.h"

struct HWND__;
typedef HWND__* HWND;

// The status-bar capability of a plug-in.
constexpr uint32_t kZemCapStatusBar = 0x20;
// A plug-in's status-bar item, in the program-wide order.
struct ZemStatusItem {
  std::wstring id, text, tip;
  int32_t order = 0;
  std::wstring plugin;
};

struct ZemFrameRoutes {
  // ---- Plug-in host ----
  bool (*pluginCapabilityEnabled)(uint32_t bits) = nullptr;
  // The program-wide ordered list of status items.
  int (*statusItemCount)() = nullptr;
  bool (*statusItemAt)(int index, ZemStatusItem* out) = nullptr;
  void (*statusItemClick)(int index, uint64_t windowToken) = nullptr;
  void (*statusItemMove)(int from, int to) = nullptr;
  // Sidebar groups: a record stays valid until the groups change.
  int (*sidebarGroupCount)() = nullptr;
  bool (*sidebarGroupAt)(int group, int* plugin, const ZemSidebarGroup** out) = nullptr;
  bool (*sidebarGroupDroppable)(int group) = nullptr;
  void (*sidebarItemClick)(int group, int item, uint64_t windowToken) = nullptr;
  std::vector<ZemMenuItem> (*sidebarItemMenu)(int group, int item, uint64_t windowToken) = nullptr;
  // Key of the group in the saved order and collapsed lists; empty for a bad index.
  std::wstring (*sidebarGroupKey)(int group) = nullptr;
  // The flat group index shown at a display position, -1 out of range.
  int (*sidebarGroupOrderAt)(int position) = nullptr;
  void (*sidebarMoveGroup)(int fromPosition, int toPosition) = nullptr;
  void (*sidebarToggleCollapsed)(int group) = nullptr;
  bool (*pluginInfoAt)(int plugin, std::wstring* id, std::wstring* name) = nullptr;
  void (*marketWindowOpen)(const std::wstring& pluginId) = nullptr;
  uint64_t (*currentWindowToken)() = nullptr;
  // Plug-in search modes: the j-th as its key ("p:<plug-in>:<n>"), name and hint.
  int (*pluginModeCount)() = nullptr;
  bool (*pluginModeEntry)(int j, std::wstring* key, std::wstring* name, std::wstring* hint) = nullptr;
  // Plug-in tagMenu items for capsule i (ids from 10000).
  void (*capsuleTagMenuItems)(int index, std::vector<ZemMenuItem>* items) = nullptr;
  // ---- Shell integration ----
  std::wstring (*osNameText)() = nullptr;
  std::wstring (*fileVersionText)() = nullptr;
  bool (*renameActive)() = nullptr;
  // ---- Settings window, preview pane, windows of profiles ----
  void (*settingsOpen)(int page) = nullptr;
  std::wstring (*hotkeyText)(int modifiers, int virtualKey) = nullptr;
  void (*previewToggle)() = nullptr;
  void (*toggleProfileWindow)(int profile) = nullptr;
  // ---- The shell: a new search window (-1: without a profile), dismissing one
  // (the main window hides, another closes), the feedback upload ----
  void (*newSearchWindow)(int profileIndex) = nullptr;
  void (*dismissWindow)(HWND window) = nullptr;
  bool (*feedbackStart)(HWND window, const std::string& body) = nullptr;
};
void ZemSetFrameRoutes(const ZemFrameRoutes& routes);
const ZemFrameRoutes& ZemFrameRoutesInstalled();

// The calls through the table, with an empty slot's answer.
namespace zem::frame_up {
inline const ZemFrameRoutes& R() { return ZemFrameRoutesInstalled(); }
inline bool PluginCapabilityEnabled(uint32_t bits) {
  return R().pluginCapabilityEnabled && R().pluginCapabilityEnabled(bits);
}
inline int PluginStatusItemCount() { return R().statusItemCount ? R().statusItemCount() : 0; }
inline bool PluginStatusItemAt(int index, ZemStatusItem* out) { return R().statusItemAt && R().statusItemAt(index, out); }
inline void PluginStatusItemClick(int index, uint64_t token) {
  if (R().statusItemClick) R().statusItemClick(index, token);
}
inline void PluginStatusItemMove(int from, int to) {
  if (R().statusItemMove) R().statusItemMove(from, to);
}
inline int PluginSidebarGroupCount() { return R().sidebarGroupCount ? R().sidebarGroupCount() : 0; }
inline bool PluginSidebarGroupAt(int group, int* plugin, const ZemSidebarGroup** out) {
  return R().sidebarGroupAt && R().sidebarGroupAt(group, plugin, out);
}
inline bool PluginSidebarGroupDroppable(int group) {
  return R().sidebarGroupDroppable && R().sidebarGroupDroppable(group);
}
inline void PluginSidebarItemClick(int group, int item, uint64_t token) {
  if (R().sidebarItemClick) R().sidebarItemClick(group, item, token);
}
inline std::vector<ZemMenuItem> PluginSidebarItemMenu(int group, int item, uint64_t token) {
  return R().sidebarItemMenu ? R().sidebarItemMenu(group, item, token) : std::vector<ZemMenuItem>();
}
inline std::wstring SidebarGroupKey(int group) { return R().sidebarGroupKey ? R().sidebarGroupKey(group) : L""; }
inline int SidebarGroupOrderAt(int position) { return R().sidebarGroupOrderAt ? R().sidebarGroupOrderAt(position) : -1; }
inline void SidebarMoveGroup(int from, int to) {
  if (R().sidebarMoveGroup) R().sidebarMoveGroup(from, to);
}
inline void SidebarToggleCollapsed(int group) {
  if (R().sidebarToggleCollapsed) R().sidebarToggleCollapsed(group);
}
inline bool PluginInfoAt(int plugin, std::wstring* id, std::wstring* name) {
  return R().pluginInfoAt && R().pluginInfoAt(plugin, id, name);
}
inline void MarketWindowOpen(const std::wstring& pluginId) {
  if (R().marketWindowOpen) R().marketWindowOpen(pluginId);
}
inline uint64_t CurrentWindowToken() { return R().currentWindowToken ? R().currentWindowToken() : 0; }
inline int PluginModeCount() { return R().pluginModeCount ? R().pluginModeCount() : 0; }
inline bool PluginModeEntry(int j, std::wstring* key, std::wstring* name, std::wstring* hint) {
  return R().pluginModeEntry && R().pluginModeEntry(j, key, name, hint);
}
inline void CapsuleTagMenuItems(int index, std::vector<ZemMenuItem>* items) {
  if (R().capsuleTagMenuItems) R().capsuleTagMenuItems(index, items);
}
inline std::wstring OsNameText() { return R().osNameText ? R().osNameText() : L""; }
inline std::wstring FileVersionText() { return R().fileVersionText ? R().fileVersionText() : L""; }
inline bool RenameActive() { return R().renameActive && R().renameActive(); }
inline void SettingsOpen(int page) {
  if (R().settingsOpen) R().settingsOpen(page);
}
inline std::wstring HotkeyText(int modifiers, int virtualKey) {
  return R().hotkeyText ? R().hotkeyText(modifiers, virtualKey) : L"";
}
inline void PreviewToggle() {
  if (R().previewToggle) R().previewToggle();
}
inline void ToggleProfileWindow(int profile) {
  if (R().toggleProfileWindow) R().toggleProfileWindow(profile);
}
inline void NewSearchWindow(int profileIndex) {
  if (R().newSearchWindow) R().newSearchWindow(profileIndex);
}
inline void DismissWindow(HWND window) {
  if (R().dismissWindow) R().dismissWindow(window);
}
inline bool FeedbackStart(HWND window, const std::string& body) {
  return R().feedbackStart && R().feedbackStart(window, body);
}
}  // namespace zem::frame_up

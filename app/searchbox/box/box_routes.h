// What the search box asks of the folders above it: the views (the key walk
// over capsules, the aggregate, the selection, the icon view, the frame's
// paint bracket), shell integration (the rename box, the cut marks, text
// drags), the shell (dismissing the window) and the plug-in host
// (its search modes, input interception, the panel's keyboard, the box's
// menu items, window tokens). The program installs the table at start;
// tests install recording fakes. An empty slot answers false, 0 or nothing;
// without the paint bracket the dropdown paints on its own. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/searchbox/model/hosted_tag.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

// A plug-in's search mode: the plug-in's registry index and the mode's.
struct ZemPluginModeRef {
  int32_t plugin = -1;
  int32_t mode = -1;
};

// What the box reads of a plug-in's record.
struct ZemBoxPluginFacts {
  std::wstring id, name;
  bool enabled = false;
  bool validManifest = false;
  bool loaded = false;
  bool hasLibrary = true;
  bool hostedSearch = false;
};

struct ZemSearchBoxRoutes {
  // ---- Views ----
  // The keyboard walk over capsules; true when it acted.
  bool (*capsuleKeyWalk)(unsigned vk) = nullptr;
  bool (*aggregateShown)() = nullptr;
  void (*aggregateTakeKeyboard)() = nullptr;
  int32_t (*selectedCount)() = nullptr;
  bool (*viewIsIcons)() = nullptr;
  // The list's key command on the selection, and its selection and scroll.
  void (*rowCommand)(unsigned virtualKey) = nullptr;
  void (*listSelectOnly)(int32_t row) = nullptr;
  void (*listScrollToRow)(int32_t row) = nullptr;
  // The paint bracket of a program without one frame-wide draw.
  bool (*framePaintBegin)() = nullptr;
  void (*framePaintEnd)(const ZemRect& area) = nullptr;
  // ---- Preview pane: follow the focused row ----
  void (*previewRequest)() = nullptr;
  // ---- Shell integration ----
  bool (*renameActive)() = nullptr;
  // New rows: the cut marks (row positions of the old rows) go.
  void (*cutRowsClear)() = nullptr;
  // Drags the text out of the window (the drop's result code).
  long (*dragTextOut)(const std::wstring& text) = nullptr;
  // ---- The shell: the main window hides, another closes ----
  void (*dismissWindow)(HWND window) = nullptr;
  // ---- Plug-in host ----
  // The search modes of enabled plug-ins with the searchModes capability;
  // at: false past the end; get: false when the plug-in is off or the mode is gone.
  int (*pluginModeCount)() = nullptr;
  bool (*pluginModeAt)(int32_t index, ZemPluginModeRef* out) = nullptr;
  bool (*pluginModeGet)(const ZemPluginModeRef& ref, ZemSearchMode* out) = nullptr;
  // The first plug-in that intercepts input consumed the text.
  bool (*pluginInputIntercept)(const std::wstring& text) = nullptr;
  bool (*pluginPanelHasKeyboard)() = nullptr;
  bool (*pluginsHaveSearchBoxMenu)() = nullptr;
  // The plug-ins' search-box items, built with the window's token and the box text.
  void (*pluginMenuItems)(std::vector<ZemMenuItem>* items, uint64_t windowToken, const std::wstring& boxText) = nullptr;
  // The token plug-ins name a search window by (0 for the main window).
  uint64_t (*windowTokenOf)(HWND window) = nullptr;
  // The plug-ins in the registry's order: their records, hosted tags and
  // whether they answer tag requests; false past the end.
  int32_t (*pluginCount)() = nullptr;
  bool (*pluginFacts)(int32_t index, ZemBoxPluginFacts* out) = nullptr;
  bool (*pluginHostedTags)(int32_t index, std::vector<ZemHostedTag>* out) = nullptr;
  bool (*pluginExportsTagRequest)(int32_t index) = nullptr;
  // A hosted tag's request to its plug-in; false with an empty reply when
  // refused or failed.
  bool (*pluginTagRequest)(const std::wstring& pluginId, const std::string& requestUtf8,
                           std::string* replyUtf8) = nullptr;
};
void ZemSetSearchBoxRoutes(const ZemSearchBoxRoutes& routes);
const ZemSearchBoxRoutes& ZemSearchBoxRoutesInstalled();

// The calls through the table, with an empty slot's answer.
namespace zem::box_up {
inline const ZemSearchBoxRoutes& R() { return ZemSearchBoxRoutesInstalled(); }
inline bool CapsuleKeyWalk(unsigned vk) { return R().capsuleKeyWalk && R().capsuleKeyWalk(vk); }
inline bool AggregateShown() { return R().aggregateShown && R().aggregateShown(); }
inline void AggregateTakeKeyboard() {
  if (R().aggregateTakeKeyboard) R().aggregateTakeKeyboard();
}
inline int32_t SelectedCount() { return R().selectedCount ? R().selectedCount() : 0; }
inline bool ViewIsIcons() { return R().viewIsIcons && R().viewIsIcons(); }
inline void RowCommand(unsigned vk) {
  if (R().rowCommand) R().rowCommand(vk);
}
inline void ListSelectOnly(int32_t row) {
  if (R().listSelectOnly) R().listSelectOnly(row);
}
inline void ListScrollToRow(int32_t row) {
  if (R().listScrollToRow) R().listScrollToRow(row);
}
inline bool FramePaintBegin() { return !R().framePaintBegin || R().framePaintBegin(); }
inline void FramePaintEnd(const ZemRect& area) {
  if (R().framePaintEnd) R().framePaintEnd(area);
}
inline void PreviewRequest() {
  if (R().previewRequest) R().previewRequest();
}
inline bool RenameActive() { return R().renameActive && R().renameActive(); }
inline void CutRowsClear() {
  if (R().cutRowsClear) R().cutRowsClear();
}
inline long DragTextOut(const std::wstring& text) { return R().dragTextOut ? R().dragTextOut(text) : 0; }
inline void DismissWindow(HWND window) {
  if (R().dismissWindow) R().dismissWindow(window);
}
inline int PluginModeCount() { return R().pluginModeCount ? R().pluginModeCount() : 0; }
inline bool PluginModeAt(int32_t index, ZemPluginModeRef* out) {
  return R().pluginModeAt && R().pluginModeAt(index, out);
}
inline bool PluginModeGet(const ZemPluginModeRef& ref, ZemSearchMode* out) {
  return R().pluginModeGet && R().pluginModeGet(ref, out);
}
inline bool PluginInputIntercept(const std::wstring& text) {
  return R().pluginInputIntercept && R().pluginInputIntercept(text);
}
inline bool PluginPanelHasKeyboard() { return R().pluginPanelHasKeyboard && R().pluginPanelHasKeyboard(); }
inline bool PluginsHaveSearchBoxMenu() { return R().pluginsHaveSearchBoxMenu && R().pluginsHaveSearchBoxMenu(); }
inline void PluginMenuItems(std::vector<ZemMenuItem>* items, uint64_t windowToken, const std::wstring& boxText) {
  if (R().pluginMenuItems) R().pluginMenuItems(items, windowToken, boxText);
}
inline int32_t PluginCount() { return R().pluginCount ? R().pluginCount() : 0; }
inline bool PluginFacts(int32_t index, ZemBoxPluginFacts* out) { return R().pluginFacts && R().pluginFacts(index, out); }
inline bool PluginHostedTags(int32_t index, std::vector<ZemHostedTag>* out) {
  return R().pluginHostedTags && R().pluginHostedTags(index, out);
}
inline bool PluginExportsTagRequest(int32_t index) {
  return R().pluginExportsTagRequest && R().pluginExportsTagRequest(index);
}
inline uint64_t WindowTokenOf(HWND window) { return R().windowTokenOf ? R().windowTokenOf(window) : 0; }
inline bool PluginTagRequest(const std::wstring& pluginId, const std::string& requestUtf8, std::string* replyUtf8) {
  if (R().pluginTagRequest) return R().pluginTagRequest(pluginId, requestUtf8, replyUtf8);
  replyUtf8->clear();
  return false;
}
}  // namespace zem::box_up

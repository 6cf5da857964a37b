// What the result list asks of the folders above it: shell integration
// (paths, opening, the clipboard, deleting, the rename box, the file drag,
// cut rows, favourites' placeholders), the preview pane (follow the focused
// row, reset the chart), the plug-in host (file menu items, batch
// rename) and the shell (the last index scan, dismissing the window). The program installs the table at start; tests install fakes. An
// empty slot answers false, -1, empty or nothing. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemMenuItem;
struct ZemFavoriteValues;

struct ZemListRoutes {
  // ---- Shell integration ----
  // The file's full path; empty for an id that is not valid.
  std::wstring (*filePath)(int32_t fileId) = nullptr;
  void (*openFile)(const std::wstring& path) = nullptr;
  void (*exploreFile)(const std::wstring& path) = nullptr;
  // The shell's Properties dialog of a path.
  void (*showFileProperties)(const std::wstring& path) = nullptr;
  void (*deleteFiles)() = nullptr;
  void (*clipboardSetFilesCopy)() = nullptr;
  void (*clipboardSetFilesCut)() = nullptr;
  // The selected files' names or full paths, one a line.
  void (*copySelectionText)(bool namesOnly) = nullptr;
  // The in-place rename box: the row it is open on (-1 none), open (true
  // when it opened), active, commit, a press inside it, its paint.
  int32_t (*renameRow)() = nullptr;
  bool (*renameStart)(int32_t row) = nullptr;
  bool (*renameActive)() = nullptr;
  void (*renameCommit)(bool accept) = nullptr;
  void (*renameBoxMouseDown)(int32_t x, int32_t y) = nullptr;
  void (*renameBoxPaint)() = nullptr;
  void (*aliasEditStart)() = nullptr;
  // Drags these files out of the list (the drag source).
  void (*startFileDrag)(const std::vector<int32_t>& fileIds) = nullptr;
  // Rows marked as cut: this one; any; forget them all (row numbers have moved).
  bool (*isCutRow)(int32_t row) = nullptr;
  bool (*cutRowsAny)() = nullptr;
  void (*cutRowsClear)() = nullptr;
  // Placeholder values of a file and whether it is a folder; false for an id that is not valid.
  bool (*favoritePlaceholders)(int32_t fileId, ZemFavoriteValues* values, bool* isFolder) = nullptr;
  // ---- Preview pane ----
  void (*previewRequest)() = nullptr;
  void (*previewChartReset)() = nullptr;
  // ---- Plug-in host ----
  // Batch rename through the first capable plug-in; false when none qualifies.
  bool (*pluginBatchRename)(const std::vector<int32_t>& fileIds) = nullptr;
  // An enabled plug-in gives file context-menu items; they are appended.
  bool (*pluginFileMenuAvailable)() = nullptr;
  void (*pluginAppendFileMenu)(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& fileIds, bool folder,
                               bool driveRoot) = nullptr;
  // ---- The shell ----
  // The index scan the engine reported last (drive letter text, done, total).
  void (*scanProgress)(std::wstring* drive, int32_t* done, int32_t* total) = nullptr;
  // Hides the main window; closes any other search window.
  void (*dismissCurrentWindow)() = nullptr;
};
void ZemSetListRoutes(const ZemListRoutes& routes);
const ZemListRoutes& ZemListRoutesInstalled();

// The calls through the table, with an empty slot's answer.
namespace zem::list_up {
inline const ZemListRoutes& R() { return ZemListRoutesInstalled(); }
inline std::wstring FilePath(int32_t id) { return R().filePath ? R().filePath(id) : std::wstring(); }
inline void OpenFile(const std::wstring& path) {
  if (R().openFile) R().openFile(path);
}
inline void ExploreFile(const std::wstring& path) {
  if (R().exploreFile) R().exploreFile(path);
}
inline void ShowFileProperties(const std::wstring& path) {
  if (R().showFileProperties) R().showFileProperties(path);
}
inline void DeleteFiles() {
  if (R().deleteFiles) R().deleteFiles();
}
inline void ClipboardSetFilesCopy() {
  if (R().clipboardSetFilesCopy) R().clipboardSetFilesCopy();
}
inline void ClipboardSetFilesCut() {
  if (R().clipboardSetFilesCut) R().clipboardSetFilesCut();
}
inline void CopySelectionText(bool namesOnly) {
  if (R().copySelectionText) R().copySelectionText(namesOnly);
}
inline int32_t RenameRow() { return R().renameRow ? R().renameRow() : -1; }
inline bool RenameStart(int32_t row) { return R().renameStart && R().renameStart(row); }
inline bool RenameActive() { return R().renameActive && R().renameActive(); }
inline void RenameCommit(bool accept) {
  if (R().renameCommit) R().renameCommit(accept);
}
inline void RenameBoxMouseDown(int32_t x, int32_t y) {
  if (R().renameBoxMouseDown) R().renameBoxMouseDown(x, y);
}
inline void RenameBoxPaint() {
  if (R().renameBoxPaint) R().renameBoxPaint();
}
inline void AliasEditStart() {
  if (R().aliasEditStart) R().aliasEditStart();
}
inline void StartFileDrag(const std::vector<int32_t>& ids) {
  if (R().startFileDrag) R().startFileDrag(ids);
}
inline bool IsCutRow(int32_t row) { return R().isCutRow && R().isCutRow(row); }
inline bool CutRowsAny() { return R().cutRowsAny && R().cutRowsAny(); }
inline void CutRowsClear() {
  if (R().cutRowsClear) R().cutRowsClear();
}
inline bool FavoritePlaceholders(int32_t id, ZemFavoriteValues* values, bool* isFolder) {
  return R().favoritePlaceholders && R().favoritePlaceholders(id, values, isFolder);
}
inline void PreviewRequest() {
  if (R().previewRequest) R().previewRequest();
}
inline void PreviewChartReset() {
  if (R().previewChartReset) R().previewChartReset();
}
inline bool PluginBatchRename(const std::vector<int32_t>& ids) { return R().pluginBatchRename && R().pluginBatchRename(ids); }
inline bool PluginFileMenuAvailable() { return R().pluginFileMenuAvailable && R().pluginFileMenuAvailable(); }
inline void PluginAppendFileMenu(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& ids, bool folder,
                                 bool driveRoot) {
  if (R().pluginAppendFileMenu) R().pluginAppendFileMenu(items, ids, folder, driveRoot);
}
inline void ScanProgress(std::wstring* drive, int32_t* done, int32_t* total) {
  if (R().scanProgress) return R().scanProgress(drive, done, total);
  drive->clear();
  *done = 0;
  *total = 0;
}
inline void DismissCurrentWindow() {
  if (R().dismissCurrentWindow) R().dismissCurrentWindow();
}
}  // namespace zem::list_up

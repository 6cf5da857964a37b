/*
 * Stands in for the code the views call out to: a call leaves a trace in the one ViewsFakes
 * record, is answered from values a test put there, or both. Tests script the record through
 * Fakes(), run view code, then read back call names and captured arguments. View code can get here
 * by linking to these external functions or through the ZemListRoutes table, which is filled with
 * them during static initialisation. The record lives for the whole process, so tests that must
 * not see each other's traces need FakesReset between them.
 */
#include "app/views/tests/fake_neighbours.h"

#include <algorithm>

#include "app/shell/tests/fake_neighbours.h"
#include "app/preview/preview.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/list/list_routes.h"

namespace {
void Call(const char* name) { Fakes().calls.emplace_back(name); }
}  // namespace

// A call may be logged here or by the shell's fakes, so both logs are summed. Names match whole:
// "ZemRenameCommit(true)" and "ZemRenameCommit(false)" are counted apart.
int ViewsFakes::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name) +
                          std::count(FakeCalls().begin(), FakeCalls().end(), name));
}

// Built on first use and never destroyed, so the record is usable during static initialisation and
// at exit, whatever the order of the translation units.
ViewsFakes& Fakes() {
  static auto* f = new ViewsFakes;
  return *f;
}
// Assigns into the existing record, so references taken from Fakes() stay valid. The installed
// routes are not touched here.
void FakesReset() {
  Fakes() = ViewsFakes();
  FakeReset();
}

// The views' neighbours; the shell's own neighbours are the shell tests'
// recording fakes (app/shell/tests/fake_neighbours.cpp) without the list's.
void ZemStatColumnLabels(std::vector<std::wstring>* labels) { *labels = Fakes().statLabels; }
int32_t ZemRenameRow() { return Fakes().renameRow; }
bool ZemIsContentSearch() { return Fakes().contentSearch; }
// Drops only the flag behind ZemCutRowsAny; cutRowSet, which ZemIsCutRow reads, is scripted
// separately and stays.
void ZemCutRowsClear() {
  Call("ZemCutRowsClear");
  Fakes().cutRows = false;
}
bool ZemCutRowsAny() { return Fakes().cutRows; }
void ZemSearchInFolders(const std::vector<std::wstring>& folders) {
  Call("ZemSearchInFolders");
  Fakes().folders = folders;
}
void ZemSearchBoxSelectAllText() { Call("ZemSearchBoxSelectAllText"); }
void ZemSearchBoxInsertAndRun(const std::wstring& text) {
  Call("ZemSearchBoxInsertAndRun");
  Fakes().inserted = text;
}
void ZemPreviewChartReset() { Call("ZemPreviewChartReset"); }
// Looks up with find, because operator[] would add the unknown id to paths and
// ZemFavoritePlaceholders would then take it for a known file.
std::wstring ZemFilePath(int32_t id) {
  auto it = Fakes().paths.find(id);
  return it == Fakes().paths.end() ? std::wstring() : it->second;
}
void ZemOpenFile(const std::wstring& path) { Fakes().opened.push_back(path); }
void ZemExploreFile(const std::wstring& path) { Fakes().explored.push_back(path); }
void ZemShowFileProperties(const std::wstring& path) { Fakes().properties.push_back(path); }
void ZemDeleteFiles() { Call("ZemDeleteFiles"); }
void ZemClipboardSetFilesCopy() { Call("ZemClipboardSetFilesCopy"); }
void ZemClipboardSetFilesCut() { Call("ZemClipboardSetFilesCut"); }
void ZemCopySelectionText(bool namesOnly) { Call(namesOnly ? "ZemCopySelectedNames" : "ZemCopySelectedPaths"); }
// Only reports the scripted answer: renameActive does not follow it, so a test that needs an open
// box sets both.
bool ZemRenameStart(int32_t) {
  Call("ZemRenameStart");
  return Fakes().renameOpens;
}
// Logged under a different name than the function's; Count must be asked for "ZemAliasDialog".
void ZemAliasEditStart() { Call("ZemAliasDialog"); }
bool ZemRenameActive() { return Fakes().renameActive; }
void ZemRenameCommit(bool accept) { Call(accept ? "ZemRenameCommit(true)" : "ZemRenameCommit(false)"); }
void ZemRenameBoxMouseDown(int32_t, int32_t) { Call("ZemRenameBoxMouseDown"); }
void ZemRenameBoxPaint() { Call("ZemRenameBoxPaint"); }
void ZemStartFileDrag(const std::vector<int32_t>& ids) {
  Call("ZemStartFileDrag");
  Fakes().dragged = ids;
}
bool ZemIsCutRow(int32_t row) {
  return std::find(Fakes().cutRowSet.begin(), Fakes().cutRowSet.end(), row) != Fakes().cutRowSet.end();
}
void ZemScanProgress(std::wstring* drive, int32_t* done, int32_t* total) {
  *drive = Fakes().scanDrive;
  *done = Fakes().scanDone;
  *total = Fakes().scanTotal;
}
// Fills the values from the scripted path alone. An id without a path returns false and leaves
// both outputs as they were.
bool ZemFavoritePlaceholders(int32_t id, ZemFavoriteValues* values, bool* isFolder) {
  auto it = Fakes().paths.find(id);
  if (it == Fakes().paths.end()) return false;
  *values = ZemFavoriteValues();
  values->fullPath = it->second;
  // For "C:\dir\a.txt" the name is "a.txt" and the parent "C:\dir", without the slash. A path with
  // no backslash is all name, with an empty parent.
  size_t slash = it->second.rfind(L'\\');
  values->fileName = slash == std::wstring::npos ? it->second : it->second.substr(slash + 1);
  // Cuts at the last dot, so "a.tar.gz" gives "a.tar". Without a dot rfind returns npos and substr
  // keeps the whole name.
  values->stem = values->fileName.substr(0, values->fileName.rfind(L'.'));
  values->parentFolder = slash == std::wstring::npos ? std::wstring() : it->second.substr(0, slash);
  *isFolder = Fakes().folderIds.count(id) && Fakes().folderIds[id];
  return true;
}
void ZemDismissCurrentWindow() { Call("ZemDismissCurrentWindow"); }
void ZemSetStatusMessage(const std::wstring& text) { Fakes().status = text; }
int ZemShowAskDialog(HWND, const std::wstring&, const std::wstring& message, const std::string&) {
  Fakes().asked.push_back(message);
  return Fakes().askAnswer;
}
// Shares pluginIds with ZemPluginAppendFileMenu, so the field holds the ids of whichever ran last.
bool ZemPluginBatchRename(const std::vector<int32_t>& ids) {
  Fakes().pluginIds = ids;
  return Fakes().pluginRenames;
}
bool ZemPluginFileMenuAvailable() { return Fakes().pluginMenu; }
void ZemPluginAppendFileMenu(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& ids, bool folder, bool drive) {
  Fakes().pluginIds = ids;
  ZemMenuItem item;
  item.id = 10000;
  // The flags are spelled into the label, so a test can read them off the menu: a folder gives
  // "plugin folder", both flags "plugin folder drive".
  item.label = std::wstring(L"plugin") + (folder ? L" folder" : L"") + (drive ? L" drive" : L"");
  items->push_back(item);
}
void ZemSearchBoxClearText() { Call("ZemSearchBoxClearText"); }
void ZemSearchBoxFocus(bool) { Call("ZemSearchBoxFocus"); }
void ZemCapsuleBlockSelClear() { Call("ZemCapsuleBlockSelClear"); }
void ZemSearchBoxTextChanged() { Call("ZemSearchBoxTextChanged"); }

// ---- The list's routes up to shell integration, the preview and the
// plug-in host: the fakes above (the preview request is the shell fake's),
// in place before main ----
namespace {
ZemListRoutes FakeListRoutes() {
  ZemListRoutes r;
  r.filePath = ZemFilePath;
  r.openFile = ZemOpenFile;
  r.exploreFile = ZemExploreFile;
  r.showFileProperties = ZemShowFileProperties;
  r.deleteFiles = ZemDeleteFiles;
  r.clipboardSetFilesCopy = ZemClipboardSetFilesCopy;
  r.clipboardSetFilesCut = ZemClipboardSetFilesCut;
  r.copySelectionText = ZemCopySelectionText;
  r.renameRow = ZemRenameRow;
  r.renameStart = ZemRenameStart;
  r.renameActive = ZemRenameActive;
  r.renameCommit = ZemRenameCommit;
  r.renameBoxMouseDown = ZemRenameBoxMouseDown;
  r.renameBoxPaint = ZemRenameBoxPaint;
  r.aliasEditStart = ZemAliasEditStart;
  r.startFileDrag = ZemStartFileDrag;
  r.isCutRow = ZemIsCutRow;
  r.cutRowsAny = ZemCutRowsAny;
  r.cutRowsClear = ZemCutRowsClear;
  r.favoritePlaceholders = ZemFavoritePlaceholders;
  r.previewRequest = ZemPreviewRequest;
  r.previewChartReset = ZemPreviewChartReset;
  r.pluginBatchRename = ZemPluginBatchRename;
  r.pluginFileMenuAvailable = ZemPluginFileMenuAvailable;
  r.pluginAppendFileMenu = ZemPluginAppendFileMenu;
  r.scanProgress = ZemScanProgress;
  r.dismissCurrentWindow = ZemDismissCurrentWindow;
  return r;
}
// The comma expression exists for its side effect: initialising this constant installs the routes.
// Only function addresses are stored at this point.
const bool g_listRoutesInstalled = (ZemSetListRoutes(FakeListRoutes()), true);
}  // namespace

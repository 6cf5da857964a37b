// Entry points of other subsystems the views call: the search box and the
// dialogs through their own headers; the preview pane, the window (shell),
// shell integration and the plug-in host by their own names. The program links the owners';
// tests link recording fakes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/chains.h"
#include "app/shell/model/search_window.h"
#include "app/ui/dialogs/dialogs.h"

// ---- Preview pane ----
void ZemPreviewRequest();

// ---- Shell integration ----
// The row whose in-place rename box is open, -1 when none.
int32_t ZemRenameRow();

// ---- Shell integration: the rename box, the file drag and cut rows ----
bool ZemRenameActive();
// Closes the open rename box; renames when accept.
void ZemRenameCommit(bool accept);
// A press inside the open rename box: the caret or a selection starts there.
void ZemRenameBoxMouseDown(int32_t x, int32_t y);
void ZemRenameBoxPaint();
// Drags these files out of the list (the drag source).
void ZemStartFileDrag(const std::vector<int32_t>& fileIds);
// The row is in the set last put on the clipboard for cut.
bool ZemIsCutRow(int32_t row);

// ---- Shell: the index scan the engine reported last (drive letter text, done, total) ----
void ZemScanProgress(std::wstring* drive, int32_t* done, int32_t* total);

// ---- Shell: the window searches file content (its content flag or a content capsule) ----
bool ZemIsContentSearch();
// Empties the window's set of rows marked as cut (row numbers have moved).
void ZemCutRowsClear();

// ---- Preview pane ----
void ZemPreviewChartReset();

// ---- Shell integration ----
// The file's full path; empty for an id that is not valid.
std::wstring ZemFilePath(int32_t fileId);
void ZemOpenFile(const std::wstring& path);
void ZemExploreFile(const std::wstring& path);
// The shell's Properties dialog of a path.
void ZemShowFileProperties(const std::wstring& path);
void ZemDeleteFiles();
void ZemClipboardSetFilesCopy();
void ZemClipboardSetFilesCut();
// The selected files' names or full paths, one a line.
void ZemCopySelectionText(bool namesOnly);
// True when the in-place rename box opened on the row.
bool ZemRenameStart(int32_t row);
void ZemAliasEditStart();
// True while some rows are marked as cut.
bool ZemCutRowsAny();
struct ZemFavoriteValues;
// Placeholder values of a file and whether it is a folder; false for an id that is not valid.
bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoriteValues* values, bool* isFolder);

// ---- Shell ----
// Hides the main window; closes any other search window.
void ZemDismissCurrentWindow();
// The status bar's message.
void ZemSetStatusMessage(const std::wstring& text);

// ---- Plug-in host ----
// Batch rename through the first capable plug-in; false when none qualifies.
bool ZemPluginBatchRename(const std::vector<int32_t>& fileIds);
// True when an enabled plug-in gives file context-menu items.
bool ZemPluginFileMenuAvailable();
struct ZemMenuItem;
void ZemPluginAppendFileMenu(std::vector<ZemMenuItem>* items, const std::vector<int32_t>& fileIds, bool folder,
                             bool driveRoot);

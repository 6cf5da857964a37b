// The file operations on results: paths of ids and rows, opening as the
// desktop would (under the shell's token, through the shell's dispatch, or
// plainly), revealing, properties, the recycle-bin delete, the file
// clipboard with its cut marks, and the placeholders of the one-sentence
// favourites. UI thread only, except the open job's three ways.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;
struct ZemSearchWindow;
struct ZemFavoriteValues;

// ---- Paths ----
std::wstring ZemFilePath(int32_t fileId);
std::wstring ZemRowPath(int32_t row);

struct ZemFavoritePlaceholderValues {
  std::wstring path, folder, name, stem, extension;
  bool isFolder = false;
};
// False, leaving the record untouched, without an engine or a valid id.
bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoritePlaceholderValues* values);
// The favourites' record (path, folder, name, stem, extension) and the folder flag.
bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoriteValues* values, bool* isFolder);

// ---- Opening ----
struct ZemOpenJob {
  std::wstring path;
  bool openElevated = false;
  bool isFolder = false;
};
void ZemOpenFile(const std::wstring& path);
void ZemRunOpenJob(const ZemOpenJob& job);
bool ZemLaunchWithShellToken(const std::wstring& path);
bool ZemShellDispatchOpen(const std::wstring& path);
// Shows the item selected in its folder; without an item list, explores the
// folder. True only when the item was shown selected.
bool ZemExploreFileSelected(const std::wstring& path);
// The same where the result does not matter.
void ZemExploreFile(const std::wstring& path);
void ZemShowFileProperties(const std::wstring& path);

// The association's command with the path filled in (%1, %L, %V; %* dropped);
// false when no placeholder was filled. The caller then starts explorer.exe.
bool ZemTokenCommandLine(const std::wstring& command, const std::wstring& path, std::wstring* line);
// The association command can be filled here: no % other than %1, %*, %L, %V.
bool ZemCommandPlaceholdersUsable(const std::wstring& command);

// What opening asks of the system; tests install a recording set. Slots left
// null take the real calls.
struct ZemShellOps {
  // AssocQueryStringW for the "open" verb: false when it fails.
  bool (*assocDelegate)(const std::wstring& path, std::wstring* out) = nullptr;
  bool (*assocCommand)(const std::wstring& path, std::wstring* out) = nullptr;
  // The process id of the desktop shell's window, 0 when none.
  unsigned long (*shellProcessId)() = nullptr;
  // CreateProcessWithTokenW with the shell process's duplicated token.
  bool (*createWithShellToken)(unsigned long processId, const std::wstring& commandLine) = nullptr;
  bool (*shellDispatch)(const std::wstring& path) = nullptr;
  void (*shellExecute)(const std::wstring& path) = nullptr;
  // SHOpenFolderAndSelectItems on the item; false when no item list can be made.
  bool (*revealItem)(const std::wstring& path) = nullptr;
  void (*exploreFolder)(const std::wstring& folder) = nullptr;
  void (*properties)(const std::wstring& path) = nullptr;
  // Starts the asynchronous open's thread; false when it cannot start.
  bool (*startThread)(ZemOpenJob* job) = nullptr;
  // The rating job after an open (kind 0).
  void (*submitRating)(int32_t fileId, int32_t value) = nullptr;
};
void ZemSetShellOpsForTests(const ZemShellOps* ops);

// ---- Delete and the file clipboard ----
std::vector<std::wstring> ZemSelectedPaths(bool skipDriveRoots);
void ZemLargeSelectionNotice(int64_t count);
void ZemDeleteFiles();
void ZemCopySelectionText(bool namesOnly);
void ZemClipboardSetFiles(const std::vector<std::wstring>& paths, bool cut);
void ZemClipboardSetFilesCopy();
void ZemClipboardSetFilesCut();
// The CF_HDROP block: DROPFILES {20, (0,0), 0, wide}, each path and its NUL, one more NUL.
std::string ZemFileListBlock(const std::vector<std::wstring>& paths);
// The recycle bin's pFrom: each path and its NUL, one more NUL.
std::wstring ZemDoubleNulList(const std::vector<std::wstring>& paths);
// SHFileOperationW FO_DELETE with FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT.
using ZemRecycleFn = int (*)(HWND owner, const std::wstring& doubleNulList);
void ZemSetRecycleForTests(ZemRecycleFn fn);

// Cut marks of the current window (row positions drawn greyed).
bool ZemIsCutRow(int32_t row);
bool ZemCutRowsAny();
void ZemCutRowsClear();
// WM_CLIPBOARDUPDATE of a search window: another program's change clears its marks.
void ZemOnClipboardUpdate(HWND hwnd);
// A window is going away: its marks and rename state go with it.
void ZemLinksForgetWindow(const ZemSearchWindow* w);

// What shell integration asks of its neighbours: the engine's file facts
// (one table, the DLL's exports unless a test installs another), the views'
// selection of the current window, the dialogs and notices, and the plug-in
// host's answers about opens and drops. The program links the real ones;
// tests link recording fakes. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zemlok.h"

struct HWND__;
typedef HWND__* HWND;

// The engine calls shell integration makes; each defaults to the export.
struct ZemLinksEngineCalls {
  zem_engine* (*engine)() = nullptr;  // null: the shell's engine
  decltype(&zem_db_GetPath) getPath = &zem_db_GetPath;
  decltype(&zem_db_GetName) getName = &zem_db_GetName;
  decltype(&zem_db_IsDir) isDir = &zem_db_IsDir;
  decltype(&zem_db_GetFileType) getFileType = &zem_db_GetFileType;
  decltype(&zem_db_GetParentDirectoryId) getParentId = &zem_db_GetParentDirectoryId;
  decltype(&zem_db_GetDriveLetter) getDriveLetter = &zem_db_GetDriveLetter;
  decltype(&zem_db_IsFileIdValid) isFileIdValid = &zem_db_IsFileIdValid;
  decltype(&zem_db_IsFieldEnabled) isFieldEnabled = &zem_db_IsFieldEnabled;
  decltype(&zem_db_GetAlias) getAlias = &zem_db_GetAlias;
  decltype(&zem_db_GetFileIdByPath) getFileIdByPath = &zem_db_GetFileIdByPath;
  decltype(&zem_db_RemovePathEx) removePath = &zem_db_RemovePathEx;
  decltype(&zem_db_RenamePath) renamePath = &zem_db_RenamePath;
  decltype(&zem_sync_GetMonitoredDrives) monitoredDrives = &zem_sync_GetMonitoredDrives;
};
const ZemLinksEngineCalls& ZemLinksEngine();
// Copies the table; null restores the exports.
void ZemSetLinksEngineForTests(const ZemLinksEngineCalls* calls);
zem_engine* ZemLinksEngineHandle();

// ---- Views (the current window's list) ----
int32_t ZemSelectedCount();
std::vector<int32_t> ZemSelectedFileIds();
std::vector<int32_t> ZemSelectedRows();
int32_t ZemRowFileId(int32_t row);
bool ZemIsDriveRoot(int32_t row);
bool ZemIsDriveRootId(int32_t fileId);
// Left, top, right, bottom of the rename box over ZemRenameRow(); false when empty.
bool ZemRenameBoxRect(float* rect);
void ZemSearchBoxFocus(bool on);
void ZemClearRowCaches();

// ---- Dialogs and notices ----
int ZemShowAskDialog(HWND owner, const std::wstring& title, const std::wstring& message,
                     const std::string& buttonsJson);
void ZemShowInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt, const std::wstring& text,
                        int request, const std::wstring& placeholder);
void ZemShowNotice(HWND hwnd, const std::wstring& text, int kind, float scale);

// ---- Plug-in host (its defaults: nobody takes an open, no group is droppable) ----
bool ZemPluginOpenRequest(const std::wstring& path, int32_t fileId);
// Raised around a plug-in's link: the plug-ins' input interception is then not asked.
void ZemPluginLinkDepthRaise();
void ZemPluginLinkDepthLower();

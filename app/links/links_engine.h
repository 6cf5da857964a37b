// Shell integration's engine calls: the engine's file facts (one table, the
// DLL's exports unless a test installs another), declared here; and the
// headers of what it reads below it: the views' selection of the current
// window, the row caches, the search box's focus, the dialogs and notices
// (included below; the plug-in host above it through links_routes.h). The program
// links the real ones; tests link recording fakes. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/search_box.h"
#include "app/core/bridge/bridge.h"
#include "app/ui/controls/notices.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/views/views.h"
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

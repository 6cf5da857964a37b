/* The engine's C interface (generated from engine/api/functions.tsv by
   engine/api/tests/gen_header.py; edit the table, not this file).
   Texts cross it as UTF-8. A returned text belongs to the engine and stays
   valid until the calling thread's next engine call; a failing text function
   returns "" (never null). A failure stores a code that zem_GetLastError reads
   (per engine and thread); a success leaves it unchanged. No exception
   crosses the interface. */
#ifndef ZEMLOK_H
#define ZEMLOK_H

#include <stdint.h>

#ifdef __cplusplus
#define ZEM_EXTERN_C extern "C"
#else
#define ZEM_EXTERN_C
#endif

#if defined(ZEM_BUILDING_ENGINE)
#define ZEM_API ZEM_EXTERN_C __declspec(dllexport)
#else
#define ZEM_API ZEM_EXTERN_C __declspec(dllimport)
#endif
/* 64-bit Windows has one calling convention. */
#define ZEM_CALL

#define ZEM_KEYWORD_LUA (-3)
#define ZEM_KEYWORD_LUA_EXEC (-4)
#define ZEM_SEARCH_TYPE_LUA_EXEC (-4)

typedef struct zem_engine zem_engine;
typedef struct zem_result zem_result;
typedef struct lua_State lua_State;

/* An exception filter (the shape of SetUnhandledExceptionFilter's filters). */
struct _EXCEPTION_POINTERS;
typedef long(__stdcall* zem_exception_filter)(struct _EXCEPTION_POINTERS* exceptionPointers);

/* Engine event callbacks: user data first, the engine second. */
typedef void (*zem_event_plain)(void* userData, zem_engine* engine);
typedef void (*zem_event_count)(void* userData, zem_engine* engine, int count);
typedef void (*zem_event_drive)(void* userData, zem_engine* engine, int driveLetter);
typedef int (*zem_event_progress)(void* userData, zem_engine* engine, int driveLetter, int total, int processed);
typedef int (*zem_event_file)(void* userData, zem_engine* engine, const char* path);
typedef int (*zem_event_move)(void* userData, zem_engine* engine, const char* oldPath, const char* newPath);
typedef void (*zem_event_text)(void* userData, zem_engine* engine, const char* text);
typedef void (*zem_event_result)(void* userData, zem_engine* engine, zem_result* result);
/* zem_db_TraverseChildrenIds: the engine, the child's id, the three user
   values as given; a return of exactly 1 stops the walk. */
typedef int (*zem_child_visitor)(zem_engine* engine, int id, void* user1, void* user2, void* user3);

/* Statistics every SQL group carries (zem_result_GetSQLGroupStat); 22 of them. */
typedef enum zem_group_stat_type {
  zem_group_stat_itemCount = 0,
  zem_group_stat_fileCount = 1,
  zem_group_stat_dirCount = 2,
  zem_group_stat_totalSize = 3,
  zem_group_stat_maxSize = 4,
  zem_group_stat_minSize = 5,
  zem_group_stat_emptyFileCount = 6,
  zem_group_stat_maxSizeFileId = 7,
  zem_group_stat_minModTime = 8,
  zem_group_stat_maxModTime = 9,
  zem_group_stat_maxModTimeFileId = 10,
  zem_group_stat_minCreateTime = 11,
  zem_group_stat_maxCreateTime = 12,
  zem_group_stat_minAccessTime = 13,
  zem_group_stat_maxAccessTime = 14,
  zem_group_stat_maxScore = 15,
  zem_group_stat_minScore = 16,
  zem_group_stat_totalScore = 17,
  zem_group_stat_ratedCount = 18,
  zem_group_stat_hiddenOrSystemCount = 19,
  zem_group_stat_reparseCount = 20,
  zem_group_stat_compressedOrEncryptedCount = 21
} zem_group_stat_type;

/* ---- Engine level ---- */
/* installs crash capture (handler or the engine report when null; first vectored handler when addVectored); returns the filter in place before (fails: null) */
ZEM_API zem_exception_filter ZEM_CALL zem_EnableException(int addVectored, zem_exception_filter handler);
/* removes crash capture and reinstalls the previous filter; nothing when off (fails: nothing) */
ZEM_API void ZEM_CALL zem_DisableException(void);
/* the engine version text "2026.8.27.1" (fails: "") */
ZEM_API const char* ZEM_CALL zem_GetVersion(void);
/* a new engine with its search thread started (fails: null) */
ZEM_API zem_engine* ZEM_CALL zem_Create(void);
/* stops every engine thread, waits for pending deletions, clears the default engine when it is this one, frees the engine (fails: nothing) */
ZEM_API void ZEM_CALL zem_Destroy(zem_engine* engine);
/* takes one read (read non-zero) or write level of the engine lock for this thread; 1 taken (fails: 0) */
ZEM_API int ZEM_CALL zem_Lock(zem_engine* engine, int read);
/* drops one read or write level this thread holds; 1 dropped (fails: 0) */
ZEM_API int ZEM_CALL zem_Unlock(zem_engine* engine, int read);
/* 1 when this thread holds a read or a write level (fails: 0) */
ZEM_API int ZEM_CALL zem_IsReadLock(zem_engine* engine);
/* 1 when this thread holds a write level (fails: 0) */
ZEM_API int ZEM_CALL zem_IsWriteLock(zem_engine* engine);
/* stores the callback of an engine event type (1-8, 10-17, 20, 21; else code 10); null empties the slot (fails: 0) */
ZEM_API int ZEM_CALL zem_SetCallback(zem_engine* engine, int type, void* function, void* userData);
/* sets the process-wide default engine (null clears it) (fails: nothing) */
ZEM_API void ZEM_CALL zem_SetDefaultEngine(zem_engine* engine);
/* the process-wide default engine or null (fails: null) */
ZEM_API zem_engine* ZEM_CALL zem_GetDefaultEngine(void);
/* stores a host value on the engine (fails: nothing) */
ZEM_API void ZEM_CALL zem_SetUserValue(zem_engine* engine, void* value);
/* the host value (null until set) (fails: null) */
ZEM_API void* ZEM_CALL zem_GetUserValue(zem_engine* engine);
/* the engine current-search pointer (fails: null) */
ZEM_API void* ZEM_CALL zem_GetCurrentSearchObject(zem_engine* engine);
/* 1 when the result is registered with this engine and still effective (fails: 0) */
ZEM_API int ZEM_CALL zem_ResultIsExist(zem_engine* engine, zem_result* result);
/* the latest failure code of this thread for this engine (0 none) (fails: 0) */
ZEM_API int ZEM_CALL zem_GetLastError(zem_engine* engine);
/* the text of that code (fails: "") */
ZEM_API const char* ZEM_CALL zem_GetLastErrorMsg(zem_engine* engine);
/* 0 idle, 1 loading, 2 saving, 3 scanning, 4 applying file changes, 5 searching (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetEngineState(zem_engine* engine);
/* 1 while a load or scan runs and this thread holds no write lock (fails: 0) */
ZEM_API int ZEM_CALL zem_IsScanning(zem_engine* engine);
/* 1 while the engine state is 5 (fails: 0) */
ZEM_API int ZEM_CALL zem_IsSearching(zem_engine* engine);
/* the index format version 1.43 (fails: 0.0) */
ZEM_API double ZEM_CALL zem_db_GetDatabaseVersion(zem_engine* engine);

/* ---- Utilities ---- */
/* the size as text ("0 Byte", "1.01 KB", "MaxSize" from 1024^6); "" for -1 (fails: "") */
ZEM_API const char* ZEM_CALL zem_util_FormatFileSize(int64_t size);
/* text (fails: "" for 0) */
ZEM_API const char* ZEM_CALL zem_util_FormatTimestamp(int64_t timeInMilliseconds);
/* 1 match, 0 no match (fails: 0 when the text or the pattern is null) */
ZEM_API int ZEM_CALL zem_util_WildcardMatch(const char* text, const char* pattern, int flags, float* scoreOrNull);
/* JSON array text of the matched pieces (fails: "" when the text or the words are null, ) */
ZEM_API const char* ZEM_CALL zem_util_WildcardMatchEX(const char* text, const char* searchWords, int flags, float* scoreOrNull);

/* ---- Query guides ---- */
/* text (fails: "" for a number other than 0-3) */
ZEM_API const char* ZEM_CALL zem_Query_GetPrompt(int guideNumber);

/* ---- File database ---- */
/* bytes the database uses (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_db_GetMemorySize(zem_engine* engine);
/* text: the database's memory report (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetMemorySizeString(zem_engine* engine);
/* 1 recorded, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_AddField(zem_engine* engine, const char* fieldName, const char* parameterOrNull);
/* 1 started (asynchronous) or finished (waiting), 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_ScanPath(zem_engine* engine, const char* drivesJsonOrNull, int asynchronous);
/* asks a running load or scan to stop (1); code 52 when none runs or this thread holds the write lock (fails: 0) */
ZEM_API int ZEM_CALL zem_db_StopScan(zem_engine* engine);
/* percent 0-100 of the running scan; -1 when none runs (fails: -1) */
ZEM_API double ZEM_CALL zem_db_GetScanProgress(zem_engine* engine);
/* 1 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_Clear(zem_engine* engine);
/* 0 loaded or load started (an asynchronous load that then fails raises event 8 with the value it would have returned); other values below (fails: -1) */
ZEM_API int ZEM_CALL zem_db_Load(zem_engine* engine, const char* indexFilePath, int asynchronous);
/* 1 saved, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_Save(zem_engine* engine, const char* indexFilePathOrNull);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetPerformanceSwitch(zem_engine* engine, int on);
/* the database timing switch (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsPerformanceSwitch(zem_engine* engine);
/* text: timing tree of the database (fails: "" (also when busy or not usable, and when the read lock fails, with no code of its own)) */
ZEM_API const char* ZEM_CALL zem_db_GetPerformanceText(zem_engine* engine);
/* none (fails: nothing) */
ZEM_API void ZEM_CALL zem_db_ClearPerformanceText(zem_engine* engine);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetScanPerformanceSwitch(zem_engine* engine, int on);
/* the scan timing switch (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsScanPerformanceSwitch(zem_engine* engine);
/* text: timing tree of the scan (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetScanPerformanceText(zem_engine* engine);
/* none (fails: nothing) */
ZEM_API void ZEM_CALL zem_db_ClearScanPerformanceText(zem_engine* engine);
/* 1 stored, 0 not (fails: 0 (also when busy)) */
ZEM_API int ZEM_CALL zem_db_SetMetaText(zem_engine* engine, const char* key, const char* text);
/* text of the entry; an empty text when missing or empty (fails: "" (also when busy)) */
ZEM_API const char* ZEM_CALL zem_db_GetMetaText(zem_engine* engine, const char* key);
/* 1 when the entry exists (fails: 0 (also when busy)) */
ZEM_API int ZEM_CALL zem_db_HasMeta(zem_engine* engine, const char* key);
/* 1 removed, 0 missing (fails: 0 (also when busy)) */
ZEM_API int ZEM_CALL zem_db_DelMeta(zem_engine* engine, const char* key);
/* number of records removed (0 when the path is not in the database) (fails: 0) */
ZEM_API int ZEM_CALL zem_db_RemovePath(zem_engine* engine, const char* path);
/* as zem_db_RemovePath (fails: 0) */
ZEM_API int ZEM_CALL zem_db_RemovePathEx(zem_engine* engine, const char* path, int updateOrders, int updateResults);
/* 1 when the row at the path (keeping its id, with its subtree) takes the new name in its folder, as a watched rename would; 0 when the path is not in the database, is a drive root, or another row holds the new path; code 30 for a null path or a name that is empty, "." or "..", or holds a separator, a control character or one of < > : " | ? * (fails: 0) */
ZEM_API int ZEM_CALL zem_db_RenamePath(zem_engine* engine, const char* path, const char* newName);
/* number of ids written, at most capacity (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetChildrenIds(zem_engine* engine, int directoryId, int recursiveFlag, int* idBuffer, int capacity);
/* number of callbacks made (fails: 0) */
ZEM_API int ZEM_CALL zem_db_TraverseChildrenIds(zem_engine* engine, int directoryId, int recursive, zem_child_visitor callback, void* user1, void* user2, void* user3);
/* count (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetChildrenCount(zem_engine* engine, int id, int mode);
/* id (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetFileIdByPath(zem_engine* engine, const char* fullPath);
/* id (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetFileIdByPathIgnoreCase(zem_engine* engine, const char* fullPath);
/* the parent's id; -1 for a drive root (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetParentDirectoryId(zem_engine* engine, int id);
/* number of ids written, at most capacity (fails: 0) */
ZEM_API int ZEM_CALL zem_db_CopyAllFileId(zem_engine* engine, int* idBuffer, int capacity);
/* 1 or 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsFileIdValid(zem_engine* engine, int id);
/* number of live records: slot count − deleted-slot count (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetFileCount(zem_engine* engine);
/* slot count (deleted slots included) (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetFileCountEX(zem_engine* engine);
/* 1 when the type byte is 255, else 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsDir(zem_engine* engine, int id);
/* name of the file type (text buffer) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetFileTypeStr(zem_engine* engine, int id);
/* type byte 0-255 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetFileType(zem_engine* engine, int id);
/* NTFS file number (uint64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_db_GetFileNumber(zem_engine* engine, int id);
/* extension without the dot (text buffer) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetFileExt(zem_engine* engine, int id);
/* signed score (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetRating(zem_engine* engine, int id);
/* the score after the change (fails: 0) */
ZEM_API int ZEM_CALL zem_db_AllRating(zem_engine* engine, int id, int scoreChange);
/* size in bytes (int64) (fails: -1) */
ZEM_API int64_t ZEM_CALL zem_db_GetFileSize(zem_engine* engine, int id);
/* Windows attribute bits (uint32) (fails: 0) */
ZEM_API uint32_t ZEM_CALL zem_db_GetFileAttributes(zem_engine* engine, int id);
/* milliseconds since 1970 (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_db_GetCreateTime(zem_engine* engine, int id);
/* milliseconds since 1970 (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_db_GetModifyTime(zem_engine* engine, int id);
/* levels between them (int32) (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetPathDepth(zem_engine* engine, int directoryId, int id);
/* milliseconds since 1970 (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_db_GetAccessTime(zem_engine* engine, int id);
/* name (text buffer) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetName(zem_engine* engine, int id);
/* path of the parent directory with a trailing "\" (slot 0) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetParentDirectory(zem_engine* engine, int id);
/* full path (slot 0) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetPath(zem_engine* engine, int id);
/* the texts of one field for ids[0..count-1] under one read level, one after another in the buffer, each ending in a zero (field 0 name, 1 parent directory with a trailing "\" as zem_db_GetParentDirectory, 2 full path, 3 extension without the dot; "" for an invalid id); lengths[i] the bytes of text i without its zero; stops before the first text that does not fit with its zero, whose lengths entry then holds the bytes it needs; the number of texts written (fails: -1 (field not 0-3, a negative count or capacity, null ids or lengths for a count, a null buffer for a capacity: code 30)) */
ZEM_API int ZEM_CALL zem_db_GetTexts(zem_engine* engine, int field, const int* ids, int count, char* buffer, int capacity, int* lengths);
/* 1 or 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetAlias(zem_engine* engine, int id, const char* aliasOrNull);
/* id of the drive root above it (itself for a root) (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetRootDirectoryId(zem_engine* engine, int id);
/* alias (text buffer) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetAlias(zem_engine* engine, int id);
/* JSON array of the enabled field names (text buffer) (fails: "[]") */
ZEM_API const char* ZEM_CALL zem_db_GetEnabledFields(zem_engine* engine);
/* 1 when that field is enabled, else 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsFieldEnabled(zem_engine* engine, const char* fieldName);
/* drive letter byte (fails: 0) */
ZEM_API int ZEM_CALL zem_db_GetDriveLetter(zem_engine* engine, int id);
/* id of the drive root above it (itself for a root) (fails: -1) */
ZEM_API int ZEM_CALL zem_db_GetDriveRootId(zem_engine* engine, int id);
/* JSON text of the drives (text buffer) (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetDrivesJson(zem_engine* engine, int driveType);
/* 1 when the parent chain is broken, else 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsFileIdBroken(zem_engine* engine, int id);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetParentSizeSync(zem_engine* engine, int on);
/* that switch (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsParentSizeSync(zem_engine* engine);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetDefaultQuerySave(zem_engine* engine, int on);
/* that switch (1 at start) (fails: 0) */
ZEM_API int ZEM_CALL zem_db_IsDefaultQuerySave(zem_engine* engine);
/* 1 excluded (or already excluded), 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_AddExcludedDir(zem_engine* engine, const char* directoryPath);
/* 1 removed, 0 not in the list (fails: 0) */
ZEM_API int ZEM_CALL zem_db_RemoveExcludedDir(zem_engine* engine, const char* directoryPath);
/* text: JSON array of the excluded directory paths (fails: "" (also when busy or the read lock fails)) */
ZEM_API const char* ZEM_CALL zem_db_GetExcludedDirs(zem_engine* engine);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_db_SetFileReadLimitJSON(zem_engine* engine, const char* contentReadRules);
/* text: the content-read rules as JSON (fails: "") */
ZEM_API const char* ZEM_CALL zem_db_GetFileReadLimitJSON(zem_engine* engine);

/* ---- Change tracking ---- */
/* 1 watched, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_AddPath(zem_engine* engine, int driveLetter);
/* 1 removed, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_RemovePath(zem_engine* engine, int driveLetter);
/* text: timing tree of change tracking (fails: "" (also when busy, not usable or the read lock fails)) */
ZEM_API const char* ZEM_CALL zem_sync_GetPerformanceText(zem_engine* engine);
/* none (fails: nothing) */
ZEM_API void ZEM_CALL zem_sync_ClearPerformanceText(zem_engine* engine);
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_SetPerformanceSwitch(zem_engine* engine, int on);
/* that switch (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_IsPerformanceSwitch(zem_engine* engine);
/* 1 started, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_Start(zem_engine* engine);
/* none (fails: nothing) */
ZEM_API void ZEM_CALL zem_sync_AllStop(zem_engine* engine);
/* none (fails: nothing) */
ZEM_API void ZEM_CALL zem_sync_Pause(zem_engine* engine, int pause);
/* number of file changes waiting in the sync queue (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_GetPendingCount(zem_engine* engine);
/* 1 while a watched drive exists or the sync thread lives (fails: 0) */
ZEM_API int ZEM_CALL zem_sync_IsRunning(zem_engine* engine);
/* text: JSON array of strings, one per entry of the meta drive list (fails: "[]") */
ZEM_API const char* ZEM_CALL zem_sync_GetMonitoredDrives(zem_engine* engine);

/* ---- Icons ---- */
/* number of icons waiting to be drawn by the icon cache (fails: 0) */
ZEM_API int ZEM_CALL zem_icon_GetPendingCount(zem_engine* engine);

/* ---- Aliases ---- */
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_alias_SetAliasJSON(zem_engine* engine, const char* aliasTableJson, int applyToDatabase, int reSortResults);
/* text: the alias table as JSON (fails: "" (also when busy or the read lock fails)) */
ZEM_API const char* ZEM_CALL zem_alias_GetAliasJSON(zem_engine* engine);

/* ---- File-type filter ---- */
/* 1 set, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_filter_SetFilterJSON(zem_engine* engine, const char* filterTableJson, int reTypeFiles, int refreshResults);
/* text: the filter table as JSON (fails: "" (also when busy or the read lock fails)) */
ZEM_API const char* ZEM_CALL zem_filter_GetFilterJSON(zem_engine* engine);

/* ---- Lua ---- */
/* adds a function for the scripts of every state created afterwards in the process (table name empty: a global); error 30 for a null name or function, an empty function name or a "." in either name (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_RegisterFunction(zem_engine* engine, const char* tableName, const char* functionName, int (*function)(lua_State* L));
/* removes every process-wide item of the table (and of the function name when not null or empty); 1 when one was removed; error 30 for a null table name (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_UnregisterFunction(zem_engine* engine, const char* tableName, const char* functionName);
/* number of values on the stack (at a callback's entry, its arguments) (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_GetTop(lua_State* L);
/* the value at index as an integer (integral floats and numeric texts converted); negative indexes count from the top (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_lua_ToInteger(lua_State* L, int index);
/* the value at index as a float (integers and numeric texts converted) (fails: 0.0) */
ZEM_API double ZEM_CALL zem_lua_ToNumber(lua_State* L, int index);
/* the bytes of a string (a number becomes a string in its slot); valid while the value stays on the stack (fails: null) */
ZEM_API const char* ZEM_CALL zem_lua_ToString(lua_State* L, int index);
/* 1 unless the value is nil or false (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_ToBoolean(lua_State* L, int index);
/* pushes an integer (room made first; nothing for a null state) (fails: nothing) */
ZEM_API void ZEM_CALL zem_lua_PushInteger(lua_State* L, int64_t value);
/* pushes a float (room made first; nothing for a null state) (fails: nothing) */
ZEM_API void ZEM_CALL zem_lua_PushNumber(lua_State* L, double value);
/* pushes a copy of the text, nil for null (room made first; nothing for a null state) (fails: nothing) */
ZEM_API void ZEM_CALL zem_lua_PushString(lua_State* L, const char* text);
/* pushes true for a non-zero flag, else false (room made first; nothing for a null state) (fails: nothing) */
ZEM_API void ZEM_CALL zem_lua_PushBoolean(lua_State* L, int flag);
/* pushes nil (room made first; nothing for a null state) (fails: nothing) */
ZEM_API void ZEM_CALL zem_lua_PushNil(lua_State* L);
/* pushes a JSON array or object text as a table (containers past 64 levels arrive empty); 1 when pushed (fails: 0, nothing pushed) */
ZEM_API int ZEM_CALL zem_lua_PushJson(lua_State* L, const char* jsonText);
/* the JSON text of the value plus its zero: the size, copied only when the buffer holds it all; 0 for a function, userdata, thread or more than 64 levels (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_ToJson(lua_State* L, int index, char* buffer, int bufferLength);
/* "[" + the JSON texts of the stack values joined by "," + "]" plus its zero, under zem_lua_ToJson's buffer rule; 0 when a value is refused (fails: 0) */
ZEM_API int ZEM_CALL zem_lua_ArgsToJson(lua_State* L, char* buffer, int bufferLength);

/* ---- Result objects ---- */
/* new zem_result (fails: null engine: null, no error; busy: null, 60; read lock: null, 35) */
ZEM_API zem_result* ZEM_CALL zem_result_Create(zem_engine* engine);
/* 1 when the result is registered with its engine and its alive flag is set, else 0 (fails: null: 0) */
ZEM_API int ZEM_CALL zem_result_IsEffective(zem_result* result);
/* 1 stored (fails: null: 0, no error; unknown type: 0, 10) */
ZEM_API int ZEM_CALL zem_result_SetCallback(zem_result* result, int type, void* callback, void* userPointer);
/* 1 when the deletion has been handed to its thread (fails: null: 0, no error; busy: 0, 60; already being destroyed: 0, 70) */
ZEM_API int ZEM_CALL zem_result_Destroy(zem_result* result);
/* type statistics text (fails: null, busy, read lock not obtained: "") */
ZEM_API const char* ZEM_CALL zem_result_GetFileTypeStats(zem_result* result);
/* fingerprint of the query (1 or more) (fails: -1 (see Algorithms)) */
ZEM_API int ZEM_CALL zem_result_Query(zem_result* result, const char* keyword, int searchType, const char* scopeOrNull, int wait);
/* 1 when alive is set and the fingerprint is either not the current one or equals the finished one; else 0 (fails: null, busy, read lock not obtained: 0) */
ZEM_API int ZEM_CALL zem_result_IsCompleted(zem_result* result, int fingerprint);
/* the FileId at that position of the result list (fails: -1 when the position is outside 0..count) */
ZEM_API int ZEM_CALL zem_result_GetFileId(zem_result* result, int position);
/* number of this result's icon requests with that fingerprint still in the icon queue (fails: null, busy, read lock not obtained, `alive` clear: 0) */
ZEM_API int ZEM_CALL zem_result_GetPendingIconCount(zem_result* result, int fingerprint);
/* 1 when a request of this result for that file id and fingerprint is still in the icon queue (fails: null, busy, read lock not obtained, `alive` clear: 0) */
ZEM_API int ZEM_CALL zem_result_IsIconPending(zem_result* result, int fingerprint, int id);
/* pointer to the icon's PNG bytes; the byte count is written to the length (fails: "" and length 0: null result, busy, no icon; read lock not obtained: also error 35) */
ZEM_API const char* ZEM_CALL zem_result_GetFileIco(zem_result* result, int id, int rowIndex, int pixelSize, int* lengthOrNull, const char* tagOrNull);
/* number of ids copied from position 0 (fails: null: 0) */
ZEM_API int ZEM_CALL zem_result_CopyAllFileId(zem_result* result, int* ids, int capacity);
/* 1 when the search was asked to stop (fails: null: 0, no error) */
ZEM_API int ZEM_CALL zem_result_CancelSearch(zem_result* result, int fingerprint, int wait);
/* the current fingerprint while alive is set (fails: -1: `alive` clear, null, busy, read lock) */
ZEM_API int ZEM_CALL zem_result_GetFingerprint(zem_result* result);
/* keyword text of the latest query, as submitted (fails: "": `alive` clear, null, busy, read lock) */
ZEM_API const char* ZEM_CALL zem_result_GetKeyword(zem_result* result);
/* the zem_engine that owns the result (fails: null result: null) */
ZEM_API zem_engine* ZEM_CALL zem_result_GetZemEngine(zem_result* result);
/* elapsedMs: int32 milliseconds from the start of the last search to its publishing, or to its last progress r (fails: -1: `searching` flag set, `alive` clear,) */
ZEM_API int ZEM_CALL zem_result_GetElapsed(zem_result* result);
/* number of ids of the result (in default-order mode: of the database's default order) (fails: 0 (see Algorithms)) */
ZEM_API int ZEM_CALL zem_result_GetCount(zem_result* result);
/* number of ids copied from the start position (fails: 0: array null, capacity < 1, start < 0 o) */
ZEM_API int ZEM_CALL zem_result_CopyFileIdsByRange(zem_result* result, int start, int* ids, int capacity);
/* searchType, the recorded ZemSearchType (fails: null: 0) */
ZEM_API int ZEM_CALL zem_result_GetSearchType(zem_result* result);
/* none (fails: none) */
ZEM_API void ZEM_CALL zem_result_SetSortField(zem_result* result, const char* fieldName, int ascending);
/* const char* sort field name (UTF-8) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSortField(zem_result* result);
/* const char* JSON array of names (fails: "[]") */
ZEM_API const char* ZEM_CALL zem_result_GetAllSortFieldArray(zem_result* result);
/* int direction as set (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSortway(zem_result* result);
/* int position in the result (fails: -1) */
ZEM_API int ZEM_CALL zem_result_GetFileIdIndex(zem_result* result, int id);
/* int ids removed (fails: 0) */
ZEM_API int ZEM_CALL zem_result_RemoveFileId(zem_result* result, int* ids, int count);
/* int ids kept (fails: 0) */
ZEM_API int ZEM_CALL zem_result_ResetFileId(zem_result* result, int* ids, int count);
/* int 1 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_Clear(zem_result* result, int freeMemory);
/* int 1 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SetSyncFileChange(zem_result* result, int follow);
/* int the flag as stored (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsSyncFileChange(zem_result* result);
/* int the limit stored (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SetSnippetLimit(zem_result* result, int limit);
/* int (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSnippetLimit(zem_result* result);
/* const char* JSON array of column descriptions (fails: "[]") */
ZEM_API const char* ZEM_CALL zem_result_GetLuaKeyArray(zem_result* result);
/* const char* list of name and value pairs (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetLuaStats(zem_result* result, int id);
/* 64-bit signed cell value (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetLuaNumber(zem_result* result, const char* columnName, int id);
/* const char* cell text (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetLuaText(zem_result* result, const char* columnName, int id);
/* int 1 written, 0 not (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsLuaValueWritten(zem_result* result, const char* columnName, int id);
/* int 1 added, 0 not added (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SelectAdd(zem_result* result, int id);
/* int 1 removed, 0 not selected (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SelectRemove(zem_result* result, int id);
/* none (fails: none) */
ZEM_API void ZEM_CALL zem_result_SelectClear(zem_result* result);
/* int 1 or 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsSelected(zem_result* result, int id);
/* int 1 or 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsSelectedByIndex(zem_result* result, int position);
/* int number of selected ids (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSelectedCount(zem_result* result);
/* int ids copied (fails: 0) */
ZEM_API int ZEM_CALL zem_result_CopySelectedFileId(zem_result* result, int* buffer, int capacity);
/* int 1 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SelectAll(zem_result* result);
/* int rule id (fails: -1) */
ZEM_API int ZEM_CALL zem_result_AddBoostPath(zem_result* result, const char* path, int score);
/* int rule id (fails: -1) */
ZEM_API int ZEM_CALL zem_result_AddBoostExt(zem_result* result, const char* extension, int score);
/* int 1 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_SetSelectedFilter(zem_result* result, const char* categories);
/* const char* JSON array of category names (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSelectedFilter(zem_result* result);
/* const char* JSON array of the filter table (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetAllFilter(zem_result* result);
/* none (fails: none) */
ZEM_API void ZEM_CALL zem_result_SetUserValue(zem_result* result, void* value);
/* void* the stored value (fails: null) */
ZEM_API void* ZEM_CALL zem_result_GetUserValue(zem_result* result);
/* compact JSON text with all fourteen members (fails: "{}": null result, busy, read lock not obtained) */
ZEM_API const char* ZEM_CALL zem_result_GetSearchSettings(zem_result* result);
/* 1 when applied (fails: 0: null result; null or non-object text: 30; busy; read lock: 35) */
ZEM_API int ZEM_CALL zem_result_SetSearchSettings(zem_result* result, const char* json);
/* compact JSON array of texts (fails: "": null result, busy, read lock; "[]": alive clear or null text) */
ZEM_API const char* ZEM_CALL zem_result_GetMatchKeywords(zem_result* result, const char* text);
/* compact JSON object "文件名", "文件夹", "别名" (fails: "{}": null result, busy, read lock, id not a valid row) */
ZEM_API const char* ZEM_CALL zem_result_GetMatchKeywordsEx(zem_result* result, int id);
/* int32 number of columns (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLFieldCount(zem_result* result);
/* int32 number of rows (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLRowCount(zem_result* result);
/* column name (text) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSQLFieldName(zem_result* result, int column);
/* ZemSqlFieldType (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLFieldType(zem_result* result, int column);
/* cell of a text column (text) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSQLTextValue(zem_result* result, int column, int row);
/* cell of an int64 column (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLInt64Value(zem_result* result, int column, int row);
/* cell of an int32 column (int32) (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLIntValue(zem_result* result, int column, int row);
/* int32 number of groups (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLGroupCount(zem_result* result);
/* integer key (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupKeyInt64(zem_result* result, int group);
/* key text (see Algorithms) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSQLGroupKeyText(zem_result* result, int group);
/* COUNT (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupCountValue(zem_result* result, int group);
/* SUM (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupSum(zem_result* result, int group);
/* MIN (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupMin(zem_result* result, int group);
/* MAX (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupMax(zem_result* result, int group);
/* int32 number of aggregate values (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLGroupAggCount(zem_result* result, int group);
/* aggregate value k (int64), in SELECT order (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupAggValue(zem_result* result, int group, int k);
/* number of distinct texts (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupDistinctTextCount(zem_result* result, int group);
/* number of distinct integers (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupDistinctIntCount(zem_result* result, int group);
/* int32 number of member ids (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLGroupMemberCount(zem_result* result, int group);
/* member k (FileId) (fails: -1) */
ZEM_API int ZEM_CALL zem_result_GetSQLGroupMemberId(zem_result* result, int group, int k);
/* 22, the number of zem_group_stat_type values (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLGroupStatCount(zem_result* result);
/* name of the statistic (text) (fails: "": null result, or a statistic outside ) */
ZEM_API const char* ZEM_CALL zem_result_GetSQLGroupStatName(zem_result* result, int statistic);
/* value of the statistic for the group (int64) (fails: 0) */
ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupStat(zem_result* result, int group, int statistic);
/* 1 when the statistic can carry information for the result's database, else 0 (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsSQLGroupStatEnabled(zem_result* result, int statistic);
/* int32 number of ORDER BY columns (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLSortColumnCount(zem_result* result);
/* name of ORDER BY column k (text) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSQLSortColumnName(zem_result* result, int k);
/* int32 descending flag of ORDER BY column k (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLSortDescending(zem_result* result, int k);
/* int32 aggregate flag: 1 while the output holds groups (fails: 0) */
ZEM_API int ZEM_CALL zem_result_IsSQLAggregate(zem_result* result);
/* SQL error message (text; empty when none) (fails: "") */
ZEM_API const char* ZEM_CALL zem_result_GetSQLErrorMessage(zem_result* result);
/* int32 position of the error span (fails: -1) */
ZEM_API int ZEM_CALL zem_result_GetSQLErrorPosition(zem_result* result);
/* int32 length of the error span (fails: 0) */
ZEM_API int ZEM_CALL zem_result_GetSQLErrorLength(zem_result* result);
/* one page of the output as compact JSON text (fails: the empty text for a null result) */
ZEM_API const char* ZEM_CALL zem_result_GetSQLJson(zem_result* result, int start, int limit);
/* adds a function for the states of this result's later searches (after the process-wide ones); error 30 as zem_lua_RegisterFunction, 70 for a result being destroyed (fails: 0) */
ZEM_API int ZEM_CALL zem_result_LuaRegisterFunction(zem_result* result, const char* tableName, const char* functionName, int (*function)(lua_State* L));
/* removes the result's items of the table (and name); 1 when one was removed; error 30 for a null table name, 70 for a result being destroyed (fails: 0) */
ZEM_API int ZEM_CALL zem_result_LuaUnregisterFunction(zem_result* result, const char* tableName, const char* functionName);

#endif /* ZEMLOK_H */

// The one table through which the views call the engine: every zem_ function
// they use, defaulting to the DLL's exports. Tests install a wrapped copy to
// count calls per row and per operation, or to serve result shapes a small
// fixture index cannot make. UI thread only.
#pragma once
#include "zemlok.h"

#define ZEM_VIEWS_ENGINE_CALLS(X)                                                                  \
  X(result_GetFileId) X(result_GetFileIdIndex) X(result_CopyAllFileId) X(result_CopySelectedFileId) \
  X(result_GetSelectedCount) X(result_IsSelected) X(result_IsSelectedByIndex) X(result_SelectAdd)   \
  X(result_SelectRemove) X(result_SelectClear) X(result_SelectAll) X(result_GetMatchKeywordsEx)     \
  X(result_GetFileIco) X(result_IsIconPending) X(result_GetLuaKeyArray) X(result_GetLuaStats)       \
  X(result_IsLuaValueWritten) X(result_GetLuaNumber) X(result_GetLuaText) X(result_IsSQLAggregate)  \
  X(result_GetSQLGroupCount) X(result_GetSQLGroupKeyText) X(result_GetSQLGroupKeyInt64)             \
  X(result_GetSQLGroupCountValue) X(result_GetSQLGroupSum) X(result_GetSQLGroupMemberCount)         \
  X(result_GetSQLGroupMemberId) X(result_GetSQLGroupStatCount) X(result_GetSQLGroupStat)            \
  X(result_GetSQLFieldCount) X(result_GetSQLRowCount) X(result_GetSQLFieldName)                     \
  X(result_GetSQLFieldType) X(result_GetSQLTextValue) X(result_GetSQLIntValue)                      \
  X(result_GetSQLInt64Value) X(result_GetFingerprint) X(db_GetName) X(db_GetParentDirectory)        \
  X(db_GetParentDirectoryId) X(db_GetAlias) X(db_GetFileSize) X(db_GetModifyTime)                   \
  X(db_GetCreateTime) X(db_GetAccessTime) X(db_GetFileAttributes) X(db_GetRating)                   \
  X(db_IsFieldEnabled) X(db_GetDrivesJson) X(db_IsFileIdValid) X(db_GetDriveLetter) X(db_IsDir)     \
  X(db_GetPath) X(util_FormatFileSize) X(result_GetSortField) X(result_GetSortway) \
  X(db_GetEngineState) X(IsScanning)

struct ZemViewsEngineCalls {
#define ZEM_VIEWS_FIELD(name) decltype(&zem_##name) name = &zem_##name;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_VIEWS_FIELD)
#undef ZEM_VIEWS_FIELD
};

// The table in use.
const ZemViewsEngineCalls& ZemViewsEngine();
// Installs a table (copied); null restores the DLL's exports.
void ZemSetViewsEngine(const ZemViewsEngineCalls* calls);
// The process's engine (the shell's; null while there is none).
zem_engine* ZemViewsEngineHandle();

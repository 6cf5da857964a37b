// The one table through which the preview pane calls the engine, defaulting
// to the DLL's exports. Tests install a scripted or counting copy. UI thread.
#pragma once
#include "zemlok.h"

#define ZEM_PREVIEW_ENGINE_CALLS(X)                                                                   \
  X(db_GetName) X(db_GetPath) X(db_GetParentDirectory) X(db_GetFileSize) X(db_GetModifyTime)         \
  X(db_GetRating) X(db_GetChildrenCount) X(db_IsFieldEnabled) X(result_GetFileIdIndex)                \
  X(result_GetFileIco) X(util_FormatFileSize)

struct ZemPreviewEngineCalls {
#define ZEM_PREVIEW_FIELD(name) decltype(&zem_##name) name = &zem_##name;
  ZEM_PREVIEW_ENGINE_CALLS(ZEM_PREVIEW_FIELD)
#undef ZEM_PREVIEW_FIELD
};

const ZemPreviewEngineCalls& ZemPreviewEngine();
// Installs a table (copied); null restores the DLL's exports.
void ZemSetPreviewEngine(const ZemPreviewEngineCalls* calls);

// heavydirs' walk of a result through the engine (the worker's count).
#include <algorithm>

#include "plugins/sidebarkit/heavydirs/heavydirs.h"

std::string CountResultFolders(zem_result* r, const std::function<std::string()>& config,
                               const std::function<bool()>& abandoned, std::vector<std::wstring>* paths) {
  paths->clear();
  if (!r || !zem_result_IsEffective(r)) return "[]";
  const int total = zem_result_GetCount(r);
  if (total <= 0) return "[]";
  const FolderLimits limits = ReadFolderLimits(config ? config() : std::string());
  zem_engine* engine = zem_result_GetZemEngine(r);
  if (!engine) return "[]";
  FolderWalk walk;
  walk.total = total;
  walk.cap = limits.cap;
  walk.folderAt = [r, engine](int64_t i) -> const char* {
    const int id = zem_result_GetFileId(r, static_cast<int>(i));
    return id < 0 ? nullptr : zem_db_GetParentDirectory(engine, id);
  };
  walk.abandoned = abandoned;
  FolderTally tally;
  if (!WalkFolders(walk, &tally)) return std::string();
  return FolderGroupJson(tally.Sorted(), limits.shown, std::min<int64_t>(total, limits.cap), total, paths);
}

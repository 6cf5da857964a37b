// heavydirs' walk of a result through the engine (the worker's count).
#include <algorithm>
#include <vector>

#include "plugins/sidebarkit/heavydirs/heavydirs.h"

// Builds a FolderWalk over the live result and hands it to WalkFolders, then turns the tally into
// the group text. The cheap refusals come first, so the configuration is not read for a dead or
// empty result, and paths is cleared before them so "[]" never leaves old folders behind.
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
  // The ids come a block at a time (the walk asks in order).
  std::vector<int> block(1024);
  int64_t blockStart = -1, blockSize = 0;
  walk.parentAt = [&, r, engine](int64_t i) -> int64_t {
    if (blockStart < 0 || i < blockStart || i >= blockStart + blockSize) {
      // Rounds down to a block start: position 2500 loads 2048 to 3071, and the next 571 positions
      // need no engine call.
      blockStart = i - i % 1024;
      blockSize = std::max(0, zem_result_CopyFileIdsByRange(r, static_cast<int>(blockStart), block.data(), 1024));
    }
    // The engine may hand over fewer ids than asked for, as when the result shrank; such positions
    // count as having no folder.
    if (i >= blockStart + blockSize) return -1;
    const int id = block[static_cast<size_t>(i - blockStart)];
    return id < 0 ? -1 : zem_db_GetParentDirectoryId(engine, id);
  };
  // Declared outside the lambda because the returned pointer must outlive the call; the next call
  // overwrites it.
  std::string folder;
  walk.folderOf = [engine, &folder](int64_t parent) -> const char* {
    const char* p = zem_db_GetPath(engine, static_cast<int>(parent));
    if (!p || !*p) return nullptr;
    folder = p;
    if (folder.back() != '\\') folder += '\\';  // a drive's record is "X:"
    return folder.c_str();
  };
  walk.abandoned = abandoned;
  FolderTally tally;
  if (!WalkFolders(walk, &tally)) return std::string();
  // The share walked is the smaller of total and cap: 1000000 results under a cap of 300000 give a
  // title with "前 30w 条".
  return FolderGroupJson(tally.Sorted(static_cast<size_t>(limits.shown)), limits.shown, std::min<int64_t>(total, limits.cap), total, paths);
}

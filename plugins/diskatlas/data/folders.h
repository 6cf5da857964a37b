// Folder listings from the engine's index and the caches of the views.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/node.h"

struct zem_engine;

namespace diskatlas {

struct FolderTotals {
  uint64_t bytes = 0;
  uint64_t files = 0;
  uint64_t folders = 0;
};

// The engine state as the map reads it; a pinned value (>= 0) replaces the
// engine's for tests, -1 reads the engine.
void PinEngineState(int32_t state);
// The default engine exists and is idle, applying changes or searching.
bool IsEngineReady(zem_engine* engine);

// Ranking key of a child among the 200 kept: the items beneath first (at
// most 2^20 - 1), the bytes second (at most 2^44 - 1).
uint64_t RankKey(uint64_t bytes, uint64_t beneath);

// The file id a node's path has now: the node's own id while the engine
// still gives that id this path (ids are rows, and a freed row is reused by
// the next file added), else the id the path has now; -1 when the path is
// no longer indexed or the engine is not ready.
int32_t CurrentFileId(const N& node);

// One folder's children (at most 200, the highest ranked) with totals over all.
std::vector<N> ListFolderChildren(const std::wstring& path, FolderTotals* totals, int32_t mode);
// The listing with the larger subfolders' children pre-loaded.
std::vector<N> BuildFolderTree(const std::wstring& path, FolderTotals* totals, int32_t mode);

// Default expansion of a fresh view and the restoring of a saved one; both
// may load children.
void DefaultExpansion(std::vector<N>* list, int32_t mode);
void RestoreExpansion(std::vector<N>* list, const std::set<std::wstring>& saved, int32_t mode);
// A click on a large folder tile.
void ToggleExpand(N* n, int32_t mode);

// The folder lists, their totals and saved expansions of one window, at most
// kMaxCachedFolders; the one shown longest ago goes first, never one that is
// kept (the current folder, those on the navigation stacks).
constexpr size_t kMaxCachedFolders = 64;
class FolderCache {
 public:
  std::vector<N>* Find(const std::wstring& path);
  const FolderTotals* Totals(const std::wstring& path) const;
  // Stores a list (replacing an older one) and marks it shown now; drops the
  // oldest unkept entries beyond the bound.
  std::vector<N>* Put(const std::wstring& path, std::vector<N> list, const FolderTotals& totals,
                      const std::set<std::wstring>& kept);
  void Touch(const std::wstring& path);
  void Remove(const std::wstring& path);
  void Clear();
  size_t Size() const { return lists_.size(); }
  std::map<std::wstring, std::set<std::wstring>>& Expanded() { return expanded_; }

 private:
  std::map<std::wstring, std::vector<N>> lists_;
  std::map<std::wstring, FolderTotals> totals_;
  std::map<std::wstring, std::set<std::wstring>> expanded_;
  std::list<std::wstring> shown_;  // least recently shown first
};

}  // namespace diskatlas

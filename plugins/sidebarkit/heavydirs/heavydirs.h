// heavydirs: the folders that directly hold most results of the last
// finished search, as the sidebar group "结果目录"; a click restricts the
// window's search to the folder. The counting rules and texts here; the
// worker, its hand-over and the exports in plugin_win32.cpp.
#pragma once
#include <cstdint>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/include/zemlok.h"

struct FolderCount {
  std::wstring path;  // as the engine gave it, trailing backslash included
  int64_t count = 0;
};

// 统计条数上限 (10000..5000000, else 300000) and 显示条数 (5..60, else 20).
struct FolderLimits {
  int64_t cap = 300000;
  int shown = 20;
};
FolderLimits ReadFolderLimits(const std::string& config);

// Counts results by parent folder; paths that differ only in ASCII letter
// case are one folder, kept as first seen.
class FolderTally {
 public:
  // The engine's UTF-8 parent folder of `count` results; null or empty is
  // skipped.
  void Add(const char* folder, int64_t count = 1);
  // The first `most` folders, more results first, equal counts by path
  // ignoring ASCII case.
  std::vector<FolderCount> Sorted(size_t most = SIZE_MAX) const;
  void Reserve(size_t folders);

 private:
  std::string key_;  // reused: the folded bytes of the folder being added
  std::unordered_map<std::string, size_t> index_;  // folded bytes -> slot; SIZE_MAX for an unusable name
  std::vector<FolderCount> folders_;
};

// What a count walks: the result's size, the parent folder's id of position
// i (negative: none), the path of a parent folder id with its trailing
// backslash (valid until the next call) and whether to give up, asked
// before position 0 and every 1024 steps. Positions are grouped by parent
// id first, so the path is read once per folder, and of that folder itself:
// positions may hold other files by then (a re-sort, file changes).
struct FolderWalk {
  int64_t total = 0;
  int64_t cap = 300000;
  std::function<int64_t(int64_t)> parentAt;
  std::function<const char*(int64_t)> folderOf;
  std::function<bool()> abandoned;
};
// False when abandoned; the tally holds the walked positions otherwise.
bool WalkFolders(const FolderWalk& walk, FolderTally* tally);

// The last folder name of a path ("C:" for a drive root).
std::wstring FolderLabel(const std::wstring& path);
// Labels, each equal one prefixed with its parent's label until unique
// (the last of equal ones keeps its plain label).
std::vector<std::wstring> BuildFolderTitles(const std::vector<FolderCount>& folders);

// The group text of the first `shown` folders (sorted), titled with the
// walked share when fewer than total results were walked; "[]" when there
// are none. The shown folders' paths go to paths, in item order.
std::string FolderGroupJson(const std::vector<FolderCount>& sorted, int shown, int64_t walked, int64_t total,
                            std::vector<std::wstring>* paths);
// The item menu for the clicked item's id; empty unless it begins "tf:go:".
std::string FolderMenuJson(const char* itemId);
// The folder index of "tf:<verb>:" + n: the leading decimal number of the
// rest (0 when there is none); -1 when the command is another or n is
// negative or not below shown.
int64_t FolderCommandIndex(const char* command, const char* verb, size_t shown);

// The group text of a finished result, walked through the engine: "[]" for
// a null, dead or empty result or one without an engine; "" when abandoned
// (asked before the first position and every 1024). The configuration is
// read once the result has results.
std::string CountResultFolders(zem_result* r, const std::function<std::string()>& config,
                               const std::function<bool()>& abandoned, std::vector<std::wstring>* paths);

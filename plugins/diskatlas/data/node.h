// The map's node record and its sort order (no engine, no windows).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace diskatlas {

struct N {
  std::wstring path;
  std::wstring name;
  int32_t id = -1;
  uint64_t size = 0;
  uint64_t items = 0;
  uint64_t files = 0;
  uint64_t folders = 0;
  bool isDir = false;
  bool expanded = false;
  bool loadedEmpty = false;
  std::vector<N> children;
};

// The field the sort mode names: 1 items, 2 files, 3 folders, else size.
uint64_t SortValue(const N& n, int32_t mode);
// The tile weight: the sort value, 1 when it is 0.
uint64_t SortWeight(const N& n, int32_t mode);
// Largest first by the sort value (as signed 64-bit), then by size.
bool SortsBefore(const N& a, const N& b, int32_t mode);
void SortList(std::vector<N>* list, int32_t mode);
// The list and every loaded child list, recursively.
void SortTree(std::vector<N>* list, int32_t mode);
// Depth first, exact comparison of paths.
N* FindNode(std::vector<N>* list, const std::wstring& path);

std::wstring TrimTrailingSeparators(const std::wstring& path);
std::wstring WithTrailingSeparator(const std::wstring& path);
std::wstring LeafName(const std::wstring& path);
// The path without trailing separators, in lower case (a tile's focus key).
std::wstring LowerKey(const std::wstring& path);

}  // namespace diskatlas

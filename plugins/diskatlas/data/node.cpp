/*
 * Orders and searches the node tree and cuts paths into the forms used as names and keys.
 * SortsBefore is the one ordering rule, shared by SortList, SortTree and the folder ranking, and
 * it rests on SortValue. The path helpers build on TrimTrailingSeparators, which accepts both
 * slashes.
 */
#include "plugins/diskatlas/data/node.h"

#include <algorithm>
#include <cwctype>

namespace diskatlas {

uint64_t SortValue(const N& n, int32_t mode) {
  switch (mode) {
    case 1: return n.items;
    case 2: return n.files;
    case 3: return n.folders;
    default: return n.size;
  }
}

uint64_t SortWeight(const N& n, int32_t mode) {
  uint64_t v = SortValue(n, mode);
  return v > 0 ? v : 1;
}

bool SortsBefore(const N& a, const N& b, int32_t mode) {
  int64_t va = static_cast<int64_t>(SortValue(a, mode)), vb = static_cast<int64_t>(SortValue(b, mode));
  if (va != vb) return va > vb;
  // Files listed by ListFolderChildren have 0 items, files and folders, so in modes 1 to 3 this
  // line alone orders them.
  return a.size > b.size;
}

void SortList(std::vector<N>* list, int32_t mode) {
  // Nodes are moved in place and full ties may land in any order, so node pointers taken earlier
  // may then refer to other nodes.
  std::sort(list->begin(), list->end(), [mode](const N& a, const N& b) { return SortsBefore(a, b, mode); });
}

void SortTree(std::vector<N>* list, int32_t mode) {
  SortList(list, mode);
  for (N& n : *list) {
    if (!n.children.empty()) SortTree(&n.children, mode);
  }
}

N* FindNode(std::vector<N>* list, const std::wstring& path) {
  for (N& n : *list) {
    if (n.path == path) return &n;
    if (N* found = FindNode(&n.children, path)) return found;
  }
  return nullptr;
}

std::wstring TrimTrailingSeparators(const std::wstring& path) {
  // "C:\" becomes "C:", and a path of separators alone becomes empty.
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'\\' || path[end - 1] == L'/')) --end;
  return path.substr(0, end);
}

std::wstring WithTrailingSeparator(const std::wstring& path) { return TrimTrailingSeparators(path) + L"\\"; }

std::wstring LeafName(const std::wstring& path) {
  std::wstring t = TrimTrailingSeparators(path);
  size_t at = t.find_last_of(L"\\/");
  // "D:\" has no separator left after trimming, so the whole "D:" is returned.
  return at == std::wstring::npos ? t : t.substr(at + 1);
}

std::wstring LowerKey(const std::wstring& path) {
  std::wstring t = TrimTrailingSeparators(path);
  for (wchar_t& c : t) c = static_cast<wchar_t>(towlower(c));
  return t;
}

}  // namespace diskatlas

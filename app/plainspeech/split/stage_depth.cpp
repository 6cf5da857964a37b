// Depth and directory-count phrases (第三层, 深度大于2, 子文件数大于100的文件夹):
// the phrase stays as it was said, in a chip between the chips of its sides.
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/count_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

bool Forbidden(const ZemChip& c) { return c.dim == 10 || c.dim == 15 || c.dim == 16 || c.dim == 17; }

// A side split one level deeper into at least one chip and none forbidden.
bool SplitSide(const std::wstring& text, const ZemSplitContext& context, ZemChipList& out) {
  out.clear();
  if (!ZemSplitFragment(text, out, ZemNestSplitContext(context))) {
    out.clear();
    return false;
  }
  if (out.empty() || std::any_of(out.begin(), out.end(), Forbidden)) {
    out.clear();
    return false;
  }
  return true;
}

bool DepthValue(const std::wstring& s) {
  std::string sql;
  return !ZemDepthValueToSql(sql, s).empty();
}

bool DirCountValue(const std::wstring& s) {
  std::string sql;
  return !ZemDirCountValueToSql(sql, s).empty();
}

// The folder word the level counts, and its place word and 的, in front of
// the rest (第二级目录里的文档): the rest without them; empty when the tail
// does not start so.
std::wstring AfterCountedFolder(const std::wstring& tail) {
  static const wchar_t* const kFolders[] = {L"子文件夹", L"子目录", L"文件夹", L"目录"};
  static const wchar_t* const kPlaces[] = {L"里面", L"里头", L"里", L"中", L"下", L"内"};
  for (const wchar_t* f : kFolders) {
    if (!ZemStartsWith(tail, f)) continue;
    std::wstring rest = tail.substr(ZemLen(f));
    for (const wchar_t* place : kPlaces)
      if (ZemStartsWith(rest, place)) {
        rest.erase(0, ZemLen(place));
        break;
      }
    if (!ZemStartsWith(rest, L"的")) return std::wstring();
    return ZemNormalizeText(rest.substr(1));
  }
  return std::wstring();
}

}  // namespace

bool ZemDepthChipWithSides(const ZemSplitContext& context, ZemChipList& list, const std::wstring& before,
                           int32_t dim, const std::wstring& value, const std::wstring& after) {
  ZemChipList left, right;
  if (!before.empty() && !SplitSide(before, context, left)) return false;
  if (!after.empty() && !SplitSide(after, context, right)) return false;
  for (const ZemChip& c : left) ZemChipAddUnique(list, c);
  ZemChipAddUnique(list, ZemChip{dim, value, -1, -1, -2});
  for (const ZemChip& c : right) ZemChipAddUnique(list, c);
  return true;
}

bool ZemRecognizeDepthPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  for (size_t de = clause.find(L'的'); de != std::wstring::npos; de = clause.find(L'的', de + 1)) {
    const std::wstring left = ZemNormalizeText(clause.substr(0, de));
    const std::wstring right = ZemNormalizeText(clause.substr(de + 1));
    if (left.empty() || right.empty()) continue;
    const bool depthWord = ZemContains(left, L"层") || ZemContains(left, L"级") || ZemContains(left, L"深度");
    if (depthWord && DepthValue(left) && ZemDepthChipWithSides(context, list, L"", 18, left, right)) return true;
    if (DirCountValue(left) && ZemDepthChipWithSides(context, list, L"", 19, left, right)) return true;
  }
  for (size_t p = 0; p < clause.size(); ++p) {
    if (!ZemMayCutAt(clause, p) || ZemCutsInsideToken(clause, p)) continue;
    const std::wstring sub = clause.substr(p);
    if (!ZemIsLevelOrdinalPhrase(sub)) continue;
    const size_t m = sub.find_first_of(L"级层");
    if (m == std::wstring::npos) continue;
    const std::wstring head = sub.substr(0, m + 1);
    std::wstring tail = sub.substr(m + 1);
    while (!tail.empty() && (tail[0] == L'子' || tail[0] == L'次' || tail[0] == L'的')) tail.erase(0, 1);
    if (tail.empty() || !DepthValue(head)) continue;
    const std::wstring before = ZemNormalizeText(clause.substr(0, p));
    ZemChipList left, right;
    if (!before.empty() && !SplitSide(before, context, left)) continue;
    if (!SplitSide(tail, context, right)) {
      // A folder the level counts cannot stand alone as a place of its own.
      const std::wstring rest = AfterCountedFolder(tail);
      if (rest.empty() || !SplitSide(rest, context, right)) continue;
    }
    for (const ZemChip& c : left) ZemChipAddUnique(list, c);
    ZemChipAddUnique(list, ZemChip{18, head, -1, -1, -2});
    for (const ZemChip& c : right) ZemChipAddUnique(list, c);
    return true;
  }
  if (DepthValue(clause) && (ZemContains(clause, L"层") || ZemContains(clause, L"深度") || ZemContains(clause, L"第"))) {
    ZemChipAddUnique(list, ZemChip{18, clause, -1, -1, -2});
    return true;
  }
  return false;
}

// Tails about quality or size that are no file condition of their own:
// quality words (高清, 4K, 杜比) are dropped, 大文件/小文件 (and a bare 大/小)
// become a size chip, a list connector left at the end goes; and clauses
// that say the size does not matter (不限大小的文件夹).
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"

namespace {

// The first matching row wins, so 以及 must stay ahead of 及: the other way round, 报告以及 would leave
// 报告以. A null second field drops the word; otherwise that field is the size chip's value, which is
// how a bare 大 becomes 大文件.
const ZemQualityTail kTails[] = {
    {L"高清", nullptr},   {L"超清", nullptr},       {L"无损", nullptr}, {L"蓝光", nullptr}, {L"4K", nullptr},
    {L"8K", nullptr},     {L"HDR", nullptr},        {L"SDR", nullptr},  {L"杜比视界", nullptr},
    {L"杜比全景声", nullptr}, {L"杜比", nullptr},   {L"原画", nullptr}, {L"标清", nullptr}, {L"流畅", nullptr},
    {L"大文件", L"大文件"}, {L"小文件", L"小文件"}, {L"大", L"大文件"}, {L"小", L"小文件"},
    {L"以及", nullptr},   {L"和", nullptr},         {L"与", nullptr},   {L"及", nullptr},   {L"、", nullptr}};
const wchar_t* const kUnlimited[] = {L"不限大小", L"大小不限", L"任意大小", L"大小任意", L"无论大小", L"大小不论",
                                     L"大小都行", L"大小都可以", L"大小都成", L"大小都中", L"大小随便", L"大小随意",
                                     L"不限尺寸", L"尺寸不限", L"不限体积", L"体积不限"};

}  // namespace

const std::span<const ZemQualityTail> kZemQualityTails = kTails;
const ZemWordList kZemUnlimitedSizeWords = kUnlimited;

// Removes one tail per call: 电影高清的 loses 的, then 高清, and leaves 电影. Losing just the 的 also counts
// as success. On false, neither text, chip nor hasSize has been changed.
bool ZemStripQualityTail(std::wstring& text, ZemChip& chip, bool& hasSize) {
  std::wstring w = text;
  bool removedDe = false;
  if (ZemEndsWith(w, L"的")) {
    w = ZemNormalizeText(w.substr(0, w.size() - 1));
    removedDe = true;
  }
  for (const ZemQualityTail& row : kTails) {
    if (!ZemEndsWith(w, row.word)) continue;
    text = ZemNormalizeText(w.substr(0, w.size() - ZemLen(row.word)));
    hasSize = row.sizeValue != nullptr;
    if (hasSize) {
      chip.dim = 6;
      chip.value = row.sizeValue;
      chip.mode = -1;
    }
    return true;
  }
  if (!removedDe) return false;
  text = std::move(w);
  hasSize = false;
  return true;
}

bool ZemQualityTailClause(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  ZemChip size;
  bool hasSize = false;
  std::wstring rest = clause;
  if (!ZemStripQualityTail(rest, size, hasSize)) return false;
  if (rest.empty()) {
    // A quality word alone gives no condition, so the clause is left unhandled.
    if (!hasSize) return false;
    ZemChipAddUnique(list, size);
    return true;
  }
  ZemChipList scratch;
  if (!ZemSplitFragment(rest, scratch, ZemNestSplitContext(context))) return false;
  // A second size condition beside the tail's own would be ambiguous, so the clause is refused
  // before the list is touched.
  if (hasSize) {
    for (const ZemChip& c : scratch)
      if (c.dim == 6) return false;
  }
  for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
  if (hasSize) ZemChipAddUnique(list, size);
  return true;
}

// matched and the result differ on purpose: 不限大小 alone sets matched but returns false, since it
// filters nothing. In 不限大小的文件夹 the kind starts at 5 with 的 at 4, so the head is 不限大小 and 文件夹
// becomes the chip.
bool ZemUnlimitedSizeClause(const std::wstring& clause, ZemChipList& list, bool* matched) {
  if (matched) *matched = false;
  std::wstring head = clause, tail;
  size_t p = 0;
  int dir = 0;
  if (ZemFindKindSuffix(clause, &p, &dir) && p > 0 && clause[p - 1] == L'的') {
    head = ZemNormalizeText(clause.substr(0, p - 1));
    tail = ZemNormalizeText(clause.substr(p));
  }
  head = ZemNormalizeText(ZemCleanNameText(head));
  if (ZemFirstEqual(kUnlimited, head, false) < 0) return false;
  if (matched) *matched = true;
  if (tail.empty()) return false;
  ZemChip chip;
  chip.dim = 12;
  chip.value = tail;
  ZemChipAddUnique(list, chip);
  return true;
}

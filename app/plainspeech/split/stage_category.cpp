// Category phrases (分类是工作文档的, 音乐分类的文件, 不是视频类别的): one of
// the user's categories as a type chip between the chips of its sides.
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

// The order matters in ZemRecognizeCategoryPhrase, whose search takes the first word of this table
// that it finds, not the leftmost one. With 文件分类 first, 工作文件分类的文档 is cut at 2 and gives 工作; with
// 分类 first it would give 工作文件.
constexpr const wchar_t* kCategoryWords[] = {L"文件分类", L"分类", L"类别", L"种类"};
constexpr const wchar_t* kLeadingLinks[] = {L"属于", L"是", L"为", L"叫", L"：", L":"};
constexpr const wchar_t* kInnerLinks[] = {L"属于", L"是", L"为"};
constexpr const wchar_t* kInnerNegations[] = {L"不属于", L"不是", L"不含", L"没有"};
constexpr wchar_t kLeadSeparators[] = L" 的，,、";
constexpr wchar_t kListConnectors[] = L"和与及或、|,，";

// Splits a side one level deeper and wants at least one chip, so words that mean nothing to the
// splitter sink the whole category phrase. On failure out is left empty.
bool SplitCategory(const std::wstring& text, const ZemSplitContext& context, ZemChipList& out) {
  out.clear();
  if (ZemSplitFragment(text, out, ZemNestSplitContext(context)) && !out.empty()) return true;
  out.clear();
  return false;
}

}  // namespace

const ZemWordList kZemCategoryWords = kCategoryWords;

// Handles two shapes: the category word in front (分类是工作文档的) or behind the category (音乐分类的文件). The
// sides go back through ZemSplitFragment with a nested context, and the depth limit stops that
// descent. A false return leaves list as it was.
bool ZemRecognizeCategoryPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  if (!context.categories || context.categories->empty() || context.depth > 2) return false;
  const std::wstring t = N(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  if (t.empty()) return false;
  std::wstring category, rest, lead;
  bool negated = false;
  const int w = ZemFirstPrefix(kCategoryWords, t, false, true);
  if (w >= 0) {
    std::wstring s = N(t.substr(ZemLen(kCategoryWords[w])));
    const int link = ZemFirstPrefix(kLeadingLinks, s, false, false);
    if (link >= 0) s = N(s.substr(ZemLen(kLeadingLinks[link])));
    // A 的 past the first character ends the category at the first 的.
    const size_t de = s.find(L'的');
    if (s.find(L'的', 1) != std::wstring::npos) {
      category = N(s.substr(0, de));
      rest = N(s.substr(de + 1));
    } else {
      category = s;
    }
  } else {
    size_t g = std::wstring::npos, n = 0;
    for (const wchar_t* word : kCategoryWords) {
      const size_t p = t.find(word);
      // A word at position 0 does not count here, because this shape needs a category in front of
      // it.
      if (p != std::wstring::npos && p >= 1) {
        g = p;
        n = ZemLen(word);
        break;
      }
    }
    if (g == std::wstring::npos) return false;
    category = N(t.substr(0, g));
    // Only the piece after the last separator is the category. In 最近的工作分类 the text before 分类 is
    // 最近的工作, so lead becomes 最近 and category 工作.
    const size_t m = category.find_last_of(kLeadSeparators);
    if (m != std::wstring::npos) {
      lead = N(category.substr(0, m));
      category = N(category.substr(m + 1));
    }
    for (const wchar_t* link : kInnerLinks)
      if (ZemStartsWith(category, link)) category.erase(0, ZemLen(link));
    for (const wchar_t* link : kInnerLinks)
      if (ZemEndsWith(category, link)) category.erase(category.size() - ZemLen(link));
    category = N(category);
    // Runs after the links are cut. 不是视频 does not begin with 是, so its negation is still whole
    // here and leaves 视频 with negated set.
    const int neg = ZemFirstPrefix(kInnerNegations, category, false, false);
    if (neg >= 0) {
      negated = true;
      category = N(category.substr(ZemLen(kInnerNegations[neg])));
    }
    rest = N(t.substr(g + n));
    while (!rest.empty() && rest[0] == L'的') rest = N(rest.substr(1));
  }
  if (category.empty()) return false;
  // A negation covers a single category: 不是视频和音乐类别 is refused because of its 和.
  if (negated && category.find_first_of(kListConnectors) != std::wstring::npos) return false;
  std::wstring value;
  if (!ZemMatchCategoryList(category, context.categories, value, negated)) return false;
  ZemChipList restChips, leadChips;
  // Both sides are split into lists of their own before anything is added, so a side that fails
  // cannot leave half a phrase in list. The chips then go in as spoken: lead, category, rest.
  if (!rest.empty() && !SplitCategory(rest, context, restChips)) return false;
  if (!lead.empty() && !SplitCategory(lead, context, leadChips)) return false;
  for (const ZemChip& c : leadChips) ZemChipAddUnique(list, c);
  ZemChipAddUnique(list, ZemChip{7, value, -1, -1, -2});
  for (const ZemChip& c : restChips) ZemChipAddUnique(list, c);
  return true;
}

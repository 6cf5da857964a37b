// Topic phrases (关于预算的表格, 和合同相关的文档) and extension phrases
// (pdf里有合同, 压缩包里有照片, pdf是只读的).
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/stage_recognisers.h"

namespace {

// Order matters, because the first word found decides where the rest begins. With 相关 ahead of 相关的,
// the rest of 合同相关的文档 would be 的文档 instead of 文档.
constexpr const wchar_t* kRelationWords[] = {L"相关联的", L"有关联的", L"相关的", L"有关的",
                                             L"相关联",   L"有关联",   L"相关",   L"有关"};
constexpr const wchar_t* kDe[] = {L"的"};
constexpr const wchar_t* kPlaceAnd[] = {L"里和", L"上和", L"中和", L"内和"};
constexpr const wchar_t* kQuestionWords[] = {L"什么", L"哪些", L"怎么", L"多少", L"谁", L"哪"};
constexpr wchar_t kBrackets[] = L"()\"“”《【（）";
constexpr const wchar_t* kTimeWords[] = {L"昨天", L"今天", L"前天", L"明天", L"后天", L"上周", L"本周", L"这周",
                                         L"去年", L"今年", L"最近", L"月初", L"月底", L"年初", L"年底"};
constexpr const wchar_t* kNegations[] = {L"或者", L"或",   L"没有", L"不是", L"不包含", L"不含有", L"不带", L"不含",
                                         L"不要", L"排除", L"非",   L"但",   L"却",     L"除了",   L"不"};
constexpr const wchar_t* kEdgeWords[] = {L"结尾", L"开头"};
constexpr const wchar_t* kArchiveWords[] = {L"压缩包", L"压缩文件", L"归档", L"备份包", L"压缩档"};
constexpr const wchar_t* kNeverExtension[] = {L"文件夹", L"目录", L"子文件夹", L"子目录", L"桌面", L"回收站"};


bool ForbiddenSentenceChip(const ZemChip& c) { return c.dim == 10 || c.dim == 15 || c.dim == 16; }

// A rest split as a whole sentence, with the context's names, dictionary and options.
bool SplitRestSentence(const std::wstring& rest, const ZemSplitContext& context, ZemChipList& out) {
  out.clear();
  return ZemSplitSentence(rest, out, nullptr, nullptr, context.categories, context.dictionary, context.options) &&
         !out.empty() && std::none_of(out.begin(), out.end(), ForbiddenSentenceChip);
}

// Callers only test whether the result is empty: an empty string means that the text cannot be
// turned into an extension condition.
std::string ExtSql(const std::wstring& s) {
  std::string sql;
  return ZemExtValueToSql(sql, "Ext", s, false);
}

// One matching row is enough to refuse, so the order of the rows does not change the answer. The
// kLength and kDigit rows carry neither words nor characters because Meets has their limits built
// in.
const ZemTopicRefusal kTopicRefusals[] = {
    {ZemTopicTest::kLength, {}, nullptr},
    {ZemTopicTest::kContains, kDe, nullptr},
    {ZemTopicTest::kContains, kPlaceAnd, nullptr},
    {ZemTopicTest::kLastChar, {}, L"里上中内"},
    {ZemTopicTest::kContains, kQuestionWords, nullptr},
    {ZemTopicTest::kAnyChar, {}, kBrackets},
    {ZemTopicTest::kContains, kTimeWords, nullptr},
    {ZemTopicTest::kDigit, {}, nullptr},
    {ZemTopicTest::kContains, kNegations, nullptr},
    {ZemTopicTest::kContains, kEdgeWords, nullptr},
};

// An empty topic meets kLength, as does one of 25 characters or more; 24 still pass. A test value
// without a case falls through to true and refuses the topic.
bool Meets(const ZemTopicRefusal& r, const std::wstring& t) {
  switch (r.test) {
    case ZemTopicTest::kLength: return t.empty() || t.size() > 24;
    case ZemTopicTest::kContains: return ZemFirstSubstring(r.words, t) >= 0;
    case ZemTopicTest::kLastChar: return !t.empty() && Has(r.chars, t.back());
    case ZemTopicTest::kAnyChar: return t.find_first_of(r.chars) != std::wstring::npos;
    case ZemTopicTest::kDigit: return t.find_first_of(L"0123456789") != std::wstring::npos;
  }
  return true;
}

}  // namespace

const ZemWordList kZemTopicRelationWords = kRelationWords;
const ZemWordList kZemArchiveWords = kArchiveWords;
const ZemWordList kZemNeverExtensionWords = kNeverExtension;
const std::span<const ZemTopicRefusal> kZemTopicRefusals(kTopicRefusals);

bool ZemTopicRefused(const std::wstring& topic) {
  for (const ZemTopicRefusal& r : kTopicRefusals)
    if (Meets(r, topic)) return true;
  return false;
}

// Takes the connecting words off both ends, so 和合同 becomes 合同. A leading 和, 与, 跟 or 及 goes only
// while another character follows, which means that a lone 和 comes back as 和.
std::wstring ZemCleanTopicText(const std::wstring& text) {
  std::wstring t = text;
  while (!t.empty() && (t.back() == L'的' || t.back() == L'了')) t.pop_back();
  while (t.size() > 1 && Has(L"和与跟及", t[0])) t.erase(0, 1);
  while (!t.empty() && t.back() == L'的') t.pop_back();
  return N(t);
}

// Tries a leading 关于, then conditions in front of 关于, then a relation word, then 和有关 or 跟有关. Each
// form fills topic and rest; the shared tail checks the topic and splits the rest as a sentence.
bool ZemRecognizeTopicPhrase(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  const size_t entry = list.size();
  std::wstring topic, rest;
  ZemChipList leading;
  bool leadingForm = false;
  if (clause.size() >= 2 && ZemStartsWith(clause, L"关于")) {
    const std::wstring s = clause.substr(2);
    // The last 的 separates topic and rest: 关于预算的表格 gives 预算 and 表格. With an earlier 的 the topic
    // itself contains one and is refused by the table.
    const size_t o = s.rfind(L'的');
    if (s.empty() || o == std::wstring::npos || o == 0) return false;
    topic = ZemCleanTopicText(s.substr(0, o));
    rest = N(s.substr(o + 1));
    leadingForm = true;
  }
  if (!leadingForm) {
    // The search starts at 1 because something must stand before 关于. In 昨天修改的关于预算的表格, l is 5 and f
    // is 9, so the topic is the two characters from index 7, 预算, and the lead is 昨天修改的.
    const size_t l = clause.find(L"关于", 1);
    const size_t f = clause.rfind(L'的');
    if (l != std::wstring::npos && f != std::wstring::npos && f > l + 2) {
      const std::wstring candidate = ZemCleanTopicText(clause.substr(l + 2, f - l - 2));
      const std::wstring candidateRest = N(clause.substr(f + 1));
      std::wstring lead = N(clause.substr(0, l));
      // Demonstratives at the end of the lead are removed until none is left. The scan restarts
      // after each removal because a different one may now be last, and a lead that is nothing but
      // a demonstrative is kept.
      for (bool again = true; again;) {
        again = false;
        for (const wchar_t* d : kZemDemonstratives) {
          if (lead.size() > ZemLen(d) && ZemEndsWith(lead, d)) {
            lead = N(lead.substr(0, lead.size() - ZemLen(d)));
            again = true;
            break;
          }
        }
      }
      ZemChipList scratch;
      // The split is taken only if the lead is understood. Otherwise topic stays empty and the
      // relation words below get their turn.
      if (!candidate.empty() && !lead.empty() && ZemSplitFragment(lead, scratch, ZemNestSplitContext(context)) &&
          !scratch.empty()) {
        topic = candidate;
        rest = candidateRest;
        leading = std::move(scratch);
      }
    }
    for (const wchar_t* w : kRelationWords) {
      if (!topic.empty()) break;
      const size_t o = clause.find(w);
      if (o == std::wstring::npos || o < 1) continue;
      topic = ZemCleanTopicText(clause.substr(0, o));
      rest = N(clause.substr(o + ZemLen(w)));
    }
    // This form overrides the loop above. For 和有关合同的文档 the loop finds 有关 at index 1 and sets the
    // topic to 和; here the text after the first three characters is cut again into 合同 and 文档.
    if (clause.size() >= 3 && (ZemStartsWith(clause, L"和有关") || ZemStartsWith(clause, L"跟有关"))) {
      const std::wstring s = clause.substr(3);
      const size_t t = s.rfind(L'的');
      if (t == std::wstring::npos || t == 0) return false;
      topic = N(s.substr(0, t));
      rest = N(s.substr(t + 1));
      leading.clear();
    }
  }
  // A clause that fitted none of the forms arrives with an empty topic and is refused here, before
  // the list is touched.
  if (ZemTopicRefused(topic)) return false;
  for (const ZemChip& c : leading) ZemChipAddUnique(list, c);
  ZemChipAddUnique(list, ZemChip{1, ZemRegexEscape(topic), 1, -1, -2});
  if (rest.empty()) return true;
  ZemStripTrailingFillers(rest);
  ZemChipList sentence;
  if (!SplitRestSentence(rest, context, sentence)) {
    // The topic and leading chips are already in the list, so a rest that cannot be split has to
    // take them out again.
    list.resize(entry);
    return false;
  }
  for (const ZemChip& c : sentence) ZemChipAddUnique(list, c);
  return true;
}

// Cuts at the first 里 or 中 whose left side names an extension or a family: pdf里有合同 is cut at index
// 3 into pdf and 有合同. The left side becomes a dimension 12 chip, the right side a text chip or the
// chips of a sentence.
bool ZemRecognizeExtInside(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  if (clause.size() < 3) return false;
  const size_t entry = list.size();
  std::wstring left, right;
  bool found = false;
  // The bounds leave at least one character on either side of the cut.
  for (size_t i = 1; i + 1 < clause.size() && !found; ++i) {
    if (clause[i] != L'里' && clause[i] != L'中') continue;
    left = N(clause.substr(0, i));
    right = N(clause.substr(i + 1));
    if (!right.empty() && right[0] == L'的') right = N(right.substr(1));
    ZemStripTrailingFillers(right);
    // A family word or any extension (ZemIsExtValue alone knows only the
    // families, so pdf里有合同 would never split).
    found = !left.empty() && !right.empty() && (ZemIsExtValue(left) || !ExtSql(left).empty());
  }
  if (!found) return false;
  // ZemIsExtValue alone may have accepted the left side, so it must also produce SQL here. Folder
  // words, the desktop and the recycle bin are never extensions.
  if (ZemFirstEqual(kNeverExtension, left, false) >= 0 || ExtSql(left).empty()) return false;
  ZemChipAddUnique(list, ZemChip{12, left, -1, -1, -2});
  const bool archive = ZemFirstPrefix(kArchiveWords, left, false, false) >= 0;
  if (ZemStartsWith(right, L"有") && right.size() > 1) {
    std::wstring r = N(right.substr(1));
    while (!r.empty() && r.back() == L'的') r.pop_back();
    r = N(r);
    if (r.empty() || ZemHasOrNegationWord(r) || ZemHasHowManyWord(r)) {
      list.resize(entry);
      return false;
    }
    // For an archive the words name what is inside it: 压缩包里有照片 gives dimension 15 with the plain
    // text 照片. For other files they become a dimension 2 regex, hence the escaping.
    ZemChipAddUnique(list, archive ? ZemChip{15, r, -1, -1, -2} : ZemChip{2, ZemRegexEscape(r), 1, -1, -2});
    return true;
  }
  ZemChipList scratch;
  if (!SplitRestSentence(right, context, scratch)) {
    list.resize(entry);
    return false;
  }
  // A single extension after an archive word describes the archive's contents, so it moves to
  // dimension 15 and does not stand as a second dimension 12 chip. This has to follow
  // SplitRestSentence, which refuses dimension 15.
  if (archive && scratch.size() == 1 && scratch[0].dim == 12) scratch[0].dim = 15;
  for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
  return true;
}

// In pdf是只读的 the search for 是 starts just before the final 的 and stops at index 3, leaving pdf and
// 只读. Both chips are added only after the last check, so a refusal leaves the list alone.
bool ZemRecognizeExtIsAttribute(const std::wstring& clause, ZemChipList& list) {
  if (clause.size() < 5 || clause.back() != L'的') return false;
  const size_t b = clause.rfind(L'是', clause.size() - 2);
  if (b == std::wstring::npos || b < 1) return false;
  const std::wstring left = N(clause.substr(0, b));
  const std::wstring right = N(clause.substr(b + 1, clause.size() - 1 - (b + 1)));
  if (left.empty() || right.empty() || right.size() > 12 || ZemStartsWithNegation(right)) return false;
  // The null outputs make this a plain yes or no: is the text an attribute value at all?
  if (!ZemParseAttributeValue(right, nullptr, nullptr, nullptr) || ZemHasOrNegationWord(right)) return false;
  if (ExtSql(left).empty()) return false;
  ZemChipAddUnique(list, ZemChip{8, right, -1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, left, -1, -1, -2});
  return true;
}

// Exclusions: 去掉中文, 排除大于1K的, 不要隐藏文件, mp3就不要了. The condition
// after (or before) the exclusion word is read by the ordinary interpreter
// and each resulting chip is turned into its opposite; a chip that cannot be
// negated fails the clause, and nothing reaches the caller's list then.
// Also the two negation services: a size or rating condition compiled back
// with the opposite comparison, and the test for an already negated chip.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"

namespace {

// Reads the condition next to an exclusion word into a scratch list and builds its opposite.
// ZemExclusionSuffixClause rewrites a trailing exclusion word as a leading 去掉 and hands over to
// ZemExclusionClauseToChips, which strips the word, splits the rest with a nested context and
// picks a way to negate by the number and kind of chips. Name chips become negated expressions, a
// single other chip goes to NegateSingle, and a few pairs have just their first chip negated.
// Sizes and ratings are turned round by way of their SQL.
const wchar_t* const kPrefixes[] = {L"过滤掉", L"筛掉",   L"排除掉", L"剔除掉", L"屏蔽掉", L"去除掉",
                                    L"去掉",   L"去除",   L"剔除",   L"滤掉",   L"排除",   L"隐藏",
                                    L"不显示", L"别显示", L"屏蔽",   L"不要",   L"拿掉",   L"扣掉",
                                    L"刨去掉", L"刨去",   L"刨掉",   L"别给我整", L"别给我", L"不带"};
// Longer endings stand before the ones they contain, such as 过滤掉 before 滤掉, so that a first match
// does not leave 过 behind in the condition.
const wchar_t* const kSuffixes[] = {L"不想要", L"就不要了", L"不要了", L"就不用了", L"就不必了", L"不要",
                                    L"排除掉", L"排除",     L"去掉",   L"过滤掉",   L"筛掉",     L"滤掉",
                                    L"拿掉",   L"拉倒",     L"除外",   L"屏蔽掉",   L"屏蔽",     L"不显示",
                                    L"别显示", L"剔除掉",   L"剔除",   L"去除掉",   L"去除"};
const wchar_t* const kThingTails[] = {L"的东西", L"的东西。", L"的"};
const wchar_t* const kBareDimensions[] = {L"大小", L"体积",     L"尺寸", L"评分",   L"分数", L"文件名", L"名字",
                                          L"文件内容", L"正文", L"扩展名", L"后缀", L"格式", L"路径", L"排序"};
const wchar_t* const kDrivePrefixes[] = {L"排除", L"不在", L"除了", L"除"};
const wchar_t* const kExtPrefixes[] = {L"不包含", L"不含有", L"不带有", L"不带", L"不含",
                                       L"没有",   L"不要",   L"除了",   L"除"};
const wchar_t* const kNegationLeads[] = {L"排除", L"除",   L"不在", L"除了", L"没有", L"不含",
                                         L"不包含", L"不要", L"去掉", L"去除", L"剔除"};

struct Negation {
  const char* op;
  const wchar_t* written;
};
// The right side is text for a chip value, not SQL, so it must be wording the size and rating
// readers accept. Both != and <> turn into a plain equals sign.
const Negation kNegations[] = {{"<", L">="}, {"<=", L">"}, {">", L"<="}, {">=", L"<"},
                               {"=", L"不等于"}, {"!=", L"="}, {"<>", L"="}};

// Other dimensions give an empty string, which the callers here take as a value that did not
// compile.
std::string SqlOf(int32_t dim, const std::wstring& value) {
  std::string sql;
  if (dim == 12) ZemExtValueToSql(sql, "Ext", value, false);
  if (dim == 6) ZemSizeValueToSql(sql, "Size", value);
  if (dim == 9) ZemScoreValueToSql(sql, "Score", value);
  return sql;
}

// Strips a leading word of the list (longer than it) and reports it.
bool StripNegatedPrefix(std::wstring& a, ZemWordList words) {
  const int w = ZemFirstPrefix(words, a, false, true);
  if (w < 0) return false;
  a = ZemNormalizeText(a.substr(ZemLen(words[w])));
  return true;
}

// The one chip of case B negated, or false.
bool NegateSingle(ZemChip chip, const std::wstring& rest, const std::wstring& clause, ZemChipList& out) {
  // Looks for the earliest point from which the rest is nothing but kind words. If a condition
  // stands before them, the chip must be a size or rating whose SQL mentions IsDir, as proof that
  // the kind went into the chip; otherwise the clause fails. A rest made wholly of kind words
  // passes.
  for (size_t i = 0; i < rest.size(); ++i) {
    if (!IsKindWords(rest.substr(i))) continue;
    if (i > 0) {
      if (chip.dim != 6 && chip.dim != 9) return false;
      const std::string sql = SqlOf(chip.dim, chip.value);
      if (sql.size() <= 4 || sql.find("IsDir") == std::string::npos) return false;
    }
    break;
  }
  switch (chip.dim) {
    case 6:
    case 9: {
      const bool size = chip.dim == 6;
      std::wstring negated;
      if (!ZemNegateSqlCondition(SqlOf(chip.dim, chip.value), size ? L"大小" : L"评分", negated)) return false;
      // Compiles the rewritten value once more, so a wording the reader cannot take back fails
      // here instead of becoming a chip without effect.
      const std::string check = SqlOf(chip.dim, negated);
      if (size ? check.find("Size") == std::string::npos : check.empty()) return false;
      chip.value = negated;
      break;
    }
    case 8: {
      // A blank means several attributes in one value, and one leading 非 could not negate them
      // all.
      if (chip.value.find(L' ') != std::wstring::npos) return false;
      bool negated = false;
      std::wstring word;
      if (ZemParseAttributeValue(chip.value, &negated, nullptr, &word))
        chip.value = negated ? word : L"非" + word;
      else
        chip.value = L"非" + chip.value;
      break;
    }
    case 11: {
      std::wstring a = chip.value;
      // Excluding an exclusion gives the plain drive: D盘 becomes 排除D盘, while 不在D盘 becomes D盘.
      // Anything but one character and 盘 is refused.
      const bool already = StripNegatedPrefix(a, kDrivePrefixes);
      if (a.size() != 2 || a[1] != L'盘') return false;
      chip.value = already ? a : L"排除" + a;
      break;
    }
    case 12: {
      const std::string s0 = SqlOf(12, chip.value);
      ZemChip whole;
      if (ZemExtWordToChip(clause, whole)) {
        const std::string s1 = SqlOf(12, whole.value);
        // If the full clause compiles to something other than the bare chip, the extension reader
        // has understood the exclusion word itself, and the clause is kept as the value. Equal SQL
        // would mean the word had no effect.
        if (!s1.empty() && s1 != s0) {
          ZemChipAddUnique(out, ZemChip{12, clause, -1, -1, -2});
          return true;
        }
      }
      std::wstring a = chip.value;
      // As with drives, an existing negation is taken off rather than doubled: mp3 becomes 没有mp3,
      // and 没有mp3 becomes mp3.
      const bool already = StripNegatedPrefix(a, kExtPrefixes);
      while (!a.empty() && a.back() == L'的') a = ZemNormalizeText(a.substr(0, a.size() - 1));
      const std::wstring value = already ? a : L"没有" + a;
      if (SqlOf(12, value).empty()) return false;
      chip.value = value;
      break;
    }
    default:
      return false;
  }
  ZemChipAddUnique(out, chip);
  return true;
}

}  // namespace

const ZemWordList kZemExclusionPrefixes = kPrefixes;
const ZemWordList kZemExclusionSuffixes = kSuffixes;
const ZemWordList kZemThingTails = kThingTails;
const ZemWordList kZemBareDimensionWords = kBareDimensions;
const ZemWordList kZemNegatedDrivePrefixes = kDrivePrefixes;
const ZemWordList kZemNegatedExtPrefixes = kExtPrefixes;
const ZemWordList kZemNegationLeadWords = kNegationLeads;

// Handles one comparison behind the standard SQL prefix and sets out only on success. With the
// label 大小, the condition Size > 1024 gives 大小<=1024. Conditions joined by AND or OR are refused,
// since their opposite is not a single comparison.
bool ZemNegateSqlCondition(const std::string& sql, const std::wstring& label, std::wstring& out) {
  if (sql.compare(0, kZemSqlPrefixLength, kZemSqlPrefix) != 0) return false;
  const std::string cond = sql.substr(kZemSqlPrefixLength);
  if (cond.size() >= 5 && cond.find(" AND ") != std::string::npos) return false;
  if (cond.size() >= 4 && cond.find(" OR ") != std::string::npos) return false;
  const size_t at = cond.find_first_of("<>=!~");
  if (at == std::string::npos || at == 0) return false;
  const size_t end = cond.find_first_not_of("<>=!~", at);
  // Takes the whole run of operator characters, so >= is not mistaken for >. An operator missing
  // from the table, such as !~, finds no entry and fails.
  const std::string op = cond.substr(at, end == std::string::npos ? std::string::npos : end - at);
  std::string value = end == std::string::npos ? "" : cond.substr(end);
  const size_t first = value.find_first_not_of(' ');
  value = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
  if (value.size() > 1 && value.front() == '\'' && value.back() == '\'') value = value.substr(1, value.size() - 2);
  if (value.empty()) return false;
  std::wstring wide;
  for (char c : value) {
    // The value is widened byte by byte, which is right for ASCII but would break a multibyte
    // character into wrong ones.
    if (c < 0x20 || c > 0x7E) return false;
    wide += wchar_t(c);
  }
  for (const Negation& n : kNegations) {
    if (op != n.op) continue;
    out = label + n.written + wide;
    return true;
  }
  return false;
}

// Extension, size and rating chips are judged by their SQL, where IsDir = 1 also counts as
// negated; if there is none, the leading words decide. Name chips are judged by the negative
// lookahead at the start of their expression.
bool ZemChipIsNegated(const ZemChip& chip) {
  if (chip.dim == 12 || chip.dim == 6 || chip.dim == 9) {
    const std::string sql = SqlOf(chip.dim, chip.value);
    if (!sql.empty()) {
      return (sql.size() > 5 && sql.find("NOT IN") != std::string::npos) ||
             (sql.size() > 1 && sql.find("!=") != std::string::npos) ||
             (sql.size() >= 9 && sql.find("IsDir = 1") != std::string::npos);
    }
  } else if (chip.dim == 1 || chip.dim == 2) {
    return ZemStartsWith(chip.value, L"^(?!");
  }
  return ZemFirstPrefix(kNegationLeads, chip.value, false, true) >= 0;
}

const wchar_t* ZemFindExclusionPrefix(const std::wstring& text, size_t* length) {
  // The first match wins, so kPrefixes must keep 排除掉 ahead of 排除, or 掉 would end up in the
  // condition.
  for (const wchar_t* w : kPrefixes) {
    const size_t n = ZemLen(w);
    if (n >= text.size() || !ZemStartsWith(text, w)) continue;
    // 隐藏的 describes files that are hidden, whereas 隐藏 before other text is an order to hide them.
    // The length test above guarantees that text[n] exists.
    if (ZemEquals(std::wstring(w), L"隐藏") && text[n] == L'的') continue;
    if (length) *length = n;
    return w;
  }
  return nullptr;
}

size_t ZemFindExclusionSuffix(const std::wstring& text) {
  const int w = ZemFirstSuffix(kSuffixes, text, false, true);
  return w < 0 ? 0 : ZemLen(kSuffixes[w]);
}

bool ZemExclusionSuffixClause(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  const size_t n = ZemFindExclusionSuffix(clause);
  if (n == 0) return false;
  std::wstring x = ZemNormalizeText(clause.substr(0, clause.size() - n));
  while (!x.empty() && ZemInSet(L"的就都也", x.back())) x = ZemNormalizeText(x.substr(0, x.size() - 1));
  if (x.empty()) return false;
  ZemChipList scratch;
  // A trial run: the text must make sense without the exclusion word. Its chips are dropped, and
  // mp3就不要了 goes on as 去掉mp3.
  if (!ZemRunClauseCore(x, scratch, context) || scratch.empty()) return false;
  return ZemExclusionClauseToChips(L"去掉" + x, list, context);
}

bool ZemExclusionClauseToChips(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring t = ZemNormalizeText(clause);
  size_t wordLength = 0;
  const wchar_t* word = ZemFindExclusionPrefix(t, &wordLength);
  if (!word) {
    t = ZemNormalizeText(ZemStripEmphasisPrefix(ZemStripRequestPrefix(clause)));
    word = ZemFindExclusionPrefix(t, &wordLength);
    if (!word) return false;
  }
  std::wstring rest = ZemNormalizeText(t.substr(wordLength));
  const int tail = ZemFirstSuffix(kThingTails, rest, false, true);
  if (tail >= 0) rest = ZemNormalizeText(rest.substr(0, rest.size() - ZemLen(kThingTails[tail])));
  // A column name alone, as in 去掉大小, holds no condition to negate. The tail is stripped first so
  // that 大小的 is caught too.
  if (rest.empty() || ZemFirstEqual(kBareDimensions, rest, false) >= 0) return false;
  const ZemSplitContext nested = ZemNestSplitContext(context);
  ZemChipList scratch;
  if (!ZemSplitFragment(rest, scratch, nested) || scratch.empty()) {
    // After 不带 the rest may lack a verb the splitter needs, so it gets a second reading with 有 in
    // front. Other exclusion words have no such retry.
    if (!ZemEquals(std::wstring(word), L"不带")) return false;
    if (!ZemSplitFragment(L"有" + rest, scratch, nested) || scratch.empty()) return false;
  }
  ZemChipList out;
  bool allNames = true;
  for (const ZemChip& c : scratch) allNames = allNames && (c.dim == 1 || c.dim == 2);
  if (allNames) {
    std::vector<std::wstring> bodies;
    // Names that all reduce to character classes are merged into one expression. A single one that
    // does not reduce sends the whole set to separate negation.
    bool reducible = true;
    for (const ZemChip& c : scratch) {
      std::wstring body;
      if (!ZemRegexClassBody(c.value, body)) {
        reducible = false;
        break;
      }
      bodies.push_back(body);
    }
    if (reducible) {
      ZemChipAddUnique(out, ZemChip{scratch[0].dim, ZemExcludeClassesRegex(bodies), 1, -1, -2});
    } else {
      for (ZemChip c : scratch) {
        c.value = ZemNegateNameRegex(c.value);
        ZemChipAddUnique(out, c);
      }
    }
  } else if (scratch.size() == 1) {
    if (!NegateSingle(scratch[0], rest, clause, out)) return false;
  } else if (scratch.size() == 2) {
    const ZemChip &a = scratch[0], &b = scratch[1];
    // The attribute is what gets excluded and the extension tells among which files, so 隐藏 with 图片
    // becomes 非隐藏 with 图片 unchanged. The name and extension pair below works the same way.
    if (a.dim == 8 && a.value.find(L' ') == std::wstring::npos && b.dim == 12) {
      ZemChip first = a;
      first.value = L"非" + a.value;
      ZemChipAddUnique(out, first);
      ZemChipAddUnique(out, b);
    } else if (a.dim == 1 && a.mode == 1 && a.target < 0 && b.dim == 12 &&
               (IsKindWords(b.value) || !SqlOf(12, b.value).empty())) {
      ZemChip first = a;
      first.value = ZemNegateNameRegex(a.value);
      ZemChipAddUnique(out, first);
      ZemChipAddUnique(out, b);
    } else {
      return false;
    }
  } else {
    return false;
  }
  for (const ZemChip& c : out) ZemChipAddUnique(list, c);
  return true;
}

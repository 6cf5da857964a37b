// The column detectors: a clause that asks for a property no column holds
// (a duration, a camera, an author, a password ...) fails instead of being
// read as a name search, and the explanation names the property.
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/text.h"

namespace {

// Each character is a unit by itself, tested singly by LeadingRank.
constexpr const wchar_t* kRankUnits = L"份名位条张篇封集期行笔件批页";
constexpr const wchar_t* kExceptWords[] = {L"但是不包含", L"但不包含", L"但是不含", L"但不含", L"但是不包括", L"但不包括"};
constexpr const wchar_t* kMissingEdgeWords[] = {L"开头", L"起始", L"起头", L"收尾", L"结尾", L"末尾"};
constexpr const wchar_t* kPasswordGuards[] = {L"内容", L"正文", L"文件名", L"名字", L"名称",
                                              L"包含", L"含有", L"带有", L"不含", L"不包含"};
constexpr const wchar_t* kEncodingHints[] = {L"编码", L"格式", L"字符集", L"charset", L"转码", L"保存", L"存储"};
constexpr const wchar_t* kDurationUnits[] = {L"秒钟", L"秒", L"分钟", L"刻", L"小时", L"钟头"};
constexpr const wchar_t* kMissingRequestTails[] = {
    L"调出来", L"翻出来", L"找出来", L"捞出来", L"挑出来", L"列出来", L"拎出来", L"拽出来", L"归置出来", L"拣出来",
    L"拾掇出来", L"拿出来", L"弄出来", L"整出来", L"显示出来", L"调出", L"给我", L"看看", L"瞧瞧", L"呗",
    L"吧",     L"哦",     L"哈",     L"呢",     L"啦",     L"嘛",     L"呀",     L"啊",     L"哟",     L"咯"};
constexpr const wchar_t* kContainsVerbs[] = {
    L"包含", L"含有", L"包括", L"带有", L"提到", L"提到过", L"写到", L"写着", L"写到过", L"出现", L"出现过",
    L"讲到", L"讲到过", L"讲的是", L"说到", L"谈到", L"像", L"匹配", L"符合", L"满足", L"里有", L"中有",
    L"内有", L"里头有", L"中间有", L"内含", L"里含", L"中含", L"里头带", L"内带", L"不包含", L"不包括",
    L"不含", L"没有", L"不带", L"含", L"带", L"有"};
constexpr const wchar_t* kNameSubjects[] = {L"文件名", L"主文件名", L"名字", L"名称", L"主名", L"正文", L"内容"};
constexpr const wchar_t* kNameOnlySubjects[] = {L"文件名", L"主文件名", L"名字", L"名称", L"主名"};
constexpr const wchar_t* kCompareFollowers[] = {L"超过", L"大于", L"低于", L"小于", L"不低", L"不高", L"不止",
                                                L"不足", L"是空", L"为空", L"有空", L"缺失", L"是",   L"为"};

bool IsLatinLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsAsciiAlnum(wchar_t c) { return IsLatinLetter(c) || IsAsciiDigit(c); }

bool IsDigitOrNumeral(wchar_t c) { return IsAsciiDigit(c) || ZemIsNumeralChar(c); }

// The callers only ask whether the result is empty, using it as a test for an extension value.
std::string MissingExtSql(const std::wstring& s) {
  std::string sql;
  ZemExtValueToSql(sql, "Ext", s, false);
  return sql;
}

// Wants exactly one Latin letter before 属性: H属性 matches, but in ABH属性 the letter belongs to a
// longer token and the search moves on.
bool AttributeLetter(const std::wstring& clause) {
  for (size_t p = clause.find(L"属性"); p != std::wstring::npos; p = clause.find(L"属性", p + 1)) {
    if (p == 0 || !IsLatinLetter(clause[p - 1])) continue;
    if (p == 1 || !IsAsciiAlnum(clause[p - 2])) return true;
  }
  return false;
}

// Catches a clause that opens with an action verb directly followed by 的. The first verb that fits
// decides: if the clause can be read as an attribute it is let through, otherwise it counts as
// missing.
bool VerbWithDe(const std::wstring& clause) {
  for (const ZemActionVerb& v : kZemActionVerbs) {
    const size_t n = ZemLen(v.verb);
    if (n > 0 && v.verb[n - 1] == L'好') continue;
    if (clause.size() <= n || !ZemStartsWith(clause, v.verb) || clause[n] != L'的') continue;
    ZemChip chip{0, std::wstring(), -1, -1, -2};
    std::wstring object;
    if (ZemAttributeClauseToChip(clause, chip, &object)) return false;
    return true;
  }
  return false;
}

// Matches 前 or 头, at least one digit or numeral, then a unit. For 前10名 the scan stops at index 3,
// on 名, and the result is true; 前10 has no unit and gives false.
bool LeadingRank(const std::wstring& clause) {
  if (clause.size() <= 2 || (clause[0] != L'前' && clause[0] != L'头')) return false;
  size_t i = 1;
  while (i < clause.size() && IsDigitOrNumeral(clause[i])) ++i;
  return i > 1 && i < clause.size() && std::wstring_view(kRankUnits).find(clause[i]) != std::wstring_view::npos;
}

// For 没有pdf但是有docx, x is pdf and y is docx, and the clause is reported only if both yield
// extension SQL. The offsets are the lengths of the opening word (2) and of 但是有 (3). A second half
// that names a folder is left to other readers.
bool WithoutXButY(const std::wstring& clause) {
  if (!ZemStartsWith(clause, L"没有") && !ZemStartsWith(clause, L"不含")) return false;
  const size_t p = clause.find(L"但是有", 2);
  if (p == std::wstring::npos) return false;
  const std::wstring x = ZemNormalizeText(clause.substr(2, p - 2));
  const std::wstring y = ZemNormalizeText(clause.substr(p + 3));
  if (x.empty() || y.empty() || ZemContains(y, L"文件夹") || ZemContains(y, L"目录")) return false;
  return !MissingExtSql(x).empty() && !MissingExtSql(y).empty();
}

// Catches 以abc开头, which does not say what should begin that way. At least one ASCII letter or
// digit must stand between 以 and the edge word, and any file-name word in the clause turns the
// test off, since the subject is then known.
bool BeginsOrEndsWith(const std::wstring& clause) {
  if (!ZemStartsWith(clause, L"以")) return false;
  size_t best = std::wstring::npos;
  for (const wchar_t* w : kMissingEdgeWords) {
    const size_t p = clause.find(w);
    if (p != std::wstring::npos) {
      best = p;
      break;
    }
  }
  if (best == std::wstring::npos || best < 2) return false;
  bool alnum = false;
  for (size_t i = 1; i < best; ++i) alnum = alnum || IsAsciiAlnum(clause[i]);
  if (!alnum) return false;
  for (const wchar_t* w : kZemFileNameWords)
    if (ZemContains(clause, w)) return false;
  return true;
}

bool TermWords(const std::wstring& clause) {
  for (const wchar_t* w : {L"期中", L"期末"}) {
    for (size_t p = clause.find(w); p != std::wstring::npos; p = clause.find(w, p + 1)) {
      // In 学期中 the hit 期中 is really 学期 plus 中, so a preceding 年, 学 or 考 rules it out. The search
      // goes on to the next occurrence.
      if (p > 0 && std::wstring_view(L"年学考").find(clause[p - 1]) != std::wstring_view::npos) continue;
      if (!ZemIsIncidentalColumnWordAt(clause, p, 2)) return true;
    }
  }
  return false;
}

// Uncovers the word before a place ending: 正文里的 becomes 正文, which can then be compared with the
// subject tables.
std::wstring TrimPlaceTail(std::wstring s) {
  while (!s.empty() && std::wstring_view(L"的里中内").find(s.back()) != std::wstring_view::npos) s.pop_back();
  return s;
}

// One occurrence of a missing-column word survives every skip rule.
bool OccurrenceCounts(const std::wstring& clause, const std::wstring& word, size_t p) {
  const size_t end = p + word.size();
  // A word that starts with a digit must be a token of its own: 4k is not found in 14k or 4kb.
  if (IsAsciiDigit(word[0])) {
    if ((p > 0 && IsAsciiAlnum(clause[p - 1])) || (end < clause.size() && IsAsciiAlnum(clause[end]))) return false;
    const wchar_t last = word.back();
    // Such a short word is too ambiguous alone and needs a media word behind it. In 4k的视频 the 的 is
    // skipped and 视频 is tested.
    if ((last == L'k' || last == L'K') && word.size() <= 3) {
      std::wstring after = ZemNormalizeText(clause.substr(end));
      while (!after.empty() && std::wstring_view(L"的是为").find(after[0]) != std::wstring_view::npos)
        after = ZemNormalizeText(after.substr(1));
      if (!ZemIsMediaWord(after)) return false;
    }
  }
  // 书名号 is the name of a punctuation mark, not a question about a book title.
  if (word == L"书名" && end < clause.size() && clause[end] == L'号') return false;
  // These particles after the word show that it is used as a verb.
  if (end < clause.size() && std::wstring_view(L"过了着").find(clause[end]) != std::wstring_view::npos) return false;
  // After 的 the word is the thing being looked for, not a property. It is dropped if it ends the
  // clause or if only request tails follow: in 公司的密码给我 the 给我 is peeled off and nothing is left.
  // Each pass shortens the text, so the loop ends.
  if (p > 0 && clause[p - 1] == L'的') {
    if (end == clause.size()) return false;
    std::wstring after = ZemNormalizeText(clause.substr(end));
    for (bool again = true; again && !after.empty();) {
      again = false;
      const int t = ZemFirstPrefix(kMissingRequestTails, after, false, false);
      if (t >= 0) {
        after = ZemNormalizeText(after.substr(ZemLen(kMissingRequestTails[t])));
        again = true;
      }
    }
    if (after.empty()) return false;
  }
  const std::wstring head = TrimPlaceTail(clause.substr(0, p));
  const int v = ZemFirstSuffix(kContainsVerbs, head, false, false);
  // With a containing verb before the word, the clause may be a text search. In 文件名包含密码 the verb
  // is 包含 and the subject 文件名, so 密码 is the text to find and not a column.
  if (v >= 0) {
    const std::wstring verb = kContainsVerbs[v];
    const std::wstring beforeVerb = TrimPlaceTail(head.substr(0, head.size() - verb.size()));
    if (ZemFirstSuffix(kNameSubjects, beforeVerb, false, false) >= 0) return false;
    // A password inside something is also text to find. The place word may be the start of the
    // verb, as in 文档里有密码, or stand before it, as in 文档里包含密码.
    if (word == L"密码") {
      const size_t vp = head.size() - verb.size();
      const bool placeBefore = vp > 0 && std::wstring_view(L"里中内").find(head[vp - 1]) != std::wstring_view::npos;
      const bool placeFirst = std::wstring_view(L"里中内").find(verb[0]) != std::wstring_view::npos;
      if (placeBefore || placeFirst) return false;
    }
  }
  // Without a verb only the name subjects rule the word out; 正文 and 内容 do so only with a verb in
  // between.
  if (ZemFirstSuffix(kNameOnlySubjects, head, false, false) >= 0) return false;
  // These words count only when a comparison or state follows: 版本号大于3 is reported, a bare 版本号 is
  // not. MD5 may also be followed by a word for sameness.
  if (word == L"版本号" || word == L"超链接" || word == L"MD5" || word == L"md5") {
    const std::wstring after = clause.substr(end);
    bool ok = ZemFirstPrefix(kCompareFollowers, after, false, false) >= 0;
    if (!ok && (word == L"MD5" || word == L"md5"))
      ok = ZemStartsWith(after, L"相同") || ZemStartsWith(after, L"一样") || ZemStartsWith(after, L"一致");
    if (!ok) return false;
  }
  return !ZemIsIncidentalColumnWordAt(clause, p, word.size());
}

bool IsVerbWord(const std::wstring& word) {
  for (const ZemActionVerb& v : kZemActionVerbs)
    if (word == v.verb) return true;
  return false;
}

bool StandsAlone(const std::wstring& t, size_t start, size_t end) {
  auto separator = [](wchar_t c) {
    return c == L' ' || c == L',' || c == L'、' || c == L'。' || c == L'的' || c == L'，' || std::iswpunct(c);
  };
  const bool before = start == 0 || separator(t[start - 1]) || IsAsciiDigit(t[start - 1]);
  const bool after = end >= t.size() || separator(t[end]);
  return before && after;
}

bool IsAsciiWord(const wchar_t* w) {
  for (; *w; ++w)
    if (*w >= 0x80) return false;
  return true;
}

// Includes + - and . so that names such as c++ or tar.gz are taken as one token.
bool TokenChar(wchar_t c) { return IsAsciiAlnum(c) || c == L'+' || c == L'-' || c == L'.'; }

}  // namespace

bool ZemMentionsMissingColumn(const std::wstring& clause, std::wstring* column) {
  // The column pointer may be null when the caller only needs yes or no.
  auto report = [&](const std::wstring& c) {
    if (column) *column = c;
    return true;
  };
  if (clause.size() >= 8) {
    for (size_t i = 0; i < clause.size(); ++i) {
      const wchar_t c = clause[i];
      if (c != L'x' && c != L'X' && c != L'×') continue;
      // Asks for three digits on either side of the sign, so 1920x1080 is a resolution and 3x4 is
      // not.
      if (i >= 3 && i + 3 < clause.size() && IsAsciiDigit(clause[i - 1]) && IsAsciiDigit(clause[i - 2]) &&
          IsAsciiDigit(clause[i - 3]) && IsAsciiDigit(clause[i + 1]) && IsAsciiDigit(clause[i + 2]) &&
          IsAsciiDigit(clause[i + 3]))
        return report(L"分辨率");
    }
  }
  std::wstring gps = ZemNormalizeText(clause);
  // Peels media words and 的 off the end until only the core is left: 带GPS的照片 loses 照片, then 的, and
  // 带GPS is matched below. It tries the longest ending first and stops when a pass cuts nothing or
  // three characters or fewer remain.
  while (gps.size() > 3) {
    bool cut = false;
    for (size_t n = std::min<size_t>(6, gps.size()); n >= 1 && !cut; --n) {
      if (ZemIsMediaWord(gps.substr(gps.size() - n))) {
        gps = ZemNormalizeText(gps.substr(0, gps.size() - n));
        cut = true;
      }
    }
    if (!cut && !gps.empty() && gps.back() == L'的') {
      while (!gps.empty() && gps.back() == L'的') gps.pop_back();
      gps = ZemNormalizeText(gps);
      cut = true;
    }
    if (!cut) break;
  }
  if (gps == L"GPS" || gps == L"带GPS" || gps == L"有GPS") return report(L"拍摄地点");
  // The column words that are not action verbs, in table order.
  static const std::vector<std::wstring> kWords = [] {
    std::vector<std::wstring> words;
    for (const wchar_t* w : kZemMissingColumnWords)
      if (!IsVerbWord(w)) words.emplace_back(w);
    return words;
  }();
  // The table order, not the position in the clause, picks the word reported. Every occurrence is
  // checked, since one may be skipped and a later one still count.
  for (const std::wstring& word : kWords) {
    for (size_t p = clause.find(word); p != std::wstring::npos; p = clause.find(word, p + 1))
      if (OccurrenceCounts(clause, word, p)) return report(word);
  }
  return false;
}

// Goes from the specific word pairs through durations and resolutions to the general
// missing-column search, so the more precise column name wins. The column is written only when the
// result is true.
bool ZemMentionsMediaColumn(const std::wstring& clause, std::wstring& column) {
  const std::wstring t = ZemLowerAscii(ZemNormalizeText(clause));
  for (const ZemMediaColumnPair& pair : kZemMediaColumnPairs) {
    const size_t p = ZemFind(t, pair.word);
    if (p == std::wstring::npos) continue;
    const std::wstring word = pair.word;
    if (word == L"书名" && p + 2 < t.size() && t[p + 2] == L'号') continue;
    if (word == L"密码") {
      bool guarded = false;
      for (const wchar_t* g : kPasswordGuards) guarded = guarded || ZemContains(t, g);
      if (guarded) continue;
    }
    if (IsAsciiWord(pair.word)) {
      // Widens the hit to the full token around it. If that token stands alone and is a known
      // extension or family, it names a file type and is not reported.
      size_t a = p, b = p + word.size();
      while (a > 0 && TokenChar(t[a - 1])) --a;
      while (b < t.size() && TokenChar(t[b])) ++b;
      const std::wstring token = t.substr(a, b - a);
      if (StandsAlone(t, a, b) && (ZemExtFamilyExtensions(token, nullptr) || ZemIsFamilyExtension(token))) continue;
      // An encoding name alone may be plain search text, so it needs a hint such as 编码 or 格式
      // somewhere in the clause.
      if (std::wstring(pair.column) == L"文本编码") {
        bool hint = false;
        for (const wchar_t* h : kEncodingHints) hint = hint || ZemContains(t, h);
        if (!hint) continue;
      }
      column = pair.column;
      return true;
    }
    if (ZemIsIncidentalColumnWordAt(t, p, word.size())) continue;
    column = pair.column;
    return true;
  }
  // A duration is recognised only at the very start: in 半小时 the run is 半 and the unit 小时 follows.
  // A text made up of the run alone gives nothing.
  size_t run = 0;
  while (run < t.size() && (IsDigitOrNumeral(t[run]) || std::wstring_view(L"几半多个").find(t[run]) != std::wstring_view::npos))
    ++run;
  if (run > 0 && run < t.size()) {
    const std::wstring after = t.substr(run);
    for (const wchar_t* u : kDurationUnits) {
      if (ZemStartsWith(after, u)) {
        column = L"时长";
        return true;
      }
    }
  }
  for (size_t i = 0; i < t.size(); ++i) {
    size_t j = i;
    while (j < t.size() && IsAsciiDigit(t[j])) ++j;
    // Takes 1080p, or 1920x1080 at its first number; fewer than three digits do not count. Testing
    // the small letters is enough because the text was lowered above.
    if (j - i >= 3 && j < t.size() &&
        (t[j] == L'p' || ((t[j] == L'x' || t[j] == L'×') && j + 1 < t.size() && IsAsciiDigit(t[j + 1])))) {
      column = L"分辨率";
      return true;
    }
    // Jumps to the last digit of the run, so that its tail is not tested again as a shorter
    // number.
    if (j > i) i = j - 1;
  }
  if (ZemMentionsResolution(t)) {
    column = L"分辨率";
    return true;
  }
  if (ZemIsLevelOrdinalPhrase(clause)) {
    column = L"目录深度";
    return true;
  }
  std::wstring c;
  // Gets the original clause rather than the lowered text, because the GPS comparison there
  // matches capitals only.
  if (ZemMentionsMissingColumn(clause, &c)) {
    column = c;
    return true;
  }
  return false;
}

// A group chip switches off only the word search; the shape tests below run either way.
bool ZemDetectMissingColumn(const std::wstring& clause, bool groupChip) {
  if (clause.empty()) return false;
  if (!groupChip && ZemMentionsMissingColumn(clause, nullptr)) return true;
  if (AttributeLetter(clause)) return true;
  if (VerbWithDe(clause)) return true;
  if (LeadingRank(clause)) return true;
  // A content clause with an exception, such as 内容包含a但不包含b, is refused as a whole.
  if ((ZemContains(clause, L"内容") || ZemContains(clause, L"正文"))) {
    for (const wchar_t* w : kExceptWords)
      if (ZemContains(clause, w)) return true;
  }
  if (WithoutXButY(clause)) return true;
  if (BeginsOrEndsWith(clause)) return true;
  return TermWords(clause);
}

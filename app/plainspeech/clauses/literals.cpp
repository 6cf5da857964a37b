// Cleaning of a literal before it becomes a name or content chip (帮我找 …
// 文件名里面写着“报告”这两个字的 ends as 报告), and the small word tests and
// strippers the name and keyword extractor relies on.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"

namespace {

// Strips a literal down to the words to be matched and answers small questions about such texts.
// ZemCleanNameLiteral peels the front in a fixed order: request words, quantities, connectors, the
// subject word, then mention words. After that it takes off quotes, 的, 字样 and a character count.
// The word lists drive these steps, and the lists a mention word belongs to decide which flags the
// caller gets back. Nothing is remembered between calls.
const wchar_t* const kLiteralConnectors[] = {L"并且", L"而且", L"同时", L"以及", L"还有", L"也",
                                      L"又",   L"并",   L"还",   L"且",   L"和"};
const wchar_t* const kMentions[] = {
    L"文件里写着", L"文件里提到", L"文件里讲的是", L"文件里说的是", L"里面写着", L"里写着", L"中写着", L"内写着", L"里面提到", L"里提到", L"中提到",
    L"里面讲的是", L"讲的是", L"说的是", L"提到了", L"提到过", L"讲到了", L"讲到过", L"写到了", L"写到过", L"里面写了", L"里写了", L"中写了", L"内写了",
    L"里面讲了", L"里讲了", L"中讲了", L"内讲了", L"写了", L"记录了", L"谈到", L"说到", L"讲了", L"印着", L"印有", L"印的是", L"里面出现", L"里出现",
    L"中出现", L"内出现", L"出现过", L"出现", L"写着", L"写有", L"写的是", L"提到", L"讲到", L"说的", L"里面包含", L"里包含", L"里面含有", L"里含有",
    L"里面含", L"里含", L"中包含", L"中含有", L"中带有", L"中具有", L"中有", L"内包含", L"内含有", L"内有", L"里含有", L"里带有", L"里头有", L"里有",
    L"中间有", L"既包含", L"既含有", L"既含", L"既有", L"必须包含", L"必须含有", L"必须带有", L"必须有", L"必须含", L"必须带", L"必须", L"务必包含",
    L"务必含有", L"务必有", L"务必含", L"务必", L"一定要包含", L"一定要有", L"一定要", L"必需包含", L"必需有", L"必需", L"必含", L"里面带", L"里面含有",
    L"里头带", L"里带有", L"里带", L"中带", L"内带", L"中带有", L"内带有", L"里既有", L"中既有", L"内既有", L"符合", L"匹配", L"满足", L"名叫",
    L"名为", L"称作", L"内含", L"叫做", L"叫", L"包含", L"含有", L"带有", L"具有", L"需要", L"是", L"为", L"在", L"涉及", L"我印象中有",
    L"我印象里", L"我印象中", L"我记得有", L"我记得是", L"具体忘了", L"记不太清", L"好像记得", L"似乎记得", L"印象中", L"印象里", L"我记得", L"好像有",
    L"好像是", L"似乎有", L"似乎是", L"应该是", L"应当是", L"估计是", L"大概是", L"可能是", L"记不清", L"好像", L"似乎", L"应该", L"应当", L"估计",
    L"大概", L"可能", L"忘了", L"含", L"带", L"有", L"要", L"以", L"像"
};
// These words set containsMarker; naming words such as 叫 and 是 are not among them.
// ZemCleanNameLiteral looks here only for a word it has found in kMentions, so a new entry has to
// be in both lists to set the flag.
const wchar_t* const kContainsMentions[] = {
    L"文件里写着", L"文件里提到", L"文件里讲的是", L"文件里说的是", L"里面写着", L"里写着", L"中写着", L"内写着", L"里面提到", L"里提到", L"中提到", L"写着",
    L"写有", L"印着", L"印有", L"印的是", L"提到", L"讲到", L"讲的是", L"说的是", L"说的", L"里写有", L"里写着", L"里写到", L"里讲到", L"里提到过",
    L"提到了", L"提到过", L"讲到了", L"讲到过", L"写到了", L"写到过", L"写了", L"记录了", L"谈到", L"说到", L"内含", L"带有关键词", L"含有关键词",
    L"包含关键词", L"有关键词", L"关键词是", L"关键词为", L"里面写了", L"里写了", L"中写了", L"内写了", L"里面讲了", L"里讲了", L"中讲了", L"内讲了",
    L"讲了", L"里面出现", L"里出现", L"中出现", L"内出现", L"出现过", L"里面包含", L"里包含", L"里面含有", L"里含有", L"里面含", L"里含", L"中包含",
    L"中含有", L"中带有", L"中具有", L"中有", L"内包含", L"内含有", L"内有", L"既包含", L"既含有", L"既含", L"既有", L"里既有", L"中既有", L"内既有",
    L"必须包含", L"必须含有", L"必须带有", L"必须有", L"必须含", L"必须带", L"必须", L"务必包含", L"务必含有", L"务必有", L"务必含", L"务必", L"一定要包含",
    L"一定要有", L"一定要", L"必需包含", L"必需含有", L"必需有", L"必需含", L"必需", L"里面带", L"里头带", L"里带有", L"里带", L"中带", L"内带",
    L"符合", L"匹配", L"满足", L"里有", L"中有", L"内有", L"里头有", L"中间有", L"中带有", L"内带有", L"我印象中有", L"我记得有", L"好像有", L"似乎有",
    L"需要", L"涉及", L"包含", L"含有", L"带有", L"具有", L"含", L"带", L"有", L"出现"
};
// With the content subject list these words count as a subject, so 写着报告 sets subjectPrefix
// although no 内容 precedes it.
const wchar_t* const kContentMentions[] = {
    L"文件里写着", L"里面写着", L"里写着", L"中写着", L"内写着", L"里面提到", L"里提到", L"中提到", L"写着", L"写有", L"写的是", L"印着", L"印有",
    L"印的是", L"提到了", L"提到过", L"讲到了", L"讲到过", L"写到了", L"写到过", L"写了", L"记录了", L"谈到", L"说到", L"内含", L"里面写了", L"里写了",
    L"中写了", L"内写了", L"里面讲了", L"里讲了", L"中讲了", L"内讲了", L"讲了", L"提到", L"讲到", L"讲的是", L"说的是", L"说的"
};
const wchar_t* const kNegationPhrases[] = {
    L"不可以包含", L"不可以含有", L"不可以带有", L"不可以", L"不能包含", L"不能含有", L"不能带有", L"不能带", L"不能有", L"不能含", L"不能", L"不可包含",
    L"不可含有", L"不可带有", L"不可有", L"不要包含", L"不要含有", L"不要带有", L"不要有", L"不要含", L"不许包含", L"不许有", L"不许", L"禁止包含",
    L"禁止含有", L"禁止有", L"禁止", L"不包括有", L"不包括", L"不包含", L"不含有", L"不带有", L"不带", L"不含", L"没有", L"不有", L"不是", L"不要",
    L"排除", L"剔除", L"去掉", L"去除", L"非", L"不提到", L"不写到", L"不讲到", L"不谈到", L"没提到", L"没写到", L"不"
};
// A longer joiner stands before the shorter one it begins with (并且 before 并), so that a search in
// list order takes the whole word.
const wchar_t* const kAndWords[] = {
    L"又有", L"也有", L"同时", L"以及", L"并且", L"而且", L"还有", L"和", L"与", L"及", L"且", L"也", L"又", L"并", L"还"
};
const wchar_t* const kOrNegationWords[] = {
    L"或者", L"或", L"没有", L"不是", L"不包含", L"不含有", L"不带", L"不含", L"不要", L"排除", L"非", L"但", L"却", L"除了", L"不"
};
const wchar_t* const kFillers[] = {
    L"的东西", L"这类", L"那种", L"这种", L"之类", L"这些", L"那些", L"文件", L"东西", L"开头", L"结尾", L"包含", L"含有", L"带有", L"具有",
    L"需要", L"只有", L"仅含", L"以及", L"同时", L"并且", L"而且", L"还有", L"的", L"是", L"为", L"在", L"以", L"含", L"带", L"有",
    L"纯", L"全", L"都", L"只", L"仅", L"和", L"与", L"及", L"也", L"又", L"并", L"还", L"且", L"中间", L"里面", L"里边", L"里头",
    L"其中", L"里", L"中", L"加", L"、", L",", L"，", L";", L"；", L" ", L"\t", L"\r", L"\n"
};
const wchar_t* const kContentSubjects[] = {L"文件里面的内容", L"文件内的内容", L"文件中的内容", L"文件里的内容",
                                           L"文件里面的正文", L"文件内的正文", L"文件中的正文", L"文件里的正文",
                                           L"文件内容",       L"正文",         L"内容"};
const wchar_t* const kSubjectPlaces[] = {L"里面", L"里边", L"里头", L"中间", L"内部", L"里", L"中", L"内"};
const wchar_t* const kNegationPlaces[] = {L"里面", L"里头", L"中间", L"内部", L"里", L"中", L"内"};
const wchar_t* const kExcludeVerbs[] = {L"排除", L"剔除", L"去掉", L"去除", L"非"};
const wchar_t* const kEdgeWords[] = {L"结尾", L"开头"};
constexpr wchar_t kQuotes[] = L"\"'“”‘’「」『』";

// The first measure word at pos that leaves at least one character after it.
size_t MeasureAt(const std::wstring& text, size_t pos) {
  for (const wchar_t* m : kZemMeasureWords) {
    const size_t n = ZemLen(m);
    if (ZemMatchAt(text, pos, m, true) && pos + n < text.size()) return n;
  }
  return 0;
}

// The length of a leading quantity (若干份, 每个, 三张) to cut, or 0.
size_t QuantityCut(const std::wstring& l) {
  // 若干 is cut with or without a measure word behind it, so the result here is at least 2.
  if (l.size() >= 3 && ZemStartsWith(l, L"若干", true)) return 2 + MeasureAt(l, 2);
  const int q = ZemFirstPrefix(kZemEachWords, l, true, true);
  const size_t qlen = q >= 0 ? ZemLen(kZemEachWords[q]) : 0;
  if (qlen) {
    // A word such as 每个 already ends in its measure word, so no further one is looked for.
    const wchar_t last = kZemEachWords[q][qlen - 1];
    for (const wchar_t* m : kZemMeasureWords)
      if (ZemLen(m) == 1 && m[0] == last) return qlen;
  }
  size_t p = qlen;
  // Takes at most four numeral characters. Without a measure word behind them the result is 0, so
  // a title that begins with a number stays whole.
  for (int k = 0; k < 4 && p < l.size() && (IsNumeral(l[p]) || l[p] == L'几' || l[p] == L'数'); ++k) ++p;
  const size_t m = MeasureAt(l, p);
  return m ? p + m : 0;
}

}  // namespace

const ZemWordList kZemLiteralConnectorWords = kLiteralConnectors;
const ZemWordList kZemMentionWords = kMentions;
const ZemWordList kZemContainsMentionWords = kContainsMentions;
const ZemWordList kZemContentMentionWords = kContentMentions;
const ZemWordList kZemLiteralNegationPhrases = kNegationPhrases;
const ZemWordList kZemAndWords = kAndWords;
const ZemWordList kZemOrNegationWords = kOrNegationWords;
const ZemWordList kZemFillerWords = kFillers;
const ZemWordList kZemContentSubjectWords = kContentSubjects;
// Holds the same characters as kQuotes, which the stripping uses, so a new quote mark belongs in
// both.
const wchar_t kZemQuoteChars[] = L"\"'“”‘’「」『』";

// A name shape key is protected: request words, quantities and connectors are not cut from it,
// though the later steps still run. subjectPrefix, containsMarker and mentionWord are reset on
// each call. subjectWord is written only on a match, so the caller has to give it a starting
// value.
std::wstring ZemCleanNameLiteral(const std::wstring& text, const ZemWordList* subjectWords, bool& subjectPrefix,
                                 bool* containsMarker, std::wstring* subjectWord, std::wstring* mentionWord) {
  // The list is recognised by its address, not its contents, so a copy of the content words would
  // not count.
  const bool content = subjectWords && subjectWords->data() == kZemContentSubjectWords.data();
  std::wstring l = ZemNormalizeText(text);
  bool protectedKey = ZemIsNameShapeKey(l);
  if (!protectedKey) {
    l = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(l)));
    // Asked a second time because a request prefix may have stood before the key.
    protectedKey = ZemIsNameShapeKey(l);
  }
  if (!protectedKey) {
    while (!l.empty()) {
      const size_t cut = QuantityCut(l);
      // A cut of one character can be a measure word with no number before it, which may belong to
      // the literal.
      if (cut < 2) break;
      l = ZemNormalizeText(l.substr(cut));
    }
  }
  subjectPrefix = false;
  if (containsMarker) *containsMarker = false;
  if (mentionWord) mentionWord->clear();
  if (!protectedKey) {
    for (;;) {
      const int c = ZemFirstPrefix(kLiteralConnectors, l, true, true);
      if (c < 0) break;
      l = ZemNormalizeText(l.substr(ZemLen(kLiteralConnectors[c])));
    }
  }
  if (subjectWords) {
    const int s = ZemLongestPrefix(*subjectWords, l, true, true);
    if (s >= 0) {
      if (subjectWord) *subjectWord = (*subjectWords)[s];
      l = ZemNormalizeText(l.substr(ZemLen((*subjectWords)[s])));
      subjectPrefix = true;
    }
  }
  // Mentions can follow one another: 必须里面包含报告 loses 必须, then 里面包含. mentionWord ends as the last
  // one cut, and a flag once set stays set.
  for (;;) {
    const int m = ZemFirstPrefix(kMentions, l, true, false);
    if (m < 0) break;
    const std::wstring word = kMentions[m];
    if (mentionWord) *mentionWord = word;
    if (containsMarker && ZemFirstEqual(kContainsMentions, word, true) >= 0) *containsMarker = true;
    if (content && ZemFirstEqual(kContentMentions, word, true) >= 0) subjectPrefix = true;
    l = ZemNormalizeText(l.substr(word.size()));
  }
  while (!l.empty() && (l[0] == L':' || l[0] == L'：')) l = ZemNormalizeText(l.substr(1));
  ZemStripQuotesAndDe(l);
  // 字样 is cut only with something before it, so a search for 字样 itself keeps its text.
  if (l.size() > 2 && ZemEndsWith(l, L"字样")) {
    std::wstring shorter = ZemNormalizeText(l.substr(0, l.size() - 2));
    if (!shorter.empty()) l = std::move(shorter);
  }
  ZemStripCharCountTail(l);
  return l;
}

// Quotes and 的 can enclose each other, so the rounds repeat until nothing changes: “报告”的 loses “
// and 的 in the first round and ” in the second. Quotes are taken singly from either end and need
// not pair. A text of one character is left alone.
void ZemStripQuotesAndDe(std::wstring& text) {
  for (;;) {
    const std::wstring before = text;
    for (bool cut = true; cut;) {
      cut = false;
      for (const wchar_t* q = kQuotes; *q; ++q) {
        if (text.size() <= 1) break;
        if (text.front() == *q) {
          text = ZemNormalizeText(text.substr(1));
          cut = true;
          break;
        }
        if (text.back() == *q) {
          text = ZemNormalizeText(text.substr(0, text.size() - 1));
          cut = true;
          break;
        }
      }
    }
    if (text.size() > 1 && text.back() == L'的') text = ZemNormalizeText(text.substr(0, text.size() - 1));
    if (text == before) return;
  }
}

// Cuts a count that talks about the literal: 报告这两个字 becomes 报告. At least two characters must stand
// before the cut, so 这两个字 stays whole.
void ZemStripCharCountTail(std::wstring& text) {
  if (text.size() <= 3 || !ZemEndsWith(text, L"个字")) return;
  const size_t at = text.size() - 3;
  if (!ZemInSet(L"二两三四五六七八九几", text[at])) return;
  size_t keep = at;
  if (keep > 0 && (text[keep - 1] == L'这' || text[keep - 1] == L'那')) --keep;
  if (keep <= 1) return;
  std::wstring rest = ZemNormalizeText(text.substr(0, keep));
  if (!rest.empty()) text = std::move(rest);
}

// 报告和合同 gives 报告 and 合同. The result is false without a joiner, or when one has nothing before or
// after it; parts may then hold the pieces found so far. Joiners of one character also split
// inside longer words.
bool ZemSplitOnAndWords(const std::wstring& text, std::vector<std::wstring>& parts) {
  parts.clear();
  std::wstring current;
  size_t i = 0;
  while (i < text.size()) {
    const int w = ZemFirstAt(kAndWords, text, i, false);
    if (w < 0) {
      current += text[i++];
      continue;
    }
    const std::wstring part = ZemNormalizeText(current);
    if (part.empty()) return false;
    parts.push_back(part);
    current.clear();
    i += ZemLen(kAndWords[w]);
  }
  const std::wstring last = ZemNormalizeText(current);
  if (last.empty()) return false;
  parts.push_back(last);
  return parts.size() >= 2;
}

// Cuts a negation and reports it in phrase, also when place words precede it: 里面不包含报告 leaves 报告
// with phrase 不包含.
bool ZemStripNegationPrefix(std::wstring& text, std::wstring* phrase) {
  for (const wchar_t* p : kNegationPlaces) {
    const size_t n = ZemLen(p);
    if (n >= text.size() || !ZemStartsWith(text, p, true)) continue;
    std::wstring rest = ZemNormalizeText(text.substr(n));
    // The recursion lets several place words stand in a row. It works on a copy, so a place word
    // is dropped only if a negation with something after it follows.
    if (ZemStripNegationPrefix(rest, phrase)) {
      text = std::move(rest);
      return true;
    }
  }
  const int w = ZemFirstPrefix(kNegationPhrases, text, true, false);
  if (w < 0) return false;
  text = ZemNormalizeText(text.substr(ZemLen(kNegationPhrases[w])));
  if (phrase) *phrase = kNegationPhrases[w];
  // A text that is nothing but a negation ends up empty and gives false, although phrase has been
  // set.
  return !text.empty();
}

bool ZemIsExcludeVerb(const std::wstring& word) { return ZemFirstEqual(kExcludeVerbs, word, false) >= 0; }

std::wstring ZemSkipToSubjectWord(ZemWordList subjectWords, const std::wstring& text) {
  std::wstring t = text;
  for (;;) {
    // The subject test must come before the place test: 内容 begins with the place word 内, which
    // would otherwise be cut off. From 里面的内容, 里面 and 的 are removed and 内容 is returned. If no
    // subject turns up, the caller gets what is left.
    if (ZemFirstPrefix(subjectWords, t, true, true) >= 0) return t;
    if (ZemStartsWith(t, L"的")) {
      t = ZemNormalizeText(t.substr(1));
      continue;
    }
    const int p = ZemFirstPrefix(kSubjectPlaces, t, true, true);
    if (p < 0) return t;
    t = ZemNormalizeText(t.substr(ZemLen(kSubjectPlaces[p])));
  }
}

bool ZemStartsWithSubjectWord(ZemWordList subjectWords, const std::wstring& text) {
  return ZemFirstPrefix(subjectWords, text, true, true) >= 0;
}

// Kind words pass only for reading 2 and only if they mean files (dir 0). Other words pass when
// they have extension SQL that is not vacuous, whatever the reading.
bool ZemIsQualifierWord(int reading, const std::wstring& text) {
  if (text.empty()) return false;
  int dir = 0;
  if (!IsKindWords(text, &dir)) {
    const std::string sql = ZemExtSqlOf(text);
    return !sql.empty() && !ZemExtSqlIsVacuous(text, sql);
  }
  return reading == 2 && dir == 0;
}

// Covers kind words alone; a word known only by its extension SQL fails here, unlike in
// ZemIsQualifierWord.
bool ZemIsContentFileKind(int reading, const std::wstring& text) {
  int dir = 0;
  return reading == 2 && !text.empty() && IsKindWords(text, &dir) && dir == 0;
}

// A pass erases at most one occurrence of each filler, and passes repeat because an erase can
// leave a second copy or join characters into a new filler. 里面的文件 loses 文件, 的 and 里面, so it is
// filler only. An empty text counts as filler too.
bool ZemIsFillerOnly(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  for (bool removed = true; removed;) {
    removed = false;
    for (const wchar_t* w : kFillers) {
      const size_t at = t.find(w);
      if (at == std::wstring::npos) continue;
      t.erase(at, ZemLen(w));
      removed = true;
    }
  }
  return ZemNormalizeText(t).empty();
}

// The words are looked for anywhere in the text, and the list holds single characters such as 不
// and 非, so a longer word containing one also answers true.
bool ZemHasOrNegationWord(const std::wstring& text) { return ZemFirstSubstring(kOrNegationWords, text) >= 0; }
bool ZemHasEdgeWord(const std::wstring& text) { return ZemFirstSubstring(kEdgeWords, text) >= 0; }
// The straight quotes are included because they look the same at both ends.
bool ZemIsClosingQuote(wchar_t c) { return ZemInSet(L"\"'”’」』", c); }

// Peelers for words that say nothing about which files are wanted: each and
// all words, storage verbs, hazy references and demonstratives, phrases that
// name the current folder, folder-inside words and leading quantities. Each
// works on text alone and knows nothing of chips.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"

namespace {

// Where one entry begins with another, the longer stands first, as 每一个 does before 每一, so a scan
// in table order meets it first. Keep that order in the tables searched with ZemFirstPrefix.
const wchar_t* const kEach[] = {L"每一个", L"每一种", L"所有", L"全部", L"任何", L"任意", L"每一", L"每个"};
const wchar_t* const kStorage[] = {
// 28
    L"保存在", L"存放在", L"存储于", L"存在于", L"放置在", L"收藏在", L"搞到", L"整到", L"挪到", L"搬到", L"移到", L"扔到", L"丢到", L"倒腾到",
    L"藏在", L"位于", L"存在", L"存放", L"保存", L"放置", L"放在", L"放到", L"存于", L"存到", L"藏于", L"藏进", L"在", L"从"
};
const wchar_t* const kHazy[] = {
// 44
    L"想不起来叫啥的那个", L"想不起来名字的那个", L"想不起来叫什么", L"忘记名字的那个", L"忘记叫啥的那个", L"记不清名字的那个", L"记不清名字的", L"记不清楚名字", L"忘了名字的那个",
    L"之前说的那份", L"上次说的那份", L"上回说的那份", L"前几天说的那份", L"之前提过的那份", L"前几天说的", L"之前说的", L"上次说的", L"上回说的", L"早先说的",
    L"之前提过", L"是不是有个", L"是不是有一个", L"有没有一个", L"好像有个", L"好像有一个", L"好像有", L"似乎有个", L"似乎有", L"大概叫", L"大约叫", L"可能叫",
    L"估计叫", L"好像叫", L"记得有份", L"记得有个", L"记忆中有个", L"印象中", L"印象里", L"我记得", L"记忆里", L"说的", L"提到的", L"讲过的", L"提过的"
};
// The one-character rows 本, 该, 这 and 那 count in ZemSkipToFolderInside, but ZemStripHazyPrefix
// passes over them because it wants two characters or more.
const wchar_t* const kDemonstratives[] = {
// 57
    L"这一些", L"那一些", L"每一个", L"任何一个", L"这一个", L"那一个", L"这俩", L"那俩", L"这个", L"那个", L"这些", L"那些", L"每个", L"各个",
    L"各种", L"所有", L"全部", L"任何", L"任意", L"这份", L"那份", L"哪份", L"每张", L"每份", L"这本", L"那本", L"哪本", L"这张", L"那张",
    L"哪张", L"这条", L"那条", L"哪条", L"这部", L"那部", L"哪部", L"这台", L"那台", L"哪台", L"这款", L"那款", L"哪款", L"这项", L"那项",
    L"这件", L"那件", L"这种", L"那种", L"哪种", L"这类", L"那类", L"这批", L"那批", L"本", L"该", L"这", L"那"
};
const wchar_t* const kFolderInside[] = {
// 33
    L"文件夹里面", L"文件夹里边", L"文件夹里", L"文件夹中", L"文件夹内", L"文件夹下面", L"文件夹底下", L"文件夹下", L"文件夹", L"目录里面", L"目录里边", L"目录里",
    L"目录中", L"目录内", L"目录下面", L"目录底下", L"目录下", L"目录", L"子目录里面", L"子目录里边", L"子目录里", L"子目录中", L"子目录内", L"子文件夹里面",
    L"子文件夹里边", L"子文件夹里", L"子文件夹中", L"子文件夹内", L"里面", L"里边", L"里头", L"其中", L"底下"
};
const wchar_t* const kScopeFolders[] = {L"文件夹", L"目录"};
// Narrower than kDemonstratives: it adds 当前 and leaves out words such as 所有, so 所有文件夹的图片 is not
// taken as naming the current folder.
const wchar_t* const kScopeDemonstratives[] = {L"当前", L"这个", L"那个", L"这些", L"那些",
                                               L"该",   L"本",   L"这",   L"那"};
const wchar_t* const kMany[] = {L"很大一堆", L"一大堆", L"很多", L"许多", L"大量", L"好多", L"不少", L"无数"};

// Removes the word at the front and normalises the rest.
void Cut(std::wstring& text, size_t length) { text = ZemNormalizeText(text.substr(length)); }

bool IsQuantityNumeral(wchar_t c) {
  return ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' || c == L'卅' || c == L'几' ||
         c == L'数';
}

// The first measure word at pos that leaves at least one character after it.
size_t MeasureAt(const std::wstring& text, size_t pos) {
  for (const wchar_t* m : kZemMeasureWords) {
    const size_t n = ZemLen(m);
    // A measure word that would use up the text is passed over and the scan goes on, so a shorter
    // one at the same place can still match.
    if (ZemMatchAt(text, pos, m, true) && pos + n < text.size()) return n;
  }
  return 0;
}

}  // namespace

const ZemWordList kZemEachPrefixWords = kEach;
const ZemWordList kZemStorageVerbs = kStorage;
const ZemWordList kZemHazyPhrases = kHazy;
const ZemWordList kZemDemonstratives = kDemonstratives;
const ZemWordList kZemFolderInsideWords = kFolderInside;
const ZemWordList kZemScopeFolderWords = kScopeFolders;
const ZemWordList kZemScopeDemonstratives = kScopeDemonstratives;
const ZemWordList kZemManyWords = kMany;

void ZemStripEachPrefix(std::wstring& text) {
  const int w = ZemFirstPrefix(kEach, text, true, true);
  if (w >= 0) {
    std::wstring rest = ZemNormalizeText(text.substr(ZemLen(kEach[w])));
    // 每个盘 keeps its 每个 because the rest starts with 盘. An empty rest is accepted before its first
    // character is looked at.
    if (rest.empty() || !ZemInSet(L"盘区是均", rest[0])) text = std::move(rest);
  }
  // Runs whether or not a word was cut: 所有的文件 first becomes 的文件, then 文件.
  if (ZemStartsWith(text, L"的")) Cut(text, 1);
}

bool ZemStripStorageVerb(std::wstring& text) {
  const int w = ZemFirstPrefix(kStorage, text, true, true);
  if (w < 0) return false;
  Cut(text, ZemLen(kStorage[w]));
  return true;
}

// Takes the longest match from both tables, whatever the row order: 之前说的那份合同 loses the six
// characters 之前说的那份, not just 之前说的. rest is written only on success and may then be empty, so
// callers that need text left over must check.
bool ZemStripHazyPrefix(const std::wstring& text, std::wstring& rest) {
  const wchar_t* best = nullptr;
  size_t bestLen = 0;
  for (ZemWordList list : {ZemWordList(kHazy), ZemWordList(kDemonstratives)}) {
    for (const wchar_t* w : list) {
      const size_t n = ZemLen(w);
      if (n >= 2 && n > bestLen && ZemStartsWith(text, w, true)) {
        best = w;
        bestLen = n;
      }
    }
  }
  if (!best) return false;
  rest = ZemNormalizeText(text.substr(bestLen));
  return true;
}

void ZemStripHazyPrefixes(std::wstring& text) {
  for (int pass = 0; pass < 4; ++pass) {
    std::wstring rest;
    // An empty rest ends the loop before text is replaced, so a text made only of vague words
    // keeps its last one.
    if (!ZemStripHazyPrefix(text, rest) || rest.empty() || rest == text) return;
    text = std::move(rest);
  }
}

// Takes a as the index of a 的 and walks backwards from it. In 属于这个文件夹的图片, a is 7, the folder word
// moves c to 4, 这个 to 2 and 属于 to 0, which becomes start. On failure start is left as it was.
bool ZemFolderScopeBefore(const std::wstring& text, size_t a, size_t& start) {
  if (a == 0 || a >= text.size() || text[a] != L'的') return false;
  // Only the local a steps back over 里, 中 or 内; the caller still holds the index of 的 and cuts up
  // to there.
  if (ZemInSet(L"里中内", text[a - 1])) --a;
  const std::wstring before = text.substr(0, a);
  for (const wchar_t* folder : kScopeFolders) {
    if (!ZemEndsWith(before, folder)) continue;
    size_t c = a - ZemLen(folder);
    bool found = false;
    const std::wstring head = text.substr(0, c);
    for (const wchar_t* d : kScopeDemonstratives) {
      if (ZemEndsWith(head, d)) {
        c -= ZemLen(d);
        found = true;
        break;
      }
    }
    if (c >= 2 && text.compare(c - 2, 2, L"属于") == 0) {
      c -= 2;
      found = true;
    }
    // A folder word alone is not enough; a demonstrative or 属于 must stand before it.
    if (!found) return false;
    start = c;
    return true;
  }
  return false;
}

// Tries each 的 from the left and cuts from the start found through that 的, joining what stood on
// both sides: 当前文件夹里的图片 becomes 图片. At most one phrase goes per call.
bool ZemDropFolderScopePhrase(std::wstring& text) {
  for (size_t i = text.find(L'的'); i != std::wstring::npos; i = text.find(L'的', i + 1)) {
    size_t c = 0;
    if (!ZemFolderScopeBefore(text, i, c)) continue;
    std::wstring candidate = ZemNormalizeText(text.substr(0, c) + text.substr(i + 1));
    // A text that is nothing but the scope phrase is kept whole.
    if (candidate.empty()) continue;
    text = std::move(candidate);
    return true;
  }
  return false;
}

// Works on a copy and stops in front of the folder word, which stays in rest: 在这个文件夹里的图片 gives
// 文件夹里的图片.
bool ZemSkipToFolderInside(const std::wstring& text, std::wstring& rest) {
  std::wstring t = text;
  int removed = 0;
  for (int pass = 0; pass < 4; ++pass) {
    int w = ZemFirstPrefix(kStorage, t, true, true);
    size_t n = w >= 0 ? ZemLen(kStorage[w]) : 0;
    if (w < 0) {
      w = ZemFirstPrefix(kDemonstratives, t, true, true);
      if (w < 0) break;
      n = ZemLen(kDemonstratives[w]);
    }
    Cut(t, n);
    ++removed;
  }
  // With nothing removed the answer must be false, or the loop in ZemStripFolderInsidePrefix would
  // get the same text back for ever.
  if (removed == 0 || ZemFirstPrefix(kFolderInside, t, true, true) < 0) return false;
  rest = std::move(t);
  return true;
}

bool ZemStripFolderInsidePrefix(std::wstring& text) {
  bool removed = false;
  for (;;) {
    std::wstring rest;
    // Leaves removed alone: the folder word now at the front is cut on the next turn, and that
    // sets it.
    if (ZemSkipToFolderInside(text, rest)) {
      text = std::move(rest);
      continue;
    }
    const int w = ZemFirstPrefix(kFolderInside, text, true, true);
    if (w < 0) break;
    Cut(text, ZemLen(kFolderInside[w]));
    removed = true;
  }
  return removed;
}

// Repeats all steps until a whole round changes nothing, since cutting one word can bring another
// kind to the front. A 的 left behind by the folder words goes in ZemStripEachPrefix.
void ZemStripQuantityPrefix(std::wstring& text) {
  for (;;) {
    const std::wstring before = text;
    text = ZemNormalizeText(ZemStripRequestPrefix(text));
    ZemStripFolderInsidePrefix(text);
    if (!text.empty()) {
      size_t cut = 0;
      if (text.size() > 2 && ZemStartsWith(text, L"若干", true)) {
        cut = 2 + MeasureAt(text, 2);
      } else {
        const int q = ZemFirstPrefix(kZemEachWords, text, true, true);
        const size_t qlen = q >= 0 ? ZemLen(kZemEachWords[q]) : 0;
        // An each-word that already ends in a one-character measure word is cut as it stands.
        // Otherwise numerals and a measure word may follow it.
        const wchar_t last = qlen ? kZemEachWords[q][qlen - 1] : 0;
        bool measureEnds = false;
        for (const wchar_t* m : kZemMeasureWords)
          if (last && ZemLen(m) == 1 && m[0] == last) measureEnds = true;
        if (measureEnds) {
          cut = qlen;
        } else {
          size_t p = qlen;
          // Reads at most four numeral characters. With 个 as a measure word, 10个pdf gives p = 2, m
          // = 1 and cut = 3, leaving pdf. With no numeral p stays put, so a bare measure word at
          // the front is cut too.
          for (int k = 0; k < 4 && p < text.size() && IsQuantityNumeral(text[p]); ++k) ++p;
          const size_t m = MeasureAt(text, p);
          if (m) cut = p + m;
        }
      }
      if (cut) {
        std::wstring rest = ZemNormalizeText(text.substr(cut));
        // Counted drives and partitions keep their number, as these words name a place and not an
        // amount of files.
        if (!ZemStartsWith(rest, L"盘") && !ZemStartsWith(rest, L"区") && !ZemStartsWith(rest, L"磁盘"))
          text = std::move(rest);
      }
    }
    const int many = ZemFirstPrefix(kMany, text, true, true);
    if (many >= 0) Cut(text, ZemLen(kMany[many]));
    ZemStripEachPrefix(text);
    while (!text.empty() && text.back() == L'的') text = ZemNormalizeText(text.substr(0, text.size() - 1));
    if (text == before) return;
  }
}

// Removes one reference only and, unlike ZemStripHazyPrefixes, lets the text become empty.
bool ZemStripVagueReference(std::wstring& text) {
  std::wstring rest;
  if (!ZemStripHazyPrefix(text, rest)) return false;
  text = std::move(rest);
  return true;
}

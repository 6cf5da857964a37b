// Folders described by what they hold: only-kind phrases (只有文件), both-
// contain phrases (既有图片又有视频), conditions before 的文件夹 (jpg的文件夹),
// and the inner condition of a contains or statistics term as chips.
#include <map>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/missing.h"
#include "app/base/thread_object.h"

namespace {

// Reads folder clauses whose head tells what the folder holds and turns them into a contains chip
// and a kind chip. FolderHead cuts the clause at the 的 before the folder word; the recognisers
// then try the head as an only-kind phrase, a both-contain phrase or a condition the fragment
// splitter accepts. Splitting can nest, so the context is nested on the way down, and a per-thread
// memo keeps both-contain answers until the outermost call ends. ZemContainsInnerToChips goes the
// other way, from the subject of a term to chips.
const wchar_t* const kKindOnly[] = {L"只包含", L"只含有", L"只含", L"仅包含", L"仅含有", L"仅含", L"只有", L"仅有", L"全是",
                                    L"都是",   L"光有",   L"包含", L"只放",   L"只装",   L"只存", L"清一色", L"有"};
const wchar_t* const kOnlyWords[] = {L"全部都是", L"全部是", L"全部都", L"全都是", L"统统是", L"通通是", L"一律是", L"均是",
                                     L"均为",     L"只包含", L"只含有", L"只含",   L"仅包含", L"仅含有", L"仅含",   L"只剩下",
                                     L"只剩",     L"只有",   L"仅有",   L"全是",   L"都是",   L"光有",   L"只留",   L"只余",
                                     L"只存放",   L"只存",   L"只放",   L"只装",   L"清一色"};
const wchar_t* const kNegJoiners[] = {L"没有", L"不含"};
const wchar_t* const kAndJoiners[] = {L"和", L"与", L"及", L"跟"};
const wchar_t* const kOrJoiners[] = {L"或者", L"或是", L"还是", L"或", L"、", L"/"};
const wchar_t* const kBothLeads[] = {L"既包含", L"既含有", L"既有", L"又包含", L"又含有", L"又有", L"既含", L"又含"};
const wchar_t* const kBothTails[] = {L"都包含", L"都含有", L"都有"};
// BothContain tries these in order, so a longer joiner must stand before one it begins with. With
// 又 ahead of 又有, the right side would start with a stray 有.
const wchar_t* const kBothJoiners[] = {L"又包含", L"又含有", L"又含", L"又有", L"又", L"也有", L"也",
                                       L"+",      L"＋",     L"既有", L"和",   L"与", L"及",   L"有"};
const wchar_t* const kNegationStarts[] = {L"没有", L"不含", L"不要", L"排除", L"除了", L"非", L"不"};
const wchar_t* const kThresholds[] = {L"及以上", L"以上", L"以内", L"以下", L"之内"};
const wchar_t* const kQuantityBlockers[] = {L"或者", L"或是", L"还是", L"或"};
const wchar_t* const kContainsVerbs[] = {
    L"里面包含", L"里包含", L"内包含", L"包含",   L"含有",   L"带有",   L"具有",   L"内有",   L"里有",   L"下面有",   L"下边有",
    L"存放着",   L"收藏着", L"存在着", L"装着",   L"装了",   L"装有",   L"藏着",   L"存放",   L"存着",   L"存了",     L"收藏",
    L"放了",     L"放着",   L"收录",   L"含",     L"安装有", L"安装着", L"安装了", L"安装",   L"里面都有", L"里都有", L"中都有",
    L"内都有",   L"都有",   L"都包含", L"都含有", L"都带有", L"包括有", L"包括",   L"存在",   L"有个",     L"有"};
const wchar_t* const kCarryWords[] = {L"含有", L"带有", L"含", L"带"};
const wchar_t* const kAttributeWords[] = {L"只读", L"隐藏", L"系统", L"存档", L"归档", L"加密", L"压缩", L"临时"};
const wchar_t* const kFolderExtLabels[] = {L"文件扩展名", L"扩展名", L"后缀名", L"后缀", L"文件格式", L"格式"};
const wchar_t* const kBoundWords[] = {L"以上", L"以下", L"以内", L"之内", L"到",   L"至",   L"大于", L"小于",
                                      L"等于", L"超过", L"不少于", L"不超过", L"至少", L"最多", L"最少", L"正好",
                                      L"恰好", L"数量", L"个数", L"数目", L"条数", L"项数"};
const wchar_t* const kWhichEnds[] = {L"之中", L"之类", L"等等", L"那些", L"这些", L"什么的"};
const wchar_t* const kLongTimes[] = {L"很久", L"好久", L"许久", L"很长时间", L"好长时间", L"很久很久", L"史以来", L"有史以来"};

// The fingerprint of names without a dictionary reads no entry field.
struct NoEntry {
  std::wstring name, regex;
  int32_t dimension = 0, matchMode = 0, matchTarget = 0;
  std::vector<std::wstring> triggers, categories;
};

// Both halves of these values are needed: 没有子文件夹 alone would also fit an empty folder.
constexpr wchar_t kOnlyFiles[] = L"有文件和没有子文件夹";
constexpr wchar_t kOnlyFolders[] = L"有目录和没有文件";

// Drops the particle a verb leaves behind: once 只放 is cut from 只放了文件, 了文件 becomes 文件.
std::wstring DropLe(std::wstring t) {
  while (!t.empty() && (t[0] == L'了' || t[0] == L'着')) t = ZemNormalizeText(t.substr(1));
  return t;
}
// Looks at the first character alone, which covers 只有, 仅含, 光有 and 清一色 but not 全是 or 都是.
bool StartsWithOnly(const std::wstring& t) { return !t.empty() && ZemInSet(L"只仅光清", t[0]); }
std::wstring Value(int code) { return code == 1 ? kOnlyFiles : kOnlyFolders; }

// (text, depth) answers of ZemBothContainValue within one outermost call.
struct BothMemo {
  // Number of ZemBothContainValue calls now running on this thread.
  int open = 0;
  uint64_t calls = 0;
  // The key holds the text and the depth but not the categories of the context, so answers must
  // not outlive the outermost call.
  std::map<std::pair<std::wstring, int64_t>, std::pair<bool, std::wstring>> answers;
};
BothMemo& Memo() {
  static ZemThreadObject<BothMemo> memo;
  return memo.Get();
}

// Splits text at a joiner into two conditions and writes them, joined again, into value, which
// stays empty on false. A lead such as 既有, a tail such as 都有 or an opening 有 is removed first;
// with none of them the text is tried only if bare is set. 既有文件又有文件夹 becomes 文件又有文件夹, splits at 又有
// and gives 文件和文件夹.
bool BothContain(const std::wstring& text, std::wstring& value, const ZemSplitContext& context, bool bare) {
  ++Memo().calls;
  value.clear();
  // Ends the descent; the recursive call below passes a nested context.
  if (context.depth >= 64) return false;
  std::wstring t = ZemNormalizeText(text);
  bool openedWithYou = false;
  if (const int l = ZemFirstPrefix(kBothLeads, t, true, true); l >= 0) {
    t = ZemNormalizeText(t.substr(ZemLen(kBothLeads[l])));
  } else if (const int e = ZemFirstSuffix(kBothTails, t, true, true); e >= 0) {
    t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(kBothTails[e])));
  } else if (ZemStartsWith(t, L"有")) {
    t = ZemNormalizeText(t.substr(1));
    openedWithYou = true;
  } else if (!bare) {
    return false;
  }
  for (const wchar_t* j : kBothJoiners) {
    const size_t p = t.find(j);
    if (p == std::wstring::npos || p < 1) continue;
    const std::wstring joiner = j;
    // The 有 in 没有 belongs to a negation and joins nothing.
    if (joiner == L"有" && t[p - 1] == L'没') continue;
    const std::wstring left = ZemNormalizeText(t.substr(0, p)), right = ZemNormalizeText(t.substr(p + joiner.size()));
    // Without an opening 有 the joiner becomes 和. After one it is kept as written, so 有图片+视频 gives
    // 图片+视频 if both sides pass; only 有, 也 and 又 still turn into 和.
    const std::wstring glue =
        (!openedWithYou || joiner == L"有" || joiner == L"也" || joiner == L"又") ? std::wstring(L"和") : joiner;
    if (StartsWithOnly(left) || StartsWithOnly(right)) continue;
    // A 的 before the joiner makes the left a modifier of what follows
    // (上周修改的有照片), not an item of its own.
    if (ZemEndsWith(left, L"的")) continue;
    const int g = ZemOnlyKindCode(left), h = ZemOnlyKindCode(right);
    // Files on one side and folders on the other are accepted without asking the splitter. Two
    // equal kinds go on to the tests below.
    if (g && h && g != h) {
      value = left + glue + right;
      return true;
    }
    if (!ZemIsFileConditionPhrase(left, context)) continue;
    if (ZemIsFileConditionPhrase(right, context)) {
      value = left + glue + right;
      return true;
    }
    // The right side may be a list itself, as in 图片又有视频又有音频, so it is read again. bare is set
    // because the lead has already been cut. Different splits can reach the same rest at the same
    // depth, and the memo then saves the second descent.
    const ZemSplitContext nested = ZemNestSplitContext(context);
    auto key = std::make_pair(right, nested.depth);
    auto& answers = Memo().answers;
    auto it = answers.find(key);
    std::pair<bool, std::wstring> answer;
    if (it != answers.end()) {
      answer = it->second;
    } else {
      answer.first = BothContain(right, answer.second, nested, true);
      Memo().answers[key] = answer;
    }
    if (answer.first) {
      value = left + L"和" + answer.second;
      return true;
    }
  }
  return false;
}

// The head before 的 and folder kind words, and the kind words.
bool FolderHead(const std::wstring& clause, std::wstring& head, std::wstring& kind) {
  size_t p = 0;
  int dir = 0;
  if (!ZemFindKindSuffix(clause, &p, &dir) || p == 0 || dir != 1 || clause[p - 1] != L'的') return false;
  head = ZemNormalizeText(clause.substr(0, p - 1));
  ZemStripContainsQuantity(head);
  kind = ZemNormalizeText(clause.substr(p));
  return true;
}

// Gives 0 when the measure word ends the text, since cutting it would leave nothing.
size_t MeasureAt(const std::wstring& text, size_t pos) {
  for (const wchar_t* m : kZemMeasureWords) {
    const size_t n = ZemLen(m);
    if (ZemMatchAt(text, pos, m, true) && pos + n < text.size()) return n;
  }
  return 0;
}


}  // namespace

const ZemWordList kZemKindOnlyWords = kKindOnly;
const ZemWordList kZemOnlyWords = kOnlyWords;
const ZemWordList kZemBothJoiners = kBothJoiners;
const ZemWordList kZemContainsVerbs = kContainsVerbs;

// Returns 1 for files, 2 for folders and 0 for other text. The lead word is optional and the rest
// must match exactly, so 只有文件 and 文件 both give 1.
int ZemOnlyKindCode(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  const int w = ZemFirstPrefix(kKindOnly, t, true, true);
  if (w >= 0) t = ZemNormalizeText(t.substr(ZemLen(kKindOnly[w])));
  t = DropLe(t);
  if (t == L"文件") return 1;
  if (t == L"文件夹" || t == L"目录" || t == L"子文件夹" || t == L"子目录") return 2;
  return 0;
}

// Writes value only on success. 只有文件没有文件夹 gives the only-files text, and 只有文件或者文件夹 gives both
// texts joined by 或者. 只有文件和文件夹 fails, because 和 needs the same kind on both sides.
bool ZemOnlyKindPhrase(const std::wstring& text, std::wstring& value) {
  std::wstring t = ZemNormalizeText(text);
  const int w = ZemFirstPrefix(kOnlyWords, t, true, true);
  if (w < 0) return false;
  t = DropLe(ZemNormalizeText(t.substr(ZemLen(kOnlyWords[w]))));
  if (t.empty()) return false;
  auto codes = [&](const wchar_t* joiner, int& g, int& h) {
    const size_t p = t.find(joiner);
    if (p == std::wstring::npos || p < 1) return false;
    g = ZemOnlyKindCode(ZemNormalizeText(t.substr(0, p)));
    h = ZemOnlyKindCode(ZemNormalizeText(t.substr(p + ZemLen(joiner))));
    return g && h;
  };
  int g = 0, h = 0;
  for (const wchar_t* j : kNegJoiners) {
    if (!codes(j, g, h)) continue;
    // Affirming and denying the same kind is a contradiction, so no further reading is tried.
    if (g == h) return false;
    value = Value(g);
    return true;
  }
  for (const wchar_t* j : kAndJoiners) {
    if (codes(j, g, h) && g == h) {
      value = Value(g);
      return true;
    }
  }
  std::wstring v;
  if (const int o = ZemOnlyKindCode(t); o) {
    v = Value(o);
  } else {
    for (const wchar_t* j : kOrJoiners) {
      if (!codes(j, g, h)) continue;
      v = g == h ? Value(g) : Value(g) + L"或者" + Value(h);
      break;
    }
  }
  if (v.empty()) return false;
  value = v;
  return true;
}

// True when the splitter yields chips and each of them may serve as a condition on the contents; a
// single chip of another sort rejects the whole phrase. Texts that open with an only word or a
// negation are refused before any splitting.
bool ZemIsFileConditionPhrase(const std::wstring& text, const ZemSplitContext& context) {
  const std::wstring t = ZemNormalizeText(text);
  // Refuses one ASCII letter followed by 属性. Setting bit 0x20 folds the case, so H (0x48) becomes
  // h (0x68) and one range test covers both cases.
  if (t.size() == 3 && t[0] < 0x80 && ((t[0] | 0x20) >= L'a' && (t[0] | 0x20) <= L'z') && ZemEndsWith(t, L"属性"))
    return false;
  if (ZemIsEmptyAfterCleanup(t) || StartsWithOnly(t) || ZemFirstPrefix(kNegationStarts, t, true, false) >= 0)
    return false;
  ZemChipList chips;
  if (!ZemSplitFragment(t, chips, ZemNestSplitContext(context)) || chips.empty()) return false;
  for (const ZemChip& c : chips) {
    if ((c.dim >= 3 && c.dim <= 9) || c.dim == 1) continue;
    if (c.dim == 12) {
      const std::string sql = ZemExtSqlOf(c.value);
      // An extension chip passes unless its SQL excludes extensions.
      if (sql.find("Ext != ") == std::string::npos && sql.find("Ext NOT IN") == std::string::npos) continue;
    }
    return false;
  }
  return true;
}

bool ZemBothContainValue(const std::wstring& text, std::wstring& value, const ZemSplitContext& context, bool bare) {
  BothMemo& memo = Memo();
  // Only the outermost call clears the answers; a call nested in it finds them and adds to them.
  // The counter has to go up before BothContain runs and come down after it.
  if (memo.open++ == 0) memo.answers.clear();
  const bool ok = BothContain(text, value, context, bare);
  if (--Memo().open == 0) Memo().answers.clear();
  return ok;
}

// Counts the entries into BothContain on this thread, recursive ones included. An answer taken
// from the memo adds nothing.
uint64_t ZemBothContainCalls() { return Memo().calls; }

bool ZemIsContainsValueText(const std::wstring& text) {
  const std::wstring t = ZemStripTrailingDe(ZemNormalizeText(text));
  if (t.empty()) return false;
  std::wstring v;
  if (ZemOnlyKindPhrase(t, v) || ZemBothContainValue(t, v, ZemSplitContext{}, true)) return true;
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(t, terms)) return false;
  // The first term whose op is not 0 decides, and later terms are not looked at. Its subject must
  // not be empty or hold a threshold word such as 以上.
  for (const ZemContainsTerm& term : terms) {
    if (term.op == 0) continue;
    return !term.subject.empty() && ZemFirstSubstring(kThresholds, term.subject) < 0;
  }
  return false;
}

// Repeats until a pass changes nothing, since cutting one prefix can uncover another. A quantity
// goes only if the rest still reads as a contains value: 三张图片 becomes 图片 when 图片 passes that test.
// Count expressions and texts with 或 keep their numbers, which may be part of the condition.
void ZemStripContainsQuantity(std::wstring& text) {
  for (std::wstring before; before != text;) {
    before = text;
    ZemStripEachPrefix(text);
    text = ZemNormalizeText(ZemStripRequestPrefix(text));
    if (!ZemIsCountExpression(text) && ZemFirstSubstring(kQuantityBlockers, text) < 0 && !text.empty()) {
      size_t cut = 0;
      if (text.size() > 2 && ZemStartsWith(text, L"若干", true)) {
        cut = 2 + MeasureAt(text, 2);
      } else {
        const int q = ZemFirstPrefix(kZemEachWords, text, true, true);
        const size_t qlen = q >= 0 ? ZemLen(kZemEachWords[q]) : 0;
        // A word that already ends in a one-character measure word is a whole quantity and is cut
        // as it stands. Otherwise up to four numeral characters are taken, and a measure word has
        // to follow.
        bool measureEnds = false;
        if (qlen)
          for (const wchar_t* m : kZemMeasureWords)
            if (ZemLen(m) == 1 && m[0] == kZemEachWords[q][qlen - 1]) measureEnds = true;
        if (measureEnds) {
          cut = qlen;
        } else {
          size_t p = qlen;
          for (int k = 0; k < 4 && p < text.size() &&
                          (ZemDigitValue(text[p]) >= 0 || ZemNumeralUnitValue(text[p]) > 0 ||
                           ZemInSet(L"廿卅几数", text[p]));
               ++k)
            ++p;
          const size_t m = MeasureAt(text, p);
          if (m) cut = p + m;
        }
      }
      if (cut >= 2) {
        const std::wstring rest = ZemNormalizeText(text.substr(cut));
        if (ZemIsContainsValueText(rest)) text = rest;
      }
    }
    text = ZemStripTrailingDe(text);
  }
}

void ZemAddContainsKindChips(ZemChipList& list, const std::wstring& value, const std::wstring& kind) {
  ZemChipAddUnique(list, ZemChip{15, value, -1, -1, -2});
  ZemChipAddUnique(list, ZemChip{12, kind, -1, -1, -2});
}

// For 只有文件的文件夹 the two chips hold 有文件和没有子文件夹 and 文件夹. On false the list is not touched.
bool ZemRecognizeOnlyKindFolder(const std::wstring& clause, ZemChipList& list) {
  std::wstring head, kind, v;
  if (!FolderHead(clause, head, kind) || !ZemOnlyKindPhrase(head, v)) return false;
  ZemAddContainsKindChips(list, v, kind);
  return true;
}

// bare is set because the 的 and the folder word already show the structure, so 图片和视频的文件夹 needs no
// 既有 or 都有.
bool ZemRecognizeBothContainFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring head, kind, v;
  if (!FolderHead(clause, head, kind) || !ZemBothContainValue(head, v, context, true)) return false;
  ZemAddContainsKindChips(list, v, kind);
  return true;
}

// The head is split only to test it. Its chips are dropped, and the head text itself becomes the
// contains value after a label is cut, so 后缀jpg的文件夹 stores jpg.
bool ZemRecognizeConditionFolder(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  std::wstring head, kind;
  if (!FolderHead(clause, head, kind)) return false;
  if (const int l = ZemFirstPrefix(kFolderExtLabels, head, true, true); l >= 0)
    head = ZemNormalizeText(head.substr(ZemLen(kFolderExtLabels[l])));
  if (head.empty() || IsKindWords(head)) return false;
  ZemChipList chips;
  if (!ZemSplitFragment(head, chips, ZemNestSplitContext(context)) || chips.empty()) return false;
  size_t p = 0;
  int dir = -2;
  const bool fileKinds = ZemFindKindSuffix(head, &p, &dir) && p > 0 && dir == 0;
  bool positive = false;
  for (const ZemChip& c : chips) {
    if (c.dim == 12) {
      const std::string sql = ZemExtSqlOf(c.value);
      // These spellings find positive tests alone, since neither occurs in an Ext != or Ext NOT IN
      // clause. SQL that also admits folders or holds an OR is refused.
      if (sql.find("Ext = ") != std::string::npos || sql.find("Ext IN ") != std::string::npos) {
        if (sql.find("IsDir = 1") != std::string::npos || sql.find(" OR ") != std::string::npos) return false;
        positive = true;
      } else if (!fileKinds || sql.find("IsDir = 0") == std::string::npos || sql.find("Ext ") != std::string::npos) {
        // Without a positive extension test, a kind chip passes only if its SQL asks for files,
        // names no extension, and the head ends in file words with something before them.
        return false;
      }
    } else if (c.dim == 4) {
      int d = 0;
      if (c.value.empty() || !ZemParseKindWords(c.value, &d)) return false;
    } else if (c.dim != 6 && c.dim != 7 && c.dim != 9) {
      return false;
    }
  }
  // With neither an extension nor file words the head may describe the folder itself, as in
  // 上周修改的文件夹, so it is not read as contents.
  if (!positive && !fileKinds) return false;
  ZemAddContainsKindChips(list, head, kind);
  return true;
}

// True for an only phrase that is no kind phrase and cannot be read as terms whose subjects are
// all conditions. A single term that falls short is enough.
bool ZemIsUnexpressibleOnlyFolder(const std::wstring& clause) {
  std::wstring head, kind, v;
  if (!FolderHead(clause, head, kind)) return false;
  if (ZemFirstPrefix(kOnlyWords, head, true, true) < 0 || ZemOnlyKindPhrase(head, v)) return false;
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(head, terms)) return true;
  for (const ZemContainsTerm& t : terms)
    if (t.op == 0 || t.subject.empty() || !ZemIsConditionValue(t.subject)) return true;
  return false;
}

// A contains verb after the folder prefix settles the matter. After a carry word the rest is
// examined as well: an attribute word, a kind word or text with extension SQL does not count as a
// thing held.
bool ZemIsFolderContainsThing(const std::wstring& clause) {
  std::wstring t = ZemNormalizeText(clause);
  if (!ZemStripFolderInsidePrefix(t)) return false;
  if (ZemFirstPrefix(kContainsVerbs, t, true, true) >= 0) return true;
  for (const wchar_t* w : kCarryWords) {
    const size_t n = ZemLen(w);
    if (n >= t.size() || !ZemStartsWith(t, w, true)) continue;
    const std::wstring rest = ZemNormalizeText(t.substr(n));
    std::string size;
    if (!rest.empty() && ZemFirstPrefix(kAttributeWords, rest, false, false) < 0 && !IsKindWords(rest) &&
        ZemExtSqlOf(rest).empty() && ZemSizeValueToSql(size, "Size", rest).empty())
      return true;
  }
  return false;
}

// Fills list with the splitter's chips or, if it gives none, with one literal name chip. When the
// result is false, a list that was passed in is left empty. The caller supplies depth, so nesting
// goes on counting from the level it has reached.
bool ZemContainsInnerToChips(const std::wstring& subject, ZemChipList* list, int64_t depth,
                             const std::vector<std::wstring>* categories) {
  if (!list) return false;
  list->clear();
  const std::wstring s = ZemNormalizeText(subject);
  if (s.empty()) return false;
  ZemSplitContext context;
  context.depth = depth;
  context.categories = categories;
  context.fingerprint = ZemSplitFingerprint<NoEntry>(categories, nullptr);
  if (ZemSplitFragment(s, *list, context) && !list->empty()) return true;
  list->clear();
  // The splitter has had its turn; from here on the tests keep out texts that should not become a
  // literal name. A single character is the first of these.
  if (s.size() == 1) return false;
  if (ZemFirstEqual(kContainsVerbs, s, true) >= 0 || ZemIsBareVagueCount(s) || ZemIsCountThreshold(s)) return false;
  if (ZemContains(s, L"属性")) {
    std::wstring left = s;
    // 或者 has to go before 或, or its 者 would stay behind. H属性或S属性 shrinks to HS, letters only, and
    // is refused, while 隐藏属性 keeps 隐藏 and goes on.
    for (const wchar_t* w : {L"属性", L"或者", L"或", L"和", L"与", L"及", L"、"}) ZemEraseAll(left, w);
    if (!left.empty() && left.find_first_not_of(L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") ==
                             std::wstring::npos)
      return false;
  }
  if (ZemFirstSubstring(kBoundWords, s) >= 0) return false;
  if (ZemFirstSuffix(kWhichEnds, s, true, true) >= 0) return false;
  std::wstring column;
  if (ZemMentionsMediaColumn(s, column) || ZemHasHowManyWord(s) || ZemFirstSubstring(kLongTimes, s) >= 0) return false;
  // The value is escaped as a regular expression, so the dot in a.b stands for itself.
  list->push_back(ZemChip{1, ZemRegexEscape(s), 1, -1, -2});
  return true;
}

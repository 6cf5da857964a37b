// The "@" token grammar and the chain-text reader: option words, the token
// parser, value extents, and one pure read of a whole chain text into
// tokens and plain words. Nothing here touches a window or a global table
// except the dimension look-up (ZemDimByAlias) and the folder-list probe of
// path values (common places and the disk).
#include <cwchar>
#include <cwctype>

#include "app/plainspeech/drive.h"
#include "app/plainspeech/text.h"
#include "app/searchbox/searchbox.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"

namespace {

// Reads a chain text into "@" tokens and the plain words around them. ZemChainTextRead splits at
// blanks, lets ZemCapsuleTokenParse judge the words that begin with an at sign, then has
// ZemCapsuleValueExtent decide how far a value reaches before the next token. ZemCapsuleFromToken
// turns a token into a capsule. The option tables feed the parser, and the folder checks decide
// where a path value ends and plain words resume.
const wchar_t* const kModeRegexWords[] = {L"正则", L"正则表达式", L"regex", L"re"};
const wchar_t* const kModeWildWords[] = {L"通配", L"通配符", L"wildcard", L"wild"};

// The row number is the match target returned by ZemMatchTargetWord, so the rows must keep their
// order. A row ends at nullptr and has 9 slots, which limits it to 8 words. Latin words must be in
// lower case, because the look-up folds its input first.
const wchar_t* const kTargetWords[kZemMatchTargetCount][9] = {
    {L"自动", L"默认", L"跟随", L"引擎", L"auto", nullptr},
    {L"路径", L"完整路径", L"全路径", L"所在", L"path", L"fullpath", nullptr},
    {L"完整文件名", L"文件名", L"整文件名", L"整名", L"全名", L"fullname", L"full", L"name", nullptr},
    {L"主文件名", L"主名", L"词干", L"去扩展名", L"stem", L"base", L"basename", nullptr},
    {L"扩展名", L"后缀", L"后缀名", L"扩展", L"ext", L"extension", nullptr},
};

const wchar_t* const kSortFewer[] = {L"数量升", L"数量升序", L"少的在前", L"从少到多", L"按数量升", nullptr};
const wchar_t* const kSortMore[] = {L"数量", L"按数量", L"数量降", L"多的在前", L"从多到少", L"数量降序",
                                    L"count", L"countdesc", nullptr};
const wchar_t* const kSortNone[] = {L"不排序", L"取消", L"不按数量", L"无排序", L"none", nullptr};

bool InList(const wchar_t* const* list, const std::wstring& word) {
  for (; *list; ++list)
    if (word == *list) return true;
  return false;
}

// The full-width forms of the at sign, colon and comma count as well, so a token typed with a
// Chinese input method is read the same way.
bool IsAt(wchar_t c) { return c == L'@' || c == 0xFF20; }
bool IsColon(wchar_t c) { return c == L':' || c == 0xFF1A; }
bool IsComma(wchar_t c) { return c == L',' || c == 0xFF0C; }

// Characters that make a path value a pattern rather than a folder.
bool HasPatternChar(const std::wstring& v) { return v.find_first_of(L"*?^$[](){}+") != std::wstring::npos; }

}  // namespace

// The ideographic space 0x3000 ends a word here, but ZemIsTrimBlank just below does not count it.
bool ZemIsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == 0x3000; }
bool ZemIsTrimBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool ZemHasBlank(const std::wstring& text) {
  for (wchar_t c : text)
    if (ZemIsBlank(c)) return true;
  return false;
}

// An empty side adds no space, so joining in a loop leaves no stray blanks.
std::wstring ZemJoinWords(const std::wstring& a, const std::wstring& b) {
  std::wstring x = ZemTrimBlanks(a), y = ZemTrimBlanks(b);
  if (x.empty()) return y;
  if (y.empty()) return x;
  return x + L" " + y;
}

// Empty pieces are kept: "a||b" gives "a", "" and "b", and an empty text gives one empty piece, so
// the result has at least one entry.
std::vector<std::wstring> ZemSplitAlternatives(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t from = 0;
  for (;;) {
    size_t bar = text.find(L'|', from);
    if (bar == std::wstring::npos) {
      out.push_back(text.substr(from));
      return out;
    }
    out.push_back(text.substr(from, bar - from));
    from = bar + 1;
  }
}

// The C runtime's folding: under msvcrt _wcsicmp folds ASCII letters only,
// so lower-casing folds ASCII only too and the two always agree.
std::wstring ZemFoldLower(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
  return out;
}

bool ZemEqualsIgnoreCase(const std::wstring& a, const std::wstring& b) {
  // _wcsicmp stops at the first null character; comparing the sizes first rejects texts of
  // different length that agree up to there.
  return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Returns 1 for regular expression, 0 for wildcard and -1 for neither. The word must match as
// listed, case included.
int32_t ZemMatchModeWord(const std::wstring& word) {
  for (const wchar_t* w : kModeRegexWords)
    if (word == w) return 1;
  for (const wchar_t* w : kModeWildWords)
    if (word == w) return 0;
  return -1;
}

int32_t ZemMatchTargetWord(const std::wstring& word) {
  std::wstring lower = ZemFoldLower(word);
  for (int i = 0; i < kZemMatchTargetCount; ++i)
    if (InList(kTargetWords[i], lower)) return i;
  return -1;
}

// -1 is a real answer here (no sorting by count), so an unknown word needs its own value, -2.
int32_t ZemStatSortWord(const std::wstring& word) {
  std::wstring lower = ZemFoldLower(word);
  if (InList(kSortFewer, lower)) return 1;
  if (InList(kSortMore, lower)) return 0;
  if (InList(kSortNone, lower)) return -1;
  return -2;
}

bool ZemMatchTargetRow(int32_t index, std::wstring* name, std::wstring* key) {
  if (index < 0 || index >= kZemMatchTargetCount) return false;
  if (name) *name = ZemMatchTargets[index].name;
  if (key) *key = ZemMatchTargets[index].key;
  return true;
}

const char* ZemMatchTargetLuaField(int32_t index) {
  // Target 0 is the automatic one and has no field of its own.
  if (index < 1 || index >= kZemMatchTargetCount) return nullptr;
  return ZemMatchTargets[index].luaField;
}

// A path capsule in wildcard or regular-expression mode is matched against the path (1) without
// being told so; others get 0, automatic.
int32_t ZemCapsuleImplicitTarget(const ZemCapsule& c) {
  return c.dim == kZemDimPath && (c.matchMode == 0 || c.matchMode == 1) ? 1 : 0;
}

int32_t ZemCapsuleEffectiveTarget(const ZemCapsule& c) {
  if (c.queryType != 0 && c.queryType != 1) return 0;
  // An explicit 0 counts as a choice and also switches off the path rule; only a negative target
  // falls through to it.
  if (c.matchTarget >= 0) return c.matchTarget;
  return ZemCapsuleImplicitTarget(c);
}

// Accepts "@name:value" and "@name[options]:value". Returns 0 for no token, 1 with a value and 2
// with an empty one. The outputs may be null and are written only on success. If x names a
// dimension, "@x[regex,stem]:a" gives mode 1, target 3 and value "a".
int ZemCapsuleTokenParse(const std::wstring& word, int32_t* dim, std::wstring* value, int32_t* mode,
                         int32_t* target, int32_t* statSort) {
  if (word.empty() || !IsAt(word[0]) || ZemHasBlank(word)) return 0;
  size_t colon = std::wstring::npos;
  // The first colon separates name and value, so later ones belong to the value: "@x:C:\a" has the
  // value "C:\a".
  for (size_t i = 1; i < word.size(); ++i) {
    if (IsColon(word[i])) {
      colon = i;
      break;
    }
  }
  // A colon at index 1 would mean an empty name.
  if (colon == std::wstring::npos || colon < 2) return 0;
  // The values for options not given. For the sort it is -2, because -1 can be written out as an
  // option.
  int32_t m = -1, t = -1, s = -2;
  size_t nameEnd = colon;
  if (word[colon - 1] == L']') {
    size_t open = word.rfind(L'[', colon - 1);
    if (open != std::wstring::npos && open >= 1) {
      nameEnd = open;
      bool haveMode = false, haveTarget = false, haveSort = false;
      size_t from = open + 1, close = colon - 1;
      for (;;) {
        size_t sep = from;
        while (sep < close && !IsComma(word[sep])) ++sep;
        std::wstring part = ZemTrimBlanks(word.substr(from, sep - from));
        int32_t v;
        // The three kinds may come in any order, but each at most once. One unknown or empty
        // option, as in "[]" or "[regex,]", rejects the whole word, which then stays plain text.
        if ((v = ZemMatchModeWord(part)) >= 0) {
          if (haveMode) return 0;
          haveMode = true;
          m = v;
        } else if ((v = ZemMatchTargetWord(part)) >= 0) {
          if (haveTarget) return 0;
          haveTarget = true;
          t = v;
        } else if ((v = ZemStatSortWord(part)) != -2) {
          if (haveSort) return 0;
          haveSort = true;
          s = v;
        } else {
          return 0;
        }
        if (sep >= close) break;
        from = sep + 1;
      }
    }
  }
  int32_t id = 0;
  if (!ZemDimByAlias(ZemFoldLower(word.substr(1, nameEnd - 1)), &id)) return 0;
  // A count sort has a meaning only for the statistics dimension; elsewhere it rejects the token.
  if (s != -2 && id != kZemDimStatistics) return 0;
  std::wstring v = word.substr(colon + 1);
  int result = v.empty() ? 2 : 1;
  if (dim) *dim = id;
  if (value) *value = std::move(v);
  if (mode) *mode = m;
  if (target) *target = t;
  if (statSort) *statSort = s;
  return result;
}

namespace {

// A share or a network drive may answer a probe only after the redirector's
// time-out: the UI thread never asks, and takes such a path for no folder.
bool ProbeMayBlock(const std::wstring& path) {
  // On other threads, or before the UI thread's id is known, a slow probe is accepted.
  if (ZemUiThreadId() == 0 || GetCurrentThreadId() != ZemUiThreadId()) return false;
  if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) return true;
  if (path.size() < 2 || path[1] != L':') return false;
  const wchar_t letter = static_cast<wchar_t>(std::towupper(path[0]));
  for (const ZemDriveInfo& d : ZemDriveList())
    if (d.letter == letter) return d.type == 4;
  return false;
}

}  // namespace

// Each alternative between bars must be a folder, so one failure rejects the whole list. Common
// places are compared first, which saves the disk probe for them.
bool ZemIsFolderList(const std::wstring& text) {
  if (text.empty()) return false;
  const std::vector<std::wstring>& places = ZemCommonPlacePaths();
  for (const std::wstring& piece : ZemSplitAlternatives(text)) {
    std::wstring path;
    if (!ZemParseFolderPath(piece, &path)) return false;
    std::wstring norm = ZemNormalizeFolderPath(path);
    bool ok = false;
    for (const std::wstring& p : places)
      if (!p.empty() && ZemEqualsIgnoreCase(p, norm)) ok = true;
    if (!ok && (ProbeMayBlock(norm) || !ZemFolderExists(norm))) return false;
  }
  return true;
}

// Finds the longest beginning of text[a, b) that is a folder list, cutting at runs of blanks from
// the right. For "C:\My Docs foo bar" it tries "C:\My Docs foo", then "C:\My Docs", and if that
// exists sets prefixEnd to 10. The full range is not tried, as the caller has done that. Without a
// match the outputs stay untouched.
void ZemFolderListPrefix(const std::wstring& text, size_t a, size_t b, std::wstring* prefix, size_t* prefixEnd) {
  if (b > text.size()) b = text.size();
  size_t k = b;
  while (k > a) {
    --k;
    if (!ZemIsBlank(text[k])) continue;
    size_t i = k;
    while (i > a && ZemIsBlank(text[i - 1])) --i;
    // Only blanks remain to the left, so there is no candidate left.
    if (i == a) return;
    std::wstring candidate = text.substr(a, i - a);
    if (ZemIsFolderList(candidate)) {
      if (prefix) *prefix = candidate;
      if (prefixEnd) *prefixEnd = i;
      return;
    }
    k = i;
  }
}

// The value of a dimension that takes blanks runs to the end of the range; otherwise it is one
// quoted piece or one word. next receives the place where plain text resumes. An unknown dimension
// is read as taking blanks.
void ZemCapsuleValueExtent(int32_t dim, const std::wstring& text, size_t start, size_t end, std::wstring* value,
                           size_t* next) {
  if (end > text.size()) end = text.size();
  if (start > end) start = end;
  const ZemDimDef* def = ZemDimDefById(dim);
  bool takesBlanks = def ? def->blanks : true;
  while (start < end && ZemIsBlank(text[start])) ++start;
  size_t valueEnd, after;
  if (takesBlanks) {
    valueEnd = after = end;
  } else if (start < end) {
    wchar_t open = text[start];
    // A straight quote closes itself, a curly opening quote needs its closing partner. Without one
    // before the end, the value takes the rest of the range.
    wchar_t close = open == L'"' ? L'"' : open == 0x201C ? 0x201D : 0;
    if (close) {
      size_t q = text.find(close, start + 1);
      if (q != std::wstring::npos && q < end) valueEnd = after = q + 1;
      else valueEnd = after = end;
    } else {
      size_t k = start;
      while (k < end && !ZemIsBlank(text[k])) ++k;
      valueEnd = after = k;
    }
  } else {
    valueEnd = after = start;
  }
  std::wstring v = text.substr(start, valueEnd - start);
  if (!takesBlanks && v.size() >= 2 &&
      ((v.front() == L'"' && v.back() == L'"') || (v.front() == 0x201C && v.back() == 0x201D)))
    v = v.substr(1, v.size() - 2);
  v = ZemTrimBlanks(v);
  // A path with blanks may be a folder followed by ordinary words. If "D:\Work notes" is no folder
  // but D:\Work is, the value becomes D:\Work and "notes" goes back to the words. Patterns are
  // left whole, and so is a value with no folder at its start.
  if (dim == kZemDimPath && !HasPatternChar(v) && ZemHasBlank(v) && !ZemIsFolderList(v))
    ZemFolderListPrefix(text, start, after, &v, &after);
  if (value) *value = std::move(v);
  if (next) *next = after;
}

// Joins the plain words in text order: before the first token, between tokens, after the last.
std::wstring ZemChainReading::Words() const {
  std::wstring out = ZemTrimBlanks(prefix);
  for (const std::wstring& b : between) out = ZemJoinWords(out, b);
  return ZemJoinWords(out, tail);
}

ZemChainReading ZemChainTextRead(const std::wstring& text) {
  ZemChainReading r;
  // Words and the tokens among them.
  size_t n = text.size();
  for (size_t i = 0; i < n;) {
    while (i < n && ZemIsBlank(text[i])) ++i;
    if (i >= n) break;
    size_t e = i;
    while (e < n && !ZemIsBlank(text[e])) ++e;
    if (IsAt(text[i])) {
      ZemChainToken t;
      std::wstring raw;
      t.parse = ZemCapsuleTokenParse(text.substr(i, e - i), &t.dim, &raw, &t.mode, &t.target, &t.statSort);
      // A word with an at sign that does not parse is not recorded and stays part of the
      // surrounding text.
      if (t.parse) {
        t.start = i;
        // The value is the end of the word, so its length gives its start. For an empty value this
        // is the word's end, and the extent then skips blanks: "@x: b" still gets the value "b".
        t.valueStart = e - raw.size();
        r.tokens.push_back(std::move(t));
      }
    }
    i = e;
  }
  // Without tokens the text is returned as it came, blanks included.
  if (r.tokens.empty()) {
    r.prefix = text;
    return r;
  }
  r.prefix = text.substr(0, r.tokens[0].start);
  for (size_t k = 0; k < r.tokens.size(); ++k) {
    ZemChainToken& t = r.tokens[k];
    // The next token bounds a value, even one that takes blanks.
    size_t limit = k + 1 < r.tokens.size() ? r.tokens[k + 1].start : n;
    size_t next = limit;
    ZemCapsuleValueExtent(t.dim, text, t.valueStart, limit, &t.value, &next);
    t.valueEnd = next;
    std::wstring rest = ZemTrimBlanks(text.substr(next, limit > next ? limit - next : 0));
    // between[k] holds the words after token k, empty ones included, so it has one entry fewer
    // than there are tokens.
    if (k + 1 < r.tokens.size()) r.between.push_back(rest);
    else r.tail = rest;
  }
  return r;
}

ZemCapsule ZemCapsuleFromToken(const ZemChainToken& token) {
  ZemCapsule c;
  c.dim = token.dim;
  c.value = token.value;
  c.matchMode = token.mode;
  c.matchTarget = token.target;
  // A capsule has no separate state for a sort that was not given; it is stored as -1, no sorting
  // by count.
  c.statSort = token.statSort == -2 ? -1 : token.statSort;
  return c;
}

/*
 * Compares, searches and cleans wide strings, mainly against null-terminated words and lists of
 * such words. Prefix, suffix, equality and positional tests run through one matcher that gives
 * back the matched length or a no-match value, so "longest", "whole text" and "strictly shorter"
 * can be decided from that number. The list searches are plain loops; the word index sorts the
 * same list into buckets by first and last unit and falls back to those loops when buckets cannot
 * answer. The index keeps a view of the list, not a copy, so the list must outlive it.
 */
#include "app/plainspeech/text.h"

#include <cwchar>

namespace {
// The ideographic space U+3000 is not among these, so ZemTrimBlanks leaves it in place.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }
}  // namespace

// Moves two bounds inward and copies once; for text of blanks alone the bounds meet and the result
// is empty.
std::wstring ZemTrimBlanks(const std::wstring& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Full-width digits and Latin letters become ASCII, the ideographic space a
// space; blanks at either end go. One copy of the kept part.
std::wstring ZemNormalizeText(const std::wstring& text) {
  // Trimming runs before the mapping, so U+3000 has to count as a blank here already; otherwise it
  // would survive at the ends as a plain space.
  auto blankAfterMapping = [](wchar_t c) { return IsBlank(c) || c == 0x3000; };
  size_t first = 0, last = text.size();
  while (first < last && blankAfterMapping(text[first])) ++first;
  while (last > first && blankAfterMapping(text[last - 1])) --last;
  std::wstring out = text.substr(first, last - first);
  for (wchar_t& c : out) {
    // The three ranges are full-width 0-9, A-Z and a-z, which lie a fixed 0xFEE0 above ASCII:
    // 0xFF21 - 0xFEE0 = 0x41, 'A'. Full-width punctuation is left as it is.
    if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A))
      c = wchar_t(c - 0xFEE0);
    else if (c == 0x3000)
      c = L' ';
  }
  return out;
}

int ZemCompareAt(const std::wstring& s, size_t pos, size_t n, const wchar_t* w) {
  // std::wstring::compare throws when pos is past the end; clamped, the call compares an empty
  // piece with w instead.
  if (pos > s.size()) pos = s.size();
  return s.compare(pos, n, w);
}

namespace {
// Membership test for one set, built once per search. A set whose units are all below 256 is
// answered from the table; a single larger unit switches the whole set to wcschr. The set is kept
// by pointer and must stay alive as long as the test.
struct SetTest {
  bool small = true;
  bool table[256] = {};
  const wchar_t* set;
  explicit SetTest(const wchar_t* s) : set(s) {
    for (const wchar_t* p = s; *p; ++p) {
      if (unsigned(*p) >= 256) small = false;
    }
    if (small)
      for (const wchar_t* p = s; *p; ++p) table[unsigned(*p)] = true;
  }
  bool Has(wchar_t c) const {
    if (small) return unsigned(c) < 256 && table[unsigned(c)];
    // wcschr also finds the terminator, so a zero unit would seem to be in the set without the
    // second condition. The table path agrees, since table[0] is never set.
    return std::wcschr(set, c) != nullptr && c != 0;
  }
};
}  // namespace

// Gives -1 for empty text and for text made up wholly of set units; with an empty set the first
// unit already qualifies.
int64_t ZemFindFirstNotOf(const std::wstring& s, const wchar_t* set) {
  SetTest t(set);
  for (size_t i = 0; i < s.size(); ++i)
    if (!t.Has(s[i])) return int64_t(i);
  return -1;
}

int64_t ZemFindLastNotOf(const std::wstring& s, const wchar_t* set) {
  SetTest t(set);
  // The test comes before the decrement, so the body sees size - 1 down to 0 and the unsigned
  // index never wraps inside it.
  for (size_t i = s.size(); i-- > 0;)
    if (!t.Has(s[i])) return int64_t(i);
  return -1;
}

std::wstring ZemRegexEscape(const std::wstring& text) {
  static const wchar_t kSpecial[] = L"\\.^$|?*+()[]{}";
  std::wstring out;
  out.reserve(text.size() + 8);
  for (wchar_t c : text) {
    // The zero check keeps an embedded zero unit from matching the terminator of kSpecial and
    // gaining a backslash.
    if (c != 0 && std::wcschr(kSpecial, c)) out.push_back(L'\\');
    out.push_back(c);
  }
  return out;
}

namespace {
// Doubles as the "no" answer of MatchLength; a real match length cannot reach npos.
constexpr size_t kNoMatch = std::wstring::npos;

// The length of w when w matches s from pos (running no further than s's
// end), else kNoMatch; stops at the first unit that differs, so most misses
// cost one comparison and no length count.
[[gnu::always_inline]] inline size_t MatchLength(const std::wstring& s, size_t pos, const wchar_t* w, bool caseless) {
  // pos equal to the size is let through: there only an empty word matches, with length 0.
  if (pos > s.size()) return kNoMatch;
  const wchar_t* const begin = s.data() + pos;
  const wchar_t* const end = s.data() + s.size();
  const wchar_t* p = begin;
  if (caseless) {
    for (; *w; ++w, ++p)
      if (p == end || !ZemCharEq(*p, *w, true)) return kNoMatch;
  } else {
    // The end test stands before the read of *p, so a word longer than the remaining text fails
    // without reading past it.
    for (; *w; ++w, ++p)
      if (p == end || *p != *w) return kNoMatch;
  }
  return size_t(p - begin);
}

bool MatchFrom(const std::wstring& s, size_t pos, const wchar_t* w, bool caseless) {
  return MatchLength(s, pos, w, caseless) != kNoMatch;
}
}  // namespace

bool ZemMatchAt(const std::wstring& s, size_t pos, const wchar_t* w, bool caseless) {
  return MatchFrom(s, pos, w, caseless);
}

bool ZemStartsWith(const std::wstring& s, const wchar_t* w, bool caseless) { return MatchFrom(s, 0, w, caseless); }

bool ZemEndsWith(const std::wstring& s, const wchar_t* w, bool caseless) {
  const size_t n = ZemLen(w);
  // The length is checked first because s.size() - n would wrap for a word longer than the text.
  return n <= s.size() && MatchFrom(s, s.size() - n, w, caseless);
}

bool ZemEquals(const std::wstring& s, const wchar_t* w, bool caseless) {
  // A prefix as long as the whole text is equality. A miss gives kNoMatch, which is no string's
  // size, so it compares unequal.
  return MatchLength(s, 0, w, caseless) == s.size();
}

// Scans for the first unit of w and compares the rest only there. A `from` beyond the end gives
// npos, for an empty w too.
size_t ZemFind(const std::wstring& s, const wchar_t* w, size_t from) {
  const size_t size = s.size();
  if (!*w) return from <= size ? from : std::wstring::npos;
  const wchar_t* const data = s.data();
  const wchar_t first = *w;
  for (size_t i = from; i < size; ++i) {
    if (data[i] != first) continue;
    size_t k = 1;
    while (w[k] && i + k < size && data[i + k] == w[k]) ++k;
    if (!w[k]) return i;
    if (i + k >= size) return std::wstring::npos;  // w runs past the end from here on
  }
  return std::wstring::npos;
}

bool ZemContains(const std::wstring& s, const wchar_t* w) { return ZemFind(s, w) != std::wstring::npos; }

std::wstring ZemLowerAscii(std::wstring s) {
  for (wchar_t& c : s) c = ZemFoldAscii(c);
  return s;
}

int ZemFirstPrefix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter) {
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t n = MatchLength(s, 0, words[i], caseless);
    // List order decides, not length: with {"a", "ab"} and text "abc" the answer is 0. Under
    // `shorter` a word that covers the whole text is passed over and the search goes on.
    if (n != kNoMatch && !(shorter && n >= s.size())) return int(i);
  }
  return -1;
}

int ZemLongestPrefix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t n = MatchLength(s, 0, words[i], caseless);
    if (n == kNoMatch || (shorter && n >= s.size())) continue;
    // best < 0 lets an empty word be taken as the first hit, though its length does not exceed
    // bestLen; the strict > keeps the earlier of two equally long words.
    if (best < 0 || n > bestLen) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

int ZemFirstSuffix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter) {
  for (size_t i = 0; i < words.size(); ++i) {
    size_t n = ZemLen(words[i]);
    // Words longer than the text are dropped here, which keeps the subtraction in the next step
    // from wrapping.
    if (n > s.size() || (shorter && n == s.size())) continue;
    if (MatchFrom(s, s.size() - n, words[i], caseless)) return int(i);
  }
  return -1;
}

int ZemLongestSuffix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    size_t n = ZemLen(words[i]);
    if (shorter && n >= s.size()) continue;
    // The length tests come first, so a word that could not beat the current best is never
    // compared.
    if ((best < 0 || n > bestLen) && n <= s.size() && MatchFrom(s, s.size() - n, words[i], caseless)) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

int ZemFirstEqual(ZemWordList words, const std::wstring& s, bool caseless) {
  for (size_t i = 0; i < words.size(); ++i)
    if (ZemEquals(s, words[i], caseless)) return int(i);
  return -1;
}

// The winner is the earliest word in the list, even when a later word occurs further left in s.
int ZemFirstSubstring(ZemWordList words, const std::wstring& s) {
  for (size_t i = 0; i < words.size(); ++i)
    if (ZemFind(s, words[i]) != std::wstring::npos) return int(i);
  return -1;
}

int ZemLongestAt(ZemWordList words, const std::wstring& s, size_t pos, bool caseless) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t n = MatchLength(s, pos, words[i], caseless);
    if (n != kNoMatch && (best < 0 || n > bestLen)) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

// Puts each index into one bucket by first unit and one by last unit. Indices are 16-bit, so a
// longer list stays in plain mode, and so does a list with an empty word, which matches everywhere
// and has no unit to file it under.
ZemWordIndex::ZemWordIndex(ZemWordList words) : words_(words) {
  plain_ = words.size() > 0xFFFF;
  for (size_t i = 0; i < words.size() && !plain_; ++i) {
    all_.push_back(uint16_t(i));
    const size_t n = ZemLen(words[i]);
    if (n == 0) {
      plain_ = true;
      break;
    }
    // Folding makes one bucket serve exact and caseless searches. Different units can share a
    // bucket: 'A' folds to 97 and 97 % 64 = 33, which is also '!'. Callers must therefore still
    // compare each word.
    first_[unsigned(ZemFoldAscii(words[i][0])) % kBuckets].push_back(uint16_t(i));
    last_[unsigned(ZemFoldAscii(words[i][n - 1])) % kBuckets].push_back(uint16_t(i));
  }
  if (plain_) {
    // The loop may have stopped midway at an empty word, leaving all_ partly filled, so it is
    // rebuilt from the start.
    all_.clear();
    for (size_t i = 0; i < words.size() && i <= 0xFFFF; ++i) all_.push_back(uint16_t(i));
  }
}

// The span points into this object's vectors and is valid only while the index lives.
std::span<const uint16_t> ZemWordIndex::Starting(wchar_t c) const {
  return plain_ ? std::span<const uint16_t>(all_) : first_[unsigned(ZemFoldAscii(c)) % kBuckets];
}

std::span<const uint16_t> ZemWordIndex::Ending(wchar_t c) const {
  return plain_ ? std::span<const uint16_t>(all_) : last_[unsigned(ZemFoldAscii(c)) % kBuckets];
}

int ZemWordIndex::FirstPrefix(const std::wstring& s, bool caseless, bool shorter) const {
  // Empty text has no s[0] to choose a bucket by, so it goes to the plain search, as does a list
  // without buckets.
  if (s.empty() || plain_) return ZemFirstPrefix(words_, s, caseless, shorter);
  // Indices were added in ascending order, so the first hit in the bucket is also the first in the
  // list.
  for (uint16_t i : Starting(s[0])) {
    const size_t n = MatchLength(s, 0, words_[i], caseless);
    if (n != kNoMatch && !(shorter && n >= s.size())) return int(i);
  }
  return -1;
}

int ZemWordIndex::LongestPrefix(const std::wstring& s, bool caseless, bool shorter) const {
  if (s.empty() || plain_) return ZemLongestPrefix(words_, s, caseless, shorter);
  int best = -1;
  size_t bestLen = 0;
  for (uint16_t i : Starting(s[0])) {
    const size_t n = MatchLength(s, 0, words_[i], caseless);
    if (n == kNoMatch || (shorter && n >= s.size())) continue;
    if (best < 0 || n > bestLen) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

int ZemWordIndex::FirstEqual(const std::wstring& s, bool caseless) const {
  if (s.empty() || plain_) return ZemFirstEqual(words_, s, caseless);
  for (uint16_t i : Starting(s[0]))
    if (ZemEquals(s, words_[i], caseless)) return int(i);
  return -1;
}

// Walks the text and keeps the smallest index found so far. With words {"ab", "b"} and text "b
// ab", position 0 gives 1 and position 2 improves it to 0, as the plain search would answer.
int ZemWordIndex::FirstSubstring(const std::wstring& s) const {
  if (plain_) return ZemFirstSubstring(words_, s);
  int best = -1;
  for (size_t i = 0; i < s.size(); ++i)
    for (uint16_t k : Starting(s[i])) {
      if (best >= 0 && int(k) >= best) break;  // the indices ascend
      if (MatchLength(s, i, words_[k], false) != kNoMatch) {
        best = int(k);
        break;
      }
    }
  return best;
}

int ZemWordIndex::FirstAt(const std::wstring& s, size_t pos, bool caseless) const {
  // pos at or past the end would leave no unit to choose a bucket by.
  if (pos >= s.size() || plain_) return ZemFirstAt(words_, s, pos, caseless);
  for (uint16_t i : Starting(s[pos]))
    if (MatchLength(s, pos, words_[i], caseless) != kNoMatch) return int(i);
  return -1;
}

int ZemFirstAt(ZemWordList words, const std::wstring& s, size_t pos, bool caseless) {
  for (size_t i = 0; i < words.size(); ++i)
    if (ZemMatchAt(s, pos, words[i], caseless)) return int(i);
  return -1;
}

void ZemEraseAll(std::wstring& s, const wchar_t* w) {
  size_t n = ZemLen(w);
  // An empty word is found at every position and erasing it changes nothing, so the loop below
  // would never end.
  if (n == 0) return;
  // The search resumes where the cut was made, so a match formed across the cut from earlier units
  // stays: removing "ab" from "aabb" leaves "ab".
  size_t p = 0;
  while ((p = s.find(w, p, n)) != std::wstring::npos) s.erase(p, n);
}

std::wstring ZemWidenAscii(const char* s) {
  std::wstring out;
  if (!s) return out;
  // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes
  // 0x00E9.
  for (; *s; ++s) out.push_back(wchar_t((unsigned char)*s));
  return out;
}

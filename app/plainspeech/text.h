// Small wide-text functions every plain-speech parser relies on: full-width
// folding and blank trimming, UTF-16 to UTF-8, position compares, searches
// outside a set, regular-expression escaping, and the two comparison rules
// (exact, and caseless over ASCII letters only) the word tables use.
// A character is one 16-bit unit; nothing here handles surrogate pairs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using ZemWordList = std::span<const wchar_t* const>;

// Full-width digits and letters to ASCII, U+3000 to a space, then trimmed.
std::wstring ZemNormalizeText(const std::wstring& text);
// Without leading and trailing " \t\r\n".
std::wstring ZemTrimBlanks(const std::wstring& text);
// Code page 65001; empty when the input is empty or conversion fails.
std::string ZemWStringToUtf8(const std::wstring& text);
// Compares s.substr(pos, n) with w as std::wstring::compare does.
int ZemCompareAt(const std::wstring& s, size_t pos, size_t n, const wchar_t* w);
int64_t ZemFindFirstNotOf(const std::wstring& s, const wchar_t* set);
int64_t ZemFindLastNotOf(const std::wstring& s, const wchar_t* set);
// Backslash before each of \.^$|?*+()[]{}.
std::wstring ZemRegexEscape(const std::wstring& text);

// ASCII letters compare equal without regard to case; nothing else folds.
inline wchar_t ZemFoldAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }
inline bool ZemCharEq(wchar_t a, wchar_t b, bool caseless) {
  return caseless ? ZemFoldAscii(a) == ZemFoldAscii(b) : a == b;
}
// Counted here: the C library's wcslen is a call into the run-time DLL, and
// the word tables ask for lengths millions of times a second.
inline size_t ZemLen(const wchar_t* w) {
  size_t n = 0;
  while (w[n]) ++n;
  return n;
}
// The first place at or after `from` where w occurs in s (npos when none; an
// empty w occurs at `from` when from <= size), as std::wstring::find does.
size_t ZemFind(const std::wstring& s, const wchar_t* w, size_t from = 0);

// w occurs at pos (the whole of w must fit).
bool ZemMatchAt(const std::wstring& s, size_t pos, const wchar_t* w, bool caseless = false);
bool ZemStartsWith(const std::wstring& s, const wchar_t* w, bool caseless = false);
bool ZemEndsWith(const std::wstring& s, const wchar_t* w, bool caseless = false);
bool ZemEquals(const std::wstring& s, const wchar_t* w, bool caseless = false);
bool ZemContains(const std::wstring& s, const wchar_t* w);
// s with every ASCII capital lowered.
std::wstring ZemLowerAscii(std::wstring s);

// Word-list searches. `shorter`: the word must be strictly shorter than the
// text. They return the index of the word, or -1.
int ZemFirstPrefix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter);
int ZemLongestPrefix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter);
int ZemFirstSuffix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter);
int ZemLongestSuffix(ZemWordList words, const std::wstring& s, bool caseless, bool shorter);
int ZemFirstEqual(ZemWordList words, const std::wstring& s, bool caseless);
// First word (exact) that occurs anywhere in s.
int ZemFirstSubstring(ZemWordList words, const std::wstring& s);
// Longest word that occurs at pos.
int ZemLongestAt(ZemWordList words, const std::wstring& s, size_t pos, bool caseless);
int ZemFirstAt(ZemWordList words, const std::wstring& s, size_t pos, bool caseless);

// A long word list indexed by first and by last unit (ASCII letters folded),
// for lists searched at many places: a search visits only the words that can
// match, in the list's order, so it answers as the plain search over the list.
class ZemWordIndex {
 public:
  explicit ZemWordIndex(ZemWordList words);
  ZemWordList Words() const { return words_; }
  // Ascending indices of the words that may start (end) with c; every word
  // that does is among them.
  std::span<const uint16_t> Starting(wchar_t c) const;
  std::span<const uint16_t> Ending(wchar_t c) const;
  int FirstPrefix(const std::wstring& s, bool caseless, bool shorter) const;
  int LongestPrefix(const std::wstring& s, bool caseless, bool shorter) const;
  int FirstEqual(const std::wstring& s, bool caseless) const;
  // As ZemFirstSubstring over the list: the first word (exact) that occurs anywhere in s.
  int FirstSubstring(const std::wstring& s) const;
  // As ZemFirstAt over the list.
  int FirstAt(const std::wstring& s, size_t pos, bool caseless) const;

 private:
  static constexpr unsigned kBuckets = 64;
  ZemWordList words_;
  std::vector<uint16_t> first_[kBuckets], last_[kBuckets];
  std::vector<uint16_t> all_;  // every index, for a list holding an empty word
  bool plain_ = false;         // empty word or too long a list: no buckets
};

// Removes every occurrence of w, searching again from the place of each removal.
void ZemEraseAll(std::wstring& s, const wchar_t* w);
// Narrow ASCII widened one byte to one unit.
std::wstring ZemWidenAscii(const char* s);

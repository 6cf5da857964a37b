// Helpers shared by the wildcard match loop and the span matcher; not for
// use outside the matcher's own files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/textkit/text/feature_mask.h"

namespace zem::wildcard_internal {

constexpr int kMaxAlternatives = 16;
// Pops of abbreviation alternatives allowed per call. Each alternative can
// open new ones, so a name with many word starts and a long pattern could
// otherwise backtrack exponentially; no real name comes near this.
constexpr int kAlternativeBudget = 4096;

inline bool IsDigit(uint32_t u) { return u >= '0' && u <= '9'; }
inline bool IsUpper(uint32_t u) { return u >= 'A' && u <= 'Z'; }
inline bool IsLower(uint32_t u) { return u >= 'a' && u <= 'z'; }
inline bool IsAsciiLetter(uint32_t u) { return IsUpper(u) || IsLower(u); }
inline bool IsAsciiAlnum(uint32_t u) { return IsAsciiLetter(u) || IsDigit(u); }
inline bool IsVowel(uint32_t u) { return u == 'a' || u == 'e' || u == 'i' || u == 'o' || u == 'u'; }
inline bool IsConsonant(uint32_t u) { return IsLower(u) && !IsVowel(u); }
inline uint32_t FoldAscii(uint32_t u) { return IsUpper(u) ? u + 0x20 : u; }
inline bool IsHigh(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLow(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Bit of a letter or digit in a word-initials mask.
inline uint64_t InitialBit(uint32_t u) {
  return IsDigit(u) ? 1ull << (26 + (u - '0')) : 1ull << (FoldAscii(u) - 'a');
}
// The mask may hold an ASCII letter or digit (a character that can start a word).
inline bool MaskMayHoldWordChar(uint64_t mask) { return (mask & (kMaskAsciiLetter | kMaskDigitBuckets)) != 0; }

// Byte length of the UTF-8 character at s; a sequence cut short by the
// terminator ends before it, so no loop ever steps over the NUL.
inline int Utf8Len(const uint8_t* s) {
  const uint8_t b = s[0];
  const int n = b < 0xC2 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 1;
  for (int i = 1; i < n; ++i)
    if (s[i] == 0) return i;
  return n;
}
// Units of the UTF-16 character at s: a high surrogate takes the unit after it.
inline int Utf16Len(const uint16_t* s) { return (IsHigh(s[0]) && s[1] != 0) ? 2 : 1; }

int CharMatch8(const uint8_t* t, const uint8_t* c, uint32_t flags);
int CharMatch16(const uint16_t* t, const uint16_t* c, uint32_t flags);

template <class U>
struct Traits;
template <>
struct Traits<uint8_t> {
  static int Len(const uint8_t* s) { return Utf8Len(s); }
  static int CharMatch(const uint8_t* t, const uint8_t* c, uint32_t f) { return CharMatch8(t, c, f); }
};
template <>
struct Traits<uint16_t> {
  static int Len(const uint16_t* s) { return Utf16Len(s); }
  static int CharMatch(const uint16_t* t, const uint16_t* c, uint32_t f) { return CharMatch16(t, c, f); }
};

template <class U>
bool WordStartAt(const U* name, ptrdiff_t i);
template <class U>
ptrdiff_t NextWordStart(const U* name, ptrdiff_t position, const U* pattern, ptrdiff_t patternPosition,
                        bool caseSensitive, uint64_t mask);
template <class U>
uint64_t InitialsMask(const U* name);

}  // namespace zem::wildcard_internal

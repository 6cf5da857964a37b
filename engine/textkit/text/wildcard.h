// The wildcard matcher every name search runs through: `?` and `*`, case and
// full-width folding, pinyin initials and full pinyin, homophones,
// simplified/traditional variants and the abbreviation mode (initials of
// words run together: "gs" finds getSetting). Pure functions, no allocation
// per call; texts are NUL-terminated.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/foundation/types.h"

namespace zem {

// Option bits of the matcher; all independent.
enum MatchFlags : uint32_t {
  kMatchQuestion = 0x1,         // `?` matches any one character
  kMatchStar = 0x2,             // `*` matches any run, including none
  kMatchCaseSensitive = 0x4,    // without it ASCII (and, under 0x8, full-width) letters fold
  kMatchFullWidth = 0x8,        // full-width forms match their half-width forms
  kMatchVariants = 0x10,        // simplified and traditional forms match
  kMatchPinyinInitials = 0x20,  // a letter matches an ideograph by a reading's initial
  kMatchFullPinyin = 0x40,      // a run of letters spells an ideograph's reading
  kMatchCompletePinyin = 0x80,  // under 0x40 only whole readings count
  kMatchAbbreviation = 0x100,   // letters/digits may match initials of words run together
  kMatchHomophones = 0x200,     // ideographs sharing a reading match
};

// Returns 1 on a match. score (optional) is set to 0 at once and to the
// percentage of name characters the pattern matched on a match. nameMask and
// patternMask are TextFeatureMask values, or 0 when unknown.
int WildcardMatchUtf8(const char* name, const char* pattern, uint32_t flags, float* score, uint64_t nameMask,
                      uint64_t patternMask);
int WildcardMatchUtf16(const wchar_t* name, const wchar_t* pattern, uint32_t flags, float* score,
                       uint64_t nameMask, uint64_t patternMask);

// First stretch of text that pattern matches (tried from each code unit on):
// out gets the stretch, pieces (optional) its highlighted pieces. 1 when found.
int FindWildcardMatch(Text* out, const wchar_t* text, const wchar_t* pattern, uint32_t flags, TextArray* pieces);

// Mask pre-filter: 0 rejects the name; 1 with the flags that remain useful.
int AdjustMatchFlags(uint32_t flags, uint64_t nameMask, uint64_t patternMask, uint32_t* outFlags);

// One name character t against the pattern at c: the pattern units consumed
// on a match (several for a spelled reading), 0 on a mismatch.
int CharMatchUtf8(const char* t, const char* c, uint32_t flags);
int CharMatchUtf16(const wchar_t* t, const wchar_t* c, uint32_t flags);

// Word starts of the abbreviation mode.
bool IsWordStartAt(const char* name, ptrdiff_t position);
bool IsWordStartAt(const wchar_t* name, ptrdiff_t position);
// Bit (letter - 'a') per letter and 26 + digit per digit that starts a word.
uint64_t WordInitialsMaskUtf8(const char* name);
uint64_t WordInitialsMaskUtf16(const wchar_t* name);
// The next word start after position that can take the pattern character at
// patternPosition (any word start, or the name's end, when that character is
// not an ASCII letter or digit); -1 for none.
ptrdiff_t NextWordStartUtf8(const char* name, ptrdiff_t position, const char* pattern, ptrdiff_t patternPosition,
                            bool caseSensitive, uint64_t initialsMask);
ptrdiff_t NextWordStartUtf16(const wchar_t* name, ptrdiff_t position, const wchar_t* pattern,
                             ptrdiff_t patternPosition, bool caseSensitive, uint64_t initialsMask);

// Number of characters (a surrogate pair or a UTF-8 sequence counts once), at least 1.
int CountCharsUtf8(const char* text);
int CountCharsUtf16(const wchar_t* text);

// Full-width form of an ASCII unit (space -> U+3000, `$` -> U+FFE5); other units unchanged.
wchar_t ToFullWidth(wchar_t unit);

}  // namespace zem

// Prepared byte-string search for literal search terms: BNDM for terms of up
// to 64 bytes, Two-Way for longer ones, each with or without ASCII case
// folding (chosen per search). Prepared once per term, then read by any
// number of threads; a search allocates nothing.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zem {

// 514 entries: [0] length, [1] mode (2 BNDM, 1 Two-Way), [2..257] folded
// tables, [258..513] exact tables (see PrepareSubstringSearch).
constexpr int kPreparedSubstringEntries = 514;
struct PreparedSubstring {
  int64_t entries[kPreparedSubstringEntries] = {};
};

constexpr int64_t kSubstringModeTwoWay = 1;
constexpr int64_t kSubstringModeBndm = 2;
constexpr int kBndmMaxLength = 64;

// Fills prepared from the n bytes of term; 0 (prepared untouched) when n < 1
// or term is null, else 1.
int PrepareSubstringSearch(PreparedSubstring* prepared, const uint8_t* term, int64_t n);

// First occurrence of term in the textLength bytes of text, or null. Without
// caseSensitive, A-Z fold to a-z on both sides.
const uint8_t* FindPreparedSubstring(const PreparedSubstring* prepared, const uint8_t* term, const uint8_t* text,
                                     int64_t textLength, bool caseSensitive);

// The same over UTF-16 code units given as bytes: only occurrences at a unit
// boundary count, and case folding applies to whole units A-Z only, so a
// byte of one unit never pairs with a byte of the next.
const uint8_t* FindPreparedSubstringUtf16(const PreparedSubstring* prepared, const uint8_t* term,
                                          const uint8_t* text, int64_t textLength, bool caseSensitive);

// 1 when the NUL-terminated term occurs in the NUL-terminated text; 0 for an
// empty term. A plain left-to-right scan.
int ContainsBytes(const char* text, const char* term, bool caseSensitive);

}  // namespace zem

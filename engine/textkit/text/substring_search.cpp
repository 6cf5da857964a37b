// BNDM (bit-parallel backward DAWG matching) for short terms and the Two-Way
// algorithm of Crochemore and Perrin for long ones.
#include "engine/textkit/text/substring_search.h"

#include <algorithm>

namespace zem {
namespace {

constexpr int kFoldedBase = 2;
constexpr int kExactBase = 258;

inline uint8_t Fold(uint8_t b) { return (b >= 'A' && b <= 'Z') ? static_cast<uint8_t>(b + 0x20) : b; }

// Maximal suffix of x[0..n) under the byte order (reverse = false) or its
// reverse; returns its start and the period in *period.
int64_t MaximalSuffix(const uint8_t* x, int64_t n, bool fold, bool reverse, int64_t* period) {
  int64_t ms = -1, j = 0, k = 1, p = 1;
  while (j + k < n) {
    uint8_t a = x[j + k], b = x[ms + k];
    if (fold) {
      a = Fold(a);
      b = Fold(b);
    }
    const bool less = reverse ? (a > b) : (a < b);
    if (less) {
      j += k;
      k = 1;
      p = j - ms;
    } else if (a == b) {
      if (k != p) {
        ++k;
      } else {
        j += p;
        k = 1;
      }
    } else {
      ms = j;
      j = ms + 1;
      k = p = 1;
    }
  }
  *period = p;
  return ms;
}

void PrepareTwoWay(const uint8_t* x, int64_t n, bool fold, int64_t* out) {
  int64_t p1, p2;
  const int64_t i = MaximalSuffix(x, n, fold, false, &p1);
  const int64_t j = MaximalSuffix(x, n, fold, true, &p2);
  int64_t critical, period;
  if (i > j) {
    critical = i + 1;
    period = p1;
  } else {
    critical = j + 1;
    period = p2;
  }
  bool periodic = critical + period <= n;
  for (int64_t k = 0; periodic && k < critical; ++k) {
    uint8_t a = x[k], b = x[k + period];
    if (fold) {
      a = Fold(a);
      b = Fold(b);
    }
    if (a != b) periodic = false;
  }
  if (!periodic) period = std::max(critical, n - critical) + 1;
  out[0] = critical;
  out[1] = period;
  out[2] = periodic ? 1 : 0;
}

const uint8_t* SearchBndm(const int64_t* masks, int64_t n, const uint8_t* text, int64_t m, bool fold) {
  const uint64_t high = 1ull << (n - 1);
  int64_t pos = 0;
  while (pos <= m - n) {
    int64_t j = n - 1;
    int64_t last = n;
    uint64_t state = static_cast<uint64_t>(masks[fold ? Fold(text[pos + j]) : text[pos + j]]);
    while (state != 0) {
      if (state & high) {
        if (j == 0) return text + pos;
        last = j;  // a prefix of the term starts here
      }
      if (j == 0) break;
      --j;
      state = (state << 1) & static_cast<uint64_t>(masks[fold ? Fold(text[pos + j]) : text[pos + j]]);
    }
    pos += last;
  }
  return nullptr;
}

const uint8_t* SearchTwoWay(const int64_t* info, const uint8_t* x, int64_t n, const uint8_t* text, int64_t m,
                            bool fold) {
  const int64_t critical = info[0], period = info[1];
  const bool periodic = info[2] != 0;
  auto eq = [fold](uint8_t a, uint8_t b) { return fold ? Fold(a) == Fold(b) : a == b; };
  int64_t pos = 0, memory = 0;
  while (pos <= m - n) {
    int64_t i = std::max(critical, periodic ? memory : int64_t(0));
    while (i < n && eq(x[i], text[pos + i])) ++i;
    if (i < n) {
      pos += i - critical + 1;
      memory = 0;
      continue;
    }
    int64_t k = critical - 1;
    const int64_t floor = periodic ? memory : 0;
    while (k >= floor && eq(x[k], text[pos + k])) --k;
    if (k < floor) return text + pos;
    pos += period;
    memory = periodic ? n - period : 0;
  }
  return nullptr;
}

}  // namespace

int PrepareSubstringSearch(PreparedSubstring* prepared, const uint8_t* term, int64_t n) {
  if (!prepared || !term || n < 1) return 0;
  int64_t* e = prepared->entries;
  std::fill(e, e + kPreparedSubstringEntries, 0);
  e[0] = n;
  if (n <= kBndmMaxLength) {
    e[1] = kSubstringModeBndm;
    for (int64_t i = 0; i < n; ++i) {
      const uint64_t bit = 1ull << (n - 1 - i);
      e[kFoldedBase + Fold(term[i])] |= static_cast<int64_t>(bit);
      e[kExactBase + term[i]] |= static_cast<int64_t>(bit);
    }
  } else {
    e[1] = kSubstringModeTwoWay;
    PrepareTwoWay(term, n, true, e + kFoldedBase);
    PrepareTwoWay(term, n, false, e + kExactBase);
  }
  return 1;
}

const uint8_t* FindPreparedSubstring(const PreparedSubstring* prepared, const uint8_t* term, const uint8_t* text,
                                     int64_t textLength, bool caseSensitive) {
  if (!prepared || !term || !text) return nullptr;
  const int64_t* e = prepared->entries;
  const int64_t n = e[0];
  if (n <= 0 || textLength < n) return nullptr;
  const int base = caseSensitive ? kExactBase : kFoldedBase;
  if (e[1] == kSubstringModeBndm) return SearchBndm(e + base, n, text, textLength, !caseSensitive);
  return SearchTwoWay(e + base, term, n, text, textLength, !caseSensitive);
}

const uint8_t* FindPreparedSubstringUtf16(const PreparedSubstring* prepared, const uint8_t* term,
                                          const uint8_t* text, int64_t textLength, bool caseSensitive) {
  if (!prepared || !term || !text) return nullptr;
  const int64_t n = prepared->entries[0];
  int64_t from = 0;
  while (from <= textLength - n) {
    const uint8_t* hit = FindPreparedSubstring(prepared, term, text + from, textLength - from, caseSensitive);
    if (!hit) return nullptr;
    const int64_t at = hit - text;
    bool ok = (at & 1) == 0;
    // Byte folding may pair 0x41..0x5A inside a non-ASCII unit; check units.
    for (int64_t i = 0; ok && !caseSensitive && i + 1 < n; i += 2) {
      uint32_t a = term[i] | (term[i + 1] << 8), b = text[at + i] | (text[at + i + 1] << 8);
      if (a >= 'A' && a <= 'Z') a += 0x20;
      if (b >= 'A' && b <= 'Z') b += 0x20;
      if (a != b) ok = false;
    }
    if (ok) return hit;
    from = at + 1;
  }
  return nullptr;
}

int ContainsBytes(const char* text, const char* term, bool caseSensitive) {
  if (!text || !term || term[0] == 0) return 0;
  auto f = [caseSensitive](char ch) {
    const uint8_t b = static_cast<uint8_t>(ch);
    return caseSensitive ? b : Fold(b);
  };
  const uint8_t first = f(term[0]);
  for (const char* t = text; *t; ++t) {
    if (f(*t) != first) continue;
    size_t k = 1;
    while (term[k] && t[k] && f(t[k]) == f(term[k])) ++k;
    if (term[k] == 0) return 1;
    if (t[k] == 0) return 0;  // the rest of the text is shorter than the term
  }
  return 0;
}

}  // namespace zem

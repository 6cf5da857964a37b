// The wildcard match loop, shared by the UTF-8 and UTF-16 entry points
// through a small per-encoding traits class. ASCII pairs are compared inline;
// everything else goes through the per-character compare. The abbreviation
// alternatives live on a fixed stack of 16 entries; nothing is allocated.
#include "engine/textkit/text/wildcard.h"

#include <cstring>

#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/pinyin.h"
#include "engine/textkit/text/wildcard_internal.h"

namespace zem {
namespace wildcard_internal {

// Reads an ideograph's readings against the pattern from c on (c is an ASCII
// letter that starts one of them). The first reading that the pattern spells
// fully, or (without 0x80) in a leading part, wins; there is no second try.
template <class U>
int SpellPinyin(uint32_t ch, const U* c, uint32_t flags) {
  if (flags & kMatchFullPinyin) {
    const uint8_t* rec = PinyinRecordOf(ch);
    for (int slot = 0; slot < kPinyinSlots; ++slot) {
      const uint8_t* r = rec + slot * kPinyinSlotLength;
      if (r[0] == 0) break;
      int len = 0;
      while (len < kPinyinSlotLength && r[len]) ++len;
      int k = 0;
      while (k < len) {
        uint32_t u = static_cast<uint32_t>(c[k]);
        if (u >= 0x80) break;
        u = FoldAscii(u);
        uint32_t want = r[k];
        if (u == 'v') u = 'u';
        if (want == 'v') want = 'u';
        if (u != want) break;
        ++k;
      }
      if (k == len) return len;
      if (k >= 1 && !(flags & kMatchCompletePinyin)) return k;
    }
  }
  if (flags & kMatchPinyinInitials) return 1;
  return 0;
}

// Full-width comparison of two BMP units (test 5 of the per-character compare).
bool FullWidthEqual(uint32_t a, uint32_t b, bool caseSensitive) {
  a = static_cast<uint16_t>(ToFullWidth(static_cast<wchar_t>(a)));
  b = static_cast<uint16_t>(ToFullWidth(static_cast<wchar_t>(b)));
  if (!caseSensitive) {
    if (a >= 0xFF21 && a <= 0xFF3A) a += 0x20;
    if (b >= 0xFF21 && b <= 0xFF3A) b += 0x20;
  }
  return a == b || (a == 0xFF0E && b == 0x3002) || (a == 0x3002 && b == 0xFF0E);
}

// Tests 2-5 on two decoded BMP units; c points at the pattern for spelling.
template <class U>
int CompareIdeographic(uint32_t t, uint32_t cu, const U* c, uint32_t flags, bool allowWide, bool allowPinyin,
                       bool allowFullWidth) {
  if (allowWide) {
    if ((flags & kMatchHomophones) && IsHomophone(t, cu)) return 1;
    if ((flags & kMatchVariants) && IsVariantOf(t, cu)) return 1;
  }
  if (allowPinyin && (flags & (kMatchPinyinInitials | kMatchFullPinyin)) && IsPinyinIdeograph(t) &&
      IsAsciiLetter(cu) && PinyinInitialMatches(t, cu)) {
    int k = SpellPinyin(t, c, flags);
    if (k) return k;
  }
  if (allowFullWidth && (flags & kMatchFullWidth) && FullWidthEqual(t, cu, flags & kMatchCaseSensitive)) return 1;
  return 0;
}

int CharMatch8(const uint8_t* t, const uint8_t* c, uint32_t flags) {
  const int tl = Utf8Len(t), cl = Utf8Len(c);
  const bool cs = flags & kMatchCaseSensitive;
  if (tl == cl) {
    if (std::memcmp(t, c, tl) == 0) return cl;
    if (tl == 1 && !cs) {
      if (t[0] < 0x80 && c[0] < 0x80) {
        if (FoldAscii(t[0]) == FoldAscii(c[0])) return 1;
      } else if ((t[0] | 0x20) == (c[0] | 0x20)) {
        return 1;  // stray bytes fold like the runtime's byte compare
      }
    }
  }
  auto decode3 = [](const uint8_t* s) -> uint32_t {
    return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  };
  if (tl == 3 && cl == 3) {
    // Both three bytes: homophones, variants, and full-width pairs such as
    // U+FF21 / U+FF41 (which fold in UTF-16 as well).
    return CompareIdeographic(decode3(t), decode3(c), c, flags, true, false, true) ? cl : 0;
  }
  // A spelled reading consumes its letters, one byte each.
  if (tl == 3 && cl == 1) return CompareIdeographic(decode3(t), c[0], c, flags, false, true, true);
  if (tl == 1 && cl == 3) return CompareIdeographic(t[0], decode3(c), c, flags, false, false, true) ? cl : 0;
  return 0;
}

int CharMatch16(const uint16_t* t, const uint16_t* c, uint32_t flags) {
  const uint32_t tu = t[0], cu = c[0];
  if (IsHigh(tu) || IsHigh(cu)) {
    // A pair matches only as a whole: same high and same low unit.
    if (tu != cu) return 0;
    return t[1] == c[1] ? (c[1] ? 2 : 1) : 0;
  }
  if (tu == cu) return 1;
  if (!(flags & kMatchCaseSensitive) && tu < 0x80 && cu < 0x80 && FoldAscii(tu) == FoldAscii(cu)) return 1;
  if (IsLow(tu) || IsLow(cu)) return 0;
  return CompareIdeographic(tu, cu, c, flags, true, true, true);
}

template <class U>
bool WordStartAt(const U* name, ptrdiff_t i) {
  const uint32_t u = static_cast<uint32_t>(name[i]);
  if (!IsAsciiAlnum(u)) return false;
  if (i == 0) return true;
  const uint32_t prev = static_cast<uint32_t>(name[i - 1]);
  if (!IsAsciiAlnum(prev)) return true;
  const uint32_t next = static_cast<uint32_t>(name[i + 1]);
  if (IsUpper(u)) return IsLower(prev) || IsDigit(prev) || (IsUpper(prev) && IsLower(next));
  if (IsDigit(u)) return !IsDigit(prev);
  return IsConsonant(u) && IsVowel(prev) && IsConsonant(next);
}

template <class U>
uint64_t InitialsMask(const U* name) {
  uint64_t mask = 0;
  for (ptrdiff_t i = 0; name[i]; ++i)
    if (WordStartAt(name, i)) mask |= InitialBit(static_cast<uint32_t>(name[i]));
  return mask;
}

template <class U>
ptrdiff_t NextWordStart(const U* name, ptrdiff_t position, const U* pattern, ptrdiff_t patternPosition,
                        bool caseSensitive, uint64_t mask) {
  const uint32_t c = static_cast<uint32_t>(pattern[patternPosition]);
  const bool alnum = IsAsciiAlnum(c);
  if (alnum && mask != 0 && !(mask & InitialBit(c))) return -1;
  if (name[position] == 0) return alnum ? -1 : position;
  ptrdiff_t i = position + Traits<U>::Len(name + position);
  for (; name[i]; i += Traits<U>::Len(name + i)) {
    if (!WordStartAt(name, i)) continue;
    if (!alnum) return i;
    const uint32_t t = static_cast<uint32_t>(name[i]);
    if (t == c || (!caseSensitive && FoldAscii(t) == FoldAscii(c))) return i;
  }
  return alnum ? -1 : i;
}

template <class U>
int CountChars(const U* text) {
  int count = 0;
  for (const U* p = text; *p; p += Traits<U>::Len(p)) ++count;
  return count > 0 ? count : 1;
}

namespace {

struct Alternative {
  ptrdiff_t n;
  ptrdiff_t p;
  float s;
};

template <class U>
int MatchLoop(const U* name, const U* pat, uint32_t flags, float* score) {
  using T = Traits<U>;
  const bool cs = flags & kMatchCaseSensitive;
  const bool abbrev = flags & kMatchAbbreviation;
  const uint64_t initials = abbrev ? InitialsMask(name) : 0;
  ptrdiff_t n = 0, p = 0;
  float s = 0;
  bool star = false;
  ptrdiff_t starN = 0, starP = 0;
  float starS = 0;
  Alternative stack[kMaxAlternatives];
  int sp = 0;
  int budget = kAlternativeBudget;
  bool inRun = false;
  for (;;) {
    const uint32_t c = static_cast<uint32_t>(pat[p]);
    const uint32_t t = static_cast<uint32_t>(name[n]);
    bool fail = false;
    if (c == '*' && (flags & kMatchStar)) {
      while (pat[p] == '*') ++p;
      if (pat[p] == 0) break;
      star = true;
      starN = n;
      starP = p;
      starS = s;
      sp = 0;
      inRun = false;
      continue;
    }
    if (c == 0) {
      if (t == 0) break;
      fail = true;
    } else if (t == 0) {
      fail = true;
    } else if (c == '?' && (flags & kMatchQuestion)) {
      n += T::Len(name + n);
      ++p;
      s += 0.5f;
      inRun = false;
      continue;
    } else if (t >= 0x80 || c >= 0x80) {
      const int k = T::CharMatch(name + n, pat + p, flags);
      if (k) {
        p += k;
        n += T::Len(name + n);
        s += 1;
        inRun = false;
        continue;
      }
      fail = true;
    } else {
      bool open = false, w = false;
      if (abbrev && IsAsciiAlnum(c)) {
        w = WordStartAt(name, n);
        if (sp < kMaxAlternatives && (w || inRun)) {
          const ptrdiff_t q = NextWordStart(name, n, pat, p, cs, initials);
          if (q >= 0) stack[sp++] = {q, p, s};
        }
        open = true;
      }
      const bool same = t == c;
      if (same || (!cs && FoldAscii(t) == FoldAscii(c))) {
        bool pushed = false;
        if (open && w && sp < kMaxAlternatives) {
          const ptrdiff_t q = NextWordStart(name, n, pat, p + 1, same ? cs : false, initials);
          if (q >= 0) {
            stack[sp++] = {q, p + 1, s};
            pushed = true;
          }
        }
        inRun = pushed || inRun || w;
        ++n;
        ++p;
        s += 1;
        continue;
      }
      fail = true;
    }
    if (fail) {
      if (sp > 0 && budget > 0) {
        --budget;
        --sp;
        n = stack[sp].n;
        p = stack[sp].p;
        s = stack[sp].s;
        inRun = false;
        continue;
      }
      // Out of alternatives (or of the budget that bounds pathological
      // backtracking): fall back to the last star, if any.
      sp = 0;
      if (!star || name[starN] == 0) return 0;
      starN += T::Len(name + starN);
      n = starN;
      p = starP;
      s = starS;
      inRun = false;
    }
  }
  if (score) *score = s / static_cast<float>(CountChars(name)) * 100.0f;
  return 1;
}

}  // namespace
}  // namespace wildcard_internal

using namespace wildcard_internal;

int AdjustMatchFlags(uint32_t flags, uint64_t nameMask, uint64_t patternMask, uint32_t* outFlags) {
  if (nameMask == 0 || patternMask == 0) {
    *outFlags = flags;
    return 1;
  }
  uint64_t need = patternMask;
  const bool nameIdeo = nameMask & kMaskIdeograph, patIdeo = patternMask & kMaskIdeograph;
  const bool patLetter = patternMask & kMaskAsciiLetter;
  if ((flags & (kMatchPinyinInitials | kMatchFullPinyin)) && patLetter && nameIdeo) need &= ~kMaskLetters;
  if (need & kMaskRequired & ~nameMask) return 0;
  if (!(nameIdeo && patLetter)) flags &= ~uint32_t(kMatchPinyinInitials | kMatchFullPinyin);
  if (!(nameIdeo && patIdeo)) flags &= ~uint32_t(kMatchHomophones);
  if (!((nameMask & kMaskVariantIdeograph) && (patternMask & kMaskVariantIdeograph))) flags &= ~uint32_t(kMatchVariants);
  if (!((nameMask | patternMask) & kMaskFullWidth)) flags &= ~uint32_t(kMatchFullWidth);
  // Digits start words too, so a pattern of digits keeps the abbreviation
  // option when both sides may hold a digit.
  if (!(MaskMayHoldWordChar(nameMask) && MaskMayHoldWordChar(patternMask))) flags &= ~uint32_t(kMatchAbbreviation);
  *outFlags = flags;
  return 1;
}

int WildcardMatchUtf8(const char* name, const char* pattern, uint32_t flags, float* score, uint64_t nameMask,
                      uint64_t patternMask) {
  if (score) *score = 0;
  if (!name || !pattern) return 0;
  if (!AdjustMatchFlags(flags, nameMask, patternMask, &flags)) return 0;
  return MatchLoop(reinterpret_cast<const uint8_t*>(name), reinterpret_cast<const uint8_t*>(pattern), flags, score);
}

int WildcardMatchUtf16(const wchar_t* name, const wchar_t* pattern, uint32_t flags, float* score,
                       uint64_t nameMask, uint64_t patternMask) {
  if (score) *score = 0;
  if (!name || !pattern) return 0;
  if (!AdjustMatchFlags(flags, nameMask, patternMask, &flags)) return 0;
  return MatchLoop(reinterpret_cast<const uint16_t*>(name), reinterpret_cast<const uint16_t*>(pattern), flags,
                   score);
}

int CharMatchUtf8(const char* t, const char* c, uint32_t flags) {
  return CharMatch8(reinterpret_cast<const uint8_t*>(t), reinterpret_cast<const uint8_t*>(c), flags);
}

int CharMatchUtf16(const wchar_t* t, const wchar_t* c, uint32_t flags) {
  return CharMatch16(reinterpret_cast<const uint16_t*>(t), reinterpret_cast<const uint16_t*>(c), flags);
}

bool IsWordStartAt(const char* name, ptrdiff_t position) {
  return WordStartAt(reinterpret_cast<const uint8_t*>(name), position);
}
bool IsWordStartAt(const wchar_t* name, ptrdiff_t position) {
  return WordStartAt(reinterpret_cast<const uint16_t*>(name), position);
}
uint64_t WordInitialsMaskUtf8(const char* name) { return InitialsMask(reinterpret_cast<const uint8_t*>(name)); }
uint64_t WordInitialsMaskUtf16(const wchar_t* name) { return InitialsMask(reinterpret_cast<const uint16_t*>(name)); }

ptrdiff_t NextWordStartUtf8(const char* name, ptrdiff_t position, const char* pattern, ptrdiff_t patternPosition,
                            bool caseSensitive, uint64_t initialsMask) {
  return NextWordStart(reinterpret_cast<const uint8_t*>(name), position, reinterpret_cast<const uint8_t*>(pattern),
                       patternPosition, caseSensitive, initialsMask);
}
ptrdiff_t NextWordStartUtf16(const wchar_t* name, ptrdiff_t position, const wchar_t* pattern,
                             ptrdiff_t patternPosition, bool caseSensitive, uint64_t initialsMask) {
  return NextWordStart(reinterpret_cast<const uint16_t*>(name), position, reinterpret_cast<const uint16_t*>(pattern),
                       patternPosition, caseSensitive, initialsMask);
}

int CountCharsUtf8(const char* text) { return CountChars(reinterpret_cast<const uint8_t*>(text)); }
int CountCharsUtf16(const wchar_t* text) { return CountChars(reinterpret_cast<const uint16_t*>(text)); }

wchar_t ToFullWidth(wchar_t unit) {
  if (unit == 0x20) return 0x3000;
  if (unit == '$') return 0xFFE5;
  if (unit >= 0x21 && unit <= 0x7E) return static_cast<wchar_t>(unit + 0xFEE0);
  return unit;
}

}  // namespace zem

namespace zem::wildcard_internal {
// The span matcher (wildcard_span.cpp) uses the UTF-16 word-start helpers.
template bool WordStartAt<uint16_t>(const uint16_t*, ptrdiff_t);
template ptrdiff_t NextWordStart<uint16_t>(const uint16_t*, ptrdiff_t, const uint16_t*, ptrdiff_t, bool, uint64_t);
template uint64_t InitialsMask<uint16_t>(const uint16_t*);
}  // namespace zem::wildcard_internal

// FindWildcardMatch: the stretch of a longer text that a pattern matches,
// with its highlighted pieces. A variant of the match loop without masks,
// score or `*`; `?` always matches one character. Used for highlighting, so
// it may build the result texts, but the search itself allocates nothing.
#include "engine/textkit/text/wildcard.h"
#include "engine/textkit/text/wildcard_internal.h"

namespace zem {
namespace {

using namespace wildcard_internal;

struct SpanAlternative {
  ptrdiff_t n;
  ptrdiff_t p;
  int pieceCount;  // pieces that existed when the alternative was made
};

struct Piece {
  ptrdiff_t begin;
  ptrdiff_t end;
};

struct SpanResult {
  ptrdiff_t end = 0;
  Piece pieces[kMaxAlternatives];
  int pieceCount = 0;
};

bool MatchSpanAt(const uint16_t* text, ptrdiff_t start, const uint16_t* pat, uint32_t flags, uint64_t initials,
                 SpanResult* out) {
  const bool cs = flags & kMatchCaseSensitive;
  const bool abbrev = flags & kMatchAbbreviation;
  SpanAlternative stack[kMaxAlternatives];
  int sp = 0;
  int budget = kAlternativeBudget;
  bool inRun = false, tookAlternative = false;
  ptrdiff_t n = start, p = 0, pieceStart = start;
  out->pieceCount = 0;
  auto addPiece = [out](ptrdiff_t b, ptrdiff_t e) {
    if (e > b && out->pieceCount < kMaxAlternatives) out->pieces[out->pieceCount++] = {b, e};
  };
  for (;;) {
    const uint32_t c = pat[p];
    const uint32_t t = text[n];
    if (c == 0) {
      addPiece(pieceStart, n);
      ptrdiff_t end = n;
      if (tookAlternative)
        while (IsAsciiAlnum(text[end])) ++end;  // the rest of the last word
      out->end = end;
      return true;
    }
    bool matched = false;
    if (t != 0) {
      const bool ascii = t < 0x80 && c < 0x80;
      bool open = false, w = false;
      if (abbrev && ascii && IsAsciiAlnum(c)) {
        w = WordStartAt(text, n);
        if (sp < kMaxAlternatives && (w || inRun)) {
          const ptrdiff_t q = NextWordStart(text, n, pat, p, cs, initials);
          if (q >= 0) stack[sp++] = {q, p, out->pieceCount};
        }
        open = true;
      }
      int k = CharMatch16(text + n, pat + p, flags);
      if (k == 0 && c == '?') k = 1;
      if (k) {
        matched = true;
        if (ascii && c != '?') {
          bool pushed = false;
          if (open && w && sp < kMaxAlternatives) {
            const ptrdiff_t q = NextWordStart(text, n, pat, p + 1, t == c ? cs : false, initials);
            if (q >= 0) {
              stack[sp++] = {q, p + 1, out->pieceCount};
              pushed = true;
            }
          }
          inRun = pushed || inRun || w;
        } else {
          inRun = false;
        }
        n += Utf16Len(text + n);
        p += k;
      }
    }
    if (!matched) {
      if (sp == 0 || budget <= 0) return false;
      --budget;
      const SpanAlternative alt = stack[--sp];
      out->pieceCount = alt.pieceCount;
      addPiece(pieceStart, n);
      pieceStart = alt.n;
      n = alt.n;
      p = alt.p;
      inRun = false;
      tookAlternative = true;
    }
  }
}

}  // namespace

int FindWildcardMatch(Text* out, const wchar_t* text, const wchar_t* pattern, uint32_t flags, TextArray* pieces) {
  if (out) out->clear();
  if (pieces) pieces->clear();
  if (!text || !pattern) return 0;
  const uint16_t* t = reinterpret_cast<const uint16_t*>(text);
  const uint16_t* pat = reinterpret_cast<const uint16_t*>(pattern);
  const uint64_t initials = (flags & kMatchAbbreviation) ? InitialsMask(t) : 0;
  SpanResult result;
  for (ptrdiff_t start = 0; t[start]; ++start) {
    if (!MatchSpanAt(t, start, pat, flags, initials, &result) || result.end <= start) continue;
    if (out) out->assign(text + start, text + result.end);
    if (pieces)
      for (int i = 0; i < result.pieceCount; ++i)
        pieces->emplace_back(text + result.pieces[i].begin, text + result.pieces[i].end);
    return 1;
  }
  return 0;
}

}  // namespace zem

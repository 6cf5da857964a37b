/*
 * Reads the point in time a phrase hangs on and stretches it when the wording is vague. The phrase
 * is tried first as a coming event, which turns a date term into the three days before it, and
 * then as the plain term; the first attempt puts the cursor back on failure so the second starts
 * at the same place. Approximation words are handled in a separate step that works on a range
 * already read.
 */
#include "app/plainspeech/time_anchor.h"

#include "app/plainspeech/text.h"
#include "app/plainspeech/time_dates.h"

namespace {

// Tried in order with the first hit taken, so a longer word must stand before its own beginning:
// 快要 before 快, 马上要 before 马上. The same holds for 那阵子 and 那阵 below.
const wchar_t* const kPrefixes[] = {L"快要", L"就要", L"马上要", L"马上", L"眼看要", L"眼看",
                                    L"即将", L"临近", L"邻近",   L"接近", L"快"};
const wchar_t* const kSuffixes[] = {L"快到了", L"就要到了", L"要到了", L"临近了"};
const wchar_t* const kApprox[] = {L"左右", L"大约", L"大概", L"前后", L"约"};
const wchar_t* const kAnaphora[] = {L"那一天", L"那天", L"当天", L"当日", L"的时候",
                                    L"时候",   L"那时", L"那会儿", L"那阵子", L"那阵"};

bool MatchFirst(ZemTimeCursor& c, std::span<const wchar_t* const> words) {
  for (const wchar_t* w : words)
    if (c.MatchWord(w)) return true;
  return false;
}

}  // namespace

const std::span<const wchar_t* const> kZemApproachPrefixes(kPrefixes);
const std::span<const wchar_t* const> kZemApproachSuffixes(kSuffixes);
const std::span<const wchar_t* const> kZemTimeApproxWords(kApprox);
const std::span<const wchar_t* const> kZemAnaphoraWords(kAnaphora);

void ZemSkipAnaphora(ZemTimeCursor& c) {
  c.SkipFillers();
  MatchFirst(c, kAnaphora);
}

bool ZemParseApproaching(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  bool prefix = MatchFirst(c, kPrefixes);
  if (prefix) c.SkipFillers();
  ZemTimeRange term;
  // The term is needed in both forms. Without a prefix it must be followed by a suffix, or the
  // position is restored and the text is left to be read as a plain date.
  if (!ZemParseDateTerm(c, &term)) {
    c.pos = start;
    return false;
  }
  if (!prefix && !MatchFirst(c, kSuffixes)) {
    c.pos = start;
    return false;
  }
  c.MatchWord(L"了");
  ZemSkipAnaphora(c);
  if (range) {
    // The range ends where the event starts: for a term beginning 10 February it covers 7, 8 and 9
    // February.
    range->start = ZemDateTimeAddTicks(term.start, -3 * kZemTicksDay);
    range->end = term.start;
    range->hasStart = range->hasEnd = true;
    range->afterFromStart = false;
  }
  return true;
}

bool ZemParseAnchor(ZemTimeCursor& c, ZemTimeRange* range) {
  // The order matters: a plain date term would accept 春节 in 春节快到了 and leave the rest unread.
  return ZemParseApproaching(c, range) || ZemParseDateTerm(c, range);
}

void ZemWidenApproximate(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  // Peeked before MatchFirst consumes the word; only these two may be followed by an amount, as in
  // 前后三天.
  bool twoSided = c.PeekWord(L"左右") || c.PeekWord(L"前后");
  if (!MatchFirst(c, kApprox)) return;
  // A range open at one side is not widened, and the word is given back to the caller.
  if (!range->hasStart || !range->hasEnd) {
    c.pos = start;
    return;
  }
  if (twoSided) {
    uint64_t afterWord = c.pos;
    c.SkipFillers();
    int64_t n = 0;
    // The cap keeps the amount small: 999 years is 11988 months, well within int.
    if (c.ReadNumber(&n) && n >= 1 && n <= 999) {
      c.MatchWord(L"个");
      int64_t days = 0;
      int months = 0;
      c.ReadCountUnit(n, &days, &months);
      if (days) {
        range->start = ZemDateTimeAddTicks(range->start, -days * kZemTicksDay);
        range->end = ZemDateTimeAddTicks(range->end, days * kZemTicksDay);
        return;
      }
      if (months) {
        range->start = ZemAddMonths(range->start, -months);
        range->end = ZemAddMonths(range->end, months);
        return;
      }
    }
    // No usable amount followed, so the fillers and number are given back and the default widening
    // applies.
    c.pos = afterWord;
  }
  // The margin grows with the length in whole days: a single day gains a day on each side, a month
  // or a quarter (at most 92 days) a month, and longer ranges a year.
  int64_t d = ZemDateTimeDiff(range->end, range->start) / kZemTicksDay;
  if (d < 2) {
    range->start = ZemDateTimeAddTicks(range->start, -kZemTicksDay);
    range->end = ZemDateTimeAddTicks(range->end, kZemTicksDay);
  } else if (d < 96) {
    range->start = ZemAddMonths(range->start, -1);
    range->end = ZemAddMonths(range->end, 1);
  } else {
    range->start = ZemAddMonths(range->start, -12);
    range->end = ZemAddMonths(range->end, 12);
  }
}

/*
 * Turns spans counted from now or from a one-day anchor into half-open time ranges, and repeats a
 * time of day over several days. The three phrase parsers return false with the cursor back where
 * it was when a piece is missing, so a caller can try the next reader on the same text. Their word
 * tables feed a first-match lookup, which makes row order part of the grammar. Relative spans of
 * days and months count from ZemToday(), clock units from ZemLocalNow(). The two segment builders
 * share one whole-days check.
 */
#include "app/plainspeech/time_spans.h"

#include <cmath>
#include <span>

#include "app/plainspeech/text.h"
#include "app/plainspeech/time_days.h"
#include "app/plainspeech/time_of_day.h"

namespace {

const wchar_t* const kVaguePast[] = {L"前一段", L"这一段", L"前阵子", L"前一阵子", L"前一阵", L"这阵子", L"那阵子", L"前段",
                                     L"这段",   L"前些",   L"前阵",   L"前几",     L"头几",   L"这几",   L"这些",   L"这阵",
                                     L"早先",   L"先前",   L"往日",   L"昔日",     L"之前",   L"以前",   L"上次",   L"上回"};
const wchar_t* const kBareRecent[] = {L"最近", L"近期", L"近来", L"近日"};
const wchar_t* const kRecent[] = {L"最近", L"过去", L"前", L"近", L"这"};
const wchar_t* const kFuture[] = {L"未来", L"接下来", L"后面", L"今后", L"往后", L"将来"};
const wchar_t* const kMoreThan[] = {L"超过", L"多于", L"大于", L"至少", L"不少于", L"不低于"};
const wchar_t* const kLessThan[] = {L"不到", L"少于", L"小于", L"不超过", L"不足"};
const wchar_t* const kVagueTails[] = {L"子", L"头", L"日子", L"时间", L"天", L"个", L"的"};
const wchar_t* const kDormancyLeads[] = {L"最近", L"近期", L"近来", L"近日", L"过去", L"这", L"近"};
const wchar_t* const kStorageVerbs[] = {L"保存了", L"存了", L"放了", L"留了", L"建了"};
const wchar_t* const kDormancyCounts[] = {L"好几个", L"好些个", L"好些", L"几个"};
const wchar_t* const kDormancyUnits[] = {L"个月", L"小时", L"钟头", L"星期", L"礼拜", L"月", L"年", L"周", L"天", L"日"};
// 多了 stands before 多 because the first match wins; with 多 first, 存了五年多了 would leave 了 unread.
const wchar_t* const kMoreTails[] = {L"以上", L"有余", L"出头", L"多了", L"多"};
const wchar_t* const kNegations[] = {L"没有", L"没", L"未"};
const wchar_t* const kDormancyVerbs[] = {L"修改过", L"动过", L"改过", L"打开过", L"用过", L"看过", L"碰过",
                                         L"动",     L"改",   L"打开", L"用",     L"看",   L"碰"};
constexpr int64_t kSecond = 10000000LL;

// Gives the row of the first matching word, not the longest, or -1. A word that begins with
// another word of its table should therefore stand above it.
int MatchFirstSpan(ZemTimeCursor& c, std::span<const wchar_t* const> words) {
  for (size_t i = 0; i < words.size(); ++i)
    if (c.MatchWord(words[i])) return int(i);
  return -1;
}


bool OneDayAtMidnight(const ZemTimeRange& r) {
  return r.hasStart && r.hasEnd && r.start.hour == 0 && r.start.minute == 0 &&
         ZemDateTimeDiff(r.end, r.start) == kZemTicksDay;
}

// Accepts 1 to 62 full days from midnight. Anything open, uneven, empty or longer is refused,
// which also bounds how many segments the two callers can build.
bool WholeDays(const ZemTimeRange& r, int64_t* days) {
  if (!r.hasStart || !r.hasEnd || r.start.hour != 0 || r.start.minute != 0) return false;
  int64_t d = ZemDateTimeDiff(r.end, r.start);
  if (d <= 0 || d % kZemTicksDay) return false;
  *days = d / kZemTicksDay;
  return *days >= 1 && *days <= 62;
}

}  // namespace

// Reads lead, amount, unit and tail, then builds the range from one mode number. If today is the
// 10th, 3天内 starts on the 7th with no end, 3天以前 ends where the 7th begins, and 3天前 is the 7th
// alone. A null range still advances the cursor.
bool ZemParseRelativeSpan(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  {
    // 90年代 names a decade, so it is refused on a copy of the cursor before anything changes. 年代表
    // is let through, since there 年 can be the unit and 代表 the start of another word.
    ZemTimeCursor probe = c;
    if (probe.ReadNumber(nullptr) && probe.PeekWord(L"年代") && probe.Peek(2) != L'表') return false;
  }
  c.yearImplied = 0;
  bool vague = false, recent = false, bare = false, future = false;
  int cmpMode = -1;
  const uint64_t leadPos = c.pos;
  // Vague leads are tried first because 前几 and 这几 begin with 前 and 这, which the recent table would
  // otherwise take on their own.
  if (MatchFirstSpan(c, kVaguePast) >= 0) vague = true;
  else if (MatchFirstSpan(c, kBareRecent) >= 0) recent = bare = true;
  else if (MatchFirstSpan(c, kRecent) >= 0) recent = true;
  if (!vague && !recent) {
    if (MatchFirstSpan(c, kFuture) >= 0) future = true;
    else if (MatchFirstSpan(c, kMoreThan) >= 0) cmpMode = 5;
    else if (MatchFirstSpan(c, kLessThan) >= 0) cmpMode = 2;
  }
  const bool zheOrQian = recent && (c.text[leadPos] == L'这' || c.text[leadPos] == L'前') && c.pos == leadPos + 1;
  double count = 0;
  bool half = false, geBa = false;
  int64_t n = 0;
  if (c.MatchWord(L"大半")) {
    half = true;
  } else if (c.ReadNumber(&n) && n >= 1 && n <= 999999) {
    count = double(n);
    // For 3到5天 the larger number counts, giving 5 days. Without a usable second number the cursor
    // returns to the mark and the separator stays unread.
    uint64_t mark = c.pos;
    if (c.MatchWord(L"到") || c.MatchWord(L"至") || c.MatchWord(L"-") || c.MatchWord(L"~") || c.MatchWord(L"～")) {
      int64_t m = 0;
      if (c.ReadNumber(&m) && m >= 1 && m <= 999999) count = double(m > n ? m : n);
      else c.pos = mark;
    }
  } else if (ZemSimpleDigitValue(c.Peek()) >= 0 && ZemSimpleDigitValue(c.Peek(1)) >= 0 && c.Peek(1)) {
    int a = ZemSimpleDigitValue(c.Peek()), b = ZemSimpleDigitValue(c.Peek(1));
    c.pos += 2;
    count = a > b ? a : b;
  } else if (c.MatchWord(L"几")) {
    count = 3;
  } else if (c.MatchWord(L"个把")) {
    count = 1;
    geBa = true;
  } else if (c.MatchWord(L"半")) {
    half = true;
  } else if (vague) {
    count = 3;
  } else if (bare) {
    count = 7;
  } else {
    return fail();
  }
  if (half) count = 1;
  bool ge = false, geHalf = false;
  {
    // 这一个月, 前一个星期: the 个 only as part of 个半 (a named period, not a span).
    bool onlyWithHalf = false;
    // Leaving 个 unread makes each unit below miss, so 这一个月 fails here and a caller can try the
    // anchor reader, while 这一个半月 is still a span of 1.5 * 30 = 45 days.
    if (zheOrQian && c.text[leadPos + 1] == L'一' && c.PeekWord(L"个")) {
      ZemTimeCursor after = c;
      after.pos += 1;
      for (const wchar_t* u : {L"星期", L"礼拜", L"周", L"季度", L"季", L"个月", L"月", L"年"})
        if (after.PeekWord(u)) onlyWithHalf = true;
    }
    if (c.PeekWord(L"个半")) {
      c.pos += 2;
      ge = geHalf = true;
    } else if (!onlyWithHalf && c.MatchWord(L"个")) {
      ge = true;
    }
  }
  c.MatchWord(L"来");
  const double p = half ? 0.5 : count + (geHalf ? 0.5 : 0);
  const int64_t whole = int64_t(count);
  enum Base { kDay, kClock, kMonthBase } base = kDay;
  int64_t ticks = 0, unitTicks = 0;
  int months = 0, unitMonths = 0;
  bool quarterNoGe = false;
  auto roundMonths = [](double m) { return int(std::floor(m + 0.5)); };
  // Units that end in 半 go before the plain ones, or 半 would be left behind. 一年半 becomes 1 * 12 +
  // 6 = 18 months.
  if (c.MatchWord(L"年半")) {
    base = kMonthBase;
    months = int(whole * 12 + 6);
    unitMonths = 1;
  } else if (c.MatchWord(L"周半") || c.MatchWord(L"星期半") || c.MatchWord(L"礼拜半")) {
    ticks = whole * kZemTicksWeek + 3 * kZemTicksDay + 12 * kZemTicksHour;
    unitTicks = kZemTicksWeek;
  } else if (c.MatchWord(L"天半")) {
    ticks = whole * kZemTicksDay + 12 * kZemTicksHour;
    unitTicks = kZemTicksDay;
  } else if (c.MatchWord(L"小时半")) {
    base = kClock;
    ticks = whole * kZemTicksHour + 30 * kZemTicksMinute;
    unitTicks = kZemTicksHour;
  } else if (c.MatchWord(L"月半")) {
    ticks = whole * 30 * kZemTicksDay + 15 * kZemTicksDay;
    unitTicks = 30 * kZemTicksDay;
  } else if (c.MatchWord(L"季度")) {
    base = kMonthBase;
    months = roundMonths(p * 3);
    unitMonths = 3;
    // 三季度 without 个 may name the third quarter. The flag makes it fail further down unless a lead
    // such as 最近 or a tail such as 前 shows that a length is meant.
    quarterNoGe = !ge;
  } else if ((ge || geBa) && c.MatchWord(L"月")) {
    // 月 is read here only after 个 or 个把, which keeps 3月 out as a month name. Whole counts step by
    // calendar months; 两个半月 becomes 2.5 * 30 = 75 days.
    if (half || geHalf) {
      ticks = int64_t(p * 30 * double(kZemTicksDay));
      unitTicks = kZemTicksDay;
    } else {
      base = kMonthBase;
      months = int(whole);
      unitMonths = 1;
    }
  } else if (c.MatchWord(L"星期") || c.MatchWord(L"礼拜") || c.MatchWord(L"周")) {
    ticks = int64_t(p * 7 * double(kZemTicksDay));
    unitTicks = kZemTicksWeek;
  } else if (c.MatchWord(L"小时") || ((ge || geBa) && c.MatchWord(L"钟头"))) {
    base = kClock;
    ticks = int64_t(p * double(kZemTicksHour));
    unitTicks = kZemTicksHour;
  } else if (c.MatchWord(L"分钟")) {
    base = kClock;
    ticks = int64_t(p * double(kZemTicksMinute));
    unitTicks = kZemTicksMinute;
  } else if (c.MatchWord(L"秒钟") || c.MatchWord(L"秒")) {
    base = kClock;
    ticks = int64_t(p * double(kSecond));
    unitTicks = kSecond;
  } else if (c.MatchWord(L"天")) {
    ticks = int64_t(p * double(kZemTicksDay));
    unitTicks = kZemTicksDay;
  } else if (c.MatchWord(L"年")) {
    base = kMonthBase;
    months = roundMonths(p * 12);
    unitMonths = (half || geHalf) ? 1 : 12;
  } else if (vague || bare) {
    ticks = whole * kZemTicksDay;
    unitTicks = kZemTicksDay;
  } else {
    return fail();
  }
  if (half) {
    unitTicks = ticks;
    unitMonths = months;
  }
  if (vague) MatchFirstSpan(c, kVagueTails);
  // A count of 100 or more in years or months, without a recent or future lead, is taken for a
  // calendar year as in 2024年 and left to other readers.
  if (base == kMonthBase && !recent && !future && count >= 100) return fail();
  const ZemDateTime today = ZemToday();
  const ZemDateTime baseTime = base == kClock ? ZemLocalNow() : today;
  ZemDateTime back, forward;
  if (base == kMonthBase) {
    back = ZemAddMonths(baseTime, -months);
    forward = ZemAddMonths(baseTime, months);
  } else {
    back = ZemDateTimeAddTicks(baseTime, -ticks);
    forward = ZemDateTimeAddTicks(baseTime, ticks);
  }
  ZemTimeRange r;
  if (future) {
    r = ZemMakeRange(baseTime, forward);
  } else {
    // Modes 0 and 2 run from the point back with no end, 1 and 5 end at it, 4 starts at the point
    // ahead, and 3 is a window beside the point back. A comparing lead fixes the mode, and the
    // trailing words are then not read.
    int mode = cmpMode;
    if (mode < 0) {
      if (c.MatchWord(L"以前") || c.MatchWord(L"之前")) mode = 1;
      else if (c.MatchWord(L"以内") || c.MatchWord(L"之内") || c.MatchWord(L"以里") || c.MatchWord(L"内")) mode = 2;
      else if (c.MatchWord(L"前")) mode = 3;
      else if (c.MatchWord(L"之后") || c.MatchWord(L"以后") || c.MatchWord(L"后")) mode = 4;
      else if (c.MatchWord(L"及以上") || c.MatchWord(L"以上") || c.MatchWord(L"开外") || c.MatchWord(L"往上")) mode = 5;
      else if (c.MatchWord(L"及以下") || c.MatchWord(L"以下") || c.MatchWord(L"不到") || c.MatchWord(L"往下")) mode = 2;
      else {
        mode = 0;
        if (!c.MatchWord(L"左右") && !c.MatchWord(L"上下") && !c.MatchWord(L"前后")) c.MatchWord(L"多");
      }
    }
    if (quarterNoGe && mode == 0 && !recent && !vague && !geBa) return fail();
    if (mode == 0 || mode == 2) r = ZemMakeRange(back, back, true, false);
    else if (mode == 1 || mode == 5) r = ZemMakeRange(back, back, false, true);
    else if (mode == 4) r = ZemMakeRange(forward, forward, true, false);
    else if (base == kMonthBase && !half) {
      // The window is one unit long: on 15 August 三个月前 gives 15 May to 15 June, and 两年前 covers a
      // full year from the same day two years back.
      ZemDateTime s = ZemAddMonths(today, -months);
      r = ZemMakeRange(s, ZemAddMonths(s, unitMonths));
    } else if (half) {
      // 半年前 has months 6 and covers 12 to 6 months back; a window of that length running forward
      // from the point would end at the present.
      if (base == kMonthBase) r = ZemMakeRange(ZemAddMonths(baseTime, -2 * months), ZemAddMonths(baseTime, -months));
      else r = ZemMakeRange(ZemDateTimeAddTicks(baseTime, -2 * ticks), ZemDateTimeAddTicks(baseTime, -ticks));
    } else if (base == kClock && count == 1) {
      // A forward window for 1小时前 would run up to now, so it goes one unit further back instead: 2
      // hours to 1 hour ago.
      r = ZemMakeRange(ZemDateTimeAddTicks(back, -unitTicks), back);
    } else {
      r = ZemMakeRange(back, ZemDateTimeAddTicks(back, unitTicks));
    }
  }
  if (range) *range = r;
  return true;
}

// Finds what has been left alone since some point, as a range with an end and no start. Either a
// storage verb, an amount and a more-than tail suffice (存了五年以上), or the amount must be followed by
// a negation and a verb (三年没动过).
bool ZemParseDormancy(ZemTimeCursor& c, ZemTimeRange* range) {
  const uint64_t start = c.pos;
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  MatchFirstSpan(c, kDormancyLeads);
  bool stored = MatchFirstSpan(c, kStorageVerbs) >= 0;
  bool half = false;
  int64_t count = 0;
  if (c.MatchWord(L"大半") || c.MatchWord(L"半")) {
    half = true;
    count = 1;
  } else if (MatchFirstSpan(c, kDormancyCounts) >= 0) {
    count = 3;
  } else {
    uint64_t mark = c.pos;
    // The cap of 100 stops a year number such as 2024年 from being read as an amount.
    if (!c.ReadNumber(&count) || count < 1 || count > 100) {
      c.pos = mark;
      return fail();
    }
  }
  c.MatchWord(L"个");
  int unit = MatchFirstSpan(c, kDormancyUnits);
  if (unit < 0) return fail();
  bool complete = stored && MatchFirstSpan(c, kMoreTails) >= 0;
  if (!complete) {
    c.MatchWord(L"都");
    c.MatchWord(L"已经");
    if (MatchFirstSpan(c, kNegations) < 0 || MatchFirstSpan(c, kDormancyVerbs) < 0) return fail();
  }
  const ZemDateTime today = ZemToday();
  const ZemDateTime now = ZemLocalNow();
  const std::wstring u = kDormancyUnits[unit];
  ZemDateTime ref;
  // Whole days, weeks, months and years count from today; half a day (12 hours), half an hour and
  // whole hours count from now. 半年 is 6 months, half a month 15 days, and half a week is refused.
  if (u == L"年") ref = ZemAddMonths(today, half ? -6 : -int(12 * count));
  else if (u == L"个月" || u == L"月") ref = half ? ZemDateTimeAddTicks(today, -15 * kZemTicksDay) : ZemAddMonths(today, -int(count));
  else if (u == L"周" || u == L"星期" || u == L"礼拜") {
    if (half) return fail();
    ref = ZemDateTimeAddTicks(today, -count * kZemTicksWeek);
  } else if (u == L"天" || u == L"日") ref = half ? ZemDateTimeAddTicks(now, -12 * kZemTicksHour) : ZemDateTimeAddTicks(today, -count * kZemTicksDay);
  else ref = half ? ZemDateTimeAddTicks(now, -30 * kZemTicksMinute) : ZemDateTimeAddTicks(now, -count * kZemTicksHour);
  if (range) *range = ZemMakeRange(ref, ref, false, true);
  return true;
}

// Moves off a one-day anchor by an offset word, a numbered day or an amount. With 1 October as
// anchor, 后第三天 is 4 October alone, 前三天 is 28 to 30 September, and 后一周 is 2 to 8 October; amounts
// leave the anchor day out.
bool ZemParseAnchorOffset(ZemTimeCursor& c, const ZemTimeRange& anchor, bool dayWord, ZemTimeRange* range) {
  if (!OneDayAtMidnight(anchor)) return false;
  const uint64_t start = c.pos;
  // Looks back over text already read for a 的 in front of the cursor. After a day word, an offset
  // word is taken at once only behind that 的.
  uint64_t b = c.pos;
  while (b > 0 && (c.text[b - 1] == L' ' || c.text[b - 1] == L'\t')) --b;
  bool afterDe = b > 0 && c.text[b - 1] == L'的';
  c.SkipFillers();
  auto dayOffset = [&](ZemTimeCursor& cur, int* offset) {
    int i = ZemLongestTableMatch(cur, kZemDayOffsetWords, &ZemDayOffsetWord::word);
    if (i < 0 || kZemDayOffsetWords[i].offset == 0) return false;
    cur.pos += ZemLen(kZemDayOffsetWords[i].word);
    *offset = kZemDayOffsetWords[i].offset;
    return true;
  };
  auto oneDay = [&](int64_t offset) {
    ZemDateTime d = ZemDateTimeAddTicks(anchor.start, offset * kZemTicksDay);
    if (range) *range = ZemMakeRange(d, ZemDateTimeAddTicks(d, kZemTicksDay));
    return true;
  };
  int offset = 0;
  if ((afterDe || !dayWord) && dayOffset(c, &offset)) return oneDay(offset);
  int dir = 0;
  if (c.MatchWord(L"之前") || c.MatchWord(L"前")) dir = -1;
  else if (c.MatchWord(L"之后") || c.MatchWord(L"后")) dir = 1;
  if (!dir) {
    c.pos = start;
    return false;
  }
  const uint64_t afterDir = c.pos;
  // The copy swallows repeated 后 for the two single-day forms; the amount form starts again from
  // afterDir.
  ZemTimeCursor t = c;
  while (t.MatchWord(L"后")) {
  }
  {
    ZemTimeCursor f = t;
    f.MatchWord(L"的");
    int64_t n = 0;
    if (f.MatchWord(L"第") && f.ReadNumber(&n) && n >= 1 && n <= 1000 && (f.MatchWord(L"天") || f.MatchWord(L"日"))) {
      c.pos = f.pos;
      return oneDay(dir * n);
    }
  }
  {
    ZemTimeCursor f = t;
    if (dayOffset(f, &offset)) {
      c.pos = f.pos;
      return oneDay(offset);
    }
  }
  c.pos = afterDir;
  c.MatchWord(L"的");
  int64_t n = 0;
  if (c.MatchWord(L"几")) n = 3;
  else if (!c.ReadNumber(&n) || n < 1 || n > 999999) {
    // Without an amount the 前 or 后 goes back unread, so ZemCompileTimeValue can take it as a
    // suffix: 中秋前 then means all time before that day.
    c.pos = start;
    return false;
  }
  c.MatchWord(L"个");
  int64_t days = 0;
  int months = 0;
  if (!c.ReadCountUnit(n, &days, &months)) {
    c.pos = start;
    return false;
  }
  ZemTimeRange r;
  if (dir < 0) r = ZemMakeRange(days ? ZemDateTimeAddTicks(anchor.start, -days * kZemTicksDay) : ZemAddMonths(anchor.start, -months), anchor.start);
  else r = ZemMakeRange(anchor.end, days ? ZemDateTimeAddTicks(anchor.end, days * kZemTicksDay) : ZemAddMonths(anchor.end, months));
  if (range) *range = r;
  return true;
}

// a and b are ticks from each day's midnight. An empty result tells the caller that the range was
// not a run of whole days within the limit.
void ZemDailySegments(const ZemTimeRange& range, int64_t a, int64_t b, std::vector<ZemTimeRange>& out) {
  out.clear();
  int64_t days = 0;
  if (!WholeDays(range, &days)) return;
  for (int64_t i = 0; i < days; ++i) {
    ZemDateTime d = ZemDateTimeAddTicks(range.start, i * kZemTicksDay);
    out.push_back(ZemMakeRange(ZemDateTimeAddTicks(d, a), ZemDateTimeAddTicks(d, b)));
  }
}

bool ZemSplitDaysByPeriod(ZemTimeCursor& c, const ZemTimeRange& range, std::vector<ZemTimeRange>& out) {
  out.clear();
  int64_t days = 0;
  if (!WholeDays(range, &days)) return false;
  const uint64_t start = c.pos;
  ZemTimeRange first = ZemMakeRange(range.start, ZemDateTimeAddTicks(range.start, kZemTicksDay));
  // Read once, on the first day, because reading moves the cursor. If it gives 13:00 to 18:00, a
  // and b are 13 and 18 hours and each later day gets the same span.
  if (!ZemParseTimeOfDay(c, &first)) return false;
  int64_t a = ZemDateTimeDiff(first.start, range.start), b = ZemDateTimeDiff(first.end, range.start);
  for (int64_t i = 0; i < days; ++i) {
    ZemDateTime d = ZemDateTimeAddTicks(range.start, i * kZemTicksDay);
    ZemTimeRange seg = ZemMakeRange(ZemDateTimeAddTicks(d, a), ZemDateTimeAddTicks(d, b));
    // Each day keeps the after-from-start mark of the time of day read on the first.
    seg.afterFromStart = first.afterFromStart;
    if (ZemDateTimeDiff(seg.end, seg.start) > 0) out.push_back(seg);
  }
  if (out.empty()) {
    c.pos = start;
    return false;
  }
  return true;
}

// Calendar arithmetic of the time phrases on local wall-clock time (treated
// as UTC, so no zone or daylight-saving shift ever enters), half-open time
// ranges with their hull and merge, and the reading cursor over a
// normalised time phrase.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ZemDateTime {
  int32_t year = 2000;
  int32_t month = 1;
  int32_t day = 1;
  int32_t hour = 0;
  int32_t minute = 0;
  bool operator==(const ZemDateTime&) const = default;
};

struct ZemTimeRange {
  ZemDateTime start;
  ZemDateTime end;
  bool hasStart = false;
  bool hasEnd = false;
  bool afterFromStart = false;  // an after-condition counts from the start
};

constexpr int64_t kZemTicksMinute = 600000000LL;
constexpr int64_t kZemTicksHour = 36000000000LL;
constexpr int64_t kZemTicksDay = 864000000000LL;
constexpr int64_t kZemTicksWeek = 6048000000000LL;

// Through SystemTimeToFileTime / FileTimeToSystemTime (platform file).
bool ZemSystemTimeToTicks(const ZemDateTime& t, int64_t* ticks);
bool ZemTicksToSystemTime(int64_t ticks, ZemDateTime* t);
// The program clock (ZemNowUnixMs) as local wall-clock time.
ZemDateTime ZemLocalNow();

int64_t ZemDateTimeToTicks(const ZemDateTime& t);  // 0 when the system refuses the date
ZemDateTime ZemDateTimeAddTicks(const ZemDateTime& t, int64_t delta);
int64_t ZemDateTimeDiff(const ZemDateTime& a, const ZemDateTime& b);
ZemDateTime ZemToday();
int ZemDaysInMonth(int year, int month);
int ZemWeekdayOf(const ZemDateTime& t);  // 0 Sunday .. 6 Saturday
ZemDateTime ZemAddMonths(const ZemDateTime& t, int months);
ZemDateTime ZemSetClock(const ZemDateTime& date, int hour, int minute);
ZemDateTime ZemNthWeekdayOfMonth(int year, int month, int n, int weekday);
std::string ZemFormatSqlTime(const ZemDateTime& t);
int ZemSimpleDigitValue(wchar_t c);

inline ZemTimeRange ZemMakeRange(const ZemDateTime& start, const ZemDateTime& end, bool hasStart = true,
                                 bool hasEnd = true) {
  ZemTimeRange r;
  r.start = start;
  r.end = end;
  r.hasStart = hasStart;
  r.hasEnd = hasEnd;
  return r;
}
ZemTimeRange ZemRangeHull(const ZemTimeRange& a, const ZemTimeRange& b);
void ZemMergeRanges(std::vector<ZemTimeRange>& ranges);

struct ZemTimeCursor {
  const wchar_t* text = nullptr;
  uint64_t pos = 0;
  uint64_t end = 0;
  int32_t contextYear = 0;
  uint8_t yearImplied = 0;
  uint8_t dayWord = 0;
  int32_t contextMonth = 0;
  int32_t weekOffset = 0;
  uint8_t weekOffsetSet = 0;
  uint8_t bareDay = 0;

  static ZemTimeCursor Over(const std::wstring& s) {
    ZemTimeCursor c;
    c.text = s.data();
    c.end = s.size();
    return c;
  }
  bool AtEnd() const { return pos >= end; }
  wchar_t Peek(uint64_t ahead = 0) const { return pos + ahead < end ? text[pos + ahead] : 0; }
  bool MatchWord(const wchar_t* word);
  bool PeekWord(const wchar_t* word) const;
  bool ReadNumber(int64_t* value);
  void SkipFillers();
  void SkipNoiseWords();
  // A unit after a count n: 天/日 n days, 星期/礼拜/周 7n days, 月 n months,
  // 年 12n months. False (nothing read) for any other text.
  bool ReadCountUnit(int64_t n, int64_t* days, int* months);
};

// The row whose name (the member `name` points at) is the longest one the
// text at the cursor begins with, ASCII letters caseless, the first of
// equally long names winning; -1 when none. The cursor does not move.
template <class Row>
int ZemLongestTableMatch(const ZemTimeCursor& cursor, std::span<const Row> rows, const wchar_t* const Row::*name) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const wchar_t* w = rows[i].*name;
    size_t n = 0;  // counted here: wcslen is a call into the run-time DLL
    while (w[n]) ++n;
    if (n > bestLen && cursor.PeekWord(w)) {
      best = int(i);
      bestLen = n;
    }
  }
  return best;
}

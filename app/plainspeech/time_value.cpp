/*
 * Compiles a spoken time value into an SQL condition on one column, an empty string meaning that
 * no condition could be made. ZemTimeValueToSql looks in a cache keyed by the local minute, then
 * ZemTimeValueSql cuts off a trailing file or folder word and ZemCompileTimeValue does the rest:
 * it rewrites the phrase, reads elements joined by connectors into a list of ranges, and lets one
 * comparator or suffix decide which bounds are written. A value wholly ahead of now also yields an
 * empty string but sets t_future, a per-thread flag that ZemTimeValueIsFuture reads right after a
 * fresh compile.
 */
#include "app/plainspeech/time_value.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <unordered_map>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/text.h"
#include "app/plainspeech/time_anchor.h"
#include "app/plainspeech/time_of_day.h"
#include "app/plainspeech/time_readers.h"
#include "app/plainspeech/time_spans.h"
#include "app/base/program_utils.h"
#include "app/base/thread_object.h"

namespace {

// Colloquial and compound phrases rewritten into the forms the families read,
// applied in table order.
const ZemTimeRewrite kRewrites[] = {
    {L"大前天晚上", L"大前天 晚上"},
    {L"大后天晚上", L"大后天 晚上"},
    {L"前天晚上", L"前天 晚上"},
    {L"昨天晚上", L"昨天 晚上"},
    {L"大前晚", L"大前天 晚上"},
    {L"大后晚", L"大后天 晚上"},
    {L"今夜晚上", L"今天 晚上"},
    {L"昨夜晚上", L"昨天 晚上"},
    {L"昨晚晚上", L"昨天 晚上"},
    {L"昨晚上", L"昨天 晚上"},
    {L"昨晚", L"昨天 晚上"},
    {L"昨夜", L"昨天 晚上"},
    {L"昨早", L"昨天 早上"},
    {L"昨晨", L"昨天 早上"},
    {L"今早", L"今天 早上"},
    {L"今晨", L"今天 早上"},
    {L"今夜", L"今天 晚上"},
    {L"今晚上", L"今天 晚上"},
    {L"今晚", L"今天 晚上"},
    {L"明早", L"明天 早上"},
    {L"明晨", L"明天 早上"},
    {L"明晚上", L"明天 晚上"},
    {L"明晚", L"明天 晚上"},
    {L"大前儿个", L"大前儿"},
    {L"大后儿个", L"大后儿"},
    {L"前后一天", L"前后1天"},
    {L"最后一天", L"最后1天"},
    {L"最末一天", L"最末1天"},
    {L"前夕", L"前一天"},
    {L"过后", L"之后"},
    {L"过完年", L"春节后"},
    {L"过完五一", L"五一后"},
    {L"过完国庆", L"国庆后"},
    {L"最近一次", L"上次"},
    {L"上一次", L"上次"},
    {L"头一回", L"上次"},
    {L"跨年夜那天", L"跨年夜"},
    {L"往前数", L"近"},
    {L"往前推", L"近"},
    {L"刚才", L"最近10分钟"},
    {L"刚刚", L"最近10分钟"},
    {L"方才", L"最近10分钟"},
    {L"这会儿", L"最近10分钟"},
    {L"这会", L"最近10分钟"},
    {L"每个工作日", L"本周工作日"},
    {L"每工作日", L"本周工作日"},
    {L"每个季度", L"本季度"},
    {L"每一个季度", L"本季度"},
    {L"每季度", L"本季度"},
    {L"每半年", L"最近半年"},
    {L"每个周末", L"本周末"},
    {L"每个星期", L"本星期"},
    {L"每个礼拜", L"本礼拜"},
    {L"每个月", L"本月"},
    {L"每一年", L"今年"},
    {L"每天", L"今天"},
    {L"每日", L"今天"},
    {L"去年年底之前", L"今年1月1日前"},
    {L"去年年底前", L"今年1月1日前"},
    {L"去年年末之前", L"今年1月1日前"},
    {L"去年年末前", L"今年1月1日前"},
    {L"今年年底之前", L"明年1月1日前"},
    {L"今年年底前", L"明年1月1日前"},
    {L"今年年末之前", L"明年1月1日前"},
    {L"今年年末前", L"明年1月1日前"},
    {L"明年年底之前", L"后年1月1日前"},
    {L"明年年底前", L"后年1月1日前"},
    {L"明年年末之前", L"后年1月1日前"},
    {L"明年年末前", L"后年1月1日前"},
    {L"这个月月底之前", L"下个月1日前"},
    {L"这个月月底前", L"下个月1日前"},
    {L"本月月底之前", L"下个月1日前"},
    {L"本月月底前", L"下个月1日前"},
    {L"本月月末之前", L"下个月1日前"},
    {L"本月月末前", L"下个月1日前"},
    {L"这月底之前", L"下个月1日前"},
    {L"这月底前", L"下个月1日前"},
    {L"月底之前", L"下个月1日前"},
    {L"月底前", L"下个月1日前"},
    {L"月末之前", L"下个月1日前"},
    {L"月末前", L"下个月1日前"},
    {L"年底之前", L"明年1月1日前"},
    {L"年底前", L"明年1月1日前"},
    {L"年末之前", L"明年1月1日前"},
    {L"年末前", L"明年1月1日前"},
    {L"每周", L"本周"},
    {L"每星期", L"本星期"},
    {L"每礼拜", L"本礼拜"},
    {L"每月", L"本月"},
    {L"每年", L"今年"},
    {L"双休日", L"周末"},
    {L"前几日", L"前几天"},
    {L"周一早上", L"周一 早上"},
    {L"周二早上", L"周二 早上"},
    {L"周三早上", L"周三 早上"},
    {L"周四早上", L"周四 早上"},
    {L"周五早上", L"周五 早上"},
    {L"周六早上", L"周六 早上"},
    {L"周日早上", L"周日 早上"},
    {L"周一早", L"周一 早上"},
    {L"周二早", L"周二 早上"},
    {L"周三早", L"周三 早上"},
    {L"周四早", L"周四 早上"},
    {L"周五早", L"周五 早上"},
    {L"周六早", L"周六 早上"},
    {L"周日早", L"周日 早上"},
    {L"周一中午", L"周一 中午"},
    {L"周二中午", L"周二 中午"},
    {L"周三中午", L"周三 中午"},
    {L"周四中午", L"周四 中午"},
    {L"周五中午", L"周五 中午"},
    {L"周六中午", L"周六 中午"},
    {L"周日中午", L"周日 中午"},
    {L"周一晚上", L"周一 晚上"},
    {L"周二晚上", L"周二 晚上"},
    {L"周三晚上", L"周三 晚上"},
    {L"周四晚上", L"周四 晚上"},
    {L"周五晚上", L"周五 晚上"},
    {L"周六晚上", L"周六 晚上"},
    {L"周日晚上", L"周日 晚上"},
    {L"周一晚", L"周一 晚上"},
    {L"周二晚", L"周二 晚上"},
    {L"周三晚", L"周三 晚上"},
    {L"周四晚", L"周四 晚上"},
    {L"周五晚", L"周五 晚上"},
    {L"周六晚", L"周六 晚上"},
    {L"周日晚", L"周日 晚上"},
    {L"周末两天", L"周末"},
    {L"周末那两天", L"周末"},
    {L"头两天", L"前几天"},
    {L"礼拜天儿", L"礼拜天"},
    {L"星期天儿", L"星期天"},
    {L"周六儿", L"周六"},
    {L"周日儿", L"周日"},
    {L"礼拜六儿", L"礼拜六"},
    {L"农历新年", L"春节"},
    {L"农历正月初一", L"正月初一"},
    {L"农历八月十五", L"中秋"},
    {L"农历正月十五", L"元宵"},
    {L"大年三十", L"除夕"},
    {L"年三十", L"除夕"},
    {L"大年夜", L"除夕"},
    {L"腊月初八节", L"腊八节"},
    {L"腊月初八", L"腊八"},
    {L"腊月二十三", L"小年"},
    {L"腊月廿三", L"小年"},
    {L"腊月二十四", L"小年"},
    {L"腊月廿四", L"小年"},
    {L"六一儿童节", L"儿童节"},
    {L"五四青年节", L"青年节"},
    {L"七一建党节", L"建党节"},
    {L"八一建军节", L"建军节"},
    {L"十一国庆节", L"国庆节"},
    {L"五一劳动节", L"劳动节"},
    {L"双11", L"双十一"},
    {L"双12", L"双十二"},
};

// In 3天前晚上 the 前 belongs to 3天, so 前晚 behind one of these characters is not the evening before
// last and must stay as written.
const wchar_t kUnitChars[] = L"天日号月年周点时刻分秒以之后前里中上下间末初";
// Set by ZemCompileTimeValue and cleared by the two cached entry points before they compile. A
// cache hit leaves it as it was, so it means nothing after one.
thread_local bool t_future = false;

bool IsNumeralish(wchar_t c) {
  return (c >= L'0' && c <= L'9') || ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' || c == L'卅';
}

void ReplaceAll(std::wstring& s, const wchar_t* from, const wchar_t* to) {
  size_t n = ZemLen(from), m = ZemLen(to), p = 0;
  while ((p = s.find(from, p, n)) != std::wstring::npos) {
    s.replace(p, n, to);
    p += m;
  }
}

std::unordered_map<std::wstring, std::wstring>& PhraseMemo() {
  static ZemThreadObject<std::unordered_map<std::wstring, std::wstring>> memo;
  return memo.Get();
}

int ColumnClass(const char* column) {
  std::wstring c = ZemWidenAscii(column);
  if (ZemEquals(c, L"CreateTime", true)) return 1;
  if (ZemEquals(c, L"ModTime", true)) return 2;
  if (ZemEquals(c, L"AccessTime", true)) return 3;
  return 0;
}

struct Coded {
  const wchar_t* word;
  int code;
};

// The first row that matches wins, so >= has to precede >. The result 0 stands both for no match
// and for a row coded 0 such as =; compare the cursor position to tell them apart.
int ReadCoded(ZemTimeCursor& c, std::span<const Coded> words) {
  for (const Coded& w : words)
    if (c.MatchWord(w.word)) return w.code;
  return 0;
}

bool ValidBound(const ZemDateTime& t) {
  return t.year >= 1601 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31 &&
         t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59;
}

bool Later(const ZemDateTime& a, const ZemDateTime& b) { return ZemDateTimeDiff(a, b) > 0; }

ZemTimeRange Day(const ZemDateTime& d) {
  ZemTimeRange r;
  r.start = ZemDateTime{d.year, d.month, d.day, 0, 0};
  r.end = ZemDateTimeAddTicks(r.start, kZemTicksDay);
  r.hasStart = r.hasEnd = true;
  return r;
}

// The list must not be empty, as front() is read without a check.
ZemTimeRange HullOf(const std::vector<ZemTimeRange>& v) {
  ZemTimeRange h = v.front();
  for (size_t i = 1; i < v.size(); ++i) h = ZemRangeHull(h, v[i]);
  return h;
}

// One element of the grammar: its ranges, whether it was anchored, and its
// base range (before a day period split it).
struct Element {
  std::vector<ZemTimeRange> ranges;
  bool anchored = false;
  ZemTimeRange base;
};

// Takes the words after an anchor in a fixed order: a day offset, a part of the day, then an
// approximation. The anchor as it was before the offset goes to offsetAnchor, so in 中秋节的前一天和后一天
// the second offset counts from 中秋节 too and not from the day before it.
void AnchorProcedure(ZemTimeCursor& c, const ZemTimeRange& anchor, Element& e, bool* offsetSet,
                     ZemTimeRange* offsetAnchor) {
  ZemTimeRange r = anchor;
  if (r.hasStart && r.hasEnd) ZemSkipAnaphora(c);
  ZemTimeRange off;
  if (ZemParseAnchorOffset(c, r, c.dayWord, &off)) {
    *offsetAnchor = r;
    *offsetSet = true;
    r = off;
  }
  e.anchored = true;
  e.base = r;
  std::vector<ZemTimeRange> segs;
  if (ZemSplitDaysByPeriod(c, r, segs)) e.ranges = segs;
  else e.ranges = {r};
  ZemTimeRange& first = e.ranges.front();
  if (first.hasStart && first.hasEnd) {
    ZemTimeRange before = first;
    ZemWidenApproximate(c, &first);
    // The approximation is read once and widens the first range; its shifts of start and end are
    // then added to the other days. If the first start moves 30 minutes earlier, ds is -30 minutes
    // for the rest.
    int64_t ds = ZemDateTimeDiff(first.start, before.start), de = ZemDateTimeDiff(first.end, before.end);
    for (size_t i = 1; i < e.ranges.size(); ++i) {
      if (e.ranges[i].hasStart) e.ranges[i].start = ZemDateTimeAddTicks(e.ranges[i].start, ds);
      if (e.ranges[i].hasEnd) e.ranges[i].end = ZemDateTimeAddTicks(e.ranges[i].end, de);
    }
  }
}

}  // namespace

const std::span<const ZemTimeRewrite> kZemTimePhraseRewrites(kRewrites);

void ZemReplaceUnattachedWord(std::wstring& s, const wchar_t* word, const wchar_t* replacement) {
  size_t n = ZemLen(word), m = ZemLen(replacement), p = 0;
  while ((p = s.find(word, p, n)) != std::wstring::npos) {
    if (p > 0 && (IsNumeralish(s[p - 1]) || std::wcschr(kUnitChars, s[p - 1]))) {
      p += n;
      continue;
    }
    s.replace(p, n, replacement);
    p += m;
  }
}

std::wstring ZemRewriteTimePhrase(const std::wstring& text) {
  std::wstring s = text;
  for (const wchar_t* w : {L"迄今为止", L"至今为止", L"直到现在", L"迄今", L"至今"})
    if (ZemEquals(s, w, true)) {
      s = L"目前为止";
      break;
    }
  // 满三年 becomes 三年. At most four are removed, and the loop stops at the first 满 without a numeral
  // behind it, even if a later one has it.
  for (int i = 0; i < 4; ++i) {
    size_t p = s.find(L'满');
    if (p == std::wstring::npos || p + 1 >= s.size() || !IsNumeralish(s[p + 1])) break;
    s.erase(p, 1);
  }
  // Each row works on the result of the rows above. 昨晚上 comes before 昨晚, or it would turn into 昨天
  // 晚上上, and 去年年底前 before 年底前, or it would turn into 去年明年1月1日前.
  for (const ZemTimeRewrite& r : kRewrites) ReplaceAll(s, r.phrase, r.replacement);
  // A leading 当前 is read before 前晚 is replaced: in 当前晚上 the 前晚 is no
  // evening of the day before yesterday.
  if (s == L"当前") s = L"今天";
  else if (s.size() > 2 && ZemStartsWith(s, L"当前") && std::wcschr(L"上下中傍凌夜早晚白的", s[2])) s.replace(0, 2, L"今天");
  ZemReplaceUnattachedWord(s, L"前晚", L"前天 晚上");
  ZemReplaceUnattachedWord(s, L"后晚", L"后天 晚上");
  return s;
}

std::wstring ZemNormalizeTimePhrase(const std::wstring& text) {
  auto& memo = PhraseMemo();
  // The result depends on the text alone, so entries do not go stale. The map is emptied in one go
  // once it holds more than 16384 phrases.
  if (memo.size() > 16384) memo.clear();
  auto it = memo.find(text);
  if (it != memo.end()) return it->second;
  std::wstring r = ZemRewriteTimePhrase(text);
  memo[text] = r;
  return r;
}

size_t ZemTimePhraseMemoSize() { return PhraseMemo().size(); }

// The codes are modes of the result stage: 1 later than the range, 2 from its start, 3 before its
// start, 4 up to its end. = gives 0, the same as no comparator, so the caller checks whether the
// cursor moved.
int ZemParseTimeComparator(ZemTimeCursor& c) {
  static const Coded kComparators[] = {
      {L">=", 2}, {L"≥", 2},  {L"≧", 2},  {L"<=", 4},  {L"≤", 4},  {L"≦", 4},  {L">", 1}, {L"＞", 1},
      {L"<", 3},  {L"＜", 3}, {L"=", 0},  {L"＝", 0},  {L"不早于", 2}, {L"不小于", 2}, {L"不低于", 2},
      {L"不少于", 2}, {L"不晚于", 4}, {L"不大于", 4}, {L"不超过", 4}, {L"不高于", 4}, {L"早于", 3}, {L"小于", 3},
      {L"低于", 3}, {L"晚于", 1}, {L"大于", 1}, {L"高于", 1}, {L"迟于", 1}};
  return ReadCoded(c, kComparators);
}

// 1 adds another range to the list, 2 spans from left to right. The English words include their
// trailing space, so "to " does not match the beginning of "today".
int ZemParseTimeConnector(ZemTimeCursor& c) {
  static const Coded kConnectors[] = {
      {L"以及", 1}, {L"或者", 1}, {L"或是", 1}, {L"还是", 1}, {L"或", 1}, {L"和", 1}, {L"与", 1}, {L"及", 1},
      {L"跟", 1},   {L"、", 1},   {L"到", 2},   {L"至", 2},   {L"~", 2},  {L"～", 2}, {L"—", 2},  {L"-", 2},
      {L"and ", 1}, {L"or ", 1},  {L"to ", 2},  {L"until ", 2}, {L"through ", 2}};
  return ReadCoded(c, kConnectors);
}

// 1 to 5 are result modes, 6 stretches the range to now, and 7 is read and dropped. 迄今为止 stands
// above 迄今 so that 为止 is not left over.
int ZemParseTimeSuffix(ZemTimeCursor& c) {
  static const Coded kValueSuffixes[] = {
      {L"为止", 4}, {L"截止", 4}, {L"至今", 6}, {L"到现在", 6}, {L"到今天", 6}, {L"迄今为止", 6}, {L"迄今", 6},
      {L"以前", 3}, {L"之前", 3}, {L"以来", 2}, {L"开始", 2}, {L"起", 2}, {L"之后", 1}, {L"以后", 1},
      {L"以内", 5}, {L"之内", 5}, {L"以里", 5}, {L"内", 5}, {L"前", 3}, {L"后", 1}, {L"之间", 7}, {L"期间", 7},
      {L"中间", 7}, {L"里", 7}, {L"中", 7}, {L"那一天", 7}, {L"那天", 7}, {L"当天", 7}, {L"当日", 7},
      {L"左右", 7}, {L"大约", 7}, {L"大概", 7}, {L"前后", 7}, {L"约", 7}, {L"上下", 7}, {L"多", 7},
      {L"差不多", 7}, {L"将近", 7}};
  return ReadCoded(c, kValueSuffixes);
}

// The start is included and the end is not, so neighbouring days do not overlap: a full day reads
// as >= its midnight and < the next. A range without bounds gives an empty string.
std::string ZemRangeToSql(const char* column, const ZemTimeRange& r) {
  std::string c = column ? column : "";
  std::string out;
  if (r.hasStart) out = c + " >= " + ZemFormatSqlTime(r.start);
  if (r.hasStart && r.hasEnd) out += " AND ";
  if (r.hasEnd) out += c + " < " + ZemFormatSqlTime(r.end);
  return out;
}

std::string ZemCompileTimeValue(const char* column, const std::wstring& value) {
  if (!column || value.empty()) return std::string();
  std::wstring t = ZemStripSentenceTail(
      ZemStripHedgePrefix(ZemStripRequestPrefix(ZemStripEmphasisPrefix(value)), &kZemTimeLeadIns));
  t = ZemNormalizeTimePhrase(t);
  bool upTo = false;
  // Runs until a pass leaves the length alone, since removing one lead can bring up another. A
  // lead with nothing behind it stays. The starting value differs from the size to force a first
  // pass.
  for (size_t before = t.size() + 1; before != t.size();) {
    before = t.size();
    for (const wchar_t* w : {L"截止到", L"截止至", L"截至", L"截止"}) {
      size_t n = ZemLen(w);
      if (t.size() > n && ZemStartsWith(t, w, true)) {
        t = ZemNormalizeText(t.substr(n));
        upTo = true;
      }
    }
    if (t.size() > 1 && (t[0] == L'到' || t[0] == L'至')) {
      t = ZemNormalizeText(t.substr(1));
      upTo = true;
    }
  }
  if (t.empty()) return std::string();

  ZemTimeCursor c = ZemTimeCursor::Over(t);
  c.SkipFillers();
  uint64_t beforeCmp = c.pos;
  int cmp = ZemParseTimeComparator(c);
  bool hasCmp = c.pos != beforeCmp;
  c.SkipFillers();
  std::vector<ZemTimeRange> ranges;
  bool offsetSet = false;
  ZemTimeRange offsetAnchor;
  ZemTimeRange r;
  const ZemDateTime today = ZemToday();
  // Dormancy goes first, or the span reader could take 三年 from 三年没动过 and leave the rest. A time of
  // day without a date comes last and is put on today.
  if (ZemParseDormancy(c, &r) || ZemParseRelativeSpan(c, &r)) {
    ranges = {r};
  } else if (ZemParseAnchor(c, &r)) {
    Element e;
    AnchorProcedure(c, r, e, &offsetSet, &offsetAnchor);
    ranges = e.ranges;
  } else {
    ZemTimeRange day = Day(today);
    std::vector<ZemTimeRange> segs;
    if (ZemSplitDaysByPeriod(c, day, segs)) ranges = segs;
    else if (ZemParseTimeOfDay(c, &day)) ranges = {day};
    else return std::string();
  }
  for (int connectors = 0; connectors < 8; ++connectors) {
    // If no element can be read after the connector, the cursor returns here, so a word such as
    // 到现在 can still be taken as a suffix.
    uint64_t mark = c.pos;
    c.SkipFillers();
    int kind = ZemParseTimeConnector(c);
    if (!kind) {
      c.pos = mark;
      break;
    }
    c.SkipFillers();
    Element e;
    if (offsetSet && ZemParseAnchorOffset(c, offsetAnchor, false, &r)) {
      e.ranges = {r};
      e.base = r;
    } else if (ZemParseRelativeSpan(c, &r)) {
      e.ranges = {r};
      e.base = r;
    } else if (ZemParseAnchor(c, &r)) {
      AnchorProcedure(c, r, e, &offsetSet, &offsetAnchor);
      if (kind == 2 && c.yearImplied && e.ranges.size() == 1 && e.ranges[0].hasStart && e.ranges[0].hasEnd) {
        ZemTimeRange hull = HullOf(ranges);
        ZemTimeRange& x = e.ranges[0];
        // Two months without years can cross New Year. For 12月到1月 diff is (1 - 12 + 12) % 12 = 1,
        // so a January that lies before the December moves on a year. 11月到1月 gives 2 and moves as
        // well; a gap of 3 or more is left alone.
        int diff = (x.start.month - hull.start.month + 12) % 12;
        if (hull.hasStart && !Later(x.end, hull.start) && x.start.month < hull.start.month && (diff == 1 || diff == 2)) {
          x.start = ZemAddMonths(x.start, 12);
          x.end = ZemAddMonths(x.end, 12);
          e.base = x;
          c.yearImplied = 0;
        }
      }
    } else {
      const ZemTimeRange& last = ranges.back();
      // A bare time takes the date on which the previous range starts: in 昨天三点到五点, 五点 falls on
      // yesterday.
      ZemTimeRange day = Day(last.hasStart ? last.start : today);
      if (!ZemParseTimeOfDay(c, &day)) {
        c.pos = mark;
        break;
      }
      e.ranges = {day};
      e.base = day;
    }
    if (kind == 1) {
      ranges.insert(ranges.end(), e.ranges.begin(), e.ranges.end());
      continue;
    }
    ZemTimeRange left = HullOf(ranges);
    ZemTimeRange right = HullOf(e.ranges);
    bool skipToDaily = false;
    // A bare day number that does not start after the left side goes to the next month: with the
    // left side on the 28th and 3日 read in the same month, 3日 moves on one month. Without a left
    // start there is nothing to compare, and the order check is skipped.
    if (c.bareDay && e.anchored) {
      if (!left.hasStart) {
        skipToDaily = true;
      } else if (e.ranges.size() == 1 && e.ranges[0].hasStart && e.ranges[0].hasEnd &&
                 !Later(e.ranges[0].start, left.start)) {
        e.ranges[0].start = ZemAddMonths(e.ranges[0].start, 1);
        e.ranges[0].end = ZemAddMonths(e.ranges[0].end, 1);
        right = e.base = e.ranges[0];
      }
    }
    // A span that would run backwards is given up together with its connector, and the unread text
    // then fails the AtEnd check unless a later reader takes it.
    if (!skipToDaily && left.hasStart && right.hasEnd && !Later(right.end, left.start)) {
      c.pos = mark;
      break;
    }
    if (e.anchored && e.ranges.size() == 1 && e.base.hasStart && e.base.hasEnd &&
        ZemDateTimeDiff(e.base.end, e.base.start) == kZemTicksDay &&
        !(e.ranges[0].start == e.base.start && e.ranges[0].end == e.base.end)) {
      // 周一到周五早上 means five mornings: a and b are the morning's offsets from Friday's midnight,
      // repeated on each day of the joined span. If the left side starts inside a day, as in
      // 昨天早上到今天晚上, no segments come back and the plain join below applies.
      int64_t a = ZemDateTimeDiff(e.ranges[0].start, e.base.start), b = ZemDateTimeDiff(e.ranges[0].end, e.base.start);
      std::vector<ZemTimeRange> segs;
      ZemDailySegments(ZemRangeHull(left, e.base), a, b, segs);
      if (!segs.empty()) {
        ranges = segs;
        continue;
      }
    }
    ZemTimeRange joined;
    joined.hasStart = left.hasStart && right.hasStart;
    joined.hasEnd = left.hasEnd && right.hasEnd;
    joined.start = Later(right.start, left.start) ? left.start : right.start;
    joined.end = Later(right.end, left.end) ? right.end : left.end;
    ranges = {joined};
  }

  // The result stage.
  ZemMergeRanges(ranges);
  if (ranges.empty()) return std::string();
  ZemTimeRange hull = ranges.size() == 1 ? ranges[0] : HullOf(ranges);
  int mode = cmp;
  if (!hasCmp) {
    uint64_t mark = c.pos;
    c.SkipFillers();
    int suffix = ZemParseTimeSuffix(c);
    if (!suffix) c.pos = mark;
    // 截至昨天 without a suffix means up to the end of yesterday, written as < today's midnight. A
    // suffix overrides the lead, and 6 replaces the end by the present time.
    if (upTo && !suffix) {
      mode = 4;
    } else if (suffix == 6) {
      hull.end = ZemLocalNow();
      hull.hasEnd = true;
      ranges = {hull};
      mode = 0;
    } else {
      mode = suffix == 7 ? 0 : suffix;
    }
  }
  // A verb that contradicts the column, such as 修改过 on CreateTime, makes the value fail.
  if (ZemParseVerbTail(c, ColumnClass(column)) < 0) return std::string();
  c.SkipFillers();
  if (!c.AtEnd()) return std::string();
  for (const ZemTimeRange& x : ranges)
    if ((x.hasStart && !ValidBound(x.start)) || (x.hasEnd && !ValidBound(x.end))) return std::string();
  if (mode >= 1 && mode <= 5) {
    // These modes look at the outer bounds, so a list such as 周一和周三 collapses to its hull. 以内 with
    // an open side falls back to mode 2, from the start.
    ranges = {hull};
    if (mode == 5 && (!hull.hasStart || !hull.hasEnd)) mode = 2;
  }
  if (mode != 3 && mode != 4) {
    ZemDateTime now = ZemLocalNow();
    // Before or up to a future point still covers the past, so modes 3 and 4 skip this test. Other
    // modes fail when each range starts after now; today passes, because its midnight is not later
    // than now.
    bool allFuture = true;
    for (const ZemTimeRange& x : ranges)
      if (!x.hasStart || !Later(x.start, now)) allFuture = false;
    if (allFuture) {
      t_future = true;
      return std::string();
    }
  }
  const std::string col = column;
  std::string cond;
  switch (mode) {
    case 1:
      // 昨天之后 normally starts where yesterday ends. afterFromStart makes "after" count from the
      // start of the range instead.
      if (hull.afterFromStart && hull.hasStart) cond = col + " >= " + ZemFormatSqlTime(hull.start);
      else if (hull.hasEnd) cond = col + " >= " + ZemFormatSqlTime(hull.end);
      break;
    case 2:
      if (hull.hasStart) cond = col + " >= " + ZemFormatSqlTime(hull.start);
      break;
    case 3:
      if (hull.hasStart) cond = col + " < " + ZemFormatSqlTime(hull.start);
      else if (hull.hasEnd) cond = col + " < " + ZemFormatSqlTime(hull.end);
      break;
    case 4:
      if (hull.hasEnd) cond = col + " < " + ZemFormatSqlTime(hull.end);
      break;
    default:
      if (ranges.size() == 1) {
        cond = ZemRangeToSql(column, ranges[0]);
      } else {
        cond = "(";
        for (size_t i = 0; i < ranges.size(); ++i) {
          std::string part = ZemRangeToSql(column, ranges[i]);
          // An unbounded part would leave empty brackets in the OR, so the entire value is
          // refused.
          if (part.empty()) return std::string();
          if (i) cond += " OR ";
          cond += "(" + part + ")";
        }
        cond += ")";
      }
  }
  if (cond.empty()) return std::string();
  return kZemSqlPrefix + cond;
}

std::string ZemTimeValueSql(const char* column, const std::wstring& value) {
  if (!column || value.empty()) return std::string();
  std::wstring s = ZemStripSentenceTail(value);
  // Only a value that ends in a kind word has a kind tail; the scan below
  // is then the same, and long values stay linear.
  size_t at = std::wstring::npos;
  int kind = 0;
  bool endsWithKind = false;
  for (const wchar_t* w : {L"子文件夹", L"子目录", L"文件夹", L"资料夹", L"目录", L"文件", L"资料", L"东西"})
    if (ZemEndsWith(s, w)) endsWithKind = true;
  if (endsWithKind) {
    // The first position from which the text reads as kind words gives the longest kind tail; the
    // part in front of it is the time.
    for (size_t i = 0; i < s.size(); ++i) {
      int k = 0;
      if (ZemParseKindWords(s.substr(i), &k)) {
        at = i;
        kind = k;
        break;
      }
    }
  }
  if (at == std::wstring::npos) return ZemCompileTimeValue(column, value);
  // A kind word with no time in front filters by kind alone; for -1 there is no kind to filter, so
  // 1=1 matches all rows.
  if (at == 0)
    return std::string(kZemSqlPrefix) + (kind == -1 ? "1=1" : "IsDir = " + std::to_string(kind));
  std::string r = ZemCompileTimeValue(column, ZemNormalizeText(s.substr(0, at)));
  // When the time part is not understood, the result stays empty instead of falling back to the
  // kind alone.
  if (r.empty() || kind == -1) return r;
  return r + " AND IsDir = " + std::to_string(kind);
}

namespace {

// The memo tags of time answers and of their future flags: they change with
// the local minute and are reused within one minute of the program clock
// (the zone offset does not change inside a minute).
struct MinuteTags {
  int64_t minute = INT64_MIN;
  char time[32] = {};  // plain characters: nothing to destroy at thread exit
  char future[32] = {};
};
const MinuteTags& Tags() {
  thread_local MinuteTags tags;
  int64_t minute = ZemNowUnixMs() / 60000;
  if (minute != tags.minute) {
    ZemDateTime now = ZemLocalNow();
    // The number has to be distinct, not a real date. month * 31 + day runs from 32 to 403 and the
    // next year begins at 400 + 32 = 432, so different dates cannot share a value.
    int64_t local = ((int64_t(now.year) * 400 + now.month * 31 + now.day) * 24 + now.hour) * 60 + now.minute;
    std::snprintf(tags.time, sizeof tags.time, "%lldtime/", static_cast<long long>(local));
    std::snprintf(tags.future, sizeof tags.future, "%lldfuture/", static_cast<long long>(local));
    tags.minute = minute;
  }
  return tags;
}

}  // namespace

std::string& ZemTimeValueToSql(std::string& out, const char* column, const std::wstring& value) {
  char tag[sizeof MinuteTags::time];  // the minute the answer is made in
  // The copy keeps lookup and store on one key, whatever happens to the thread's tags in between.
  std::memcpy(tag, Tags().time, sizeof tag);
  if (ZemParseCacheGet(tag, column, value, out)) return out;
  t_future = false;
  out = ZemTimeValueSql(column, value);
  ZemParseCachePut(tag, column, value, out);
  return out;
}

// Has its own cache entries, because an answer taken from the SQL cache skips the compile and
// leaves t_future untouched.
bool ZemTimeValueIsFuture(const char* column, const std::wstring& value) {
  if (!column || value.empty()) return false;
  char tag[sizeof MinuteTags::future];
  std::memcpy(tag, Tags().future, sizeof tag);
  std::string kept;
  if (ZemParseCacheGet(tag, column, value, kept)) return kept == "1";
  t_future = false;
  ZemTimeValueSql(column, value);
  const bool future = t_future;
  ZemParseCachePut(tag, column, value, future ? "1" : "0");
  return future;
}

/*
 * Compiles whole time phrases into SQL conditions and compares the text exactly, with the clock
 * pinned to Thursday 12 March 2026, 10:30. A phrase is first rewritten into plainer wording, then
 * turned into half-open ranges on the given column; an empty string means it was refused. Further
 * tests cover phrases in the future, the caches and their growth, and long, broken or random
 * input. For random input the tests check the shape of the result and not its meaning.
 */
#include "app/plainspeech/time_value.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

using TimeValue = ZemPinnedClock;

// Builds the expected condition from times written to the minute. A null end drops its comparison
// and the AND with it.
std::string Range(const char* col, const char* from, const char* to) {
  std::string c = col;
  std::string s;
  if (from) s = c + " >= '" + from + ":00'";
  if (from && to) s += " AND ";
  if (to) s += c + " < '" + to + ":00'";
  return P + s;
}

TEST_F(TimeValue, Normalisation) {
  EXPECT_EQ(kZemTimePhraseRewrites.size(), 156u);
  EXPECT_EQ(ZemRewriteTimePhrase(L"昨晚"), L"昨天 晚上");
  // 周三晚 and 周三晚上 must come out the same, so the short form may not be expanded inside the long
  // one.
  EXPECT_EQ(ZemRewriteTimePhrase(L"周三晚"), L"周三 晚上");
  EXPECT_EQ(ZemRewriteTimePhrase(L"周三晚上"), L"周三 晚上");
  // 满 is dropped before a number, but 满意 is a word of its own and stays.
  EXPECT_EQ(ZemRewriteTimePhrase(L"满3年"), L"3年");
  EXPECT_EQ(ZemRewriteTimePhrase(L"满意"), L"满意");
  // Here 前 belongs to 3天前, so 前晚 must not be cut out of it and turned into 前天 晚上.
  EXPECT_EQ(ZemRewriteTimePhrase(L"3天前晚"), L"3天前晚");
  EXPECT_EQ(ZemRewriteTimePhrase(L"前晚"), L"前天 晚上");
  EXPECT_EQ(ZemRewriteTimePhrase(L"当前"), L"今天");
  EXPECT_EQ(ZemRewriteTimePhrase(L"当前晚上"), L"今天晚上");
  EXPECT_EQ(ZemRewriteTimePhrase(L"当前时间"), L"当前时间");
  EXPECT_EQ(ZemRewriteTimePhrase(L"至今"), L"目前为止");
  EXPECT_EQ(ZemRewriteTimePhrase(L"刚才"), L"最近10分钟");
}

TEST_F(TimeValue, SqlTable) {
  // Days that touch are merged, so 昨天和今天 is one range; days with a gap are joined by OR in date
  // order, whatever order they were spoken in. 3月15日前 stops before the 15th, while 截至3月15日
  // includes it. 以后 after a date starts the next day, but after a clock time it starts at that
  // time, so 昨天下午三点以后 begins at 15:00.
  struct Case {
    std::wstring value;
    // Empty for a reversed range, an impossible date, a span wholly in the future or a verb that
    // does not fit the column. 明天以前 does compile, because its open start reaches into the past.
    std::string sql;
  } cases[] = {
      {L"昨天", Range("ModTime", "2026-03-11 00:00", "2026-03-12 00:00")},
      {L"=昨天", Range("ModTime", "2026-03-11 00:00", "2026-03-12 00:00")},
      {L"去年", Range("ModTime", "2025-01-01 00:00", "2026-01-01 00:00")},
      {L"最近3天", Range("ModTime", "2026-03-09 00:00", nullptr)},
      {L"刚才", Range("ModTime", "2026-03-12 10:20", nullptr)},
      {L"今天和前天", P + "((ModTime >= '2026-03-10 00:00:00' AND ModTime < '2026-03-11 00:00:00') OR "
                         "(ModTime >= '2026-03-12 00:00:00' AND ModTime < '2026-03-13 00:00:00'))"},
      {L"昨天和今天", Range("ModTime", "2026-03-11 00:00", "2026-03-13 00:00")},
      {L"3月15日前", P + "ModTime < '2026-03-15 00:00:00'"},
      {L"截至3月15日", P + "ModTime < '2026-03-16 00:00:00'"},
      {L"3月1日以后", P + "ModTime >= '2026-03-02 00:00:00'"},
      {L"昨天下午三点以后", P + "ModTime >= '2026-03-11 15:00:00'"},
      {L">=2026-01-01", P + "ModTime >= '2026-01-01 00:00:00'"},
      {L"三年没动过的", P + "ModTime < '2023-03-12 00:00:00'"},
      {L"2026年迄今为止", Range("ModTime", "2026-01-01 00:00", "2026-03-12 10:30")},
      {L"去年12月31日到1月2日", Range("ModTime", "2025-12-31 00:00", "2026-01-03 00:00")},
      {L"1月31日到2日", Range("ModTime", "2026-01-31 00:00", "2026-02-03 00:00")},
      {L"3月1日到3月15日", Range("ModTime", "2026-03-01 00:00", "2026-03-16 00:00")},
      {L"明天以前", P + "ModTime < '2026-03-13 00:00:00'"},
      {L"上午9点到下午5点", Range("ModTime", "2026-03-12 09:00", "2026-03-12 18:00")},
      {L"文件", P + "IsDir = 0"},
      {L"文件夹", P + "IsDir = 1"},
      {L"目录", P + "IsDir = 1"},
      {L"3月15日到3月1日", ""},
      {L"2026-13-01", ""},
      {L"修改时间", ""},
      {L"明天", ""},
      {L"最近999999年", ""},
      {L"第54周", ""},
      {L"昨天打开的", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemTimeValueSql("ModTime", c.value), c.sql) << U8(c.value);
  std::wstring days;
  // Ten dates joined by 和 are refused as a whole, although each of them is a real date.
  for (int i = 1; i <= 10; ++i) days += (i > 1 ? L"和" : L"") + std::to_wstring(i) + L"日";
  EXPECT_EQ(ZemTimeValueSql("ModTime", days), "");
  // A period after a range of days is repeated on each one: 6:00 to 9:00 five times, not one
  // stretch from Monday morning to Friday morning. Friday is still ahead, but that does not refuse
  // the phrase.
  std::string five = ZemTimeValueSql("ModTime", L"周一到周五早上");
  EXPECT_EQ(five, P + "((ModTime >= '2026-03-09 06:00:00' AND ModTime < '2026-03-09 09:00:00') OR "
                      "(ModTime >= '2026-03-10 06:00:00' AND ModTime < '2026-03-10 09:00:00') OR "
                      "(ModTime >= '2026-03-11 06:00:00' AND ModTime < '2026-03-11 09:00:00') OR "
                      "(ModTime >= '2026-03-12 06:00:00' AND ModTime < '2026-03-12 09:00:00') OR "
                      "(ModTime >= '2026-03-13 06:00:00' AND ModTime < '2026-03-13 09:00:00'))");
  // 昨晚 ends at midnight, and the noun adds a test on IsDir after the time condition.
  EXPECT_EQ(ZemTimeValueSql("CreateTime", L"昨晚下载的文件夹"),
            P + "CreateTime >= '2026-03-11 18:00:00' AND CreateTime < '2026-03-12 00:00:00' AND IsDir = 1");
  // The column name is matched without regard to case here, and goes into the SQL as it was
  // passed.
  EXPECT_EQ(ZemTimeValueSql("modtime", L"昨天"), Range("modtime", "2026-03-11 00:00", "2026-03-12 00:00"));
  EXPECT_EQ(ZemTimeValueSql("CreateTime", L"昨天修改的"), Range("CreateTime", "2026-03-11 00:00", "2026-03-12 00:00"));
  EXPECT_EQ(ZemTimeValueSql("AccessTime", L"昨天下载的"), "");
}

TEST_F(TimeValue, FutureAndEntryPoints) {
  EXPECT_TRUE(ZemTimeValueIsFuture("ModTime", L"明天"));
  // Sunday of the current week is 15 March, three days ahead of the pinned Thursday.
  EXPECT_TRUE(ZemTimeValueIsFuture("ModTime", L"周日"));
  EXPECT_TRUE(ZemTimeValueIsFuture("ModTime", L"3月15日以后"));
  EXPECT_FALSE(ZemTimeValueIsFuture("ModTime", L"明天以前"));
  EXPECT_FALSE(ZemTimeValueIsFuture("ModTime", L"昨天"));
  EXPECT_FALSE(ZemTimeValueIsFuture(nullptr, L"明天"));
  EXPECT_FALSE(ZemTimeValueIsFuture("ModTime", L""));
  // Starts non-empty, so that old content handed back in place of an empty result would show.
  std::string out = "x";
  EXPECT_EQ(ZemTimeValueToSql(out, nullptr, L"昨天"), "");
  std::thread([] {
    std::string o;
    ZemTimeValueToSql(o, "ModTime", L"今天");
    EXPECT_TRUE(ZemParseCacheGet("1167127830time/", "ModTime", L"今天", o));
    size_t n = ZemParseCacheSize();
    ZemTimeValueToSql(o, "ModTime", L"今天");
    EXPECT_EQ(ZemParseCacheSize(), n);
    // The same phrase a minute later takes a new cache entry. Its meaning depends on the clock,
    // and a result kept too long would give 今天 the wrong date after midnight.
    g_pinnedNow += 60000;
    ZemTimeValueToSql(o, "ModTime", L"今天");
    EXPECT_EQ(ZemParseCacheSize(), n + 1);
  }).join();
}

TEST_F(TimeValue, HostileValues) {
  // The length is passed for the second string because it begins with a null character and would
  // otherwise be empty. The third is half of a surrogate pair, which is not valid text by itself.
  std::vector<std::wstring> bad = {std::wstring(100000, L'天'), std::wstring(L"\0\x01\x02", 3),
                                   std::wstring(1, wchar_t(0xD800)), L"999999999年", L"二十亿年前"};
  std::wstring triggers;
  // 刚才 grows from two characters to the six of 最近10分钟, so rewriting all of them would triple the
  // text to 60000 characters.
  for (int i = 0; i < 10000; ++i) triggers += L"刚才";
  bad.push_back(triggers);
  for (const std::wstring& v : bad) {
    std::string s = ZemTimeValueSql("ModTime", v);
    // rfind with position 0 looks at the start alone, so this asks whether the SQL begins with P.
    EXPECT_TRUE(s.empty() || s.rfind(P, 0) == 0);
  }
  // A fixed seed gives the same phrases in each run, so a failure can be repeated.
  std::mt19937 rng(12);
  const std::vector<std::wstring> parts = {L"昨天", L"今天", L"下午", L"三点", L"到", L"和", L"以后", L"前",
                                           L"3", L"天", L"月", L"年", L"周", L"最近", L"春节", L"左右", L"的", L"文件"};
  for (int i = 0; i < 5000; ++i) {
    std::wstring v;
    for (int k = 0, n = 1 + int(rng() % 5); k < n; ++k) v += parts[rng() % parts.size()];
    std::string s = ZemTimeValueSql("ModTime", v);
    ASSERT_TRUE(s.empty() || s.rfind(P, 0) == 0) << U8(v);
  }
}

}  // namespace

#include "app/plainspeech/time_dates.h"
#include "app/plainspeech/time_days.h"
#include "app/plainspeech/time_holidays.h"
#include "app/plainspeech/time_readers.h"

namespace {

// The words are taken from the tables themselves, so a new row in one of them joins the mixes
// without a change here.
TEST_F(TimeValue, EveryTableWordAndRandomMixes) {
  std::vector<std::wstring> words;
  for (const ZemTimeRewrite& r : kZemTimePhraseRewrites) words.push_back(r.phrase);
  for (const ZemDayOffsetWord& w : kZemDayOffsetWords) words.push_back(w.word);
  for (const ZemDayPeriod& p : kZemDayPeriods) words.push_back(p.phrase);
  for (const ZemTimeVerb& v : kZemTimeVerbs) words.push_back(v.verb);
  for (const ZemFixedHoliday& h : kZemHolidaysFixed) words.push_back(h.name);
  for (const ZemLunarHoliday& h : kZemHolidaysLunar) words.push_back(h.name);
  for (const ZemSeasonWord& s : kZemSeasonWords) words.push_back(s.word);
  for (const wchar_t* w : {L"3", L"15", L"2026", L"到", L"和", L"以后", L"前", L"年", L"月", L"日", L"点", L"-", L":"})
    words.push_back(w);
  std::wstring joined;
  // One value holding all the words at once, run together without separators.
  for (const std::wstring& w : words) joined += w;
  std::string s = ZemTimeValueSql("ModTime", joined);
  EXPECT_TRUE(s.empty() || s.rfind(P, 0) == 0);
  std::mt19937 rng(21);
  for (int i = 0; i < 100000; ++i) {
    std::wstring v;
    for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k) v += words[rng() % words.size()];
    std::string cold = ZemTimeValueSql("ModTime", v);
    ASSERT_TRUE(cold.empty() || cold.rfind(P, 0) == 0) << U8(v);
    // Each date in the SQL is quoted on both sides, so an odd count would mean a literal left
    // open.
    size_t quotes = 0;
    for (char ch : cold) quotes += ch == '\'';
    ASSERT_EQ(quotes % 2, 0u) << cold;
  }
}

TEST_F(TimeValue, PhraseMemoIsBounded) {
  // The exact counts need a memo that starts empty, which a new thread provides; other tests fill
  // the memo of their own thread.
  std::thread([] {
    // The numbers 0 to 16384 are 16385 different phrases, and all are kept. The next new phrase
    // finds the memo over its limit, so it is emptied first and then holds that phrase alone,
    // which is why the size drops to 1.
    for (int i = 0; i < 16385; ++i) ZemNormalizeTimePhrase(std::to_wstring(i));
    EXPECT_EQ(ZemTimePhraseMemoSize(), 16385u);
    EXPECT_EQ(ZemNormalizeTimePhrase(L"昨晚"), L"昨天 晚上");
    EXPECT_EQ(ZemTimePhraseMemoSize(), 1u);
  }).join();
}

}  // namespace

// Tests of the time kit: precise sleeps, the stopwatch, OLE dates and date
// texts. Timing margins are loose: Wine's timers are coarse and the machine
// is shared.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/foundation/time/timers.h"

namespace zem {
namespace {

// The pointer must stay the same on one thread and differ on another.
TEST(Timers, ThreadTimerIsPerThreadAndKept) {
  void* mine = ThreadHighResTimer();
  EXPECT_EQ(ThreadHighResTimer(), mine);
  void* other = nullptr;
  std::thread([&] { other = ThreadHighResTimer(); }).join();
  // Null is accepted here: both threads could then hold null, and the inequality would fail.
  if (mine) {
    EXPECT_NE(other, mine);
  }
}

TEST(Timers, SleepPreciseWaitsRoughlyTheTime) {
  const int64_t t0 = PerformanceStampNs();
  SleepPrecise(0);
  SleepPrecise(-5);
  // The bound covers both calls, the zero and the negative wait.
  EXPECT_LT(ElapsedMsSince(t0), 50);  // returned at once

  const int64_t t1 = PerformanceStampNs();
  SleepPrecise(20.0);
  const int64_t waited = ElapsedMsSince(t1);
  // The lower bound sits under the 20 ms asked for, so a slightly early wake passes.
  EXPECT_GE(waited, 15);
  EXPECT_LT(waited, 1000);
  SleepPrecise(0.5);  // must return
}

TEST(Timers, ElapsedTruncatesTowardZero) {
  const int64_t now = PerformanceStampNs();
  // 1999999 ns is one short of 2 ms, so truncation gives 1 at once and later reads can only give
  // more.
  EXPECT_EQ(ElapsedMsSince(now - 1999999) >= 1, true);
  EXPECT_LT(ElapsedMsSince(now - 1999999), 100);
  // A stamp one hour ahead must give a negative count, not a huge unsigned one.
  EXPECT_EQ(ElapsedMsSince(now + 3600000000000LL) < 0, true);
  EXPECT_GT(PerformanceStampNs(), 0);
}

TEST(Timers, FileTimeToLocalOleDateIsAWholeZoneOffsetFromUtc) {
  // 2024-03-05 07:08:09 UTC as FILETIME; its UTC OLE date is 45356 + 07:08:09.
  const int64_t ft = 133540960890000000LL;
  const double utc = 45356.0 + (7 * 3600 + 8 * 60 + 9) / 86400.0;
  const double local = FileTimeToOleDateLocal(ft);
  const double offsetMinutes = (local - utc) * 1440.0;
  // The machine's zone is unknown, so only the size of the offset and its quarter-hour step are
  // checked.
  EXPECT_LE(std::fabs(offsetMinutes), 14 * 60 + 1);
  // The added 0.01 keeps rounding from wrapping: 479.9999 becomes 480.0099, which leaves 0.0099
  // and not 14.9999.
  EXPECT_NEAR(std::fmod(std::fabs(offsetMinutes) + 0.01, 15.0), 0.01, 0.02);
  EXPECT_EQ(FileTimeToLocalOleDate(ft), local);
}

TEST(DateText, Table) {
  struct Case {
    double date;
    const wchar_t* templ;
    const wchar_t* want;
  };
  const double kDate = 45356.0 + (7 * 3600 + 8 * 60 + 9) / 86400.0;  // 2024-03-05 07:08:09
  // 45293 is 2024-01-02. An unknown placeholder vanishes, blanks inside the braces are ignored,
  // and dates out of range are clamped.
  const Case cases[] = {
      {-1.0, L"{年}", L""},
      {kDate, L"{年}-{月}-{日} {时}:{分}:{秒}", L"2024-03-05 07:08:09"},
      {45293.0, L"{年}/{月}", L"2024/01"},
      {45293.0, L"{年}{周}", L"2024"},
      {45293.0, L"no placeholders", L"no placeholders"},
      {45293.0, L"{ 日 }", L"02"},
      {-700000.0, L"{年}-{月}-{日}", L"100-01-01"},
      {3000000.0, L"{年}-{月}-{日}", L"9999-12-31"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTimeText(c.date, c.templ), c.want) << c.templ;
}

TEST(DateText, ZeroMeansNow) {
  const Text year = FormatDateTimeText(0.0, L"{年}");
  ASSERT_EQ(year.size(), 4u);
  EXPECT_GE(std::stoi(year), 2024);
}

}  // namespace
}  // namespace zem

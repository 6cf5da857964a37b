// The time-value compiler reads no time zone but the program clock's: the
// whole table, compiled with the local clock pinned to Thursday 2026-03-12
// 10:30, gives the same SQL under TZ=UTC and TZ=Asia/Shanghai. The test
// app.plainspeech.TimeValueZones.SameSqlInTwoZones (time_zones.cmake) runs
// DumpTable once in each zone and compares the dumps; Wine takes the zone
// from the process's start, so each zone needs a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/plainspeech/time_calendar.h"
#include "app/plainspeech/time_holidays.h"
#include "app/plainspeech/time_readers.h"
#include "app/plainspeech/time_days.h"
#include "app/plainspeech/time_value.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/text.h"
#include "app/base/program_utils.h"

namespace {

std::vector<std::wstring> TableValues() {
  std::vector<std::wstring> values = {
      L"昨天", L"=昨天", L"去年", L"最近3天", L"刚才", L"今天和前天", L"昨天和今天", L"3月15日前", L"截至3月15日",
      L"3月1日以后", L"昨天下午三点以后", L">=2026-01-01", L"三年没动过的", L"2026年迄今为止", L"去年12月31日到1月2日",
      L"1月31日到2日", L"周一到周五早上", L"3月15日到3月1日", L"2026-13-01", L"明天", L"周日", L"3月15日以后",
      L"明天以前", L"文件", L"文件夹", L"昨晚下载的文件夹", L"本周", L"上周", L"大上周", L"下下周末", L"工作日",
      L"上周三", L"下个月", L"下个月15号", L"上个月底", L"月初", L"第2个周三", L"最后一个周五", L"去年底", L"今年初",
      L"年中", L"第三季度", L"上个季度", L"冬天", L"去年冬天", L"春节假期", L"国庆假期", L"中秋节前后三天",
      L"3月15日左右", L"最近", L"前几天", L"3天前", L"2小时前", L"未来3天", L"半年没改过", L"三点", L"15:30",
      L"晚上10点到凌晨2点", L"三点左右", L"全天", L"day before yesterday", L"last night", L"2 hours ago",
      L"next weekend", L"last monday", L"Q3 2025", L"March 15, 2026", L"90年代", L"2026年3月底", L"清明", L"冬至"};
  for (const ZemTimeRewrite& r : kZemTimePhraseRewrites) values.push_back(r.phrase);
  for (const ZemDayPeriod& p : kZemDayPeriods) values.push_back(p.phrase);
  for (const ZemFixedHoliday& h : kZemHolidaysFixed) values.push_back(h.name);
  for (const ZemLunarHoliday& h : kZemHolidaysLunar) values.push_back(h.name);
  return values;
}

// The local hour the program clock reads at the pinned instant, then the
// table under a pin that makes the local clock Thursday 10:30.
std::string CompileTable() {
  g_pinnedNow = kThursdayMs;
  ZemSetClockForTests(ZemPinnedNowForTest);
  const ZemDateTime seen = ZemLocalNow();
  const int64_t offsetMinutes = (int64_t(seen.hour) - 10) * 60 + (int64_t(seen.minute) - 30) +
                                (seen.day == 12 ? 0 : seen.day == 13 ? 24 * 60 : -24 * 60);
  g_pinnedNow = kThursdayMs - offsetMinutes * 60000;
  std::ostringstream out;
  out << "offset " << offsetMinutes << "\n";
  for (const std::wstring& v : TableValues()) out << ZemWStringToUtf8(v) << "\t" << ZemTimeValueSql("ModTime", v) << "\n";
  ZemSetClockForTests(nullptr);
  return out.str();
}

// Run only by the two-zone comparison, which names the dump file.
TEST(TimeValueZones, DumpTable) {
  const char* path = std::getenv("ZEM_TIME_TABLE_DUMP");
  if (!path) GTEST_SKIP() << "run by app.plainspeech.TimeValueZones.SameSqlInTwoZones";
  std::ofstream(path, std::ios::binary) << CompileTable();
}

}  // namespace

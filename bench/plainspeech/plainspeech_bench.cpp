// Times the value parsers on one thread: a cold parse of distinct values
// (memo emptied by using a fresh thread per run), a memo hit, the slowest
// value of 200 characters or fewer, and long values.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/plainspeech/extension.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/count_value.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/sort_value.h"
#include "app/plainspeech/time_holidays.h"
#include "app/plainspeech/time_value.h"

namespace {

using Clock = std::chrono::steady_clock;
// Keeps fractions of a microsecond: 1500 ns becomes 1.5.
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// One row of the report. Both functions take the same values: cold is timed on each value once,
// memo repeatedly on the first one. values must not be empty, since Report reads its first entry
// and draws parts from it.
struct Parser {
  const char* name;
  std::vector<std::wstring> values;
  std::function<void(const std::wstring&)> cold;
  std::function<void(const std::wstring&)> memo;
};

// Joins 1 to 6 randomly chosen parts with nothing between them. The same part may come up twice,
// and the result need not be a meaningful phrase.
std::wstring Generated(std::mt19937& rng, const std::vector<std::wstring>& parts) {
  std::wstring s;
  int n = 1 + int(rng() % 6);
  for (int i = 0; i < n; ++i) s += parts[rng() % parts.size()];
  return s;
}

void Report(Parser& p, std::mt19937& rng) {
  std::vector<std::wstring> values = p.values;
  // A separate copy, because values grows in the loop below while the generated values should be
  // built from the samples alone.
  std::vector<std::wstring> parts = p.values;
  for (int i = 0; i < 2000; ++i) values.push_back(Generated(rng, parts));
  std::vector<double> times;
  double worst = 0;
  std::wstring worstValue;
  // The thread is joined at once, so the vectors and counters captured by reference are never
  // touched by two threads together.
  std::thread([&] {
    for (const std::wstring& v : values) {
      auto t0 = Clock::now();
      p.cold(v);
      // The clock is read before the result is stored, so growth of the times vector is not
      // measured.
      double us = Us(Clock::now() - t0);
      times.push_back(us);
      // Only the slowest figure is limited to 200 characters; longer values still count in the
      // median and p99.
      if (v.size() <= 200 && us > worst) {
        worst = us;
        worstValue = v;
      }
    }
  }).join();
  std::sort(times.begin(), times.end());
  double hit = 0;
  std::thread([&] {
    // This first call is left untimed so that the 10000 calls after it measure repeated use of a
    // value already seen on this thread.
    p.memo(values[0]);
    auto t0 = Clock::now();
    for (int i = 0; i < 10000; ++i) p.memo(values[0]);
    hit = Us(Clock::now() - t0) / 10000;
  }).join();
  // times is sorted by now, so positions give the percentiles. Ten samples plus 2000 generated
  // values make 2010 entries: the median is entry 1005 and p99 is entry 1989. The integer division
  // keeps both indexes inside the vector.
  std::printf("%-10s values %5zu  cold median %8.1f us  p99 %8.1f us  memo hit %6.2f us  slowest %9.1f us (%zu chars)\n",
              p.name, values.size(), times[times.size() / 2], times[times.size() * 99 / 100], hit, worst,
              worstValue.size());
}

}  // namespace

int main() {
  // One generator is shared by the parsers in list order, so inserting or moving a parser changes
  // the values generated for those after it.
  std::mt19937 rng(1);
  // out and terms are captured by reference in the lambdas below, so they have to outlive the
  // parsers list.
  std::string out;
  std::vector<ZemContainsTerm> terms;
  std::vector<Parser> parsers = {
      {"ext",
       {L"jpg", L"jpg png", L"图片", L"不要exe", L"除了jpg其他的都不要", L"视频 不要mp4", L"图片或者文件夹", L"m p 3",
        L"jpg、png不要", L"不要视频 mp3"},
       [&](const std::wstring& v) { ZemCompileExtValue("Ext", v, true); },
       [&](const std::wstring& v) { ZemExtValueToSql(out, "Ext", v, true); }},
      {"size",
       {L"100MB", L"1G到2G", L"1G左右", L"30多MB", L"两三百MB", L"半G", L"比500MB小一点", L"大于1G或小于1M",
        L"不限大小的文件", L"1G以上2G以下"},
       [&](const std::wstring& v) { ZemCompileSizeValue("Size", v); },
       [&](const std::wstring& v) { ZemSizeValueToSql(out, "Size", v); }},
      {"rating",
       {L"高分", L"3颗星", L"3到5", L"扣3分以上5分以下", L"5分左右", L"高分或者低分", L"大于3小于8"},
       [&](const std::wstring& v) { ZemCompileScoreValue("Score", v); },
       [&](const std::wstring& v) { ZemScoreValueToSql(out, "Score", v); }},
      {"depth",
       {L"3", L"第三层", L"深度大于3", L"2到4层", L"大于2到5", L"不超过5层"},
       [&](const std::wstring& v) { ZemCompileDepthValue(v); },
       [&](const std::wstring& v) { ZemDepthValueToSql(out, v); }},
      {"dircount",
       {L"子文件数大于100", L"子树文件数100", L"直接子文件数量超过10", L"文件夹数3到5个"},
       [&](const std::wstring& v) { ZemCompileDirCountValue(v); },
       [&](const std::wstring& v) { ZemDirCountValueToSql(out, v); }},
      {"sort",
       {L"按大小排序", L"sort by size asc", L"从大到小排大小", L"最新的排前面", L"谁最大谁排前面", L"评分最高"},
       [&](const std::wstring& v) {
         std::wstring f;
         bool a;
         ZemParseSortValue({}, v, &f, &a);
       },
       [&](const std::wstring& v) {
         // Sorting uses the same call for both columns, so its memo figure is that function
         // repeated on one value.
         std::wstring f;
         bool a;
         ZemParseSortValue({}, v, &f, &a);
       }},
      {"time",
       {L"昨天", L"去年", L"最近3天", L"今天和前天", L"3月15日前", L"昨天下午三点以后", L"三年没动过的",
        L"周一到周五早上", L"2026年迄今为止", L"去年12月31日到1月2日", L"春节假期", L"晚上10点到凌晨2点"},
       [&](const std::wstring& v) { ZemTimeValueSql("ModTime", v); },
       [&](const std::wstring& v) { ZemTimeValueToSql(out, "ModTime", v); }},
      {"contains",
       {L"PDF", L"至少3个PDF和两三个DOC", L"10个左右的PDF", L"不含PDF和DOC", L"有多少个JPG", L"PDF和DOC的总大小",
        L"3个以上5个以下的PDF"},
       [&](const std::wstring& v) { ZemParseContainsTerms(v, terms); },
       [&](const std::wstring& v) { ZemParseContainsValue(v, terms); }},
  };
  for (Parser& p : parsers) Report(p, rng);

  struct Long {
    const char* name;
    std::wstring value;
  } longs[] = {{"100000 x 'jpg '", L""}, {"100000 x '1'", std::wstring(100000, L'1')},
               {"300 x '很好或' + 高分", L""}};
  // 25000 copies of four characters give a value of 100000 characters.
  for (int i = 0; i < 25000; ++i) longs[0].value += L"jpg ";
  // 300 copies of three characters plus the closing two make 902 characters.
  for (int i = 0; i < 300; ++i) longs[2].value += L"很好或";
  longs[2].value += L"高分";
  for (const Long& l : longs) {
    // Each long value gets its own thread and passes through all four parsers, whether or not it
    // suits them. Each figure is a single call, not a median.
    std::thread([&] {
      auto t0 = Clock::now();
      ZemCompileExtValue("Ext", l.value, true);
      double ext = Us(Clock::now() - t0);
      t0 = Clock::now();
      ZemCompileSizeValue("Size", l.value);
      double size = Us(Clock::now() - t0);
      t0 = Clock::now();
      ZemCompileScoreValue("Score", l.value);
      double score = Us(Clock::now() - t0);
      t0 = Clock::now();
      ZemParseContainsTerms(l.value, terms);
      double contains = Us(Clock::now() - t0);
      std::printf("%-24s ext %10.0f us  size %10.0f us  rating %10.0f us  contains %10.0f us\n", l.name, ext, size,
                  score, contains);
    }).join();
  }
  {
    // The average of 100 calls with the same arguments, made on the main thread.
    auto t0 = Clock::now();
    int month = 0, day = 0;
    for (int i = 0; i < 100; ++i) ZemSolarTermDate(2026, 270.0, &month, &day);
    std::printf("one ZemSolarTermDate %.1f us\n", Us(Clock::now() - t0) / 100);
    // A single character repeated 100000 times, timed over one call.
    std::wstring big(100000, L'天');
    t0 = Clock::now();
    ZemTimeValueSql("ModTime", big);
    std::printf("time value of 100000 characters %.0f us\n", Us(Clock::now() - t0));
  }
  return 0;
}

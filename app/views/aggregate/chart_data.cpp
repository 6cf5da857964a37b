// The pie-chart data of an aggregate result: four metrics, each from the
// first of four sources that gives data (preferring one whose values vary),
// the top ten groups, one budget of member sizes per build, and one log line
// per try in the temporary folder's zem_aggchart.log.
#include <algorithm>
#include <cstdio>

#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/views.h"

namespace {

// Indexed by metric: metric 3, for example, asks the engine for stat 6.
constexpr int32_t kStatOfMetric[kZemChartMetrics] = {1, 2, 3, 6};
const char* const kSourceWord[4] = {"stat", "projection", "slot", "members"};
constexpr int64_t kBudget = 2000000;
constexpr int64_t kLogLimit = 1 << 20;

std::wstring g_logPath;  // empty: the temporary folder's

std::wstring LogPath() {
  if (!g_logPath.empty()) return g_logPath;
  // The wide temporary path: a profile folder with a Chinese name survives.
  wchar_t dir[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, dir);
  // GetTempPathW returns 0 on failure and the needed size when the buffer is too short. Both give
  // an empty path, which AppendLog takes as a reason to write nothing.
  if (n == 0 || n > MAX_PATH) return {};
  return std::wstring(dir) + L"zem_aggchart.log";
}

// Fills the buffer from its end: -42 stores '2', '4', then '-'. Negating in unsigned arithmetic
// also handles the smallest int64_t, whose positive value doesn't fit in int64_t. The do loop
// makes 0 come out as "0".
std::string Digits(int64_t v) {
  char buf[24];
  bool negative = v < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int i = 23;
  buf[i] = 0;
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) buf[--i] = '-';
  return buf + i;
}

std::string Padded(const std::string& s, size_t width) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); }

// State shared by all metrics and sources of one build. The budget only shrinks, and partial stays
// set once a group was skipped.
struct Build {
  zem_result* r = nullptr;
  int32_t n = 0;
  bool statsOffered = false;
  bool oneRowPerGroup = false;
  ZemAggColumn sum, count;
  int64_t budget = kBudget;
  bool partial = false;
};

// Adds up the file sizes of a group's members. A group that is too large for the limit or for what
// is left of the budget counts as 0 and marks the build partial, but a later, smaller one may
// still fit: with 30000 left, 40000 members are skipped and 20000 are summed. A negative id voids
// the whole group's sum without marking it.
int64_t MembersSize(Build& b, int32_t g) {
  int32_t members = E().result_GetSQLGroupMemberCount(b.r, g);
  if (members <= 0) return 0;
  zem_engine* engine = ZemViewsEngineHandle();
  if (!engine || members > 50000 || members > b.budget) {
    b.partial = true;
    return 0;
  }
  b.budget -= members;
  int64_t sum = 0;
  for (int32_t k = 0; k < members; ++k) {
    int32_t id = E().result_GetSQLGroupMemberId(b.r, g, k);
    if (id < 0) return 0;
    sum += E().db_GetFileSize(engine, id);
  }
  return sum;
}

int64_t Cell(zem_result* r, const ZemAggColumn& c, int32_t row) {
  return c.type == 3 ? E().result_GetSQLInt64Value(r, c.column, row) : E().result_GetSQLIntValue(r, c.column, row);
}

// Gives 0 where a source knows nothing of a metric: sources 1 to 3 serve metrics 0 and 2 only, so
// 1 and 3 depend on the stats. Results below 1 also become 0, which keeps negatives from
// cancelling other groups in the total.
int64_t Value(Build& b, int32_t g, int32_t metric, int32_t source) {
  int64_t v = 0;
  switch (source) {
    case 0:
      if (b.statsOffered) v = E().result_GetSQLGroupStat(b.r, g, kStatOfMetric[metric]);
      break;
    case 1:
      // The group number is used as the row number, which holds only when there are as many rows
      // as groups.
      if (!b.oneRowPerGroup) break;
      if (metric == 0 && b.count.column >= 0) v = Cell(b.r, b.count, g);
      if (metric == 2 && b.sum.column >= 0) v = Cell(b.r, b.sum, g);
      break;
    case 2:
      if (metric == 0) v = E().result_GetSQLGroupCountValue(b.r, g);
      if (metric == 2) v = E().result_GetSQLGroupSum(b.r, g);
      break;
    case 3:
      if (metric == 0) v = E().result_GetSQLGroupMemberCount(b.r, g);
      if (metric == 2) v = MembersSize(b, g);
      break;
    default: break;
  }
  return v < 1 ? 0 : v;
}

// Logging is best effort, and failures are dropped silently. Once the file exceeds 1 MiB it is
// emptied and restarted with this line; otherwise the line is appended.
void AppendLog(const std::string& line) {
  std::wstring path = LogPath();
  if (path.empty()) return;
  WIN32_FILE_ATTRIBUTE_DATA info;
  bool fresh = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) &&
               ((static_cast<int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > kLogLimit;
  HANDLE h = CreateFileW(path.c_str(), fresh ? GENERIC_WRITE : FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, fresh ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(h);
}

}  // namespace

void ZemSetAggChartLogPath(const std::wstring& path) { g_logPath = path; }

// Compares names without blanks and in capitals, so "count ( * )" becomes "COUNT(*)". A count must
// start with "COUNT(", whereas "SUM" may stand anywhere in the name. The first matching column of
// type 2 or 3 wins.
ZemAggColumn ZemAggProjectionColumn(zem_result* r, bool sumColumn) {
  ZemAggColumn out;
  if (!r) return out;
  int32_t fields = E().result_GetSQLFieldCount(r);
  for (int32_t c = 0; c < fields; ++c) {
    int32_t type = E().result_GetSQLFieldType(r, c);
    if (type != 2 && type != 3) continue;
    std::string name;
    for (const char* p = E().result_GetSQLFieldName(r, c); p && *p; ++p) {
      if (*p == ' ' || *p == '\t') continue;
      name += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 32) : *p;
    }
    bool match = sumColumn ? name.size() >= 3 && name.find("SUM") != std::string::npos : name.rfind("COUNT(", 0) == 0;
    if (match) return {c, type};
  }
  return out;
}

// Writes the line to the log and also returns it. Only the first five values are listed, and
// without a window or result the row and field counts read 0.
std::wstring ZemAggChartLogLine(int32_t metric, int32_t source, const char* status, const std::vector<int64_t>& values,
                                int64_t total, bool varied) {
  ZemSearchWindow* w = Win();
  zem_result* r = w ? w->result : nullptr;
  std::string line = "metric=" + Digits(metric) + " src=" + Padded(kSourceWord[std::clamp(source, 0, 3)], 10) + " " +
                     Padded(status, 7) + " varied=" + (varied ? "1" : "0") + " groups=" + Digits(values.size()) +
                     " sqlRows=" + Digits(r ? E().result_GetSQLRowCount(r) : 0) +
                     " fields=" + Digits(r ? E().result_GetSQLFieldCount(r) : 0) + " total=" + Digits(total) + " first=[";
  for (size_t i = 0; i < values.size() && i < 5; ++i) line += (i ? "," : "") + Digits(values[i]);
  line += "]\n";
  AppendLog(line);
  return std::wstring(line.begin(), line.end());
}

void ZemAggChartBuild() {
  ZemSearchWindow* w = Win();
  if (!w) return;
  ZemAggChartData& d = w->listView.aggregate.chart;
  // Reset before the checks, so an early return leaves no data of an earlier result behind.
  d = ZemAggChartData();
  if (!w->result || !w->listView.aggregate.aggregate) return;
  Build b;
  b.r = w->result;
  b.n = std::max(E().result_GetSQLGroupCount(b.r), 0);
  if (b.n <= 0) return;
  b.statsOffered = E().result_GetSQLGroupStatCount(b.r) > 3;
  b.sum = ZemAggProjectionColumn(b.r, true);
  b.count = ZemAggProjectionColumn(b.r, false);
  b.oneRowPerGroup = E().result_GetSQLRowCount(b.r) == b.n;
  for (int32_t m = 0; m < kZemChartMetrics; ++m) {
    int32_t firstSource = -1, chosen = -1;
    std::vector<int64_t> firstValues, chosenValues;
    int64_t firstTotal = 0, chosenTotal = 0;
    bool chosenVaried = false;
    // Stops at the first source whose values differ, and remembers the first that had data at all.
    // If stat gives 5, 5, 5 and slot gives 2, 9, 4, slot is chosen.
    for (int32_t s = 0; s < 4; ++s) {
      std::vector<int64_t> v(static_cast<size_t>(b.n));
      int64_t t = 0;
      for (int32_t g = 0; g < b.n; ++g) t += v[static_cast<size_t>(g)] = Value(b, g, m, s);
      bool varied = false;
      for (int32_t g = 1; g < b.n && !varied; ++g) varied = v[static_cast<size_t>(g)] != v[0];
      ZemAggChartLogLine(m, s, t > 0 ? "data" : "empty", v, t, varied);
      if (t > 0 && firstSource < 0) {
        firstSource = s;
        firstValues = v;
        firstTotal = t;
      }
      if (t > 0 && varied) {
        chosen = s;
        chosenValues = std::move(v);
        chosenTotal = t;
        chosenVaried = true;
        break;
      }
    }
    // Equal values are accepted only for up to seven groups; with eight or more the metric is left
    // without a chart.
    if (chosen < 0 && firstSource >= 0 && b.n <= 7) {
      chosen = firstSource;
      chosenValues = firstValues;
      chosenTotal = firstTotal;
    }
    if (chosen < 0) {
      ZemAggChartLogLine(m, firstSource >= 0 ? firstSource : 0, "none", firstSource >= 0 ? firstValues : std::vector<int64_t>{}, 0,
                         false);
      continue;
    }
    ZemAggChartLogLine(m, chosen, "chosen", chosenValues, chosenTotal, chosenVaried);
    d.have[m] = true;
    d.total[m] = chosenTotal;
    // Top ten: largest first, equal values in index order.
    int32_t used = 0;
    // Insertion into a short sorted list: values 3, 8, 8 end as groups 1, 2, 0, because a new
    // value goes behind its equals.
    for (int32_t g = 0; g < b.n; ++g) {
      int64_t v = chosenValues[static_cast<size_t>(g)];
      // With the list full, a value equal to the last one loses to the earlier group.
      if (used == kZemChartTop && v <= d.top[m][kZemChartTop - 1].value) continue;
      int32_t at = 0;
      while (at < used && d.top[m][at].value >= v) ++at;
      // A full list drops its last entry in the shift; otherwise the list grows by one.
      int32_t last = std::min(used, kZemChartTop - 1);
      for (int32_t k = last; k > at; --k) d.top[m][k] = d.top[m][k - 1];
      d.top[m][at] = {g, v, {}};
      used = std::min(used + 1, kZemChartTop);
    }
    d.topCount[m] = used;
    // Labels are fetched once the order is final, so only the groups kept need one.
    for (int32_t k = 0; k < used; ++k) d.top[m][k].label = ZemGroupKeyText(d.top[m][k].group);
    d.values[m] = std::move(chosenValues);
  }
  d.groupCount = b.n;
  d.partial = b.partial;
  // Set even if no metric found data; have[m] tells which metrics can be drawn.
  d.valid = true;
}

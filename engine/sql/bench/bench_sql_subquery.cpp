// Benchmark of narrowing, subqueries and content scans (run by hand under
// Wine, never a test). On the path corpus: folder conditions with and
// without candidate narrowing, IN / NOT IN subqueries; on a generated tree
// of text files under the build folder: a FileContent LIKE scan, its time
// to the first streamed batch, and the cost of a snippet per match.
//
//   build-x/wine-exec build-x/engine/sql/bench_sql_subquery.exe CORPUS [--runs N] [--files N]
// CORPUS is a path file of tools/bench/make-corpus as Wine sees it (the
// build folder is T:, so link the corpus into it first).
#include "engine/foundation/win32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/corpus/corpus_input.h"
#include "engine/database/changes/changes.h"
#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"
#include "engine/database/orders/default_order.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_run.h"
#include "engine/sql/run/sql_snippets.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SQL;
using Clock = std::chrono::steady_clock;
using zem::FileId;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Takes the vector by value, so sorting leaves the caller's samples in their order. An even count
// gives the upper of the two middle values: 4 samples return index 2, the default 11 return index
// 5. No samples give 0.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// A run host that records what a query reports while it runs. The callbacks are const, so the
// members they change are mutable, and the counters are atomic so that calls from several threads
// add up correctly.
class BenchHost : public SqlRunHost {
 public:
  int IsCancelled() const override { return 0; }
  std::string_view TypeName(uint8_t b) const override { return SqlDefaultTypeName(b); }
  const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu& ContentRules() const override { return rules; }
  bool ProgressiveOutput() const override { return progressive; }
  int AppendFound(const int32_t*, int32_t, int32_t, int32_t) const override {
    // The exchange lets exactly one call per arming store the time, so firstBatch has a single
    // writer although it is not atomic itself.
    if (!firstBatchSeen.exchange(true)) firstBatch = Clock::now();
    return 1;
  }
  bool WantsSnippets() const override { return snippets; }
  void ReportSnippet(int32_t, std::string_view text, int32_t, int32_t, int32_t) const override {
    reported.fetch_add(1);
    bytes.fetch_add(int64_t(text.size()));
  }
  rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu rules;
  bool progressive = false, snippets = false;
  mutable std::atomic<bool> firstBatchSeen{false};
  // Meaningful once firstBatchSeen is true; clearing that flag arms the measurement for another
  // run.
  mutable Clock::time_point firstBatch;
  mutable std::atomic<int64_t> reported{0}, bytes{0};
};

// An error text that is not empty marks a failed measurement, and Print then shows it instead of
// the numbers; rows stays -1 until a run has completed.
struct Timing {
  double median = 0, fastest = 0;
  int32_t rows = -1;
  std::string error;
};

// Compiles once and runs the same plan runs + 1 times, so the figures hold execution without the
// compile. A failed compile or run returns early with the error set and the median still 0.
Timing Time(const SqlRunHost* host, const rg_WenJianShuJuKu& db, const std::string& sql, SqlIdView input, int runs) {
  Timing t;
  rg_SQLPGChaXunJiHua plan;
  int32_t pos = -1;
  if (!CompileSqlText(sql, plan, {}, &t.error, &pos)) return t;
  std::vector<double> ms;
  for (int round = 0; round <= runs; ++round) {
    // New lists for each round, so that no round starts with the ids or the memory of the one
    // before.
    rg_DaYeShuZu_int rows;
    rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
    const auto t0 = Clock::now();
    if (!RunSqlQuery(host, db, plan, input, rows, output, &t.error)) return t;
    // Round 0 warms the caches and is not recorded: 11 runs make 12 rounds and 11 samples.
    if (round > 0) ms.push_back(Ms(t0, Clock::now()));
    t.rows = rows.count();
  }
  t.median = Median(ms);
  t.fastest = *std::min_element(ms.begin(), ms.end());
  return t;
}

void Print(const char* label, const std::string& sql, const Timing& t) {
  if (!t.error.empty()) {
    std::printf("%-14s %s\n    -> %s\n", label, sql.c_str(), t.error.c_str());
    return;
  }
  std::printf("%-14s median %9.2f ms, fastest %9.2f ms, %8d rows  %s\n", label, t.median, t.fastest, t.rows, sql.c_str());
}

bool FillCorpus(rg_WenJianShuJuKu& db, const std::wstring& path) {
  std::string text, error;
  if (!zem::bench::ReadCorpusFile(path, &text, &error)) {
    std::printf("corpus: %s\n", error.c_str());
    return false;
  }
  zem::bench::CorpusPlan plan;
  // The plan takes over the text here. Names are offsets into plan.text, so the loop below has to
  // read them from there and not from the moved-from string.
  zem::bench::PlanCorpus(std::move(text), &plan);
  rg_Zemlok_WenJianMing::NameIndexMap names;
  for (int32_t i = 0; i < int32_t(plan.rows.size()); ++i) {
    const auto& p = plan.rows[size_t(i)];
    const auto v = zem::bench::ValuesOf(plan, i);
    const int32_t name = db.NameStore().AddName(names, {plan.text.data() + p.nameOffset, int32_t(p.nameLength)});
    // The parent number goes in as the plan has it, without any mapping, so the rows have to be
    // added in plan order to an empty table for parents to agree with row ids.
    rg_Zemlok_ShuJuKu::AddRow(db, name, p.parent, v.fileNumber, p.folder ? rg_Zemlok_ShuJuKu::kDirectoryType : 0,
                              int64_t(v.size), v.createDate, v.modifyDate, v.accessDate, v.attributes, v.rating);
  }
  return true;
}

// Narrowing hit rate: rows kept by the WHERE program among the candidates.
void NarrowingRow(const rg_WenJianShuJuKu& db, const std::string& where, SqlIdView input, int runs) {
  const std::string sql = "SELECT * FROM alltable WHERE " + where;
  rg_SQLPGChaXunJiHua plan;
  std::string error;
  int32_t pos = -1;
  // Stays -1 when no round narrows, which keeps "no narrowing" apart from a narrowing that leaves
  // 0 candidates.
  int32_t candidates = -1;
  std::vector<double> narrowing;
  if (CompileSqlText(sql, plan, {}, &error, &pos)) {
    for (int round = 0; round <= runs; ++round) {
      rg_DaYeShuZu_int list;
      const auto t0 = Clock::now();
      // Narrowing alone, without evaluating the rows it leaves. The count is taken just when the
      // call reports kNarrowed, while its time is recorded in either case.
      if (NarrowSqlCandidates(db, nullptr, plan, input, list) == kNarrowed) candidates = list.count();
      if (round > 0) narrowing.push_back(Ms(t0, Clock::now()));
    }
  }
  // The switch outlives this function, so it is set back to true after the slow measurement;
  // otherwise the later queries of the benchmark would run without narrowing.
  SetSqlNarrowingEnabled(true);
  const Timing on = Time(nullptr, db, sql, input, runs);
  SetSqlNarrowingEnabled(false);
  const Timing off = Time(nullptr, db, sql, input, runs);
  SetSqlNarrowingEnabled(true);
  Print("narrowed", sql, on);
  Print("not narrowed", sql, off);
  // 50 rows kept of 200 candidates print as a hit rate of 25.0%. Zero candidates print 0.0 instead
  // of dividing by zero.
  if (candidates >= 0)
    std::printf("    candidates %d of %d input ids, %d kept (hit rate %.1f%%); the narrowing alone %.2f ms\n",
                candidates, input.count, on.rows, candidates > 0 ? 100.0 * on.rows / candidates : 0.0,
                Median(narrowing));
  else
    std::printf("    no narrowing\n");
}

// Files of `bytes` bytes under T:\bench-content; every tenth holds "needle"
// near its end. Rows for them in a table of their own.
bool MakeContentTree(rg_WenJianShuJuKu& db, int files, int bytes, std::vector<int32_t>* hits) {
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) db.AddField(f, L"");
  db.ResetFieldTable();
  // The result is not looked at: a directory left by an earlier run makes the call fail
  // harmlessly, and one that cannot be made shows when the first file fails to open.
  CreateDirectoryW(L"T:\\bench-content", nullptr);
  auto add = [&](const std::string& name, FileId parent, bool dir, int64_t size) {
    const int32_t n = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
    return rg_Zemlok_ShuJuKu::AddRow(db, n, parent, 0, dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 0, size, 0, 0, 0, 0, 0);
  };
  // The rows repeat the directories on disk, drive first, so that the path put together from a row
  // and its parents names the file written for it.
  const FileId root = add("T:", -1, true, 0);
  const FileId folder = add("bench-content", root, true, 0);
  std::string line = "the quick brown fox jumps over the lazy dog 0123456789 lorem ipsum dolor sit amet\n";
  std::string body;
  while (int(body.size()) < bytes) body += line;
  // The loop stops at or beyond the wanted size, by less than one line; the cut makes each file
  // exactly that many bytes.
  body.resize(size_t(bytes));
  for (int i = 0; i < files; ++i) {
    const std::string name = "text-" + std::to_string(10000 + i) + ".txt";
    std::string content = body;
    // Overwrites 6 bytes 200 before the end, so the size stays the same and a search from the
    // start has to pass nearly the whole file before it matches. With 64 KiB the word begins at
    // offset 65336. Files 0, 10, 20 and so on get it, which is 200 of 2000. Needs a file size of
    // at least 200 bytes.
    if (i % 10 == 0) std::memcpy(&content[content.size() - 200], "needle", 6);
    const std::wstring path = L"T:\\bench-content\\" + zem::Utf8ToUtf16(name);
    // CREATE_ALWAYS empties a file left by an earlier run, so repeated runs scan the same content.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    WriteFile(h, content.data(), DWORD(content.size()), &written, nullptr);
    CloseHandle(h);
    const FileId id = add(name, folder, false, int64_t(content.size()));
    if (i % 10 == 0) hits->push_back(id);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 11, files = 2000;
  const char* corpus = nullptr;
  // The last argument that is not taken as an option with its value becomes the corpus path.
  // Without one the corpus part is skipped and just the content part runs.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--files") && i + 1 < argc) files = std::atoi(argv[++i]);
    else corpus = argv[i];
  }
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  std::printf("processors %lu, runs %d (median and fastest after one warm-up)\n", si.dwNumberOfProcessors, runs);

  if (corpus) {
    rg_WenJianShuJuKu db;
    // Same order as in MakeContentTree: add the fields, reset the field table, then add rows.
    for (const wchar_t* f : {L"文件大小", L"修改时间", L"创建时间", L"文件属性"}) db.AddField(f, L"");
    db.ResetFieldTable();
    const auto f0 = Clock::now();
    if (FillCorpus(db, zem::Utf8ToUtf16(corpus))) {
      const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
      // The clock is read after GetDefaultOrder has returned, so the printed fill time includes
      // that call.
      std::printf("corpus: %d rows, filled in %.0f ms\n", db.RowCount(), Ms(f0, Clock::now()));
      const SqlIdView input(order);
      NarrowingRow(db, "ID = 5", input, runs);
      {
        // Fixed cost of a run: the same query over a one-id input.
        rg_DaYeShuZu_int one;
        one.Push(5);
        // The input already holds just the wanted id, so comparing this time with the ID = 5 rows
        // above shows how much of theirs is not spent on finding the row.
        Print("one-id input", "SELECT * FROM alltable WHERE ID = 5", Time(nullptr, db, "SELECT * FROM alltable WHERE ID = 5", one, runs));
      }
      NarrowingRow(db, "ParentPath = 'C:\\usr\\lib\\x86_64-linux-gnu'", input, runs);
      // Four backslashes in the C++ literal are two in the SQL text, and LIKE reads those two as
      // one escaped backslash. The equality above has no escapes and therefore needs one in the
      // SQL text. With a single backslash before the last percent sign, LIKE would look for a
      // literal percent sign.
      NarrowingRow(db, "Path LIKE 'C:\\\\usr\\\\share\\\\doc\\\\%'", input, runs);
      NarrowingRow(db, "ParentPath LIKE 'C:\\\\usr\\\\share\\\\doc\\\\%'", input, runs);
      for (const char* sql : {"SELECT * FROM alltable WHERE FName IN (SELECT FName FROM alltable WHERE Ext = 'desktop')",
                              "SELECT * FROM alltable WHERE FName NOT IN (SELECT FName FROM alltable WHERE Ext = 'desktop')",
                              "SELECT COUNT(*) FROM alltable WHERE FName IN (SELECT FName FROM alltable WHERE Ext = 'desktop')",
                              "SELECT COUNT(*) FROM alltable WHERE FName NOT IN (SELECT FName FROM alltable WHERE Ext = 'desktop')",
                              "SELECT * FROM alltable WHERE Size > ALL (SELECT Size FROM alltable WHERE Ext = 'so')",
                              "SELECT * FROM alltable WHERE EXISTS (SELECT 1 FROM alltable WHERE Ext = 'desktop') AND Ext = 'so'"})
      {
        // The list is filled by the first run and reused by the later ones.
        rg_SQLPGChaXunJiHua plan;
        std::string error;
        int32_t pos;
        CompileSqlText(sql, plan, {}, &error, &pos);
        const auto t0 = Clock::now();
        // Filled before the second clock starts, so the loop below measures the test per outer row
        // without the cost of running the inner query.
        PrecomputeSqlSubqueries(db, plan.whereNodes, nullptr);
        const double fill = Ms(t0, Clock::now());
        const auto t1 = Clock::now();
        int64_t kept = 0;
        // Evaluation starts at the last node of the array, the root of the condition. Invalid ids
        // are skipped before evaluation and add nothing to the count, though the time per row is
        // divided by all rows.
        for (FileId id = 0; id < db.RowCount(); ++id)
          kept += db.IsIdValid(id) && EvaluateSqlNode(db, id, plan.whereNodes, plan.whereNodes.count() - 1, 0, nullptr);
        // Milliseconds times 1e6 over the row count is nanoseconds per row: 250 ms for 1,000,000
        // rows is 250 ns.
        std::printf("subquery       list filled in %.1f ms; one thread %.0f ns per outer row (%lld kept)\n", fill,
                    Ms(t1, Clock::now()) * 1e6 / db.RowCount(), static_cast<long long>(kept));
        Print("subquery", sql, Time(nullptr, db, sql, input, runs));
      }
    }
  }

  rg_WenJianShuJuKu content;
  std::vector<int32_t> hits;
  const auto c0 = Clock::now();
  if (!MakeContentTree(content, files, 64 * 1024, &hits)) {
    std::printf("content tree: cannot write under T:\\bench-content\n");
    return 1;
  }
  std::printf("content: %d files of 64 KiB written in %.0f ms, %zu hold the needle\n", files, Ms(c0, Clock::now()),
              hits.size());
  rg_DaYeShuZu_int all;
  // Takes in the drive and the folder row as well, so 2000 files give 2002 input ids.
  for (FileId id = 0; id < content.RowCount(); ++id) all.Push(id);
  const std::string sql = "SELECT * FROM alltable WHERE FileContent LIKE '%needle%'";
  BenchHost plain;
  Print("content", sql, Time(&plain, content, sql, all, runs));
  BenchHost streaming;
  streaming.progressive = true;
  {
    std::vector<double> first, total;
    rg_SQLPGChaXunJiHua plan;
    std::string error;
    int32_t pos;
    // This part has its own loop because Time returns no clock readings, and the delay to the
    // first batch has to be measured from the start of the same round.
    CompileSqlText(sql, plan, {}, &error, &pos);
    for (int round = 0; round <= runs; ++round) {
      // Arms the host again for each round; without it firstBatch would keep the time from round
      // 0, which lies before the t0 of every later round.
      streaming.firstBatchSeen = false;
      rg_DaYeShuZu_int rows;
      rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei output;
      const auto t0 = Clock::now();
      RunSqlQuery(&streaming, content, plan, all, rows, output, &error);
      const auto t1 = Clock::now();
      if (round == 0) continue;
      first.push_back(Ms(t0, streaming.firstBatch));
      total.push_back(Ms(t0, t1));
    }
    std::printf("streaming      first batch median %.2f ms, whole scan median %.2f ms (256-row chunks)\n",
                Median(first), Median(total));
  }
  BenchHost snippets;
  snippets.snippets = true;
  Print("with snippets", sql, Time(&snippets, content, sql, all, runs));
  // The totals cover the warm-up round too. If 200 matching files report one snippet each, 11 runs
  // show 12 x 200 = 2400 snippets.
  std::printf("    snippets reported %lld (%lld bytes)\n", static_cast<long long>(snippets.reported.load()),
              static_cast<long long>(snippets.bytes.load()));
  {
    // One snippet of a 64 KiB text whose match lies near its end.
    std::string text(64 * 1024, 'x');
    // Lines of 80 characters and a line feed, so the line count has real work to do. The word put
    // in below falls between the line feeds at 65285 and 65366 and overwrites neither.
    for (size_t i = 80; i < text.size(); i += 81) text[i] = '\n';
    std::memcpy(&text[text.size() - 200], "needle", 6);
    const int reps = 20000;
    // The sum is printed at the end, so the calls have a visible result and cannot be optimised
    // away.
    int64_t sink = 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < reps; ++i) {
      SqlSnippet s;
      sink += CutSqlSnippet(text, -1, -1, "%needle%", 8, false, 1024, s) ? s.keywordOffset : 0;
    }
    std::printf("snippet        %.2f us per match (pattern search over 64 KiB, window, line count; checksum %lld)\n",
                Ms(t0, Clock::now()) * 1000.0 / reps, static_cast<long long>(sink));
  }
  return 0;
}

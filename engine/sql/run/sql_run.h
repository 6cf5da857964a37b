// Running a plain SQL plan: the parallel WHERE scan over an id list, the
// post-processing (ORDER BY, DISTINCT, OFFSET/LIMIT, output columns), the
// sort of plain rows, the output cell writers, and RunSqlQuery, which does
// all of it for one query. The caller holds the engine's read lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/foundation/memory/large_array.h"
#include "engine/sql/run/sql_id_view.h"
#include "engine/sql/run/sql_output.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SQL {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuShuZu;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

extern const char kSqlRunFailed[];       // "PG SQL向量执行失败"
extern const char kSqlCancelled[];       // "任务已取消"
extern const char kSqlPlanNotCompiled[];  // "PG SQL计划未编译或编译失败"
extern const char kSqlSortNoMemory[];    // "内存不足, 排序失败"
extern const char kSqlContentBudgetExceeded[];

// FileContent bytes one run keeps beyond the row being read (sort copies,
// output cells); shared by the run's workers.
class SqlContentBudget {
 public:
  static constexpr int64_t kDefaultLimit = int64_t(512) << 20;
  explicit SqlContentBudget(int64_t limit = kDefaultLimit) : limit_(limit) {}
  // False (nothing taken) when the bytes would pass the limit; the run then fails.
  bool Take(int64_t bytes) {
    if (bytes <= 0) return true;
    if (used_.fetch_add(bytes) + bytes > limit_) {
      exceeded_.store(true);
      return false;
    }
    return true;
  }
  void Give(int64_t bytes) { used_.fetch_sub(bytes); }
  bool Exceeded() const { return exceeded_.load(); }
  int64_t Used() const { return used_.load(); }

 private:
  int64_t limit_;
  std::atomic<int64_t> used_{0};
  std::atomic<bool> exceeded_{false};
};

// The scan: the passing live in-scope ids of the input, in input order.
// False when the plans or the context are not runnable (output untouched)
// or the search was cancelled (output compacted but incomplete).
bool RunSqlFilterScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                      rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                      rg_DaYeShuZu_int& output);
// Content scans with progressive output run in chunks of this many rows,
// each chunk's hits handed to the host's AppendFound.
constexpr int32_t kSqlStreamChunkRows = 256;
// Whether a scan of the plan streams: the host asks for progressive output,
// the plan has no aggregate and no post-processing, and reads FileContent.
bool SqlScanStreams(const rg_SQLPGChaXunJiHua& plan, const SqlRunHost* host);
// One parallel pass over positions [begin, end) of the scanned list: the
// passing ids appended to output in list order; false when a worker saw a
// cancellation.
bool RunSqlFilterChunk(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const SqlRunHost* host,
                       const rg_SQLPGChaXunJiHua& plan, SqlIdView scanned, rg_DaYeShuZu_int& output, int32_t begin,
                       int32_t end);

bool RunSqlPostProcessing(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                          rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                          std::string* errorText);
// Sorts the rows by the plan's ORDER BY keys; false with "任务已取消" or the
// memory or content message, the rows unchanged.
bool SortPlainRows(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                   rg_DaYeShuZu_int& rows, std::string* errorText);
bool ApplyDistinct(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                   rg_DaYeShuZu_int& rows, std::string* errorText);
bool ApplyOffsetLimit(const rg_SQLPGChaXunJiHua& plan, rg_DaYeShuZu_int& rows, std::string* errorText);
// False only when FileContent cells pass the run's content budget.
bool BuildPlainOutput(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                      const rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText);
void WriteColumnCell(const rg_SQLXiangLiangZhiHangShangXiaWen& context, int32_t fileId, int32_t column, int32_t code,
                     rg_SQLShuChuLieBiaoLei& output);
void WriteExpressionCell(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                         int32_t fileId, int32_t column, const rg_SQLBianYiBiaoDaShi& node,
                         rg_SQLShuChuLieBiaoLei& output);
// A stored time (seconds since 1601) as Unix milliseconds; 0 stays 0.
inline int64_t SqlTimeToUnixMs(int64_t stored) { return stored == 0 ? 0 : (stored - 11644473600LL) * 1000; }

// One plain query from its compiled plan to ids and output cells: the scan
// over the input, then the post-processing when the plan needs it. False
// with the message in *errorText, the rows and the output emptied.
bool RunSqlQuery(const SqlRunHost* host, const rg_WenJianShuJuKu& db, const rg_SQLPGChaXunJiHua& plan,
                 SqlIdView input, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText);

// ORDER BY one integer key with a short LIMIT over the default order: the
// runs whose best rows were placed by searches of the order so far.
int64_t SqlTopRowsPlacedInDefaultOrder();

// ORDER BY Path with a short LIMIT: the runs whose rows came from a walk of
// the tree in path order, so far.
int64_t SqlTopRowsWalkedByPath();

// Of those, the runs over the whole table without WHERE whose scan listed
// no row (the walk gave the result's rows directly), so far.
int64_t SqlWholeTablesWalkedByPath();

// Of those, the runs whose WHERE was tested only on the rows the walk met.
int64_t SqlWheresTestedByPath();

}  // namespace rg_Zemlok_SQL

#include "engine/sql/sql_id_pass.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "engine/database/database.h"
#include "engine/database/id_filter.h"
#include "engine/sql/sql_catalog.h"
#include "engine/sql/sql_evaluate.h"
#include "engine/sql/sql_parallel.h"

namespace rg_Zemlok_SQL {

namespace {

constexpr int32_t kIdBlock = 16384;  // ids per task (whole bit words); the cancel test at each block's start

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

bool WhereReadsContent(const rg_SQLPGChaXunJiHua& plan) {
  for (int32_t i = 0; i < plan.whereNodes.count(); ++i) {
    const auto& node = plan.whereNodes[i];
    if (node.columnId == kColFileContent || node.rightColumnId == kColFileContent ||
        node.argColumnId == kColFileContent)
      return true;
  }
  return false;
}

}  // namespace

bool SqlTestsRowsById(const rg_SQLPGChaXunJiHua& plan, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                      int64_t inputCount) {
  if (!context.database || !plan.hasWhere || plan.whereNodes.empty()) return false;
  const int64_t rows = context.database->RowCount();
  return rows > 0 && inputCount * 2 >= rows && !WhereReadsContent(plan);
}

bool SqlPassBitsById(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                     const SqlRunHost* host, std::vector<uint64_t>& bits) {
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t rows = db.RowCount();
  const int32_t root = plan.whereNodes.count() - 1;
  const bool scope = host && host->HasScope();
  const SqlReadDamage* damage = host ? host->ReadDamage() : nullptr;
  try {
    bits.assign(size_t(rows) / 64 + 1, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const int32_t blocks = (rows + kIdBlock - 1) / kIdBlock;
  std::atomic<int32_t> ran{0};
  std::atomic<bool> stop{false};
  const int32_t workers = parallel::Processors() > 1 ? parallel::Processors() - 1 : 1;
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  parallel::ParallelPositions(context, workers, blocks, [&](int32_t b) {
    if (stop.load(std::memory_order_relaxed) || Cancelled(host)) {
      stop.store(true);
      return;
    }
    const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
    const int32_t from = b * kIdBlock, to = std::min(rows, from + kIdBlock);
    for (int32_t id = from; id < to; ++id) {
      // A regular expression over its limit fails the run: the rest is skipped.
      if (damage && (damage->Kinds() & kRegexLimitReached)) {
        stop.store(true);
        return;
      }
      if (!db.IsIdValid(id)) continue;
      if (scope && !host->IsInScope(db, id)) continue;
      if (!EvaluateSqlNode(db, id, plan.whereNodes, root, slot, host)) continue;
      bits[size_t(id) >> 6] |= uint64_t(1) << (id & 63);  // the block's own words
    }
    ran.fetch_add(1, std::memory_order_relaxed);
  });
  return !stop.load() && ran.load() == blocks;
}

}  // namespace rg_Zemlok_SQL

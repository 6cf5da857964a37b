// The scan timing table (the nodes of perf_tree.h's ScanTimingNodes), filled
// by the drive scans while the database's scan timing switch is on.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/time/perf_tree.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// The database's scan table and its node indexes.
inline zem::TimingTable& ScanTimingTable(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db) { return db.scanTimingTable; }
inline const zem::ScanTimingNodes& ScanTiming() { return zem::ScanTimingNodeIndexes(); }

// Step times of a per-record loop, kept in counter ticks and added to the
// table in batches. A performance-counter read costs about 160 ns under Wine
// (a call into the system); the processor's time-stamp counter about 20, and
// a batch flush converts its ticks with the ratio of the two clocks measured
// since Begin. Not thread-safe: one owner thread (others hand ticks over).
class BatchedStepTimes {
 public:
  static int64_t Now();
  // Starts a run over table (its counts are added to, never reset).
  void Begin(zem::TimingTable& table);
  void Add(int32_t node, int64_t ticks) { AddRuns(node, ticks, 1); }
  void AddRuns(int32_t node, int64_t ticks, int64_t runs) {
    if (node < 0 || size_t(node) >= ticks_.size()) return;
    ticks_[size_t(node)] += ticks;
    runs_[size_t(node)] += runs;
  }
  // Adds what was counted since the last flush to the table.
  void Flush();

 private:
  zem::TimingTable* table_ = nullptr;
  std::vector<int64_t> ticks_, runs_;
  int64_t startTicks_ = 0, startNs_ = 0;
  double nsPerTick_ = 0;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

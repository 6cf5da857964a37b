// The per-drive error tally and the batched step times.
#include <x86intrin.h>

#include "engine/foundation/message_box.h"
#include "engine/indexing/scan_errors.h"
#include "engine/indexing/scan_timing.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// Error texts are counted and then shown one box each, and time-stamp ticks are gathered per
// timing node and then handed on as nanoseconds. Begin has to run first: it sizes the per-node
// arrays and takes the paired start stamps from which Flush derives its ratio.
void ScanErrorTally::ShowAndClear(const wchar_t* caption) {
  auto counts = std::move(counts_);
  counts_.clear();
  for (const auto& [text, n] : counts) {
    std::wstring message = text;
    if (n > 1) message += L" (" + std::to_wstring(n) + L"次)";
    zem::ShowErrorOfferUpdate(message, caption);
  }
}

int64_t BatchedStepTimes::Now() { return int64_t(__rdtsc()); }

void BatchedStepTimes::Begin(zem::TimingTable& table) {
  table_ = &table;
  ticks_.assign(table.nodes.size(), 0);
  runs_.assign(table.nodes.size(), 0);
  startNs_ = zem::PerformanceStampNs();
  startTicks_ = Now();
  nsPerTick_ = 0;
}

void BatchedStepTimes::Flush() {
  if (!table_) return;
  // The ratio over the whole run so far: the longer the span, the finer.
  const int64_t ns = zem::PerformanceStampNs() - startNs_;
  const int64_t ticks = Now() - startTicks_;
  // If the clocks took 3,000 ns for 9,000 ticks, a node holding 900 ticks is reported as 300 ns. A
  // zero span keeps the previous ratio.
  if (ns > 0 && ticks > 0) nsPerTick_ = double(ns) / double(ticks);
  for (size_t i = 0; i < runs_.size(); ++i) {
    if (runs_[i] == 0) continue;
    zem::AddTimingRuns(*table_, int32_t(i), int64_t(double(ticks_[i]) * nsPerTick_), runs_[i]);
    ticks_[i] = runs_[i] = 0;
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

// The scan timing table (the nodes of perf_tree.h's ScanTimingNodes), filled
// by the drive scans while the database's scan timing switch is on.
#pragma once
#include "engine/textkit/time/perf_tree.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// The process's scan table, its nodes registered on first use.
zem::TimingTable& ScanTimingTable();
const zem::ScanTimingNodes& ScanTiming();

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

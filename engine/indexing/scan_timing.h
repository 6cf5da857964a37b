// The scan timing table (the nodes of perf_tree.h's ScanTimingNodes), filled
// by the drive scans while the database's scan timing switch is on.
#pragma once
#include "engine/database/database.h"
#include "engine/textkit/time/perf_tree.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// The database's scan table and its node indexes.
inline zem::TimingTable& ScanTimingTable(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db) { return db.scanTimingTable; }
inline const zem::ScanTimingNodes& ScanTiming() { return zem::ScanTimingNodeIndexes(); }

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

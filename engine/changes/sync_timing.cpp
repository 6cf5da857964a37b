// Registration of the change tracker's timing nodes.
#include "engine/changes/sync_timing.h"

#include "engine/database/changes/changes.h"

namespace rg_Zemlok_WenJianGengXin {

// The nodes are registered with the database's own (every database's
// change table holds them all).
const SyncTimingNodes& RegisterSyncTimingNodes() { return zem::ChangeTimingNodeIndexes(); }

SyncStep::SyncStep(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t node, bool always)
    : timing_(db.changeTimingTable, node, always || db.changeTiming != 0) {}

}  // namespace rg_Zemlok_WenJianGengXin

// The change tracker's nodes in the database's sync timing table (the one
// the database's live changes add to; printed by the engine's performance
// text). Registered once per process, when the first updater is built.
// Steps are timed while the database's change-timing switch is on, except
// "事件总耗时", which every change adds to.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/foundation/time/perf_tree.h"

namespace rg_Zemlok_WenJianGengXin {

// The tracker's nodes (取文件ID ... 事件总耗时) of the database's change table.
using SyncTimingNodes = zem::ChangeTimingNodes;
const SyncTimingNodes& RegisterSyncTimingNodes();

// Times a step into the sync table while the database's switch is on.
class SyncStep {
 public:
  SyncStep(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t node, bool always = false);
  SyncStep(const SyncStep&) = delete;
  SyncStep& operator=(const SyncStep&) = delete;

 private:
  zem::ScopedTiming timing_;
};

}  // namespace rg_Zemlok_WenJianGengXin

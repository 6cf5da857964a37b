// The lookups around the result hooks: the owner's result list and the
// default-order test.
#include "engine/database/changes/result_hooks.h"

#include "engine/database/database.h"

namespace rg_Zemlok_ShuJuKu {

ResultListHost* FindResultListHost(const rg_WenJianShuJuKu& db) {
  // The database keeps its owner as a read-only DatabaseOwner; the engine
  // object behind it is mutable and its result list is guarded by its own lock.
  auto* owner = const_cast<DatabaseOwner*>(db.Owner());
  return owner ? dynamic_cast<ResultListHost*>(owner) : nullptr;
}

bool FollowsDefaultOrder(const rg_WenJianShuJuKu& db, const ResultHooks& result) {
  return db.defaultOrderBuilt != 0 && result.SortField() == db.defaultOrderField &&
         result.SortAscending() == (db.defaultOrderAscending != 0);
}

}  // namespace rg_Zemlok_ShuJuKu

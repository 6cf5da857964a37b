// Engine object: the system alias rules and applying them to the table.
#include "engine/database/orders/default_order.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/indexing/rating/table_passes.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_WenJianSouSuo {

int32_t rg_WenJianSouSuoLei::SetAliasRules(const std::string& utf8Json, int32_t apply, int32_t resort) {
  ZEM_FUNCTION_TAG(L"{0D6B3F82-5A17-4E9C-B2D4-7C1E9A3F5B68}");
  // SetAliasJSON leaves the old rules in place when it returns 0, so a refused call changes
  // nothing but the last error.
  if (utf8Json.empty() || systemAliases_.SetAliasJSON(std::string_view(utf8Json)) == 0) {
    SetLastError(kErrorInvalidArgument);
    return 0;
  }
  if (apply == 0) return 1;
  const int32_t changed = rg_Zemlok_MeiJuWenJian_PingFen::ApplySystemAliasesToAllRows(database, SystemAliases());
  // Rows are already up to date here, so neither order needs work; the result is still 1 because
  // the rules were accepted.
  if (changed <= 0) return 1;
  if (database.defaultOrderBuilt != 0) rg_Zemlok_ShuJuKu::BuildDefaultOrder(database);
  if (resort != 0) {
    std::lock_guard<std::recursive_mutex> g(registryMutex);
    // Each result in effect is sorted again by its own current field and direction.
    for (EngineResult* r : results)
      if (r->IsInEffect()) r->SetSortField(r->SortField(), r->SortAscending());
  }
  return 1;
}

}  // namespace rg_Zemlok_WenJianSouSuo

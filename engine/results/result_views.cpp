// The views a window keeps on a result's ids without a new query: the
// run-time boosts applied to a finished search, and the selected file-type
// categories applied again after the engine's filter table changed.
#include <algorithm>
#include <vector>

#include "engine/foundation/memory/page_bits.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/results/result_object.h"
#include "engine/results/result_type_filter.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

namespace {
constexpr int32_t kFilterLockWaitMs = 60000;
}

void rg_WenJianSouSuoJieGuo::ApplyBoosts(IdList& found) {
  ZEM_FUNCTION_TAG(L"{3E8A1C5D-92F4-4B07-A6D3-C1F9E2B84A70}");
  if (!engine || !database || found.empty() || !boosts.HasRules()) return;
  // Re-entrant for the executor, which still holds its read level; the
  // stage search calls after giving its level back.
  if (!engine->lock.ReadLock(0, L"6B2D9F4E-13A7-4C85-9E0B-D7A4C3F1E862")) return;
  BoostRun run;
  run.db = database;
  run.searchType = searchKind.load();
  if (lock.ReadLock(0, L"A47C0E2B-5D91-4F36-8B1E-2C9F6D3A7E05")) {
    run.hasLuaSortKey = !luaSortKey.empty();
    lock.ReadUnlock();
  } else {
    run.hasLuaSortKey = true;  // unknown: leave the order alone
  }
  run.sortField = sortOrder.Field();
  run.sortWay = sortOrder.Direction();
  run.cancel = &cancelContext;
  boosts.ApplyBoosts(run, found);
  engine->lock.ReadUnlock();
}

int32_t rg_WenJianSouSuoJieGuo::ApplySelectedFilter() {
  ZEM_FUNCTION_TAG(L"{C5F1A7E3-28D6-4B94-9A0C-E3B7D2F5A168}");
  if (!database) return 0;
  uint8_t set[32];
  selectedTypes.CopyValues(set);
  if (SelectsAllTypes(set)) return 0;
  if (defaultOrderMode.load() != 0 || aggregate.load() != 0 || searchKind.load() == -4) return 0;
  if (!lock.ReadLock(kFilterLockWaitMs, L"E91B4D6A-7C25-4F03-B8E2-5A0D3C9F1B74")) return 0;
  std::vector<zem::FileId> collected;
  zem::FileId largest = -1;
  if (sqlOutput.ColumnCount() == 0) {
    const int32_t slots = database->RowCount();
    for (int32_t i = 0; i < ids.count(); ++i) {
      const zem::FileId id = ids[i];
      if (id < 0 || id >= slots) continue;
      const int32_t type = database->IsIdValid(id) ? int32_t(database->GetFileType(id)) : 0;
      if (TypeBitSet(set, type)) continue;
      collected.push_back(id);
      largest = std::max(largest, id);
    }
  }
  lock.ReadUnlock();
  if (collected.empty()) return 0;
  zem::PageBitArray marks;
  if (!marks.Resize(largest + 1)) return 0;
  for (zem::FileId id : collected) marks.Set(id);
  const int32_t removed = RemoveMarkedIds(collected, marks);
  if (removed > 0) FireChanged(1);
  return removed;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1

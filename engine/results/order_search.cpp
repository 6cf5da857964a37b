// Forwarders to the database's sort code (see order_search.h).
#include "engine/results/order_search.h"

#include "engine/database/orders/default_order.h"
#include "engine/database/orders/parallel_sort.h"
#include "engine/database/orders/result_order_compare.h"

namespace rg_Zemlok_SouSuoJieGuo1::order {

int32_t FindIdOrInsertPosition(const rg_WenJianShuJuKu& db, const int32_t* ids, int32_t count, FileId id,
                               int32_t field, int32_t direction) {
  return rg_Zemlok_ShuJuKu::FindIdOrInsertPosition(db, rg_Zemlok_ShuJuKu::SortedIds(ids, count), id, field,
                                                   direction);
}

int32_t FindSortedInsertPosition(const rg_WenJianShuJuKu& db, const int32_t* ids, int32_t count, FileId id,
                                 int32_t field, int32_t direction, int32_t* exact, int32_t* search) {
  return rg_Zemlok_ShuJuKu::FindSortedInsertPosition(db, rg_Zemlok_ShuJuKu::SortedIds(ids, count), id, field,
                                                     direction, exact, search);
}

int32_t SortAllIds(const rg_WenJianShuJuKu& db, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& ids, int32_t& field,
                   int32_t direction) {
  return rg_Zemlok_ShuJuKu::SortAllIdsByField(db, ids, field, direction);
}

int32_t InsertIntoDefaultOrder(rg_WenJianShuJuKu& db, FileId id) { return rg_Zemlok_ShuJuKu::InsertIntoDefaultOrder(db, id); }
int32_t RemoveFromDefaultOrder(rg_WenJianShuJuKu& db, FileId id) { return rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(db, id); }

IdSpan DefaultOrderIds(rg_WenJianShuJuKu& db) {
  auto& def = rg_Zemlok_ShuJuKu::GetDefaultOrder(db);
  return IdSpan{def.data(), def.count()};
}

}  // namespace rg_Zemlok_SouSuoJieGuo1::order

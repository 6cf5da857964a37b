// The database's position search, bulk sort and default-order patches as
// the result code calls them. They live behind this header because the
// sort-key header and the result-hook header declare the same field names
// in one namespace and cannot meet in one translation unit.
#pragma once
#include <cstdint>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SouSuoJieGuo1::order {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

constexpr int32_t kFieldName = 1;   // 文件名
constexpr int32_t kFieldAlias = 2;  // 别名

int32_t FindIdOrInsertPosition(const rg_WenJianShuJuKu& db, const int32_t* ids, int32_t count, FileId id,
                               int32_t field, int32_t direction);
int32_t FindSortedInsertPosition(const rg_WenJianShuJuKu& db, const int32_t* ids, int32_t count, FileId id,
                                 int32_t field, int32_t direction, int32_t* exact, int32_t* search);
int32_t SortAllIds(const rg_WenJianShuJuKu& db, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& ids, int32_t& field,
                   int32_t direction);
int32_t InsertIntoDefaultOrder(rg_WenJianShuJuKu& db, FileId id);
int32_t RemoveFromDefaultOrder(rg_WenJianShuJuKu& db, FileId id);
// A view of the default order (built first when it is not; -1 entries are
// pending removals); valid under the engine lock until the order changes.
struct IdSpan {
  const int32_t* ids = nullptr;
  int32_t n = 0;
  int32_t count() const { return n; }
  const int32_t* data() const { return ids; }
  int32_t operator[](int32_t i) const { return ids[i]; }
};
IdSpan DefaultOrderIds(rg_WenJianShuJuKu& db);

}  // namespace rg_Zemlok_SouSuoJieGuo1::order

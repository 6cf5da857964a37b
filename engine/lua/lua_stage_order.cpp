// See lua_stage_order.h.
#include "engine/lua/lua_stage_order.h"

#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"

// From the database's sort keys (its header's sort-field names collide with
// the search side's, which lua_host.h brings in).
namespace rg_Zemlok_ShuJuKu {
int32_t GetNameRank(const rg_WenJianShuJuKu& db, FileId id);
}

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

// Works by position: key and tie hold the sort values of ids[i], a permutation of positions is
// sorted by them, and ids is rewritten at the end. Every return of false comes before that
// rewrite, which is why the list is then unchanged.
bool OrderStageByLuaColumn(rg_Zemlok_WenJianSouSuo::EngineResult& result, LuaResultLink& link,
                           const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_WenJianSouSuo::IdList& ids,
                           const std::string& column, int32_t ascending) {
  ZEM_FUNCTION_TAG(L"{5B0E7C2A-94D1-4F6B-8A3E-2C7D1F9A6B40}");
  const int32_t index = link.FindLuaColumn(column);
  const int32_t n = ids.count();
  if (index < 0 || n == 0) return false;
  if (result.cancelContext.is_group_execution_cancelled()) return false;
  const LuaColumnView col = link.LuaColumn(index);
  if (!col.exists) return false;
  std::vector<int64_t> key(static_cast<size_t>(n));
  std::vector<uint64_t> tie(static_cast<size_t>(n));
  const int32_t* data = ids.data();
  zem::EngineArena().execute([&] {
    tbb::parallel_for(tbb::blocked_range<int32_t>(0, n, 4096), [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t i = r.begin(); i < r.end(); ++i) {
        const int32_t id = data[i];
        // The range test must come first, since it guards the reads of written and cells.
        key[size_t(i)] = id >= 0 && id < col.count && col.written[id] ? col.cells[id] : 0;
        const int32_t rank = std::max(0, rg_Zemlok_ShuJuKu::GetNameRank(db, id));
        // The directory bit sits above the 32-bit rank: a file of rank 7 gives 7, a directory of
        // rank 7 gives 4294967303, so files come first when ascending. A negative rank is raised
        // to 0, or the unsigned cast would make it huge.
        tie[size_t(i)] = (db.IsDir(id) ? (uint64_t(1) << 32) : 0) + uint64_t(uint32_t(rank));
      }
    });
  });
  std::vector<int32_t> perm(static_cast<size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  // Descending swaps the operands instead of negating the result, so equal entries still compare
  // false both ways, as the sorts require.
  auto less = [&](int32_t p, int32_t q) {
    if (key[size_t(p)] != key[size_t(q)])
      return ascending ? key[size_t(p)] < key[size_t(q)] : key[size_t(q)] < key[size_t(p)];
    return ascending ? tie[size_t(p)] < tie[size_t(q)] : tie[size_t(q)] < tie[size_t(p)];
  };
  if (n < 500) std::sort(perm.begin(), perm.end(), less);
  else zem::EngineArena().execute([&] { tbb::parallel_sort(perm.begin(), perm.end(), less); });
  if (result.cancelContext.is_group_execution_cancelled()) return false;
  std::vector<int32_t> ordered(static_cast<size_t>(n));
  // data points into ids itself, so the new order is gathered in a second array; writing in place
  // would overwrite ids not yet read.
  for (int32_t i = 0; i < n; ++i) ordered[size_t(i)] = data[perm[size_t(i)]];
  std::copy(ordered.begin(), ordered.end(), ids.data());
  link.SetLuaSortKey(column, ascending);
  result.queryOrdered.store(1);
  return true;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

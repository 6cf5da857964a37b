// Parallel re-sort of the file table: every live id, ordered by one result
// sort field and direction. Each row's key is computed once, in parallel
// passes inside the engine arena (names become integer ranks through one
// pass over the sorted name index), into compact (key, tie, id) records that
// oneTBB's parallel sort orders; 文件路径 is ordered through the folder tree
// (path_order.h) and, for the shapes that walk leaves, the paths of 父路径 and
// 文件路径 are built once per row (during comparisons only past a memory
// bound). The keys and their comparison are those of
// result_order_compare.h, so a position search over the result agrees with
// it. Equal keys are ordered by ascending id, so the result is repeatable.
#pragma once
#include <cstdint>

#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/database/orders/sort_parallelism.h"  // SetSortParallelism
#include "engine/foundation/memory/large_array.h"


namespace rg_Zemlok_ShuJuKu {

// Fills `ids` with every live id sorted by `field` (written back: a field
// whose column is not stored is replaced by the default field) and
// `ascending` (non-zero: smaller keys first). A code outside 0..25 gives
// ascending id order. Returns 1 when the array was rebuilt; 0 when refused:
// the calling thread holds no level of the engine lock (error box "当前线程
// 未拥有读取权限!"), the 文件名索引 field is missing, the table has no rows,
// memory ran out, or `context` (the engine's task-group context, may be
// null) was cancelled while the passes ran. A refused call leaves the array
// as it was.
int32_t SortAllIdsByField(const rg_WenJianShuJuKu& db, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& ids,
                          int32_t& field, int32_t ascending, tbb::task_group_context* context = nullptr);

// Most bytes of paths built up front for 父路径 and 文件路径 (2.5 GiB; beyond
// it the paths are built during comparisons); negative restores the default.
void SetSortPathBlockLimit(int64_t bytes);
// 文件路径 ordered through the folder tree (on by default) or by comparing
// built paths; both give one order. For tests and benchmarks.
void SetSortPathsByTree(bool on);

}  // namespace rg_Zemlok_ShuJuKu

// Parallel id-list filter and visit: a per-row test handed in as a function
// runs over the rows an id list names (or over the whole table), in
// parallel, and the ids it keeps come back in list order (ascending id order
// for the visit). Three strategies: touch only the listed rows (short lists
// of a Lua filter), walk the table page by page over an input and a result
// bitmap (long lists of a Lua filter), or walk it in id order through a
// position map (every other caller). All three give the same output. The
// caller holds the engine read lock; the table is only read.
#pragma once
#include <cstdint>

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/database/orders/row_scan.h"
#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_ShuJuKu {

// The per-row test: (database, four pass-through values, position, id, row,
// worker slot). 1 keeps the id, -1 stops the whole run, anything else drops
// it. Called from many threads at once. The position is the id's index in
// the input list, except in the bitmap strategy, which passes the id.
using RowTestFunction = int32_t (*)(const rg_WenJianShuJuKu& db, intptr_t pass1, intptr_t pass2, intptr_t pass3,
                                    intptr_t pass4, int32_t position, FileId id, const uint8_t* row,
                                    int32_t workerSlot);
constexpr int32_t kRowTestKeep = 1;
constexpr int32_t kRowTestStop = -1;

struct RowTest {
  RowTestFunction function = nullptr;
  intptr_t pass[4] = {0, 0, 0, 0};
};

enum class IdFilterStrategy { kPositions, kBitmap, kPositionMap };
// The strategy of ParallelFilterIdList: with the flag set, positions for a
// list shorter than rows / 64 and the bitmaps otherwise; the position map
// without the flag.
IdFilterStrategy ChooseIdFilterStrategy(int32_t strategyFlag, int32_t listCount, int32_t rowCount);

// Returns the number of ids in `output` (null: the tests still run, 0).
// arena: where the loops run (the engine arena; null: the calling thread's
// arena). context: the search's context, reset before each loop and
// cancelled by a test that returns -1 (null: a fresh one per loop). workers
// caps the parallelism while a loop runs (when at least 1).
int32_t ParallelFilterIdList(const rg_WenJianShuJuKu& db, tbb::task_arena* arena, tbb::task_group_context* context,
                             int32_t workers, const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                             zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const RowTest& test,
                             int32_t strategyFlag);
// The same with the strategy given (tests and benchmarks compare them).
int32_t ParallelFilterIdListWith(IdFilterStrategy strategy, const rg_WenJianShuJuKu& db, tbb::task_arena* arena,
                                 tbb::task_group_context* context, int32_t workers, const int32_t* input,
                                 int32_t count, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output,
                                 const RowTest& test);

// Every live row whose file type is in `types`, in ascending id order.
int32_t ParallelVisitIdList(const rg_WenJianShuJuKu& db, tbb::task_arena* arena, tbb::task_group_context* context,
                            zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const FileTypeSet& types);

// The type-set test: pass1 is a const FileTypeSet*; 1 when the set lets
// every type through or holds the row's type, else 0; never -1.
int32_t MatchFileType(const rg_WenJianShuJuKu& db, intptr_t typeSet, intptr_t, intptr_t, intptr_t,
                      int32_t position, FileId id, const uint8_t* row, int32_t workerSlot);

}  // namespace rg_Zemlok_ShuJuKu

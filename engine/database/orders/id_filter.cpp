// The id-list filter's three strategies and the whole-table visit.
#include "engine/database/orders/id_filter.h"

#include <algorithm>
#include <atomic>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

using zem::LargePageArray;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

namespace {

// The word is i / 32 and the bit i % 32, so id 70 lives in word 2, bit 6. Neither helper checks a
// range; callers pass 0 <= i < rows.
inline bool TestBit(const uint32_t* bits, int32_t i) { return (bits[i >> 5] >> (i & 31)) & 1; }
// A plain read-modify-write of the whole word: two threads must not set bits of one word at the
// same time.
inline void SetBit(uint32_t* bits, int32_t i) { bits[i >> 5] |= uint32_t(1) << (i & 31); }

// The loops of one call: one entry into the given arena (or the caller's)
// and one optional cap for all of them.
template <class Body>
void InArena(tbb::task_arena* arena, int32_t cap, Body&& body) {
  auto capped = [&] {
    if (cap >= 1) {
      // The cap holds only while this object lives, so the body runs inside its scope. It is
      // process-wide in oneTBB, not tied to the arena.
      tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(cap));
      body();
    } else {
      body();
    }
  };
  // execute() returns only after the body has finished, so the bodies may capture the caller's
  // locals by reference.
  if (arena) arena->execute(capped);
  else capped();
}

// One parallel loop in the given context reset first (or a fresh one).
template <class Body>
void RunLoop(tbb::task_group_context* context, int32_t count, Body&& body) {
  if (count <= 0) return;
  tbb::task_group_context own;
  tbb::task_group_context& ctx = context ? *context : own;
  if (context) context->reset();  // a cancellation left by an earlier run is cleared
  // Grain 1 suits both uses: an index is a whole page in the bitmap strategy and a single id or
  // position elsewhere, where the auto partitioner groups them into larger chunks. The call blocks
  // until the loop is done, so a following step sees all its writes.
  tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, 1), body, tbb::auto_partitioner(), ctx);
}

const uint8_t* LiveRowAt(const rg_WenJianShuJuKu& db, FileId id) { return db.GetLiveRow(id); }

}  // namespace

// With the flag set and 1,000,000 rows the limit is 15,625: a list of 15,624 ids goes by
// positions, one of 15,625 by bitmaps. Below 64 rows the limit is 0, so the bitmaps are taken.
IdFilterStrategy ChooseIdFilterStrategy(int32_t strategyFlag, int32_t listCount, int32_t rowCount) {
  if (strategyFlag == 0) return IdFilterStrategy::kPositionMap;
  return listCount < (rowCount >> 6) ? IdFilterStrategy::kPositions : IdFilterStrategy::kBitmap;
}

int32_t ParallelFilterIdListWith(IdFilterStrategy strategy, const rg_WenJianShuJuKu& db, tbb::task_arena* arena,
                                 tbb::task_group_context* context, int32_t workers, const int32_t* input,
                                 int32_t h, rg_DaYeShuZu_int* output, const RowTest& test) {
  ZEM_FUNCTION_TAG(L"{430D26E2-D175-4B0C-8FCE-B131208F150A}");
  if (h <= 0 || !input || !test.function) {
    if (output) output->SetCountDiscard(0);
    return 0;
  }
  const int32_t rows = db.RowCount();
  // Large enough for a slot per list position and, in the position map, for an entry per row id.
  const int32_t size = std::max(rows, h);
  if (h > rows) {
    // More ids than rows is no error; crash reports show it.
    if (auto* info = ZEM_FRAME_INFO())
      info->SetText(L"查询数量", std::to_wstring(h) + L" > " + std::to_wstring(rows));
  }
  // Filled with -1 so that a slot nobody writes counts as dropped. Each kept id goes to the slot
  // of its list position, which lets threads write without a lock and keeps the list order.
  if (output && !output->Fill(size, -1)) return 0;
  int32_t* out = output ? output->data() : nullptr;
  const intptr_t* pass = test.pass;
  auto call = [&](int32_t position, FileId id, const uint8_t* row, int32_t slot) {
    return test.function(db, pass[0], pass[1], pass[2], pass[3], position, id, row, slot);
  };
  // A test's -1 cancels the given context; each chunk also stops itself.
  auto stop = [&] {
    if (context) context->cancel_group_execution();
  };
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);

  InArena(arena, workers, [&] {
    switch (strategy) {
      case IdFilterStrategy::kPositions:
        RunLoop(context, h, [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i) {
            const FileId id = input[i];
            const uint8_t* row = LiveRowAt(db, id);
            // A row that is not live never reaches the test; its slot stays -1.
            if (!row) continue;
            const int32_t answer = call(i, id, row, CurrentWorkerSlot());
            if (answer == kRowTestKeep) {
              if (out) out[i] = id;
            } else if (answer == kRowTestStop) {
              stop();
              return;
            }
          }
        });
        break;
      case IdFilterStrategy::kBitmap: {
        // `listed` is only read during the page loop and `kept` only written, so the answers can
        // be put back in list order afterwards.
        LargePageArray<uint32_t> listed, kept;
        const int32_t words = (rows + 31) / 32;
        // Out of memory leaves the output all -1, which ends as an empty result.
        if (!listed.Fill(std::max(words, 1), 0) || !kept.Fill(std::max(words, 1), 0)) break;
        // Done on one thread, because list neighbours may share a bitmap word.
        for (int32_t i = 0; i < h; ++i)
          if (input[i] >= 0 && input[i] < rows) SetBit(listed.data(), input[i]);
        const int32_t stride = db.RowStride();
        RunLoop(context, db.PageCount(), [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t p = r.begin(); p < r.end(); ++p) {
            const FileId first = p * kRowsPerPage;
            if (first >= rows) continue;
            const uint8_t* base = db.GetRow(first);
            if (!base) continue;
            const int32_t slot = CurrentWorkerSlot();
            // The last page may be only partly used.
            const int32_t count = std::min(kRowsPerPage, rows - first);
            for (int32_t k = 0; k < count; ++k) {
              const FileId id = first + k;
              if (!TestBit(listed.data(), id)) continue;
              const uint8_t* row = base + int64_t(k) * stride;
              // The row address is computed from the page base instead of through LiveRowAt, so
              // free slots must be skipped here.
              if (RowNameIndex(row) == kFreeSlotMark) continue;
              const int32_t answer = call(id, id, row, slot);  // the id is the position here
              if (answer == kRowTestKeep) {
                SetBit(kept.data(), id);  // a page covers 4096 whole words
              } else if (answer == kRowTestStop) {
                stop();
                return;
              }
            }
          }
        });
        // A second pass over the list restores its order. An id listed twice is tested once but
        // written at both of its positions.
        if (out)
          for (int32_t i = 0; i < h; ++i)
            if (input[i] >= 0 && input[i] < rows && TestBit(kept.data(), input[i])) out[i] = input[i];
        break;
      }
      case IdFilterStrategy::kPositionMap: {
        // The list inverted, id to position: for {7, 3}, map[7] = 0 and map[3] = 1. The walk meets
        // id 3 first and writes it to out[1], so the output is still 7, 3.
        LargePageArray<int32_t> map;
        if (!map.Fill(size, -1)) break;
        // Must be complete before the walk below reads the map. Ids from rows up to size are
        // stored but never looked up.
        RunLoop(context, h, [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i)
            if (input[i] >= 0 && input[i] < size) map[input[i]] = i;
        });
        RunLoop(context, rows, [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t id = r.begin(); id < r.end(); ++id) {
            const int32_t position = map[id];
            if (position == -1) continue;
            const uint8_t* row = LiveRowAt(db, id);
            if (!row) continue;
            const int32_t answer = call(position, id, row, CurrentWorkerSlot());
            if (answer == kRowTestKeep) {
              if (out) out[position] = id;
            } else if (answer == kRowTestStop) {
              stop();
              return;
            }
          }
        });
        break;
      }
    }
  });
  if (!output) return 0;
  // Closes the gaps: {9, -1, 7, -1} becomes {9, 7}. After a stop, the ids kept until then are
  // still returned.
  output->RemoveMinusOnes();
  return output->count();
}

int32_t ParallelFilterIdList(const rg_WenJianShuJuKu& db, tbb::task_arena* arena, tbb::task_group_context* context,
                             int32_t workers, const rg_DaYeShuZu_int& input, rg_DaYeShuZu_int* output,
                             const RowTest& test, int32_t strategyFlag) {
  if (output == &input) return 0;  // the output is rewritten while the input is read
  const IdFilterStrategy strategy = ChooseIdFilterStrategy(strategyFlag, input.count(), db.RowCount());
  return ParallelFilterIdListWith(strategy, db, arena, context, workers, input.data(), input.count(), output, test);
}

int32_t ParallelVisitIdList(const rg_WenJianShuJuKu& db, tbb::task_arena* arena, tbb::task_group_context* context,
                            rg_DaYeShuZu_int* output, const FileTypeSet& types) {
  ZEM_FUNCTION_TAG(L"{F4B078FC-A4FE-48EB-8526-5748171846BA}");
  const int32_t rows = db.RowCount();
  // One slot per row, indexed by id, so closing the gaps leaves ascending ids without a sort.
  if (output && !output->Fill(rows, -1)) return 0;
  int32_t* out = output ? output->data() : nullptr;
  std::atomic<uint8_t> stopped{0};
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  // Cap 0 means no limit on the parallelism.
  InArena(arena, 0, [&] {
    RunLoop(context, rows, [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t id = r.begin(); id < r.end(); ++id) {
        if (stopped.load(std::memory_order_relaxed)) return;
        const uint8_t* row = LiveRowAt(db, id);
        if (!row) continue;
        const int32_t answer =
            MatchFileType(db, reinterpret_cast<intptr_t>(&types), 0, 0, 0, 0, id, row, CurrentWorkerSlot());
        if (answer == kRowTestKeep) {
          if (out) out[id] = id;
        } else if (answer == kRowTestStop) {
          stopped.store(255);
          return;
        }
      }
  });
  });
  if (!output) return 0;
  output->RemoveMinusOnes();
  return output->count();
}

int32_t MatchFileType(const rg_WenJianShuJuKu& db, intptr_t typeSet, intptr_t, intptr_t, intptr_t, int32_t,
                      FileId, const uint8_t* row, int32_t) {
  const auto* types = reinterpret_cast<const FileTypeSet*>(typeSet);
  // A null set also lets every row through, before the row is looked at.
  if (!types || types->PassesAll()) return 1;
  const int32_t off = db.KnownFieldOffset(kKnownFileType);
  // A table without a file type field treats each row as type 0, so rows pass only if the set
  // holds 0. A null row gives 0.
  return row && types->Has(off >= 0 ? row[off] : 0) ? 1 : 0;
}

}  // namespace rg_Zemlok_ShuJuKu

// The parallel row scan of the ordinary name searches: keeps, in input
// order, the ids whose rows are live, in the search scope, of a selected
// file type, and whose name (or alias, or name and alias as one text)
// matches the keyword. For a large input every distinct name is matched
// once, in parallel, into a bitmap over name indexes, and a full input is
// walked page by page in storage order; its order is restored by counting
// per chunk. All loops run inside the engine arena, in the search's task-
// group context, under a cap of the caller's worker count. The caller holds
// the engine read lock; the table is only read (text features are cached).
#pragma once
#include <cstdint>

#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_ShuJuKu {

// 256 bits of selected file types; bit 0 (全部) or no bit lets every type
// through.
struct FileTypeSet {
  uint64_t words[4] = {0, 0, 0, 0};
  void Set(uint8_t type) { words[type >> 6] |= uint64_t(1) << (type & 63); }
  bool Has(uint8_t type) const { return (words[type >> 6] >> (type & 63)) & 1; }
  bool PassesAll() const { return (words[0] & 1) || !(words[0] | words[1] | words[2] | words[3]); }
};

// What the scan needs of a prepared search (the search orchestration's
// parameters implement it). Every member may be called from many worker
// threads at once.
class ScanSearchParams {
 public:
  virtual ~ScanSearchParams() = default;
  // 0 wildcard, 1 regular expression; other kinds never match.
  virtual int32_t MatchKind() const = 0;
  // The keyword is matched against full paths (never served by the scan).
  virtual bool FullPathSearch() const = 0;
  // 1 when the search must stop.
  virtual int IsCancelled() const = 0;
  // The result object's task-group context, or null.
  virtual tbb::task_group_context* ResultContext() const = 0;
  // Non-zero when the UTF-8 text (length bytes, NUL after them) matches.
  virtual int MatchName(const char* text, int32_t length, uint64_t featureMask, int32_t workerSlot) const = 0;
  // The keyword matcher's first candidate group for a feature mask under the
  // settings' match flags; -1 when the mask rules every group out. A
  // wildcard search's MatchName never matches a name whose non-zero mask is
  // ruled out (the scan leaves such names untouched).
  virtual int32_t FirstCandidateGroup(uint64_t featureMask) const = 0;
  // The mask bits FirstCandidateGroup reads: two non-zero masks that agree on
  // them get the same answer (the scan keeps answers per those bits).
  virtual uint64_t CandidateMaskBits() const { return ~uint64_t(0); }
  // Feature-mask bits every name MatchName accepts has (0: none known); the
  // scan leaves a name whose non-zero mask lacks one of them untouched.
  virtual uint64_t RequiredNameMask() const { return 0; }
  // Whether the filter conditions have scope entries, and the scope test.
  virtual bool HasScope() const = 0;
  virtual int IsInScope(const rg_WenJianShuJuKu& db, FileId id) const = 0;
};

// A scan over the table's whole default order reaches the matched names'
// rows from the names while they are at most the table's rows / share
// (64 unless set; 0: every scan passes over all rows and the whole order).
// Tests and benchmarks compare both ways.
void SetScanRowsReachShare(int32_t share);
// Scans so far that reached their rows from the names.
int64_t ScanRowsReachedFromNames();

// The calling thread's slot in the current task arena, -2 outside one.
int32_t CurrentWorkerSlot();

// Returns the number of ids written to `output` (0 and nothing done for a
// null output). workers: processors minus one (at least 1).
int32_t ParallelScanRows(const rg_WenJianShuJuKu& db, int32_t workers,
                         const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                         zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output, const ScanSearchParams& search,
                         const FileTypeSet& types);

// Where one scan's time went, on the calling thread's clock (benchmarks).
struct ScanSteps {
  int64_t namesNs = 0;   // distinct names matched (from the start of the scan)
  int64_t rowsNs = 0;    // rows tested
  int64_t orderNs = 0;   // hits put in input order and closed up
  int64_t totalNs = 0;
  int32_t parallelLoops = 0;  // parallel loops started
  int64_t namesTested = 0;    // names the name pass matched
};
int32_t ParallelScanRowsWithSteps(const rg_WenJianShuJuKu& db, int32_t workers,
                                  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& input,
                                  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* output,
                                  const ScanSearchParams& search, const FileTypeSet& types, ScanSteps* steps);

// 0 or 1: the name's bit when the bitmap is valid, else the name matched.
int MatchNameIndex(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, int32_t nameIndex,
                   int32_t workerSlot, const uint32_t* nameBitmap, bool bitmapValid);
// 0 or 1: the row's name and alias tested as one text "name alias" (wildcard
// searches only), so the terms of a keyword may hit either.
int MatchNameWithAlias(const rg_WenJianShuJuKu& db, const ScanSearchParams& search, int32_t nameIndex,
                       int32_t aliasIndex, int32_t workerSlot);

}  // namespace rg_Zemlok_ShuJuKu

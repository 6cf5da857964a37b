// Linking a scan's rows, the rating pass and the system alias pass.
#include "engine/indexing/walker/new_row_passes.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <atomic>
#include <mutex>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/database/changes/changes.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/indexing/scan_timing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;

namespace {

// Bounds a climb where no verdict can: a parent loop among rows older than firstRow has no slot to
// mark and would otherwise run forever.
constexpr int32_t kMaxClimb = 0x8001;

// kVisiting marks the rows of the climb under way; meeting it again means the chain has closed on
// itself. Each climb ends by overwriting its marks with kConnected or kDisconnected.
enum Verdict : uint8_t { kUnknown = 0, kConnected = 1, kDisconnected = 2, kVisiting = 3 };

// Runs body(first, last) over [first, end) in the engine arena on half the
// processors, marking a parallel pass over the table.
template <class Body>
void ParallelOverRows(const rg_WenJianShuJuKu& db, FileId first, FileId end, Body&& body) {
  if (first >= end) return;
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  // The limit holds for as long as this object lives, so it must stay in scope until execute
  // returns. The body runs on several threads at once and has to guard whatever its rows share.
  tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(zem::HalfProcessorCount()));
  zem::EngineArena().execute([&] {
    tbb::parallel_for(tbb::blocked_range<FileId>(first, end, 1),
                      [&](const tbb::blocked_range<FileId>& r) { body(r.begin(), r.end()); });
  });
}

}  // namespace

// Works in three steps over the new rows: set parents from references, decide which chains reach a
// root, then add up sizes and remove the rest. A parent may have a higher id than its child, so no
// climb can start before every row is linked.
LinkResult LinkEnumeratedRows(rg_WenJianShuJuKu& db, const ReferenceMap& directories, const ReferenceMap& files,
                              const std::vector<uint64_t>& parentReferences, FileId firstRow,
                              rg_Zemlok_WenJianMing::NameIndexMap& names, int32_t parentSizeSync,
                              ScanErrorTally& errors) {
  LinkResult result;
  const FileId end = db.RowCount();
  if (firstRow < 0 || firstRow > end) return result;
  for (FileId j = firstRow; j < end; ++j) {
    if (!db.IsIdValid(j)) continue;
    const size_t index = size_t(j - firstRow);
    uint64_t reference = 0;
    // Element i belongs to row firstRow + i: with firstRow 100, row 103 reads element 3. A row
    // past the end is noted as an error and looked up with reference 0.
    if (index < parentReferences.size()) reference = parentReferences[index];
    else errors.Note(kTextNoSuchId);
    const FileId* found = directories.Find(reference);
    if (!found) {
      // -1 ends a chain at a root, while -2 marks a broken one. The climb below stops at -2 as
      // disconnected, so this row and everything under it are removed.
      db.SetParent(j, -2);
      ++result.orphans;
      continue;
    }
    const FileId parent = *found;
    if (!db.IsDir(parent)) errors.Note(kTextParentNotDirectory);
    db.SetParent(j, parent);
    if (!parentSizeSync && !db.IsDir(j)) {
      // Rows sharing a file number take the size of the one row the map holds for it. This is
      // skipped with parentSizeSync, where sizes are added to the folders instead.
      const FileId* first = files.Find(db.GetFileNumber(j));
      if (first && *first != j) db.SetSize(j, db.GetSize(*first));
    }
  }

  // Every row climbs to a drive root; verdicts are remembered, so a chain
  // (or a cycle of corrupt records) is walked once, not once per row.
  const bool keepsSizes = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownSize) >= 0;
  std::vector<uint8_t> verdict(size_t(end - firstRow), kUnknown);
  std::vector<FileId> path, doomed;
  for (FileId j = firstRow; j < end; ++j) {
    if (!db.IsIdValid(j) || verdict[size_t(j - firstRow)] != kUnknown) continue;
    path.clear();
    uint8_t found = kDisconnected;
    FileId a = j;
    // Example with firstRow 10: row 10 has parent 11 and row 11 has parent -1. The climb from 10
    // collects both and marks them connected; a later row 12 under 10 then stops at its second
    // step.
    for (int32_t step = 0; step <= kMaxClimb; ++step) {
      if (a == -1) {
        found = kConnected;
        break;
      }
      if (a < 0 || !db.IsIdValid(a)) break;
      if (a >= firstRow) {
        uint8_t& v = verdict[size_t(a - firstRow)];
        if (v == kConnected || v == kDisconnected) {
          found = v;
          break;
        }
        // The verdict stays kDisconnected, so the rows of the cycle and those leading into it are
        // all removed.
        if (v == kVisiting) break;  // a cycle
        v = kVisiting;
        path.push_back(a);
      }
      a = db.GetParent(a);
    }
    for (FileId p : path) verdict[size_t(p - firstRow)] = found;
  }
  for (FileId j = firstRow; j < end; ++j) {
    if (!db.IsIdValid(j)) continue;
    // Rows are only collected here and removed after the loop, so no row is freed while sizes are
    // still being added.
    if (verdict[size_t(j - firstRow)] != kConnected) {
      db.SetParent(j, -2);
      doomed.push_back(j);
      continue;
    }
    if (parentSizeSync && keepsSizes && !db.IsDir(j)) {
      const uint64_t size = db.GetSize(j);
      if (size == 0) continue;
      FileId a = db.GetParent(j);
      for (int32_t step = 0; a >= 0 && step < kMaxClimb; ++step) {
        // A file of 300 bytes adds 300 to its folder and to each ancestor up to the root,
        // including rows older than this scan. The sum is kept to 48 bits.
        db.SetSize(a, (db.GetSize(a) + size) & 0xFFFFFFFFFFFFULL);
        a = db.GetParent(a);
      }
    }
  }
  for (FileId id : doomed) result.deleted += rg_Zemlok_ShuJuKu::RemoveRow(db, id, names);
  return result;
}

// Each row's rating is written by the one thread that holds its range, so no lock is taken here;
// the rater itself must accept concurrent calls.
void RateNewRows(rg_WenJianShuJuKu& db, const RowRater* rater, FileId firstRow) {
  if (!rater || db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownRating) < 0) return;
  ParallelOverRows(db, std::max(firstRow, 0), db.RowCount(), [&](FileId first, FileId last) {
    // One path buffer per thread, reused across ranges, because a range may be as small as a
    // single row.
    static zem::ThreadScratch<std::vector<char>> tBufferSlot;
    std::vector<char>& buffer =
        tBufferSlot.Get([] { return new std::vector<char>(size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest)); });
    for (FileId id = first; id < last; ++id) {
      if (!db.IsIdValid(id)) continue;
      int32_t length = 0;
      uint64_t mask = 0;
      const char* path = db.BuildPath(id, buffer.data(), int32_t(buffer.size()), &length, &mask);
      // The name is what follows the last backslash: for "C:\dir\f2.jpg", length 13, nameStart
      // stops at 7 and the name has 6 bytes. Without a backslash, as in "C:", the whole path is
      // the name.
      int32_t nameStart = length;
      while (nameStart > 0 && path[nameStart - 1] != '\\') --nameStart;
      const uint16_t rating = rater->RateFile(path + nameStart, length - nameStart, path, length, db.IsDir(id),
                                              db.GetModifyDate(id), mask);
      db.SetRatingRaw(id, rating);
    }
  });
}

// Returns how many rows received an alias. One lock covers the lookup, the name store, the names
// map and the row's changes, so the alias source is never called by two threads of this pass at
// once.
int32_t ApplySystemAliasesToNewRows(rg_WenJianShuJuKu& db, const SystemAliasSource* aliases, FileId firstRow,
                                    rg_Zemlok_WenJianMing::NameIndexMap& names) {
  if (!aliases || !db.AliasFlag() || !aliases->HasSystemAliasRules()) return 0;
  std::mutex lock;
  std::atomic<int32_t> count{0};
  ParallelOverRows(db, std::max(firstRow, 0), db.RowCount(), [&](FileId first, FileId last) {
    int32_t local = 0;
    for (FileId id = first; id < last; ++id) {
      if (!db.IsIdValid(id)) continue;
      // The rating changes under the lock too: AddRating may touch shared orders.
      std::lock_guard<std::mutex> hold(lock);
      std::string_view alias;
      if (!aliases->FindSystemAlias(db, id, &alias)) continue;
      // A row that already has an alias is not skipped: a matching rule replaces it, and the
      // reference to the old name is given back.
      const int32_t old = db.GetAliasNameIndex(id);
      if (old >= 0) db.NameStore().ReleaseName(old, names);
      const int32_t index =
          db.NameStore().AddName(names, rg_Zemlok_WenJianMing::NameView{alias.data(), int32_t(alias.size())});
      // Only a row whose alias was really stored gains the 5 points and is counted.
      if (index < 0 || !db.SetAlias(id, index)) continue;
      db.AddRating(id, 5);
      ++local;
    }
    count.fetch_add(local);
  });
  return count.load();
}

// The order matters: the rating pass sets each rating outright and would wipe out the 5 points
// added by the alias pass if it ran later. Rule aliases come last, so they replace those the
// desktop.ini hook gave.
void RunNewRowPasses(rg_WenJianShuJuKu& db, IndexingHost& host, FileId firstRow,
                     rg_Zemlok_WenJianMing::NameIndexMap& names) {
  zem::TimingTable& table = ScanTimingTable(db);
  const zem::ScanTimingNodes& nodes = ScanTiming();
  const bool on = db.scanTiming != 0;
  {
    zem::ScopedTiming t(table, nodes.refreshRatings, on);
    RateNewRows(db, host.Rater(), firstRow);
  }
  if (NewRowPasses* passes = host.NewRowPassHooks()) {
    zem::ScopedTiming t(table, nodes.desktopAlias, on);
    passes->ApplyDesktopIniNames(db, firstRow, names);
  }
  {
    zem::ScopedTiming t(table, nodes.pathAlias, on);
    ApplySystemAliasesToNewRows(db, host.SystemAliases(), firstRow, names);
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

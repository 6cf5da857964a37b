// The parallel re-sort: a rank table over the sorted name index, a count of
// live rows per page, one key pass that writes a (key, tie, id) record per
// live row in id order, oneTBB's parallel sort of the records and a gather
// of their ids into the caller's array. All passes run inside the engine
// arena under a cap of the sort's parallelism; the working arrays are page
// memory freed before the call returns.
#include "engine/database/orders/parallel_sort.h"

#include <atomic>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/path_order.h"
#include "engine/database/orders/sort_parallelism.h"
#include "engine/database/orders/sort_keys_internal.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

using zem::LargePageArray;

std::atomic<bool> g_pathsByTree{true};

// One row's keys. kTieOnly records carry primary 0, kAliasKey records tie 0.
struct KeyRecord {
  uint64_t primary;
  uint64_t tie;
  int32_t id;
};
// One row's text key (a view into the name store) and tie.
struct TextRecord {
  const char* bytes;
  uint64_t tie;
  int32_t length;
  int32_t id;
};

class SortRun {
 public:
  SortRun(const rg_WenJianShuJuKu& db, int32_t field, int32_t ascending, tbb::task_group_context* context)
      : db_(db), field_(field), ascending_(ascending), kind_(SortKeyKindOf(field)),
        context_(context ? context : &ownContext_) {}

  // Builds the records; false when memory ran out or the run was cancelled.
  bool Prepare() {
    context_->reset();
    rows_ = db_.RowCount();
    if (!CountLiveRows()) return false;
    if (kind_ == SortKeyKind::kUnsorted) return !Cancelled();
    if (field_ == kSortPath && g_pathsByTree.load()) {  // needs no rank table: ties are rare there
      const PathOrderOutcome o = OrderLiveRowsByPath(db_, ascending_, offsets_, *context_, treeOrder_);
      if (o == PathOrderOutcome::kOrdered) return treeOrdered_ = true;
      treeOrder_ = LargePageArray<int32_t>();
      if (o == PathOrderOutcome::kFailed || Cancelled()) return false;
    }
    if (!BuildRankTable()) return false;
    if (kind_ == SortKeyKind::kText) return textual_ = FillTextRecords();
    if (kind_ == SortKeyKind::kBuiltText && BuildPathTexts()) return textual_ = true;
    if (Cancelled()) return false;
    return FillKeyRecords();
  }
  bool Sort();
  // Writes the ids in order into `out` (room for LiveCount() elements).
  bool Gather(int32_t* out);
  int32_t LiveCount() const { return live_; }

 private:
  bool Cancelled() const { return context_->is_group_execution_cancelled(); }
  template <class Body>
  bool Loop(int32_t count, Body&& body) {
    if (Cancelled()) return false;
    if (count <= 0) return true;
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(SortParallelism()));
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, 1), body, tbb::auto_partitioner(), *context_);
    });
    return !Cancelled();
  }
  int32_t PageRows(int32_t page) const {
    const int64_t first = int64_t(page) * kRowsPerPage;
    return first >= rows_ ? 0 : int32_t(std::min<int64_t>(kRowsPerPage, rows_ - first));
  }

  bool CountLiveRows();
  bool BuildRankTable();
  bool FillKeyRecords();
  bool FillTextRecords();
  // Builds every row's path once, into one block per row page, and views
  // it from text records; false (nothing kept) when the paths would pass the
  // limit or memory runs out: they are then built during comparisons.
  bool BuildPathTexts();
  // Calls visit(index, id) for the live ids of a page, index counting from
  // the page's offset among the live rows.
  template <class Visit>
  void ForLiveRowsOfPage(int32_t page, Visit&& visit) const {
    const int32_t rows = PageRows(page);
    int32_t index = offsets_[page];
    const FileId first = page * kRowsPerPage;
    for (int32_t k = 0; k < rows; ++k)
      if (db_.GetLiveRow(first + k)) visit(index++, first + k);
  }
  int32_t RankOfRow(FileId id) const {
    const int32_t q = db_.GetNameIndex(id);
    return q >= 0 && q < rankByName_.count() ? rankByName_[q] : -1;
  }

  const rg_WenJianShuJuKu& db_;
  const int32_t field_;
  const int32_t ascending_;
  const SortKeyKind kind_;
  tbb::task_group_context ownContext_;
  tbb::task_group_context* context_;
  rg_WenJianShuJuKu::ParallelPassGuard pass_{db_};
  int32_t rows_ = 0;
  int32_t pages_ = 0;
  int32_t live_ = 0;
  LargePageArray<int32_t> offsets_;     // per page: live rows of the pages before it
  LargePageArray<int32_t> rankByName_;  // name index -> its position in the sorted index
  LargePageArray<KeyRecord> keys_;
  LargePageArray<TextRecord> texts_;
  std::vector<std::vector<char>> pathPages_;  // built paths, one block per row page
  LargePageArray<int32_t> treeOrder_;         // 文件路径 ordered by the folder tree
  bool treeOrdered_ = false;
  bool textual_ = false;  // the records are texts_ (text keys or built paths)
};

// Most bytes of paths built up front (one heap block per row page).
constexpr int64_t kMaxPathBytes = int64_t(5) << 29;  // 2.5 GiB
std::atomic<int64_t> g_pathBlockLimit{kMaxPathBytes};

bool SortRun::CountLiveRows() {
  pages_ = int32_t((int64_t(rows_) + kRowsPerPage - 1) / kRowsPerPage);
  if (!offsets_.Fill(pages_ + 1, 0)) return false;
  if (!Loop(pages_, [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t p = r.begin(); p < r.end(); ++p) {
          const int32_t rows = PageRows(p);
          const FileId first = p * kRowsPerPage;
          int32_t n = 0;
          for (int32_t k = 0; k < rows; ++k) n += db_.GetLiveRow(first + k) ? 1 : 0;
          offsets_[p + 1] = n;
        }
      }))
    return false;
  for (int32_t p = 0; p < pages_; ++p) offsets_[p + 1] += offsets_[p];
  live_ = offsets_[pages_];
  return true;
}

bool SortRun::BuildRankTable() {
  const auto& store = db_.NameStore();
  const auto& sorted = store.Sorted();
  if (!rankByName_.Fill(std::max(store.count(), 1), -1)) return false;
  return Loop(sorted.count(), [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t j = r.begin(); j < r.end(); ++j) {
      const int32_t index = sorted.At(j);
      if (index < 0 || index >= rankByName_.count()) continue;
      const auto* e = store.Entry(index);
      // An empty name has no rank, as in GetNameRank.
      if (e && rg_Zemlok_WenJianMing::EntryLength(e) > 0) rankByName_[index] = j;
    }
  });
}

bool SortRun::FillKeyRecords() {
  if (!keys_.SetCountDiscard(live_)) return false;
  auto rankOf = [this](FileId id) { return RankOfRow(id); };
  return Loop(pages_, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t p = r.begin(); p < r.end(); ++p) {
      ForLiveRowsOfPage(p, [&](int32_t index, FileId id) {
        KeyRecord& k = keys_[index];
        k.id = id;
        const uint8_t type = db_.GetFileType(id);
        const int32_t rank = RankOfRow(id);
        switch (kind_) {
          case SortKeyKind::kAliasKey: {
            const int32_t alias = db_.GetAliasNameIndex(id);
            int32_t aliasRank = rank;
            if (db_.AliasFlag() && alias >= 0 && alias < rankByName_.count() && rankByName_[alias] != -1)
              aliasRank = rankByName_[alias];
            k.primary = MakeAliasSortKey(aliasRank, type, alias != -1, ascending_);
            k.tie = 0;
            break;
          }
          case SortKeyKind::kNumeric:
            k.primary = NumericSortKey(db_, field_, id, rankOf);
            k.tie = MakeNameTieKey(rank, type);
            break;
          default:  // the tie alone; paths are built while sorting
            k.primary = 0;
            k.tie = MakeNameTieKey(rank, type);
            break;
        }
      });
    }
  });
}

bool SortRun::FillTextRecords() {
  if (!texts_.SetCountDiscard(live_)) return false;
  return Loop(pages_, [&](const tbb::blocked_range<int32_t>& r) {
    for (int32_t p = r.begin(); p < r.end(); ++p) {
      ForLiveRowsOfPage(p, [&](int32_t index, FileId id) {
        TextRecord& t = texts_[index];
        const NameView key = GetTextSortKey(db_, field_, id, 0);  // a view into the name store
        t.bytes = key.bytes;
        t.length = key.length;
        t.tie = MakeNameTieKey(RankOfRow(id), db_.GetFileType(id));
        t.id = id;
      });
    }
  });
}

bool SortRun::BuildPathTexts() {
  if (!texts_.SetCountDiscard(live_)) return false;
  pathPages_.assign(size_t(pages_), {});
  const int64_t limit = g_pathBlockLimit.load();
  std::atomic<int64_t> total{0};
  std::atomic<bool> tooLarge{false};
  bool built = false;
  try {
    built = Loop(pages_, [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t p = r.begin(); p < r.end(); ++p) {
        if (tooLarge.load(std::memory_order_relaxed)) return;
        std::vector<char>& block = pathPages_[size_t(p)];
        block.reserve(size_t(PageRows(p)) * 96);
        // Offsets first: the block may move while it grows.
        ForLiveRowsOfPage(p, [&](int32_t index, FileId id) {
          const NameView path = GetTextSortKey(db_, field_, id, 0);
          texts_[index] = TextRecord{reinterpret_cast<const char*>(uintptr_t(block.size())),
                                     MakeNameTieKey(RankOfRow(id), db_.GetFileType(id)), path.length, id};
          block.insert(block.end(), path.bytes, path.bytes + path.length);
        });
        for (int32_t i = offsets_[p]; i < offsets_[p + 1]; ++i)
          texts_[i].bytes = block.data() + uintptr_t(texts_[i].bytes);
        if (total.fetch_add(int64_t(block.size())) + int64_t(block.size()) > limit) tooLarge.store(true);
      }
    });
  } catch (const std::bad_alloc&) {
    built = false;
  }
  if (!built || tooLarge.load()) {
    pathPages_.clear();
    pathPages_.shrink_to_fit();
    return false;
  }
  return true;
}

bool SortRun::Sort() {
  if (Cancelled()) return false;
  if (kind_ == SortKeyKind::kUnsorted || live_ < 2 || treeOrdered_) return true;
  const bool up = ascending_ != 0;
  tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(SortParallelism()));
  zem::EngineArena().execute([&] {
    if (textual_) {
      tbb::parallel_sort(texts_.begin(), texts_.end(), [up](const TextRecord& a, const TextRecord& b) {
        const int c = CompareTextKeys(a.bytes, a.length, a.tie, b.bytes, b.length, b.tie);
        return c != 0 ? (up ? c < 0 : c > 0) : a.id < b.id;
      });
    } else if (kind_ == SortKeyKind::kBuiltText) {
      const rg_WenJianShuJuKu& db = db_;
      const int32_t field = field_;
      tbb::parallel_sort(keys_.begin(), keys_.end(), [&db, field, up](const KeyRecord& a, const KeyRecord& b) {
        const NameView pa = GetTextSortKey(db, field, a.id, 0);
        const NameView pb = GetTextSortKey(db, field, b.id, 1);
        const int c = CompareTextKeys(pa.bytes, pa.length, a.tie, pb.bytes, pb.length, b.tie);
        return c != 0 ? (up ? c < 0 : c > 0) : a.id < b.id;
      });
    } else {
      tbb::parallel_sort(keys_.begin(), keys_.end(), [up](const KeyRecord& a, const KeyRecord& b) {
        const int c = CompareNumericKeys(a.primary, a.tie, b.primary, b.tie);
        return c != 0 ? (up ? c < 0 : c > 0) : a.id < b.id;
      });
    }
  });
  return !Cancelled();
}

bool SortRun::Gather(int32_t* out) {
  if (kind_ == SortKeyKind::kUnsorted) {
    return Loop(pages_, [&](const tbb::blocked_range<int32_t>& r) {
      for (int32_t p = r.begin(); p < r.end(); ++p) ForLiveRowsOfPage(p, [&](int32_t i, FileId id) { out[i] = id; });
    });
  }
  return Loop(live_, [&](const tbb::blocked_range<int32_t>& r) {
    if (treeOrdered_) {
      std::memcpy(out + r.begin(), treeOrder_.data() + r.begin(), size_t(r.end() - r.begin()) * sizeof(int32_t));
    } else if (textual_) {
      for (int32_t i = r.begin(); i < r.end(); ++i) out[i] = texts_[i].id;
    } else {
      for (int32_t i = r.begin(); i < r.end(); ++i) out[i] = keys_[i].id;
    }
  });
}

// The checks every sort makes before it reads the table; false refuses.
bool MaySort(const rg_WenJianShuJuKu& db, int32_t& field) {
  if (const DatabaseOwner* owner = db.Owner(); owner && owner->ReadDepth() < 1 && owner->WriteDepth() < 1) {
    zem::db::ShowErrorOfferUpdate(L"当前线程未拥有读取权限!", L"rg_WenJianShuJuKu::SortAllIdsByField");
    return false;
  }
  if (db.KnownFieldOffset(kKnownNameIndex) < 0) return false;
  field = SubstituteSortField(db, field);
  return db.RowCount() > 0;
}

// Sorts into a scratch run; `place(n)` makes room for n ids in the caller's
// array (false: out of memory, the array unchanged) and returns its storage.
template <class Place>
int32_t RunSort(const rg_WenJianShuJuKu& db, int32_t& field, int32_t ascending, tbb::task_group_context* context,
                Place&& place) {
  if (!MaySort(db, field)) return 0;
  SortRun run(db, field, ascending, context);
  if (!run.Prepare() || !run.Sort()) return 0;
  int32_t* out = place(run.LiveCount());
  if (!out) return 0;
  return run.Gather(out) ? 1 : 0;
}

}  // namespace

void SetSortPathBlockLimit(int64_t bytes) {
  g_pathBlockLimit.store(bytes < 0 ? kMaxPathBytes : std::min(bytes, kMaxPathBytes));
}

void SetSortPathsByTree(bool on) { g_pathsByTree.store(on); }

int32_t SortAllIdsByField(const rg_WenJianShuJuKu& db, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& ids,
                          int32_t& field, int32_t ascending, tbb::task_group_context* context) {
  ZEM_FUNCTION_TAG(L"{135A1EC3-4055-4759-BFE1-609F7CB97B37}");
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int fresh;
  const int32_t sorted = RunSort(db, field, ascending, context, [&](int32_t n) -> int32_t* {
    if (!fresh.SetCountDiscard(n)) return nullptr;
    return n > 0 ? fresh.data() : reinterpret_cast<int32_t*>(&fresh);  // non-null for an empty result
  });
  if (sorted) ids.swap(fresh);
  return sorted;
}

}  // namespace rg_Zemlok_ShuJuKu

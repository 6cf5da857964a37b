#include "engine/database/orders/path_order.h"

#include <algorithm>
#include <bit>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_reduce.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/database/orders/sort_parallelism.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

using zem::LargePageArray;

constexpr uint8_t kSeparator = '\\';
// The longest path BuildPath writes whole into a path buffer.
constexpr int64_t kMaxPathLength = int64_t(kPathBufferRequest) - 2;
constexpr int32_t kRowGrain = 16384;

// A row (its name) or a folder's block (its name and then '\'), filed under
// its group: 0 for the roots, parent id + 1 otherwise. Small: fresh memory
// is most of the cost.
struct PathItem {
  const char* name;
  int32_t id;  // the row, or the folder of a block
  uint16_t length;
  uint8_t block;
  uint8_t spare;
};
static_assert(sizeof(PathItem) == 16);

// Within a group: name bytes with a block's '\' after its name, then rows
// before blocks, then the tie key (rarely needed, so made here), then the id
// (in `up` order: a walk backwards then gives equal keys in ascending id
// order).
template <class TieOf>
struct ItemLess {
  bool up;
  TieOf tieOf;
  bool operator()(const PathItem& a, const PathItem& b) const {
    const int32_t n = a.length < b.length ? a.length : b.length;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t x, y;
      std::memcpy(&x, a.name + i, 8);
      std::memcpy(&y, b.name + i, 8);
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y);
    }
    for (; i < n; ++i) {
      const uint8_t x = uint8_t(a.name[i]), y = uint8_t(b.name[i]);
      if (x != y) return x < y;
    }
    if (a.length < b.length) return a.block ? kSeparator < uint8_t(b.name[n]) : true;
    if (a.length > b.length) return b.block ? uint8_t(a.name[n]) < kSeparator : false;
    if (a.block != b.block) return a.block < b.block;
    if (!a.block) {
      const uint64_t x = tieOf(a.id), y = tieOf(b.id);
      if (x != y) return x < y;
    }
    return up ? a.id < b.id : a.id > b.id;
  }
};

bool SameName(const PathItem& a, const PathItem& b) {
  return a.length == b.length && std::memcmp(a.name, b.name, size_t(a.length)) == 0;
}

class PathOrderRun {
 public:
  PathOrderRun(const rg_WenJianShuJuKu& db, int32_t ascending, const LargePageArray<int32_t>& pageOffsets,
               tbb::task_group_context& context)
      : db_(db), up_(ascending != 0), offsets_(pageOffsets), context_(context),
        rows_(db.RowCount()), pages_(pageOffsets.count() - 1), live_(pageOffsets[pageOffsets.count() - 1]) {}

  PathOrderOutcome Run(LargePageArray<int32_t>& order) {
    if (db_.KnownFieldOffset(kKnownParent) < 0) return PathOrderOutcome::kUnsuited;
    PathOrderOutcome o = FillItems();
    if (o != PathOrderOutcome::kOrdered) return o;
    if ((o = SortGroups()) != PathOrderOutcome::kOrdered) return o;
    if (!order.SetCountDiscard(live_)) return PathOrderOutcome::kFailed;
    return Walk(order.data());
  }

 private:
  bool Cancelled() const { return context_.is_group_execution_cancelled(); }
  template <class Body>
  bool Loop(int32_t count, int32_t grain, Body&& body) {
    if (Cancelled()) return false;
    if (count <= 0) return true;
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(SortParallelism()));
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, count, grain), body, tbb::auto_partitioner(), context_);
    });
    return !Cancelled();
  }

  static constexpr uint32_t kNoGroup = UINT32_MAX;
  uint32_t GroupOf(FileId id) const;
  int32_t GroupSize(int32_t group) const { return start_[group + 1] - start_[group]; }
  PathOrderOutcome FillItems();
  PathOrderOutcome SortGroups();
  PathOrderOutcome Walk(int32_t* out);

  const rg_WenJianShuJuKu& db_;
  const bool up_;
  const LargePageArray<int32_t>& offsets_;
  tbb::task_group_context& context_;
  const int32_t rows_;
  const int32_t pages_;
  const int32_t live_;
  LargePageArray<PathItem> items_;  // the live rows and the folders' blocks, by group
  LargePageArray<int32_t> start_;   // per group: its first item (groups + 1 entries)
};

// The group of a live row; kNoGroup when BuildPath would report its parent.
uint32_t PathOrderRun::GroupOf(FileId id) const {
  const FileId parent = db_.GetParent(id);
  if (parent == -1) return 0;
  if (parent < 0 || parent >= rows_) return kNoGroup;
  // A path stops below a missing row: the row then heads it, as a root does.
  return db_.GetLiveRow(parent) ? uint32_t(parent) + 1 : 0;
}

// Items are placed by group (a count, its running sum and a scatter), then
// each group is sorted on its own: groups are small and their names close.
PathOrderOutcome PathOrderRun::FillItems() {
  const int32_t groups = rows_ + 1;
  if (!start_.Fill(groups + 1, 0)) return PathOrderOutcome::kFailed;
  std::atomic<bool> unsuited{false};
  int32_t* counts = start_.data() + 1;
  if (!Loop(rows_, kRowGrain, [&](const tbb::blocked_range<int32_t>& r) {
        {
          for (FileId id = r.begin(); id < r.end(); ++id) {
            if (!db_.GetLiveRow(id)) continue;
            const uint32_t group = GroupOf(id);
            if (group == kNoGroup) {
              unsuited.store(true, std::memory_order_relaxed);
              return;
            }
            __atomic_fetch_add(&counts[group], db_.IsDir(id) ? 2 : 1, __ATOMIC_RELAXED);
          }
        }
      }))
    return PathOrderOutcome::kFailed;
  if (unsuited.load()) return PathOrderOutcome::kUnsuited;
  int64_t total = 0;
  for (int32_t g = 0; g < groups; ++g) {
    const int32_t n = counts[g];
    counts[g] = int32_t(total);
    total += n;
    if (total > INT32_MAX - 2) return PathOrderOutcome::kFailed;
  }
  // counts[g] now runs from the start of group g; after the scatter it is
  // the start of group g + 1.
  if (!items_.SetCountDiscard(int32_t(total))) return PathOrderOutcome::kFailed;
  if (!Loop(rows_, kRowGrain, [&](const tbb::blocked_range<int32_t>& r) {
        {
          for (FileId id = r.begin(); id < r.end(); ++id) {
            if (!db_.GetLiveRow(id)) continue;
            const uint32_t group = GroupOf(id);
            const rg_Zemlok_WenJianMing::NameEntry* e = db_.NameStore().Entry(db_.GetNameIndex(id));
            // BuildPath reports a missing name; a name with the separator
            // would split into two.
            const NameView name = e ? rg_Zemlok_WenJianMing::EntryView(e) : NameView{};
            if (!e || (name.length > 0 && std::memchr(name.bytes, kSeparator, size_t(name.length)))) {
              unsuited.store(true, std::memory_order_relaxed);
              return;
            }
            const bool folder = db_.IsDir(id) != 0;
            const int32_t at = __atomic_fetch_add(&counts[group], folder ? 2 : 1, __ATOMIC_RELAXED);
            items_[at] = PathItem{name.bytes, id, uint16_t(name.length), 0, 0};
            if (folder) items_[at + 1] = PathItem{name.bytes, id, uint16_t(name.length), 1, 0};
          }
        }
      }))
    return PathOrderOutcome::kFailed;
  start_[0] = 0;
  return unsuited.load() ? PathOrderOutcome::kUnsuited : PathOrderOutcome::kOrdered;
}

PathOrderOutcome PathOrderRun::SortGroups() {
  std::atomic<bool> unsuited{false};
  auto tieOf = [this](FileId id) { return NameTieKey(db_, id); };  // a search of the sorted names
  const ItemLess<decltype(tieOf)> less{up_, tieOf};
  if (!Loop(rows_ + 1, 2048, [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t g = r.begin(); g < r.end(); ++g) {
          PathItem* b = items_.data() + start_[g];
          PathItem* e = items_.data() + start_[g + 1];
          if (e - b < 2) continue;
          std::sort(b, e, less);
          // Two sibling folders of one name, both with contents: their
          // contents interleave by path, which the walk does not do.
          for (PathItem* x = b + 1; x < e; ++x)
            if (x->block && x[-1].block && SameName(*x, x[-1]) && GroupSize(x->id + 1) > 0 &&
                GroupSize(x[-1].id + 1) > 0)
              unsuited.store(true, std::memory_order_relaxed);
        }
      }))
    return PathOrderOutcome::kFailed;
  return unsuited.load() ? PathOrderOutcome::kUnsuited : PathOrderOutcome::kOrdered;
}

PathOrderOutcome PathOrderRun::Walk(int32_t* out) {
  struct Frame {
    int32_t position;  // the next item of the group to visit
    uint32_t group;
    int64_t prefix;  // length of the group's folder path and '\' (0 for the roots)
  };
  std::vector<Frame> stack;
  stack.reserve(64);
  int32_t written = 0;
  const int step = up_ ? 1 : -1;
  auto enter = [&](uint32_t group, int64_t prefix) {
    const int32_t g = int32_t(group);
    if (GroupSize(g) > 0) stack.push_back(Frame{up_ ? start_[g] : start_[g + 1] - 1, group, prefix});
  };
  enter(0, 0);
  int32_t visits = 0;
  while (!stack.empty()) {
    if ((++visits & 0xFFFF) == 0 && Cancelled()) return PathOrderOutcome::kFailed;
    Frame& f = stack.back();
    if (f.position < start_[int32_t(f.group)] || f.position >= start_[int32_t(f.group) + 1]) {
      stack.pop_back();
      continue;
    }
    const PathItem& item = items_[f.position];
    f.position += step;
    if (!item.block) {
      // More names than BuildPath walks, or a path it cuts short.
      if (int64_t(stack.size()) > kMaxTreeDepth || f.prefix + item.length > kMaxPathLength)
        return PathOrderOutcome::kUnsuited;
      if (written >= live_) return PathOrderOutcome::kUnsuited;
      out[written++] = item.id;
    } else {
      const int64_t prefix = f.prefix + item.length + 1;
      if (int64_t(stack.size()) >= kMaxTreeDepth && GroupSize(item.id + 1) > 0) return PathOrderOutcome::kUnsuited;
      enter(uint32_t(item.id) + 1, prefix);
    }
  }
  // Rows under a cycle or a non-folder parent are not reached.
  return written == live_ ? PathOrderOutcome::kOrdered : PathOrderOutcome::kUnsuited;
}

// ---------------------------------------------------------------- first rows by path

// Isolated: a caller inside a task of the engine arena takes no other task
// while it waits here.
template <class Body>
void ForRows(int32_t rows, Body&& body, int32_t grain = kRowGrain) {
  zem::EngineArena().execute([&] {
    tbb::this_task_arena::isolate([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, rows, grain),
                        [&](const tbb::blocked_range<int32_t>& r) { body(r.begin(), r.end()); });
    });
  });
}

// A bit per live row in `live` (the workers take whole words).
void LiveBits(const rg_WenJianShuJuKu& db, uint64_t* live) {
  const int32_t rows = db.RowCount();
  ForRows((rows + 63) / 64, [&](int32_t a, int32_t b) {
    for (int32_t w = a; w < b; ++w) {
      uint64_t word = 0;
      const FileId last = std::min(rows, (w + 1) << 6);
      for (FileId id = w << 6; id < last; ++id)
        if (db.GetLiveRow(id)) word |= uint64_t(1) << (id & 63);
      live[w] = word;
    }
  }, kRowGrain / 64);
}

// Whether a walk from the root list through the child chains, descending
// into folders only, reaches every live row exactly once.
bool WholeTreeReached(const rg_WenJianShuJuKu& db) {
  const auto& index = db.ChildIndex();
  const int32_t rows = db.RowCount();
  const int64_t limit = int64_t(rows) + 1;
  std::vector<uint8_t> seen(size_t(rows), 0);
  std::vector<FileId> stack;
  int64_t reached = 0;
  auto reach = [&](FileId c) {
    if (seen[size_t(c)]) return false;
    seen[size_t(c)] = 1;
    ++reached;
    if (db.IsDir(c)) stack.push_back(c);
    return true;
  };
  for (FileId r : db.RootList())
    if (r >= 0 && r < rows && db.GetLiveRow(r) && db.GetParent(r) == -1 && !reach(r)) return false;
  while (!stack.empty()) {
    const FileId p = stack.back();
    stack.pop_back();
    int64_t steps = 0;
    for (FileId c = index.GetFirstChild(p); c != -1 && steps < limit; c = index.NextSibling(c), ++steps)
      if (c >= 0 && c < rows && db.GetLiveRow(c) && db.GetParent(c) == p && !reach(c)) return false;
  }
  std::atomic<int64_t> live{0};
  ForRows(rows, [&](int32_t a, int32_t b) {
    int64_t part = 0;
    for (FileId id = a; id < b; ++id) part += db.GetLiveRow(id) ? 1 : 0;
    live.fetch_add(part, std::memory_order_relaxed);
  });
  return reached == live.load();
}

// What the walk needs of the whole tree: the live rows as bits and whether
// every live row is reached from a root. Both follow from the tree alone,
// so the last facts are kept while the table's tree version stands (one
// pass over every row, and a walk of the whole tree, after each change).
struct TreeFacts {
  const rg_WenJianShuJuKu* db = nullptr;
  uint64_t version = 0;
  int32_t rows = 0;
  std::vector<uint64_t> live;
  int64_t liveCount = 0;
  bool whole = false;
};

std::shared_ptr<const TreeFacts> FactsOf(const rg_WenJianShuJuKu& db) {
  static std::mutex lock;
  static std::shared_ptr<const TreeFacts> kept;
  std::lock_guard<std::mutex> hold(lock);
  const uint64_t version = db.TreeVersion();
  if (kept && kept->db == &db && kept->version == version && kept->rows == db.RowCount()) return kept;
  kept.reset();
  auto facts = std::make_shared<TreeFacts>();
  facts->db = &db;
  facts->version = version;
  facts->rows = db.RowCount();
  facts->live.resize(size_t(facts->rows + 63) / 64);
  LiveBits(db, facts->live.data());
  for (uint64_t w : facts->live) facts->liveCount += std::popcount(w);
  facts->whole = WholeTreeReached(db);
  kept = std::move(facts);
  return kept;
}

class FirstByPathWalk {
 public:
  FirstByPathWalk(const rg_WenJianShuJuKu& db, const int32_t* rows, int32_t count, int32_t keep, bool up,
                  const std::function<bool()>& cancelled, std::vector<int32_t>& best, bool allLive,
                  const std::function<bool(FileId)>* accept, int64_t visits)
      : db_(db), rows_(rows), count_(count), keep_(keep), step_(up ? 1 : -1), cancelled_(cancelled), best_(best),
        budget_(visits >= 0 ? std::min(visits, 2 * int64_t(count) + 4096) : 2 * int64_t(count) + 4096),
        allLive_(allLive), accept_(accept) {}

  PathOrderOutcome Run() {
    best_.clear();
    if (keep_ <= 0 || count_ <= 0) return PathOrderOutcome::kOrdered;
    if (db_.KnownFieldOffset(kKnownParent) < 0) return PathOrderOutcome::kUnsuited;
    facts_ = FactsOf(db_);
    if (!facts_->whole) return PathOrderOutcome::kUnsuited;
    if (allLive_ && count_ == facts_->liveCount) {
      inBits_ = facts_->live.data();
    } else {
      if (!MarkInput(facts_->live.data())) return PathOrderOutcome::kUnsuited;
      inBits_ = in_.data();
    }
    return Walk();
  }

 private:
  struct Frame {
    std::vector<PathItem> items;
    int32_t at = 0, stop = 0;
    int64_t prefix = 0;  // length of the folder's path and '\' (0 for the roots)
  };

  // The input as a bitmap; false for an id twice or not live (not in
  // `live`, a bit per live row). Each slice of the list marks a bitmap of
  // its own (no lines shared between workers), then the bitmaps are joined:
  // an id in two of them is one twice. The slices' bitmaps are kept for the
  // thread's next run (fresh pages cost more).
  bool MarkInput(const uint64_t* live) {
    const int32_t rows = db_.RowCount();
    const size_t words = size_t(rows + 63) / 64;
    const int32_t slices = std::max<int32_t>(1, std::min<int32_t>(8, count_ / 65536));
    static thread_local std::vector<uint64_t> kept;
    kept.assign(words * size_t(slices), 0);
    const uint64_t* parts = kept.data();  // the workers see this thread's array
    uint64_t* partsOut = kept.data();
    std::atomic<bool> odd{false};
    zem::EngineArena().execute([&] {
      tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<int32_t>(0, slices, 1), [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t sl = r.begin(); sl < r.end(); ++sl) {
            uint64_t* bits = partsOut + words * size_t(sl);
            const int32_t from = int32_t(int64_t(count_) * sl / slices), to = int32_t(int64_t(count_) * (sl + 1) / slices);
            for (int32_t i = from; i < to; ++i) {
              const FileId id = rows_[i];
              if (id < 0 || id >= rows) {
                odd.store(true, std::memory_order_relaxed);
                return;
              }
              const uint64_t bit = uint64_t(1) << (id & 63);
              if (bits[id >> 6] & bit) {
                odd.store(true, std::memory_order_relaxed);
                return;
              }
              bits[id >> 6] |= bit;
            }
          }
        });
      });
    });
    if (odd.load()) return false;
    in_.resize(words);
    uint64_t* in = in_.data();
    ForRows(int32_t(words), [&](int32_t a, int32_t b) {
      for (int32_t w = a; w < b; ++w) {
        uint64_t all = 0;
        for (int32_t sl = 0; sl < slices; ++sl) {
          const uint64_t x = parts[words * size_t(sl) + size_t(w)];
          if (all & x) odd.store(true, std::memory_order_relaxed);
          all |= x;
        }
        if (all & ~live[w]) odd.store(true, std::memory_order_relaxed);
        in[w] = all;
      }
    }, kRowGrain / 64);
    return !odd.load();
  }
  bool InInput(FileId id) const { return (inBits_[size_t(id) >> 6] >> (id & 63)) & 1; }

  // The children of folder p (-1: the roots) sorted as their paths go, in a
  // new frame; false for a shape the walk cannot order.
  bool Enter(FileId p, int64_t prefix) {
    if (depth_ >= size_t(kMaxTreeDepth)) return false;
    if (frames_.size() <= depth_) frames_.emplace_back();
    Frame& f = frames_[depth_];
    f.items.clear();
    f.prefix = prefix;
    const auto& index = db_.ChildIndex();
    bool fine = true;
    auto add = [&](FileId c) {
      const rg_Zemlok_WenJianMing::NameEntry* e = db_.NameStore().Entry(db_.GetNameIndex(c));
      const NameView name = e ? rg_Zemlok_WenJianMing::EntryView(e) : NameView{};
      if (!e || name.length > 0xFFFF || (name.length > 0 && std::memchr(name.bytes, kSeparator, size_t(name.length)))) {
        fine = false;
        return;
      }
      f.items.push_back(PathItem{name.bytes, c, uint16_t(name.length), 0, 0});
      if (db_.IsDir(c) && index.GetFirstChild(c) != -1) f.items.push_back(PathItem{name.bytes, c, uint16_t(name.length), 1, 0});
    };
    if (p == -1) {
      for (FileId r : db_.RootList())
        if (fine && db_.GetLiveRow(r) && db_.GetParent(r) == -1) add(r);
    } else {
      const int64_t limit = int64_t(db_.RowCount()) + 1;
      int64_t steps = 0;
      for (FileId c = index.GetFirstChild(p); fine && c != -1 && steps < limit; c = index.NextSibling(c), ++steps)
        if (db_.GetLiveRow(c) && db_.GetParent(c) == p) add(c);
    }
    if (!fine) return false;
    visited_ += int64_t(f.items.size());
    if (visited_ > budget_) return false;
    auto noTie = [](FileId) { return uint64_t(0); };
    std::sort(f.items.begin(), f.items.end(), ItemLess<decltype(noTie)>{true, noTie});
    // Two sibling folders of one name, both with contents, interleave.
    for (size_t i = 1; i < f.items.size(); ++i)
      if (f.items[i].block && f.items[i - 1].block && SameName(f.items[i], f.items[i - 1])) return false;
    const int32_t n = int32_t(f.items.size());
    f.at = step_ > 0 ? 0 : n - 1;
    f.stop = step_ > 0 ? n : -1;
    ++depth_;
    return true;
  }

  // Rows of one full path in their order in the input.
  void OrderTies(std::vector<FileId>& run) {
    if (where_.empty()) {
      where_.assign(size_t(db_.RowCount()), -1);
      for (int32_t i = 0; i < count_; ++i) where_[size_t(rows_[i])] = i;
    }
    std::sort(run.begin(), run.end(), [&](FileId a, FileId b) { return where_[size_t(a)] < where_[size_t(b)]; });
  }

  PathOrderOutcome Walk() {
    if (!Enter(-1, 0)) return PathOrderOutcome::kUnsuited;
    std::vector<FileId> run;
    int64_t checks = 0;
    const int32_t want = std::min(keep_, count_);
    while (depth_ > 0) {
      if ((++checks & 0xFFF) == 0 && cancelled_ && cancelled_()) return PathOrderOutcome::kFailed;
      Frame& f = frames_[depth_ - 1];
      if (f.at == f.stop) {
        --depth_;
        continue;
      }
      const PathItem item = f.items[size_t(f.at)];
      if (item.block) {
        f.at += step_;
        if (!Enter(item.id, f.prefix + item.length + 1)) return PathOrderOutcome::kUnsuited;
        continue;
      }
      run.clear();
      int32_t at = f.at;
      for (; at != f.stop && !f.items[size_t(at)].block && SameName(f.items[size_t(at)], item); at += step_)
        if (InInput(f.items[size_t(at)].id) && (!accept_ || (*accept_)(f.items[size_t(at)].id)))
          run.push_back(f.items[size_t(at)].id);
      f.at = at;
      if (run.empty()) continue;
      // A path BuildPath would cut short.
      if (f.prefix + item.length > kMaxPathLength) return PathOrderOutcome::kUnsuited;
      if (run.size() > 1) OrderTies(run);
      for (FileId id : run) {
        best_.push_back(id);
        if (int32_t(best_.size()) == want) return PathOrderOutcome::kOrdered;
      }
    }
    // Every live row is reached: with a test, every row it accepts is out;
    // without, this is only a list of fewer rows.
    return accept_ || int32_t(best_.size()) == want ? PathOrderOutcome::kOrdered : PathOrderOutcome::kUnsuited;
  }

  const rg_WenJianShuJuKu& db_;
  const int32_t* rows_;
  const int32_t count_, keep_, step_;
  const std::function<bool()>& cancelled_;
  std::vector<int32_t>& best_;
  const int64_t budget_;
  const bool allLive_;
  const std::function<bool(FileId)>* accept_;
  std::shared_ptr<const TreeFacts> facts_;  // kept for the walk
  const uint64_t* inBits_ = nullptr;        // the input as bits
  int64_t visited_ = 0;
  size_t depth_ = 0;
  std::vector<Frame> frames_;
  std::vector<uint64_t> in_;
  std::vector<int32_t> where_;
};

}  // namespace

PathOrderOutcome FirstRowsByPath(const rg_WenJianShuJuKu& db, const int32_t* rows, int32_t count, int32_t keep,
                                 int32_t ascending, const std::function<bool()>& cancelled,
                                 std::vector<int32_t>& best, bool allLive, const std::function<bool(FileId)>* accept,
                                 int64_t visits) {
  try {
    FirstByPathWalk walk(db, rows, count, keep, ascending != 0, cancelled, best, allLive, accept, visits);
    const PathOrderOutcome o = walk.Run();
    if (o != PathOrderOutcome::kOrdered) best.clear();
    return o;
  } catch (const std::bad_alloc&) {
    best.clear();
    return PathOrderOutcome::kFailed;
  }
}

PathOrderOutcome OrderLiveRowsByPath(const rg_WenJianShuJuKu& db, int32_t ascending,
                                     const LargePageArray<int32_t>& pageOffsets, tbb::task_group_context& context,
                                     LargePageArray<int32_t>& order) {
  if (pageOffsets.count() < 1) return PathOrderOutcome::kUnsuited;
  PathOrderRun run(db, ascending, pageOffsets, context);
  return run.Run(order);
}

}  // namespace rg_Zemlok_ShuJuKu

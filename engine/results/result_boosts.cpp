// Boost rules and their application. One parallel pass over the ids gives
// each position its boosted score: the path rules reaching a row are found
// through its parent and a per-call folder cache, the extension rules are
// matched once per name. The reorder sorts keys that end in the position
// (one 64-bit word each when they fit) and gathers into a fresh list that
// is exchanged only at the end, so a cancelled reorder needs no repair.
#include "engine/results/result_boosts.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/database/rows/row_store.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/processor_count.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

namespace {

// Positions above this are sorted in parallel.
constexpr int32_t kSerialSortMax = 499;

bool Cancelled(tbb::task_group_context* c) { return c && c->is_group_execution_cancelled(); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

int32_t ReorderWorkers() {
  return std::max(1, zem::LogicalProcessorCount() / 2);
}

}  // namespace

bool ExtensionRuleMatches(const std::string& rule, const char* ext, int32_t length) {
  if (int32_t(rule.size()) != length) return false;
  for (int32_t i = 0; i < length; ++i)
    if (AsciiLower(rule[size_t(i)]) != AsciiLower(ext[i])) return false;
  return true;
}

int32_t rg_YunHangShiPingFenPaiXuQi::AddRule(std::vector<rg_YunHangShiPingFenZiDuan>& list,
                                             const std::string& text, int32_t score) {
  const int16_t weight = int16_t(uint16_t(uint32_t(score) & 0xFFFF));
  if (weight == 0) return -1;
  rg_YunHangShiPingFenZiDuan rule;
  rule.ruleText = text;
  rule.weight = weight;
  rule.ruleId = nextRuleId.fetch_add(1);
  std::unique_lock<std::shared_mutex> writer(rulesLock);
  list.push_back(std::move(rule));
  return list.back().ruleId;
}

int32_t rg_YunHangShiPingFenPaiXuQi::AddPathRule(const std::string& utf8Path, int32_t score) {
  return AddRule(pathRules, utf8Path, score);
}

int32_t rg_YunHangShiPingFenPaiXuQi::AddExtRule(const std::string& utf8Ext, int32_t score) {
  return AddRule(extRules, utf8Ext, score);
}

bool rg_YunHangShiPingFenPaiXuQi::HasRules() const {
  std::shared_lock<std::shared_mutex> reader(rulesLock);
  return !pathRules.empty() || !extRules.empty();
}

std::vector<rg_YunHangShiPingFenZiDuan> rg_YunHangShiPingFenPaiXuQi::PathRules() const {
  std::shared_lock<std::shared_mutex> reader(rulesLock);
  return pathRules;
}

std::vector<rg_YunHangShiPingFenZiDuan> rg_YunHangShiPingFenPaiXuQi::ExtRules() const {
  std::shared_lock<std::shared_mutex> reader(rulesLock);
  return extRules;
}

namespace {

// The path rules as one pass over the ids sees them. A target is a row a
// rule names; the rules reaching a row are those of its own target (a file
// or folder) and of every folder target above it, applied in rule order.
// Each folder target carries that list (its combination); a folder's nearest
// target at or above it is found once by walking up the parent chain and
// kept in a per-call cache shared by the workers, so each row costs one
// parent read and one cache read.
class PathRulePlan {
 public:
  PathRulePlan(const rg_WenJianShuJuKu& db, const std::vector<rg_YunHangShiPingFenZiDuan>& rules) : db_(db) {
    slots_ = std::max<int32_t>(db.RowCount(), 0);
    // Targets in first-named order; each with the rule indices naming it.
    std::vector<std::vector<int32_t>> own;
    for (int32_t r = 0; r < int32_t(rules.size()); ++r) {
      const std::string& text = rules[size_t(r)].ruleText;
      const zem::FileId t = db.FindIdByPath(text.data(), int32_t(text.size()));
      if (t < 0 || t >= slots_ || !db.IsIdValid(t)) continue;
      ++existing_;
      const auto at = std::find(targets_.begin(), targets_.end(), t);
      if (at == targets_.end()) {
        targets_.push_back(t);
        own.push_back({r});
      } else {
        own[size_t(at - targets_.begin())].push_back(r);
      }
    }
    if (targets_.empty()) return;
    weights_.reserve(targets_.size());
    for (size_t k = 0; k < targets_.size(); ++k) {
      const zem::FileId t = targets_[k];
      const bool dir = db.IsDir(t) != 0;
      // The folder targets above t (a file target takes those above its folder).
      std::vector<int32_t> combo = own[k];
      zem::FileId x = db.GetParent(t);
      for (int32_t steps = 0; x >= 0 && steps <= rg_Zemlok_ShuJuKu::kMaxTreeDepth; ++steps) {
        if (!db.IsDir(x)) break;
        const auto a = std::find(targets_.begin(), targets_.end(), x);
        if (a != targets_.end()) {
          const auto& more = own[size_t(a - targets_.begin())];
          combo.insert(combo.end(), more.begin(), more.end());
        }
        x = db.GetParent(x);
      }
      std::sort(combo.begin(), combo.end());
      std::vector<int16_t> w;
      for (int32_t r : combo) w.push_back(rules[size_t(r)].weight);
      weights_.push_back(std::move(w));
      if (dir) hasFolderTarget_ = true;
      else fileTargets_.push_back({t, uint32_t(k + kFirstCombo)});
    }
    std::sort(fileTargets_.begin(), fileTargets_.end());
    if (hasFolderTarget_) {
      cache_ = std::vector<std::atomic<uint32_t>>(size_t(slots_));
      for (size_t k = 0; k < targets_.size(); ++k)
        if (db.IsDir(targets_[k])) cache_[size_t(targets_[k])].store(uint32_t(k + kFirstCombo), std::memory_order_relaxed);
    }
  }

  // Path rules whose path exists.
  int32_t ExistingRules() const { return existing_; }
  bool Empty() const { return targets_.empty(); }

  // s with the path rules reaching the live row id added in rule order.
  int16_t Apply(zem::FileId id, bool dir, zem::FileId parent, int16_t s) const {
    uint32_t code = kNone;
    if (!fileTargets_.empty() && !dir) {
      const auto it = std::lower_bound(fileTargets_.begin(), fileTargets_.end(), std::pair<zem::FileId, uint32_t>{id, 0});
      if (it != fileTargets_.end() && it->first == id) code = it->second;
    }
    if (code == kNone && hasFolderTarget_) code = NearestTarget(dir ? id : parent);
    if (code < kFirstCombo) return s;
    for (int16_t w : weights_[code - kFirstCombo]) s = BoostAdd(s, w);
    return s;
  }

 private:
  static constexpr uint32_t kUnknown = 0, kNone = 1, kFirstCombo = 2;

  // The cache code of the nearest folder target at or above folder x; the
  // folders walked are cached on the way back. Every worker computes the
  // same code for a folder, so the relaxed stores only ever repeat it.
  uint32_t NearestTarget(zem::FileId x) const {
    zem::FileId walked[rg_Zemlok_ShuJuKu::kMaxTreeDepth + 2];
    int32_t depth = 0;
    uint32_t code = kNone;
    for (;;) {
      if (x < 0 || x >= slots_) break;
      const uint32_t c = cache_[size_t(x)].load(std::memory_order_relaxed);
      if (c != kUnknown) {
        code = c;
        break;
      }
      if (!db_.IsDir(x)) break;
      if (depth == int32_t(std::size(walked))) return kNone;  // deeper than any tree walk goes
      walked[depth++] = x;
      x = db_.GetParent(x);
    }
    for (int32_t i = 0; i < depth; ++i) cache_[size_t(walked[i])].store(code, std::memory_order_relaxed);
    return code;
  }

  const rg_WenJianShuJuKu& db_;
  int32_t slots_ = 0;
  int32_t existing_ = 0;
  std::vector<zem::FileId> targets_;
  std::vector<std::vector<int16_t>> weights_;  // by target: the weights reaching it, in rule order
  std::vector<std::pair<zem::FileId, uint32_t>> fileTargets_;
  bool hasFolderTarget_ = false;
  mutable std::vector<std::atomic<uint32_t>> cache_;  // by FileId: 0 unknown, 1 no target, else 2 + target
};

// The extension boost of each name, computed on the name's first use and
// kept (one entry per name of the store, shared by the workers).
class ExtensionBoosts {
 public:
  ExtensionBoosts(const rg_WenJianShuJuKu& db, const std::vector<rg_YunHangShiPingFenZiDuan>& rules)
      : store_(db.NameStore()), rules_(rules) {
    names_ = std::max<int32_t>(store_.count(), 0);
    if (!rules.empty()) cache_ = std::vector<std::atomic<uint32_t>>(size_t(names_));
  }
  bool Empty() const { return rules_.empty(); }

  int16_t Of(int32_t nameIndex) const {
    if (nameIndex < 0 || nameIndex >= names_) return 0;
    std::atomic<uint32_t>& slot = cache_[size_t(nameIndex)];
    const uint32_t c = slot.load(std::memory_order_relaxed);
    if (c != 0) return int16_t(uint16_t(c));
    const int16_t b = Compute(nameIndex);
    slot.store(kSeen | uint16_t(b), std::memory_order_relaxed);
    return b;
  }

 private:
  static constexpr uint32_t kSeen = 0x10000;

  int16_t Compute(int32_t nameIndex) const {
    const auto view = store_.View(nameIndex);
    int32_t dot = view.length - 1;
    while (dot >= 0 && view.bytes[dot] != '.') --dot;
    if (dot < 0) return 0;
    const char* ext = view.bytes + dot + 1;
    const int32_t length = view.length - dot - 1;
    int16_t b = 0;
    for (const auto& rule : rules_)
      if (ExtensionRuleMatches(rule.ruleText, ext, length)) b = BoostAdd(b, rule.weight);
    return b;
  }

  const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& store_;
  const std::vector<rg_YunHangShiPingFenZiDuan>& rules_;
  int32_t names_ = 0;
  mutable std::vector<std::atomic<uint32_t>> cache_;
};

int32_t BitsFor(uint64_t values) {
  int32_t bits = 0;
  while (bits < 64 && (uint64_t(1) << bits) < values) ++bits;
  return bits;
}

// The reorder's keys and their sort. The key of a position is its score
// shifted to unsigned, then the tie key (bit 32 for a folder above the name
// rank; ranks are never negative, so the tie fits 33 bits). For way 0 score
// and tie are inverted, so every sort is ascending; the position comes last,
// so equal keys keep their order. When score, folder bit, rank and position
// fit one 64-bit word, the word is the whole entry.
class BoostOrder {
 public:
  BoostOrder(const rg_WenJianShuJuKu& db, int32_t n, int32_t way, bool wideKeys) : n_(n), way_(way) {
    // Name ranks: running positions in the sorted name index (greatest name
    // first), holes skipped; a name the index does not hold ranks 0.
    const auto& store = db.NameStore();
    names_ = std::max<int32_t>(store.count(), 0);
    rank_.assign(size_t(names_), 0);
    const auto& sorted = store.Sorted();
    int32_t running = 0;
    for (int32_t p = 0; p < sorted.count(); ++p) {
      const int32_t index = sorted.At(p);
      if (index < 0) continue;
      if (index < names_) rank_[size_t(index)] = running;
      ++running;
    }
    const int32_t rankBits = BitsFor(uint64_t(std::max(running, 1)));
    positionBits_ = BitsFor(uint64_t(n));
    packed_ = !wideKeys && 16 + 1 + rankBits + positionBits_ <= 64;
    tieBits_ = packed_ ? 1 + rankBits : 33;
    if (packed_) keys_.resize(size_t(n));
    else entries_.resize(size_t(n));
  }

  const int32_t* RankAddress(int32_t nameIndex) const {
    return nameIndex >= 0 && nameIndex < names_ ? &rank_[size_t(nameIndex)] : nullptr;
  }
  // Sets the key of position i (nameIndex -1 for a row without a name).
  void Set(int32_t i, int32_t nameIndex, bool folder, int16_t score) {
    const uint64_t r = nameIndex >= 0 && nameIndex < names_ ? uint64_t(uint32_t(rank_[size_t(nameIndex)])) : 0;
    const uint64_t tieMask = (uint64_t(1) << tieBits_) - 1;
    uint64_t tie = (uint64_t(folder ? 1 : 0) << (tieBits_ - 1)) | r;
    uint64_t key = uint64_t(int32_t(score) + 32768);
    if (way_ != 1) {
      tie = tieMask - tie;
      key = 0xFFFF - key;
    }
    key = (key << tieBits_) | tie;
    if (packed_) keys_[size_t(i)] = (key << positionBits_) | uint64_t(i);
    else entries_[size_t(i)] = Entry{key, i};
  }

  // Sorts the positions and gathers ids into a fresh list, exchanged into
  // newIds at the end; false (newIds untouched) when ctx was cancelled.
  bool Finish(tbb::task_arena& arena, tbb::task_group_context& ctx, IdList& newIds) {
    IdList out;
    if (!out.Resize(n_, zem::ResizeMode::Discard, 0)) return false;
    const int32_t* ids = newIds.data();
    arena.execute([&] {
      if (ctx.is_group_execution_cancelled()) return;
      if (packed_) Sort(keys_);
      else Sort(entries_);
      if (ctx.is_group_execution_cancelled()) return;
      const uint64_t positionMask = (uint64_t(1) << positionBits_) - 1;
      tbb::parallel_for(
          tbb::blocked_range<int32_t>(0, n_, 8192),
          [&](const tbb::blocked_range<int32_t>& r) {
            if (packed_)
              for (int32_t i = r.begin(); i < r.end(); ++i) out[i] = ids[keys_[size_t(i)] & positionMask];
            else
              for (int32_t i = r.begin(); i < r.end(); ++i) out[i] = ids[entries_[size_t(i)].position];
          },
          ctx);
    });
    if (ctx.is_group_execution_cancelled()) return false;
    newIds.swap(out);
    return true;
  }

 private:
  struct Entry {
    uint64_t key;
    int32_t position;
    bool operator<(const Entry& o) const { return key != o.key ? key < o.key : position < o.position; }
  };
  template <class T>
  void Sort(std::vector<T>& v) {
    if (n_ > kSerialSortMax) tbb::parallel_sort(v.begin(), v.end());
    else std::sort(v.begin(), v.end());
  }

  int32_t n_;
  int32_t way_;
  int32_t names_ = 0;
  int32_t positionBits_ = 0;
  int32_t tieBits_ = 33;
  bool packed_ = true;
  std::vector<int32_t> rank_;
  std::vector<uint64_t> keys_;
  std::vector<Entry> entries_;
};

}  // namespace

bool rg_YunHangShiPingFenPaiXuQi::ApplyBoosts(const BoostRun& run, IdList& newIds) const {
  if (!run.db || !HasRules() || run.searchType == 2 || newIds.empty() || run.hasLuaSortKey ||
      run.sortField != rg_Zemlok_ShuJuKu::kSortRating ||
      run.db->KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) < 0 || Cancelled(run.cancel))
    return false;
  const rg_WenJianShuJuKu& db = *run.db;
  if (db.RowCount() <= 0) return false;
  const int32_t n = newIds.count();
  const int32_t* ids = newIds.data();
  const int32_t ratingOffset = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownRating);
  const int32_t typeOffset = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownFileType);
  const int32_t parentOffset = db.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownParent);
  tbb::task_group_context local;
  tbb::task_group_context& ctx = run.cancel ? *run.cancel : local;
  BoostOrder order(db, n, run.sortWay, false);

  bool anyPath = false;
  std::atomic<bool> anyExt{false};
  {
    std::shared_lock<std::shared_mutex> reader(rulesLock);
    const PathRulePlan paths(db, pathRules);
    const ExtensionBoosts exts(db, extRules);
    anyPath = paths.ExistingRules() > 0;
    // One pass over the positions: the stored score, the path rules, the
    // extension rules, then the position's sort key. Rows are fetched a few
    // positions ahead.
    constexpr int32_t kAhead = 8;
    zem::EngineArena().execute([&] {
      tbb::parallel_for(
          tbb::blocked_range<int32_t>(0, n, 4096),
          [&](const tbb::blocked_range<int32_t>& r) {
            bool ext = false;
            for (int32_t i = r.begin(); i < std::min(r.begin() + kAhead, r.end()); ++i)
              __builtin_prefetch(db.GetRow(ids[i]));
            for (int32_t i = r.begin(); i < r.end(); ++i) {
              if (i + kAhead < r.end()) __builtin_prefetch(db.GetRow(ids[i + kAhead]));
              const int32_t id = ids[i];
              const uint8_t* row = db.GetLiveRow(id);
              int16_t s = 0;
              int32_t nameIndex = -1;
              bool dir = false;
              if (row) {
                nameIndex = rg_Zemlok_ShuJuKu::RowNameIndex(row);
                if (ratingOffset >= 0) s = int16_t(rg_Zemlok_ShuJuKu::LoadField<uint16_t>(row + ratingOffset));
                dir = typeOffset >= 0 && row[typeOffset] == rg_Zemlok_ShuJuKu::kDirectoryType;
                if (!paths.Empty()) {
                  const zem::FileId parent =
                      parentOffset >= 0 ? rg_Zemlok_ShuJuKu::LoadField<int32_t>(row + parentOffset) : -1;
                  s = paths.Apply(id, dir, parent, s);
                }
              }
              if (!exts.Empty()) {
                const int16_t b = exts.Of(nameIndex);
                if (b != 0) {
                  s = BoostAdd(s, b);
                  ext = true;
                }
              }
              order.Set(i, nameIndex, dir, s);
            }
            if (ext && !anyExt.load(std::memory_order_relaxed)) anyExt.store(true, std::memory_order_relaxed);
          },
          ctx);
    });
  }
  if (ctx.is_group_execution_cancelled()) return false;
  if (!anyPath && !anyExt.load()) return false;
  tbb::task_arena limited(ReorderWorkers());
  return order.Finish(limited, ctx, newIds);
}

bool rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(const rg_WenJianShuJuKu& db, const std::vector<int16_t>& scores,
                                                 int32_t way, tbb::task_group_context* cancel, IdList& newIds,
                                                 bool wideKeys) {
  if (db.RowCount() <= 0 || newIds.empty()) return false;
  const int32_t n = newIds.count();
  if (int32_t(scores.size()) < n) return false;
  BoostOrder order(db, n, way, wideKeys);
  const int32_t* ids = newIds.data();
  tbb::task_arena limited(ReorderWorkers());
  tbb::task_group_context local;
  tbb::task_group_context& ctx = cancel ? *cancel : local;
  limited.execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, n, 4096),
        [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i)
            order.Set(i, db.GetNameIndex(ids[i]), db.GetFileType(ids[i]) == rg_Zemlok_ShuJuKu::kDirectoryType,
                      scores[size_t(i)]);
        },
        ctx);
  });
  if (ctx.is_group_execution_cancelled()) return false;
  return order.Finish(limited, ctx, newIds);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1

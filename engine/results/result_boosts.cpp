// Boost rules and their application. The score list and the position map
// are dense arrays indexed by position and by FileId, so each rule costs a
// constant-time lookup per file; extension rules are matched once per name.
// The reorder sorts (key, position) pairs into a fresh list and exchanges it
// only at the end, so a cancelled reorder needs no repair.
#include "engine/results/result_boosts.h"

#include <algorithm>
#include <mutex>
#include <thread>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_sort.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/database/row_store.h"
#include "engine/database/sort_keys.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

namespace {

// Positions above this are sorted in parallel.
constexpr int32_t kSerialSortMax = 499;

bool Cancelled(tbb::task_group_context* c) { return c && c->is_group_execution_cancelled(); }

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

int32_t ReorderWorkers() {
  const int32_t n = int32_t(std::thread::hardware_concurrency());
  return std::max(1, n / 2);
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

bool rg_YunHangShiPingFenPaiXuQi::ApplyBoosts(const BoostRun& run, IdList& newIds) const {
  if (!run.db || !HasRules() || run.searchType == 2 || newIds.empty() || run.hasLuaSortKey ||
      run.sortField != rg_Zemlok_ShuJuKu::kSortRating ||
      run.db->KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) < 0 || Cancelled(run.cancel))
    return false;
  const rg_WenJianShuJuKu& db = *run.db;
  const int32_t n = newIds.count();
  const int32_t slots = std::max<int32_t>(db.RowCount(), 0);

  // Position map over all slots and the scores by position.
  std::vector<int32_t> positionOf(size_t(slots), -1);
  std::vector<int16_t> scores(size_t(n), 0);
  const int32_t* ids = newIds.data();
  tbb::task_group_context local;
  tbb::task_group_context& ctx = run.cancel ? *run.cancel : local;
  auto fill = [&] {
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, n, 4096),
        [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i) {
            const int32_t id = ids[i];
            if (id < 0 || id >= slots) continue;
            positionOf[size_t(id)] = i;
            if (db.IsIdValid(id)) scores[size_t(i)] = int16_t(db.GetRating(id));
          }
        },
        ctx);
  };
  zem::EngineArena().execute(fill);
  if (Cancelled(run.cancel)) return false;

  int64_t boosted = 0;
  {
    std::shared_lock<std::shared_mutex> reader(rulesLock);
    std::vector<zem::FileId> below;
    for (const auto& rule : pathRules) {
      const zem::FileId folder = db.FindIdByPath(rule.ruleText.data(), int32_t(rule.ruleText.size()));
      if (folder < 0 || !db.IsIdValid(folder)) continue;
      ++boosted;
      auto add = [&](zem::FileId id) {
        if (id < 0 || id >= slots) return;
        const int32_t p = positionOf[size_t(id)];
        if (p >= 0) scores[size_t(p)] = BoostAdd(scores[size_t(p)], rule.weight);
      };
      add(folder);
      db.GetChildIds(below, folder, 1);
      for (zem::FileId id : below) add(id);
    }

    if (!extRules.empty() && !Cancelled(run.cancel)) {
      const auto& store = db.NameStore();
      const int32_t names = std::max<int32_t>(store.count(), 0);
      std::vector<int16_t> nameBoost(size_t(names), 0);
      std::vector<uint8_t> seen(size_t(names), 0);
      for (int32_t i = 0; i < n; ++i) {
        const int32_t nameIndex = db.GetNameIndex(ids[i]);
        if (nameIndex < 0 || nameIndex >= names) continue;
        if (!seen[size_t(nameIndex)]) {
          seen[size_t(nameIndex)] = 1;
          const auto view = store.View(nameIndex);
          int32_t dot = -1;
          for (int32_t k = view.length - 1; k >= 0; --k)
            if (view.bytes[k] == '.') {
              dot = k;
              break;
            }
          if (dot >= 0) {
            const char* ext = view.bytes + dot + 1;
            const int32_t length = view.length - dot - 1;
            int16_t b = 0;
            for (const auto& rule : extRules)
              if (ExtensionRuleMatches(rule.ruleText, ext, length)) b = BoostAdd(b, rule.weight);
            nameBoost[size_t(nameIndex)] = b;
          }
        }
        const int16_t b = nameBoost[size_t(nameIndex)];
        if (b != 0) {
          scores[size_t(i)] = BoostAdd(scores[size_t(i)], b);
          ++boosted;
        }
      }
    }
  }
  if (boosted <= 0) return false;
  return ReorderByBoost(db, scores, run.sortWay, run.cancel, newIds);
}

bool rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(const rg_WenJianShuJuKu& db, const std::vector<int16_t>& scores,
                                                 int32_t way, tbb::task_group_context* cancel, IdList& newIds) {
  if (db.RowCount() <= 0 || newIds.empty()) return false;
  const int32_t n = newIds.count();
  if (int32_t(scores.size()) < n) return false;

  // Name ranks: running positions in the sorted name index (greatest name
  // first), holes skipped; a name the index does not hold ranks 0.
  const auto& store = db.NameStore();
  const int32_t names = std::max<int32_t>(store.count(), 0);
  std::vector<int32_t> rank(size_t(names), 0);
  const auto& sorted = store.Sorted();
  int32_t running = 0;
  for (int32_t p = 0; p < sorted.count(); ++p) {
    const int32_t index = sorted.At(p);
    if (index < 0) continue;
    if (index < names) rank[size_t(index)] = running;
    ++running;
  }

  // One 64-bit key per position: the score shifted to unsigned, then the
  // tie key (rank sign-extended, bit 32 for a folder) below it. Ranks are
  // never negative here, so the tie key fits 33 bits.
  struct Entry {
    uint64_t key;
    int32_t position;
  };
  std::vector<Entry> entries;
  entries.resize(size_t(n));
  const int32_t* ids = newIds.data();
  IdList out;
  if (!out.Resize(n, zem::ResizeMode::Discard, 0)) return false;
  tbb::task_arena limited(ReorderWorkers());
  tbb::task_group_context local;
  tbb::task_group_context& ctx = cancel ? *cancel : local;
  limited.execute([&] {
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, n, 4096),
        [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i) {
            const int32_t id = ids[i];
            const int32_t nameIndex = db.GetNameIndex(id);
            const uint64_t r32 = nameIndex >= 0 && nameIndex < names ? uint64_t(uint32_t(rank[size_t(nameIndex)])) : 0;
            const uint64_t tie = r32 | (db.GetFileType(id) == rg_Zemlok_ShuJuKu::kDirectoryType ? uint64_t(1) << 32 : 0);
            const uint64_t score = uint64_t(int32_t(scores[size_t(i)]) + 32768);
            entries[size_t(i)] = Entry{(score << 33) | tie, i};
          }
        },
        ctx);
    if (ctx.is_group_execution_cancelled()) return;
    // Equal keys keep their old relative order (positions compared last).
    auto less = way == 1 ? +[](const Entry& a, const Entry& b) {
      return a.key != b.key ? a.key < b.key : a.position < b.position;
    }
                         : +[](const Entry& a, const Entry& b) {
                             return a.key != b.key ? a.key > b.key : a.position < b.position;
                           };
    if (n > kSerialSortMax) tbb::parallel_sort(entries.begin(), entries.end(), less);
    else std::sort(entries.begin(), entries.end(), less);
    if (ctx.is_group_execution_cancelled()) return;
    tbb::parallel_for(
        tbb::blocked_range<int32_t>(0, n, 8192),
        [&](const tbb::blocked_range<int32_t>& r) {
          for (int32_t i = r.begin(); i < r.end(); ++i) out[i] = ids[entries[size_t(i)].position];
        },
        ctx);
  });
  if (ctx.is_group_execution_cancelled()) return false;
  newIds.swap(out);
  return true;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1

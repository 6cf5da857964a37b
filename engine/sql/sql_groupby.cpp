// The GROUP BY scan. A parallel per-row pass (on the id filter: list order,
// worker cap, engine arena, task group, worker slots) tests each position
// and computes what the grouping needs of the row: its integer key, its key
// text and the text's hash, its aggregated value. A sequential pass then
// walks the positions in input order and adds each qualifying row to its
// group through an open-addressing map, so groups appear in the order of
// their first rows and no worker ever touches a group item.
//
// Identity and integer keys get their label texts after grouping, or, when
// the caller defers them, only for the groups the finishing keeps.
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <thread>

#include "engine/database/database.h"
#include "engine/database/id_filter.h"
#include "engine/sql/sql_aggregate.h"
#include "engine/sql/sql_aggregate_internal.h"
#include "engine/sql/sql_catalog.h"
#include "engine/sql/sql_evaluate.h"
#include "engine/sql/sql_narrowing.h"
#include "engine/sql/sql_parallel.h"
#include "engine/sql/sql_readers.h"
#include "engine/sql/sql_subquery.h"
#include "engine/sql/sql_time.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using parallel::Processors;

constexpr int32_t kCancelStride = 16384;
constexpr int64_t kNoKey = INT64_MIN;

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

uint64_t MixInt(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t HashBytes(std::string_view s) {
  // FNV-1a over the bytes, then mixed.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return MixInt(h);
}

// Open-addressing map from a key's hash to a group index; the caller checks
// key equality against the group.
class GroupMap {
 public:
  template <class Eq>
  int32_t Find(uint64_t hash, Eq&& equal) const {
    if (slots_.empty()) return -1;
    for (size_t i = size_t(hash) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.group < 0) return -1;
      if (s.hash == hash && equal(s.group)) return s.group;
    }
  }
  void Insert(uint64_t hash, int32_t group) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Place(hash, group);
    ++used_;
  }
  void Clear() {
    std::vector<Slot>().swap(slots_);
    used_ = 0;
    mask_ = 0;
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    int32_t group = -1;
  };
  void Place(uint64_t hash, int32_t group) {
    size_t i = size_t(hash) & mask_;
    while (slots_[i].group >= 0) i = (i + 1) & mask_;
    slots_[i] = {hash, group};
  }
  void Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    for (const Slot& s : old)
      if (s.group >= 0) Place(s.hash, s.group);
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
  size_t mask_ = 0;
};

// Text of one key part of a row; FileContent bytes are charged to *charged.
std::string KeyPartText(const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id, int32_t column,
                        int32_t function, int32_t unit) {
  const rg_WenJianShuJuKu& db = *context.database;
  const SqlRunHost* host = context.searchParams;
  if (function == kFnDateTrunc) return DateTruncLabel(TruncateTime(SqlColumnIntValue(db, id, column), unit), unit);
  if (SqlColumnIsInteger(column) && function != kFnMd5) return std::to_string(SqlColumnIntValue(db, id, column));
  if (function == kFnMd5) {
    if (column == kColFileContent) return SqlFileContentMd5(db, id, host);
    SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
    std::string digest = SqlTextMd5(v);
    SqlReleaseColumnValue(v, column);
    return digest;
  }
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
  std::string text = v.str();
  SqlReleaseColumnValue(v, column);
  return text;
}

// The value a COUNT(DISTINCT) of the column adds to its set, as bytes: the
// text (a content's digest), or the integer's 8 bytes. Empty: no value.
std::string DistinctValue(const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id, int32_t column) {
  const rg_WenJianShuJuKu& db = *context.database;
  if (!SqlColumnIsText(column)) {
    const int64_t v = SqlColumnIntValue(db, id, column);
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
  }
  SqlTextValue v = SqlColumnTextValue(db, id, column, context.searchParams, -1);
  std::string text = column == kColFileContent ? SqlTextMd5(v) : v.str();
  SqlReleaseColumnValue(v, column);
  return text;
}

struct Scan {
  const rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  const SqlRunHost* host;
  GroupShape shape;
  const int32_t* ids = nullptr;
  int32_t n = 0;
  int32_t root = -1;
  bool scope = false;
  std::vector<uint8_t> ok;
  std::vector<int64_t> keys, values;
  std::vector<std::string> texts;
  std::vector<uint64_t> hashes;
  bool rowTexts = false;  // texts/hashes filled by the row pass
  int64_t contentCharged = 0;
  bool overBudget = false;
};

int32_t RowPass(const rg_WenJianShuJuKu& db, intptr_t pass1, intptr_t, intptr_t, intptr_t, int32_t position, FileId id,
                const uint8_t*, int32_t workerSlot) {
  Scan& s = *reinterpret_cast<Scan*>(pass1);
  if (!db.IsIdValid(id)) return 0;
  if (s.scope && !s.host->IsInScope(db, id)) return 0;
  if (s.root >= 0 && !EvaluateSqlNode(db, id, s.plan.whereNodes, s.root, workerSlot, s.host)) return 0;
  const size_t i = size_t(position);
  s.ok[i] = 1;
  const GroupShape& g = s.shape;
  if (g.kind == GroupKeyKind::kInteger) {
    const int64_t v = SqlColumnIntValue(db, id, g.column);
    s.keys[i] = g.function == kFnDateTrunc ? TruncateTime(v, g.unit) : v;
  } else if (g.kind == GroupKeyKind::kIdentity) {
    s.keys[i] = SqlColumnGroupKey(db, id, g.column);
  } else if (s.rowTexts) {
    std::string key;
    if (g.kind == GroupKeyKind::kText) {
      key = KeyPartText(s.context, id, g.column, g.function, g.unit);
    } else {
      const size_t k = s.plan.groupKeyColumns.size();
      for (size_t j = 0; j < k; ++j) {
        if (j) key += kSqlKeyPartSeparator;
        key += KeyPartText(s.context, id, s.plan.groupKeyColumns[j], s.plan.groupKeyFunctions[j],
                           s.plan.groupKeyUnits[j]);
      }
    }
    s.hashes[i] = HashBytes(key);
    s.texts[i] = std::move(key);
  }
  if (g.valuesNeeded && g.keyCount <= 1) s.values[i] = SqlColumnIntValue(db, id, s.plan.firstAggregateColumn);
  return 0;
}

bool InsertDistinct(rg_SQLJuGeFenZuXiang& group, const GroupShape& g, int32_t aggregate, int32_t column,
                    std::string value) {
  if (SqlColumnIsText(column) && value.empty()) return false;
  if (g.distinctCount >= 2) {
    // Each COUNT(DISTINCT) has a set of its own: values carry the aggregate's index.
    value.insert(value.begin(), char(aggregate));
    return group.GetDistinctTexts().insert(std::move(value)).second;
  }
  if (SqlColumnIsText(column)) return group.GetDistinctTexts().insert(std::move(value)).second;
  int64_t v;
  std::memcpy(&v, value.data(), sizeof v);
  return group.GetDistinctInts().insert(v).second;
}

}  // namespace

const char kSqlKeyPartSeparator = '\x01';
SqlAggregateTimes* gSqlAggregateTimes = nullptr;

GroupShape ChooseGroupShape(const rg_SQLPGChaXunJiHua& plan) {
  GroupShape g;
  g.keyCount = int32_t(plan.groupKeyColumns.size());
  g.aggregateCount = int32_t(plan.aggregateKinds.size());
  g.column = plan.firstGroupKeyColumn;
  g.function = plan.firstGroupKeyFunction;
  g.unit = plan.firstGroupKeyUnit;
  for (size_t i = 0; i < plan.aggregateDistinct.size(); ++i)
    if (plan.aggregateDistinct[i]) ++g.distinctCount;
  const bool integerColumn = SqlColumnIsInteger(g.column) || g.column == kColIsDir;
  if (g.keyCount == 0) g.kind = GroupKeyKind::kNone;
  else if (g.keyCount >= 2) g.kind = GroupKeyKind::kComposite;
  else if (integerColumn && (g.function == 0 || g.function == kFnDateTrunc)) g.kind = GroupKeyKind::kInteger;
  else if (g.function == 0 && (g.column == kColFName || g.column == kColParentName || g.column == kColParentPath ||
                               g.column == kColRootDir))
    g.kind = GroupKeyKind::kIdentity;
  else g.kind = GroupKeyKind::kText;
  g.valuesNeeded = !(plan.firstAggregateKind == kAggCount && g.aggregateCount <= 1 && g.distinctCount == 0);
  g.onlyDistinct = g.aggregateCount == 1 && !plan.aggregateDistinct.empty() && plan.aggregateDistinct[0] != 0;
  g.perAggregate = g.aggregateCount >= 2 || g.onlyDistinct;
  return g;
}

void LabelGroup(const rg_WenJianShuJuKu& db, const GroupShape& shape, rg_SQLJuGeFenZuXiang& group) {
  if (shape.kind == GroupKeyKind::kInteger) {
    group.keyText = shape.function == kFnDateTrunc ? DateTruncLabel(group.keyInt, shape.unit) : std::to_string(group.keyInt);
  } else if (shape.kind == GroupKeyKind::kIdentity) {
    group.keyText = SqlGroupKeyText(db, group.keyInt, shape.column);
  }
}

void InitSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id,
                            const rg_SQLPGChaXunJiHua& plan) {
  const GroupShape g = ChooseGroupShape(plan);
  std::vector<int64_t>& v = group.GetAggValues();
  v.assign(plan.aggregateKinds.size(), 0);
  for (size_t i = 0; i < plan.aggregateKinds.size(); ++i) {
    const int32_t column = plan.aggregateColumns[i];
    switch (plan.aggregateKinds[i]) {
      case kAggCount: v[i] = 1; break;
      case kAggCountDistinct:
        v[i] = InsertDistinct(group, g, int32_t(i), column, DistinctValue(context, id, column)) ? 1 : 0;
        break;
      default: v[i] = SqlColumnIntValue(*context.database, id, column); break;
    }
  }
}

void UpdateSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                              FileId id, const rg_SQLPGChaXunJiHua& plan) {
  if (!group.aggValues || group.aggValues->empty()) return;
  const GroupShape g = ChooseGroupShape(plan);
  std::vector<int64_t>& v = *group.aggValues;
  for (size_t i = 0; i < plan.aggregateKinds.size() && i < v.size(); ++i) {
    const int32_t column = plan.aggregateColumns[i];
    switch (plan.aggregateKinds[i]) {
      case kAggCount: v[i] += 1; break;
      case kAggSum:
      case kAggAvg: v[i] = int64_t(uint64_t(v[i]) + uint64_t(SqlColumnIntValue(*context.database, id, column))); break;
      case kAggMin: v[i] = std::min(v[i], SqlColumnIntValue(*context.database, id, column)); break;
      case kAggMax: v[i] = std::max(v[i], SqlColumnIntValue(*context.database, id, column)); break;
      case kAggCountDistinct:
        if (InsertDistinct(group, g, int32_t(i), column, DistinctValue(context, id, column))) v[i] += 1;
        break;
    }
  }
}

bool RunSqlGroupScanWith(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                         rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                         rg_SQLJuGeFenZuShuZu& groups, bool labelGroups, std::string* errorText) {
  if (errorText) errorText->clear();
  if (vectorPlan.planCompiled != 1 || !vectorPlan.enabled || !vectorPlan.runnable || vectorPlan.buildFailed) return false;
  if (!plan.isAggregate || !context.enabled || !context.database) return false;
  context.inputIsDefaultOrder = 0;
  const rg_WenJianShuJuKu& db = *context.database;
  Scan s{context, plan, host, ChooseGroupShape(plan)};
  const GroupShape& g = s.shape;
  s.ids = input.data;
  s.n = input.data ? std::max(input.count, 0) : 0;
  // Subquery rows once before the pass, then the candidates the table
  // answers by itself (a grouped scan keeps the input order as well).
  rg_DaYeShuZu_int candidates;
  if (s.n > 0 && HasSqlSubqueries(plan.whereNodes)) PrecomputeSqlSubqueries(db, plan.whereNodes, host);
  if (s.n > 0 && plan.hasWhere && NarrowSqlCandidates(db, host, plan, input, candidates) == kNarrowed) {
    s.ids = candidates.data();
    s.n = candidates.count();
  }
  const int32_t n = s.n;
  if (n == 0) {
    if (g.kind == GroupKeyKind::kNone) groups.AddNew();
    return true;
  }
  s.root = plan.hasWhere && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1;
  s.scope = host && host->HasScope();
  // FileContent keys are read again row by row in the grouping instead of
  // being held for every row at once.
  s.rowTexts = g.kind == GroupKeyKind::kComposite ||
               (g.kind == GroupKeyKind::kText && !(g.column == kColFileContent && g.function != kFnMd5));
  bool contentParts = false;
  for (size_t j = 0; j < plan.groupKeyColumns.size(); ++j)
    if (plan.groupKeyColumns[j] == kColFileContent && plan.groupKeyFunctions[j] != kFnMd5) contentParts = true;
  if (g.kind == GroupKeyKind::kComposite && contentParts) s.rowTexts = false;
  try {
    s.ok.assign(size_t(n), 0);
    if (g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity) s.keys.assign(size_t(n), kNoKey);
    if (g.valuesNeeded && g.keyCount <= 1) s.values.assign(size_t(n), 0);
    if (s.rowTexts) {
      s.texts.resize(size_t(n));
      s.hashes.assign(size_t(n), 0);
    }
  } catch (const std::bad_alloc&) {
    if (errorText) *errorText = kSqlSortNoMemory;
    return false;
  }
  const auto passStart = std::chrono::steady_clock::now();
  rg_Zemlok_ShuJuKu::RowTest test;
  test.function = &RowPass;
  test.pass[0] = reinterpret_cast<intptr_t>(&s);
  const int32_t workers = Processors() > 1 ? Processors() - 1 : 1;
  rg_Zemlok_ShuJuKu::ParallelFilterIdListWith(rg_Zemlok_ShuJuKu::IdFilterStrategy::kPositions, db,
                                              static_cast<tbb::task_arena*>(context.taskArena),
                                              static_cast<tbb::task_group_context*>(context.taskGroup), workers,
                                              s.ids, n, nullptr, test);
  const auto groupingStart = std::chrono::steady_clock::now();
  if (gSqlAggregateTimes)
    gSqlAggregateTimes->rowPassMs = std::chrono::duration<double, std::milli>(groupingStart - passStart).count();
  // Grouping time, whichever way the grouping ends.
  struct GroupingClock {
    std::chrono::steady_clock::time_point start;
    ~GroupingClock() {
      if (gSqlAggregateTimes)
        gSqlAggregateTimes->groupingMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } groupingClock{groupingStart};
  if (Cancelled(host)) {
    if (errorText) *errorText = kSqlCancelled;
    return false;
  }

  SqlContentBudget* budget = context.contentBudget;
  GroupMap map;
  auto cancelledAt = [&](int32_t i) { return (i % kCancelStride) == 0 && Cancelled(host); };
  auto fail = [&](const char* message) {
    map.Clear();
    if (errorText) *errorText = message;
    return false;
  };
  // Charges a new group's key bytes when a key part is FileContent.
  auto chargeKey = [&](const rg_SQLJuGeFenZuXiang& group) {
    if (!budget || !contentParts) return true;
    int64_t bytes = int64_t(group.keyText.size());
    if (group.keyTexts)
      for (const std::string& t : *group.keyTexts) bytes += int64_t(t.size());
    return budget->Take(bytes);
  };

  if (g.kind == GroupKeyKind::kNone) {
    rg_SQLJuGeFenZuXiang* group = groups.AddNew();
    if (!group) return fail(kSqlSortNoMemory);
    const bool single = g.aggregateCount == 1 && (plan.firstAggregateKind == kAggSum || plan.firstAggregateKind == kAggAvg ||
                                                   plan.firstAggregateKind == kAggMin || plan.firstAggregateKind == kAggMax);
    for (int32_t i = 0; i < n; ++i) {
      if (cancelledAt(i)) return fail(kSqlCancelled);
      if (!s.ok[size_t(i)]) continue;
      const FileId id = s.ids[i];
      if (group->keyInt == -1) group->keyInt = id;
      group->count += 1;
      AccumulateSqlGroupStats(*group, db, id);
      if (g.aggregateCount > 0) {
        if (!group->aggValues || group->aggValues->empty()) InitSqlGroupAggregates(*group, context, id, plan);
        else UpdateSqlGroupAggregates(*group, context, id, plan);
      }
      if (single) {
        const int64_t v = s.values.empty() ? 0 : s.values[size_t(i)];
        if (group->count == 1) {
          group->sum = group->min = group->max = v;
        } else {
          group->sum = int64_t(uint64_t(group->sum) + uint64_t(v));
          group->min = std::min(group->min, v);
          group->max = std::max(group->max, v);
        }
      }
    }
    return true;
  }

  if (g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity) {
    const int32_t distinctColumn = plan.aggregateColumns.empty() ? 0 : plan.aggregateColumns[0];
    for (int32_t i = 0; i < n; ++i) {
      if (cancelledAt(i)) return fail(kSqlCancelled);
      const int64_t key = s.keys[size_t(i)];
      if (!s.ok[size_t(i)] || key == kNoKey) continue;
      const FileId id = s.ids[i];
      const int64_t v = s.values.empty() ? 0 : s.values[size_t(i)];
      const uint64_t hash = MixInt(uint64_t(key));
      const int32_t at = map.Find(hash, [&](int32_t k) { return groups.items[k]->keyInt == key; });
      if (at < 0) {
        rg_SQLJuGeFenZuXiang* group = groups.AddNew();
        if (!group) return fail(kSqlSortNoMemory);
        group->keyInt = key;
        group->count = 1;
        group->GetMemberIds().push_back(id);
        AccumulateSqlGroupStats(*group, db, id);
        if (g.onlyDistinct) {
          group->GetAggValues().assign(1, 0);
          if (InsertDistinct(*group, g, 0, distinctColumn, DistinctValue(context, id, distinctColumn)))
            (*group->aggValues)[0] = 1;
        } else {
          if (g.valuesNeeded) group->sum = group->min = group->max = v;
          if (g.perAggregate) InitSqlGroupAggregates(*group, context, id, plan);
        }
        map.Insert(hash, groups.count - 1);
        continue;
      }
      rg_SQLJuGeFenZuXiang& group = *groups.items[at];
      group.count += 1;
      AccumulateSqlGroupStats(group, db, id);
      if (g.onlyDistinct) {
        // Every row counts; the member list keeps the first row alone.
        if (InsertDistinct(group, g, 0, distinctColumn, DistinctValue(context, id, distinctColumn)))
          (*group.aggValues)[0] += 1;
        continue;
      }
      group.GetMemberIds().push_back(id);
      if (g.valuesNeeded) {
        group.sum = int64_t(uint64_t(group.sum) + uint64_t(v));
        group.min = std::min(group.min, v);
        group.max = std::max(group.max, v);
      }
      if (g.perAggregate) UpdateSqlGroupAggregates(group, context, id, plan);
    }
    map.Clear();
    if (labelGroups)
      for (int32_t k = 0; k < groups.count; ++k) LabelGroup(db, g, *groups.items[k]);
    return true;
  }

  // Text and composite keys.
  const bool composite = g.kind == GroupKeyKind::kComposite;
  const int32_t start = groups.count;
  std::string scratch;
  for (int32_t i = 0; i < n; ++i) {
    if (cancelledAt(i)) {
      if (budget && budget->Exceeded()) return fail(kSqlContentBudgetExceeded);
      return fail(kSqlCancelled);
    }
    if (!s.ok[size_t(i)]) continue;
    const FileId id = s.ids[i];
    std::string* key;
    uint64_t hash;
    if (s.rowTexts) {
      key = &s.texts[size_t(i)];
      hash = s.hashes[size_t(i)];
    } else {
      scratch.clear();
      if (composite) {
        for (size_t j = 0; j < plan.groupKeyColumns.size(); ++j) {
          if (j) scratch += kSqlKeyPartSeparator;
          scratch += KeyPartText(context, id, plan.groupKeyColumns[j], plan.groupKeyFunctions[j], plan.groupKeyUnits[j]);
        }
      } else {
        scratch = KeyPartText(context, id, g.column, g.function, g.unit);
      }
      key = &scratch;
      hash = HashBytes(scratch);
    }
    if (!composite && key->empty()) continue;
    const int64_t v = s.values.empty() ? 0 : s.values[size_t(i)];
    const int32_t at = map.Find(hash, [&](int32_t k) { return groups.items[k]->keyText == *key; });
    if (at < 0) {
      rg_SQLJuGeFenZuXiang* group = groups.AddNew();
      if (!group) return fail(kSqlSortNoMemory);
      group->keyInt = id;
      group->keyText = std::move(*key);
      if (composite) {
        std::vector<std::string>& parts = group->GetKeyTexts();
        size_t from = 0;
        for (;;) {
          const size_t to = group->keyText.find(kSqlKeyPartSeparator, from);
          parts.push_back(group->keyText.substr(from, to == std::string::npos ? std::string::npos : to - from));
          if (to == std::string::npos) break;
          from = to + 1;
        }
      }
      if (!chargeKey(*group)) return fail(kSqlContentBudgetExceeded);
      group->count = 1;
      group->GetMemberIds().push_back(id);
      AccumulateSqlGroupStats(*group, db, id);
      if (g.valuesNeeded) {
        const int64_t first = composite ? SqlColumnIntValue(db, id, plan.firstAggregateColumn) : v;
        group->sum = group->min = group->max = first;
      }
      if (g.perAggregate || g.distinctCount > 0) InitSqlGroupAggregates(*group, context, id, plan);
      map.Insert(hash, groups.count - 1);
      continue;
    }
    if (s.rowTexts) std::string().swap(*key);
    rg_SQLJuGeFenZuXiang& group = *groups.items[at];
    group.count += 1;
    group.GetMemberIds().push_back(id);
    AccumulateSqlGroupStats(group, db, id);
    if (g.valuesNeeded) {
      const int64_t x = composite ? SqlColumnIntValue(db, id, plan.firstAggregateColumn) : v;
      group.sum = int64_t(uint64_t(group.sum) + uint64_t(x));
      group.min = std::min(group.min, x);
      group.max = std::max(group.max, x);
    }
    if (g.perAggregate || g.distinctCount > 0) UpdateSqlGroupAggregates(group, context, id, plan);
  }
  (void)start;
  map.Clear();
  return true;
}

bool RunSqlGroupScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                     rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                     rg_SQLJuGeFenZuShuZu& groups) {
  return RunSqlGroupScanWith(vectorPlan, host, context, plan, input, groups, true, nullptr);
}

bool RunSqlAggregateQuery(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                          rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                          rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  std::string reason;
  const bool scanned = RunSqlGroupScanWith(vectorPlan, host, context, plan, input, output.groups, false, &reason);
  auto failWith = [&](const std::string& message) {
    if (errorText) *errorText = message;
    return false;
  };
  if (Cancelled(host)) return failWith(kSqlCancelled);
  if (SqlReadDamage* damage = host ? host->ReadDamage() : nullptr) {
    if (damage->Kinds() & kRegexLimitReached) {
      const std::string* pattern = damage->RegexPattern();
      return failWith(std::string(kSqlRunFailed) + ": 正则匹配超出回溯上限: " + (pattern ? *pattern : std::string()));
    }
  }
  if (!scanned) return failWith(reason.empty() || reason == kSqlCancelled ? std::string(kSqlRunFailed)
                                                                            : std::string(kSqlRunFailed) + ": " + reason);
  std::string message;
  if (!RunSqlPostProcessing(context, plan, output.groups, rows, output, &message)) return failWith(message);
  if (Cancelled(host)) return failWith(kSqlCancelled);
  if (errorText) errorText->clear();
  return true;
}

}  // namespace rg_Zemlok_SQL

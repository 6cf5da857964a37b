// The GROUP BY scan, in parallel blocks of 16384 positions (the cancel
// test at each block's first position). A worker tests the rows of its
// block (validity, scope, WHERE), computes their keys and values and groups
// them into block-local groups in input order. The local groups are then
// merged by key-hash partition, each partition walking the blocks in input
// order, so a group's members, statistics and aggregates come out as a
// sequential pass would give them; the groups take the order of their first
// rows (block by block, local order within a block).
//
// A key holding whole FileContent bytes is grouped as one block on the
// calling thread after a parallel row test, so each row's content is read
// once and only the groups' keys are charged to the content budget.
//
// Identity and integer keys get their label texts after grouping, or, when
// the caller defers them, only for the groups the finishing keeps.
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_set>

#include "engine/database/database.h"
#include "engine/database/orders/id_filter.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/aggregates/sql_groupby_storage.h"
#include "engine/sql/aggregates/sql_groupby_window.h"
#include "engine/sql/run/sql_id_pass.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_prefetch.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using parallel::ParallelPositions;
using parallel::WorkerCap;
using rg_Zemlok_ShuJuKu::CurrentWorkerSlot;

// The cancel test also runs inside a longer block: a single block over the whole input meets it at
// 0, 16384, 32768 and so on.
constexpr int32_t kCancelStride = 16384;
// A row whose integer or identity key has this value joins no group.
constexpr int64_t kNoKey = INT64_MIN;

// Without a host nothing can cancel the run.
bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// Open-addressing map from a key's hash to a group index; the caller checks
// key equality against the group.
class GroupMap {
 public:
  template <class Eq>
  int32_t Find(uint64_t hash, Eq&& equal) const {
    // The table starts without slots, and the mask is meaningless until the first Grow.
    if (slots_.empty()) return -1;
    // Linear probing that ends at the first free slot. Insert keeps at least half the slots free,
    // so the loop ends even when the key is absent.
    for (size_t i = size_t(hash) & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.group < 0) return -1;
      // The stored hash is compared first, so the key comparison, which may be of long texts, runs
      // on equal hashes only.
      if (s.hash == hash && equal(s.group)) return s.group;
    }
  }
  // Does not look for an equal key: callers call Find first and insert after it returned -1.
  void Insert(uint64_t hash, int32_t group) {
    // Grows before the table would be more than half full. With 1024 slots, 512 entries fit and
    // the 513th gives 1026 > 1024, which doubles the table.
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
    // Sizes are 1024 and its doublings; a power of two is what lets size - 1 serve as the mask.
    const size_t size = old.empty() ? 1024 : old.size() * 2;
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // The stored hashes are enough to place the entries again, so growing touches no group and no
    // key.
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
  // Truncation is tested first because its column is an integer one, which the next line would
  // turn into a bare number instead of a date label.
  if (function == kFnDateTrunc) return DateTruncLabel(TruncateTime(SqlColumnIntValue(db, id, column), unit), unit);
  if (SqlColumnIsInteger(column) && function != kFnMd5) return std::to_string(SqlColumnIntValue(db, id, column));
  if (function == kFnMd5) {
    // Content has its own digest call, so its bytes do not pass through a text value here.
    if (column == kColFileContent) return SqlFileContentMd5(db, id, host);
    SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
    std::string digest = SqlTextMd5(v);
    SqlReleaseColumnValue(v, column);
    return digest;
  }
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
  // Copied before the release, so the returned string does not depend on the released value.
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
    // The raw 8 bytes, in the machine's own order; InsertDistinct copies them back into an
    // integer, so they must not be reformatted.
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
  }
  SqlTextValue v = SqlColumnTextValue(db, id, column, context.searchParams, -1);
  // For content the set holds digests, which keeps its size independent of the files' lengths.
  std::string text = column == kColFileContent ? SqlTextMd5(v) : v.str();
  SqlReleaseColumnValue(v, column);
  return text;
}

// 1 when the row adds to a COUNT of the column: every row for COUNT(*) and
// integer columns, a non-empty value for text columns (the empty text is
// NULL).
int64_t CountedValue(const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id, int32_t column) {
  if (!SqlColumnIsText(column)) return 1;
  SqlTextValue v = SqlColumnTextValue(*context.database, id, column, context.searchParams, -1);
  const bool value = v.data && v.length > 0;
  SqlReleaseColumnValue(v, column);
  return value ? 1 : 0;
}

bool InsertDistinct(rg_SQLJuGeFenZuXiang& group, const GroupShape& g, int32_t aggregate, int32_t column,
                    std::string value) {
  // An empty text is NULL and is not counted. An integer arrives as 8 bytes and cannot be empty,
  // so 0 counts as a value.
  if (SqlColumnIsText(column) && value.empty()) return false;
  // In this mode integers go into the text set too, as their bytes behind the index: the value 7
  // under aggregates 0 and 2 makes two entries of 9 bytes each. Merge reads the first byte back to
  // find the aggregate.
  if (g.distinctCount >= 2) {
    // Each COUNT(DISTINCT) has a set of its own: values carry the aggregate's index.
    value.insert(value.begin(), char(aggregate));
    return group.GetDistinctTexts().insert(std::move(value)).second;
  }
  // With a single COUNT(DISTINCT) values go in without a prefix, and integers use the integer set.
  if (SqlColumnIsText(column)) return group.GetDistinctTexts().insert(std::move(value)).second;
  int64_t v;
  std::memcpy(&v, value.data(), sizeof v);
  return group.GetDistinctInts().insert(v).second;
}

}  // namespace

void InitSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context, FileId id,
                            const rg_SQLPGChaXunJiHua& plan) {
  const GroupShape g = ChooseGroupShape(plan);
  std::vector<int64_t>& v = group.GetAggValues();
  // Starts all values afresh, one per aggregate of the plan, whatever the vector held before.
  v.assign(plan.aggregateKinds.size(), 0);
  for (size_t i = 0; i < plan.aggregateKinds.size(); ++i) {
    const int32_t column = plan.aggregateColumns[i];
    switch (plan.aggregateKinds[i]) {
      case kAggCount: v[i] = CountedValue(context, id, column); break;
      case kAggCountDistinct:
        v[i] = InsertDistinct(group, g, int32_t(i), column, DistinctValue(context, id, column)) ? 1 : 0;
        break;
      // SUM, AVG, MIN and MAX all begin as the first row's value, so MIN and MAX need no sentinel.
      default: v[i] = SqlColumnIntValue(*context.database, id, column); break;
    }
  }
}

void UpdateSqlGroupAggregates(rg_SQLJuGeFenZuXiang& group, const rg_SQLXiangLiangZhiHangShangXiaWen& context,
                              FileId id, const rg_SQLPGChaXunJiHua& plan) {
  // A group for which InitSqlGroupAggregates has not run has nothing to update and is left as it
  // is.
  if (!group.aggValues || group.aggValues->empty()) return;
  const GroupShape g = ChooseGroupShape(plan);
  std::vector<int64_t>& v = *group.aggValues;
  for (size_t i = 0; i < plan.aggregateKinds.size() && i < v.size(); ++i) {
    const int32_t column = plan.aggregateColumns[i];
    switch (plan.aggregateKinds[i]) {
      case kAggCount: v[i] += CountedValue(context, id, column); break;
      case kAggSum:
      // AVG keeps a plain sum until GroupAggregateValue divides it. The addition is done unsigned,
      // so an overflow wraps instead of being undefined.
      case kAggAvg: v[i] = int64_t(uint64_t(v[i]) + uint64_t(SqlColumnIntValue(*context.database, id, column))); break;
      case kAggMin: v[i] = std::min(v[i], SqlColumnIntValue(*context.database, id, column)); break;
      case kAggMax: v[i] = std::max(v[i], SqlColumnIntValue(*context.database, id, column)); break;
      case kAggCountDistinct:
        // The count rises only when the set did not hold the value yet: values 4, 4, 9 end at 2.
        if (InsertDistinct(group, g, int32_t(i), column, DistinctValue(context, id, column))) v[i] += 1;
        break;
    }
  }
}

namespace {

constexpr int32_t kPartitionBits = 6;
constexpr int32_t kPartitions = 1 << kPartitionBits;

// The top 6 bits pick one of 64 partitions, so a hash beginning with the bits 000010 goes to
// partition 2. GroupMap takes its slots from the low bits, so the keys of one partition still
// spread over its table.
int32_t PartitionOf(uint64_t hash) { return int32_t(hash >> (64 - kPartitionBits)); }

// The WHERE's bits by id, kept between runs (fresh pages cost more than the
// pass under Wine); one kept set, taken by one run at a time.
class PassBitsPool {
 public:
  static std::unique_ptr<std::vector<uint64_t>> Take() {
    std::lock_guard<std::mutex> hold(Lock());
    std::unique_ptr<std::vector<uint64_t>>& kept = Kept();
    // Moving the pointer out leaves the pool empty; a run that comes in meanwhile gets a vector of
    // its own. The bits come back with their old content.
    return kept ? std::move(kept) : std::make_unique<std::vector<uint64_t>>();
  }
  static void Give(std::unique_ptr<std::vector<uint64_t>> bits) {
    std::lock_guard<std::mutex> hold(Lock());
    // When another run has already given its set back, this one is freed on return.
    if (!Kept()) Kept() = std::move(bits);
  }

 private:
  static std::mutex& Lock() {
    static std::mutex* lock = new std::mutex();  // never destroyed: no work at process exit
    return *lock;
  }
  static std::unique_ptr<std::vector<uint64_t>>& Kept() {
    static auto* kept = new std::unique_ptr<std::vector<uint64_t>>();
    return *kept;
  }
};

// The groups of one block, in the order of their first rows.
struct BlockGroups {
  BlockGroups() = default;
  // Not copyable, because the destructor deletes the items and two copies would delete them twice.
  BlockGroups(const BlockGroups&) = delete;
  BlockGroups& operator=(const BlockGroups&) = delete;
  ~BlockGroups() {
    for (rg_SQLJuGeFenZuXiang* g : items) delete g;
  }
  std::vector<rg_SQLJuGeFenZuXiang*> items;  // null once merged or handed over
  std::vector<uint64_t> hashes;
  std::vector<int32_t> byPartition, partitionStart;  // item indexes by partition
  std::vector<uint8_t> adopted;                       // the global group of its key
  int32_t end = -1;                                   // positions grouped below this; -1 not run

  // Light local groups (single key, no per-aggregate values): plain values
  // in one vector and the members of the block by group, so a block makes
  // no heap block per group; the merge makes the group items.
  struct Lite {
    // The sentinels let parts be joined with min and max without asking whether a value was ever
    // read.
    int64_t keyInt = -1, count = 0, sum = 0, min = INT64_MAX, max = INT64_MIN;
    int64_t stats[kGroupStatCount];
    std::string keyText;
    // The merge chains a key's later parts to its first: next part, last part.
    int32_t nextBlock = -1, nextGroup = -1, lastBlock = -1, lastGroup = -1;
    // Set by the merge on the part that comes first in input order; that part alone becomes a
    // group item.
    bool first = false;
  };
  std::vector<Lite> lite;
  std::vector<int32_t> rowGroup, rowId;        // per qualifying row, in order
  std::vector<int32_t> memberStart, members;   // members of lite group k: [memberStart[k], memberStart[k + 1])
};

// One instance serves all workers. During a pass they share it read-only apart from the two atomic
// flags; what they write lies in the block or the partition they were given.
struct Grouper {
  const rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  const SqlRunHost* host;
  const GroupShape& g;
  const int32_t* ids;
  const uint8_t* tested;  // row test already done (content keys), else null
  int32_t root;
  bool scope;
  bool single;            // no key, one SUM/AVG/MIN/MAX
  bool contentParts;      // key parts holding FileContent bytes
  int32_t distinctColumn; // of the only COUNT(DISTINCT)
  int32_t distinctIndex;  // the aggregate a lone COUNT(DISTINCT) counts into
  bool lite = false;      // light local groups (see BlockGroups::Lite)
  const std::vector<uint64_t>* passBits = nullptr;  // the row test done by id (SqlPassBitsById), else null
  std::atomic<bool> overBudget{false};
  std::atomic<bool> noMemory{false};

  bool Qualifies(int32_t i, FileId id, int32_t slot) const {
    // The finished row tests come first, by position and then by id. Otherwise validity is tested
    // before scope and WHERE, which read the row.
    if (tested) return tested[size_t(i)] != 0;
    if (passBits) return SqlPassBit(*passBits, id);
    const rg_WenJianShuJuKu& db = *context.database;
    if (!db.IsIdValid(id)) return false;
    if (scope && !host->IsInScope(db, id)) return false;
    // A root below 0 means there is no WHERE, and the row passes.
    return root < 0 || EvaluateSqlNode(db, id, plan.whereNodes, root, slot, host);
  }

  // Rows ahead fetched; with the test done by id only those that pass.
  void Prefetch(int32_t i, int32_t to, bool names) const {
    // When the rows were already tested, nothing is fetched ahead.
    if (tested) return;
    // Looks kRowAhead positions on: past the end of the block, or at a row that fails the test,
    // there is nothing worth fetching.
    if (passBits && !(i + kRowAhead < to && SqlPassBit(*passBits, ids[i + kRowAhead]))) return;
    PrefetchSqlRows(*context.database, ids, i, to, names);
  }

  std::string KeyText(FileId id) const {
    if (g.kind == GroupKeyKind::kText) return KeyPartText(context, id, g.column, g.function, g.unit);
    std::string key;
    for (size_t j = 0; j < plan.groupKeyColumns.size(); ++j) {
      // The separator goes between parts, also around empty ones, so a composite key of two empty
      // parts is one byte long and not empty.
      if (j) key += kSqlKeyPartSeparator;
      key += KeyPartText(context, id, plan.groupKeyColumns[j], plan.groupKeyFunctions[j], plan.groupKeyUnits[j]);
    }
    return key;
  }

  // The first row of a new group (key and label already set).
  void Start(rg_SQLJuGeFenZuXiang& group, FileId id, int64_t v) const {
    const rg_WenJianShuJuKu& db = *context.database;
    group.count = 1;
    AccumulateSqlGroupStats(group, db, id);
    if (g.kind == GroupKeyKind::kNone) {
      // A group without a key has no member list; keyInt keeps the id of its first row instead.
      group.keyInt = id;
      if (g.aggregateCount > 0) InitSqlGroupAggregates(group, context, id, plan);
      if (single) group.sum = group.min = group.max = v;
      return;
    }
    group.GetMemberIds().push_back(id);
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    if (intKey && g.onlyDistinct) {
      // The value starts at 0 and becomes 1 if the first row has a value, so a group whose texts
      // are all empty ends with COUNT(DISTINCT) 0.
      group.GetAggValues().assign(1, 0);
      if (InsertDistinct(group, g, 0, distinctColumn, DistinctValue(context, id, distinctColumn)))
        (*group.aggValues)[0] = 1;
      return;
    }
    if (g.valuesNeeded) group.sum = group.min = group.max = v;
    if (g.perAggregate || g.distinctCount > 0) InitSqlGroupAggregates(group, context, id, plan);
  }

  // One more row of a known group.
  void Add(rg_SQLJuGeFenZuXiang& group, FileId id, int64_t v) const {
    const rg_WenJianShuJuKu& db = *context.database;
    group.count += 1;
    AccumulateSqlGroupStats(group, db, id);
    if (g.kind == GroupKeyKind::kNone) {
      if (g.aggregateCount > 0) {
        // The first row normally made the values in Start; an empty list is filled from this row
        // instead of being updated.
        if (!group.aggValues || group.aggValues->empty()) InitSqlGroupAggregates(group, context, id, plan);
        else UpdateSqlGroupAggregates(group, context, id, plan);
      }
      if (single) {
        // Unsigned addition, so that a sum past the int64 range wraps the same way whether rows
        // are added singly or as merged parts.
        group.sum = int64_t(uint64_t(group.sum) + uint64_t(v));
        group.min = std::min(group.min, v);
        group.max = std::max(group.max, v);
      }
      return;
    }
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    if (intKey && g.onlyDistinct) {
      // Every row counts; the member list keeps the first row alone.
      if (InsertDistinct(group, g, 0, distinctColumn, DistinctValue(context, id, distinctColumn)))
        (*group.aggValues)[0] += 1;
      return;
    }
    group.GetMemberIds().push_back(id);
    if (g.valuesNeeded) {
      group.sum = int64_t(uint64_t(group.sum) + uint64_t(v));
      group.min = std::min(group.min, v);
      group.max = std::max(group.max, v);
    }
    if (g.perAggregate || g.distinctCount > 0) UpdateSqlGroupAggregates(group, context, id, plan);
  }

  // Adds `later` (whose rows all follow the group's) into the group.
  void Merge(rg_SQLJuGeFenZuXiang& group, rg_SQLJuGeFenZuXiang& later) const {
    // Added first, because the join of the values below compares this count with later.count to
    // learn whether the group had rows: 5 + 3 = 8 differs from 3, while 0 + 3 does not.
    group.count += later.count;
    MergeSqlGroupStats(group, later);
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    // In the integer-key COUNT(DISTINCT) mode the list keeps the group's first row alone, as in
    // Add, so the later part's members are not appended.
    if (later.memberIds && !(intKey && g.onlyDistinct)) {
      std::vector<int32_t>& m = group.GetMemberIds();
      m.insert(m.end(), later.memberIds->begin(), later.memberIds->end());
    }
    // An empty global group takes the values as they are.
    JoinSqlGroupValues(group, group.count != later.count, later.sum, later.min, later.max);
    if (later.aggValues && !later.aggValues->empty()) {
      // A group without values takes the later part's values and sets together. The counts already
      // match those sets, so going on to the set merge would have nothing to add.
      if (!group.aggValues || group.aggValues->empty()) {
        group.aggValues = std::move(later.aggValues);
        group.distinctTexts = std::move(later.distinctTexts);
        group.distinctInts = std::move(later.distinctInts);
        return;
      }
      std::vector<int64_t>& v = *group.aggValues;
      const std::vector<int64_t>& w = *later.aggValues;
      // COUNT and the sums add up and the ranges widen. Distinct counts cannot be added, since
      // both parts may have seen the same value.
      for (size_t i = 0; i < v.size() && i < w.size(); ++i) {
        switch (i < plan.aggregateKinds.size() ? plan.aggregateKinds[i] : 0) {
          case kAggCount:
          case kAggSum:
          case kAggAvg: v[i] = int64_t(uint64_t(v[i]) + uint64_t(w[i])); break;
          case kAggMin: v[i] = std::min(v[i], w[i]); break;
          case kAggMax: v[i] = std::max(v[i], w[i]); break;
          default: break;  // COUNT(DISTINCT): from the sets below
        }
      }
    }
    if (later.distinctTexts) {
      std::unordered_set<std::string>& set = group.GetDistinctTexts();
      for (auto it = later.distinctTexts->begin(); it != later.distinctTexts->end();) {
        // The iterator moves on before its node is taken out, which keeps it valid, and the node
        // is handed over without copying the text.
        auto node = later.distinctTexts->extract(it++);
        // With several COUNT(DISTINCT) the first byte names the aggregate to count for; with one
        // it is distinctIndex. A value both parts held is not inserted again and leaves the count
        // alone: sets of 3 and 2 with 1 in common give 4.
        const int32_t k = g.distinctCount >= 2 && !node.value().empty() ? int32_t(uint8_t(node.value()[0])) : distinctIndex;
        if (set.insert(std::move(node)).inserted && group.aggValues && size_t(k) < group.aggValues->size())
          (*group.aggValues)[size_t(k)] += 1;
      }
    }
    // The integer set is filled only when the plan has one COUNT(DISTINCT), so distinctIndex names
    // its aggregate.
    if (later.distinctInts) {
      std::unordered_set<int64_t>& set = group.GetDistinctInts();
      for (int64_t x : *later.distinctInts)
        if (set.insert(x).second && group.aggValues && size_t(distinctIndex) < group.aggValues->size())
          (*group.aggValues)[size_t(distinctIndex)] += 1;
    }
  }

  // Groups positions [from, to) into b; stops at a cancelled test.
  void Group(BlockGroups& b, int32_t from, int32_t to) {
    const rg_WenJianShuJuKu& db = *context.database;
    SqlContentBudget* budget = context.contentBudget;
    const int32_t slot = CurrentWorkerSlot();
    GroupMap map;
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    const bool composite = g.kind == GroupKeyKind::kComposite;
    if (lite) return GroupLite(b, from, to);
    const bool names = (root >= 0 && SqlWhereReadsNames(plan)) || g.kind == GroupKeyKind::kText;
    // Until the loop has run, the block claims no finished position; if memory runs out, end stays
    // here.
    b.end = from;
    bool stopped = false;
    try {
      for (int32_t i = from; i < to; ++i) {
        if ((i % kCancelStride) == 0 && Cancelled(host)) {
          // The groups made from the positions below i remain valid, and the partition index is
          // still built for them after the loop.
          b.end = i;
          stopped = true;
          break;
        }
        Prefetch(i, to, names);
        const FileId id = ids[i];
        if (!Qualifies(i, id, slot)) continue;
        // Read once per row and handed to Start or Add; 0 stands in when the plan needs no value.
        const int64_t v = g.valuesNeeded ? SqlColumnIntValue(db, id, plan.firstAggregateColumn) : 0;
        if (g.kind == GroupKeyKind::kNone) {
          // Without a key the block has at most one group, which needs neither hash nor partition.
          if (b.items.empty()) {
            b.items.push_back(new rg_SQLJuGeFenZuXiang());
            Start(*b.items[0], id, v);
          } else {
            Add(*b.items[0], id, v);
          }
          continue;
        }
        if (intKey) {
          int64_t key;
          if (g.kind == GroupKeyKind::kInteger) {
            key = SqlColumnIntValue(db, id, g.column);
            // Truncated before hashing, so all times within one unit meet in the same group.
            if (g.function == kFnDateTrunc) key = TruncateTime(key, g.unit);
          } else {
            key = SqlColumnGroupKey(db, id, g.column);
          }
          if (key == kNoKey) continue;
          const uint64_t hash = SqlMixInt(uint64_t(key));
          const int32_t at = map.Find(hash, [&](int32_t k) { return b.items[size_t(k)]->keyInt == key; });
          if (at >= 0) {
            Add(*b.items[size_t(at)], id, v);
            continue;
          }
          auto* group = new rg_SQLJuGeFenZuXiang();
          b.items.push_back(group);
          b.hashes.push_back(hash);
          group->keyInt = key;
          // The group is already in b.items, so the block's destructor frees it if memory runs out
          // in here.
          Start(*group, id, v);
          map.Insert(hash, int32_t(b.items.size()) - 1);
          continue;
        }
        std::string key = KeyText(id);
        // An empty text is NULL and forms no group. A composite key is kept even when its parts
        // are empty.
        if (!composite && key.empty()) continue;
        const uint64_t hash = SqlHashBytes(key);
        const int32_t at = map.Find(hash, [&](int32_t k) { return b.items[size_t(k)]->keyText == key; });
        if (at >= 0) {
          Add(*b.items[size_t(at)], id, v);
          continue;
        }
        auto* group = new rg_SQLJuGeFenZuXiang();
        b.items.push_back(group);
        b.hashes.push_back(hash);
        // A text group's keyInt is the id of its first row, not a key; the comparisons for such
        // groups use keyText.
        group->keyInt = id;
        group->keyText = std::move(key);
        if (composite) {
          std::vector<std::string>& parts = group->GetKeyTexts();
          size_t at0 = 0;
          // Cuts the joined key at its separators. An empty last part is kept: for the parts "a"
          // and "", the text is 2 bytes long, the first cut ends at 1, and the search from 2 finds
          // nothing and adds the empty rest.
          for (;;) {
            const size_t next = group->keyText.find(kSqlKeyPartSeparator, at0);
            parts.push_back(group->keyText.substr(at0, next == std::string::npos ? std::string::npos : next - at0));
            if (next == std::string::npos) break;
            at0 = next + 1;
          }
        }
        if (contentParts && budget) {
          // The joined key and its split parts are both held in memory, so both are charged: parts
          // of 10 and 5 bytes cost 16 + 15 = 31.
          int64_t bytes = int64_t(group->keyText.size());
          if (group->keyTexts)
            for (const std::string& t : *group->keyTexts) bytes += int64_t(t.size());
          if (!budget->Take(bytes)) {
            overBudget.store(true);
            return;
          }
        }
        Start(*group, id, v);
        map.Insert(hash, int32_t(b.items.size()) - 1);
      }
      // Reaching this line uncancelled is what marks the block as grouped to its end.
      if (!stopped) b.end = to;
      // Item indexes by partition, for the merge.
      if (g.kind != GroupKeyKind::kNone) {
        IndexPartitions(b);
        b.adopted.assign(b.items.size(), 0);
      }
    } catch (const std::bad_alloc&) {
      // Recorded instead of thrown on; RunSqlGroupScanWith tests the flag once the parallel pass
      // is over.
      noMemory.store(true);
    }
  }

  void IndexPartitions(BlockGroups& b) const {
    // A counting sort of the item indexes. Items in partitions 2, 0, 2 give starts 0, 1, 1, 3 for
    // partitions 0 to 3, and byPartition becomes 1, 0, 2.
    b.partitionStart.assign(size_t(kPartitions) + 1, 0);
    for (uint64_t h : b.hashes) ++b.partitionStart[size_t(PartitionOf(h)) + 1];
    for (int32_t p = 0; p < kPartitions; ++p) b.partitionStart[size_t(p) + 1] += b.partitionStart[size_t(p)];
    std::vector<int32_t> fill(b.partitionStart.begin(), b.partitionStart.end() - 1);
    b.byPartition.resize(b.hashes.size());
    // Walking k upward keeps the items of one partition in the order of their first rows, which
    // the merge relies on.
    for (size_t k = 0; k < b.hashes.size(); ++k) b.byPartition[size_t(fill[size_t(PartitionOf(b.hashes[k]))]++)] = int32_t(k);
  }

  void GroupLite(BlockGroups& b, int32_t from, int32_t to) {
    const rg_WenJianShuJuKu& db = *context.database;
    const int32_t slot = CurrentWorkerSlot();
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    GroupMap map;
    b.end = from;
    // Declared outside the loop because its final value tells how far the block got.
    int32_t i = from;
    const bool names = (root >= 0 && SqlWhereReadsNames(plan)) || g.kind == GroupKeyKind::kText;
    try {
      // Reserved, not touched: no copies while a block grows.
      b.lite.reserve(size_t(std::min(to - from, 256)));
      b.rowGroup.reserve(size_t(to - from));
      b.rowId.reserve(size_t(to - from));
      for (; i < to; ++i) {
        // A stop still goes through the layout below, so the rows grouped so far form a complete,
        // smaller block.
        if ((i % kCancelStride) == 0 && Cancelled(host)) break;
        Prefetch(i, to, names);
        const FileId id = ids[i];
        if (!Qualifies(i, id, slot)) continue;
        const int64_t v = g.valuesNeeded ? SqlColumnIntValue(db, id, plan.firstAggregateColumn) : 0;
        int64_t key = 0;
        std::string text;
        uint64_t hash;
        int32_t at;
        if (intKey) {
          if (g.kind == GroupKeyKind::kInteger) {
            key = SqlColumnIntValue(db, id, g.column);
            if (g.function == kFnDateTrunc) key = TruncateTime(key, g.unit);
          } else {
            key = SqlColumnGroupKey(db, id, g.column);
          }
          if (key == kNoKey) continue;
          hash = SqlMixInt(uint64_t(key));
          at = map.Find(hash, [&](int32_t k) { return b.lite[size_t(k)].keyInt == key; });
        } else {
          text = KeyPartText(context, id, g.column, g.function, g.unit);
          // Rows without a text join no group and do not appear in rowGroup or rowId either.
          if (text.empty()) continue;
          hash = SqlHashBytes(text);
          at = map.Find(hash, [&](int32_t k) { return b.lite[size_t(k)].keyText == text; });
        }
        if (at < 0) {
          at = int32_t(b.lite.size());
          BlockGroups::Lite& n = b.lite.emplace_back();
          // For a text key this is the id of the first row, as Group sets it.
          n.keyInt = intKey ? key : id;
          n.keyText = std::move(text);
          n.count = 1;
          // The stats array has no initial values of its own, so it must be set before the first
          // row is added.
          InitSqlStats(n.stats);
          AccumulateSqlStats(n.stats, db, id);
          if (g.valuesNeeded) n.sum = n.min = n.max = v;
          b.hashes.push_back(hash);
          map.Insert(hash, at);
        } else {
          BlockGroups::Lite& o = b.lite[size_t(at)];
          o.count += 1;
          AccumulateSqlStats(o.stats, db, id);
          if (g.valuesNeeded) {
            o.sum = int64_t(uint64_t(o.sum) + uint64_t(v));
            o.min = std::min(o.min, v);
            o.max = std::max(o.max, v);
          }
        }
        // rowGroup and rowId grow in step, one entry per row that joined a group; the member
        // layout below pairs them by index.
        b.rowGroup.push_back(at);
        b.rowId.push_back(id);
      }
      b.end = i;
      // The members by group, each in input order.
      const size_t groups = b.lite.size();
      // Again a counting sort, here of rows by group: groups 0, 1, 0 with ids 5, 6, 9 give
      // memberStart 0, 2, 3 and members 5, 9, 6.
      b.memberStart.assign(groups + 1, 0);
      for (int32_t k : b.rowGroup) ++b.memberStart[size_t(k) + 1];
      for (size_t k = 0; k < groups; ++k) b.memberStart[k + 1] += b.memberStart[k];
      std::vector<int32_t> fill(b.memberStart.begin(), b.memberStart.end() - 1);
      b.members.resize(b.rowId.size());
      for (size_t r = 0; r < b.rowId.size(); ++r) b.members[size_t(fill[size_t(b.rowGroup[r])]++)] = b.rowId[r];
      // Swapped with empty vectors to free the memory now, since blocks stay alive until the whole
      // merge is done.
      std::vector<int32_t>().swap(b.rowGroup);
      std::vector<int32_t>().swap(b.rowId);
      IndexPartitions(b);
    } catch (const std::bad_alloc&) {
      noMemory.store(true);
    }
  }

  // Partition p of blocks [0, blockCount): each key's first lite group
  // takes the values of the later ones, which are chained to it.
  void MergeLitePartition(std::vector<BlockGroups>& blocks, int32_t blockCount, int32_t p) {
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    GroupMap map;
    // Pointers into the blocks' lite vectors; they hold because these vectors no longer grow once
    // grouping is over.
    std::vector<BlockGroups::Lite*> owners;
    try {
      for (int32_t bi = 0; bi < blockCount; ++bi) {
        BlockGroups& b = blocks[size_t(bi)];
        // A block whose partition index was not built has nothing to offer.
        if (b.partitionStart.empty()) continue;
        for (int32_t x = b.partitionStart[size_t(p)]; x < b.partitionStart[size_t(p) + 1]; ++x) {
          const int32_t k = b.byPartition[size_t(x)];
          const uint64_t hash = b.hashes[size_t(k)];
          BlockGroups::Lite& l = b.lite[size_t(k)];
          // Equal keys have equal hashes and so fall into the same partition. That is why workers
          // on different partitions do not touch each other's groups, although they walk the same
          // blocks.
          const int32_t at = map.Find(hash, [&](int32_t o) {
            return intKey ? owners[size_t(o)]->keyInt == l.keyInt : owners[size_t(o)]->keyText == l.keyText;
          });
          if (at < 0) {
            // The first part is also its own last part, so the next one can be linked without a
            // special case.
            l.first = true;
            l.lastBlock = bi;
            l.lastGroup = k;
            owners.push_back(&l);
            map.Insert(hash, int32_t(owners.size()) - 1);
            continue;
          }
          BlockGroups::Lite& o = *owners[size_t(at)];
          o.count += l.count;
          // Without a needed value the sums are 0 and the ranges are sentinels, so these lines
          // change nothing.
          o.sum = int64_t(uint64_t(o.sum) + uint64_t(l.sum));
          o.min = std::min(o.min, l.min);
          o.max = std::max(o.max, l.max);
          MergeSqlStats(o.stats, l.stats);
          // Links the old tail to this part before the tail moves on. A key in blocks 0, 2 and 5
          // becomes the chain 0, 2, 5, and the owner in block 0 then has lastBlock 5.
          BlockGroups::Lite& last = blocks[size_t(o.lastBlock)].lite[size_t(o.lastGroup)];
          last.nextBlock = bi;
          last.nextGroup = k;
          o.lastBlock = bi;
          o.lastGroup = k;
        }
      }
    } catch (const std::bad_alloc&) {
      noMemory.store(true);
    }
  }

  // The group item of a key's first lite group k of block bi, with its
  // values; AddMembers gives it the members of every chained part.
  rg_SQLJuGeFenZuXiang* MakeItem(std::vector<BlockGroups>& blocks, int32_t bi, int32_t k) const {
    BlockGroups::Lite& l = blocks[size_t(bi)].lite[size_t(k)];
    auto* item = new rg_SQLJuGeFenZuXiang();
    item->keyInt = l.keyInt;
    // The text is moved out, so a first group can be made into an item once.
    item->keyText = std::move(l.keyText);
    item->count = l.count;
    item->sum = l.sum;
    item->min = l.min;
    item->max = l.max;
    std::copy(l.stats, l.stats + kGroupStatCount, item->GetStats());
    return item;
  }
  static void AddMembers(const std::vector<BlockGroups>& blocks, int32_t bi, int32_t k, rg_SQLJuGeFenZuXiang& item) {
    std::vector<int32_t>& m = item.GetMemberIds();
    // Count equals the number of member rows over the whole chain, so the list is allocated once
    // at its final size.
    m.reserve(size_t(item.count));
    // Follows the chain in block order until nextBlock is -1, which puts the ids in input order.
    for (int32_t pb = bi, pk = k; pb >= 0;) {
      const BlockGroups& b = blocks[size_t(pb)];
      m.insert(m.end(), b.members.begin() + b.memberStart[size_t(pk)], b.members.begin() + b.memberStart[size_t(pk) + 1]);
      const BlockGroups::Lite& part = b.lite[size_t(pk)];
      pb = part.nextBlock;
      pk = part.nextGroup;
    }
  }

  // Merges partition p of blocks [0, blockCount) into the first block that
  // holds each key; those groups are marked adopted.
  void MergePartition(std::vector<BlockGroups>& blocks, int32_t blockCount, int32_t p) {
    const bool intKey = g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity;
    GroupMap map;
    // Owners stay in the items of the block that held the key first; this list only points at
    // them.
    std::vector<rg_SQLJuGeFenZuXiang*> owners;
    try {
      for (int32_t bi = 0; bi < blockCount; ++bi) {
        BlockGroups& b = blocks[size_t(bi)];
        if (b.partitionStart.empty()) continue;
        for (int32_t x = b.partitionStart[size_t(p)]; x < b.partitionStart[size_t(p) + 1]; ++x) {
          const int32_t k = b.byPartition[size_t(x)];
          rg_SQLJuGeFenZuXiang* local = b.items[size_t(k)];
          const uint64_t hash = b.hashes[size_t(k)];
          const int32_t at = map.Find(hash, [&](int32_t o) {
            return intKey ? owners[size_t(o)]->keyInt == local->keyInt : owners[size_t(o)]->keyText == local->keyText;
          });
          if (at < 0) {
            owners.push_back(local);
            map.Insert(hash, int32_t(owners.size()) - 1);
            b.adopted[size_t(k)] = 1;
            continue;
          }
          // Blocks are walked in ascending order, so local's rows all follow the owner's, as Merge
          // requires.
          Merge(*owners[size_t(at)], *local);
          delete local;
          // Set to null because the block's destructor deletes what is still listed.
          b.items[size_t(k)] = nullptr;
        }
      }
    } catch (const std::bad_alloc&) {
      noMemory.store(true);
    }
  }
};

}  // namespace

bool RunSqlGroupScanWith(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                         rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                         rg_SQLJuGeFenZuShuZu& groups, bool labelGroups, std::string* errorText) {
  if (errorText) errorText->clear();
  // These refusals leave errorText empty; RunSqlAggregateQuery then reports the general failure
  // text without a reason.
  if (vectorPlan.planCompiled != 1 || !vectorPlan.enabled || !vectorPlan.runnable || vectorPlan.buildFailed) return false;
  if (!plan.isAggregate || !context.enabled || !context.database) return false;
  context.inputIsDefaultOrder = 0;
  const rg_WenJianShuJuKu& db = *context.database;
  const GroupShape g = ChooseGroupShape(plan);
  const int32_t* ids = nullptr;
  int32_t n = 0;
  rg_DaYeShuZu_int candidates;
  NarrowGroupedInput(db, host, plan, input, candidates, ids, n);
  if (n == 0) {
    // Aggregates without GROUP BY give one group even for no rows; with a key there is none.
    if (g.kind == GroupKeyKind::kNone) groups.AddNew();
    return true;
  }
  auto fail = [&](const char* message) {
    if (errorText) *errorText = message;
    return false;
  };
  // Set when a key part holds the content itself. Under MD5 the part is a digest and takes the
  // ordinary parallel path.
  bool contentParts = false;
  for (size_t j = 0; j < plan.groupKeyColumns.size(); ++j)
    if (plan.groupKeyColumns[j] == kColFileContent && plan.groupKeyFunctions[j] != kFnMd5) contentParts = true;
  // The first COUNT(DISTINCT) of the plan; Merge uses it when there is no other.
  int32_t distinctIndex = 0;
  for (size_t i = 0; i < plan.aggregateDistinct.size(); ++i)
    if (plan.aggregateDistinct[i]) {
      distinctIndex = int32_t(i);
      break;
    }
  // The WHERE's root is its last node, and -1 stands for no WHERE. distinctColumn is the first
  // aggregate's column, used where COUNT(DISTINCT) is the one aggregate.
  Grouper grouper{context, plan, host, g, ids, nullptr,
                  plan.hasWhere && !plan.whereNodes.empty() ? plan.whereNodes.count() - 1 : -1,
                  host && host->HasScope(),
                  g.kind == GroupKeyKind::kNone && g.aggregateCount == 1 &&
                      (plan.firstAggregateKind == kAggSum || plan.firstAggregateKind == kAggAvg ||
                       plan.firstAggregateKind == kAggMin || plan.firstAggregateKind == kAggMax),
                  contentParts, plan.aggregateColumns.empty() ? 0 : plan.aggregateColumns[0], distinctIndex};
  // Light groups carry one sum, minimum and maximum and no sets, so plans with values per
  // aggregate, distinct counts or content keys use full items.
  grouper.lite = (g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity ||
                  g.kind == GroupKeyKind::kText) &&
                 !g.perAggregate && g.distinctCount == 0 && !contentParts;
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  const int32_t workers = WorkerCap();
  const auto passStart = std::chrono::steady_clock::now();
  std::unique_ptr<std::vector<uint64_t>> keptBits = PassBitsPool::Take();
  // Gives the bits back on whichever return is taken. The vector has to outlive the passes, since
  // the grouper and the storage scan get pointers to it.
  struct GiveBits {
    std::unique_ptr<std::vector<uint64_t>>& bits;
    ~GiveBits() { PassBitsPool::Give(std::move(bits)); }
  } giveBits{keptBits};
  std::vector<uint64_t>& passBits = *keptBits;
  // The whole default order in storage order, when the shape allows; a WHERE
  // over the name alone it decides itself, others by the bits below.
  const bool storageWhere = !plan.hasWhere || plan.whereNodes.empty() || SqlStorageGroupingDecidesWhere(plan);
  auto byStorage = [&](const std::vector<uint64_t>* bits) {
    const auto storageStart = std::chrono::steady_clock::now();
    const int32_t outcome = RunSqlStorageGroupScan(host, context, plan, g, ids, n, bits, groups, errorText, !labelGroups);
    if (outcome == kStorageGroupDone && gSqlAggregateTimes)
      gSqlAggregateTimes->rowPassMs += std::chrono::duration<double, std::milli>(storageStart - passStart).count();
    return outcome;
  };
  // First attempt, without bits. An outcome that is neither done nor failed falls through to the
  // general scan.
  if (!contentParts && storageWhere) {
    const int32_t outcome = byStorage(nullptr);
    if (outcome == kStorageGroupDone) return true;
    // The storage scan was given errorText, so no message is set here.
    if (outcome == kStorageGroupFailed) return false;
  }
  // The whole WHERE is answered by id up front, and Qualifies then reads one bit per row.
  if (!contentParts && SqlTestsRowsById(plan, context, n)) {
    if (!SqlPassBitsById(context, plan, host, passBits)) return fail(kSqlCancelled);
    grouper.passBits = &passBits;
  }
  // Second attempt for a WHERE the storage scan cannot decide itself, possible only when the bits
  // were made.
  if (!contentParts && !storageWhere && grouper.passBits) {
    const int32_t outcome = byStorage(grouper.passBits);
    if (outcome == kStorageGroupDone) return true;
    if (outcome == kStorageGroupFailed) return false;
  }
  std::vector<uint8_t> tested;
  // Rounded up: 16384 rows make one block, 16385 make two.
  int32_t blockCount = (n + kCancelStride - 1) / kCancelStride;
  std::vector<BlockGroups> blocks;
  try {
    if (contentParts) {
      // The row test in parallel; the contents are read one group key at a time.
      tested.assign(size_t(n), 0);
      Grouper* tester = &grouper;
      // Chunks of 1024 rows: 2500 rows make 3, the last covering 2048 to 2499.
      ParallelPositions(context, workers, (n + 1023) / 1024, [&](int32_t c) {
        const int32_t slot = CurrentWorkerSlot();
        for (int32_t i = c * 1024; i < std::min(n, c * 1024 + 1024); ++i)
          tested[size_t(i)] = tester->Qualifies(i, ids[i], slot) ? 1 : 0;
      });
      // A cancelled pass may leave chunks untested, and their zeros would pass for rows that
      // failed.
      if (Cancelled(host)) return fail(kSqlCancelled);
      grouper.tested = tested.data();
      blockCount = 1;
    }
    // Built at its final size and moved in as a whole, because BlockGroups itself can be neither
    // copied nor moved.
    blocks = std::vector<BlockGroups>(size_t(blockCount));
  } catch (const std::bad_alloc&) {
    return fail(kSqlSortNoMemory);
  }
  // A single block spans all of n, however large it is on the content path.
  const int32_t blockSize = blockCount == 1 ? n : kCancelStride;
  ParallelPositions(context, workers, blockCount, [&](int32_t b) {
    grouper.Group(blocks[size_t(b)], b * blockSize, std::min(n, (b + 1) * blockSize));
  });
  const auto groupingStart = std::chrono::steady_clock::now();
  if (gSqlAggregateTimes)
    gSqlAggregateTimes->rowPassMs = std::chrono::duration<double, std::milli>(groupingStart - passStart).count();
  // Its destructor records the time, so early returns from the merge are measured too.
  struct GroupingClock {
    std::chrono::steady_clock::time_point start;
    ~GroupingClock() {
      if (gSqlAggregateTimes)
        gSqlAggregateTimes->groupingMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } groupingClock{groupingStart};

  // Blocks grouped to their ends, then the one a cancellation stopped: the
  // groups of the positions before that point.
  int32_t merged = 0;
  bool complete = true;
  // For n = 40000 full blocks end at 16384, 32768 and 40000. If the second one ends at 16384
  // instead, merged becomes 2 and the third block is dropped even if it finished. A block that did
  // not run has end -1 and is not counted.
  for (; merged < blockCount; ++merged) {
    const BlockGroups& b = blocks[size_t(merged)];
    if (b.end != std::min(n, (merged + 1) * blockSize)) {
      complete = false;
      if (b.end >= 0) ++merged;  // its groups so far
      break;
    }
  }
  // Tested before any merge, because a block that ran out of memory may be half built.
  if (grouper.noMemory.load()) return fail(kSqlSortNoMemory);
  if (g.kind == GroupKeyKind::kNone) {
    rg_SQLJuGeFenZuXiang* global = nullptr;
    for (int32_t b = 0; b < merged; ++b) {
      BlockGroups& block = blocks[size_t(b)];
      if (block.items.empty()) continue;
      // The first block with a group gives up its item and the others are merged into it. Those
      // stay with their blocks, which free them.
      if (!global) {
        global = block.items[0];
        block.items[0] = nullptr;
      } else {
        grouper.Merge(*global, *block.items[0]);
      }
    }
    // No row passed: the result is still one group, with a count of 0.
    if (!global) global = new rg_SQLJuGeFenZuXiang();
    if (groups.Append(global) < 0) {
      // A failed Append has not taken the item, so it is freed here.
      delete global;
      return fail(kSqlSortNoMemory);
    }
  } else {
    if (grouper.lite) {
      // One byte per partition, written by different workers; bits packed into shared words would
      // make those writes collide.
      std::vector<uint8_t> ran(size_t(kPartitions), 0);
      ParallelPositions(context, workers, merged > 0 ? kPartitions : 0, [&](int32_t p) {
        grouper.MergeLitePartition(blocks, merged, p);
        ran[size_t(p)] = 1;
      });
      if (grouper.noMemory.load()) return fail(kSqlSortNoMemory);
      // A partition that did not run would leave its keys without a first part, and their groups
      // would silently be absent from the result.
      if (merged > 0)
        for (uint8_t r : ran)
          if (!r) return fail(kSqlCancelled);  // the task group was cancelled
      // The items in the order of the keys' first rows: made block by block
      // on the workers (items come from slabs of their threads; the new
      // pages are the cost), then given their member lists on this thread
      // (parallel heap blocks only wait on the heap's lock under Wine).
      std::vector<int32_t> firstItem(size_t(merged) + 1, 0);
      // Running totals of first parts: blocks with 3, 0 and 2 of them give 0, 3, 3, 5, so the last
      // block fills places 3 and 4. The workers' ranges therefore do not overlap.
      for (int32_t b = 0; b < merged; ++b) {
        int32_t firsts = 0;
        for (const BlockGroups::Lite& l : blocks[size_t(b)].lite) firsts += l.first ? 1 : 0;
        firstItem[size_t(b) + 1] = firstItem[size_t(b)] + firsts;
      }
      std::vector<std::unique_ptr<rg_SQLJuGeFenZuXiang>> made;  // those not appended go with it
      try {
        made.resize(size_t(firstItem[size_t(merged)]));
      } catch (const std::bad_alloc&) {
        return fail(kSqlSortNoMemory);
      }
      ParallelPositions(context, workers, merged, [&](int32_t b) {
        try {
          int32_t at = firstItem[size_t(b)];
          BlockGroups& block = blocks[size_t(b)];
          // Parts that are not first get no item; their rows reach the owner through the chain.
          for (int32_t k = 0; k < int32_t(block.lite.size()); ++k)
            if (block.lite[size_t(k)].first) made[size_t(at++)].reset(grouper.MakeItem(blocks, b, k));
        } catch (const std::bad_alloc&) {
          grouper.noMemory.store(true);
        }
      });
      if (grouper.noMemory.load()) return fail(kSqlSortNoMemory);
      try {
        // Repeats the walk that filled made, so at meets the items in the same order.
        for (int32_t b = 0, at = 0; b < merged; ++b) {
          const BlockGroups& block = blocks[size_t(b)];
          for (int32_t k = 0; k < int32_t(block.lite.size()); ++k) {
            if (!block.lite[size_t(k)].first) continue;
            std::unique_ptr<rg_SQLJuGeFenZuXiang>& item = made[size_t(at++)];
            if (!item) return fail(kSqlCancelled);  // the task group was cancelled
            Grouper::AddMembers(blocks, b, k, *item);
            if (groups.Append(item.get()) < 0) return fail(kSqlSortNoMemory);
            // Released only after Append succeeded; until then made still frees the item on a
            // return.
            item.release();
          }
        }
      } catch (const std::bad_alloc&) {
        return fail(kSqlSortNoMemory);
      }
    } else if (merged == 1) {
      std::fill(blocks[0].adopted.begin(), blocks[0].adopted.end(), uint8_t(1));
    } else if (merged > 1) {
      std::vector<uint8_t> ran(size_t(kPartitions), 0);
      // Partitions can run at the same time because a key's groups all share one partition, and
      // each block's items are read and cleared by index.
      ParallelPositions(context, workers, kPartitions, [&](int32_t p) {
        grouper.MergePartition(blocks, merged, p);
        ran[size_t(p)] = 1;
      });
      if (grouper.noMemory.load()) return fail(kSqlSortNoMemory);
      for (uint8_t r : ran)
        if (!r) return fail(kSqlCancelled);  // the task group was cancelled
    }
    // The groups in the order of their first rows.
    for (int32_t b = 0; b < merged; ++b) {
      BlockGroups& block = blocks[size_t(b)];
      for (size_t k = 0; k < block.items.size(); ++k) {
        if (!block.items[k] || !block.adopted[k]) continue;
        if (groups.Append(block.items[k]) < 0) return fail(kSqlSortNoMemory);
        // The group array holds the item now, and the null keeps the block from deleting it.
        block.items[k] = nullptr;
      }
    }
    // Text and composite groups got their keyText while grouping. A cancelled scan skips the
    // labels, since it returns false below.
    if (complete && labelGroups && (g.kind == GroupKeyKind::kInteger || g.kind == GroupKeyKind::kIdentity)) {
      ParallelPositions(context, workers, groups.count, [&](int32_t k) { LabelGroup(db, g, *groups.items[k]); });
    }
  }
  // The budget is asked first, so a run that is both over budget and cancelled reports the budget.
  if (grouper.overBudget.load() || (context.contentBudget && context.contentBudget->Exceeded()))
    return fail(kSqlContentBudgetExceeded);
  // Cancelled groups may already be in the array; the false return tells the caller not to use
  // them.
  if (!complete || Cancelled(host)) return fail(kSqlCancelled);
  return true;
}

bool RunSqlGroupScan(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                     rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                     rg_SQLJuGeFenZuShuZu& groups) {
  // Labels are written at once and the failure reason is dropped.
  return RunSqlGroupScanWith(vectorPlan, host, context, plan, input, groups, true, nullptr);
}

bool RunSqlAggregateQuery(const rg_SQLXiangLiangZhiHangJiHua& vectorPlan, const SqlRunHost* host,
                          rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan, SqlIdView input,
                          rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  std::string reason;
  bool scanned = false;
  // A plan that fails this test skips the window scan and goes to RunSqlGroupScanWith, which
  // refuses it for the same conditions.
  const bool runnable = vectorPlan.planCompiled == 1 && vectorPlan.enabled && vectorPlan.runnable &&
                        !vectorPlan.buildFailed && plan.isAggregate;
  const auto start = std::chrono::steady_clock::now();
  const int32_t window =
      runnable ? RunSqlWindowGroupScan(host, context, plan, input, output.groups, &reason) : kWindowGroupNotUsed;
  if (window == kWindowGroupNotUsed) {
    // Integer and identity labels are left to FinishAggregateRun below.
    scanned = RunSqlGroupScanWith(vectorPlan, host, context, plan, input, output.groups, false, &reason);
  } else {
    // The general scan clears this flag itself; after a window scan it is done here.
    context.inputIsDefaultOrder = 0;
    scanned = window == kWindowGroupDone;
    if (gSqlAggregateTimes) {
      // The window scan is not split into phases, so its whole time counts as the row pass and
      // grouping is set to 0.
      gSqlAggregateTimes->rowPassMs =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      gSqlAggregateTimes->groupingMs = 0;
    }
  }
  auto failWith = [&](const std::string& message) {
    if (errorText) *errorText = message;
    return false;
  };
  // Asked before the scan's result, so a cancelled run returns the plain cancel message without
  // the failure prefix.
  if (Cancelled(host)) return failWith(kSqlCancelled);
  // A regular expression that hit its limit fails the query even when the scan itself succeeded.
  if (SqlReadDamage* damage = host ? host->ReadDamage() : nullptr) {
    if (damage->Kinds() & kRegexLimitReached)
      return failWith(std::string(kSqlRunFailed) + ": " + zem::Utf16ToUtf8(SqlReadDamageMessage(*damage)));
  }
  // A reason such as the content budget is appended to the general text. The cancel reason is left
  // off, since the host did not report a cancellation a few lines above.
  if (!scanned) return failWith(reason.empty() || reason == kSqlCancelled ? std::string(kSqlRunFailed)
                                                                            : std::string(kSqlRunFailed) + ": " + reason);
  std::string message;
  if (!FinishAggregateRun(context, plan, output.groups, rows, output, &message)) return failWith(message);
  // A cancellation during the finishing still turns the finished result into a failure.
  if (Cancelled(host)) return failWith(kSqlCancelled);
  if (errorText) errorText->clear();
  return true;
}

}  // namespace rg_Zemlok_SQL

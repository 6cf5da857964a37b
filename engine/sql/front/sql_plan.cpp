// Plan, node, group array and group item operations that no single compiler
// owns: reset, copies, regular-expression state, group storage.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

#include "engine/foundation/memory/page_allocator.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/front/sql_catalog.h"

namespace rg_Zemlok_SQLShuJuLeiXing {

// Gives expression nodes, plans and aggregate groups their copy, reset and storage behaviour. A
// plan copy clones its nodes in order, so the indexes by which nodes refer to each other stay
// valid; each clone shares the compiled pattern but makes its own match blocks. Groups are carved
// from per-thread slabs, are owned by the group array once appended, and on destruction hand large
// member lists to a process-wide pool that later groups draw from. Slab counters are atomic and
// the pool is locked, because groups may be made and destroyed on different threads; nodes, plans
// and group arrays have no locking of their own.
SqlRegexCode MakeSqlRegexCode(pcre2_real_code_8* code) {
  if (!code) return {};
  return SqlRegexCode(code, [](pcre2_real_code_8* c) { pcre2_code_free_8(c); });
}

namespace {
// Builds the copy aside and swaps it in, so the target's earlier contents go with the temporary,
// and an empty source leaves the target empty.
void CopyLargeList(rg_DaYeShuZu_int& to, const rg_DaYeShuZu_int& from) {
  rg_DaYeShuZu_int fresh;
  if (from.count() > 0) fresh.Assign(from.data(), from.count());
  to.swap(fresh);
}
}  // namespace

// Blocks, pattern and required texts go together: texts left over from an old pattern would rule
// out rows that a new one matches. A second call finds nothing left to release.
void rg_SQLBianYiBiaoDaShi::FreeRegexState() {
  for (pcre2_real_match_data_8*& block : regexMatchData) {
    if (block) pcre2_match_data_free_8(block);
    block = nullptr;
  }
  regexMatchData.clear();
  regexCode.reset();
  regexTexts.Clear();
}

// Only adds blocks: with 4 present, a request for 8 makes 4 more and a request for 2 changes
// nothing. Without a pattern it succeeds only when no slots are asked for. Growing the vector can
// move its storage, so this must not run while workers are reading their slots.
bool rg_SQLBianYiBiaoDaShi::MakeMatchBlocks(int32_t slots) {
  if (!regexCode) return slots <= 0;
  while (int32_t(regexMatchData.size()) < slots) {
    pcre2_real_match_data_8* block = pcre2_match_data_create_from_pattern_8(regexCode.get(), nullptr);
    if (!block) return false;
    regexMatchData.push_back(block);
  }
  return true;
}

// Lists the fields by hand, so a field added to the class must be added here too, or clones
// silently lose it. The old regex state is released first, which is why operator= screens out
// self-assignment before calling this.
void rg_SQLBianYiBiaoDaShi::CopyFrom(const rg_SQLBianYiBiaoDaShi& o) {
  FreeRegexState();
  kind = o.kind;
  columnId = o.columnId;
  valueClass = o.valueClass;
  rightColumnId = o.rightColumnId;
  argColumnId = o.argColumnId;
  argText = o.argText;
  conditionNode = o.conditionNode;
  thenText = o.thenText;
  elseText = o.elseText;
  castTarget = o.castTarget;
  exprKind = o.exprKind;
  outerExprKind = o.outerExprKind;
  op = o.op;
  intValue = o.intValue;
  substrLength = o.substrLength;
  boolValue = o.boolValue;
  textValue = o.textValue;
  constFeatureMask = o.constFeatureMask;
  regexCode = o.regexCode;
  regexTexts = o.regexTexts;
  // Own match blocks, as many as the source had.
  MakeMatchBlocks(int32_t(o.regexMatchData.size()));
  textList = o.textList;
  itemOps = o.itemOps;
  itemMasks = o.itemMasks;
  intList = o.intList;
  // The set is immutable and shared between copies; a node whose list changes needs
  // BuildSqlItemSet again, which replaces its own pointer and leaves the other copies alone.
  itemSet = o.itemSet;
  subColumnId = o.subColumnId;
  subValueClass = o.subValueClass;
  CopyLargeList(subqueryRows, o.subqueryRows);
  subqueryReady = o.subqueryReady;
  subqueryValues = o.subqueryValues;
  CopyLargeList(children, o.children);
  bufferSlot = o.bufferSlot;
}

void BuildSqlItemSet(rg_SQLBianYiBiaoDaShi& list) {
  // Dropped before the checks, so each early return leaves no set from an earlier list behind.
  list.itemSet.reset();
  const size_t items = list.itemOps.size();
  if (items < kSqlItemSetMinItems || list.columnId == rg_Zemlok_SQL::kColAnyParent) return;
  // Every item "=" under "any" (IN) or every item "<>" under "every" (NOT IN).
  const int32_t want = list.op == 2 ? kOpNe : list.op == 0 ? kOpEq : 0;
  for (int32_t op : list.itemOps)
    if (op != want || want == 0) return;
  auto set = std::make_shared<SqlItemSet>();
  if (list.valueClass == rg_Zemlok_SQL::kClassInteger) {
    // A value list that is not parallel to itemOps would give a set with missing items, so no set
    // is made.
    if (list.intList.size() != items) return;
    set->ints.insert(list.intList.begin(), list.intList.end());
  } else {
    if (list.textList.size() != items) return;
    // emplace ignores a repeated text, so the first position wins: a text at items 0 and 2 maps to
    // 0.
    for (size_t i = 0; i < items; ++i) set->texts.emplace(list.textList[i], int32_t(i));
  }
  list.itemSet = std::move(set);
}

std::unique_ptr<rg_SQLBianYiBiaoDaShi> rg_SQLBianYiBiaoDaShi::Clone() const {
  return std::make_unique<rg_SQLBianYiBiaoDaShi>(*this);
}

// ---------------------------------------------------------------- node array

int32_t SqlNodeArray::Append(const rg_SQLBianYiBiaoDaShi& node) {
  nodes_.push_back(node.Clone());
  return int32_t(nodes_.size()) - 1;
}

// The returned reference survives later appends, because the vector moves only the pointers and
// the nodes stay where they are.
rg_SQLBianYiBiaoDaShi& SqlNodeArray::AppendNew(int32_t* index) {
  nodes_.push_back(std::make_unique<rg_SQLBianYiBiaoDaShi>());
  if (index) *index = int32_t(nodes_.size()) - 1;
  return *nodes_.back();
}

void SqlNodeArray::CopyFrom(const SqlNodeArray& other) {
  nodes_.clear();
  nodes_.reserve(other.nodes_.size());
  for (const auto& n : other.nodes_) nodes_.push_back(n->Clone());
}

// ---------------------------------------------------------------- group item

namespace {
// The lock guards both fields. The byte total is the sum of the kept lists' capacities, not of
// their sizes.
struct KeptMemberLists {
  std::mutex lock;
  std::vector<std::unique_ptr<std::vector<int32_t>>> lists;
  size_t bytes = 0;
};
KeptMemberLists& MemberLists() {
  static KeptMemberLists* kept = new KeptMemberLists();  // never destroyed: no work at process exit
  return *kept;
}

// The kept list with the least room for count ids, its ids as they were.
std::unique_ptr<std::vector<int32_t>> TakeKeptMemberList(size_t count) {
  // Smaller lists are never kept, so small groups return here without touching the shared lock.
  if (count < kSqlKeptMemberIds) return nullptr;
  KeptMemberLists& kept = MemberLists();
  std::lock_guard<std::mutex> hold(kept.lock);
  // Best fit, with the list count standing for "none found". For 25000 ids and kept capacities of
  // 20000, 50000 and 30000, the search settles on 50000, then on 30000, and takes that one.
  size_t best = kept.lists.size();
  for (size_t i = 0; i < kept.lists.size(); ++i) {
    const size_t room = kept.lists[i]->capacity();
    if (room >= count && (best == kept.lists.size() || room < kept.lists[best]->capacity())) best = i;
  }
  if (best == kept.lists.size()) return nullptr;
  std::unique_ptr<std::vector<int32_t>> list = std::move(kept.lists[best]);
  // The last entry fills the gap, since the order of kept lists does not matter.
  kept.lists[best] = std::move(kept.lists.back());
  kept.lists.pop_back();
  kept.bytes -= list->capacity() * sizeof(int32_t);
  return list;
}
}  // namespace

std::unique_ptr<std::vector<int32_t>> TakeSqlMemberList(size_t count) {
  std::unique_ptr<std::vector<int32_t>> list = TakeKeptMemberList(count);
  if (list) list->clear();
  return list;
}

std::unique_ptr<std::vector<int32_t>> TakeSqlMemberListToFill(size_t count) {
  std::unique_ptr<std::vector<int32_t>> list = TakeKeptMemberList(count);
  // Never reallocates, as the list was chosen with capacity for count ids. The earlier ids are
  // stale, so the caller must overwrite each one.
  if (list) list->resize(count);  // zeroes only what lies past its earlier ids
  return list;
}

// A list keeps its ids while kept (TakeSqlMemberList empties it).
void GiveSqlMemberList(std::unique_ptr<std::vector<int32_t>> list) {
  if (!list || list->capacity() < kSqlKeptMemberIds) return;
  const size_t bytes = list->capacity() * sizeof(int32_t);
  KeptMemberLists& kept = MemberLists();
  std::lock_guard<std::mutex> hold(kept.lock);
  // The limit of 32 MiB holds at most 512 lists of the smallest kept size (16384 ids, 64 KiB).
  if (kept.bytes + bytes > kSqlKeptMemberBytes) return;  // dropped outside the lock
  kept.bytes += bytes;
  kept.lists.push_back(std::move(list));
}

rg_SQLJuGeFenZuXiang::~rg_SQLJuGeFenZuXiang() { GiveSqlMemberList(std::move(memberIds)); }

// ---------------------------------------------------------------- group item slabs

namespace {
constexpr int32_t kSlabBytes = 65536;
// A slab's count of live items, plus kSlabRetired once its thread has
// moved on; whoever leaves it at exactly kSlabRetired frees it.
constexpr uint64_t kSlabRetired = uint64_t(1) << 62;
struct SlabHead {
  std::atomic<uint64_t> state{0};
};
// Each item is preceded by its slab's address.
constexpr size_t kItemSpan = (sizeof(void*) + sizeof(rg_SQLJuGeFenZuXiang) + 15) & ~size_t(15);
constexpr size_t kSlabFirstItem = 64;
constexpr size_t kItemsPerSlab = (size_t(kSlabBytes) - kSlabFirstItem) / kItemSpan;
static_assert(kItemsPerSlab >= 64, "a slab holds many items");
static_assert(alignof(rg_SQLJuGeFenZuXiang) <= sizeof(void*), "an item after its slab address is aligned");

// Retiring with 3 live items makes the state kSlabRetired + 3, and the third delete brings it to
// exactly kSlabRetired and frees the pages. Before retirement a count of 0 does not match, so a
// slab emptied while its thread still uses it stays. Only one caller can see the matching value,
// and acq_rel makes the other threads' last writes to the slab visible before it is freed.
void LeaveSlab(SlabHead* slab, uint64_t delta, bool add) {
  const uint64_t after = add ? slab->state.fetch_add(delta, std::memory_order_acq_rel) + delta
                             : slab->state.fetch_sub(delta, std::memory_order_acq_rel) - delta;
  if (after == kSlabRetired) {
    slab->~SlabHead();
    zem::FreePages(slab);
  }
}

struct ThreadSlab {
  SlabHead* slab = nullptr;
  size_t used = 0;
  ~ThreadSlab() { Retire(); }
  // Adds the retired mark once per slab, as the pointer is cleared right after. From then on the
  // slab may be freed by another thread at any moment.
  void Retire() {
    if (slab) LeaveSlab(slab, kSlabRetired, true);
    slab = nullptr;
  }
};
zem::ThreadScratch<ThreadSlab> tItemSlab;  // retired when its thread ends
}  // namespace

// Slots are handed out in sequence and not reused after a delete, so one surviving item keeps its
// whole slab. The size argument can be ignored because the class is final.
void* rg_SQLJuGeFenZuXiang::operator new(size_t) {
  ThreadSlab& t = tItemSlab.Get();
  if (!t.slab || t.used == kItemsPerSlab) {
    t.Retire();
    void* pages = zem::AllocPages(kSlabBytes);
    if (!pages) throw std::bad_alloc();
    t.slab = new (pages) SlabHead();
    t.used = 0;
  }
  // Relaxed is enough: only the owning thread adds items, and the slab cannot be freed before that
  // thread retires it.
  t.slab->state.fetch_add(1, std::memory_order_relaxed);
  char* at = reinterpret_cast<char*>(t.slab) + kSlabFirstItem + t.used++ * kItemSpan;
  *reinterpret_cast<SlabHead**>(at) = t.slab;
  return at + sizeof(void*);
}

// May run on a different thread from the one that made the item; the word before the item leads to
// its slab.
void rg_SQLJuGeFenZuXiang::operator delete(void* item) noexcept {
  if (!item) return;
  LeaveSlab(*reinterpret_cast<SlabHead**>(static_cast<char*>(item) - sizeof(void*)), 1, false);
}

// Creates the part on access, so a reader that only wants to know whether it exists should test
// the pointer instead.
template <class T>
static T& MadeOnFirstUse(std::unique_ptr<T>& part) {
  if (!part) part = std::make_unique<T>();
  return *part;
}

std::vector<std::string>& rg_SQLJuGeFenZuXiang::GetKeyTexts() { return MadeOnFirstUse(keyTexts); }
std::vector<int64_t>& rg_SQLJuGeFenZuXiang::GetAggValues() { return MadeOnFirstUse(aggValues); }
std::unordered_set<std::string>& rg_SQLJuGeFenZuXiang::GetDistinctTexts() { return MadeOnFirstUse(distinctTexts); }
std::unordered_set<int64_t>& rg_SQLJuGeFenZuXiang::GetDistinctInts() { return MadeOnFirstUse(distinctInts); }
std::vector<int32_t>& rg_SQLJuGeFenZuXiang::GetMemberIds() { return MadeOnFirstUse(memberIds); }
// The first call makes HasStats true, even if the caller writes nothing. The pointer leads into
// the item and is valid as long as the item is.
int64_t* rg_SQLJuGeFenZuXiang::GetStats() {
  if (statCount == 0) {
    statCount = 22;
    for (int64_t& v : stats) v = 0;
    stats[7] = -1;   // maxSizeFileId
    stats[10] = -1;  // maxModTimeFileId
  }
  return stats;
}

// ---------------------------------------------------------------- group array

rg_SQLJuGeFenZuShuZu::rg_SQLJuGeFenZuShuZu(rg_SQLJuGeFenZuShuZu&& o) noexcept
    : items(o.items), count(o.count), capacity(o.capacity), presorted(o.presorted) {
  o.items = nullptr;
  o.count = 0;
  o.capacity = 0;
  o.presorted = false;
}

// Own items are destroyed first, so the swap leaves the source empty and its destructor has
// nothing to free.
rg_SQLJuGeFenZuShuZu& rg_SQLJuGeFenZuShuZu::operator=(rg_SQLJuGeFenZuShuZu&& o) noexcept {
  if (this != &o) {
    Clear();
    std::swap(items, o.items);
    std::swap(count, o.count);
    std::swap(capacity, o.capacity);
    std::swap(presorted, o.presorted);
  }
  return *this;
}

rg_SQLJuGeFenZuXiang* rg_SQLJuGeFenZuShuZu::AddNew() {
  auto* item = new rg_SQLJuGeFenZuXiang();
  // A failed Append leaves ownership here, so the item must be deleted.
  if (Append(item) < 0) {
    delete item;
    return nullptr;
  }
  return item;
}

int32_t rg_SQLJuGeFenZuShuZu::Append(rg_SQLJuGeFenZuXiang* item) {
  if (count >= capacity) {
    // Slightly more than doubles. With 8-byte pointers the first growth asks for 10000 slots
    // (80000 bytes), and a full array of 10240 asks for 30480. The 64-bit sum cannot overflow
    // before the INT32_MAX check, and a refusal leaves the current array intact.
    const int64_t want = (int64_t(count) + capacity + 10000) * int64_t(sizeof(void*));
    if (want > INT32_MAX) return -1;
    int32_t got = 0;
    void* fresh = zem::AllocPages(int32_t(want), &got);
    if (!fresh) return -1;
    if (count > 0) std::memcpy(fresh, items, size_t(count) * sizeof(void*));
    zem::FreePages(items);
    items = static_cast<rg_SQLJuGeFenZuXiang**>(fresh);
    // Capacity follows the size actually obtained, which can exceed the request.
    capacity = got / int32_t(sizeof(void*));
  }
  items[count] = item;
  return count++;
}

void rg_SQLJuGeFenZuShuZu::Clear() {
  for (int32_t i = 0; i < count; ++i) delete items[i];
  count = 0;
  presorted = false;
  if (capacity != 0) {
    zem::FreePages(items);
    items = nullptr;
    capacity = 0;
  }
}

// Marks first, then compacts in one pass, so a repeated position cannot delete an item twice. For
// groups A to E and positions {3, 1, 3, -2}, B and D are destroyed and A, C, E remain in slots 0
// to 2.
void rg_SQLJuGeFenZuShuZu::RemoveIndices(const std::vector<int32_t>& positions) {
  if (positions.empty() || count == 0) return;
  int32_t top = -1;
  for (int32_t p : positions) top = std::max(top, p);
  if (top < 0) return;
  std::vector<bool> drop(size_t(top) + 1, false);
  for (int32_t p : positions)
    if (p >= 0) drop[size_t(p)] = true;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (i <= top && drop[size_t(i)]) {
      delete items[i];
    } else {
      items[kept++] = items[i];
    }
  }
  // Clears the tail, which still holds pointers to moved or destroyed items.
  for (int32_t i = kept; i < count; ++i) items[i] = nullptr;
  count = kept;
}

}  // namespace rg_Zemlok_SQLShuJuLeiXing

namespace rg_Zemlok_SQL {

void rg_SQLPGChaXunJiHua::Reset() {
  for (int32_t i = 0; i < whereNodes.count(); ++i) whereNodes[i].FreeRegexState();
  SqlNodeArray keptOutput;
  // Moved rather than copied, because the assignment below clears outputNodes; moving also keeps
  // the nodes at their addresses.
  keptOutput = std::move(outputNodes);
  *this = rg_SQLPGChaXunJiHua();  // CopyFrom of a fresh plan
  outputNodes = std::move(keptOutput);
}

// Reset relies on this list as well: a field missing here would be lost in copies and would also
// keep its old value through a Reset.
void rg_SQLPGChaXunJiHua::CopyFrom(const rg_SQLPGChaXunJiHua& o) {
  tableName = o.tableName;
  errorText = o.errorText;
  errorPosition = o.errorPosition;
  statementCount = o.statementCount;
  compiled = o.compiled;
  selectStar = o.selectStar;
  hasWhere = o.hasWhere;
  needsPostProcessing = o.needsPostProcessing;
  isAggregate = o.isAggregate;
  compileOk = o.compileOk;
  hasError = o.hasError;
  limit = o.limit;
  offset = o.offset;
  groupKeyColumns = o.groupKeyColumns;
  groupKeyNames = o.groupKeyNames;
  groupKeyFunctions = o.groupKeyFunctions;
  groupKeyUnits = o.groupKeyUnits;
  aggregateKinds = o.aggregateKinds;
  aggregateColumns = o.aggregateColumns;
  aggregateNames = o.aggregateNames;
  aggregateDistinct = o.aggregateDistinct;
  aggregateOutputItems = o.aggregateOutputItems;
  firstGroupKeyColumn = o.firstGroupKeyColumn;
  firstGroupKeyFunction = o.firstGroupKeyFunction;
  firstGroupKeyUnit = o.firstGroupKeyUnit;
  pendingErrorText = o.pendingErrorText;
  firstAggregateColumn = o.firstAggregateColumn;
  firstAggregateKind = o.firstAggregateKind;
  firstAggregateName = o.firstAggregateName;
  outputNames = o.outputNames;
  havingOp = o.havingOp;
  havingValue = o.havingValue;
  havingAggregate = o.havingAggregate;
  sortUsesAggregate = o.sortUsesAggregate;
  aggregateSortDescending = o.aggregateSortDescending;
  sortColumns = o.sortColumns;
  sortDescending = o.sortDescending;
  sortFunctions = o.sortFunctions;
  sortGroupKeys = o.sortGroupKeys;
  sortAggregates = o.sortAggregates;
  outputGroupKeyIndex = o.outputGroupKeyIndex;
  outputAggregateIndex = o.outputAggregateIndex;
  outputColumnCode = o.outputColumnCode;
  outputValueType = o.outputValueType;
  firstSortColumn = o.firstSortColumn;
  firstSortDescending = o.firstSortDescending;
  distinct = o.distinct;
  cteInlined = o.cteInlined;
  cteWhereRoot = o.cteWhereRoot;
  clockNow = o.clockNow;
  clockToday = o.clockToday;
  // Each array empties itself before cloning, so copying a plan onto itself would lose its nodes;
  // operator= prevents that.
  whereNodes.CopyFrom(o.whereNodes);
  outputNodes.CopyFrom(o.outputNodes);
  sortNodes.CopyFrom(o.sortNodes);
}

}  // namespace rg_Zemlok_SQL

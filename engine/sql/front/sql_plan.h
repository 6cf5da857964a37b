// The compiled SQL plan and its parts: expression nodes (kept in two node
// arrays, referring to each other by index, children before parents), the
// group array and group items of aggregate runs, and the two small records
// of a run (whether the plan is runnable, what a run needs of the engine).
// Written by the compiling thread only; during a run many workers read a
// plan at once, each using only its own slot of a node's match blocks.
//
// A node's compiled pattern is shared by reference count between copies;
// every copy owns its own match blocks, so resetting or destroying one copy
// never frees what another still uses.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/threads/regex_literals.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SQL {
class SqlRunHost;
class SqlContentBudget;
}

namespace rg_TolvarMoKuai_json {
class rg_HaXiBiao7;
}

namespace rg_Zemlok_SQLShuJuLeiXing {

using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// Node kinds.
enum SqlNodeKind : int32_t {
  kNodeNone = 0,      // no condition; in output nodes a plain column or aggregate
  kNodeLeaf = 1,      // predicate leaf; in output nodes a computed column
  kNodeAnd = 2,
  kNodeOr = 3,
  kNodeNot = 4,
  kNodeTrue = 5,
  kNodeFalse = 6,
  kNodeExists = 7,
  kNodeItemList = 13,
  kNodeInSubquery = 14,
  kNodeAnyAll = 15,
};

// Operator codes (also the HAVING operator for 1..6).
enum SqlOperator : int32_t {
  kOpEq = 1, kOpNe = 2, kOpLt = 3, kOpLe = 4, kOpGt = 5, kOpGe = 6,
  kOpLike = 7, kOpNotLike = 8, kOpRegex = 9, kOpNotRegex = 10,
  kOpILike = 11, kOpNotILike = 12, kOpRegexNoCase = 13, kOpNotRegexNoCase = 14,
  kOpIsNull = 15, kOpIsNotNull = 16,
};

// Function codes of exprKind, outerExprKind and the sort functions.
enum SqlFunctionKind : int32_t {
  kFnNone = 0, kFnLower = 1, kFnUpper = 2, kFnLength = 3, kFnSubstring = 4, kFnCoalesce = 5,
  kFnNullIf = 6, kFnCase = 7, kFnCast = 8, kFnMd5 = 9, kFnOctetLength = 10, kFnDateTrunc = 11,
};

// Shared compiled pattern (freed with the last copy that holds it).
using SqlRegexCode = std::shared_ptr<pcre2_real_code_8>;
// Lookup form of a filled subquery row list (sql_subquery.h); immutable.
struct SqlSubqueryValues;

// The items of a long all-"=" or all-"<>" list as a hash set, probed once
// per row instead of walking the list (built at compile time, shared by
// copies of the node).
struct SqlItemSet {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> texts;  // text, first item index
  std::unordered_set<int64_t> ints;
};
constexpr size_t kSqlItemSetMinItems = 16;
SqlRegexCode MakeSqlRegexCode(pcre2_real_code_8* code);

class rg_SQLBianYiBiaoDaShi {
 public:
  rg_SQLBianYiBiaoDaShi() = default;
  rg_SQLBianYiBiaoDaShi(const rg_SQLBianYiBiaoDaShi& other) { CopyFrom(other); }
  rg_SQLBianYiBiaoDaShi& operator=(const rg_SQLBianYiBiaoDaShi& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  ~rg_SQLBianYiBiaoDaShi() { FreeRegexState(); }

  // A copy that shares no storage with this node (the pattern itself is
  // shared by reference count; match blocks are made anew).
  std::unique_ptr<rg_SQLBianYiBiaoDaShi> Clone() const;
  void CopyFrom(const rg_SQLBianYiBiaoDaShi& other);
  // Releases the match blocks and this node's hold on the pattern.
  void FreeRegexState();
  // One match block per worker slot for the held pattern; false when a block
  // cannot be made (the blocks made so far stay).
  bool MakeMatchBlocks(int32_t slots);

  int32_t kind = 0;
  int32_t columnId = 0;
  int32_t valueClass = 0;
  int32_t rightColumnId = 0;
  int32_t argColumnId = 0;
  std::string argText;
  int32_t conditionNode = -1;
  std::string thenText;
  std::string elseText;
  int32_t castTarget = 0;
  int32_t exprKind = 0;
  int32_t outerExprKind = 0;
  int32_t op = 0;
  int64_t intValue = 0;
  int64_t substrLength = 0;
  int32_t boolValue = 0;
  std::string textValue;
  int64_t constFeatureMask = 0;
  SqlRegexCode regexCode;
  std::vector<pcre2_real_match_data_8*> regexMatchData;
  zem::RegexRequiredTexts regexTexts;  // a text without them cannot match regexCode
  std::vector<std::string> textList;
  std::vector<int32_t> itemOps;
  std::vector<int64_t> itemMasks;
  std::vector<int64_t> intList;
  std::shared_ptr<const SqlItemSet> itemSet;  // the list's items, for lists of kSqlItemSetMinItems or more
  int32_t subColumnId = 0;
  int32_t subValueClass = 0;
  rg_DaYeShuZu_int subqueryRows;
  int32_t subqueryReady = 0;
  std::shared_ptr<const SqlSubqueryValues> subqueryValues;  // set with subqueryReady
  rg_DaYeShuZu_int children;
  int32_t bufferSlot = -1;
};

// Fills list.itemSet when the item list qualifies (else leaves it empty).
void BuildSqlItemSet(rg_SQLBianYiBiaoDaShi& list);

// Holds a copy of every node appended; nodes are found by index.
class SqlNodeArray {
 public:
  SqlNodeArray() = default;
  SqlNodeArray(const SqlNodeArray& other) { CopyFrom(other); }
  SqlNodeArray& operator=(const SqlNodeArray& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  SqlNodeArray(SqlNodeArray&&) noexcept = default;
  SqlNodeArray& operator=(SqlNodeArray&&) noexcept = default;
  // Stores a copy of the node; its index.
  int32_t Append(const rg_SQLBianYiBiaoDaShi& node);
  // Appends a fresh node and returns it for filling.
  rg_SQLBianYiBiaoDaShi& AppendNew(int32_t* index = nullptr);
  int32_t count() const { return int32_t(nodes_.size()); }
  bool empty() const { return nodes_.empty(); }
  rg_SQLBianYiBiaoDaShi& operator[](int32_t i) const { return *nodes_[size_t(i)]; }
  // Null for an index outside the array.
  rg_SQLBianYiBiaoDaShi* At(int32_t i) const { return i >= 0 && i < count() ? nodes_[size_t(i)].get() : nullptr; }
  rg_SQLBianYiBiaoDaShi& back() const { return *nodes_.back(); }
  void Clear() { nodes_.clear(); }
  void CopyFrom(const SqlNodeArray& other);

 private:
  std::vector<std::unique_ptr<rg_SQLBianYiBiaoDaShi>> nodes_;
};

// Member lists of large groups, given back when their groups go and taken
// by a later run's groups of about that size: the pages of a fresh list
// cost more under Wine than the passes that fill it. Lists of at least
// kSqlKeptMemberIds ids are kept, kSqlKeptMemberBytes in all.
constexpr size_t kSqlKeptMemberIds = 16384;
constexpr size_t kSqlKeptMemberBytes = size_t(32) << 20;
// An empty list with room for count ids, or null when none is kept.
std::unique_ptr<std::vector<int32_t>> TakeSqlMemberList(size_t count);
// A list of count ids for a caller that writes every one, or null when none
// is kept: a kept list keeps its earlier ids, so its pages are not zeroed
// again before they are written.
std::unique_ptr<std::vector<int32_t>> TakeSqlMemberListToFill(size_t count);
void GiveSqlMemberList(std::unique_ptr<std::vector<int32_t>> list);

// One group of an aggregate run. Its optional parts are made on first use.
class rg_SQLJuGeFenZuXiang final {
 public:
  rg_SQLJuGeFenZuXiang() = default;
  ~rg_SQLJuGeFenZuXiang();
  // Items come from slabs of whole pages, a slab per thread at a time: runs
  // of many groups make them on several threads without the heap's lock,
  // and a slab goes back to the system with its last item.
  static void* operator new(size_t bytes);
  static void operator delete(void* item) noexcept;
  rg_SQLJuGeFenZuXiang(const rg_SQLJuGeFenZuXiang&) = delete;
  rg_SQLJuGeFenZuXiang& operator=(const rg_SQLJuGeFenZuXiang&) = delete;

  std::vector<std::string>& GetKeyTexts();
  std::vector<int64_t>& GetAggValues();
  std::unordered_set<std::string>& GetDistinctTexts();
  std::unordered_set<int64_t>& GetDistinctInts();
  std::vector<int32_t>& GetMemberIds();
  // The fixed statistics (22 values), inline: made on the first member.
  int64_t* GetStats();
  bool HasStats() const { return statCount != 0; }

  int64_t keyInt = -1;
  std::string keyText;
  std::unique_ptr<std::vector<std::string>> keyTexts;
  int64_t count = 0;
  int64_t sum = 0;
  int64_t min = INT64_MAX;
  int64_t max = INT64_MIN;
  std::unique_ptr<std::vector<int64_t>> aggValues;
  std::unique_ptr<std::unordered_set<std::string>> distinctTexts;
  std::unique_ptr<std::unordered_set<int64_t>> distinctInts;
  std::unique_ptr<std::vector<int32_t>> memberIds;
  int32_t statCount = 0;  // 0 until the statistics are made, then 22
  int64_t stats[22] = {};
};

// The groups of one run; owns its items. Storage of the references comes
// from whole pages.
class rg_SQLJuGeFenZuShuZu {
 public:
  rg_SQLJuGeFenZuShuZu() = default;
  rg_SQLJuGeFenZuShuZu(const rg_SQLJuGeFenZuShuZu&) = delete;
  rg_SQLJuGeFenZuShuZu& operator=(const rg_SQLJuGeFenZuShuZu&) = delete;
  rg_SQLJuGeFenZuShuZu(rg_SQLJuGeFenZuShuZu&& other) noexcept;
  rg_SQLJuGeFenZuShuZu& operator=(rg_SQLJuGeFenZuShuZu&& other) noexcept;
  // Destroys the items still held, then the storage.
  ~rg_SQLJuGeFenZuShuZu() { Clear(); }

  // A new item with its init values, appended; null when it cannot be stored.
  rg_SQLJuGeFenZuXiang* AddNew();
  // Takes ownership of the item; its index, or -1 (item not stored, not
  // destroyed) when the storage cannot grow.
  int32_t Append(rg_SQLJuGeFenZuXiang* item);
  void Clear();
  // Destroys the items at the listed positions and closes the gaps, keeping
  // the order; repeats and positions past the end do nothing.
  void RemoveIndices(const std::vector<int32_t>& positions);

  rg_SQLJuGeFenZuXiang* At(int32_t i) const { return i >= 0 && i < count ? items[i] : nullptr; }

  rg_SQLJuGeFenZuXiang** items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  // Set by a scan that made only the groups an OFFSET/LIMIT window keeps,
  // in the plan's ORDER BY order: the finishing keeps that order.
  bool presorted = false;
};

}  // namespace rg_Zemlok_SQLShuJuLeiXing

namespace rg_Zemlok_SQL {

using rg_Zemlok_SQLShuJuLeiXing::SqlNodeArray;

class rg_SQLPGChaXunJiHua {
 public:
  rg_SQLPGChaXunJiHua() = default;
  rg_SQLPGChaXunJiHua(const rg_SQLPGChaXunJiHua& other) { CopyFrom(other); }
  rg_SQLPGChaXunJiHua& operator=(const rg_SQLPGChaXunJiHua& other) {
    if (this != &other) CopyFrom(other);
    return *this;
  }
  // Node destruction frees each node's pattern hold and match blocks.
  ~rg_SQLPGChaXunJiHua() = default;

  // Init values again, except outputNodes, which keeps its nodes.
  void Reset();
  void CopyFrom(const rg_SQLPGChaXunJiHua& other);
  std::unique_ptr<rg_SQLPGChaXunJiHua> Clone() const { return std::make_unique<rg_SQLPGChaXunJiHua>(*this); }

  // Compile driver (sql_compile.cpp): 1 when the plan is complete, 0 with
  // errorText and errorPosition on any refusal.
  int Compile(rg_TolvarMoKuai_json::rg_HaXiBiao7& tree);
  // The same with a given clock (now, today; 0 = the machine's).
  int Compile(rg_TolvarMoKuai_json::rg_HaXiBiao7& tree, int64_t now, int64_t today);
  // The same for a caller that may not read file contents when
  // allowContentColumns is false: any use of FileContent is refused.
  int Compile(rg_TolvarMoKuai_json::rg_HaXiBiao7& tree, int64_t now, int64_t today, bool allowContentColumns);
  // Stores the message, marks the plan failed; returns 0.
  int SetError(const std::string& message);
  void BuildOutputColumns();

  std::string tableName;
  std::string errorText;
  int32_t errorPosition = -1;
  int32_t statementCount = 0;
  int32_t compiled = 0;
  int32_t selectStar = 0;
  int32_t hasWhere = 0;
  int32_t needsPostProcessing = 0;
  int32_t isAggregate = 0;
  int32_t compileOk = 0;
  int32_t hasError = 0;
  int32_t limit = -1;
  int32_t offset = 0;
  std::vector<int32_t> groupKeyColumns;
  std::vector<std::string> groupKeyNames;
  std::vector<int32_t> groupKeyFunctions;
  std::vector<int32_t> groupKeyUnits;
  std::vector<int32_t> aggregateKinds;
  std::vector<int32_t> aggregateColumns;
  std::vector<std::string> aggregateNames;
  std::vector<int32_t> aggregateDistinct;
  // Per aggregate: the index of the SELECT item it was compiled from.
  std::vector<int32_t> aggregateOutputItems;
  int32_t firstGroupKeyColumn = 0;
  int32_t firstGroupKeyFunction = 0;
  int32_t firstGroupKeyUnit = 0;
  std::string pendingErrorText;
  int32_t firstAggregateColumn = 0;
  int32_t firstAggregateKind = 1;
  std::string firstAggregateName;
  std::vector<std::string> outputNames;
  int32_t havingOp = 0;
  int64_t havingValue = 0;
  int32_t havingAggregate = -1;
  int32_t sortUsesAggregate = 0;
  int32_t aggregateSortDescending = 0;
  std::vector<int32_t> sortColumns;
  std::vector<int32_t> sortDescending;
  std::vector<int32_t> sortFunctions;
  std::vector<int32_t> sortGroupKeys;
  std::vector<int32_t> sortAggregates;
  std::vector<int32_t> outputGroupKeyIndex;
  std::vector<int32_t> outputAggregateIndex;
  std::vector<int32_t> outputColumnCode;
  std::vector<int32_t> outputValueType;
  int32_t firstSortColumn = 0;
  int32_t firstSortDescending = 0;
  int32_t distinct = 0;
  int32_t cteInlined = 0;
  int32_t cteWhereRoot = -1;
  SqlNodeArray whereNodes;
  SqlNodeArray outputNodes;
  // One node per ORDER BY key of a plain query: the function key's operand
  // (a default node for a bare column).
  SqlNodeArray sortNodes;
  // The clock of this compile (FileTime40), read once at its start.
  int64_t clockNow = 0;
  int64_t clockToday = 0;
};

// Whether the compiled plan may run; emptied before every compile.
class rg_SQLXiangLiangZhiHangJiHua {
 public:
  void Empty() { *this = rg_SQLXiangLiangZhiHangJiHua(); }
  void* owner = nullptr;  // the search parameters once runnable
  int32_t planCompiled = 0;
  int32_t enabled = 0;
  int32_t buildFailed = 0;
  int32_t runnable = 0;
  int32_t batchSize = 2048;
};

// What one run needs of the engine; made by the search thread.
class rg_SQLXiangLiangZhiHangShangXiaWen {
 public:
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database = nullptr;
  void* taskArena = nullptr;  // oneTBB task_arena, none = the caller's arena
  void* taskGroup = nullptr;  // oneTBB task_group_context of the result
  int32_t batchSize = 2048;
  int32_t enabled = 1;
  const SqlRunHost* searchParams = nullptr;
  int32_t inputIsDefaultOrder = 0;
  // FileContent bytes the run keeps beyond one row; null: none counted.
  SqlContentBudget* contentBudget = nullptr;
};

}  // namespace rg_Zemlok_SQL

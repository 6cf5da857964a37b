// LuaResultLink over the engine's result object: its Lua column store, text
// pool, ids, stage sort key, the functions registered for its states, and
// its SQL output through the result views' locked readers (each reader
// takes the result's read level for its one read).
#include <algorithm>

#include "engine/lua/lua_host.h"
#include "engine/results/result_object.h"
#include "engine/results/sql_result_json.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

using rg_Zemlok_SouSuoJieGuo1::kGroupStatCount;
using rg_Zemlok_SouSuoJieGuo1::ResultLuaFunction;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using rg_Zemlok_SouSuoJieGuo1::SqlOutputReaders;
using rg_Zemlok_SouSuoJieGuo1::SqlResultMembers;

// The wait for the write lock when the sort key is stored, in milliseconds, so one minute at most.
constexpr int32_t kSortKeyLockWaitMs = 60000;

// Answers the Lua host's questions about one result by forwarding them to that result. Three kinds
// of access meet here: Lua columns, texts and ids go straight to the result object, SQL output
// goes through sql_, and the registered functions have a mutex of their own. The link holds a
// reference and owns nothing of the result, so the result must outlive it.
class ResultObjectLink : public LuaResultLink {
 public:
  explicit ResultObjectLink(rg_WenJianSouSuoJieGuo& r) : r_(r), sql_(Members(r)) {}
  // The lookup and the add share one hold of the write lock, so no other writer can come between
  // them. A lock not gained within 5 seconds gives -1 instead of an index.
  int32_t FindOrAddLuaColumn(const std::string& name, int32_t kind, int32_t slots) override {
    if (!r_.lock.WriteLock(5000, L"LuaFindOrAddColumn")) return -1;
    const int32_t i = r_.FindOrAddLuaColumn(name.data(), int32_t(name.size()), kind, slots);
    r_.lock.WriteUnlock();
    return i;
  }
  int32_t FindLuaColumn(const std::string& name) override {
    return r_.FindLuaColumn(name.data(), int32_t(name.size()));
  }
  LuaColumnView LuaColumn(int32_t index) override {
    if (index < 0 || index >= int32_t(r_.luaColumns.size())) return {};
    auto& c = r_.luaColumns[size_t(index)];
    // A caller indexes both arrays with one number, so the shorter one sets the count: 100 cells
    // with 80 written flags give 80. The view borrows the column's buffers and holds only as long
    // as they stay in place.
    const int32_t n = std::min(c.cells.count(), c.written.count());
    return {true, c.valueKind, reinterpret_cast<int64_t*>(c.cells.data()), reinterpret_cast<uint8_t*>(c.written.data()),
            n};
  }
  int64_t InternLuaText(const std::string& text, bool* added) override { return r_.InternLuaText(text, added); }
  bool LuaTextAt(int64_t number, std::string* text) override {
    // The range is checked before the cast, because 4294967296 cut to 32 bits would become 0 and
    // fetch the wrong text.
    return number >= 0 && number <= INT32_MAX && r_.LuaTextAt(int32_t(number), text);
  }
  bool IsAggregate() override { return r_.aggregate.load() != 0; }
  int32_t IdCount() override { return r_.GetCount(); }
  FileId IdAt(int32_t position) override { return r_.GetIdAt(position); }
  // The sort key's readers (zem_result_GetSortField, GetSortway) hold the
  // result's read lock: it is written under the write lock.
  void SetLuaSortKey(const std::string& column, int32_t ascending) override {
    if (!r_.lock.WriteLock(kSortKeyLockWaitMs, L"5E8A2C6F-1D4B-4937-A0E5-7B3F9C1D2E84")) return;
    // Column and direction change in one hold of the lock, so a reader cannot pair the new column
    // with the old direction.
    r_.luaSortKey = column;
    r_.luaSortAscending = ascending;
    r_.lock.WriteUnlock();
  }

  // ---- SQL output ----
  std::vector<std::string> SqlColumns() override {
    std::vector<std::string> names;
    for (int32_t i = 0, n = sql_.GetColumnCount(); i < n; ++i) names.push_back(sql_.GetColumnName(i));
    return names;
  }
  int32_t SqlColumnType(int32_t column) override { return sql_.GetColumnTypeLocked(column); }
  int32_t SqlRowCount() override { return sql_.GetRowCountLocked(); }
  // Just one output is written, chosen by the column's type: text columns fill *text, and both
  // integer widths fill *number. On false neither is touched. The readers take column before row,
  // the reverse of this method's order.
  bool SqlCell(int32_t row, int32_t column, int64_t* number, std::string* text) override {
    if (row < 0 || row >= sql_.GetRowCountLocked()) return false;
    switch (sql_.GetColumnTypeLocked(column)) {
      case kSqlText:
        *text = sql_.GetText(column, row);
        return true;
      case kSqlInt32:
        *number = sql_.GetInt32(column, row);
        return true;
      case kSqlInt64:
        *number = sql_.GetInt64(column, row);
        return true;
      default:
        return false;
    }
  }
  std::vector<std::pair<std::string, bool>> SqlSortColumns() override {
    std::vector<std::pair<std::string, bool>> out;
    for (int32_t k = 0, n = sql_.GetSortColumnCount(); k < n; ++k)
      out.emplace_back(sql_.GetSortColumnName(k), sql_.GetSortDescending(k) != 0);
    return out;
  }
  // All three outputs are overwritten on each call, and an empty message is what means no error.
  bool SqlError(std::string* message, int32_t* position, int32_t* length) override {
    *message = sql_.GetSqlErrorText();
    *position = sql_.GetSqlErrorPosition();
    *length = sql_.GetSqlErrorLength();
    return !message->empty();
  }
  int32_t SqlGroupCount() override { return sql_.GetGroupCount(); }
  bool SqlGroup(int32_t g, LuaSqlGroup* out) override {
    // A group number out of range returns before anything in *out is changed.
    if (g < 0 || g >= sql_.GetGroupCount()) return false;
    out->keyInt = sql_.GetKeyInt64(g);
    out->keyText = sql_.GetFirstKeyText(g);
    // The first-key text is preferred, and the group's key text is used only when that is empty.
    if (out->keyText.empty()) out->keyText = sql_.GetKeyText(g);
    out->count = sql_.GetCountValue(g);
    out->sum = sql_.GetSum(g);
    out->min = sql_.GetMin(g);
    out->max = sql_.GetMax(g);
    // The caller may pass the same struct for group after group, so old aggregates must go before
    // push_back adds the new ones.
    out->aggregates.clear();
    for (int32_t k = 0, n = sql_.GetAggCount(g); k < n; ++k) out->aggregates.push_back(sql_.GetAggValue(g, k));
    out->distinctText = sql_.GetDistinctTextCount(g);
    out->distinctInt = sql_.GetDistinctIntCount(g);
    out->stats.assign(size_t(kGroupStatCount), 0);
    for (int32_t s = 0; s < kGroupStatCount; ++s) out->stats[size_t(s)] = sql_.GetStat(g, s);
    return true;
  }
  std::vector<FileId> SqlGroupMembers(int32_t g, int32_t limit) override {
    std::vector<FileId> ids;
    // A negative limit counts as 0 and gives an empty list; 10 members with limit 3 give the first
    // 3.
    const int32_t n = std::min(sql_.GetMemberCount(g), std::max(limit, 0));
    for (int32_t k = 0; k < n; ++k) ids.push_back(sql_.GetMemberId(g, k));
    return ids;
  }
  bool SqlGroupStatEnabled(int32_t stat) override {
    return rg_Zemlok_SouSuoJieGuo1::IsGroupStatEnabled(r_.database, stat) != 0;
  }

  // ---- Functions registered for this result ----
  bool AddLuaFunction(const rg_LuaZhuCeHanShuXiang& item) override {
    // This mutex is separate from the result's read/write lock. Nothing looks for duplicates:
    // adding the same pair twice stores two entries, and one removal takes both.
    std::lock_guard<std::mutex> g(r_.luaFunctionLock);
    r_.luaFunctions.push_back({item.tableName, item.functionName, item.function});
    return true;
  }
  int32_t RemoveLuaFunctions(const std::string& tableName, const std::string& functionName) override {
    std::lock_guard<std::mutex> g(r_.luaFunctionLock);
    const size_t removed = std::erase_if(r_.luaFunctions, [&](const ResultLuaFunction& i) {
      // An empty function name matches the whole table, while an empty table name matches only the
      // entries stored without a table.
      return i.tableName == tableName && (functionName.empty() || i.functionName == functionName);
    });
    return removed ? 1 : 0;
  }
  std::vector<rg_LuaZhuCeHanShuXiang> LuaFunctionSnapshot() override {
    // The list is copied under the mutex, so the sandbox installs the functions after the mutex is
    // free again.
    std::lock_guard<std::mutex> g(r_.luaFunctionLock);
    std::vector<rg_LuaZhuCeHanShuXiang> items;
    for (const ResultLuaFunction& i : r_.luaFunctions) items.push_back({i.tableName, i.functionName, i.function});
    return items;
  }

 private:
  // Static because it runs in the constructor's initializer list. Each field is the address of a
  // member of the result, so the readers see current values and not a copy made here.
  static SqlResultMembers Members(rg_WenJianSouSuoJieGuo& r) {
    SqlResultMembers m;
    m.lock = &r.lock;
    m.output = &r.sqlOutput;
    m.aggregate = &r.aggregate;
    m.sortColumns = &r.sqlSortColumns;
    m.sortDescending = &r.sqlSortDescending;
    m.errorText = &r.sqlErrorText;
    m.errorPosition = &r.sqlErrorPosition;
    m.errorLength = &r.sqlErrorLength;
    return m;
  }

  rg_WenJianSouSuoJieGuo& r_;
  SqlOutputReaders sql_;
};

}  // namespace

// The cast gives null both for a null result and for a result of another class, and the caller
// then gets no link. The caller keeps ownership of the result.
std::unique_ptr<LuaResultLink> MakeResultObjectLink(EngineResult* result) {
  auto* r = dynamic_cast<rg_WenJianSouSuoJieGuo*>(result);
  if (!r) return nullptr;
  return std::make_unique<ResultObjectLink>(*r);
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

// The SQL output of a result object as its readers see it: the output list
// (columns and rows, or the groups of an aggregate query), the ORDER BY
// columns, the last SQL error, the availability of the fixed group
// statistics, and the JSON page that zem_result_GetSQLJson hands out.
//
// The members live on the result object; SqlResultMembers points at them
// and at the result's own lock. Every reader takes the read level for its
// one read and every writer the write level; a lock that cannot be taken
// gives the reader's empty value (writers 0). Positions count from 0.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/types.h"
#include "engine/sql/run/sql_output.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_SQLShuJuLeiXing::rg_SQLJuGeFenZuXiang;
using rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei;

// The 22 fixed group statistics (zem_group_stat_type).
constexpr int32_t kGroupStatCount = 22;
// "itemCount" ... "compressedOrEncryptedCount"; "" outside 0..21.
const char* GroupStatName(int32_t stat);
// 1 when the statistic can carry information for the database: 0-2 always;
// 3-21 when the database stores the field each needs (no database: 0).
int32_t IsGroupStatEnabled(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db, int32_t stat);

// Where a result keeps its SQL members. Null pointers read as empty.
struct SqlResultMembers {
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei* lock = nullptr;
  rg_SQLShuChuLieBiaoLei* output = nullptr;
  const std::atomic<int32_t>* aggregate = nullptr;
  std::vector<std::string>* sortColumns = nullptr;
  std::vector<int32_t>* sortDescending = nullptr;
  std::string* errorText = nullptr;
  int32_t* errorPosition = nullptr;
  int32_t* errorLength = nullptr;
};

// The locked readers and writers over one result's SQL members.
class SqlOutputReaders {
 public:
  explicit SqlOutputReaders(const SqlResultMembers& m) : m_(m) {}

  int32_t GetColumnCount() const;
  int32_t GetRowCountLocked() const;
  std::string GetColumnName(int32_t column) const;
  int32_t GetColumnTypeLocked(int32_t column) const;
  std::string GetText(int32_t column, int32_t row) const;
  int64_t GetInt64(int32_t column, int32_t row) const;
  int32_t GetInt32(int32_t column, int32_t row) const;

  int32_t GetGroupCount() const;
  int64_t GetKeyInt64(int32_t group) const;
  std::string GetKeyText(int32_t group) const;
  // The first of the group's key texts (one per GROUP BY key); "" when it
  // keeps none.
  std::string GetFirstKeyText(int32_t group) const;
  int64_t GetCountValue(int32_t group) const;
  int64_t GetSum(int32_t group) const;
  int64_t GetMin(int32_t group) const;
  int64_t GetMax(int32_t group) const;
  int32_t GetAggCount(int32_t group) const;
  int64_t GetAggValue(int32_t group, int32_t k) const;
  int64_t GetDistinctTextCount(int32_t group) const;
  int64_t GetDistinctIntCount(int32_t group) const;
  int32_t GetMemberCount(int32_t group) const;
  zem::FileId GetMemberId(int32_t group, int32_t k) const;
  int64_t GetStat(int32_t group, int32_t stat) const;

  // Stores the English names of the ORDER BY column ids (alltable column
  // ids) and their descending flags; 0 when the write level is refused.
  int32_t SetSortColumns(const std::vector<int32_t>& columnIds, const std::vector<int32_t>& descending) const;
  // The same from names already resolved.
  int32_t SetSortColumnNames(const std::vector<std::string>& names, const std::vector<int32_t>& descending) const;
  int32_t GetSortColumnCount() const;
  std::string GetSortColumnName(int32_t k) const;
  int32_t GetSortDescending(int32_t k) const;

  int32_t SetSqlErrorText(const std::string& message) const;
  int32_t SetSqlErrorSpan(int32_t position, int32_t length) const;
  std::string GetSqlErrorText() const;
  int32_t GetSqlErrorPosition() const;
  int32_t GetSqlErrorLength() const;

  // One page of the output as compact JSON (UTF-16); "{}" when the read
  // level cannot be taken.
  zem::Text WriteSqlResultJson(int32_t start, int32_t limit) const;

 private:
  SqlResultMembers m_;
};

// The page itself, without a lock: start below 0 becomes 0, a limit below 1
// becomes 1000 and one above 100000 becomes 100000. Written as the engine's
// JSON printer writes the tree (members in UTF-16 key order, ": " after a
// key, no other blanks).
zem::Text BuildSqlResultJson(const rg_SQLShuChuLieBiaoLei* output, bool aggregate, int32_t start, int32_t limit);

}  // namespace rg_Zemlok_SouSuoJieGuo1

// The SQL output list: named typed columns with one value per result row,
// and the groups of an aggregate run. Not thread-safe; the search thread
// fills it after the scans, the result object guards it once published.
#pragma once
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQLShuJuLeiXing {

// Column type codes.
enum ZemSqlFieldType : int32_t { kSqlFieldUnknown = 0, kSqlFieldText = 1, kSqlFieldInt32 = 2, kSqlFieldInt64 = 3 };

using SqlOutputColumn = std::variant<std::vector<std::string>, std::vector<int32_t>, std::vector<int64_t>>;

class rg_SQLShuChuLieBiaoLei {
 public:
  rg_SQLShuChuLieBiaoLei() = default;
  rg_SQLShuChuLieBiaoLei(const rg_SQLShuChuLieBiaoLei&) = delete;
  rg_SQLShuChuLieBiaoLei& operator=(const rg_SQLShuChuLieBiaoLei&) = delete;
  rg_SQLShuChuLieBiaoLei(rg_SQLShuChuLieBiaoLei&&) noexcept = default;
  rg_SQLShuChuLieBiaoLei& operator=(rg_SQLShuChuLieBiaoLei&&) noexcept = default;
  // Big columns go back to a pool the next lists' sized columns take from.
  ~rg_SQLShuChuLieBiaoLei();

  void Clear();
  // The new column's index; -1 (nothing added) for a type other than 1..3.
  int32_t AddColumn(const std::string& name, int32_t type);
  // AddColumn with `rows` empty cells ("" or 0); the storage of a big column
  // comes from the columns of lists destroyed or cleared before (pages
  // already touched) when one is big enough.
  int32_t AddSizedColumn(const std::string& name, int32_t type, size_t rows);
  void AppendInt64(int32_t column, int64_t value);
  void AppendText(int32_t column, std::string value);
  // Erases the rows whose bit is set (bit r of byte r / 8); rows at or past
  // bitCount stay.
  void EraseMarkedRows(const uint8_t* rowMask, int64_t bitCount);
  // Erases the listed rows at once; repeats and positions outside the rows
  // are ignored.
  void EraseRows(const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& positions);
  // An empty value ("" or 0) at the position in every column.
  void InsertEmptyRow(int32_t position);
  void EraseRow(int32_t position);
  int32_t GetRowCount() const;
  int32_t GetColumnType(int32_t column) const;
  int32_t ColumnCount() const { return int32_t(columnNames.size()); }
  const std::string* TextCell(int32_t column, int32_t row) const;
  // 0 for a text cell or a position outside the column.
  int64_t IntCell(int32_t column, int32_t row) const;

  std::vector<std::string> columnNames;
  std::vector<SqlOutputColumn> columns;
  rg_SQLJuGeFenZuShuZu groups;
};

}  // namespace rg_Zemlok_SQLShuJuLeiXing

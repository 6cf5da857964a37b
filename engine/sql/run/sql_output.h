// The SQL output list: named typed columns with one value per result row,
// and the groups of an aggregate run. Not thread-safe; the search thread
// fills it after the scans, the result object guards it once published.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQLShuJuLeiXing {

// Column type codes.
enum ZemSqlFieldType : int32_t { kSqlFieldUnknown = 0, kSqlFieldText = 1, kSqlFieldInt32 = 2, kSqlFieldInt64 = 3 };

// A column whose rows come in runs of one cell (an aggregate's group
// repeats its cells over its member rows): run k holds rows
// [ends[k - 1], ends[k]) (from 0 for k = 0), all values[k]. Read only;
// the list writes such columns out cell by cell before any change.
template <class T>
struct SqlCellRuns {
  using value_type = T;
  std::vector<T> values;
  std::vector<int32_t> ends;  // rising; the last is the row count

  size_t size() const { return ends.empty() ? 0 : size_t(ends.back()); }
  // Row `row` (below size()).
  const T& operator[](size_t row) const {
    return values[size_t(std::upper_bound(ends.begin(), ends.end(), int32_t(row)) - ends.begin())];
  }
  std::vector<T> Spelled() const {
    std::vector<T> cells;
    cells.reserve(size());
    for (size_t k = 0; k < values.size(); ++k)
      cells.insert(cells.end(), size_t(ends[k] - (k ? ends[k - 1] : 0)), values[k]);
    return cells;
  }
};

template <class T>
struct IsSqlCellRuns : std::false_type {};
template <class T>
struct IsSqlCellRuns<SqlCellRuns<T>> : std::true_type {};

// Cells one by one (the first three) or in runs.
using SqlOutputColumn = std::variant<std::vector<std::string>, std::vector<int32_t>, std::vector<int64_t>,
                                     SqlCellRuns<std::string>, SqlCellRuns<int64_t>>;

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
  // Columns of runs written out cell by cell; every change of rows below
  // does it first (an append for its own column only).
  void SpellOutRuns();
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
  // The cell when the column holds cells of type T (one by one or in runs);
  // null for another type or a position outside the column.
  template <class T>
  const T* CellOf(int32_t column, int32_t row) const {
    if (column < 0 || column >= ColumnCount() || size_t(column) >= columns.size() || row < 0) return nullptr;
    const SqlOutputColumn& c = columns[size_t(column)];
    if (const auto* v = std::get_if<std::vector<T>>(&c)) return size_t(row) < v->size() ? &(*v)[size_t(row)] : nullptr;
    if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, int64_t>) {
      if (const auto* r = std::get_if<SqlCellRuns<T>>(&c)) return size_t(row) < r->size() ? &(*r)[size_t(row)] : nullptr;
    }
    return nullptr;
  }
  // 0 for a text cell or a position outside the column.
  int64_t IntCell(int32_t column, int32_t row) const;

  std::vector<std::string> columnNames;
  std::vector<SqlOutputColumn> columns;
  rg_SQLJuGeFenZuShuZu groups;
};

}  // namespace rg_Zemlok_SQLShuJuLeiXing

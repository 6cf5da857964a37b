#include "engine/sql/run/sql_output.h"

#include <algorithm>
#include <mutex>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

namespace rg_Zemlok_SQLShuJuLeiXing {

namespace {

// Columns of at least kPooledCells cells, emptied, up to kPoolBytes in all.
// Fresh pages cost more than writing the cells of a big output, so the
// storage of finished outputs is kept for the next. A column of a few
// thousand cells already comes from fresh pages of the system heap (46,071
// text cells of an aggregate's output: 1.5 MB, ~5 ms of first touches).
constexpr size_t kPooledCells = size_t(1) << 12;
constexpr size_t kPoolBytes = size_t(96) << 20;

// A kept text column keeps its cells, emptied (a heap text freed): the
// next output of about that size then neither constructs nor destroys
// each of them on one thread (a few hundred thousand cells: a millisecond
// each way). The cells are emptied in parallel.
void EmptyTextCells(std::vector<std::string>& cells) {
  auto empty = [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      std::string& cell = cells[i];
      if (cell.capacity() > std::string().capacity()) std::string().swap(cell);
      else cell.clear();
    }
  };
  constexpr size_t kSerialCells = size_t(1) << 16;
  if (cells.size() < kSerialCells) return empty(0, cells.size());
  // Isolated: an output may go while its owner holds a lock, and a thread
  // waiting here must not take up other work that wants it.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<size_t>(0, cells.size(), kSerialCells / 4),
                      [&](const tbb::blocked_range<size_t>& r) { empty(r.begin(), r.end()); });
  });
}

// Columns of runs are small and never kept: 0.
size_t ColumnCapacity(const SqlOutputColumn& c) {
  return std::visit(
      [](const auto& v) -> size_t {
        if constexpr (IsSqlCellRuns<std::decay_t<decltype(v)>>::value) return 0;
        else return v.capacity();
      },
      c);
}
size_t ColumnBytes(const SqlOutputColumn& c) {
  return std::visit(
      [](const auto& v) { return ColumnCapacity(v) * sizeof(typename std::decay_t<decltype(v)>::value_type); }, c);
}

class ColumnPool {
 public:
  static ColumnPool& Get() {
    static ColumnPool* pool = new ColumnPool();  // never destroyed: no work at process exit
    return *pool;
  }
  void Give(SqlOutputColumn&& column) {
    if (ColumnCapacity(column) < kPooledCells) return;
    const size_t bytes = ColumnBytes(column);
    if (bytes > kPoolBytes) return;
    if (auto* text = std::get_if<std::vector<std::string>>(&column)) EmptyTextCells(*text);
    else std::visit([](auto& v) {
      if constexpr (!IsSqlCellRuns<std::decay_t<decltype(v)>>::value) v.clear();
    }, column);
    std::lock_guard<std::mutex> lock(mutex_);
    while (bytes_ + bytes > kPoolBytes && !free_.empty()) {
      auto smallest = std::min_element(free_.begin(), free_.end(), [](const auto& a, const auto& b) {
        return ColumnBytes(a) < ColumnBytes(b);
      });
      if (ColumnBytes(*smallest) >= bytes) return;  // the kept ones are bigger
      bytes_ -= ColumnBytes(*smallest);
      free_.erase(smallest);
    }
    bytes_ += bytes;
    free_.push_back(std::move(column));
  }
  // The smallest kept column of the type holding `rows` cells, moved into out.
  bool Take(size_t typeIndex, size_t rows, SqlOutputColumn& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto best = free_.end();
    for (auto it = free_.begin(); it != free_.end(); ++it)
      if (it->index() == typeIndex && ColumnCapacity(*it) >= rows &&
          (best == free_.end() || ColumnCapacity(*it) < ColumnCapacity(*best)))
        best = it;
    if (best == free_.end()) return false;
    bytes_ -= ColumnBytes(*best);
    out = std::move(*best);
    free_.erase(best);
    return true;
  }

 private:
  std::mutex mutex_;
  std::vector<SqlOutputColumn> free_;
  size_t bytes_ = 0;
};

void PoolColumns(std::vector<SqlOutputColumn>& columns) {
  for (SqlOutputColumn& c : columns) ColumnPool::Get().Give(std::move(c));
  columns.clear();
}

}  // namespace

rg_SQLShuChuLieBiaoLei::~rg_SQLShuChuLieBiaoLei() { PoolColumns(columns); }

void rg_SQLShuChuLieBiaoLei::Clear() {
  columnNames.clear();
  PoolColumns(columns);
  groups.Clear();
}

int32_t rg_SQLShuChuLieBiaoLei::AddSizedColumn(const std::string& name, int32_t type, size_t rows) {
  const int32_t at = AddColumn(name, type);
  if (at < 0) return -1;
  SqlOutputColumn& column = columns[size_t(at)];
  if (rows >= kPooledCells) ColumnPool::Get().Take(column.index(), rows, column);
  std::visit([&](auto& v) {
    if constexpr (!IsSqlCellRuns<std::decay_t<decltype(v)>>::value) v.resize(rows);
  }, column);
  return at;
}

int32_t rg_SQLShuChuLieBiaoLei::AddColumn(const std::string& name, int32_t type) {
  switch (type) {
    case kSqlFieldText: columns.emplace_back(std::vector<std::string>()); break;
    case kSqlFieldInt32: columns.emplace_back(std::vector<int32_t>()); break;
    case kSqlFieldInt64: columns.emplace_back(std::vector<int64_t>()); break;
    default: return -1;
  }
  columnNames.push_back(name);
  return int32_t(columns.size()) - 1;
}

namespace {
void SpellOut(SqlOutputColumn& c) {
  if (auto* t = std::get_if<SqlCellRuns<std::string>>(&c)) c = t->Spelled();
  else if (auto* i = std::get_if<SqlCellRuns<int64_t>>(&c)) c = i->Spelled();
}
}  // namespace

void rg_SQLShuChuLieBiaoLei::SpellOutRuns() {
  for (SqlOutputColumn& c : columns) SpellOut(c);
}

void rg_SQLShuChuLieBiaoLei::AppendInt64(int32_t column, int64_t value) {
  if (column < 0 || column >= ColumnCount()) return;
  SpellOut(columns[size_t(column)]);  // the other columns keep their cells
  if (auto* v = std::get_if<std::vector<int64_t>>(&columns[size_t(column)])) v->push_back(value);
}

void rg_SQLShuChuLieBiaoLei::AppendText(int32_t column, std::string value) {
  if (column < 0 || column >= ColumnCount()) return;
  SpellOut(columns[size_t(column)]);
  if (auto* v = std::get_if<std::vector<std::string>>(&columns[size_t(column)])) v->push_back(std::move(value));
}

void rg_SQLShuChuLieBiaoLei::EraseMarkedRows(const uint8_t* rowMask, int64_t bitCount) {
  if (!rowMask || bitCount <= 0) return;
  SpellOutRuns();
  for (auto& column : columns) {
    std::visit(
        [&](auto& v) {
          if constexpr (!IsSqlCellRuns<std::decay_t<decltype(v)>>::value) {
            size_t w = 0;
            for (size_t r = 0; r < v.size(); ++r) {
              const bool marked = int64_t(r) < bitCount && (rowMask[r >> 3] >> (r & 7) & 1);
              if (marked) continue;
              if (w != r) v[w] = std::move(v[r]);
              ++w;
            }
            v.resize(w);
          }
        },
        column);
  }
}

void rg_SQLShuChuLieBiaoLei::EraseRows(const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& positions) {
  const int32_t rows = GetRowCount();
  int32_t max = -1;
  for (int32_t i = 0; i < positions.count(); ++i)
    if (positions[i] >= 0 && positions[i] < rows) max = std::max(max, positions[i]);
  if (max < 0) return;
  // Sized by the largest position inside the rows only.
  std::vector<uint64_t> bits(size_t(max) / 64 + 1, 0);
  for (int32_t i = 0; i < positions.count(); ++i) {
    const int32_t p = positions[i];
    if (p >= 0 && p <= max) bits[size_t(p) >> 6] |= uint64_t(1) << (p & 63);
  }
  // Little-endian words read as bytes give bit r of byte r / 8.
  std::vector<uint8_t> mask(bits.size() * 8);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(bits[i >> 3] >> ((i & 7) * 8));
  EraseMarkedRows(mask.data(), int64_t(max) + 1);
}

void rg_SQLShuChuLieBiaoLei::InsertEmptyRow(int32_t position) {
  SpellOutRuns();
  for (auto& column : columns) {
    std::visit(
        [&](auto& v) {
          if constexpr (!IsSqlCellRuns<std::decay_t<decltype(v)>>::value) {
            if (position < 0 || size_t(position) > v.size()) return;
            v.insert(v.begin() + position, typename std::decay_t<decltype(v)>::value_type());
          }
        },
        column);
  }
}

void rg_SQLShuChuLieBiaoLei::EraseRow(int32_t position) {
  SpellOutRuns();
  for (auto& column : columns) {
    std::visit(
        [&](auto& v) {
          if constexpr (!IsSqlCellRuns<std::decay_t<decltype(v)>>::value) {
            if (position < 0 || size_t(position) >= v.size()) return;
            v.erase(v.begin() + position);
          }
        },
        column);
  }
}

int32_t rg_SQLShuChuLieBiaoLei::GetRowCount() const {
  if (columns.empty()) return 0;
  return std::visit([](const auto& v) { return int32_t(v.size()); }, columns[0]);
}

int32_t rg_SQLShuChuLieBiaoLei::GetColumnType(int32_t column) const {
  if (column < 0 || column >= ColumnCount()) return kSqlFieldUnknown;
  switch (columns[size_t(column)].index()) {
    case 0: return kSqlFieldText;
    case 1: return kSqlFieldInt32;
    case 2: return kSqlFieldInt64;
    case 3: return kSqlFieldText;
    case 4: return kSqlFieldInt64;
  }
  return kSqlFieldUnknown;
}

const std::string* rg_SQLShuChuLieBiaoLei::TextCell(int32_t column, int32_t row) const {
  return CellOf<std::string>(column, row);
}

int64_t rg_SQLShuChuLieBiaoLei::IntCell(int32_t column, int32_t row) const {
  if (const int64_t* v = CellOf<int64_t>(column, row)) return *v;
  if (const int32_t* v = CellOf<int32_t>(column, row)) return *v;
  return 0;
}

}  // namespace rg_Zemlok_SQLShuJuLeiXing

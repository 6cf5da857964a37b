// Aggregate finishing: HAVING over the groups in parallel, the group order,
// one representative FileId per kept group, max(1, members) output rows per
// group written in parallel at precomputed offsets, the group array rebuilt
// in output order; and OFFSET/LIMIT over groups. The row list, the group
// array and the blocks of output rows stay parallel.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <string_view>
#include <thread>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/aggregates/sql_aggregate_internal.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/conditions/sql_time.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using namespace parallel;

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

// Part c of a composite key text.
std::string_view KeyPart(const std::string& key, int32_t c) {
  size_t from = 0;
  for (int32_t i = 0; i < c; ++i) {
    const size_t at = key.find(kSqlKeyPartSeparator, from);
    if (at == std::string::npos) return {};
    from = at + 1;
  }
  const size_t to = key.find(kSqlKeyPartSeparator, from);
  return std::string_view(key).substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The group's FileId in the row list: its first member, else keyInt for the
// kinds that keep the first member there (text, composite, no key), else -1.
int32_t RepresentativeId(const GroupShape& shape, const rg_SQLJuGeFenZuXiang& g) {
  if (g.memberIds && !g.memberIds->empty()) return (*g.memberIds)[0];
  if (shape.kind == GroupKeyKind::kText || shape.kind == GroupKeyKind::kComposite || shape.kind == GroupKeyKind::kNone)
    return g.keyInt >= INT32_MIN && g.keyInt <= INT32_MAX ? int32_t(g.keyInt) : -1;
  return -1;
}

int32_t BlockRows(const rg_SQLJuGeFenZuXiang& g) {
  const size_t m = g.memberIds ? g.memberIds->size() : 0;
  return m > 0 ? int32_t(std::min<size_t>(m, INT32_MAX)) : 1;
}

bool NeedsLabels(const GroupShape& shape) {
  return shape.kind == GroupKeyKind::kInteger || shape.kind == GroupKeyKind::kIdentity;
}

// Labels the listed groups that have none yet (a label left by the scan stays).
void LabelGroups(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const GroupShape& shape,
                 rg_SQLJuGeFenZuShuZu& groups, const std::vector<int32_t>& positions) {
  if (!NeedsLabels(shape) || !context.database) return;
  const rg_WenJianShuJuKu& db = *context.database;
  ParallelPositions(context, WorkerCap(), int32_t(positions.size()), [&](int32_t i) {
    rg_SQLJuGeFenZuXiang& g = *groups.items[positions[size_t(i)]];
    if (g.keyText.empty()) LabelGroup(db, shape, g);
  });
}

// One cell of output column j for group g; false when a FileContent key
// cell passes the content budget.
struct CellWriter {
  const rg_SQLXiangLiangZhiHangShangXiaWen& context;
  const rg_SQLPGChaXunJiHua& plan;
  const GroupShape& shape;
  rg_SQLShuChuLieBiaoLei& output;
  std::atomic<bool> overBudget{false};

  // How a column's cells stand over a group's rows: written row by row (an
  // expression's cell, a content key the budget counts per row, a type
  // without runs), or one cell for all of them, kept once per group in a
  // column of runs: the key text, the aggregate value, or nothing ("" or 0).
  enum Repeat { kPerRow, kKeyText, kAggregate, kEmpty };
  std::vector<Repeat> repeats;  // by column

  Repeat RepeatOf(size_t j, int32_t type) const {
    if (type != kSqlFieldText && type != kSqlFieldInt64) return kPerRow;
    const bool textColumn = type == kSqlFieldText;
    const int32_t d = j < plan.outputGroupKeyIndex.size() ? plan.outputGroupKeyIndex[j] : -1;
    const int32_t a = j < plan.outputAggregateIndex.size() ? plan.outputAggregateIndex[j] : -1;
    const auto* node = plan.outputNodes.At(int32_t(j));
    if (node && node->kind != 0) {
      if (d < 0 || (node->exprKind != 0 && node->exprKind != kFnDateTrunc)) return kPerRow;
      return textColumn && !KeyIsContent(d) ? kKeyText : kPerRow;
    }
    if (d < 0 && a < 0) return kEmpty;
    if (d < 0) return textColumn ? kEmpty : kAggregate;
    if (!textColumn) return kEmpty;
    return KeyIsContent(d) ? kPerRow : kKeyText;
  }
  bool AnyPerRow() const { return std::find(repeats.begin(), repeats.end(), kPerRow) != repeats.end(); }

  const std::string& KeyCell(const rg_SQLJuGeFenZuXiang& g, int32_t d) const {
    static const std::string kEmpty;
    if (shape.keyCount >= 2) {
      if (!g.keyTexts || d < 0 || size_t(d) >= g.keyTexts->size()) return kEmpty;
      return (*g.keyTexts)[size_t(d)];
    }
    return g.keyText;
  }

  bool KeyIsContent(int32_t d) const {
    return d >= 0 && size_t(d) < plan.groupKeyColumns.size() && plan.groupKeyColumns[size_t(d)] == kColFileContent &&
           plan.groupKeyFunctions[size_t(d)] != kFnMd5;
  }

  void Text(int32_t j, int32_t row, const std::string& value, bool content) {
    if (content && context.contentBudget && !context.contentBudget->Take(int64_t(value.size()))) {
      overBudget.store(true);
      return;
    }
    std::get<std::vector<std::string>>(output.columns[size_t(j)])[size_t(row)] = value;
  }
  void Int(int32_t j, int32_t row, int64_t value) {
    std::get<std::vector<int64_t>>(output.columns[size_t(j)])[size_t(row)] = value;
  }
  // The same cell in rows [first, first + b).
  void TextRows(int32_t j, int32_t first, int32_t b, const std::string& value, bool content) {
    if (content && context.contentBudget) {
      for (int32_t r = 0; r < b; ++r) Text(j, first + r, value, true);
      return;
    }
    auto& cells = std::get<std::vector<std::string>>(output.columns[size_t(j)]);
    if (value.size() > kShortText) {
      for (int32_t r = 0; r < b; ++r) cells[size_t(first + r)] = value;
      return;
    }
    // A short text goes into each cell's own buffer by inline stores; an
    // assignment calls the run-time's memcpy for every cell.
    const char* bytes = value.data();
    const size_t n = value.size();
    for (int32_t r = 0; r < b; ++r) {
      std::string& cell = cells[size_t(first + r)];
      cell.clear();
      for (size_t k = 0; k < n; ++k) cell.push_back(bytes[k]);
    }
  }
  static constexpr size_t kShortText = 15;  // within the short-string buffer
  void IntRows(int32_t j, int32_t first, int32_t b, int64_t value) {
    auto& cells = std::get<std::vector<int64_t>>(output.columns[size_t(j)]);
    std::fill(cells.begin() + first, cells.begin() + first + b, value);
  }

  // Writes the block of group g, the p-th in output order (rows [first,
  // first + b)); the cells of its runs with its first part.
  void Block(const rg_SQLJuGeFenZuXiang& g, int32_t p, int32_t first, int32_t b, int32_t representative,
             bool firstPart) {
    const size_t columns = output.columns.size();
    for (size_t j = 0; j < columns; ++j) {
      const int32_t d = j < plan.outputGroupKeyIndex.size() ? plan.outputGroupKeyIndex[j] : -1;
      const int32_t a = j < plan.outputAggregateIndex.size() ? plan.outputAggregateIndex[j] : -1;
      const Repeat repeat = j < repeats.size() ? repeats[j] : kPerRow;
      if (repeat == kEmpty) continue;
      if (repeat == kKeyText) {
        if (firstPart) std::get<SqlCellRuns<std::string>>(output.columns[j]).values[size_t(p)] = KeyCell(g, d);
        continue;
      }
      if (repeat == kAggregate) {
        if (firstPart) std::get<SqlCellRuns<int64_t>>(output.columns[j]).values[size_t(p)] = GroupAggregateValue(plan, g, a);
        continue;
      }
      const bool textColumn = std::holds_alternative<std::vector<std::string>>(output.columns[j]);
      const auto* node = plan.outputNodes.At(int32_t(j));
      if (node && node->kind != 0) {
        if (d < 0 || (node->exprKind != 0 && node->exprKind != kFnDateTrunc)) {
          if (representative < 0) continue;  // empty cells ("" or 0) stay
          // The expression column's cell on the representative row, once
          // computed, repeated over the block.
          rg_SQLShuChuLieBiaoLei one;
          one.AddColumn("", textColumn ? kSqlFieldText : kSqlFieldInt64);
          WriteExpressionCell(context, plan, representative, 0, *node, one);
          for (int32_t r = 0; r < b; ++r) {
            if (textColumn) {
              const std::string* t = one.TextCell(0, 0);
              Text(int32_t(j), first + r, t ? *t : std::string(), node->columnId == kColFileContent);
            } else {
              Int(int32_t(j), first + r, one.IntCell(0, 0));
            }
          }
          continue;
        }
        TextRows(int32_t(j), first, b, KeyCell(g, d), KeyIsContent(d));
        continue;
      }
      if (d < 0 && a < 0) continue;  // neither key nor aggregate: "" (or 0) in every row
      if (d < 0) {
        const int64_t v = GroupAggregateValue(plan, g, a);
        if (textColumn) continue;
        IntRows(int32_t(j), first, b, v);
        continue;
      }
      if (!textColumn) continue;
      TextRows(int32_t(j), first, b, KeyCell(g, d), KeyIsContent(d));
    }
  }
};

bool Finish(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
            rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
            std::string* errorText, bool window) {
  if (errorText) errorText->clear();
  rows.SetCountDiscard(0);
  const int32_t G = groups.count;
  const bool presorted = groups.presorted;  // for this finishing only
  groups.presorted = false;
  if (G == 0) return true;
  const GroupShape shape = ChooseGroupShape(plan);
  const SqlRunHost* host = context.searchParams;
  std::vector<int32_t> order, dropped;
  auto stepStart = std::chrono::steady_clock::now();
  auto step = [&](int k) {
    const auto now = std::chrono::steady_clock::now();
    if (gSqlAggregateTimes) gSqlAggregateTimes->finishStepsMs[k] = std::chrono::duration<double, std::milli>(now - stepStart).count();
    stepStart = now;
  };
  try {
    // HAVING.
    std::vector<int32_t> keep(static_cast<size_t>(G), -1);
    if (plan.havingOp == 0) {
      for (int32_t i = 0; i < G; ++i) keep[size_t(i)] = i;
    } else {
      ParallelPositions(context, WorkerCap(), G, [&](int32_t i) {
        const int64_t v = GroupAggregateValue(plan, *groups.items[i], plan.havingAggregate);
        if (CompareSqlInt(plan.havingOp, v, plan.havingValue)) keep[size_t(i)] = i;
      });
    }
    std::vector<int32_t> kept;
    kept.reserve(size_t(G));
    for (int32_t i = 0; i < G; ++i) {
      if (keep[size_t(i)] >= 0) kept.push_back(i);
      else dropped.push_back(i);
    }
    if (kept.empty()) {
      groups.RemoveIndices(dropped);
      return true;
    }
    step(0);
    const int32_t f = int32_t(kept.size());
    const size_t nSort = plan.sortColumns.size();
    if (nSort == 0 || presorted) {
      order.swap(kept);  // presorted: ordered by the scan, as below
    } else {
      // Text views of single keys need the labels of every kept group.
      bool labelsForSort = false;
      for (size_t k = 0; k < nSort; ++k) {
        const int32_t c = k < plan.sortGroupKeys.size() ? plan.sortGroupKeys[k] : -1;
        const int32_t a = k < plan.sortAggregates.size() ? plan.sortAggregates[k] : -1;
        if (c >= 0 && a < 0 && shape.keyCount <= 1 && SqlColumnIsText(plan.sortColumns[k])) labelsForSort = true;
      }
      if (labelsForSort) LabelGroups(context, shape, groups, kept);
      std::vector<SqlGroupSortValues> values = SqlGroupSortItems(plan, f);
      for (size_t k = 0; k < nSort; ++k) {
        SqlGroupSortValues& sv = values[k];
        const int32_t c = sv.groupKey, a = sv.aggregate;
        if (c < 0 && a < 0) continue;
        ParallelPositions(context, WorkerCap(), f, [&](int32_t p) {
          const rg_SQLJuGeFenZuXiang& g = *groups.items[kept[size_t(p)]];
          if (c >= 0) {
            if (sv.text) {
              sv.views[size_t(p)] = shape.keyCount <= 1 ? std::string_view(g.keyText) : KeyPart(g.keyText, c);
            } else if (shape.keyCount <= 1) {
              sv.ints[size_t(p)] = g.keyInt;
            } else if (g.memberIds && !g.memberIds->empty() && context.database) {
              // An integer key among several: its value on the group's first row.
              const int32_t column = plan.groupKeyColumns[size_t(c)];
              const int64_t v = SqlColumnIntValue(*context.database, (*g.memberIds)[0], column);
              sv.ints[size_t(p)] = plan.groupKeyFunctions[size_t(c)] == kFnDateTrunc
                                       ? TruncateTime(v, plan.groupKeyUnits[size_t(c)])
                                       : v;
            }
          } else {
            sv.ints[size_t(p)] = GroupAggregateValue(plan, g, a);
          }
        });
      }
      int64_t want = f;
      if (window && (plan.limit >= 0 || plan.offset > 0))
        want = std::min<int64_t>(f, int64_t(std::max(plan.offset, 0)) + (plan.limit < 0 ? int64_t(f) : plan.limit));
      std::vector<int32_t> positions;
      SqlOrderGroupPositions(context, values, f, want, positions);
      if (Cancelled(host)) {
        if (errorText) *errorText = kSqlCancelled;
        return false;
      }
      std::vector<bool> inOrder(size_t(G), false);
      order.reserve(positions.size());
      for (int32_t p : positions) {
        order.push_back(kept[size_t(p)]);
        inOrder[size_t(kept[size_t(p)])] = true;
      }
      for (int32_t i : kept)
        if (!inOrder[size_t(i)]) dropped.push_back(i);
    }
    step(1);
    if (window && (plan.limit >= 0 || plan.offset > 0)) {
      const int64_t n = int64_t(order.size());
      const int64_t start = std::min<int64_t>(std::max(plan.offset, 0), n);
      const int64_t end = plan.limit < 0 ? n : std::min<int64_t>(n, start + plan.limit);
      // Everything before the window goes; the kept part is order[start, end).
      if (start >= n) {
        // No rows, no columns, no groups (as OFFSET past the end leaves them).
        for (int32_t i = 0; i < G; ++i) delete groups.items[i];
        groups.count = 0;
        output.Clear();
        return true;
      }
      for (int64_t p = 0; p < start; ++p) dropped.push_back(order[size_t(p)]);
      for (int64_t p = end; p < n; ++p) dropped.push_back(order[size_t(p)]);
      order = std::vector<int32_t>(order.begin() + start, order.begin() + std::max(start, end));
    }
    LabelGroups(context, shape, groups, order);
    step(2);

    const int32_t m = int32_t(order.size());
    if (!rows.SetCountDiscard(m) && m > 0) {
      if (errorText) *errorText = kSqlSortNoMemory;
      return false;
    }
    std::vector<int32_t> firstRow(static_cast<size_t>(m) + 1, 0);
    int64_t total = 0;
    for (int32_t p = 0; p < m; ++p) {
      const rg_SQLJuGeFenZuXiang& g = *groups.items[order[size_t(p)]];
      rows[p] = RepresentativeId(shape, g);
      firstRow[size_t(p)] = int32_t(total);
      total += BlockRows(g);
      if (total > INT32_MAX) {
        if (errorText) *errorText = kSqlSortNoMemory;
        return false;
      }
    }
    firstRow[size_t(m)] = int32_t(total);
    step(3);
    if (!plan.outputNames.empty()) {
      output.columnNames.clear();
      output.columns.clear();
      CellWriter writer{context, plan, shape, output};
      // A cell repeated over each group's rows is kept once per group: its
      // run ends where the group's rows do.
      const std::vector<int32_t> ends(firstRow.begin() + 1, firstRow.end());
      for (size_t j = 0; j < plan.outputNames.size(); ++j) {
        int32_t type = j < plan.outputValueType.size() ? plan.outputValueType[j] : kSqlFieldText;
        if (type != kSqlFieldText && type != kSqlFieldInt32 && type != kSqlFieldInt64) type = kSqlFieldText;
        const CellWriter::Repeat repeat = writer.RepeatOf(j, type);
        writer.repeats.push_back(repeat);
        if (repeat == CellWriter::kPerRow) {
          output.AddSizedColumn(plan.outputNames[j], type, size_t(total));
          continue;
        }
        auto runs = [&](auto cells) {
          cells.values.resize(repeat == CellWriter::kEmpty ? 1 : size_t(m));
          if (repeat == CellWriter::kEmpty) cells.ends.assign(1, int32_t(total));
          else cells.ends = ends;
          output.columnNames.push_back(plan.outputNames[j]);
          output.columns.emplace_back(std::move(cells));
        };
        if (type == kSqlFieldText) runs(SqlCellRuns<std::string>());
        else runs(SqlCellRuns<int64_t>());
      }
      if (total > 0) {
        const auto outputStart = std::chrono::steady_clock::now();
        struct OutputClock {
          std::chrono::steady_clock::time_point start;
          ~OutputClock() {
            if (gSqlAggregateTimes)
              gSqlAggregateTimes->outputRowsMs =
                  std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
          }
        } outputClock{outputStart};
        // A big group's block in parts, so a few big groups spread over the workers.
        constexpr int32_t kPartRows = 16384;
        struct Part {
          int32_t group, first, rows;
        };
        std::vector<Part> parts;
        bool big = false;
        for (int32_t p = 0; p < m && !big; ++p) big = firstRow[size_t(p) + 1] - firstRow[size_t(p)] > kPartRows;
        // Key texts past the short-string buffer make a heap block per cell;
        // workers then only queue on the heap's lock, so one thread writes.
        bool longKeys = false;
        for (int32_t p = 0; p < m && !longKeys; ++p) longKeys = groups.items[order[size_t(p)]]->keyText.size() > 15;
        // Without cells row by row a group writes only its runs' cells: a
        // few groups on this thread, no loop of their own.
        constexpr int32_t kSerialGroups = 1024;
        const bool perRow = writer.AnyPerRow();
        if (longKeys || (!perRow && m <= kSerialGroups)) {
          for (int32_t p = 0; p < m && !writer.overBudget.load(); ++p)
            writer.Block(*groups.items[order[size_t(p)]], p, firstRow[size_t(p)],
                         firstRow[size_t(p) + 1] - firstRow[size_t(p)], rows[p], true);
        } else if (!big || !perRow) {
          // No block to split (many small groups, or only runs): one task per group, no part list.
          ParallelPositions(context, WorkerCap(), m, [&](int32_t p) {
            if (writer.overBudget.load(std::memory_order_relaxed)) return;
            const rg_SQLJuGeFenZuXiang& g = *groups.items[order[size_t(p)]];
            writer.Block(g, p, firstRow[size_t(p)], firstRow[size_t(p) + 1] - firstRow[size_t(p)], rows[p], true);
          });
        } else {
          for (int32_t p = 0; p < m; ++p)
            for (int32_t r = firstRow[size_t(p)]; r < firstRow[size_t(p) + 1]; r += kPartRows)
              parts.push_back(Part{p, r, std::min(kPartRows, firstRow[size_t(p) + 1] - r)});
        }
        ParallelPositions(context, WorkerCap(), int32_t(parts.size()), [&](int32_t k) {
          if (writer.overBudget.load(std::memory_order_relaxed)) return;
          const Part& part = parts[size_t(k)];
          const rg_SQLJuGeFenZuXiang& g = *groups.items[order[size_t(part.group)]];
          writer.Block(g, part.group, part.first, part.rows, rows[part.group],
                       part.first == firstRow[size_t(part.group)]);
        });
        if (writer.overBudget.load()) {
          output.columnNames.clear();
          output.columns.clear();
          rows.SetCountDiscard(0);
          if (errorText) *errorText = kSqlContentBudgetExceeded;
          return false;
        }
      }
    }
    step(4);
    if (Cancelled(host)) {
      if (errorText) *errorText = kSqlCancelled;
      return false;
    }
    // The group array in output order; dropped groups destroyed.
    std::vector<rg_SQLJuGeFenZuXiang*> inOutput(static_cast<size_t>(m));
    for (int32_t p = 0; p < m; ++p) inOutput[size_t(p)] = groups.items[order[size_t(p)]];
    for (int32_t i : dropped) delete groups.items[i];
    for (int32_t p = 0; p < m; ++p) groups.items[p] = inOutput[size_t(p)];
    groups.count = m;
    step(5);
  } catch (const std::bad_alloc&) {
    if (errorText) *errorText = kSqlSortNoMemory;
    return false;
  }
  return true;
}

}  // namespace

bool FinishAggregateGroups(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                           rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                           std::string* errorText) {
  return Finish(context, plan, groups, rows, output, errorText, false);
}

bool FinishAggregateGroupsInWindow(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                                   rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows,
                                   rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  const auto start = std::chrono::steady_clock::now();
  if (gSqlAggregateTimes) gSqlAggregateTimes->outputRowsMs = 0;
  const bool ok = Finish(context, plan, groups, rows, output, errorText, true);
  if (gSqlAggregateTimes)
    gSqlAggregateTimes->finishMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return ok;
}

bool ApplyGroupOffsetLimit(const rg_SQLPGChaXunJiHua& plan, rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows,
                           rg_SQLShuChuLieBiaoLei& output, std::string* errorText) {
  if (errorText) errorText->clear();
  const int32_t n = rows.count();
  if (n == 0) {
    if (groups.count > 0) groups.Clear();
    return true;
  }
  const int64_t start = std::max(plan.offset, 0);
  if (start >= n) {
    rows.SetCountDiscard(0);
    output.Clear();
    groups.Clear();  // also when the groups are not the output's own
    return true;
  }
  const int64_t end = plan.limit < 0 ? n : std::min<int64_t>(n, start + plan.limit);
  rg_DaYeShuZu_int window;
  if (end > start) window.Assign(rows.data() + start, int32_t(end - start));
  const int32_t outputRows = output.GetRowCount();
  std::vector<uint8_t> mask(size_t(outputRows) / 8 + 1, 0);
  int64_t r = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int64_t b = k < groups.count ? BlockRows(*groups.items[k]) : 1;
    if (k < start || k >= end)
      for (int64_t x = r; x < r + b && x < outputRows; ++x) mask[size_t(x >> 3)] |= uint8_t(1u << (x & 7));
    r += b;
  }
  output.EraseMarkedRows(mask.data(), outputRows);
  if (groups.count > 0 && (start > 0 || end < n)) {
    std::vector<int32_t> outside;
    for (int32_t k = 0; k < groups.count; ++k)
      if (k < start || k >= end) outside.push_back(k);
    groups.RemoveIndices(outside);
  }
  rows.swap(window);
  return true;
}

bool FinishAggregateRun(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                        rg_SQLJuGeFenZuShuZu& groups, rg_DaYeShuZu_int& rows, rg_SQLShuChuLieBiaoLei& output,
                        std::string* errorText) {
  if (errorText) errorText->clear();
  // HAVING, the group order, output rows, then OFFSET/LIMIT over groups
  // (in one pass that writes only the rows of the groups kept).
  if (!FinishAggregateGroupsInWindow(context, plan, groups, rows, output, errorText)) return false;
  if (errorText) errorText->clear();
  return true;
}

}  // namespace rg_Zemlok_SQL

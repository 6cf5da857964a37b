/*
 * Turns a compiled plan into the GroupShape that steers grouping, writes the texts of integer and
 * identity groups, and cuts down the input ids before rows are walked. ChooseGroupShape reads the
 * plan alone, so one plan gives one shape wherever it is called. LabelGroup needs the keyInt that
 * the grouping pass stored.
 */
#include "engine/sql/aggregates/sql_group_shape.h"

#include <algorithm>
#include <string>

#include "engine/database/database.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_narrowing.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/subqueries/sql_subquery.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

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
  // The tests run from the widest case down: key count first, then an integer column plain or
  // date-truncated, then an unchanged name or path column; what is left is grouped by its text.
  if (g.keyCount == 0) g.kind = GroupKeyKind::kNone;
  else if (g.keyCount >= 2) g.kind = GroupKeyKind::kComposite;
  else if (integerColumn && (g.function == 0 || g.function == kFnDateTrunc)) g.kind = GroupKeyKind::kInteger;
  else if (g.function == 0 && (g.column == kColFName || g.column == kColParentName || g.column == kColParentPath ||
                               g.column == kColRootDir))
    g.kind = GroupKeyKind::kIdentity;
  else g.kind = GroupKeyKind::kText;
  // A lone plain COUNT is answered by the row count, so no column value is read per row.
  g.valuesNeeded = !(plan.firstAggregateKind == kAggCount && g.aggregateCount <= 1 && g.distinctCount == 0);
  g.onlyDistinct = g.aggregateCount == 1 && !plan.aggregateDistinct.empty() && plan.aggregateDistinct[0] != 0;
  // COUNT of a text column needs its own count per group.
  bool textCount = false;
  for (size_t i = 0; i < plan.aggregateKinds.size() && i < plan.aggregateColumns.size(); ++i)
    textCount = textCount || SqlCountsTextValues(plan.aggregateKinds[i], plan.aggregateColumns[i]);
  g.perAggregate = g.aggregateCount >= 2 || g.onlyDistinct || textCount;
  return g;
}

void LabelGroup(const rg_WenJianShuJuKu& db, const GroupShape& shape, rg_SQLJuGeFenZuXiang& group) {
  if (shape.kind == GroupKeyKind::kInteger) {
    group.keyText = shape.function == kFnDateTrunc ? DateTruncLabel(group.keyInt, shape.unit) : std::to_string(group.keyInt);
  } else if (shape.kind == GroupKeyKind::kIdentity) {
    group.keyText = SqlGroupKeyText(db, group.keyInt, shape.column);
  }
}

void NarrowGroupedInput(const rg_WenJianShuJuKu& db, const SqlRunHost* host, const rg_SQLPGChaXunJiHua& plan,
                        SqlIdView input, rg_DaYeShuZu_int& candidates, const int32_t*& ids, int32_t& n) {
  ids = input.data;
  // Null data or a negative count becomes an empty input.
  n = input.data ? std::max(input.count, 0) : 0;
  // Subqueries are computed before the narrowing, which is given the same WHERE.
  if (n > 0 && HasSqlSubqueries(plan.whereNodes)) PrecomputeSqlSubqueries(db, plan.whereNodes, host);
  if (n > 0 && plan.hasWhere && NarrowSqlCandidates(db, host, plan, input, candidates) == kNarrowed) {
    // ids now points into candidates, so the caller must keep candidates alive and unchanged while
    // it walks them.
    ids = candidates.data();
    n = candidates.count();
  }
}

}  // namespace rg_Zemlok_SQL

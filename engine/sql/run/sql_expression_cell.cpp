// One output cell of an expression item (a function, CASE or CAST of a
// row's columns), shared by the plain run's output and the aggregate
// finishing (a group's representative row).
#include <cstdlib>
#include <string>

#include "engine/database/database.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_readers.h"
#include "engine/sql/run/sql_run.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

// Each path appends exactly one cell to the column, even when there is no text to give, so the
// output columns stay level.
void WriteExpressionCell(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                         int32_t fileId, int32_t column, const rg_SQLBianYiBiaoDaShi& node,
                         rg_SQLShuChuLieBiaoLei& output) {
  const rg_WenJianShuJuKu& db = *context.database;
  const int32_t c = node.columnId;
  if (node.exprKind == kFnCast && SqlColumnIsInteger(node.castTarget)) {
    int64_t v = 0;
    // Time columns are converted to Unix milliseconds, other integer columns are taken as they
    // are, and the rest are parsed from their text: "12ab" gives 12 and "abc" gives 0.
    if ((c == kColModTime || c == kColCreateTime || c == kColAccessTime)) v = SqlTimeToUnixMs(SqlColumnIntValue(db, fileId, c));
    else if (SqlColumnIsInteger(c)) v = SqlColumnIntValue(db, fileId, c);
    else v = std::strtoll(SqlFunctionValueText(db, fileId, node, plan.whereNodes, context.searchParams).c_str(), nullptr, 10);
    output.AppendInt64(column, v);
    return;
  }
  const std::string text = SqlFunctionValueText(db, fileId, node, plan.whereNodes, context.searchParams);
  // The lengths arrive as text like other function values and are turned back into integers for
  // the output.
  if (node.exprKind == kFnLength || node.exprKind == kFnOctetLength) {
    output.AppendInt64(column, std::strtoll(text.c_str(), nullptr, 10));
    return;
  }
  // The text is already built when its size is asked of the budget; a refusal writes an empty cell
  // and keeps the row.
  if (c == kColFileContent && context.contentBudget && !context.contentBudget->Take(int64_t(text.size()))) {
    output.AppendText(column, std::string());
    return;
  }
  output.AppendText(column, text);
}

}  // namespace rg_Zemlok_SQL

// Target list and ORDER BY of plain queries: a SELECT list of columns,
// function calls, CASE, CAST, COALESCE and NULLIF; ORDER BY keys of a column
// or one function of a column.
#include <string>

#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_clauses.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;

std::wstring W(std::wstring_view a, std::wstring_view b) { return std::wstring(a) + std::wstring(b); }
std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }

// Lowers ASCII letters only: adding 32 turns 'A' (65) into 'a' (97). Bytes of other UTF-8
// characters lie outside A to Z and pass unchanged.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Last element of the reference's fields; "" when there is none or it is no name.
std::string RefName(rg_HaXiBiao7& tree, const std::wstring& ref) {
  const std::wstring cref = ref + L".ColumnRef";
  if (!tree.HasPath(cref)) return {};
  // For a qualified name such as t.col the fields are t and col, so m is 2 and fields[1] gives the
  // column; the qualifier is not checked.
  const int32_t m = tree.CountAtPath(cref + L".fields");
  if (m < 1) return {};
  return U8(tree.GetTextByPath(cref + L".fields[" + std::to_wstring(m - 1) + L"].String.sval", L""));
}

// Stands a column id in for the result type: the integer types share kColSize and the text types
// kColFName, so the cell writer can ask SqlColumnIsInteger of the target. 0 marks a type that is
// not supported, and the item is then refused.
int32_t CastTargetOf(const std::string& type) {
  const std::string t = Lower(type);
  if (t == "int" || t == "integer" || t == "bigint" || t == "int4" || t == "int8" || t == "int2") return kColSize;
  if (t == "text" || t == "varchar") return kColFName;
  return 0;
}

// One SELECT item; false refuses the list.
bool CompileItem(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& item) {
  const std::wstring v = item + L".val";
  const std::string alias = U8(tree.GetTextByPath(item + L".name", L""));
  auto nameOr = [&](const std::string& fixed) { return alias.empty() ? fixed : alias; };
  rg_SQLBianYiBiaoDaShi node;
  if (tree.HasPath(v + L".ColumnRef")) {
    const std::string name = RefName(tree, v);
    if (name.empty() || SqlColumnIdByName(name) == 0) return false;
    plan.outputNames.push_back(name);
    // The untouched node keeps outputNodes in step with outputNames, so item i is at index i in
    // both.
    plan.outputNodes.Append(node);
    return true;
  }
  if (tree.HasPath(v + L".CaseExpr")) {
    if (!BuildCaseOperand(plan, tree, v + L".CaseExpr", node)) return false;
    plan.outputNames.push_back(nameOr("case_result"));
    plan.outputNodes.Append(node);
    return true;
  }
  if (tree.HasPath(v + L".FuncCall")) {
    const std::string fname = U8(tree.GetTextByPath(v + L".FuncCall.funcname[0].String.sval", L""));
    const int32_t code = SqlFunctionCode(fname);
    if (code == 0) return false;
    if (!BuildFunctionOperand(plan, tree, v + L".FuncCall", code, node)) return false;
    // Without an alias, a call of length is headed length_result.
    plan.outputNames.push_back(nameOr(fname + "_result"));
    plan.outputNodes.Append(node);
    return true;
  }
  if (tree.HasPath(v + L".TypeCast")) {
    const std::wstring t = v + L".TypeCast";
    const std::string column = RefName(tree, t + L".arg");
    const int32_t id = column.empty() ? 0 : SqlColumnIdByName(column);
    if (id == 0) return false;
    // PostgreSQL's parser writes INT as pg_catalog.int4, two names, so the last one holds the
    // type; hence int4, int8 and int2 in CastTargetOf.
    const int32_t m = tree.CountAtPath(t + L".typeName.names");
    if (m < 1) return false;
    const std::string type =
        U8(tree.GetTextByPath(t + L".typeName.names[" + std::to_wstring(m - 1) + L"].String.sval", L""));
    const int32_t target = type.empty() ? 0 : CastTargetOf(type);
    if (target == 0) return false;
    node.kind = kNodeLeaf;
    node.exprKind = kFnCast;
    node.columnId = id;
    node.valueClass = SqlColumnValueClass(id);
    node.castTarget = target;
    node.op = 0;
    plan.outputNames.push_back(nameOr("cast_result"));
    plan.outputNodes.Append(node);
    return true;
  }
  // COALESCE and NULLIF: a column, then a column or a constant.
  auto pair = [&](const std::wstring& left, const std::wstring& right, int32_t code, const char* fixed) {
    const std::string first = RefName(tree, left);
    if (first.empty()) return false;
    node.kind = kNodeLeaf;
    node.exprKind = code;
    node.columnId = SqlColumnIdByName(first);
    node.valueClass = SqlColumnValueClass(node.columnId);
    node.op = 0;
    const std::string second = RefName(tree, right);
    // The second operand goes to one of two fields: a column reference to argColumnId, anything
    // else as constant text to textValue.
    if (!second.empty()) node.argColumnId = SqlColumnIdByName(second);
    else node.textValue = SqlConstantText(tree, right);
    plan.outputNames.push_back(nameOr(fixed));
    plan.outputNodes.Append(node);
    return true;
  };
  if (tree.HasPath(v + L".CoalesceExpr")) {
    if (tree.CountAtPath(v + L".CoalesceExpr.args") < 2) return false;
    return pair(v + L".CoalesceExpr.args[0]", v + L".CoalesceExpr.args[1]", kFnCoalesce, "coalesce_result");
  }
  if (tree.HasPath(v + L".A_Expr")) {
    // A_Expr also carries ordinary operators such as a + b; those are refused here.
    if (tree.GetTextByPath(v + L".A_Expr.kind", L"") != L"AEXPR_NULLIF") return false;
    return pair(v + L".A_Expr.lexpr", v + L".A_Expr.rexpr", kFnNullIf, "nullif_result");
  }
  return false;
}

}  // namespace

// Returns 1 with the plan's output lists filled, or 0 when the query is grouped, the list is empty
// or CompileItem refuses an item. One refused item refuses the whole list.
int CompileProjectionTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan) {
  if (tree.HasPath(W(path, L".groupClause"))) return 0;
  const int32_t n = tree.CountAtPath(W(path, L".targetList"));
  if (n < 1) return 0;
  // Up to here a 0 leaves the plan alone; a 0 from the loop below leaves the items compiled before
  // the refused one in these lists, so they count only after a 1.
  plan.outputNames.clear();
  plan.outputNodes.Clear();
  for (int32_t i = 0; i < n; ++i)
    if (!CompileItem(plan, tree, W(path, L".targetList[" + std::to_wstring(i) + L"].ResTarget"))) return 0;
  plan.selectStar = 0;
  plan.needsPostProcessing = 1;
  plan.isAggregate = 0;
  return 1;
}

// Compiles the keys into four lists that share an index: entry i of sortColumns, sortFunctions,
// sortDescending and sortNodes describes one key. path names the sort list itself, not its parent.
// After a 0 the lists may hold the keys before the refused one.
int CompileOrderByClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string*) {
  const int32_t n = tree.CountAtPath(path);
  if (n < 1) return 0;
  plan.sortColumns.clear();
  plan.sortDescending.clear();
  plan.sortFunctions.clear();
  plan.sortNodes.Clear();
  for (int32_t i = 0; i < n; ++i) {
    const std::wstring item = W(path, L"[" + std::to_wstring(i) + L"].SortBy");
    const std::wstring k = item + L".node";
    rg_SQLBianYiBiaoDaShi node;
    // code stays 0 for a key that is a plain column.
    int32_t column = 0, code = 0;
    if (tree.HasPath(k + L".ColumnRef")) {
      const std::string name = RefName(tree, k);
      if (name.empty()) return 0;
      column = SqlColumnIdByName(name);
      if (column == 0) return 0;
    } else if (tree.HasPath(k + L".FuncCall")) {
      const int32_t g = tree.CountAtPath(k + L".FuncCall.funcname");
      if (g < 1) return 0;
      code = SqlFunctionCode(
          U8(tree.GetTextByPath(k + L".FuncCall.funcname[" + std::to_wstring(g - 1) + L"].String.sval", L"")));
      // CASE and CAST have codes but are no calls; DATE_TRUNC reads a constant first.
      if (code == 0 || code == kFnCase || code == kFnCast) return 0;
      // The key's column comes from args[0]; a constant there gives an empty name, column 0 and a
      // refusal.
      const std::string name = RefName(tree, k + L".FuncCall.args[0]");
      column = name.empty() ? 0 : SqlColumnIdByName(name);
      if (column == 0) return 0;
      if (!BuildFunctionOperand(plan, tree, k + L".FuncCall", code, node)) return 0;
    } else {
      return 0;
    }
    plan.sortColumns.push_back(column);
    plan.sortFunctions.push_back(code);
    // Only an explicit DESC sorts down; ASC, no direction and a missing field count as ascending.
    plan.sortDescending.push_back(tree.GetTextByPath(item + L".sortby_dir", L"SORTBY_DEFAULT") == L"SORTBY_DESC");
    plan.sortNodes.Append(node);
  }
  // n is at least 1 and each pass pushed one key, so index 0 exists.
  plan.firstSortColumn = plan.sortColumns[0];
  plan.firstSortDescending = plan.sortDescending[0];
  return 1;
}

}  // namespace rg_Zemlok_SQL

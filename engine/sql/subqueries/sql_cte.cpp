// CTE inlining: one `WITH name AS (SELECT … FROM alltable WHERE …)` whose
// filter joins the main WHERE program. Only the filter survives: the CTE's
// select list is checked and dropped, and every clause that would change the
// CTE's rows other than by filtering is refused instead of being lost.
#include "engine/sql/front/sql_clauses.h"

#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

const std::string kPathSep = "，节点路径: ";
constexpr wchar_t kMain[] = L"stmts[0].stmt.SelectStmt";

std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }

}  // namespace

int CompileCteClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string* errorText) {
  const std::wstring W(path);
  const std::wstring Q = W + L".ctes[0].CommonTableExpr.ctequery.SelectStmt";
  const std::wstring M = kMain;
  // Most refusals point at the WITH clause.
  auto fail = [&](const std::string& message) {
    ReportCompileError(plan, tree, W, errorText, message);
    return 0;
  };
  const int32_t n = tree.CountAtPath(W + L".ctes");
  if (n != 1) return fail("CTE数量必须为1(当前: " + std::to_string(n) + ")" + kPathSep + U8(W + L".ctes"));
  const std::string name = U8(tree.GetTextByPath(W + L".ctes[0].CommonTableExpr.ctename", L""));
  if (name.empty()) return fail("CTE名称为空" + kPathSep + U8(W + L".ctes[0]"));
  if (!tree.HasPath(Q)) return fail("CTE查询路径不存在: " + U8(Q));
  // A set operation keeps its FROM in its branches: tested before the FROM,
  // or it would be refused as a query without FROM.
  if (tree.GetTextByPath(Q + L".op", L"SETOP_NONE") != L"SETOP_NONE")
    return fail("CTE 内不支持 UNION/INTERSECT/EXCEPT 集合操作(内联展开时会被丢弃)");
  if (!tree.HasPath(Q + L".fromClause")) return fail("CTE查询无FROM子句" + kPathSep + U8(Q));
  const int32_t k = tree.CountAtPath(Q + L".fromClause");
  if (k != 1) return fail("CTE只支持单表FROM(当前: " + std::to_string(k) + ")" + kPathSep + U8(Q + L".fromClause"));
  const std::string r = U8(tree.GetTextByPath(Q + L".fromClause[0].RangeVar.relname", L""));
  if (r != "alltable") return fail("CTE的FROM必须是alltable(当前: " + r + ")" + kPathSep + U8(Q + L".fromClause[0]"));
  if (tree.HasPath(Q + L".fromClause[0].RangeVar.alias"))
    return fail("CTE 的 FROM 不支持表别名——单表引擎无需别名，列名直接写即可" + kPathSep + U8(Q + L".fromClause[0]"));
  if (tree.HasPath(Q + L".groupClause")) return fail("CTE 内不支持 GROUP BY(内联展开时会被丢弃,不会聚合); 聚合请写在主查询");
  if (tree.HasPath(Q + L".havingClause")) return fail("CTE 内不支持 HAVING(内联展开时会被丢弃); 聚合过滤请写在主查询");
  if (tree.HasPath(Q + L".distinctClause"))
    return fail("CTE 内不支持 DISTINCT(内联展开时会被丢弃,去重会失效); DISTINCT 请写在主查询");
  if (tree.HasPath(Q + L".limitCount") || tree.HasPath(Q + L".limitOffset"))
    return fail("CTE 内不支持 LIMIT/OFFSET(内联展开时会被丢弃,限量会失效); 限量请写在主查询");
  const int32_t t = tree.CountAtPath(Q + L".targetList");
  if (t < 1) return fail("CTE的SELECT目标数量必须>=1" + kPathSep + U8(Q + L".targetList"));
  if (!tree.HasPath(Q + L".targetList[0].ResTarget.val.ColumnRef.fields[0].A_Star")) {
    for (int32_t i = 0; i < t; ++i) {
      const std::wstring V = Q + L".targetList[" + std::to_wstring(i) + L"].ResTarget.val";
      if (tree.HasPath(V + L".ColumnRef")) continue;
      if (tree.HasPath(V + L".FuncCall")) {
        if (tree.HasPath(V + L".FuncCall.over")) {
          ReportCompileError(plan, tree, V + L".FuncCall.over", errorText,
                             "CTE不支持窗口函数OVER" + kPathSep + U8(V + L".FuncCall.over"));
          return 0;
        }
        continue;
      }
      if (tree.HasPath(V + L".CaseExpr") || tree.HasPath(V + L".TypeCast") || tree.HasPath(V + L".CoalesceExpr") ||
          tree.HasPath(V + L".A_Expr"))
        continue;
      return fail("CTE目标类型不支持" + kPathSep + U8(V));
    }
  }
  if (tree.CountAtPath(M + L".fromClause") != 1) return fail("主查询FROM数量必须为1" + kPathSep + U8(M + L".fromClause"));
  const std::string m = U8(tree.GetTextByPath(M + L".fromClause[0].RangeVar.relname", L""));
  if (m != name)
    return fail("主查询FROM必须是CTE名称: " + name + "(当前: " + m + ")" + kPathSep + U8(M + L".fromClause[0]"));
  if (tree.HasPath(Q + L".whereClause")) {
    plan.hasWhere = 1;
    const int32_t before = plan.whereNodes.count();
    if (!CompileWhereExpr(plan, tree, Q + L".whereClause", plan.whereNodes, errorText)) return 0;
    if (plan.whereNodes.count() > before) plan.cteWhereRoot = plan.whereNodes.count() - 1;
  }
  plan.cteInlined = 1;
  plan.tableName = "alltable";
  return 1;
}

void JoinCteFilter(rg_SQLPGChaXunJiHua& plan, bool mainWhereCompiled) {
  if (!plan.cteInlined || plan.cteWhereRoot < 0) return;
  const int32_t last = plan.whereNodes.count() - 1;
  if (last == plan.cteWhereRoot) return;
  // With a main WHERE the AND joins both roots; without one, nodes of the
  // select list (a CASE condition) came after the CTE's, so the root is
  // restored by a one-child AND.
  auto& node = plan.whereNodes.AppendNew();
  node.kind = rg_Zemlok_SQLShuJuLeiXing::kNodeAnd;
  node.children.Push(plan.cteWhereRoot);
  if (mainWhereCompiled) node.children.Push(last);
}

}  // namespace rg_Zemlok_SQL

// Subquery compilers. Refusals go through ReportCompileError; the driver
// adds "WHERE表达式编译失败: ". A subquery is one column of alltable with at
// most a WHERE; ORDER BY and DISTINCT inside it are ignored.
#include "engine/sql/subqueries/sql_subquery.h"

#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

// Compiles a subquery condition into one node appended to the caller's node array. Both entry
// points take the same path: the inner SELECT's shape is checked, the outer and inner columns are
// resolved to ids and their value classes compared, then the inner WHERE is compiled into the same
// array. The subquery node is appended last, with the root of that WHERE as its single child. A
// refusal reports a message and gives false or 0, which the callers pass straight up.
const std::string kPathSep = "，节点路径: ";

std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }

// Returns false so that a caller can report and leave in one statement; the helpers that return a
// column id or operator drop the result and return 0 themselves.
bool Fail(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view positionPath, std::string* errorText,
          const std::string& message) {
  ReportCompileError(plan, tree, positionPath, errorText, message);
  return false;
}

// Asked after ResolveColumnRef gave an empty name: a message it already wrote is more exact and is
// kept. The text must be empty on entry, because an older message would count as the resolver's.
bool HasMessage(const std::string* errorText) { return errorText && !errorText->empty(); }

// A test by numeric range: an operator code added between the two ends counts as a regex unless it
// is excluded here, as the two ILIKE codes are.
bool IsRegexOperator(int32_t op) { return op >= kOpRegex && op <= kOpNotRegexNoCase && op != kOpILike && op != kOpNotILike; }

// The messages of one compiler's column and operator steps.
struct Messages {
  // The node path is appended to this one directly, while targetUnknown is first followed by the
  // column name.
  const char* targetNotColumn;
  const char* targetUnknown;
  const char* classMismatch;  // ends before the target class
};

// The subquery's first target as a column id; 0 with a message.
int32_t TargetColumn(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& select,
                     std::wstring_view path, const Messages& m, std::string* errorText) {
  // Reads the first target only. The caller's path, not the subquery's, goes into the messages.
  const std::string name =
      ResolveColumnRef(plan, tree, select + L".targetList[0].ResTarget.val.ColumnRef", path, errorText);
  if (name.empty()) {
    if (!HasMessage(errorText)) Fail(plan, tree, path, errorText, m.targetNotColumn + kPathSep + U8(path));
    return 0;
  }
  // Column ids start above 0, so 0 can stand for both an unknown name here and a failure in the
  // return value.
  const int32_t c = SqlColumnIdByName(name);
  if (c == 0) {
    Fail(plan, tree, path, errorText, m.targetUnknown + name + kPathSep + U8(path));
    return 0;
  }
  // AnyParent has one value per ancestor, none of its own.
  if (c == kColAnyParent) {
    // Only the inner side is barred. The outer column may be AnyParent, and the evaluation then
    // tries each name on the row's parent chain.
    Fail(plan, tree, path, errorText, "子查询目标列不能是 AnyParent(它没有单一值)" + kPathSep + U8(path));
    return 0;
  }
  return c;
}

// The operator code of an ANY/ALL form; 0 with a message.
int32_t QuantifiedOperator(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                           const std::string& text, std::string* errorText) {
  const int32_t op = SqlOperatorCode(text);
  if (op == 0) {
    Fail(plan, tree, path, errorText, "ANY/ALL操作符不支持: '" + text + "'" + kPathSep + U8(path));
    return 0;
  }
  // TextItemHolds and QuantifiedFromValues answer false for a regex, so letting one through would
  // give wrong rows without a message.
  if (IsRegexOperator(op)) {
    Fail(plan, tree, path, errorText, "ANY/ALL不支持正则操作符: '" + text + "'" + kPathSep + U8(path));
    return 0;
  }
  return op;
}

// Compiles the subquery's WHERE; its root, or -1 without a WHERE (or when it
// appended nothing).
bool CompileInnerWhere(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& select,
                       SqlNodeArray& nodes, std::string* errorText, int depth, int32_t* root) {
  *root = -1;
  // A root of -1 lets every live row of the table into the subquery's set.
  if (!tree.HasPath(select + L".whereClause")) return true;
  const int32_t before = nodes.count();
  if (!CompileWhereExpr(plan, tree, select + L".whereClause", nodes, errorText, depth + 1)) return false;
  // The expression's root is the last node appended. With 5 nodes before and 3 added, the root is
  // index 7.
  if (nodes.count() > before) *root = nodes.count() - 1;
  return true;
}

// Call it after the inner WHERE is compiled: the new node then stands last, where an enclosing
// expression looks for its operand's root. For EXISTS the column and operator arguments are
// ignored.
void AppendSubqueryNode(SqlNodeArray& nodes, int32_t kind, int32_t outer, int32_t inner, int32_t op, int32_t all,
                        int32_t root, bool setQuantifier) {
  // The reference is used up before anything else is appended, since growing the array could move
  // the node.
  auto& node = nodes.AppendNew();
  node.kind = kind;
  if (kind != kNodeExists) {
    node.columnId = outer;
    node.valueClass = SqlColumnValueClass(outer);
    node.subColumnId = inner;
    node.subValueClass = SqlColumnValueClass(inner);
    node.op = op;
    // Only ANY/ALL nodes carry the quantifier here; an IN node tells IN from NOT IN by its
    // operator.
    if (setQuantifier) node.boolValue = all;
  }
  // Pushed even when it is -1; RootOf reads that the same way as a missing child.
  node.children.Push(root);
}

}  // namespace

// Stops at the first rule broken. The compilers read nothing but the first target and the WHERE,
// so a clause let through here would silently change the set.
bool CheckSubquerySelect(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view select,
                         std::string* errorText) {
  const std::wstring s(select);
  auto fail = [&](const std::string& message) { return Fail(plan, tree, s, errorText, message); };
  // A tree without the field counts as SETOP_NONE, a plain SELECT.
  if (tree.GetTextByPath(s + L".op", L"SETOP_NONE") != L"SETOP_NONE")
    return fail("子查询不支持 UNION/INTERSECT/EXCEPT 集合操作(会被忽略导致集合不完整); 请拆成多条查询");
  if (tree.HasPath(s + L".withClause"))
    return fail("子查询不支持 WITH/CTE(会被忽略导致过滤条件丢失); 请把过滤条件直接写进子查询 WHERE");
  if (tree.HasPath(s + L".groupClause"))
    return fail("子查询不支持 GROUP BY(不会聚合,结果与预期不符); 聚合请作为主查询, 子查询改用 WHERE 直取");
  if (tree.HasPath(s + L".havingClause")) return fail("子查询不支持 HAVING(会被忽略); 聚合过滤请作为主查询");
  if (tree.HasPath(s + L".limitCount") || tree.HasPath(s + L".limitOffset"))
    return fail("子查询不支持 LIMIT/OFFSET(会被忽略导致集合范围错误); 限量请放在外层查询");
  // Tested before FROM, because a VALUES list has no FROM and would otherwise get the less helpful
  // message below.
  if (tree.HasPath(s + L".valuesLists")) return fail("子查询不支持 VALUES; 请改用 IN 常量列表(如 Ext IN ('jpg','png'))");
  if (tree.CountAtPath(s + L".fromClause") != 1) return fail("子查询必须写 FROM alltable(单表引擎)");
  // A JOIN is a single FROM entry and passes the count above; it is refused here because the entry
  // is not a RangeVar.
  if (!tree.HasPath(s + L".fromClause[0].RangeVar")) return fail("子查询 FROM 只支持普通表 alltable");
  const std::string relname = U8(tree.GetTextByPath(s + L".fromClause[0].RangeVar.relname", L""));
  // The length test comes first so that the loop can index eight characters. Only ASCII capitals
  // are folded, so "AllTable" passes: 'A' is 65, and 65 + 32 is 'a'.
  bool isAlltable = relname.size() == 8;
  for (size_t i = 0; isAlltable && i < 8; ++i) {
    char c = relname[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    isAlltable = c == "alltable"[i];
  }
  if (!isAlltable)
    return fail("子查询只支持 FROM alltable(当前: " + relname +
                "); CTE 名不能用在子查询里, 请写 alltable 并显式重复过滤条件");
  if (tree.HasPath(s + L".fromClause[0].RangeVar.alias"))
    return fail("子查询不支持表别名: 单表引擎无需别名, 外层列与内层列同名时直接写列名即可; 不支持相关子查询");
  return true;
}

// Handles EXISTS, IN and the operator forms that the parser delivers as a SubLink. Column, class
// and operator checks all come before the inner WHERE is compiled, so a refusal by them leaves the
// node array untouched.
bool CompileSubLink(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                    std::string* errorText, int depth) {
  const std::wstring p(path);
  const std::wstring s = p + L".subselect.SelectStmt";
  const std::string type = U8(tree.GetTextByPath(p + L".subLinkType", L""));
  if (!tree.HasPath(s)) return Fail(plan, tree, p, errorText, "子查询路径不存在: " + U8(s));
  if (!CheckSubquerySelect(plan, tree, s, errorText)) return false;
  // The target list is not read for EXISTS, so SELECT 1 is accepted there.
  if (type == "EXISTS_SUBLINK") {
    int32_t root = -1;
    if (!CompileInnerWhere(plan, tree, s, nodes, errorText, depth, &root)) return false;
    AppendSubqueryNode(nodes, kNodeExists, 0, 0, 0, 0, root, false);
    return true;
  }
  if (type != "ANY_SUBLINK" && type != "ALL_SUBLINK")
    return Fail(plan, tree, p, errorText, "不支持的子查询类型: " + type + kPathSep + U8(p));
  const std::string outerName = ResolveColumnRef(plan, tree, p + L".testexpr.ColumnRef", p, errorText);
  if (outerName.empty()) {
    if (!HasMessage(errorText)) Fail(plan, tree, p, errorText, "子查询外部表达式不是列引用" + kPathSep + U8(p));
    return false;
  }
  const int32_t outer = SqlColumnIdByName(outerName);
  if (outer == 0) return Fail(plan, tree, p, errorText, "子查询外部列未知: " + outerName + kPathSep + U8(p));
  const Messages messages{"子查询目标不是列引用", "子查询目标列未知: ", "子查询值类型不匹配(外部="};
  const int32_t inner = TargetColumn(plan, tree, s, p, messages, errorText);
  if (inner == 0) return false;
  // The evaluation picks its integer or text branch by the outer column's class alone and reads
  // the inner column the same way, so the two must agree.
  if (SqlColumnValueClass(outer) != SqlColumnValueClass(inner))
    return Fail(plan, tree, p, errorText,
                std::string(messages.classMismatch) + std::to_string(SqlColumnValueClass(outer)) +
                    ", 目标=" + std::to_string(SqlColumnValueClass(inner)) + ")" + kPathSep + U8(p));
  int32_t op = 0;
  // The parser leaves operName out for a plain IN, which is how IN is told from "= ANY".
  const bool named = tree.HasPath(p + L".operName") != 0;
  if (named) {
    op = QuantifiedOperator(plan, tree, p, U8(tree.GetTextByPath(p + L".operName[0].String.sval", L"")), errorText);
    if (op == 0) return false;
  }
  int32_t root = -1;
  if (!CompileInnerWhere(plan, tree, s, nodes, errorText, depth, &root)) return false;
  // Without a name, ANY becomes kOpEq (IN) and ALL becomes kOpNe, which EvaluateSqlInSubquery
  // reads as NOT IN.
  if (!named)
    AppendSubqueryNode(nodes, kNodeInSubquery, outer, inner, type == "ALL_SUBLINK" ? kOpNe : kOpEq, 0, root, false);
  else
    AppendSubqueryNode(nodes, kNodeAnyAll, outer, inner, op, type == "ALL_SUBLINK" ? 1 : 0, root, true);
  return true;
}

// The form where the comparison is the outer node: operator in name, column in lexpr, subquery in
// rexpr. The quantifier comes from the caller's flag; the SubLink's own type is not read.
bool CompileQuantifiedComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                                 SqlNodeArray& nodes, bool all, std::string* errorText, int depth) {
  const std::wstring p(path);
  const std::wstring s = p + L".rexpr.SubLink.subselect.SelectStmt";
  const int32_t op = QuantifiedOperator(plan, tree, p, U8(tree.GetTextByPath(p + L".name[0].String.sval", L"")), errorText);
  if (op == 0) return false;
  const std::string outerName = ResolveColumnRef(plan, tree, p + L".lexpr.ColumnRef", p, errorText);
  if (outerName.empty()) {
    if (!HasMessage(errorText)) Fail(plan, tree, p, errorText, "ANY/ALL左侧不是列引用" + kPathSep + U8(p));
    return false;
  }
  const int32_t outer = SqlColumnIdByName(outerName);
  if (outer == 0) return Fail(plan, tree, p, errorText, "ANY/ALL左侧未知列: " + outerName + kPathSep + U8(p));
  // Tested apart from the SELECT path below, so that a right side of another kind, such as an
  // array, gets its own message.
  if (!tree.HasPath(p + L".rexpr.SubLink"))
    return Fail(plan, tree, p, errorText, "ANY/ALL右侧必须是子查询" + kPathSep + U8(p));
  if (!tree.HasPath(s)) return Fail(plan, tree, p, errorText, "ANY/ALL子查询路径不存在: " + U8(s));
  if (!CheckSubquerySelect(plan, tree, s, errorText)) return false;
  const Messages messages{"ANY/ALL子查询目标不是列引用", "ANY/ALL子查询目标列未知: ", "ANY/ALL子查询值类型不匹配(外部="};
  const int32_t inner = TargetColumn(plan, tree, s, p, messages, errorText);
  if (inner == 0) return false;
  if (SqlColumnValueClass(outer) != SqlColumnValueClass(inner))
    return Fail(plan, tree, p, errorText,
                std::string(messages.classMismatch) + std::to_string(SqlColumnValueClass(outer)) +
                    ", 子查询=" + std::to_string(SqlColumnValueClass(inner)) + ")" + kPathSep + U8(p));
  int32_t root = -1;
  if (!CompileInnerWhere(plan, tree, s, nodes, errorText, depth, &root)) return false;
  AppendSubqueryNode(nodes, kNodeAnyAll, outer, inner, op, all ? 1 : 0, root, true);
  return true;
}

}  // namespace rg_Zemlok_SQL

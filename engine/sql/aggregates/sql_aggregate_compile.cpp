// Aggregate query compile: GROUP BY keys, the SELECT list of the grouped
// form and of the global form (aggregates without GROUP BY), HAVING (one
// comparison of a SELECT aggregate with an integer) and the ORDER BY of
// grouped queries. Messages go to pendingErrorText (first one kept); every
// other refusal is silent, so the driver's general refusal follows.
#include <algorithm>
#include <string>

#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_clauses.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

namespace {

using namespace rg_Zemlok_SQLShuJuLeiXing;

// Starts with "()" because it is appended directly to the function's name, giving for example
// "foo()；可用: ...".
const char kFunctionList[] = "()；可用: LOWER/UPPER/LENGTH/OCTET_LENGTH/SUBSTRING/MD5/COALESCE/NULLIF/DATE_TRUNC/CAST/CASE";
const char kGroupByForms[] = "GROUP BY 只支持列名、MD5(列) 或 DATE_TRUNC(单位, 时间列)";
const char kFilterRefused[] = "聚合不支持 FILTER (WHERE ...)；请把条件写进 WHERE";
const char kOverRefused[] = "不支持窗口函数 OVER；聚合请用 GROUP BY";

std::wstring W(std::wstring_view a, std::wstring_view b) { return std::wstring(a) + std::wstring(b); }
std::wstring Num(int32_t i) { return std::to_wstring(i); }
std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters are never in A to Z, so such
// names stay intact and the length never changes.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}

// Comparing sizes first is valid because Lower keeps the length, and it spares two copies for most
// unequal names.
bool SameNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && Lower(a) == Lower(b); }

// Last element of a column reference's name list; "" for none or `*`.
std::string RefName(rg_HaXiBiao7& tree, const std::wstring& x) {
  const std::wstring cref = x + L".ColumnRef";
  if (!tree.HasPath(cref)) return {};
  const int32_t m = tree.CountAtPath(cref + L".fields");
  if (m < 1) return {};
  // Taking the last element drops a qualifier: t.size has the fields t and size, so index 1 gives
  // "size". A star has no String node and falls back to the empty text.
  return U8(tree.GetTextByPath(cref + L".fields[" + Num(m - 1) + L"].String.sval", L""));
}

std::string FunctionName(rg_HaXiBiao7& tree, const std::wstring& x) {
  return U8(tree.GetTextByPath(x + L".FuncCall.funcname[0].String.sval", L""));
}

// NULL is an A_Const as well, marked by isnull, so both paths have to be tested.
bool IsNonNullConstant(rg_HaXiBiao7& tree, const std::wstring& x) {
  return tree.HasPath(x + L".A_Const") && !tree.HasPath(x + L".A_Const.isnull");
}

// A FILTER or OVER on a call: reported (select list, ORDER BY) and refused.
bool RefuseFilterOrOver(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& call) {
  if (tree.HasPath(call + L".agg_filter")) {
    SetTargetErrorOnce(plan, tree, call + L".agg_filter", kFilterRefused);
    return true;
  }
  if (tree.HasPath(call + L".over")) {
    SetTargetErrorOnce(plan, tree, call + L".over", kOverRefused);
    return true;
  }
  return false;
}

// One aggregate item at value path v; false refuses silently.
bool CompileAggregateItem(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& v,
                          const std::string& alias, bool grouped) {
  const std::wstring c = v + L".FuncCall";
  if (RefuseFilterOrOver(plan, tree, c)) return false;
  const std::string fname = FunctionName(tree, v);
  const std::string f = Lower(fname);
  const bool distinctArg = tree.HasPath(c + L".agg_distinct") != 0;
  const bool star = tree.HasPath(c + L".agg_star") != 0;
  int32_t kind = 0, column = 0;
  if (f == "count") {
    kind = distinctArg ? kAggCountDistinct : kAggCount;
    // COUNT(*) keeps column 0, which marks an aggregate without an argument column;
    // CompileAggregateOrderBy tests for that 0.
    if (star) {
      if (distinctArg && grouped) return false;
    } else {
      if (tree.CountAtPath(c + L".args") != 1) return false;
      const std::string name = RefName(tree, c + L".args[0]");
      if (name.empty()) return false;
      column = SqlColumnIdByName(name);
      if (column == 0) return false;
    }
  } else {
    // Anything not matched earlier in the chain becomes MAX, so the caller must have checked the
    // name with IsSqlAggregateCall first.
    kind = f == "sum" ? kAggSum : f == "avg" ? kAggAvg : f == "min" ? kAggMin : kAggMax;
    if (distinctArg || star) return false;
    if (tree.CountAtPath(c + L".args") != 1) return false;
    const std::string name = RefName(tree, c + L".args[0]");
    if (name.empty()) return false;
    column = SqlColumnIdByName(name);
    // SUM, AVG, MIN and MAX need an integer column, while COUNT above takes any known one.
    if (!SqlColumnIsInteger(column)) return false;
  }
  const std::string name = alias.empty() ? fname : alias;
  plan.aggregateKinds.push_back(kind);
  plan.aggregateColumns.push_back(column);
  plan.aggregateNames.push_back(name);
  plan.aggregateDistinct.push_back(kind == kAggCountDistinct ? 1 : 0);
  // Must run before the name is pushed, because the current size is the index this item is about
  // to get. In SELECT ext, COUNT(*) the aggregate has index 0 in the aggregate tables and output
  // item 1.
  plan.aggregateOutputItems.push_back(int32_t(plan.outputNames.size()));
  plan.outputNames.push_back(name);
  // An aggregate has no expression to evaluate per row; the empty node keeps outputNodes and
  // outputNames at the same index.
  plan.outputNodes.Append(rg_SQLBianYiBiaoDaShi());
  return true;
}

// One function item (a call that is no aggregate).
bool CompileFunctionItem(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& v,
                         const std::string& alias, bool grouped) {
  const std::wstring c = v + L".FuncCall";
  if (RefuseFilterOrOver(plan, tree, c)) return false;
  const std::string fname = FunctionName(tree, v);
  const int32_t code = SqlFunctionCode(fname);
  if (code == kFnNone) {
    SetTargetErrorOnce(plan, tree, c, "SELECT 不支持函数 " + fname + kFunctionList);
    return false;
  }
  rg_SQLBianYiBiaoDaShi node;
  if (!BuildFunctionOperand(plan, tree, c, code, node)) return false;
  if (code == kFnDateTrunc) {
    if (!grouped) {
      SetTargetErrorOnce(plan, tree, c,
                         "DATE_TRUNC 要配 GROUP BY 使用, 例如 GROUP BY DATE_TRUNC('day', CreateTime)；无 GROUP BY "
                         "的全局聚合只会取到代表行的一个时间值");
      return false;
    }
    // Looks the node up among the compiled group keys, so the keys must exist by now. With GROUP
    // BY DATE_TRUNC('day', CreateTime), selecting the 'month' of CreateTime finds no key, because
    // the units differ.
    if (FindGroupKeyOfNode(plan, node) < 0) {
      SetTargetErrorOnce(plan, tree, c, "SELECT 里的 DATE_TRUNC 必须与 GROUP BY 里的分组表达式一致(单位和时间列都要相同)");
      return false;
    }
  }
  // Without an alias the name is built from the function as written, so lower(...) becomes
  // lower_result.
  plan.outputNames.push_back(alias.empty() ? fname + "_result" : alias);
  plan.outputNodes.Append(node);
  return true;
}

bool CompileCallItem(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& v, const std::string& alias,
                     bool grouped) {
  // The aggregate test has to come first: CompileFunctionItem reports any name without a function
  // code as unsupported.
  if (IsSqlAggregateCall(tree, v)) return CompileAggregateItem(plan, tree, v, alias, grouped);
  return CompileFunctionItem(plan, tree, v, alias, grouped);
}

// Clears only what the SELECT list fills. The group key tables stay, since DATE_TRUNC items are
// matched against them. Indexes stored in aggregateOutputItems count from this empty state.
void EmptyTargetTables(rg_SQLPGChaXunJiHua& plan) {
  plan.outputNames.clear();
  plan.aggregateKinds.clear();
  plan.aggregateColumns.clear();
  plan.aggregateNames.clear();
  plan.aggregateDistinct.clear();
  plan.aggregateOutputItems.clear();
  plan.outputNodes.Clear();
}

void CopyFirstAggregate(rg_SQLPGChaXunJiHua& plan) {
  // A grouped query may select no aggregate at all, as in SELECT ext GROUP BY ext; the
  // first-aggregate fields then keep their values.
  if (plan.aggregateKinds.empty()) return;
  plan.firstAggregateKind = plan.aggregateKinds[0];
  plan.firstAggregateColumn = plan.aggregateColumns[0];
  plan.firstAggregateName = plan.aggregateNames[0];
}

// The aggregate calls of the SELECT list whose identity equals id: how many,
// and the ordinal (among the aggregate calls) of the last one.
int32_t MatchSelectAggregates(rg_HaXiBiao7& tree, const std::wstring& targets, const std::string& id,
                              int32_t* last) {
  const int32_t n = tree.CountAtPath(targets);
  int32_t ordinal = 0, matches = 0;
  for (int32_t j = 0; j < n; ++j) {
    const std::wstring v = targets + L"[" + Num(j) + L"].ResTarget.val";
    if (!IsSqlAggregateCall(tree, v)) continue;
    if (SameNoCase(SqlAggregateIdentity(tree, v), id)) {
      ++matches;
      *last = ordinal;
    }
    // Advances for every aggregate call, matched or not; plain columns and other functions were
    // skipped above.
    ++ordinal;
  }
  return matches;
}

// With duplicate names the first one wins; case is ignored for ASCII letters.
int32_t FirstNameIndex(const std::vector<std::string>& names, const std::string& name) {
  for (size_t i = 0; i < names.size(); ++i)
    if (SameNoCase(names[i], name)) return int32_t(i);
  return -1;
}

}  // namespace

// x names the node that holds the call, without the .FuncCall part. FILTER and OVER play no part
// here, so callers test for them separately.
int IsSqlAggregateCall(rg_HaXiBiao7& tree, std::wstring_view x) {
  const std::wstring p(x);
  if (!tree.HasPath(p + L".FuncCall")) return 0;
  const std::string f = Lower(FunctionName(tree, p));
  return f == "count" || f == "sum" || f == "avg" || f == "min" || f == "max" ? 1 : 0;
}

// FILTER and OVER do not enter the identity, so callers must refuse them before matching. An
// argument that is no column reference leaves the tail empty, as in "sum:"; CompileAggregateItem
// refuses such an item in the SELECT list.
std::string SqlAggregateIdentity(rg_HaXiBiao7& tree, std::wstring_view x) {
  const std::wstring p(x);
  const std::wstring c = p + L".FuncCall";
  std::string id = FunctionName(tree, p);
  id += tree.HasPath(c + L".agg_distinct") ? ":distinct:" : ":";
  id += tree.HasPath(c + L".agg_star") ? std::string("*") : RefName(tree, c + L".args[0]");
  return id;
}

int32_t FindGroupKeyOfNode(const rg_SQLPGChaXunJiHua& plan, const rg_SQLBianYiBiaoDaShi& node) {
  const size_t k = std::min(plan.groupKeyFunctions.size(), plan.groupKeyColumns.size());
  for (size_t j = 0; j < k; ++j) {
    if (plan.groupKeyFunctions[j] != node.exprKind || plan.groupKeyColumns[j] != node.columnId) continue;
    // The unit counts for DATE_TRUNC alone; other functions match on function and column without a
    // look at intValue.
    if (node.exprKind == kFnDateTrunc && (j >= plan.groupKeyUnits.size() || plan.groupKeyUnits[j] != node.intValue))
      continue;
    return int32_t(j);
  }
  return -1;
}

int32_t FindGroupKeyOfAlias(const rg_SQLPGChaXunJiHua& plan, const std::string& name) {
  const int32_t n = std::min(int32_t(plan.outputNames.size()), plan.outputNodes.count());
  for (int32_t i = 0; i < n; ++i) {
    const rg_SQLBianYiBiaoDaShi& node = plan.outputNodes[i];
    // Skips items without a function, such as the empty nodes stored for plain columns and
    // aggregates; they only hold the index.
    if (node.kind == 0 || node.exprKind == 0 || !SameNoCase(plan.outputNames[size_t(i)], name)) continue;
    // The first function item with this name decides: if it equals no group key the result is -1,
    // and later items of the same name are not tried.
    return FindGroupKeyOfNode(plan, node);
  }
  return -1;
}

// Appends to the four key tables together at the very end, so they stay equally long and a refused
// key adds nothing. A plain column stores function 0 and unit 0.
int CompileGroupKey(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view keyPath) {
  const std::wstring k(keyPath);
  int32_t column = 0, function = 0, unit = 0;
  std::string name;
  if (tree.HasPath(k + L".ColumnRef")) {
    name = RefName(tree, k);
    if (name.empty()) {
      SetTargetErrorOnce(plan, tree, k, "GROUP BY 的列名取不到");
      return 0;
    }
    column = SqlColumnIdByName(name);
    if (column == 0) {
      SetTargetErrorOnce(plan, tree, k, "GROUP BY 未知列: " + name);
      return 0;
    }
  } else if (tree.HasPath(k + L".FuncCall")) {
    const std::wstring f = k + L".FuncCall";
    const std::string fname = FunctionName(tree, k);
    const int32_t code = SqlFunctionCode(fname);
    if (code == kFnDateTrunc) {
      // Receives the parsed column and unit, which are copied out below; the node itself is not
      // kept.
      rg_SQLBianYiBiaoDaShi scratch;
      if (!CompileDateTruncColumn(plan, tree, f, scratch)) return 0;
      column = scratch.columnId;
      function = kFnDateTrunc;
      unit = int32_t(scratch.intValue);
      // Argument 0 is the unit and argument 1 the column, so DATE_TRUNC('day', CreateTime) is
      // stored under the name CreateTime. ORDER BY CreateTime then finds this key by name.
      name = RefName(tree, f + L".args[1]");
    } else if (code == kFnMd5) {
      name = RefName(tree, f + L".args[0]");
      if (name.empty()) {
        SetTargetErrorOnce(plan, tree, f + L".args[0]", "MD5 分组键的列名取不到");
        return 0;
      }
      column = SqlColumnIdByName(name);
      if (column == 0) {
        SetTargetErrorOnce(plan, tree, f + L".args[0]", "GROUP BY 未知列: " + name);
        return 0;
      }
      function = kFnMd5;
    } else {
      SetTargetErrorOnce(plan, tree, f, std::string(kGroupByForms) + "，不支持 " + fname + "(...)");
      return 0;
    }
  } else {
    SetTargetErrorOnce(plan, tree, k, kGroupByForms);
    return 0;
  }
  plan.groupKeyColumns.push_back(column);
  plan.groupKeyNames.push_back(name);
  plan.groupKeyFunctions.push_back(function);
  plan.groupKeyUnits.push_back(unit);
  return 1;
}

// The group keys must be compiled before this call, because DATE_TRUNC items are checked against
// them. Each accepted item adds one name and one node, so both lists keep the order of the SELECT
// list.
int CompileGroupedTargets(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view selectPath, int32_t n) {
  EmptyTargetTables(plan);
  for (int32_t i = 0; i < n; ++i) {
    const std::wstring item = W(selectPath, L".targetList[" + Num(i) + L"].ResTarget");
    const std::wstring v = item + L".val";
    const std::string alias = U8(tree.GetTextByPath(item + L".name", L""));
    if (tree.HasPath(v + L".FuncCall")) {
      if (!CompileCallItem(plan, tree, v, alias, true)) return 0;
    } else if (tree.HasPath(v + L".ColumnRef")) {
      const std::string name = RefName(tree, v);
      // A star has no column name and ends here, refused without a message.
      if (name.empty()) return 0;
      plan.outputNames.push_back(name);
      plan.outputNodes.Append(rg_SQLBianYiBiaoDaShi());
    } else if (tree.HasPath(v + L".CaseExpr")) {
      rg_SQLBianYiBiaoDaShi node;
      if (!BuildCaseOperand(plan, tree, v + L".CaseExpr", node)) return 0;
      plan.outputNames.push_back(alias.empty() ? std::string("case_result") : alias);
      plan.outputNodes.Append(node);
    } else {
      // Any other expression, such as a bare constant or arithmetic, is refused silently.
      return 0;
    }
  }
  CopyFirstAggregate(plan);
  return 1;
}

int CompileHaving(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view havingPath,
                  std::wstring_view targetsPath) {
  const std::wstring h = W(havingPath, L".A_Expr");
  // IS DISTINCT FROM, IN and the like carry an operator name too: only a
  // plain operator expression is a comparison.
  const std::wstring kind = tree.GetTextByPath(h + L".kind", L"AEXPR_OP");
  // A missing kind reads as AEXPR_OP by default, so it is HasPath that refuses nodes of another
  // type, such as an AND of two comparisons.
  if (!tree.HasPath(h) || kind != L"AEXPR_OP") return 0;
  const int32_t code = SqlOperatorCode(U8(tree.GetTextByPath(h + L".name[0].String.sval", L"")));
  // Relies on the comparison operators having consecutive codes from kOpEq to kOpGe.
  if (code < kOpEq || code > kOpGe) return 0;
  const std::wstring l = h + L".lexpr", r = h + L".rexpr";
  std::wstring a, k;
  bool mirrored = false;
  if (IsSqlAggregateCall(tree, l) && IsNonNullConstant(tree, r)) {
    a = l;
    k = r;
  } else if (IsNonNullConstant(tree, l) && IsSqlAggregateCall(tree, r)) {
    a = r;
    k = l;
    // The constant is on the left, so the operator must be turned round below to keep the
    // aggregate as the left side.
    mirrored = true;
  } else {
    return 0;
  }
  // Only an integer constant passes; 1.5 or '5' is refused.
  if (!tree.HasPath(k + L".A_Const.ival")) return 0;
  // The identity ignores both clauses, so without this test COUNT(*) FILTER (...) would match a
  // plain COUNT(*) of the SELECT list.
  if (tree.HasPath(a + L".FuncCall.agg_filter") || tree.HasPath(a + L".FuncCall.over")) return 0;
  int32_t last = -1;
  // Exactly one match is required: with none there is no computed value to compare, and with
  // several the ordinal would be ambiguous.
  if (MatchSelectAggregates(tree, std::wstring(targetsPath), SqlAggregateIdentity(tree, a), &last) != 1) return 0;
  int32_t op = code;
  // 5 < COUNT(*) becomes COUNT(*) > 5, and <= likewise swaps with >=. Codes outside these four
  // read the same both ways and stay unchanged.
  if (mirrored) op = code == kOpLt ? kOpGt : code == kOpLe ? kOpGe : code == kOpGt ? kOpLt : code == kOpGe ? kOpLe : code;
  plan.havingAggregate = last;
  plan.havingOp = op;
  plan.havingValue = int64_t(SqlConstIntAtPath(tree, k));
  return 1;
}

// Resolves each sort item to a column, a group key index and an aggregate index, with -1 for an
// index that does not apply. The SELECT list must be compiled first, since aliases are looked up
// in the names it stored.
int CompileAggregateOrderBy(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view selectPath) {
  const std::wstring s(selectPath);
  const int32_t k = tree.CountAtPath(s + L".sortClause");
  if (k < 1) return 0;
  plan.sortColumns.clear();
  plan.sortDescending.clear();
  plan.sortGroupKeys.clear();
  plan.sortAggregates.clear();
  for (int32_t j = 0; j < k; ++j) {
    const std::wstring b = s + L".sortClause[" + Num(j) + L"].SortBy";
    const std::wstring dir = tree.GetTextByPath(b + L".sortby_dir", L"SORTBY_DEFAULT");
    // Refuses the remaining direction, ORDER BY ... USING, silently.
    if (dir != L"SORTBY_DEFAULT" && dir != L"SORTBY_ASC" && dir != L"SORTBY_DESC") return 0;
    const int32_t desc = dir == L"SORTBY_DESC" ? 1 : 0;
    const std::wstring n = b + L".node";
    int32_t col = 0, key = -1, agg = -1;
    if (IsSqlAggregateCall(tree, n)) {
      if (RefuseFilterOrOver(plan, tree, n + L".FuncCall")) return 0;
      const std::string id = SqlAggregateIdentity(tree, n);
      int32_t last = -1;
      const int32_t m = MatchSelectAggregates(tree, s + L".targetList", id, &last);
      if (m != 1) {
        SetTargetErrorOnce(plan, tree, n,
                           "ORDER BY 的聚合 " + id + " 要在 SELECT 里恰好出现一次(当前 " + std::to_string(m) +
                               " 次)；改法: 在 SELECT 里补上该聚合, 或 ORDER BY 它的 AS 别名");
        return 0;
      }
      plan.sortUsesAggregate = 1;
      plan.aggregateSortDescending = desc;
      // The column is kColSize whichever aggregate is meant; agg records the actual one.
      col = kColSize;
      agg = last;
    } else if (tree.HasPath(n + L".ColumnRef")) {
      const std::string name = RefName(tree, n);
      if (name.empty()) return 0;
      // A name is tried as a table column first, then as an aggregate's output name, then as the
      // alias of a function item. So an alias equal to a column name resolves to the column here
      // and is matched to its aggregate further down.
      col = SqlColumnIdByName(name);
      bool keyAlias = false;
      if (col == 0) {
        const int32_t l = FirstNameIndex(plan.aggregateNames, name);
        if (l >= 0) {
          agg = l;
          // For COUNT(*) AS n the stored column is 0, so ORDER BY n takes kColSize, and col is no
          // longer 0 when the next lookup is tested.
          col = plan.aggregateColumns[size_t(l)] != 0 ? plan.aggregateColumns[size_t(l)] : kColSize;
        }
      }
      if (col == 0) {
        // Covers SELECT DATE_TRUNC('day', CreateTime) AS d ... ORDER BY d: the alias leads to the
        // group key, and the sort column becomes that key's column.
        key = FindGroupKeyOfAlias(plan, name);
        if (key >= 0 && plan.groupKeyColumns[size_t(key)] != 0) {
          col = plan.groupKeyColumns[size_t(key)];
          keyAlias = true;
        } else {
          SetTargetErrorOnce(plan, tree, n, "ORDER BY 的列名或别名不存在: " + name);
          return 0;
        }
      }
      const int32_t keyName = FirstNameIndex(plan.groupKeyNames, name);
      if (keyName >= 0) key = keyName;
      if (keyName >= 0 || keyAlias) {
        if (agg >= 0) plan.sortUsesAggregate = 1;
      } else {
        // Reached when the name is a real column but no group key. SELECT ext, SUM(size) AS size
        // ... ORDER BY size finds aggregate 0 here; a column that is neither key nor output name
        // of an aggregate is refused, since a group has no single value for it.
        if (agg < 0) agg = FirstNameIndex(plan.aggregateNames, name);
        if (agg < 0) {
          SetTargetErrorOnce(plan, tree, n,
                             "聚合查询的 ORDER BY 只能写分组键、SELECT 里的别名或 SELECT 里的聚合；" + name + " 都不是");
          return 0;
        }
        plan.sortUsesAggregate = 1;
      }
    } else if (tree.HasPath(n + L".FuncCall")) {
      const std::wstring call = n + L".FuncCall";
      if (RefuseFilterOrOver(plan, tree, call)) return 0;
      if (SqlFunctionCode(FunctionName(tree, n)) != kFnDateTrunc) {
        SetTargetErrorOnce(plan, tree, n,
                           "聚合查询的 ORDER BY 函数只支持 DATE_TRUNC(单位, 时间列)，且必须与 GROUP BY 里的分组表达式一致");
        return 0;
      }
      rg_SQLBianYiBiaoDaShi scratch;
      if (!CompileDateTruncColumn(plan, tree, call, scratch)) return 0;
      // The expression needs the same unit and column as a GROUP BY key, but need not appear in
      // the SELECT list.
      key = FindGroupKeyOfNode(plan, scratch);
      if (key < 0) {
        SetTargetErrorOnce(plan, tree, n, "ORDER BY 里的 DATE_TRUNC 必须与 GROUP BY 里的分组表达式一致(单位和时间列都要相同)");
        return 0;
      }
      col = plan.groupKeyColumns[size_t(key)];
    } else {
      return 0;
    }
    // One entry goes into each of the four tables per sort item, so index j means the same item in
    // all of them.
    plan.sortColumns.push_back(col);
    plan.sortDescending.push_back(desc);
    plan.sortGroupKeys.push_back(key);
    plan.sortAggregates.push_back(agg);
  }
  plan.firstSortColumn = plan.sortColumns[0];
  plan.firstSortDescending = plan.sortDescending[0];
  return 1;
}

// The order of steps matters: keys first, because the SELECT list is matched against them, then
// the SELECT list, because HAVING and ORDER BY refer to its aggregates. The plan is marked as an
// aggregate only after every step has succeeded.
int CompileGroupByTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan) {
  const std::wstring s(path);
  if (!tree.HasPath(s + L".groupClause")) return 0;
  if (tree.HasPath(s + L".distinctClause")) return 0;
  const int32_t k = tree.CountAtPath(s + L".groupClause");
  if (k < 1) return 0;
  plan.groupKeyColumns.clear();
  plan.groupKeyNames.clear();
  plan.groupKeyFunctions.clear();
  plan.groupKeyUnits.clear();
  for (int32_t j = 0; j < k; ++j)
    if (!CompileGroupKey(plan, tree, s + L".groupClause[" + Num(j) + L"]")) return 0;
  // Element 0 exists: k is at least 1 and each successful CompileGroupKey adds one entry to every
  // key table.
  plan.firstGroupKeyColumn = plan.groupKeyColumns[0];
  plan.firstGroupKeyFunction = plan.groupKeyFunctions[0];
  plan.firstGroupKeyUnit = plan.groupKeyUnits[0];
  const int32_t n = tree.CountAtPath(s + L".targetList");
  if (n < 1) return 0;
  if (!CompileGroupedTargets(plan, tree, s, n)) return 0;
  if (tree.HasPath(s + L".havingClause") && !CompileHaving(plan, tree, s + L".havingClause", s + L".targetList"))
    return 0;
  if (tree.HasPath(s + L".sortClause") && !CompileAggregateOrderBy(plan, tree, s)) return 0;
  plan.isAggregate = 1;
  plan.selectStar = 0;
  plan.needsPostProcessing = 1;
  return 1;
}

// The form without GROUP BY, where the whole input is one group. ORDER BY is not read here.
int CompileAggregateTargets(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan) {
  const std::wstring s(path);
  if (tree.HasPath(s + L".groupClause") || tree.HasPath(s + L".distinctClause")) return 0;
  const int32_t n = tree.CountAtPath(s + L".targetList");
  if (n < 1) return 0;
  EmptyTargetTables(plan);
  for (int32_t i = 0; i < n; ++i) {
    const std::wstring item = s + L".targetList[" + Num(i) + L"].ResTarget";
    const std::wstring v = item + L".val";
    // Each item must be a call, so SELECT ext, COUNT(*) without GROUP BY is refused at the first
    // item.
    if (!tree.HasPath(v + L".FuncCall")) return 0;
    if (!CompileCallItem(plan, tree, v, U8(tree.GetTextByPath(item + L".name", L"")), false)) return 0;
  }
  // Functions alone do not make an aggregate query: SELECT LOWER(ext) passes the loop but returns
  // 0 here, before isAggregate is set.
  if (plan.aggregateKinds.empty()) return 0;
  if (tree.HasPath(s + L".havingClause") && !CompileHaving(plan, tree, s + L".havingClause", s + L".targetList"))
    return 0;
  CopyFirstAggregate(plan);
  plan.isAggregate = 1;
  plan.selectStar = 0;
  plan.needsPostProcessing = 1;
  return 1;
}

}  // namespace rg_Zemlok_SQL

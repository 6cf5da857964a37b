// WHERE compiler, function, CASE and CAST operands included: a CASE
// condition compiles through the same entry points. Refusals go through
// ReportCompileError with the node path in the message; the driver adds
// "WHERE表达式编译失败: ".
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/sql/conditions/sql_where.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_clauses.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/conditions/sql_where_lists.h"
#include "engine/sql/run/sql_parallel.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

const std::string kPathSep = "，节点路径: ";

std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }
std::wstring W(std::wstring_view a, std::wstring_view b) {
  std::wstring r(a);
  r += b;
  return r;
}

// Returns false in every case so that a caller can report and leave in one statement.
bool Fail(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view positionPath, std::string* errorText,
          const std::string& message) {
  ReportCompileError(plan, tree, positionPath, errorText, message);
  return false;
}

bool LikeFamily(int32_t op) { return op == kOpLike || op == kOpNotLike || op == kOpILike || op == kOpNotILike; }
// ILIKE's codes sit between the regular-expression codes; its pattern is no regular expression.
bool RegexFamily(int32_t op) {
  return op == kOpRegex || op == kOpNotRegex || op == kOpRegexNoCase || op == kOpNotRegexNoCase;
}

// Compact JSON of the object at path, "" when it is no object.
std::string NodeContent(rg_HaXiBiao7& tree, std::wstring_view path) {
  // A tree without members has nothing to search, and FindByPath is not called for it.
  zem::JsonNode* n = tree.Members() ? zem::JsonNode::FindByPath(tree.Members(), path) : nullptr;
  if (!n || zem::JsonNode::Kind(n) != zem::kJsonObject) return {};
  rg_HaXiBiao7 view = rg_HaXiBiao7::MakeView(zem::JsonNode::ObjectOf(n), 0);
  const zem::Text text = view.ToText(0);
  // The cut is made on the wide text before conversion, so 300 counts UTF-16 units rather than
  // bytes.
  if (text.size() > 300) return U8(text.substr(0, 300)) + "...(内容过长已截断)";
  return U8(text);
}

}  // namespace

namespace {
// Read when a pattern is compiled. A change therefore acts on patterns compiled afterwards; it
// does not touch code that exists already.
std::atomic<bool> gRegexJit{true};
}  // namespace

void SetSqlRegexJitEnabled(bool enabled) { gRegexJit.store(enabled); }

int32_t SqlRegexWorkerSlots() {
  // Every slot a worker may hold: oneTBB's own processor count sizes the
  // automatic engine arena and may exceed the one the C library reports.
  const int32_t processors = parallel::Processors();
  return std::max({processors, int32_t(tbb::info::default_concurrency()),
                   int32_t(tbb::this_task_arena::max_concurrency()), 1});
}

// Constants are nodes of their own, so parents can refer to them by index like any other
// condition.
void AppendBoolNode(SqlNodeArray& nodes, bool value) { nodes.AppendNew().kind = value ? kNodeTrue : kNodeFalse; }

// The parser delivers LIKE as "~~" and ILIKE as "~~*". The numbers matter beyond this table: 1 to
// 6 are the plain comparisons and 9 to 14 the regular-expression and ILIKE codes, and other
// functions here test those ranges. 0 means unknown.
int32_t SqlOperatorCode(std::string_view t) {
  static const struct {
    const char* text;
    int32_t code;
  } kOps[] = {{"=", 1}, {"!=", 2}, {"<>", 2}, {"<", 3}, {"<=", 4}, {">", 5}, {">=", 6}, {"~~", 7}, {"!~~", 8},
              {"~", 9}, {"!~", 10}, {"~~*", 11}, {"!~~*", 12}, {"~*", 13}, {"!~*", 14}};
  for (const auto& o : kOps)
    if (t == o.text) return o.code;
  return 0;
}

// Swapping the sides turns the ordering operators round: 5 < x becomes x > 5. Equality and
// inequality stay, and pattern codes pass through unchanged, so callers must exclude those before
// they swap sides.
int32_t MirrorSqlOperator(int32_t op) {
  switch (op) {
    case kOpLt: return kOpGt;
    case kOpGt: return kOpLt;
    case kOpLe: return kOpGe;
    case kOpGe: return kOpLe;
    default: return op;
  }
}

// Ids of 0 (unknown column) and pattern operators are refused. kColIsDir pairs with itself alone
// and only for equality; other columns need the same value class. CompileComparison also calls it
// with one column twice, which reduces it to a test of whether this column takes this operator.
bool ColumnPairOperatorAllowed(int32_t a, int32_t b, int32_t op) {
  if (op < 1 || op > 6 || a == 0 || b == 0) return false;
  if (a == kColIsDir) return b == kColIsDir && (op == kOpEq || op == kOpNe);
  if (b == kColIsDir) return false;
  return SqlColumnValueClass(a) == SqlColumnValueClass(b);
}

// ---------------------------------------------------------------- dispatch

bool CompileWhereExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                      std::string* errorText, int depth) {
  // An absent expression is no error: it returns true and appends nothing. Callers that need a
  // node compare nodes.count() before and after. When something is appended, children come before
  // parents, so the root of the expression is the last node.
  if (!tree.HasPath(path)) return true;
  // Bounds the recursion, and with it the stack, for deeply nested input.
  if (depth > kMaxWhereDepth)
    return Fail(plan, tree, path, errorText, "表达式嵌套过深(超过 200 层)" + kPathSep + U8(path));
  if (tree.HasPath(W(path, L".BoolExpr"))) return CompileBoolExpr(plan, tree, W(path, L".BoolExpr"), nodes, errorText, depth + 1);
  if (tree.HasPath(W(path, L".A_Expr"))) {
    const std::wstring p = W(path, L".A_Expr");
    // A missing kind is read as an ordinary operator.
    const zem::Text kind = tree.GetTextByPath(W(p, L".kind"), L"AEXPR_OP");
    if (kind == L"AEXPR_SIMILAR") return Fail(plan, tree, path, errorText, "不支持 SIMILAR TO 运算" + kPathSep + U8(path));
    if (kind == L"AEXPR_IN") return CompileInList(plan, tree, p, nodes, errorText);
    // The two flags are negation and SYMMETRIC, in this order; one function serves all four
    // BETWEEN forms.
    if (kind == L"AEXPR_BETWEEN") return CompileBetween(plan, tree, p, nodes, false, false, errorText);
    if (kind == L"AEXPR_NOT_BETWEEN") return CompileBetween(plan, tree, p, nodes, true, false, errorText);
    if (kind == L"AEXPR_BETWEEN_SYM") return CompileBetween(plan, tree, p, nodes, false, true, errorText);
    if (kind == L"AEXPR_NOT_BETWEEN_SYM") return CompileBetween(plan, tree, p, nodes, true, true, errorText);
    if (kind == L"AEXPR_DISTINCT") return CompileIsDistinctFrom(plan, tree, p, nodes, false, errorText);
    if (kind == L"AEXPR_NOT_DISTINCT") return CompileIsDistinctFrom(plan, tree, p, nodes, true, errorText);
    if (kind == L"AEXPR_OP_ANY" || kind == L"AEXPR_OP_ALL")
      return CompileQuantifiedComparison(plan, tree, p, nodes, kind == L"AEXPR_OP_ALL", errorText, depth + 1);
    // The remaining kinds, LIKE and ILIKE among them, are told apart by their operator text.
    return CompileComparison(plan, tree, p, nodes, errorText);
  } else if (tree.HasPath(W(path, L".NullTest"))) {
    return CompileNullTest(plan, tree, W(path, L".NullTest"), nodes, errorText);
  } else if (tree.HasPath(W(path, L".SubLink"))) {
    return CompileSubLink(plan, tree, W(path, L".SubLink"), nodes, errorText, depth + 1);
  }
  // A bare constant or a bare column as a condition ends here as well, since none of the branches
  // above takes it.
  return Fail(plan, tree, path, errorText,
              "不支持的表达式类型" + kPathSep + U8(path) + "，节点内容: " + NodeContent(tree, path));
}

bool CompileBoolExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                     std::string* errorText, int depth) {
  const zem::Text op = tree.GetTextByPath(W(path, L".boolop"), L"");
  const int32_t n = tree.CountAtPath(W(path, L".args"));
  // The path passed in is that of the BoolExpr itself, so arguments hang directly below it.
  auto arg = [&](int32_t i) { return std::wstring(path) + L".args[" + std::to_wstring(i) + L"]"; };
  if (op == L"NOT_EXPR") {
    // An argument that is missing compiles to nothing and still returns true; the count shows that
    // case, and NOT without a child is refused.
    const int32_t before = nodes.count();
    if (!CompileWhereExpr(plan, tree, arg(0), nodes, errorText, depth)) return false;
    if (nodes.count() == before)
      return Fail(plan, tree, arg(0), errorText, "NOT子表达式未生成编译节点" + kPathSep + U8(arg(0)));
    // Has to be read before AppendNew, which would make the NOT node itself the last one.
    const int32_t child = nodes.count() - 1;
    auto& node = nodes.AppendNew();
    node.kind = kNodeNot;
    node.children.Push(child);
    return true;
  }
  if (op != L"AND_EXPR" && op != L"OR_EXPR")
    return Fail(plan, tree, path, errorText, "BoolExpr操作类型不支持: " + U8(op) + kPathSep + U8(path));
  // Collects the root index of each argument. For a AND b on an empty array, a is node 0, b is
  // node 1 and the AND node becomes 2 with children 0 and 1.
  std::vector<int32_t> roots;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t before = nodes.count();
    if (!CompileWhereExpr(plan, tree, arg(i), nodes, errorText, depth)) return false;
    if (nodes.count() > before) roots.push_back(nodes.count() - 1);
  }
  // No argument gave a node, so there is no condition to append; the caller sees an unchanged
  // count.
  if (roots.empty()) return true;
  // Merging is valid for OR alone: a list node stands for "one of its items matches".
  if (op == L"OR_EXPR" && roots.size() >= 2) roots = MergeOrLeavesIntoLists(nodes, roots);
  // Filled in place: a copy would allocate the child list's pages twice.
  auto& node = nodes.AppendNew();
  node.kind = op == L"AND_EXPR" ? kNodeAnd : kNodeOr;
  for (int32_t r : roots) node.children.Push(r);
  return true;
}

// Gathers the text leaves of an OR that test the same column into one list node, so the column is
// one child instead of several. With nodes 0 to 7 and roots 3, 5, 7, where 3 and 7 share a column,
// the list becomes node 8 and the result is 8, 5. The order of roots may change, which OR permits.
// Merged leaves stay in the array, but the new parent does not refer to them.
std::vector<int32_t> MergeOrLeavesIntoLists(SqlNodeArray& nodes, const std::vector<int32_t>& roots) {
  auto mergeable = [&](int32_t i) {
    const rg_SQLBianYiBiaoDaShi* n = nodes.At(i);
    // Only plain column-against-constant leaves qualify: no second column and no function on
    // either side. Codes 9 to 14 stay out, as the list takes over just text, operator and mask,
    // and a regular expression needs its compiled code too.
    return n && n->kind == kNodeLeaf && n->valueClass == kClassText && n->rightColumnId == 0 && n->exprKind == 0 &&
           n->outerExprKind == 0 && !(n->op >= 9 && n->op <= 14);
  };
  std::vector<bool> consumed(roots.size(), false);
  std::vector<int32_t> out;
  for (size_t i = 0; i < roots.size(); ++i) {
    if (consumed[i] || !mergeable(roots[i])) continue;
    std::vector<size_t> members{i};
    const int32_t column = nodes[roots[i]].columnId;
    for (size_t j = i + 1; j < roots.size(); ++j)
      if (!consumed[j] && mergeable(roots[j]) && nodes[roots[j]].columnId == column) members.push_back(j);
    // A lone leaf gains nothing from a list; it stays unconsumed and is passed on by the last
    // loop.
    if (members.size() < 2) continue;
    rg_SQLBianYiBiaoDaShi list;
    list.kind = kNodeItemList;
    list.columnId = column;
    list.valueClass = kClassText;
    list.op = 0;
    list.bufferSlot = SqlColumnBufferSlot(column);
    // Three parallel lists, one entry per leaf. Each item keeps its own operator, so equality and
    // LIKE on one column can share a list.
    for (size_t m : members) {
      const auto& leaf = nodes[roots[m]];
      list.textList.push_back(leaf.textValue);
      list.itemOps.push_back(leaf.op);
      list.itemMasks.push_back(leaf.constFeatureMask);
      consumed[m] = true;
    }
    // Called after the lists are complete and before the node is appended, so the array receives
    // the finished node.
    BuildSqlItemSet(list);
    out.push_back(nodes.Append(list));
  }
  for (size_t i = 0; i < roots.size(); ++i)
    if (!consumed[i]) out.push_back(roots[i]);
  return out;
}

// ---------------------------------------------------------------- comparisons

namespace {

// Both sides non-NULL constants of one kind: folds into kind 5/6.
bool FoldConstantComparison(rg_HaXiBiao7& tree, const std::wstring& L, const std::wstring& R, int32_t op,
                            SqlNodeArray& nodes) {
  // Returning false means "not folded" and appends nothing; the caller then tries the other forms.
  if (!IsNonNullConstant(tree, L) || !IsNonNullConstant(tree, R)) return false;
  if (IsNumberConstant(tree, L) && IsNumberConstant(tree, R)) {
    if (op < 1 || op > 6) return false;
    // Both sides are compared as doubles, so 1 = 1.0 folds to true.
    const double a = std::strtod(SqlConstantText(tree, L).c_str(), nullptr);
    const double b = std::strtod(SqlConstantText(tree, R).c_str(), nullptr);
    bool v = false;
    switch (op) {
      case kOpEq: v = a == b; break;
      // Written as a negated equality, so it is the exact opposite of the kOpEq case.
      case kOpNe: v = !(a == b); break;
      case kOpLt: v = a < b; break;
      case kOpLe: v = a <= b; break;
      case kOpGt: v = a > b; break;
      case kOpGe: v = a >= b; break;
    }
    AppendBoolNode(nodes, v);
    return true;
  }
  auto isBool = [&](const std::wstring& p) { return tree.HasPath(p + L".A_Const.boolval") != 0; };
  auto isText = [&](const std::wstring& p) { return tree.HasPath(p + L".A_Const.sval") != 0; };
  if ((isBool(L) && isBool(R)) || (isText(L) && isText(R))) {
    // Texts and booleans fold for equality and inequality alone; their ordering is left to the
    // caller. The comparison is by bytes, hence 'a' = 'A' folds to false.
    if (op != kOpEq && op != kOpNe) return false;
    const bool equal = SqlConstantText(tree, L) == SqlConstantText(tree, R);
    AppendBoolNode(nodes, op == kOpEq ? equal : !equal);
    return true;
  }
  return false;
}

}  // namespace

bool PrepareRegexPattern(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                         rg_SQLBianYiBiaoDaShi& leaf, std::string* errorText) {
  // Convenience form for a comparison node whose pattern stands on the right; the form below takes
  // the path of the constant itself.
  return PrepareRegexPatternAt(plan, tree, W(path, L".rexpr"), leaf, errorText);
}

bool PrepareRegexPatternAt(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view constant,
                           rg_SQLBianYiBiaoDaShi& leaf, std::string* errorText) {
  const std::wstring R(constant);
  const std::string pattern = SqlConstantText(tree, R);
  // PCRE2 would accept an empty pattern and match everything, so it is refused explicitly.
  if (pattern.empty()) return Fail(plan, tree, R, errorText, "正则模式为空" + kPathSep + U8(R));
  // Pattern and subject are handled as UTF-8. The second flag lets PCRE2 search subjects that
  // contain invalid sequences instead of failing on them.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (leaf.op == kOpRegexNoCase || leaf.op == kOpNotRegexNoCase) options |= PCRE2_CASELESS;
  int err = 0;
  PCRE2_SIZE offset = 0;
  // The length is passed explicitly, so the pattern does not rely on a terminating zero.
  pcre2_code_8* code = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.data()), pattern.size(), options, &err,
                                       &offset, nullptr);
  if (!code) return Fail(plan, tree, R, errorText, "正则表达式创建失败: " + pattern + kPathSep + U8(R));
  // The interpreter serves when JIT is unavailable.
  if (gRegexJit.load()) pcre2_jit_compile_8(code, PCRE2_JIT_COMPLETE);
  // Overwrites any text stored earlier, such as a constant folded for LOWER, with the pattern
  // exactly as written.
  leaf.textValue = pattern;
  // From here the leaf holds the compiled code, before the last step that can fail.
  leaf.regexCode = MakeSqlRegexCode(code);
  leaf.regexTexts.Build(pattern.data(), int32_t(pattern.size()), options);
  // PCRE2 match data may not be used by two threads at once, so blocks are made for the number of
  // worker slots. A failure here refuses the expression like a bad pattern.
  if (!leaf.MakeMatchBlocks(SqlRegexWorkerSlots()))
    return Fail(plan, tree, R, errorText, "正则表达式创建失败: " + pattern + kPathSep + U8(R));
  return true;
}

// Tries the forms from the special to the general: two constants, constant against column, column
// against column, function or CASE or CAST, DATE_TRUNC on both sides, then column against constant
// or time. The order matters, because the last part reports an error for whatever the earlier ones
// passed over. On success one condition root is the last node. errorText should be empty on entry,
// since a text in it is read as a refusal.
bool CompileComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                       std::string* errorText) {
  const std::wstring L = W(path, L".lexpr"), R = W(path, L".rexpr");
  const std::string opText = U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L""));
  const int32_t op = SqlOperatorCode(opText);
  if (op == 0) return Fail(plan, tree, path, errorText, "不支持的操作符: '" + opText + "'" + kPathSep + U8(path));
  if (FoldConstantComparison(tree, L, R, op, nodes)) return true;

  // Constant on the left, column on the right.
  if (IsNonNullConstant(tree, L)) {
    // For a right side that is no column the name is not a known one, c is 0 and the later forms
    // get their turn.
    const std::string name = ResolveColumnRef(plan, tree, R + L".ColumnRef", R, errorText);
    const int32_t c = SqlColumnIdByName(name);
    const int32_t mirrored = MirrorSqlOperator(op);
    // The column is passed twice to ask only whether it takes this operator. 100 < Size is stored
    // as Size > 100, so evaluation sees the column on the left. Pattern operators fail this test,
    // as their sides cannot be swapped.
    if (c != 0 && ColumnPairOperatorAllowed(c, c, mirrored)) {
      rg_SQLBianYiBiaoDaShi leaf;
      leaf.kind = kNodeLeaf;
      leaf.columnId = c;
      leaf.valueClass = SqlColumnValueClass(c);
      leaf.op = mirrored;
      StoreComparisonConstant(tree, L, c, leaf);
      nodes.Append(leaf);
      return true;
    }
    // ResolveColumnRef reports a refusal through the text. An empty text just means that this form
    // did not apply.
    if (errorText && !errorText->empty()) return false;
  }

  // Column against column.
  if (tree.HasPath(L + L".ColumnRef") && tree.HasPath(R + L".ColumnRef")) {
    const std::string a = ResolveColumnRef(plan, tree, L + L".ColumnRef", path, errorText);
    if (errorText && !errorText->empty()) return false;
    const std::string b = ResolveColumnRef(plan, tree, R + L".ColumnRef", path, errorText);
    if (errorText && !errorText->empty()) return false;
    if (!a.empty() && !b.empty()) {
      const int32_t ca = SqlColumnIdByName(a), cb = SqlColumnIdByName(b);
      // Compares the resolved names, so the same column on both sides is recognised however it was
      // written.
      if (a != b) {
        if (ColumnPairOperatorAllowed(ca, cb, op)) {
          rg_SQLBianYiBiaoDaShi leaf;
          leaf.kind = kNodeLeaf;
          leaf.columnId = ca;
          leaf.valueClass = SqlColumnValueClass(ca);
          leaf.rightColumnId = cb;
          leaf.op = op;
          nodes.Append(leaf);
          return true;
        }
      } else if (ca != 0) {
        // x = x, x <= x and x >= x hold for each value that is not NULL, so they become a NULL
        // test and no values need comparing.
        if (op == kOpEq || op == kOpLe || op == kOpGe) {
          rg_SQLBianYiBiaoDaShi leaf;
          leaf.kind = kNodeLeaf;
          leaf.columnId = ca;
          leaf.valueClass = SqlColumnValueClass(ca);
          leaf.op = kOpIsNotNull;
          nodes.Append(leaf);
          return true;
        }
        // A value cannot differ from itself, and with NULL the comparison is not true either, so
        // the condition is constant false.
        if (op == kOpNe || op == kOpLt || op == kOpGt) {
          AppendBoolNode(nodes, false);
          return true;
        }
      }
    }
  }

  // A function, CASE or CAST side; then DATE_TRUNC on both sides.
  const int handled = CompileExpressionComparison(plan, tree, path, nodes, errorText);
  if (handled > 0) return true;
  if (handled < 0) return false;
  if (op == kOpEq && CompileDateTruncEquality(plan, tree, path, nodes)) return true;

  // The left side must be a column.
  const std::string name = ResolveColumnRef(plan, tree, L + L".ColumnRef", path, errorText);
  // A message set by ResolveColumnRef, such as one about a qualifier, is more exact than the
  // general one here and is kept.
  if (name.empty()) {
    if (errorText && errorText->empty())
      Fail(plan, tree, path, errorText, "比较表达式左值不是列引用" + kPathSep + U8(path));
    return false;
  }
  const int32_t column = SqlColumnIdByName(name);
  if (column == 0) return Fail(plan, tree, path, errorText, "未知列: " + name + kPathSep + U8(path));
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  leaf.op = op;
  if (LikeFamily(op)) {
    // The parser turns LIKE ... ESCAPE into a function call on the right side, so this is tested
    // before the check for a constant.
    if (IsLikeEscapeCall(tree, R)) {
      if (!IsLikeEscapeValid(tree, R)) return Fail(plan, tree, R, errorText, "LIKE ESCAPE函数无效" + kPathSep + U8(R));
      leaf.textValue = LikeEscapePattern(tree, R);
      // The mask is made from the final pattern text. The true argument marks that text as a LIKE
      // pattern; equality constants do not go through this line.
      leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
      nodes.Append(leaf);
      return true;
    }
    if (!IsNonNullConstant(tree, R)) return Fail(plan, tree, R, errorText, "LIKE右侧必须是常量文本" + kPathSep + U8(R));
  } else if (!IsNonNullConstant(tree, R)) {
    if (!IsTimeExpression(plan, tree, R))
      return Fail(plan, tree, R, errorText, "比较表达式右侧既不是常量也不是时间表达式" + kPathSep + U8(R));
    if (RegexFamily(op)) return PrepareRegexPattern(plan, tree, path, leaf, errorText);  // "正则模式为空"
    // Time values are seconds and have meaning only against the three time columns.
    if (column != kColModTime && column != kColCreateTime && column != kColAccessTime)
      return Fail(plan, tree, R, errorText, "时间值表达式只能用于时间列，当前列: " + name + kPathSep + U8(R));
    // The expression is reduced to one number at compile time, so all rows are compared with the
    // same instant.
    leaf.intValue = TimeExpressionValue(plan, tree, R);
    nodes.Append(leaf);
    return true;
  }
  // Regular expressions bypass StoreComparisonConstant: their text, code and match blocks come
  // from the pattern step, and a refused pattern appends no leaf.
  if (RegexFamily(op)) {
    if (!PrepareRegexPattern(plan, tree, path, leaf, errorText)) return false;
    nodes.Append(leaf);
    return true;
  }
  StoreComparisonConstant(tree, R, column, leaf);
  // Must follow the storing of the constant, since the mask is computed from textValue.
  if (LikeFamily(op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  nodes.Append(leaf);
  return true;
}

// Takes columns alone as the target; functions and other expressions are refused. The message is
// set here only if ResolveColumnRef left none.
bool CompileNullTest(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                     std::string* errorText) {
  const zem::Text type = tree.GetTextByPath(W(path, L".nulltesttype"), L"");
  const std::string name = ResolveColumnRef(plan, tree, W(path, L".arg.ColumnRef"), path, errorText);
  if (name.empty()) {
    if (errorText && errorText->empty())
      Fail(plan, tree, path, errorText, "IS NULL 测试目标不是列引用" + kPathSep + U8(path));
    return false;
  }
  const int32_t column = SqlColumnIdByName(name);
  if (column == 0) return Fail(plan, tree, path, errorText, "IS NULL 测试未知列: " + name + kPathSep + U8(path));
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  // Each type other than IS_NULL is taken as IS NOT NULL.
  leaf.op = type == L"IS_NULL" ? kOpIsNull : kOpIsNotNull;
  nodes.Append(leaf);
  return true;
}

int CompileWhereClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string* errorText) {
  // A statement without WHERE leaves whereNodes as they were and returns 1.
  return CompileWhereExpr(plan, tree, path, plan.whereNodes, errorText) ? 1 : 0;
}

// ---------------------------------------------------------------- function, CASE and CAST operands

namespace {

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}
// ASCII letters only, like Lower: a letter outside that range keeps its case.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}

// The known column of a ColumnRef; 0 (and maybe a qualifier message).
int32_t ColumnAt(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& cref, std::wstring_view errorPath,
                 std::string* errorText) {
  // The result 0 has two meanings, no known column or a refused qualifier. Callers tell them apart
  // by looking at errorText.
  return SqlColumnIdByName(ResolveColumnRef(plan, tree, cref, errorPath, errorText));
}

// Last name element of a ColumnRef, no qualifier check.
std::string LastField(rg_HaXiBiao7& tree, const std::wstring& cref) {
  const int32_t m = tree.CountAtPath(cref + L".fields");
  if (m < 1) return {};
  return U8(tree.GetTextByPath(cref + L".fields[" + std::to_wstring(m - 1) + L"].String.sval", L""));
}

// Reads an integer literal directly. For 0 or an absent integer it goes through the constant's
// text, so LENGTH(FName) = '5' gives 5 as well.
int64_t LengthConstant(rg_HaXiBiao7& tree, const std::wstring& constant) {
  const int64_t v = tree.GetIntByPath(constant + L".A_Const.ival.ival", 0);
  return v != 0 ? v : SqlIntegerOfText(SqlConstantText(tree, constant));
}

// Brings the constant to the case the function produces, so LOWER(FName) = 'ABC' is compared with
// 'abc'. The mask is computed anew because the old one described the text before folding.
void FoldCase(rg_SQLBianYiBiaoDaShi& leaf, int32_t code) {
  leaf.textValue = code == kFnLower ? Lower(leaf.textValue) : Upper(leaf.textValue);
  leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, LikeFamily(leaf.op)));
}

// LIKE and regex codes: their two sides do not swap, so a constant on the
// left is no such comparison (as for a plain column).
bool PatternOperator(int32_t op) { return LikeFamily(op) || RegexFamily(op); }

// Appends the leaf, compiling its pattern first for regular-expression codes.
int Finish(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& constant, rg_SQLBianYiBiaoDaShi& leaf,
           SqlNodeArray& nodes, std::string* errorText) {
  // The pattern is compiled before the append, so a bad one returns -1 and leaves no half-built
  // leaf in the array.
  if (RegexFamily(leaf.op) && !PrepareRegexPatternAt(plan, tree, constant, leaf, errorText)) return -1;
  nodes.Append(leaf);
  return 1;
}

// reversed means the constant is on the left and the function on the right. The code then goes
// into outerExprKind and the operator is mirrored: 3 < LENGTH(FName) becomes LENGTH(FName) > 3.
// Returning 0 appends nothing and sets no message, so the caller can go on.
int FunctionComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                       std::string* errorText, bool reversed) {
  const std::wstring f = W(path, reversed ? L".rexpr.FuncCall" : L".lexpr.FuncCall");
  const std::wstring constant = W(path, reversed ? L".lexpr" : L".rexpr");
  const int32_t op = SqlOperatorCode(U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L"")));
  if (reversed && PatternOperator(op)) return 0;
  const int32_t code = SqlFunctionCode(U8(tree.GetTextByPath(f + L".funcname[0].String.sval", L"")));
  if (code == 0) return 0;
  const int32_t n = tree.CountAtPath(f + L".args");
  // Checks the argument count per function. With the constant on the left just the one-argument
  // shape is taken, which is why the substring and second-argument steps below are skipped for
  // reversed.
  const bool shape = reversed ? n == 1
                              : code == kFnCoalesce ? n >= 2
                              : code == kFnNullIf   ? n == 2
                              : code == kFnSubstring ? (n == 2 || n == 3)
                                                     : n == 1;
  if (!shape) return 0;
  const int32_t column = ColumnAt(plan, tree, f + L".args[0].ColumnRef", path, errorText);
  // A refused qualifier ends the attempt with -1, so that its message is not replaced by a more
  // general one.
  if (errorText && !errorText->empty()) return -1;
  if (column == 0 || !IsNonNullConstant(tree, constant)) return 0;
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  leaf.bufferSlot = SqlColumnBufferSlot(column);
  (reversed ? leaf.outerExprKind : leaf.exprKind) = code;
  leaf.op = reversed ? MirrorSqlOperator(op) : op;
  // A length is a number whatever the class of the column, so the constant goes into intValue and
  // the text rules below are skipped.
  if (code == kFnLength || code == kFnOctetLength) {
    leaf.intValue = LengthConstant(tree, constant);
    return Finish(plan, tree, constant, leaf, nodes, errorText);
  }
  // The function yields text: an integer column's constant is stored by the
  // text rule, or LOWER(Size) = '1' could never hold.
  StoreComparisonConstant(tree, constant, SqlColumnIsInteger(column) ? int32_t(kColFName) : column, leaf);
  // Has to follow the storing of the constant, since it rewrites textValue.
  if (code == kFnLower || code == kFnUpper) FoldCase(leaf, code);
  if (!reversed && code == kFnSubstring) {
    const int64_t start = tree.GetIntByPath(f + L".args[1].A_Const.ival.ival", 0);
    // SQL counts characters from 1 and the leaf from 0: start 3 is stored as 2. Zero and negative
    // starts are stored as written.
    leaf.intValue = start > 0 ? start - 1 : start;
    // Without a third argument substrLength keeps its default, so an omitted length stays distinct
    // from a given one only through that default.
    if (n == 3) leaf.substrLength = tree.GetIntByPath(f + L".args[2].A_Const.ival.ival", 0);
  }
  if (!reversed && (code == kFnCoalesce || code == kFnNullIf)) {
    const std::string second = LastField(tree, f + L".args[1].ColumnRef");
    // The second argument is either a column or a constant. An empty last field means it is no
    // column reference, and its constant text is kept instead.
    if (second.empty()) leaf.argText = SqlConstantText(tree, f + L".args[1]");
    else leaf.argColumnId = SqlColumnIdByName(second);
  }
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

// Compiles the WHEN condition into the same array first and then a leaf that points to it. For
// CASE WHEN Size > 1 THEN 'a' ELSE 'b' END = 'a' on an empty array, node 0 is the condition and
// node 1 the leaf with conditionNode 0.
int CaseComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                   std::string* errorText, bool reversed) {
  const std::wstring c = W(path, reversed ? L".rexpr.CaseExpr" : L".lexpr.CaseExpr");
  const std::wstring constant = W(path, reversed ? L".lexpr" : L".rexpr");
  const int32_t op = SqlOperatorCode(U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L"")));
  if (reversed && PatternOperator(op)) return 0;
  // Exactly one WHEN is supported, since the leaf has room for a single condition with one THEN
  // and one ELSE text.
  if (tree.CountAtPath(c + L".args") != 1 || !IsNonNullConstant(tree, constant)) return 0;
  std::string dropped;
  // The message of a failed condition goes into a local text. Returning 0 hands the comparison
  // back, and the caller reports in its own words.
  if (!CompileWhereExpr(plan, tree, c + L".args[0].CaseWhen.expr", nodes, &dropped)) return 0;
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  (reversed ? leaf.outerExprKind : leaf.exprKind) = kFnCase;
  // Taken before the leaf is appended, while the last node is still the root of the condition.
  leaf.conditionNode = nodes.count() - 1;
  leaf.op = reversed ? MirrorSqlOperator(op) : op;
  leaf.thenText = SqlConstantText(tree, c + L".args[0].CaseWhen.result");
  // Without ELSE the field keeps its default value.
  if (tree.HasPath(c + L".defresult")) leaf.elseText = SqlConstantText(tree, c + L".defresult");
  StoreComparisonConstant(tree, constant, kColFName, leaf);  // compared as text
  // LIKE needs the mask of the pattern, computed after the constant is in place.
  if (LikeFamily(leaf.op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

// Handles CAST(column AS type) against a constant. castTarget names a column whose rules the
// converted value follows, not a type code: kColSize stands for integers and kColFName for text.
int CastComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                   std::string* errorText, bool reversed) {
  const std::wstring t = W(path, reversed ? L".rexpr.TypeCast" : L".lexpr.TypeCast");
  const std::wstring constant = W(path, reversed ? L".lexpr" : L".rexpr");
  const int32_t op = SqlOperatorCode(U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L"")));
  if (reversed && PatternOperator(op)) return 0;
  const int32_t column = ColumnAt(plan, tree, t + L".arg.ColumnRef", path, errorText);
  if (errorText && !errorText->empty()) return -1;
  if (column == 0) return 0;
  const int32_t k = tree.CountAtPath(t + L".typeName.names");
  // The last name element is the type; the parser may write INT as pg_catalog.int4. This is also
  // why internal names such as int4 and bpchar are in the lists below.
  const std::string type =
      k < 1 ? std::string()
            : Lower(U8(tree.GetTextByPath(t + L".typeName.names[" + std::to_wstring(k - 1) + L"].String.sval", L"")));
  int32_t target;
  if (type == "int4" || type == "int8" || type == "int" || type == "integer" || type == "bigint") target = kColSize;
  else if (type == "text" || type == "varchar" || type == "char" || type == "bpchar") target = kColFName;
  else return 0;
  if (!IsNonNullConstant(tree, constant)) return 0;
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  leaf.bufferSlot = SqlColumnBufferSlot(column);
  (reversed ? leaf.outerExprKind : leaf.exprKind) = kFnCast;
  leaf.castTarget = target;
  leaf.op = reversed ? MirrorSqlOperator(op) : op;
  // The constant is stored by the rule of the target type, not of the column: for CAST(Size AS
  // text) = '10' it is kept as text.
  StoreComparisonConstant(tree, constant, target, leaf);
  if (LikeFamily(leaf.op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

}  // namespace

// Names are matched without regard to letter case, with len and substr as second spellings.
// Callers treat the result for an unknown name as 0.
int32_t SqlFunctionCode(std::string_view name) {
  const std::string n = Lower(std::string(name));
  if (n == "lower") return kFnLower;
  if (n == "upper") return kFnUpper;
  if (n == "length" || n == "len") return kFnLength;
  if (n == "substring" || n == "substr") return kFnSubstring;
  if (n == "coalesce") return kFnCoalesce;
  if (n == "nullif") return kFnNullIf;
  if (n == "md5") return kFnMd5;
  if (n == "octet_length") return kFnOctetLength;
  if (n == "date_trunc") return kFnDateTrunc;
  return kFnNone;
}

int CompileExpressionComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                                SqlNodeArray& nodes, std::string* errorText) {
  auto side = [&](const wchar_t* s) { return tree.HasPath(W(path, s)) != 0; };
  // Only the first form found is tried, in the order CAST, CASE, function, and left before right
  // within each. When it returns 0, the remaining sides are not tried; the caller moves on to its
  // own later forms.
  if (side(L".lexpr.TypeCast")) return CastComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.TypeCast")) return CastComparison(plan, tree, path, nodes, errorText, true);
  if (side(L".lexpr.CaseExpr")) return CaseComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.CaseExpr")) return CaseComparison(plan, tree, path, nodes, errorText, true);
  if (side(L".lexpr.FuncCall")) return FunctionComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.FuncCall")) return FunctionComparison(plan, tree, path, nodes, errorText, true);
  return 0;
}

// Rewrites DATE_TRUNC('day', CreateTime) = DATE_TRUNC('day', NOW()) as start <= CreateTime AND
// CreateTime < end. The column is then compared directly with two numbers, and no row needs
// truncating. Returns false without a message or a new node when the form does not fit.
bool CompileDateTruncEquality(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                              SqlNodeArray& nodes) {
  const std::wstring lf = W(path, L".lexpr.FuncCall"), rf = W(path, L".rexpr.FuncCall");
  for (const std::wstring* f : {&lf, &rf}) {
    if (!tree.HasPath(*f) || Lower(U8(tree.GetTextByPath(*f + L".funcname[0].String.sval", L""))) != "date_trunc" ||
        tree.CountAtPath(*f + L".args") != 2)
      return false;
  }
  const std::string unit = Lower(SqlConstantText(tree, lf + L".args[0]"));
  // Units are compared as texts, so 'day' against 'days' does not count as the same unit.
  if (unit != Lower(SqlConstantText(tree, rf + L".args[0]"))) return false;
  std::wstring columnRef, value;
  // The column may stand on either side; the argument of the other call is then the time value.
  // The left is looked at first.
  if (tree.HasPath(lf + L".args[1].ColumnRef")) {
    columnRef = lf + L".args[1].ColumnRef";
    value = rf + L".args[1]";
  } else if (tree.HasPath(rf + L".args[1].ColumnRef")) {
    columnRef = rf + L".args[1].ColumnRef";
    value = lf + L".args[1]";
  } else {
    return false;
  }
  if (!IsTimeExpression(plan, tree, value)) return false;
  const int32_t column = SqlColumnIdByName(LastField(tree, columnRef));
  if (column != kColModTime && column != kColCreateTime && column != kColAccessTime) return false;
  const int32_t code = DateTruncUnitCode(unit);
  // Hours and unknown units are not rewritten; the caller goes on with its later steps.
  if (code == kTruncHour || code == kTruncNone) return false;
  const int64_t start = TruncateTime(TimeExpressionValue(plan, tree, value), code);
  // Broken down again so that the end is found by the calendar: months and years differ in length,
  // and December runs over into January of the next year. For a month starting 2024-12-01 the end
  // is 2025-01-01.
  const SqlLocalDate d = SqlLocalDateOf(start);
  int64_t end;
  if (code == kTruncDay) end = SqlLocalTimeToFileTime40(d.year, d.month, d.day, 0, 0, 0) + 86400;
  else if (code == kTruncWeek) end = SqlLocalTimeToFileTime40(d.year, d.month, d.day, 0, 0, 0) + 7 * 86400;
  else if (code == kTruncMonth)
    end = d.month == 12 ? SqlLocalTimeToFileTime40(d.year + 1, 1, 1, 0, 0, 0)
                        : SqlLocalTimeToFileTime40(d.year, d.month + 1, 1, 0, 0, 0);
  else end = SqlLocalTimeToFileTime40(d.year + 1, 1, 1, 0, 0, 0);
  rg_SQLBianYiBiaoDaShi a, b, both;
  a.kind = b.kind = kNodeLeaf;
  a.columnId = b.columnId = column;
  a.valueClass = b.valueClass = SqlColumnValueClass(column);
  a.op = kOpGe;
  a.intValue = start;
  // The end is exclusive, so its first second belongs to the next period alone and adjoining
  // periods do not overlap.
  b.op = kOpLt;
  b.intValue = end;
  both.kind = kNodeAnd;
  // Both leaves are appended before their parent, which keeps the AND node last, where callers
  // look for the root.
  both.children.Push(nodes.Append(a));
  both.children.Push(nodes.Append(b));
  nodes.Append(both);
  return true;
}

// Fills a node for a function in the output list: no constant and no operator. path is the
// FuncCall itself. False comes without a message except for DATE_TRUNC, and node may be partly
// filled by then, so a caller must not use it after false.
bool BuildFunctionOperand(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, int32_t code,
                          rg_SQLBianYiBiaoDaShi& node) {
  if (code == kFnDateTrunc) return CompileDateTruncColumn(plan, tree, path, node);
  const int32_t column = SqlColumnIdByName(LastField(tree, W(path, L".args[0].ColumnRef")));
  if (column == 0) return false;
  const int32_t n = tree.CountAtPath(W(path, L".args"));
  node.kind = kNodeLeaf;
  node.columnId = column;
  node.valueClass = SqlColumnValueClass(column);
  node.exprKind = code;
  node.op = 0;
  if (code == kFnLength || code == kFnOctetLength) node.intValue = 0;
  if (code == kFnSubstring) {
    if (n != 2 && n != 3) return false;
    const int64_t start = tree.GetIntByPath(W(path, L".args[1].A_Const.ival.ival"), 0);
    // The same shift to a zero-based start as in FunctionComparison; the two must agree, as both
    // fill the same fields.
    node.intValue = start > 0 ? start - 1 : start;
    if (n == 3) node.substrLength = tree.GetIntByPath(W(path, L".args[2].A_Const.ival.ival"), 0);
  }
  if (code == kFnCoalesce || code == kFnNullIf) {
    if (n < 2) return false;
    const std::string second = LastField(tree, W(path, L".args[1].ColumnRef"));
    // A constant second argument goes into textValue here, while a comparison leaf keeps it in
    // argText because textValue holds the compared constant there.
    if (second.empty()) node.textValue = SqlConstantText(tree, W(path, L".args[1]"));
    else node.argColumnId = SqlColumnIdByName(second);
  }
  return true;
}

// Counterpart of CaseComparison for the output list: it fills node and leaves the appending to the
// caller. False sets no message.
bool BuildCaseOperand(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                      rg_SQLBianYiBiaoDaShi& node) {
  if (tree.CountAtPath(W(path, L".args")) != 1) return false;
  std::string dropped;
  // The condition goes into plan.whereNodes, so conditionNode is an index into that array. After
  // this call the last node there is the root of the CASE condition, no longer that of the WHERE
  // clause.
  if (!CompileWhereExpr(plan, tree, W(path, L".args[0].CaseWhen.expr"), plan.whereNodes, &dropped)) return false;
  node.kind = kNodeLeaf;
  node.exprKind = kFnCase;
  node.conditionNode = plan.whereNodes.count() - 1;
  node.op = 0;
  node.thenText = SqlConstantText(tree, W(path, L".args[0].CaseWhen.result"));
  if (tree.HasPath(W(path, L".defresult"))) node.elseText = SqlConstantText(tree, W(path, L".defresult"));
  return true;
}

}  // namespace rg_Zemlok_SQL

// WHERE compiler. Refusals go through ReportCompileError with the node path
// in the message; the driver adds "WHERE表达式编译失败: ".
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
#include "engine/sql/conditions/sql_functions.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/conditions/sql_where_lists.h"
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

const std::string kPathSep = "，节点路径: ";

std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }
std::wstring W(std::wstring_view a, const wchar_t* b) { return std::wstring(a) + b; }

bool Fail(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view positionPath, std::string* errorText,
          const std::string& message) {
  ReportCompileError(plan, tree, positionPath, errorText, message);
  return false;
}

bool LikeFamily(int32_t op) { return op == kOpLike || op == kOpNotLike || op == kOpILike || op == kOpNotILike; }
bool RegexFamily(int32_t op) { return op >= kOpRegex && op <= kOpNotRegexNoCase; }

// Compact JSON of the object at path, "" when it is no object.
std::string NodeContent(rg_HaXiBiao7& tree, std::wstring_view path) {
  zem::JsonNode* n = tree.Members() ? zem::JsonNode::FindByPath(tree.Members(), path) : nullptr;
  if (!n || zem::JsonNode::Kind(n) != zem::kJsonObject) return {};
  rg_HaXiBiao7 view = rg_HaXiBiao7::MakeView(zem::JsonNode::ObjectOf(n), 0);
  const zem::Text text = view.ToText(0);
  if (text.size() > 300) return U8(text.substr(0, 300)) + "...(内容过长已截断)";
  return U8(text);
}

}  // namespace

namespace {
std::atomic<bool> gRegexJit{true};
}  // namespace

void SetSqlRegexJitEnabled(bool enabled) { gRegexJit.store(enabled); }

int32_t SqlRegexWorkerSlots() {
  // Every slot a worker may hold: oneTBB's own processor count sizes the
  // automatic engine arena and may exceed the one the C library reports.
  const int32_t processors = int32_t(std::thread::hardware_concurrency());
  return std::max({processors, int32_t(tbb::info::default_concurrency()),
                   int32_t(tbb::this_task_arena::max_concurrency()), 1});
}

void AppendBoolNode(SqlNodeArray& nodes, bool value) { nodes.AppendNew().kind = value ? kNodeTrue : kNodeFalse; }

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

int32_t MirrorSqlOperator(int32_t op) {
  switch (op) {
    case kOpLt: return kOpGt;
    case kOpGt: return kOpLt;
    case kOpLe: return kOpGe;
    case kOpGe: return kOpLe;
    default: return op;
  }
}

bool ColumnPairOperatorAllowed(int32_t a, int32_t b, int32_t op) {
  if (op < 1 || op > 6 || a == 0 || b == 0) return false;
  if (a == kColIsDir) return b == kColIsDir && (op == kOpEq || op == kOpNe);
  if (b == kColIsDir) return false;
  return SqlColumnValueClass(a) == SqlColumnValueClass(b);
}

std::string ResolveColumnRef(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view cref,
                             std::wstring_view errorPath, std::string* errorText) {
  const int32_t n = tree.CountAtPath(W(cref, L".fields"));
  if (n < 1) return {};
  const std::string name =
      U8(tree.GetTextByPath(std::wstring(cref) + L".fields[" + std::to_wstring(n - 1) + L"].String.sval", L""));
  if (n > 1) {
    const std::string qualifier = U8(tree.GetTextByPath(W(cref, L".fields[0].String.sval"), L""));
    bool isAlltable = qualifier.size() == 8;
    for (size_t i = 0; isAlltable && i < 8; ++i) {
      char c = qualifier[i];
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
      isAlltable = c == "alltable"[i];
    }
    if (!isAlltable) {
      Fail(plan, tree, errorPath, errorText,
           "未知表限定名 '" + qualifier + "." + name +
               "': 引擎只支持单表 alltable, 不支持表别名(如 FROM alltable t 后用 t.col)");
      return {};
    }
  }
  return name;
}

// ---------------------------------------------------------------- dispatch

bool CompileWhereExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                      std::string* errorText, int depth) {
  if (!tree.HasPath(path)) return true;
  if (depth > kMaxWhereDepth)
    return Fail(plan, tree, path, errorText, "表达式嵌套过深(超过 200 层)" + kPathSep + U8(path));
  if (tree.HasPath(W(path, L".BoolExpr"))) return CompileBoolExpr(plan, tree, W(path, L".BoolExpr"), nodes, errorText, depth + 1);
  if (tree.HasPath(W(path, L".A_Expr"))) {
    const std::wstring p = W(path, L".A_Expr");
    const zem::Text kind = tree.GetTextByPath(W(p, L".kind"), L"AEXPR_OP");
    if (kind == L"AEXPR_SIMILAR") return Fail(plan, tree, path, errorText, "不支持 SIMILAR TO 运算" + kPathSep + U8(path));
    if (kind == L"AEXPR_IN") return CompileInList(plan, tree, p, nodes, errorText);
    if (kind == L"AEXPR_BETWEEN") return CompileBetween(plan, tree, p, nodes, false, false, errorText);
    if (kind == L"AEXPR_NOT_BETWEEN") return CompileBetween(plan, tree, p, nodes, true, false, errorText);
    if (kind == L"AEXPR_BETWEEN_SYM") return CompileBetween(plan, tree, p, nodes, false, true, errorText);
    if (kind == L"AEXPR_NOT_BETWEEN_SYM") return CompileBetween(plan, tree, p, nodes, true, true, errorText);
    if (kind == L"AEXPR_DISTINCT") return CompileIsDistinctFrom(plan, tree, p, nodes, false, errorText);
    if (kind == L"AEXPR_NOT_DISTINCT") return CompileIsDistinctFrom(plan, tree, p, nodes, true, errorText);
    if (kind == L"AEXPR_OP_ANY" || kind == L"AEXPR_OP_ALL")
      return CompileQuantifiedComparison(plan, tree, p, nodes, kind == L"AEXPR_OP_ALL", errorText, depth + 1);
    return CompileComparison(plan, tree, p, nodes, errorText);
  } else if (tree.HasPath(W(path, L".NullTest"))) {
    return CompileNullTest(plan, tree, W(path, L".NullTest"), nodes, errorText);
  } else if (tree.HasPath(W(path, L".SubLink"))) {
    return CompileSubLink(plan, tree, W(path, L".SubLink"), nodes, errorText, depth + 1);
  }
  return Fail(plan, tree, path, errorText,
              "不支持的表达式类型" + kPathSep + U8(path) + "，节点内容: " + NodeContent(tree, path));
}

bool CompileBoolExpr(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                     std::string* errorText, int depth) {
  const zem::Text op = tree.GetTextByPath(W(path, L".boolop"), L"");
  const int32_t n = tree.CountAtPath(W(path, L".args"));
  auto arg = [&](int32_t i) { return std::wstring(path) + L".args[" + std::to_wstring(i) + L"]"; };
  if (op == L"NOT_EXPR") {
    const int32_t before = nodes.count();
    if (!CompileWhereExpr(plan, tree, arg(0), nodes, errorText, depth)) return false;
    if (nodes.count() == before)
      return Fail(plan, tree, arg(0), errorText, "NOT子表达式未生成编译节点" + kPathSep + U8(arg(0)));
    const int32_t child = nodes.count() - 1;
    auto& node = nodes.AppendNew();
    node.kind = kNodeNot;
    node.children.Push(child);
    return true;
  }
  if (op != L"AND_EXPR" && op != L"OR_EXPR")
    return Fail(plan, tree, path, errorText, "BoolExpr操作类型不支持: " + U8(op) + kPathSep + U8(path));
  std::vector<int32_t> roots;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t before = nodes.count();
    if (!CompileWhereExpr(plan, tree, arg(i), nodes, errorText, depth)) return false;
    if (nodes.count() > before) roots.push_back(nodes.count() - 1);
  }
  if (roots.empty()) return true;
  if (op == L"OR_EXPR" && roots.size() >= 2) roots = MergeOrLeavesIntoLists(nodes, roots);
  // Filled in place: a copy would allocate the child list's pages twice.
  auto& node = nodes.AppendNew();
  node.kind = op == L"AND_EXPR" ? kNodeAnd : kNodeOr;
  for (int32_t r : roots) node.children.Push(r);
  return true;
}

std::vector<int32_t> MergeOrLeavesIntoLists(SqlNodeArray& nodes, const std::vector<int32_t>& roots) {
  auto mergeable = [&](int32_t i) {
    const rg_SQLBianYiBiaoDaShi* n = nodes.At(i);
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
    if (members.size() < 2) continue;
    rg_SQLBianYiBiaoDaShi list;
    list.kind = kNodeItemList;
    list.columnId = column;
    list.valueClass = kClassText;
    list.op = 0;
    list.bufferSlot = SqlColumnBufferSlot(column);
    for (size_t m : members) {
      const auto& leaf = nodes[roots[m]];
      list.textList.push_back(leaf.textValue);
      list.itemOps.push_back(leaf.op);
      list.itemMasks.push_back(leaf.constFeatureMask);
      consumed[m] = true;
    }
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
  if (!IsNonNullConstant(tree, L) || !IsNonNullConstant(tree, R)) return false;
  if (IsNumberConstant(tree, L) && IsNumberConstant(tree, R)) {
    if (op < 1 || op > 6) return false;
    const double a = std::strtod(SqlConstantText(tree, L).c_str(), nullptr);
    const double b = std::strtod(SqlConstantText(tree, R).c_str(), nullptr);
    bool v = false;
    switch (op) {
      case kOpEq: v = a == b; break;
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
  return PrepareRegexPatternAt(plan, tree, W(path, L".rexpr"), leaf, errorText);
}

bool PrepareRegexPatternAt(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view constant,
                           rg_SQLBianYiBiaoDaShi& leaf, std::string* errorText) {
  const std::wstring R(constant);
  const std::string pattern = SqlConstantText(tree, R);
  if (pattern.empty()) return Fail(plan, tree, R, errorText, "正则模式为空" + kPathSep + U8(R));
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (leaf.op == kOpRegexNoCase || leaf.op == kOpNotRegexNoCase) options |= PCRE2_CASELESS;
  int err = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code_8* code = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.data()), pattern.size(), options, &err,
                                       &offset, nullptr);
  if (!code) return Fail(plan, tree, R, errorText, "正则表达式创建失败: " + pattern + kPathSep + U8(R));
  // The interpreter serves when JIT is unavailable.
  if (gRegexJit.load()) pcre2_jit_compile_8(code, PCRE2_JIT_COMPLETE);
  leaf.textValue = pattern;
  leaf.regexCode = MakeSqlRegexCode(code);
  leaf.regexTexts.Build(pattern.data(), int32_t(pattern.size()), options);
  if (!leaf.MakeMatchBlocks(SqlRegexWorkerSlots()))
    return Fail(plan, tree, R, errorText, "正则表达式创建失败: " + pattern + kPathSep + U8(R));
  return true;
}

bool CompileComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                       std::string* errorText) {
  const std::wstring L = W(path, L".lexpr"), R = W(path, L".rexpr");
  const std::string opText = U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L""));
  const int32_t op = SqlOperatorCode(opText);
  if (op == 0) return Fail(plan, tree, path, errorText, "不支持的操作符: '" + opText + "'" + kPathSep + U8(path));
  if (FoldConstantComparison(tree, L, R, op, nodes)) return true;

  // Constant on the left, column on the right.
  if (IsNonNullConstant(tree, L)) {
    const std::string name = ResolveColumnRef(plan, tree, R + L".ColumnRef", R, errorText);
    const int32_t c = SqlColumnIdByName(name);
    const int32_t mirrored = MirrorSqlOperator(op);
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
        if (op == kOpEq || op == kOpLe || op == kOpGe) {
          rg_SQLBianYiBiaoDaShi leaf;
          leaf.kind = kNodeLeaf;
          leaf.columnId = ca;
          leaf.valueClass = SqlColumnValueClass(ca);
          leaf.op = kOpIsNotNull;
          nodes.Append(leaf);
          return true;
        }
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
    if (IsLikeEscapeCall(tree, R)) {
      if (!IsLikeEscapeValid(tree, R)) return Fail(plan, tree, R, errorText, "LIKE ESCAPE函数无效" + kPathSep + U8(R));
      leaf.textValue = LikeEscapePattern(tree, R);
      leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
      nodes.Append(leaf);
      return true;
    }
    if (!IsNonNullConstant(tree, R)) return Fail(plan, tree, R, errorText, "LIKE右侧必须是常量文本" + kPathSep + U8(R));
  } else if (!IsNonNullConstant(tree, R)) {
    if (!IsTimeExpression(plan, tree, R))
      return Fail(plan, tree, R, errorText, "比较表达式右侧既不是常量也不是时间表达式" + kPathSep + U8(R));
    if (RegexFamily(op)) return PrepareRegexPattern(plan, tree, path, leaf, errorText);  // "正则模式为空"
    if (column != kColModTime && column != kColCreateTime && column != kColAccessTime)
      return Fail(plan, tree, R, errorText, "时间值表达式只能用于时间列，当前列: " + name + kPathSep + U8(R));
    leaf.intValue = TimeExpressionValue(plan, tree, R);
    nodes.Append(leaf);
    return true;
  }
  if (RegexFamily(op)) {
    if (!PrepareRegexPattern(plan, tree, path, leaf, errorText)) return false;
    nodes.Append(leaf);
    return true;
  }
  StoreComparisonConstant(tree, R, column, leaf);
  if (LikeFamily(op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  nodes.Append(leaf);
  return true;
}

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
  leaf.op = type == L"IS_NULL" ? kOpIsNull : kOpIsNotNull;
  nodes.Append(leaf);
  return true;
}

int CompileWhereClause(rg_HaXiBiao7& tree, std::wstring_view path, rg_SQLPGChaXunJiHua& plan, std::string* errorText) {
  return CompileWhereExpr(plan, tree, path, plan.whereNodes, errorText) ? 1 : 0;
}

}  // namespace rg_Zemlok_SQL

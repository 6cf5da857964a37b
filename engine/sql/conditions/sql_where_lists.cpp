// IN lists, BETWEEN, IS [NOT] DISTINCT FROM and LIKE ... ESCAPE: turned into
// the ordinary leaves, item lists and boolean nodes of the WHERE program.
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_where_lists.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

const std::string kPathSep = "，节点路径: ";
std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }
std::wstring W(std::wstring_view a, const std::wstring& b) { return std::wstring(a) + b; }

bool Fail(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view at, std::string* errorText,
          const std::string& message) {
  ReportCompileError(plan, tree, at, errorText, message);
  return false;
}

// The left column of p; 0 with a message (prefix + "左侧不是列引用") when
// there is none, or the resolver's own message.
int32_t LeftColumn(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, std::string* errorText,
                   const std::string& prefix, std::string* name, bool checkKnown = true) {
  *name = ResolveColumnRef(plan, tree, W(p, L".lexpr.ColumnRef"), p, errorText);
  if (name->empty()) {
    if (errorText && errorText->empty()) Fail(plan, tree, p, errorText, prefix + "左侧不是列引用" + kPathSep + U8(p));
    return 0;
  }
  const int32_t column = SqlColumnIdByName(*name);
  if (column == 0 && checkKnown)
    Fail(plan, tree, p, errorText, prefix + "左侧未知列: " + *name + kPathSep + U8(p));
  return column;
}

rg_SQLBianYiBiaoDaShi Leaf(int32_t column, int32_t op) {
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  leaf.op = op;
  return leaf;
}

}  // namespace

bool CompileInList(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                   std::string* errorText) {
  std::string name;
  const int32_t column = LeftColumn(plan, tree, p, errorText, "IN", &name);
  if (column == 0) return false;
  const zem::Text opText = tree.GetTextByPath(W(p, L".name[0].String.sval"), L"=");
  const bool negated = opText == L"<>" || opText == L"!=";
  const int32_t n = tree.CountAtPath(W(p, L".rexpr.List.items"));
  if (n == 0) return Fail(plan, tree, p, errorText, "IN常量列表为空" + kPathSep + U8(p));
  auto item = [&](int32_t i) { return W(p, L".rexpr.List.items[" + std::to_wstring(i) + L"]"); };
  const int32_t op = negated ? kOpNe : kOpEq;
  if (n == 1) {
    if (!IsNonNullConstant(tree, item(0)))
      return Fail(plan, tree, item(0), errorText, "IN列表元素不是常量: " + U8(item(0)));
    rg_SQLBianYiBiaoDaShi leaf = Leaf(column, op);
    StoreComparisonConstant(tree, item(0), column, leaf);
    nodes.Append(leaf);
    return true;
  }
  rg_SQLBianYiBiaoDaShi list;
  list.kind = kNodeItemList;
  list.columnId = column;
  list.valueClass = SqlColumnValueClass(column);
  list.op = negated ? 2 : 0;
  list.bufferSlot = SqlColumnBufferSlot(column);
  for (int32_t i = 0; i < n; ++i) {
    if (!IsNonNullConstant(tree, item(i)))
      return Fail(plan, tree, item(i), errorText, "IN列表元素不是常量: " + U8(item(i)));
    rg_SQLBianYiBiaoDaShi scratch = Leaf(column, op);
    StoreComparisonConstant(tree, item(i), column, scratch);
    list.itemOps.push_back(op);
    if (list.valueClass == kClassInteger) {
      list.intList.push_back(scratch.intValue);
    } else {
      list.textList.push_back(scratch.textValue);
      list.itemMasks.push_back(scratch.constFeatureMask);
    }
  }
  BuildSqlItemSet(list);
  nodes.Append(list);
  return true;
}

bool CompileBetween(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                    bool negated, bool symmetric, std::string* errorText) {
  std::string name;
  LeftColumn(plan, tree, p, errorText, "BETWEEN", &name, false);
  if (name.empty()) return false;
  if (tree.CountAtPath(W(p, L".rexpr.List.items")) < 2)
    return Fail(plan, tree, p, errorText, "BETWEEN上下限必须为2个值" + kPathSep + U8(p));
  std::wstring bound[2];
  for (int i = 0; i < 2; ++i) {
    bound[i] = W(p, L".rexpr.List.items[" + std::to_wstring(i) + L"]");
    if (tree.HasPath(bound[i] + L".TypeCast")) bound[i] += L".TypeCast.arg";  // the cast's type is ignored
    if (!IsNonNullConstant(tree, bound[i]))
      return Fail(plan, tree, p, errorText, "BETWEEN上下限必须是常量" + kPathSep + U8(p));
  }
  const int32_t column = SqlColumnIdByName(name);
  if (column == 0) return Fail(plan, tree, p, errorText, "BETWEEN左侧未知列: " + name + kPathSep + U8(p));
  auto range = [&](const std::wstring& low, const std::wstring& high) {
    rg_SQLBianYiBiaoDaShi a = Leaf(column, kOpGe), b = Leaf(column, kOpLe);
    StoreComparisonConstant(tree, low, column, a);
    StoreComparisonConstant(tree, high, column, b);
    rg_SQLBianYiBiaoDaShi both;
    both.kind = kNodeAnd;
    both.children.Push(nodes.Append(a));
    both.children.Push(nodes.Append(b));
    return nodes.Append(both);
  };
  const int32_t first = range(bound[0], bound[1]);
  if (symmetric) {
    const int32_t second = range(bound[1], bound[0]);
    rg_SQLBianYiBiaoDaShi either;
    either.kind = kNodeOr;
    either.children.Push(first);
    either.children.Push(second);
    nodes.Append(either);
  }
  if (negated) {
    rg_SQLBianYiBiaoDaShi no;
    no.kind = kNodeNot;
    no.children.Push(nodes.count() - 1);
    nodes.Append(no);
  }
  return true;
}

bool CompileIsDistinctFrom(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view p, SqlNodeArray& nodes,
                           bool notDistinct, std::string* errorText) {
  std::string name;
  const int32_t column = LeftColumn(plan, tree, p, errorText, "IS DISTINCT FROM ", &name);
  if (column == 0) return false;
  if (!IsNullConstant(tree, W(p, L".rexpr")))
    return Fail(plan, tree, p, errorText, "IS DISTINCT FROM 右侧只支持 NULL 常量" + kPathSep + U8(p));
  rg_SQLBianYiBiaoDaShi leaf = Leaf(column, notDistinct ? kOpIsNull : kOpIsNotNull);
  leaf.bufferSlot = SqlColumnBufferSlot(column);
  nodes.Append(leaf);
  return true;
}

// ---------------------------------------------------------------- LIKE ESCAPE

bool IsLikeEscapeCall(rg_HaXiBiao7& tree, std::wstring_view path) {
  const std::wstring f = W(path, L".FuncCall");
  if (!tree.HasPath(f)) return false;
  const int32_t n = tree.CountAtPath(f + L".funcname");
  if (n < 1) return false;
  std::string name = U8(tree.GetTextByPath(f + L".funcname[" + std::to_wstring(n - 1) + L"].String.sval", L""));
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return name == "like_escape";
}

bool IsLikeEscapeValid(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (!IsLikeEscapeCall(tree, path)) return true;
  const std::wstring f = W(path, L".FuncCall");
  if (tree.CountAtPath(f + L".args") != 2) return false;
  const std::wstring a0 = f + L".args[0]", a1 = f + L".args[1]";
  if (!tree.HasPath(a0 + L".A_Const") || !tree.HasPath(a1 + L".A_Const")) return false;
  if (IsNullConstant(tree, a0) || IsNullConstant(tree, a1)) return false;
  const std::wstring escape = zem::Utf8ToUtf16(SqlConstantText(tree, a1));
  if (escape.size() > 1) return false;
  if (escape.size() == 1) {
    const std::wstring pattern = zem::Utf8ToUtf16(SqlConstantText(tree, a0));
    for (size_t i = 0; i < pattern.size(); ++i) {
      if (pattern[i] != escape[0]) continue;
      if (i + 1 == pattern.size()) return false;
      ++i;
    }
  }
  return true;
}

std::wstring TranslateLikeEscape(std::wstring_view pattern, std::wstring_view escape) {
  std::wstring out;
  if (escape.size() >= 2) return out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (escape.size() == 1 && c == escape[0]) {
      if (i + 1 == pattern.size()) return {};
      const wchar_t n = pattern[++i];
      if (n == L'%' || n == L'_' || n == L'\\') out += L'\\';
      out += n;
    } else if (c == L'\\') {
      out += L"\\\\";
    } else {
      out += c;
    }
  }
  return out;
}

std::string LikeEscapePattern(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (!IsLikeEscapeCall(tree, path) || !IsLikeEscapeValid(tree, path)) return {};
  const std::wstring f = W(path, L".FuncCall");
  return U8(TranslateLikeEscape(zem::Utf8ToUtf16(SqlConstantText(tree, f + L".args[0]")),
                                zem::Utf8ToUtf16(SqlConstantText(tree, f + L".args[1]"))));
}

}  // namespace rg_Zemlok_SQL

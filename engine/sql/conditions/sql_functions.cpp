// Function, CASE and CAST operands: compile and evaluation.
#include "engine/sql/conditions/sql_functions.h"

#include "engine/database/orders/row_scan.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/sql/run/sql_snippets.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

std::wstring W(std::wstring_view a, const std::wstring& b) { return std::wstring(a) + b; }
std::string U8(std::wstring_view t) { return zem::Utf16ToUtf8(t); }
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}
bool LikeFamily(int32_t op) { return op == kOpLike || op == kOpNotLike || op == kOpILike || op == kOpNotILike; }
bool RegexFamily(int32_t op) { return op >= kOpRegex && op <= kOpNotRegexNoCase; }

// The known column of a ColumnRef; 0 (and maybe a qualifier message).
int32_t ColumnAt(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, const std::wstring& cref, std::wstring_view errorPath,
                 std::string* errorText) {
  return SqlColumnIdByName(ResolveColumnRef(plan, tree, cref, errorPath, errorText));
}

// Last name element of a ColumnRef, no qualifier check.
std::string LastField(rg_HaXiBiao7& tree, const std::wstring& cref) {
  const int32_t m = tree.CountAtPath(cref + L".fields");
  if (m < 1) return {};
  return U8(tree.GetTextByPath(cref + L".fields[" + std::to_wstring(m - 1) + L"].String.sval", L""));
}

int64_t LengthConstant(rg_HaXiBiao7& tree, const std::wstring& constant) {
  const int64_t v = tree.GetIntByPath(constant + L".A_Const.ival.ival", 0);
  return v != 0 ? v : SqlIntegerOfText(SqlConstantText(tree, constant));
}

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
  if (RegexFamily(leaf.op) && !PrepareRegexPatternAt(plan, tree, constant, leaf, errorText)) return -1;
  nodes.Append(leaf);
  return 1;
}

int FunctionComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                       std::string* errorText, bool reversed) {
  const std::wstring f = W(path, reversed ? L".rexpr.FuncCall" : L".lexpr.FuncCall");
  const std::wstring constant = W(path, reversed ? L".lexpr" : L".rexpr");
  const int32_t op = SqlOperatorCode(U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L"")));
  if (reversed && PatternOperator(op)) return 0;
  const int32_t code = SqlFunctionCode(U8(tree.GetTextByPath(f + L".funcname[0].String.sval", L"")));
  if (code == 0) return 0;
  const int32_t n = tree.CountAtPath(f + L".args");
  const bool shape = reversed ? n == 1
                              : code == kFnCoalesce ? n >= 2
                              : code == kFnNullIf   ? n == 2
                              : code == kFnSubstring ? (n == 2 || n == 3)
                                                     : n == 1;
  if (!shape) return 0;
  const int32_t column = ColumnAt(plan, tree, f + L".args[0].ColumnRef", path, errorText);
  if (errorText && !errorText->empty()) return -1;
  if (column == 0 || !IsNonNullConstant(tree, constant)) return 0;
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  leaf.columnId = column;
  leaf.valueClass = SqlColumnValueClass(column);
  leaf.bufferSlot = SqlColumnBufferSlot(column);
  (reversed ? leaf.outerExprKind : leaf.exprKind) = code;
  leaf.op = reversed ? MirrorSqlOperator(op) : op;
  if (code == kFnLength || code == kFnOctetLength) {
    leaf.intValue = LengthConstant(tree, constant);
    return Finish(plan, tree, constant, leaf, nodes, errorText);
  }
  // The function yields text: an integer column's constant is stored by the
  // text rule, or LOWER(Size) = '1' could never hold.
  StoreComparisonConstant(tree, constant, SqlColumnIsInteger(column) ? int32_t(kColFName) : column, leaf);
  if (code == kFnLower || code == kFnUpper) FoldCase(leaf, code);
  if (!reversed && code == kFnSubstring) {
    const int64_t start = tree.GetIntByPath(f + L".args[1].A_Const.ival.ival", 0);
    leaf.intValue = start > 0 ? start - 1 : start;
    if (n == 3) leaf.substrLength = tree.GetIntByPath(f + L".args[2].A_Const.ival.ival", 0);
  }
  if (!reversed && (code == kFnCoalesce || code == kFnNullIf)) {
    const std::string second = LastField(tree, f + L".args[1].ColumnRef");
    if (second.empty()) leaf.argText = SqlConstantText(tree, f + L".args[1]");
    else leaf.argColumnId = SqlColumnIdByName(second);
  }
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

int CaseComparison(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path, SqlNodeArray& nodes,
                   std::string* errorText, bool reversed) {
  const std::wstring c = W(path, reversed ? L".rexpr.CaseExpr" : L".lexpr.CaseExpr");
  const std::wstring constant = W(path, reversed ? L".lexpr" : L".rexpr");
  const int32_t op = SqlOperatorCode(U8(tree.GetTextByPath(W(path, L".name[0].String.sval"), L"")));
  if (reversed && PatternOperator(op)) return 0;
  if (tree.CountAtPath(c + L".args") != 1 || !IsNonNullConstant(tree, constant)) return 0;
  std::string dropped;
  if (!CompileWhereExpr(plan, tree, c + L".args[0].CaseWhen.expr", nodes, &dropped)) return 0;
  rg_SQLBianYiBiaoDaShi leaf;
  leaf.kind = kNodeLeaf;
  (reversed ? leaf.outerExprKind : leaf.exprKind) = kFnCase;
  leaf.conditionNode = nodes.count() - 1;
  leaf.op = reversed ? MirrorSqlOperator(op) : op;
  leaf.thenText = SqlConstantText(tree, c + L".args[0].CaseWhen.result");
  if (tree.HasPath(c + L".defresult")) leaf.elseText = SqlConstantText(tree, c + L".defresult");
  StoreComparisonConstant(tree, constant, kColFName, leaf);  // compared as text
  if (LikeFamily(leaf.op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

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
  StoreComparisonConstant(tree, constant, target, leaf);
  if (LikeFamily(leaf.op)) leaf.constFeatureMask = int64_t(SqlTextMask(leaf.textValue, true));
  return Finish(plan, tree, constant, leaf, nodes, errorText);
}

}  // namespace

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
  if (side(L".lexpr.TypeCast")) return CastComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.TypeCast")) return CastComparison(plan, tree, path, nodes, errorText, true);
  if (side(L".lexpr.CaseExpr")) return CaseComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.CaseExpr")) return CaseComparison(plan, tree, path, nodes, errorText, true);
  if (side(L".lexpr.FuncCall")) return FunctionComparison(plan, tree, path, nodes, errorText, false);
  if (side(L".rexpr.FuncCall")) return FunctionComparison(plan, tree, path, nodes, errorText, true);
  return 0;
}

bool CompileDateTruncEquality(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                              SqlNodeArray& nodes) {
  const std::wstring lf = W(path, L".lexpr.FuncCall"), rf = W(path, L".rexpr.FuncCall");
  for (const std::wstring* f : {&lf, &rf}) {
    if (!tree.HasPath(*f) || Lower(U8(tree.GetTextByPath(*f + L".funcname[0].String.sval", L""))) != "date_trunc" ||
        tree.CountAtPath(*f + L".args") != 2)
      return false;
  }
  const std::string unit = Lower(SqlConstantText(tree, lf + L".args[0]"));
  if (unit != Lower(SqlConstantText(tree, rf + L".args[0]"))) return false;
  std::wstring columnRef, value;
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
  if (code == kTruncHour || code == kTruncNone) return false;
  const int64_t start = TruncateTime(TimeExpressionValue(plan, tree, value), code);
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
  b.op = kOpLt;
  b.intValue = end;
  both.kind = kNodeAnd;
  both.children.Push(nodes.Append(a));
  both.children.Push(nodes.Append(b));
  nodes.Append(both);
  return true;
}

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
    node.intValue = start > 0 ? start - 1 : start;
    if (n == 3) node.substrLength = tree.GetIntByPath(W(path, L".args[2].A_Const.ival.ival"), 0);
  }
  if (code == kFnCoalesce || code == kFnNullIf) {
    if (n < 2) return false;
    const std::string second = LastField(tree, W(path, L".args[1].ColumnRef"));
    if (second.empty()) node.textValue = SqlConstantText(tree, W(path, L".args[1]"));
    else node.argColumnId = SqlColumnIdByName(second);
  }
  return true;
}

bool BuildCaseOperand(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                      rg_SQLBianYiBiaoDaShi& node) {
  if (tree.CountAtPath(W(path, L".args")) != 1) return false;
  std::string dropped;
  if (!CompileWhereExpr(plan, tree, W(path, L".args[0].CaseWhen.expr"), plan.whereNodes, &dropped)) return false;
  node.kind = kNodeLeaf;
  node.exprKind = kFnCase;
  node.conditionNode = plan.whereNodes.count() - 1;
  node.op = 0;
  node.thenText = SqlConstantText(tree, W(path, L".args[0].CaseWhen.result"));
  if (tree.HasPath(W(path, L".defresult"))) node.elseText = SqlConstantText(tree, W(path, L".defresult"));
  return true;
}

// ---------------------------------------------------------------- evaluation

namespace {

std::string_view ViewOf(const SqlTextValue& v) { return {v.data ? v.data : "", size_t(v.length)}; }

// Text value of the node's column (FileContent copied and released).
std::string ColumnText(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host, int slot) {
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, slot);
  std::string s = v.str();
  SqlReleaseColumnValue(v, column);
  return s;
}

int64_t CharacterCount(std::string_view s) {
  int64_t n = 0;
  size_t i = 0;
  while (i < s.size() && s[i] != 0) {
    const uint8_t b = uint8_t(s[i]);
    const size_t len = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4 : 1;
    if (i + len > s.size()) break;
    ++n;
    i += len;
  }
  return n;
}

int64_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

struct Result {
  bool isInt = false;
  int64_t number = 0;
  std::string text;
  bool valid = true;
};

Result Compute(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n, int32_t kind,
               const SqlNodeArray& nodes, int32_t slot, const SqlRunHost* host, bool output) {
  Result r;
  const int32_t column = n.columnId;
  switch (kind) {
    case kFnLower:
    case kFnUpper: {
      std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                              : std::to_string(SqlColumnIntValue(db, id, column));
      r.text = kind == kFnLower ? Lower(s) : Upper(s);
      return r;
    }
    case kFnLength:
    case kFnOctetLength: {
      const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                    : std::to_string(SqlColumnIntValue(db, id, column));
      r.isInt = true;
      r.number = kind == kFnLength ? CharacterCount(s) : int64_t(s.size());
      return r;
    }
    case kFnSubstring: {
      const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                    : std::to_string(SqlColumnIntValue(db, id, column));
      const int64_t len = int64_t(s.size());
      const int64_t start = n.intValue < 0 ? 0 : n.intValue > len ? len : n.intValue;
      if (n.substrLength < 0) return r;
      const int64_t piece = n.substrLength == 0 ? len - start : std::min(n.substrLength, len - start);
      r.text = s.substr(size_t(start), size_t(piece));
      return r;
    }
    case kFnCoalesce:
    case kFnNullIf: {
      // A name that is no column (id 0) reads as empty.
      const std::string value = column == 0                ? std::string()
                                : SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                          : std::to_string(SqlColumnIntValue(db, id, column));
      std::string second;
      if (n.argColumnId != 0)
        second = SqlColumnIsText(n.argColumnId) ? ColumnText(db, id, n.argColumnId, host, 1)
                                                : std::to_string(SqlColumnIntValue(db, id, n.argColumnId));
      else second = output ? n.textValue : n.argText;
      if (kind == kFnCoalesce) {
        r.text = !value.empty() ? value : second;
      } else {
        const bool equal = value == second && (n.argColumnId != 0 || !output || !second.empty());
        if (equal) r.valid = false;
        else r.text = value;
      }
      return r;
    }
    case kFnCase:
      r.text = EvaluateSqlNode(db, id, nodes, n.conditionNode, slot, host) ? n.thenText : n.elseText;
      return r;
    case kFnCast:
      if (n.castTarget == kColSize || SqlColumnIsInteger(n.castTarget)) {
        r.isInt = true;
        r.number = SqlColumnIsInteger(column) ? SqlColumnIntValue(db, id, column)
                                              : LeadingNumber(ColumnText(db, id, column, host, -1));
      } else {
        r.text = SqlColumnIsInteger(column) ? std::to_string(SqlColumnIntValue(db, id, column))
                                            : ColumnText(db, id, column, host, -1);
      }
      return r;
    case kFnMd5:
      if (column == kColFileContent) r.text = SqlFileContentMd5(db, id, host);
      else {
        const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                      : std::to_string(SqlColumnIntValue(db, id, column));
        r.text = SqlTextMd5({s.data(), int64_t(s.size()), false});
      }
      return r;
    case kFnDateTrunc:
      if (!output) r.valid = false;
      else r.text = DateTruncLabel(TruncateTime(SqlColumnIntValue(db, id, column), int32_t(n.intValue)),
                                   int32_t(n.intValue));
      return r;
    default:
      r.valid = false;
      return r;
  }
}

}  // namespace

bool EvaluateSqlFunctionCondition(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n,
                                  const SqlNodeArray& nodes, int32_t slot, const SqlRunHost* host) {
  const int32_t kind = n.exprKind != 0 ? n.exprKind : n.outerExprKind;
  const Result r = Compute(db, id, n, kind, nodes, slot, host, false);
  if (!r.valid) return false;
  if (r.isInt) return CompareSqlInt(n.op, r.number, n.intValue);
  if (n.op == kOpIsNull) return r.text.empty();
  if (n.op == kOpIsNotNull) return !r.text.empty();
  if (r.text.empty() && kind != kFnCase) return false;  // NULL makes the condition false
  const bool holds = ApplySqlTextOperator(n.op, r.text, n, slot, host);
  // A folded FileContent match shows the file's own bytes, found without case.
  if (holds && (kind == kFnLower || kind == kFnUpper) && n.columnId == kColFileContent && host &&
      host->WantsSnippets()) {
    SqlTextValue v = SqlColumnTextValue(db, id, kColFileContent, host, -1);
    EmitSqlItemSnippet(host, id, n, slot, {v.data ? v.data : "", size_t(v.length)}, n.op, n.textValue, true);
    SqlReleaseColumnValue(v, kColFileContent);
  }
  return holds;
}

std::string SqlFunctionValueText(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n,
                                 const SqlNodeArray& nodes, const SqlRunHost* host) {
  // Output runs in parallel passes too: the calling worker's match blocks
  // (slot 0 outside a pass).
  const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
  const Result r = Compute(db, id, n, n.exprKind, nodes, slot < 0 ? 0 : slot, host, true);
  if (!r.valid) return {};
  return r.isInt ? std::to_string(r.number) : r.text;
}

}  // namespace rg_Zemlok_SQL

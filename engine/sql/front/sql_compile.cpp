// The parse entry and the compile driver: statement checks, FROM checks,
// hand-over to the clause compilers, LIMIT/OFFSET and the output-column
// descriptors. Every refusal goes through SetError with one message.
#include "engine/sql/front/sql_compile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/front/sql_clauses.h"
#include "engine/sql/front/sql_parse_thread.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

const char kSqlTextTooLong[] = "SQL文本过长(超过 1 MiB), 已拒绝解析";
const char kSqlNestedTooDeep[] = "SQL嵌套过深, 已拒绝解析";

namespace {

using zem::JsonNode;

constexpr wchar_t kS[] = L"stmts[0].stmt.SelectStmt";
const std::string kUnsupported = "不支持 PG SQL 特性：";

std::wstring S(std::wstring_view tail) { return std::wstring(kS) + std::wstring(tail); }

// Deepest object/array nesting of a JSON text (strings skipped).
int32_t JsonNestingDepth(const char* text) {
  int32_t depth = 0, deepest = 0;
  bool inString = false;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (inString) {
      if (c == '\\' && p[1]) ++p;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > deepest) deepest = depth;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

JsonNode* NodeAt(rg_HaXiBiao7& tree, std::wstring_view path) {
  if (!tree.Members()) return nullptr;
  return JsonNode::FindByPath(tree.Members(), path);
}

// The inner node of a one-member object whose member is an object (a parse
// node wrapped in its type name), else null.
JsonNode* UnwrapOne(JsonNode* n) {
  if (!n || JsonNode::Kind(n) != zem::kJsonObject) return nullptr;
  zem::JsonMembers* m = JsonNode::ObjectOf(n);
  if (!m || m->Count() != 1) return nullptr;
  JsonNode* inner = reinterpret_cast<JsonNode*>(m->begin()->second);
  return inner && JsonNode::Kind(inner) == zem::kJsonObject ? inner : nullptr;
}

// "location" of an object node, -1 when absent.
int32_t OwnLocation(JsonNode* n) {
  if (!n || JsonNode::Kind(n) != zem::kJsonObject) return -1;
  zem::JsonMembers* m = JsonNode::ObjectOf(n);
  const intptr_t* v = m ? m->Find(L"location") : nullptr;
  return v ? JsonNode::ToInt(reinterpret_cast<JsonNode*>(*v), -1) : -1;
}

JsonNode* Member(JsonNode* n, const wchar_t* key) {
  if (!n || JsonNode::Kind(n) != zem::kJsonObject) return nullptr;
  zem::JsonMembers* m = JsonNode::ObjectOf(n);
  const intptr_t* v = m ? m->Find(key) : nullptr;
  return v ? reinterpret_cast<JsonNode*>(*v) : nullptr;
}

JsonNode* FirstElement(JsonNode* n) {
  if (!n || JsonNode::Kind(n) != zem::kJsonArray) return nullptr;
  zem::JsonElements* e = JsonNode::ArrayOf(n);
  return e && !e->empty() ? reinterpret_cast<JsonNode*>((*e)[0]) : nullptr;
}

// Location of a candidate node: its own, else that of its wrapped node.
int32_t CandidateLocation(JsonNode* n) {
  int32_t at = OwnLocation(n);
  if (at < 0) at = OwnLocation(UnwrapOne(n));
  return at;
}

// Leading integer of a text like atoi (space, sign, digits), saturated.
int64_t AtoiSaturated(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || (t[i] >= '\t' && t[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
  int64_t v = 0;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    v = v * 10 + (t[i] - '0');
    if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
  }
  return negative ? -v : v;
}

int64_t HexSaturated(std::string_view t) {
  int64_t v = 0;
  for (size_t i = 2; i < t.size(); ++i) {
    const char c = t[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * 16 + d;
    if (v > INT32_MAX) v = int64_t(INT32_MAX) + 1;
  }
  return v;
}

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

std::string Utf8(const zem::Text& t) { return zem::Utf16ToUtf8(t); }

// Location of the first column reference naming FileContent anywhere in the
// tree (-2 when there is none).
int32_t ContentColumnInMembers(zem::JsonMembers* m);
int32_t ContentColumnLocation(JsonNode* n) {
  if (!n) return -2;
  if (JsonNode::Kind(n) == zem::kJsonArray) {
    zem::JsonElements* e = JsonNode::ArrayOf(n);
    for (size_t i = 0; e && i < e->size(); ++i) {
      const int32_t at = ContentColumnLocation(reinterpret_cast<JsonNode*>((*e)[i]));
      if (at != -2) return at;
    }
    return -2;
  }
  return JsonNode::Kind(n) == zem::kJsonObject ? ContentColumnInMembers(JsonNode::ObjectOf(n)) : -2;
}

int32_t ContentColumnInMembers(zem::JsonMembers* m) {
  if (!m) return -2;
  for (const auto& [key, value] : *m) {
    JsonNode* child = reinterpret_cast<JsonNode*>(value);
    if (key == L"ColumnRef") {
      JsonNode* fields = Member(child, L"fields");
      zem::JsonElements* e = fields && JsonNode::Kind(fields) == zem::kJsonArray ? JsonNode::ArrayOf(fields) : nullptr;
      if (e && !e->empty()) {
        JsonNode* last = Member(Member(reinterpret_cast<JsonNode*>((*e)[e->size() - 1]), L"String"), L"sval");
        if (last && JsonNode::Kind(last) != zem::kJsonObject && JsonNode::Kind(last) != zem::kJsonArray) {
          zem::Text name;
          JsonNode::TextOf(last, name);
          if (SqlColumnIdByName(Utf8(name)) == kColFileContent) return std::max(OwnLocation(child), -1);
        }
      }
    }
    const int32_t at = ContentColumnLocation(child);
    if (at != -2) return at;
  }
  return -2;
}

}  // namespace

const char kSqlContentColumnRefused[] = "FileContent(文件内容)列未对当前调用方开放";

// ---------------------------------------------------------------- parse entry

int ParsePgSqlToJson(PgQueryParseResult& result, std::string_view utf8, rg_HaXiBiao7& tree, std::string* refusal) {
  result = PgQueryParseResult{};
  tree.Clear();
  if (refusal) refusal->clear();
  if (utf8.size() > kMaxSqlTextBytes) {
    if (refusal) *refusal = kSqlTextTooLong;
    return 0;
  }
  const std::string text(utf8);
  if (text.size() <= kInlineParseBytes) {
    result = pg_query_parse(text.c_str());
  } else {
    // Room for the deepest operator chain the text can spell ("1-1-1...":
    // one operator per two bytes).
    struct Job {
      const std::string* text;
      PgQueryParseResult result;
    } job{&text, PgQueryParseResult{}};
    const size_t stack = (size_t(8) << 20) + text.size() * kParseStackBytesPerTextByte;
    const bool ran = RunOnLargeStack(stack, [](void* p) {
      Job* j = static_cast<Job*>(p);
      j->result = pg_query_parse(j->text->c_str());
      pg_query_exit();  // the thread's parser memory
    }, &job);
    if (!ran) {
      if (refusal) *refusal = kSqlTextTooLong;
      return 0;
    }
    result = job.result;
  }
  if (result.error || !result.parse_tree || !*result.parse_tree) return 0;
  if (JsonNestingDepth(result.parse_tree) >= zem::kJsonMaxDepth) {
    if (refusal) *refusal = kSqlNestedTooDeep;
    return 0;
  }
  const zem::Text json = zem::Utf8ToUtf16(result.parse_tree);
  rg_HaXiBiao7 error;
  if (!tree.Parse(json, 0, &error)) return 0;
  if (!tree.HasMember(L"stmts")) return 0;
  return tree.CountAtPath(L"stmts") >= 1 ? 1 : 0;
}

int32_t SqlCursorToByteOffset(std::string_view utf8, int32_t cursor) {
  if (cursor <= 0) return -1;
  int32_t chars = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    if ((uint8_t(utf8[i]) & 0xC0) == 0x80) continue;
    if (++chars == cursor) return int32_t(i);
  }
  return int32_t(utf8.size());
}

int CompileSqlText(std::string_view utf8, rg_SQLPGChaXunJiHua& plan, const SqlCompileOptions& options,
                   std::string* errorText, int32_t* errorPosition) {
  std::string message;
  int32_t position = -1;
  rg_HaXiBiao7 tree;
  PgQueryParseResult result{};
  std::string refusal;
  plan.Reset();
  int ok = ParsePgSqlToJson(result, utf8, tree, &refusal);
  if (!ok) {
    if (!refusal.empty()) {
      message = refusal;
    } else if (result.error) {
      message = result.error->message ? result.error->message : "";
      position = SqlCursorToByteOffset(utf8, result.error->cursorpos);
    }
    if (message.empty()) message = "PG SQL解析失败";
  } else if (!plan.Compile(tree, options.now, options.today, options.allowContentColumns)) {
    ok = 0;
    message = plan.errorText.empty() ? "PG SQL不支持或编译失败" : plan.errorText;
    position = plan.errorPosition;
  } else if (!plan.compileOk || plan.hasError) {
    ok = 0;
    message = "PG SQL向量执行计划编译失败";
  }
  pg_query_free_parse_result(result);
  if (errorText) *errorText = ok ? std::string() : message;
  if (errorPosition) *errorPosition = ok ? -1 : position;
  return ok;
}

// ---------------------------------------------------------------- helpers

void ReportCompileError(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                        std::string* errorText, const std::string& message) {
  if (errorText) *errorText = message;
  plan.errorPosition = SqlNodeLocation(tree, path);
}

int32_t SqlNodeLocation(rg_HaXiBiao7& tree, std::wstring_view path) {
  JsonNode* node = NodeAt(tree, path);
  if (!node) return -1;
  // The path may name a wrapper ({"A_Expr": {...}}): look at the node inside.
  JsonNode* inner = UnwrapOne(node);
  if (inner && OwnLocation(node) < 0) node = inner;
  JsonNode* candidates[] = {Member(node, L"lexpr"), Member(node, L"arg"), Member(node, L"testexpr"),
                            FirstElement(Member(node, L"args"))};
  for (JsonNode* c : candidates) {
    const int32_t at = CandidateLocation(c);
    if (at >= 0) return at;
  }
  return CandidateLocation(node);
}

int32_t SqlConstIntAtPath(rg_HaXiBiao7& tree, std::wstring_view path) {
  const std::wstring p(path);
  if (tree.HasPath(p + L".A_Const.ival")) {
    JsonNode* v = NodeAt(tree, p + L".A_Const.ival.ival");
    if (!v) return 0;
    return Saturate(JsonNode::ToInt64(v));
  }
  if (tree.HasPath(p + L".A_Const.fval")) {
    const std::string t = Utf8(tree.GetTextByPath(p + L".A_Const.fval.fval", L""));
    const double d = std::strtod(t.c_str(), nullptr);
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);  // truncation toward zero
  }
  const std::string t = Utf8(tree.GetTextByPath(p + L".A_Const.sval.sval", L""));
  if (t.empty()) return -1;
  if (t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return Saturate(HexSaturated(t));
  return Saturate(AtoiSaturated(t));
}

std::string ResolveColumnRef(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view cref,
                             std::wstring_view errorPath, std::string* errorText) {
  const int32_t n = tree.CountAtPath(std::wstring(cref) + L".fields");
  if (n < 1) return {};
  const std::string name =
      Utf8(tree.GetTextByPath(std::wstring(cref) + L".fields[" + std::to_wstring(n - 1) + L"].String.sval", L""));
  if (n > 1) {
    const std::string qualifier = Utf8(tree.GetTextByPath(std::wstring(cref) + L".fields[0].String.sval", L""));
    bool isAlltable = qualifier.size() == 8;
    for (size_t i = 0; isAlltable && i < 8; ++i) {
      char c = qualifier[i];
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
      isAlltable = c == "alltable"[i];
    }
    if (!isAlltable) {
      ReportCompileError(plan, tree, errorPath, errorText,
                         "未知表限定名 '" + qualifier + "." + name +
                             "': 引擎只支持单表 alltable, 不支持表别名(如 FROM alltable t 后用 t.col)");
      return {};
    }
  }
  return name;
}

// ---------------------------------------------------------------- the driver

int rg_SQLPGChaXunJiHua::SetError(const std::string& message) {
  errorText = message;
  hasError = 1;
  compileOk = 0;
  return 0;
}

int rg_SQLPGChaXunJiHua::Compile(rg_HaXiBiao7& tree) { return Compile(tree, 0, 0); }

int rg_SQLPGChaXunJiHua::Compile(rg_HaXiBiao7& tree, int64_t now, int64_t today, bool allowContentColumns) {
  if (!allowContentColumns) {
    const int32_t at = ContentColumnInMembers(tree.Members());
    if (at != -2) {
      Reset();
      SetError(kSqlContentColumnRefused);
      errorPosition = at;
      return 0;
    }
  }
  return Compile(tree, now, today);
}

int rg_SQLPGChaXunJiHua::Compile(rg_HaXiBiao7& tree, int64_t now, int64_t today) {
  Reset();  // 1
  if (now == 0 && today == 0) {
    const SqlCompileOptions clock = SqlClockNow();
    now = clock.now;
    today = clock.today;
  }
  clockNow = now;
  clockToday = today;
  auto has = [&](std::wstring_view tail) { return tree.HasPath(S(tail)) != 0; };
  auto count = [&](std::wstring_view tail) { return tree.CountAtPath(S(tail)); };

  if (!tree.Members() || !tree.HasMember(L"stmts")) return SetError("PG解析树为空");  // 2
  statementCount = tree.CountAtPath(L"stmts");                                       // 3
  if (statementCount < 1) return SetError("PG解析树没有语句");
  if (statementCount > 1) return SetError(kUnsupported + "多语句串联");
  if (!tree.HasPath(kS)) return SetError(kUnsupported + "当前只支持SELECT");  // 4
  if (tree.GetTextByPath(S(L".op"), L"SETOP_NONE") != L"SETOP_NONE")           // 5
    return SetError("集合操作编译失败: 暂不支持 UNION/INTERSECT/EXCEPT 集合操作");
  if (has(L".withClause")) {  // 6
    std::string err;
    if (!CompileCteClause(tree, S(L".withClause"), *this, &err))
      return SetError(err.empty() ? std::string("CTE编译失败") : "CTE编译失败: " + err);
  }
  if (has(L".valuesLists")) return SetError(kUnsupported + "VALUES查询");             // 7
  if (has(L".intoClause")) return SetError(kUnsupported + "SELECT INTO");             // 8
  if (has(L".windowClause")) return SetError(kUnsupported + "WINDOW");                // 9
  if (has(L".lockingClause")) return SetError(kUnsupported + "FOR UPDATE/锁定子句");  // 10
  if (count(L".fromClause") != 1) return SetError(kUnsupported + "当前只支持单表FROM");  // 11
  if (has(L".fromClause[0].JoinExpr")) {                                               // 12
    errorPosition = SqlNodeLocation(tree, S(L".fromClause[0].JoinExpr"));
    return SetError(
        "JOIN编译失败: 不支持 JOIN: 引擎为单表(alltable)模型, 无法在两张表间配对行; 父子关联请用 ParentID / "
        "ParentPath / AnyParent 单表条件, 自连接请改用 IN 子查询(如 Path IN (SELECT Path FROM alltable WHERE "
        "...))");
  }
  if (!has(L".fromClause[0].RangeVar")) return SetError(kUnsupported + "FROM格式不支持");  // 13
  tableName = Utf8(tree.GetTextByPath(S(L".fromClause[0].RangeVar.relname"), L""));       // 14
  if (tableName.empty()) return SetError(kUnsupported + "非普通表FROM");
  if (has(L".fromClause[0].RangeVar.alias"))  // 15
    return SetError(kUnsupported + "表别名(如 FROM alltable t)——单表引擎无需别名, 列名直接写即可");
  bool isAlltable = tableName.size() == 8;  // 16
  for (size_t i = 0; isAlltable && i < 8; ++i) {
    char c = tableName[i];
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
    isAlltable = c == "alltable"[i];
  }
  if (!isAlltable) {
    if (!cteInlined) return SetError(kUnsupported + "当前只支持FROM alltable");
    tableName = "alltable";
  }
  if (has(L".fromClause[0].RangeVar.schemaname")) return SetError(kUnsupported + "schema限定表名");  // 17
  if (count(L".targetList") < 1) return SetError(kUnsupported + "SELECT目标数量必须>=1");          // 18
  selectStar = has(L".targetList[0].ResTarget.val.ColumnRef.fields[0].A_Star") ? 1 : 0;          // 19
  if (!selectStar) {                                                                                // 20
    if (!CompileGroupByTargets(tree, kS, *this) && !CompileAggregateTargets(tree, kS, *this) &&
        !CompileProjectionTargets(tree, kS, *this)) {
      if (!pendingErrorText.empty()) return SetError(pendingErrorText);
      return SetError(kUnsupported +
                      "第一阶段只支持SELECT *或固定GROUP BY聚合或SELECT列名; 聚合查询的 ORDER BY 聚合函数(如 ORDER "
                      "BY SUM(Size))必须与 SELECT 中某个聚合完全一致(函数+参数列都相同), 对不上时请在 SELECT "
                      "里补上该聚合(加 AS 别名)或改按别名排序");
    }
  }
  if (!isAggregate && (has(L".groupClause") || has(L".havingClause")))  // 21
    return SetError(kUnsupported + "GROUP BY/HAVING 当前只支持固定 COUNT(*) 聚合形态");
  const int32_t nodesBeforeWhere = whereNodes.count();
  if (has(L".whereClause")) {  // 22
    hasWhere = 1;
    std::string err;
    if (!CompileWhereClause(tree, S(L".whereClause"), *this, &err))
      return SetError(err.empty() ? std::string("WHERE表达式编译失败") : "WHERE表达式编译失败: " + err);
  }
  JoinCteFilter(*this, whereNodes.count() > nodesBeforeWhere);  // 23
  if (has(L".sortClause") && !isAggregate) {  // 24
    std::string err;
    if (!CompileOrderByClause(tree, S(L".sortClause"), *this, &err))
      return SetError("ORDER BY 排序列解析失败，只支持单列数值型字段");
    needsPostProcessing = 1;
  }
  if (has(L".distinctClause")) {  // 25
    // Plain DISTINCT is a list of one empty object; DISTINCT ON lists expressions.
    const int32_t items = count(L".distinctClause");
    for (int32_t i = 0; i < items; ++i)
      if (tree.CountAtPath(S(L".distinctClause[" + std::to_wstring(i) + L"]")) > 0)
        return SetError(kUnsupported + "DISTINCT ON");
    distinct = 1;
    needsPostProcessing = 1;
  }
  if (has(L".limitCount")) {  // 26
    if (tree.GetTextByPath(S(L".limitOption"), L"") == L"LIMIT_OPTION_WITH_TIES")
      return SetError(kUnsupported + "FETCH … WITH TIES");
    limit = SqlConstIntAtPath(tree, S(L".limitCount"));
    if (limit < 0) return SetError("LIMIT 仅支持非负整数常量表达式");
    needsPostProcessing = 1;
  }
  if (has(L".limitOffset")) {  // 27
    offset = SqlConstIntAtPath(tree, S(L".limitOffset"));
    if (offset < 0) return SetError("OFFSET 仅支持非负整数常量表达式");
    if (offset > 0) needsPostProcessing = 1;
  }
  compiled = 1;  // 28
  BuildOutputColumns();
  compileOk = 1;
  return 1;
}

void rg_SQLPGChaXunJiHua::BuildOutputColumns() {
  outputGroupKeyIndex.clear();
  outputAggregateIndex.clear();
  outputColumnCode.clear();
  outputValueType.clear();
  // Items are told apart by what they were compiled from, never by their
  // spelling: an aggregate by its recorded item, a column by its id.
  std::vector<int32_t> itemAggregate(outputNames.size(), -1);
  for (size_t k = 0; isAggregate && k < aggregateOutputItems.size(); ++k)
    if (aggregateOutputItems[k] >= 0 && size_t(aggregateOutputItems[k]) < itemAggregate.size())
      itemAggregate[size_t(aggregateOutputItems[k])] = int32_t(k);
  for (size_t i = 0; i < outputNames.size(); ++i) {
    int32_t groupKey = -1, aggregate = -1, code = 0, type = 1;
    const auto* node = outputNodes.At(int32_t(i));
    if (node && node->kind != 0) {
      using namespace rg_Zemlok_SQLShuJuLeiXing;
      const bool integer = node->exprKind == kFnLength || node->exprKind == kFnOctetLength ||
                           (node->exprKind == kFnCast && SqlColumnIsInteger(node->castTarget));
      type = integer ? 3 : 1;
      if (node->exprKind != 0) {
        for (size_t k = 0; k < groupKeyFunctions.size() && k < groupKeyColumns.size(); ++k) {
          if (groupKeyFunctions[k] != node->exprKind || groupKeyColumns[k] != node->columnId) continue;
          if (node->exprKind == kFnDateTrunc && (k >= groupKeyUnits.size() || groupKeyUnits[k] != node->intValue))
            continue;
          groupKey = int32_t(k);
          break;
        }
      }
      code = node->columnId;
    } else if (itemAggregate[i] >= 0) {
      const size_t k = size_t(itemAggregate[i]);
      aggregate = int32_t(k);
      code = k < aggregateColumns.size() ? aggregateColumns[k] : 0;
      type = 3;
    } else {
      code = SqlColumnIdByName(outputNames[i]);
      for (size_t j = 0; code != 0 && j < groupKeyColumns.size(); ++j) {
        if (groupKeyColumns[j] == code) {
          groupKey = int32_t(j);
          break;
        }
      }
      if (groupKey < 0) type = SqlColumnIsInteger(code) ? 3 : 1;
    }
    outputGroupKeyIndex.push_back(groupKey);
    outputAggregateIndex.push_back(aggregate);
    outputColumnCode.push_back(code);
    outputValueType.push_back(type);
  }
}

}  // namespace rg_Zemlok_SQL

// Parse entry and compile driver of the SQL engine. ParsePgSqlToJson hands
// the UTF-8 query to libpg_query and loads its JSON parse tree into an
// engine JSON object; rg_SQLPGChaXunJiHua::Compile (declared with the plan)
// walks that tree by text paths rooted at "stmts[0].stmt.SelectStmt",
// refuses what the dialect lacks with one message and a byte position, and
// hands each clause to its compiler (sql_clauses.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include <pg_query.h>

#include "engine/foundation/json/json.h"
#include "engine/sql/front/sql_plan.h"
#include "engine/sql/conditions/sql_time.h"

namespace rg_Zemlok_SQL {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;

// Bounds of outside input. A longer text is refused before libpg_query sees
// it; a parse tree nested deeper than the JSON reader accepts is refused
// instead of failing as a parse error.
constexpr size_t kMaxSqlTextBytes = 1u << 20;
// Texts up to this size are parsed on the calling thread (at most 2048
// binary operators: half a MiB of stack); longer ones on a helper thread
// with this much stack per text byte beyond a base of 8 MiB.
constexpr size_t kInlineParseBytes = 4096;
constexpr size_t kParseStackBytesPerTextByte = 192;
extern const char kSqlTextTooLong[];  // "SQL文本过长(超过 1 MiB), 已拒绝解析"
extern const char kSqlNestedTooDeep[];  // "SQL嵌套过深, 已拒绝解析"
// The refusal of FileContent when the options do not allow content columns.
extern const char kSqlContentColumnRefused[];

// Fills `result` with libpg_query's result (the caller frees it with
// pg_query_free_parse_result, whatever the outcome) and loads the tree.
// 1 when the tree has a non-empty "stmts"; 0 otherwise: a parse error (the
// message and cursor in result.error), no tree, an empty list, or a refusal
// of this entry, whose text then goes to *refusal (result left empty).
int ParsePgSqlToJson(PgQueryParseResult& result, std::string_view utf8, rg_HaXiBiao7& tree,
                     std::string* refusal = nullptr);

// Parse and compile in one call, for the preparation step, tests and
// benchmarks; options carry the clock. 1 on success; 0 with the message in *errorText and the byte
// offset (or -1) in *errorPosition. A libpg_query error gives its message
// (or "PG SQL解析失败") and the byte offset of its cursor.
int CompileSqlText(std::string_view utf8, rg_SQLPGChaXunJiHua& plan, const SqlCompileOptions& options,
                   std::string* errorText, int32_t* errorPosition);

// The clause compilers' error primitive: the message into *errorText and
// the plan's errorPosition from SqlNodeLocation of the path.
void ReportCompileError(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view path,
                        std::string* errorText, const std::string& message);

// Source byte offset of the node at `path`: the left operand, the tested
// argument, the sub-link's tested expression, the first argument, then the
// node itself; a one-member node wrapper is looked through at each of them
// and at the path itself. -1 when none has a location.
int32_t SqlNodeLocation(rg_HaXiBiao7& tree, std::wstring_view path);

// Value of a constant node (LIMIT, OFFSET): integer, float truncated toward
// zero, or text (0x hex, else leading decimal digits like atoi); values
// beyond int32 saturate. -1 for anything else, an empty text included.
int32_t SqlConstIntAtPath(rg_HaXiBiao7& tree, std::wstring_view path);

// The column name a ColumnRef at cref names, as written (UTF-8); "" when
// there is none or its qualifier is not the one table (message set,
// position from errorPath).
std::string ResolveColumnRef(rg_SQLPGChaXunJiHua& plan, rg_HaXiBiao7& tree, std::wstring_view cref,
                             std::wstring_view errorPath, std::string* errorText);

// Byte offset of libpg_query's cursor (1-based, in characters) in the text;
// -1 for a cursor of 0 or less.
int32_t SqlCursorToByteOffset(std::string_view utf8, int32_t cursor);

}  // namespace rg_Zemlok_SQL

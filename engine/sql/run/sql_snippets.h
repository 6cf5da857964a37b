// Content match snippets: a short piece of a file's text around its first
// match, repaired into UTF-8 (file bytes may be UTF-8, a legacy double-byte
// code page or a mixture) and reported to the host with the keyword's
// offset and length in the snippet and the match's line. Called on scan
// workers for FileContent conditions; it changes nothing but what it
// reports, and every failure (no sink, no match, binary bytes, a failed
// conversion, a stale search) reports nothing.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/sql/front/sql_plan.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_SQL {

using rg_Zemlok_SQLShuJuLeiXing::rg_SQLBianYiBiaoDaShi;

// Length of the valid UTF-8 sequence at the start of the bytes (no
// overlong forms, no surrogates, nothing past U+10FFFF); 0 when invalid or
// cut by the available length.
int32_t Utf8SequenceLength(const uint8_t* bytes, int64_t available);

// Legacy text to UTF-8 through the code page snippets use: the system's
// ANSI code page unless a test set another. Empty input gives empty
// output; false when a conversion step fails or yields nothing.
bool AnsiToUtf8(const char* bytes, size_t length, std::string& out);
// 0 restores the system's ANSI code page.
void SetSqlSnippetCodePageForTests(uint32_t codePage);

// The snippet of one match: a byte range [start, end) of the text, or
// start and end -1 and a LIKE pattern (or plain constant) to search, whose
// longest piece between wildcards is looked for.
void EmitSqlContentSnippet(const SqlRunHost* host, int32_t fileId, std::string_view text, int64_t start, int64_t end,
                           const char* pattern, int32_t patternLength, bool ignoreCase);
// The snippet for one operator of a leaf or list item that held: nothing
// for negated operators; a regular expression gives the range its match
// block of the worker slot holds (or, forced, searches the item text); =,
// LIKE and ILIKE search the item text.
void EmitSqlItemSnippet(const SqlRunHost* host, int32_t fileId, const rg_SQLBianYiBiaoDaShi& node, int32_t workerSlot,
                        std::string_view text, int32_t op, const std::string& itemText, bool forceIgnoreCase);

// The snippet text and marks, without the report (tests and the emitter).
struct SqlSnippet {
  std::string text;
  int32_t keywordOffset = 0;
  int32_t keywordLength = 0;
  int32_t line = 0;
};
bool CutSqlSnippet(std::string_view text, int64_t start, int64_t end, const char* pattern, int32_t patternLength,
                   bool ignoreCase, int32_t limit, SqlSnippet& out);

}  // namespace rg_Zemlok_SQL

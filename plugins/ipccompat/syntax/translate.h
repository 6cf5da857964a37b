// The translator's working records and the routines its files share; used
// only inside this folder (the folder's entry points are in syntax.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/ipccompat/query/translation.h"

namespace ipccompat {

enum TokenKind : uint32_t { kTokTerm = 0, kTokBlank = 1, kTokOr = 2, kTokNot = 3, kTokOpen = 4, kTokClose = 5 };

// One byte per character of a term: 1 = from inside double quotes (short
// terms keep theirs without an allocation).
using QuoteMask = std::basic_string<uint8_t>;

struct QueryToken {
  uint32_t kind = kTokTerm;
  std::wstring text;            // without its quote characters
  uint8_t allQuoted = 1;        // no character from outside quotes taken
  uint8_t hasQuotes = 0;
  QuoteMask quotedMask;  // per character: 1 from inside quotes
};

constexpr size_t kMaxNotices = 12;
constexpr size_t kMaxHighlightTerms = 16;
constexpr size_t kMaxHints = 16;
constexpr size_t kMaxPrefilterBytes = 512;
constexpr size_t kMaxSkippedBytes = 400;
// The engine runs at most 32 stages; the SQL stage is the last.
constexpr size_t kMaxSegments = 31;
// Not operators and parentheses the parser follows; deeper is a parse error.
constexpr int32_t kMaxNesting = 256;
// Levels of AND, OR, NOT and parentheses in one condition; the engine refuses
// a statement nested much deeper, so a deeper text is not understood.
constexpr int32_t kMaxConditionDepth = 120;

struct TranslateContext {
  uint8_t matchCase = 0, matchPath = 0, regex = 0, wholeWord = 0, prefix = 0, suffix = 0;
  IndexFieldFlags fields;
  std::vector<std::wstring> highlightTerms;
  std::vector<std::wstring> notices;
  uint8_t matchesAll = 0;
  std::vector<NativeSegment> segments;
  uint8_t queryHasNoOr = 1;
  int32_t nestingDepth = 0;
  int64_t nowTicks = 0;  // read once per translation
};

using HintList = std::vector<std::wstring>;

// Structure.
std::vector<QueryToken> TokenizeDezavozareQuery(const std::wstring& text);

// Plain terms and SQL fragments.
std::string TranslateTerm(const std::wstring& term, const QuoteMask& quotedMask, TranslateContext& ctx,
                          HintList* hints);
bool TryRegexStage(TranslateContext& ctx, const std::string& regex, bool isPath);
bool TryWildcardStage(TranslateContext& ctx, const std::wstring& term, bool hasQuoted, bool isPath);
void AddLongestLiteralHint(HintList* hints, const std::wstring& term);
std::string LikeEscape(const std::string& text, bool wildcards);
std::string SqlQuote(const std::string& text);
std::string RegexEscape(const std::string& text);
std::string RegexCondition(const std::string& column, const std::string& regex, bool matchCase);
std::string LikeCondition(const std::string& column, const std::string& pattern, bool matchCase);
std::wstring SlashToBackslash(std::wstring text);
std::string TranslatePathFunction(const std::wstring& argument, TranslateContext& ctx);
std::string TranslateParentFunction(const std::wstring& argument, TranslateContext& ctx);

// Search functions and filters.
std::string TranslateSearchFunction(const QueryToken& token, TranslateContext& ctx, HintList* hints);
std::string FilterIndexToSql(uint32_t filterIndex, TranslateContext& ctx);
std::string ExtListToSql(const char* list);
std::string JoinConditions(const std::vector<std::string>& parts, const char* word);
std::vector<std::wstring> SplitExtList(const std::wstring& text);
std::wstring LongestLiteralRun(const std::wstring& pattern);
bool HasWildcard(const std::wstring& text);
void AddNotice(TranslateContext& ctx, const std::wstring& text);
std::string ToUtf8(const std::wstring& text);

// Date, size and name-length arguments.
std::string TranslateDateFilter(const std::string& column, const std::wstring& argument, TranslateContext& ctx);
std::string TranslateSizeFilter(const std::wstring& argument, TranslateContext& ctx);
std::string TranslateNameLengthFilter(const std::wstring& argument, TranslateContext& ctx);
std::string NormalizeSizeText(const std::string& utf8);

}  // namespace ipccompat

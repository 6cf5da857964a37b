// The group capsule's value ("扩展名", "修改日期=月", 「重复,至少3份,前10组」):
// its grammar, the aggregate SQL it compiles to, and the small readers and
// writers of its modifier texts that the sentence recognisers reuse.
// Pure functions over constant tables; only table texts and decimal digits
// ever reach the SQL.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

struct ZemGroupDim {
  const wchar_t* name;
  const wchar_t* select;   // null for date rows
  const wchar_t* key;      // null for date rows
  const wchar_t* order;
  const wchar_t* having;   // null: none
  const wchar_t* dateColumn;  // date rows only
  int32_t timeDim;         // capsule dimension of the date column, else 0
  const wchar_t* requiredField;  // optional index field the row needs
};
struct ZemGroupDimSynonym {
  const wchar_t* word;
  int32_t row;
  const wchar_t* unit;  // null: none
};
struct ZemGroupDateUnitPair {
  const wchar_t* word;
  const char* sql;
};
struct ZemGroupOrderPrefix {
  const wchar_t* prefix;
  int32_t kind;
};
enum ZemGroupThresholdPosition { kZemThresholdPrefix, kZemThresholdSuffix };
struct ZemGroupThresholdPattern {
  const wchar_t* word;
  const wchar_t* op;
  ZemGroupThresholdPosition position;
};

extern const std::span<const ZemGroupDim> kZemGroupDims;
extern const std::span<const ZemGroupDimSynonym> kZemGroupDimSynonyms;
extern const std::span<const ZemGroupDateUnitPair> kZemGroupDateUnits;
extern const std::span<const ZemGroupOrderPrefix> kZemGroupOrderPrefixes;
extern const std::span<const wchar_t* const> kZemAscendingWords;
extern const std::span<const wchar_t* const> kZemDescendingWords;
extern const std::span<const ZemGroupThresholdPattern> kZemGroupThresholdPatterns;
extern const std::span<const wchar_t* const> kZemSingleCopyWords;

// Order kinds: 0 count, 1 total size, 2 average size, 3 time, 4 group name.
enum ZemGroupOrderKind : int32_t {
  kZemGroupOrderCount = 0,
  kZemGroupOrderTotalSize = 1,
  kZemGroupOrderAverageSize = 2,
  kZemGroupOrderTime = 3,
  kZemGroupOrderName = 4,
};

// The aggregate SQL of a group value; empty when the value is invalid.
std::string ZemGroupValueToSql(const std::wstring& value);
// Row of kZemGroupDims named by `word` (row names, then synonyms), or -1.
// A synonym's unit is written to `unit` when it has one and `unit` is given.
int32_t ZemGroupDimIndex(const std::wstring& word, std::wstring* unit);
// "year", "month", "week", "day" or "hour"; "day" for the empty word; null
// for any other word.
const char* ZemGroupDateUnit(const std::wstring& unitWord);
// Capsule dimension of the time column the value's row needs (4, 3, 5), else 0.
int32_t ZemGroupDimTimeColumnDim(const std::wstring& value);
// The optional index field (UTF-8) the value's row needs ("别名"); empty for none.
std::string ZemGroupDimRequiredField(const std::wstring& value);
// The value's SQL orders its groups by total or average size.
bool ZemGroupOrdersBySize(const std::wstring& value);

// A count (ASCII digits, or Chinese numerals) at `start`, at least 1.
bool ZemParseCountAt(const std::wstring& text, size_t start, size_t* length, int64_t* value);
// A copy-count threshold (至少3份, 3个以上, 唯一 ...): operator and decimal count.
bool ZemMatchGroupThreshold(const std::wstring& text, std::wstring& op, std::wstring& count);
// The canonical modifier text of a threshold; empty for an unknown operator.
std::wstring ZemGroupThresholdText(const std::wstring& op, const std::wstring& count);
// An order modifier (按总大小, 按名称降序, 升序 ...).
bool ZemParseGroupOrderModifier(const std::wstring& text, int32_t& kind, bool& ascending);
// 按份数, 按总大小, 按平均大小, 按时间; 按名称 for 4 and any other value.
const wchar_t* ZemGroupOrderName(int32_t kind);
// Ascending unless told otherwise only for the group name.
inline bool ZemGroupOrderDefaultAscending(int32_t kind) { return kind == kZemGroupOrderName; }

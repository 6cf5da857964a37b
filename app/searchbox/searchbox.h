// The search box's capsule model, shared by the shell, the views and every
// part of the search box: the dimension registry (ZEM_DIMS and the plug-in
// dimensions), the capsule record and a window's capsule state, the "@"
// token grammar with its chain-text reader and writer, value presets and
// common places, the per-dimension input history, capsule compilation and
// query submission.
//
// Everything here runs on the UI thread against the current window
// (ZemSearchWindow::Cur), except the pure text functions (token parse,
// chain read, value quoting), which touch no window and no global table.
//
// Blanks: words and values are cut at space, tab, CR, LF and U+3000; texts
// are trimmed of space, tab, CR and LF only. "Ignoring case" is the C
// runtime's wide compare (_wcsicmp), which under msvcrt folds ASCII only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/plainspeech/text.h"  // ZemTrimBlanks: the trim set
#include "app/core/model/capsule.h"

struct ZemSearchWindow;

// ---------------------------------------------------------------------------
// Dimension registry
// ---------------------------------------------------------------------------

// How a dimension's value becomes an engine query.
enum ZemDimEditor : int32_t {
  kZemEditorName = 0,
  kZemEditorContent = 1,
  kZemEditorTime = 2,
  kZemEditorSize = 3,
  kZemEditorCategory = 4,
  kZemEditorAttribute = 5,
  kZemEditorScore = 6,
  kZemEditorSort = 7,
  kZemEditorPath = 8,
  kZemEditorExtension = 9,
  kZemEditorSentence = 10,
  kZemEditorSql = 11,
  kZemEditorContains = 12,
  kZemEditorStatistics = 13,
  kZemEditorGroup = 14,
  kZemEditorDepth = 15,
  kZemEditorDirCounts = 16,
};

// Built-in dimension ids (the id column of ZEM_DIMS).
enum ZemDimId : int32_t {
  kZemDimName = 1,
  kZemDimContent = 2,
  kZemDimCreateTime = 3,
  kZemDimModTime = 4,
  kZemDimAccessTime = 5,
  kZemDimSize = 6,
  kZemDimCategory = 7,
  kZemDimAttribute = 8,
  kZemDimScore = 9,
  kZemDimSort = 10,
  kZemDimPath = 11,
  kZemDimExtension = 12,
  kZemDimSentence = 13,
  kZemDimSql = 14,
  kZemDimContains = 15,
  kZemDimStatistics = 16,
  kZemDimGroup = 17,
  kZemDimDepth = 18,
  kZemDimDirCounts = 19,
};
constexpr int32_t kZemFirstPluginDim = 1000;

// One row of a constant preset list; value and labelKey both null ends it.
struct ZemDimPreset {
  int32_t kind;
  const wchar_t* value;
  const wchar_t* labelKey;
  const wchar_t* hintKey;
  int32_t arg;
};

// One row of ZEM_DIMS.
struct ZemDimDef {
  int32_t id;
  const wchar_t* const* aliases;  // ended by a null entry; the first is the history key
  const wchar_t* titleKey;
  const char* field;    // optional index field (zem_db_IsFieldEnabled), or null
  const char* column;   // alltable column, or null
  int32_t editor;       // ZemDimEditor
  bool typed;
  const wchar_t* defaultValue;  // or null
  const ZemDimPreset* presets;  // or null
  bool history;         // default of switch 0
  bool cache;           // default of switch 1
  int32_t valueSource;  // 0 none, 1 categories, 2 sort fields, 3 common places
  bool blanks;          // the value may hold blanks (runs to the next token)
  const int32_t* siblings;  // ended by a negative id, or null
  const wchar_t* plainKey;  // or null
};

constexpr int kZemDimCount = 19;
// The built-in dimensions in row order (the order decides alias look-up).
extern const ZemDimDef ZEM_DIMS[kZemDimCount];
// The row of a built-in id, or null.
const ZemDimDef* ZemDimDefById(int32_t id);

// One row of a dimension's value list at run time.
struct ZemValueRow {
  // 0 header, 1 value, 2 match mode (arg), 3 switch to dimension dim,
  // 4 examples, 5 match target (arg), 6 statistics sort (arg)
  int32_t kind = 0;
  std::wstring value;
  std::wstring label;
  std::wstring hint;
  int32_t arg = -1;
  int32_t dim = 0;
  bool fromHistory = false;
};

// The run-time description of a built-in or plug-in dimension.
struct ZemDimInfo {
  int32_t id = 0;
  std::vector<std::wstring> aliases;
  std::wstring title;
  std::string field;   // UTF-8, empty: needs no index field
  std::string column;  // UTF-8
  int32_t editor = 0;
  bool typed = true;
  std::wstring defaultValue;
  std::vector<ZemValueRow> presets;  // only when asked
  bool history = true;
  bool cache = true;
  int32_t valueSource = 0;
  std::vector<int32_t> siblings;
  bool blanks = true;
  std::wstring pluginId;  // non-empty: a plug-in dimension
  std::wstring tagId;
  bool tagRequest = false;
  bool FieldEnabled() const;
};

bool ZemDimInfoGet(int32_t id, ZemDimInfo* out, bool withPresets);
// The name must already be lower-cased by the caller (ASCII folding).
bool ZemDimByAlias(const std::wstring& name, int32_t* id);
bool ZemDimExists(int32_t id);
bool ZemDimFieldEnabled(int32_t id);
bool ZemGroupValueFieldsEnabled(const std::wstring& value);
std::wstring ZemDimPlainExampleKey(int32_t id);
// The localised title (the first alias when the key has no text); empty for no dimension.
std::wstring ZemDimTitle(int32_t id);
// The first alias (the title when there is none): the name written in tokens.
std::wstring ZemDimName(int32_t id);
bool ZemDimTakesBlanks(int32_t id);

bool ZemDimHasPresets(int32_t id);
bool ZemDimHasMatchModes(int32_t id);
bool ZemDimHasMatchTargets(int32_t id);

// ---- Switches (0 允许搜索记录, 1 允许缓存数据, 2 默认展开待选项) ----
std::wstring ZemDimHistoryKey(int32_t id);
// The user's three switch values (-1 default, 0 off, 1 on), or null; the
// row lives in the configuration's switch table (胶囊档位设置).
// (The function shares its name with the row type: say "struct" for the type.)
struct ZemDimSettingsRow* ZemDimSettingsRow(int32_t id, bool create);
int32_t ZemDimSettingStored(const struct ZemDimSettingsRow& row, int32_t which);
void ZemDimSettingStore(struct ZemDimSettingsRow* row, int32_t which, int32_t value);
bool ZemDimSettingDefault(int32_t id, int32_t which);
bool ZemDimSettingGet(int32_t id, int32_t which);
bool ZemDimCacheAllowed(int32_t id);

// ---- Plug-in dimensions ----
// Rebuilds them from the plug-in host and revalidates every window.
void ZemPluginDimsRebuild();
// Drops the window's capsules whose dimension is gone; searches when it did.
void ZemCapsulesRevalidateWindow(ZemSearchWindow* window);

// ---------------------------------------------------------------------------
// Capsules
// ---------------------------------------------------------------------------

// Match targets (index = matchTarget): name, localisation key, Lua field.
struct ZemMatchTarget {
  const wchar_t* name;
  const wchar_t* key;
  const char* luaField;  // null for 0 (auto)
};
constexpr int kZemMatchTargetCount = 5;
extern const ZemMatchTarget ZemMatchTargets[kZemMatchTargetCount];
// Name and key of 0..4; false outside.
bool ZemMatchTargetRow(int32_t index, std::wstring* name, std::wstring* key);
// Lua field of 1..4; null outside.
const char* ZemMatchTargetLuaField(int32_t index);
int32_t ZemCapsuleEffectiveTarget(const ZemCapsule& capsule);
// The target a path capsule implies (1 for a path capsule pinned to 0 or 1), else 0.
int32_t ZemCapsuleImplicitTarget(const ZemCapsule& capsule);
// Takes part in the search (compiled with a query, a raw stage, a live mode tag).
bool ZemCapsuleActive(const ZemCapsule& capsule);

// ---------------------------------------------------------------------------
// Capsule text: the "@" token grammar, the chain reader and writer
// ---------------------------------------------------------------------------

// 0 no token; 1 a token with a value part; 2 a token with an empty value part.
// On success: dim, the raw value part, mode (-1 not given), target (-1 not
// given), statSort (-2 not given). Outputs untouched on 0.
int ZemCapsuleTokenParse(const std::wstring& word, int32_t* dim, std::wstring* value, int32_t* mode,
                         int32_t* target, int32_t* statSort);
// 1 fewer first, 0 more first, -1 no sort, -2 not a sort word.
int32_t ZemStatSortWord(const std::wstring& word);
// Match-mode option word (exact): 1 regex, 0 wildcard, -1 none.
int32_t ZemMatchModeWord(const std::wstring& word);
// Match-target option word (lower-cased): 0..4, -1 none.
int32_t ZemMatchTargetWord(const std::wstring& word);

bool ZemIsBlank(wchar_t c);       // space, tab, CR, LF, U+3000
bool ZemIsTrimBlank(wchar_t c);   // space, tab, CR, LF
bool ZemHasBlank(const std::wstring& text);
std::wstring ZemJoinWords(const std::wstring& a, const std::wstring& b);
std::vector<std::wstring> ZemSplitAlternatives(const std::wstring& text);
// Case folding of this subsystem (ASCII under msvcrt).
std::wstring ZemFoldLower(const std::wstring& text);
bool ZemEqualsIgnoreCase(const std::wstring& a, const std::wstring& b);

// Where a typed value of dimension dim ends in text[start, end): the value
// (quotes removed, trimmed) and the index after it.
void ZemCapsuleValueExtent(int32_t dim, const std::wstring& text, size_t start, size_t end,
                           std::wstring* value, size_t* next);
bool ZemIsFolderList(const std::wstring& text);
void ZemFolderListPrefix(const std::wstring& text, size_t a, size_t b, std::wstring* prefix, size_t* prefixEnd);

// One token found in a chain text.
struct ZemChainToken {
  int32_t dim = 0;
  int32_t parse = 0;        // 1 or 2 (ZemCapsuleTokenParse)
  size_t start = 0;         // the "@"
  size_t valueStart = 0;    // where the value part begins in the word
  size_t valueEnd = 0;      // just past the value as extracted
  std::wstring value;       // extracted (ZemCapsuleValueExtent)
  int32_t mode = -1;
  int32_t target = -1;
  int32_t statSort = -2;
};
// A chain text read without touching any window.
struct ZemChainReading {
  std::vector<ZemChainToken> tokens;
  std::wstring prefix;        // before the first token, untrimmed
  std::vector<std::wstring> between;  // after token k's value, before token k+1, trimmed
  std::wstring tail;          // after the last value, trimmed
  // All plain words in order (prefix, betweens, tail joined by single spaces).
  std::wstring Words() const;
};
ZemChainReading ZemChainTextRead(const std::wstring& text);
// A fresh capsule from a read token (statSort -2 stored as -1); not compiled.
ZemCapsule ZemCapsuleFromToken(const ZemChainToken& token);

// Writer.
std::wstring ZemCapsuleValueQuoted(int32_t dim, const std::wstring& value);
// "[...]" of the pinned options (empty when none); source form writes 自动
// for a pinned auto target where the display form would leave it out.
std::wstring ZemCapsuleOptionsText(const ZemCapsule& capsule, bool sourceForm);
bool ZemCapsulePlainForm(const ZemCapsule& capsule, std::wstring* out);
// Box words and a chain (not necessarily a window's) as one line.
std::wstring ZemChainTextOf(const std::wstring& boxWords, const std::vector<ZemCapsule>& chain);
// The current window's.
std::wstring ZemChainToText(const std::wstring& boxWords);
std::wstring ZemCapsuleRangeToText(int32_t i, int32_t j);

// The description of one capsule handed to plug-ins.
struct ZemCapsuleTag {
  std::wstring dimName, tagId, pluginId, value, plainForm, query, chain;
};
void ZemCapsuleFillTag(const ZemCapsule& capsule, const std::wstring& plainForm, ZemCapsuleTag* tag);

// ---------------------------------------------------------------------------
// Value presets, common places and folders
// ---------------------------------------------------------------------------

constexpr int kZemCommonPlaceCount = 8;
// The eight place paths (empty when unavailable), computed once.
const std::vector<std::wstring>& ZemCommonPlacePaths();
void ZemCommonPlaceRowsAppend(std::vector<ZemValueRow>* rows);
bool ZemPathWordResolve(const std::wstring& word, std::wstring* path);
std::wstring ZemNormalizeFolderPath(const std::wstring& text);
bool ZemParseFolderPath(const std::wstring& text, std::wstring* path);
bool ZemPathCapsuleText(const std::wstring& value, std::wstring* out);
// folder + "\*" (or "*" after a "\"), in double quotes when it holds a blank.
std::wstring ZemFolderWildcard(const std::wstring& folder);
// The last part of a folder path, a place's localised name for a common place.
std::wstring ZemFolderDisplayName(const std::wstring& folder);
// The localised name of the common place whose path is the folder, or empty.
std::wstring ZemCommonPlaceLabel(const std::wstring& folder);
// A directory exists (every disk probe of the value reader goes here).
bool ZemFolderExists(const std::wstring& path);
uint64_t ZemFolderProbeCount();
// Test hook: forget the computed common places.
void ZemCommonPlacesResetForTests();

// ---------------------------------------------------------------------------
// Input history and plug-in answer cache
// ---------------------------------------------------------------------------

// One entry: value, mode word (type), query, match mode. The lists live in
// the configuration's history table (胶囊输入历史), newest first.
using ZemHistoryEntry = ZemCapsuleHistoryEntry;
using ZemHistoryList = std::vector<ZemHistoryEntry>;
// The dimension's list, created when absent; null for an empty key.
ZemHistoryList* ZemDimHistory(int32_t id);
const ZemHistoryEntry* ZemHistoryFind(const ZemHistoryList& list, const std::wstring& value);
bool ZemHistoryPushFront(ZemHistoryList* list, const ZemHistoryEntry& entry);
void ZemCapsuleHistoryAdd(int32_t dim, const std::wstring& value, int32_t matchMode);
void ZemCapsuleCacheAdd(int32_t dim, const std::wstring& value, const std::wstring& modeWord,
                        const std::wstring& query);
void ZemCapsuleHistoryRemove(int32_t dim, const std::wstring& value);
int32_t ZemCapsuleHistoryCount(int32_t dim);
void ZemCapsuleHistoryClear(int32_t dim);

// ---------------------------------------------------------------------------
// Compilation and submission
// ---------------------------------------------------------------------------

// 1 regex when pinned so or when the window is in regex mode, else 0.
int32_t ZemCapsuleEffectiveMode(const ZemCapsule& capsule);
// Compiles capsule for dimension dim and value with its pinned options
// (matchMode, matchTarget, statSort kept); sets key, query, queryType,
// compiled and fieldOff.
void ZemCapsuleCompile(ZemCapsule* capsule, int32_t dim, const std::wstring& value);
// Recompiles the current window's capsules that went stale: the field state
// changed, the window's mode changed under a capsule that follows it, or the
// clock minute moved under a relative time.
void ZemCapsulesRefresh();
// Submits the current window's chain with the box words. False when nothing
// was submitted (no engine, scanning, no result) or the engine refused.
bool ZemRunSearch(const std::wstring& boxWords, bool recordHistory);
// A new search's list: no focus or anchor, scrolled to the top, no cut marks.
void ZemListResetForSearch(ZemSearchWindow* window);
// One query for the current window (search id, title, timer, preview).
bool ZemSubmitQuery(const std::string& queryUtf8, int32_t engineType, const std::wstring& title);
// Tests: the query and type instead of zem_result_Query; returns the search id (-1 refused).
using ZemSubmitHook = int (*)(const std::string& query, int32_t type);
void ZemSetSubmitHookForTests(ZemSubmitHook hook);

// Stage classes, ordered highest first: ordinary, sort, content.
constexpr int32_t kZemStageOrdinary = 0;
constexpr int32_t kZemStageSort = static_cast<int32_t>(0x80000001u);
constexpr int32_t kZemStageContent = static_cast<int32_t>(0x80000000u);
int32_t ZemCapsuleStageClass(const ZemCapsule& capsule, const std::wstring& query);
// Engine search type of a search-mode index 0..4 (0, 1, 2, -3, -4).
int32_t ZemModeEngineType(int32_t mode);
// Stage mode name of a search-mode index: 通配符, 正则, SQL, Lua.
std::wstring ZemModeNameOf(int32_t mode);
// regex 1, sql 2, lua -3, lua-exec -4, else 0.
int32_t ZemModeKindEngineType(const std::wstring& kind);
// Appends one stage object (members in the byte order of their UTF-8 keys).
void ZemChainStageJson(picojson::array* stages, const std::wstring& modeName, const std::wstring& query,
                       int32_t target, const std::wstring& sortColumn, int32_t sortOrder);

// ---- Plain-speech capsules ----
// The Lua filter program of a contains (statistics false) or statistics value; empty when not understood.
std::wstring ZemContainsCapsuleLua(const std::wstring& value, bool statistics);
// The count column a statistics capsule sorts by, with statSort as the order.
bool ZemCapsuleStatSortColumn(const ZemCapsule& capsule, std::wstring* column, int32_t* order);
// Re-splits the first one-sentence capsule before a search.
void ZemOneSentenceSync();

// ---------------------------------------------------------------------------
// Labels, display texts, red state and status texts
// ---------------------------------------------------------------------------

std::wstring ZemCapsuleLabel(const ZemCapsule& capsule, bool withOptions);
std::wstring ZemCapsuleDisplayText(const ZemCapsule& capsule, bool withOptions);
// The display text, with the label it begins with (one title look-up for both).
std::wstring ZemCapsuleDisplayText(const ZemCapsule& capsule, bool withOptions, std::wstring* label);
bool ZemCapsuleIsRed(const ZemCapsule& capsule);
std::wstring ZemStripSelectPrefix(const std::wstring& sql);
std::wstring ZemCapsuleErrorText(const ZemCapsule& capsule);
// 0 the text is the query, 1 a hint, 2 an error; a null out returns 1.
int32_t ZemCapsuleStatusText(const ZemCapsule& capsule, std::wstring* out);

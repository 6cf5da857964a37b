// The SQL builder's model: the form state, its condition rows, the SQL text
// built from them, the ready-made templates and the string tables. Pure logic:
// nothing here includes <windows.h>. The engine's filter list, the host's
// calls, the clipboard, the UI language and the string resources come in
// through BuilderPlatform; the window's repaint through BuilderView.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sdk/zemplugin.h"

namespace querysmith {

// ---- Platform seams ----

// Everything of the outside world the model touches. The plug-in installs the
// real one; tests install a recording fake.
class BuilderPlatform {
 public:
  virtual ~BuilderPlatform() = default;
  // The engine's file-type filter table as UTF-8 JSON; empty without an engine.
  virtual std::string FilterListJson() = 0;
  // Whether a host table is present (Run sends nothing without one).
  virtual bool HasHost() = 0;
  // SetSearchText of the host table (slot 11); -1 when the slot is missing.
  virtual int32_t SetSearchText(ZemWindowToken window, const std::string& text, const char* mode, int32_t run) = 0;
  // Whether the extension function settings.get was found.
  virtual bool HasSettingsGet() = 0;
  // settings.get with the host's reply rule: a null buffer asks for the length.
  virtual int32_t SettingsGet(ZemWindowToken window, char* buf, int32_t len) = 0;
  // Puts the text on the clipboard as Unicode text; false when the clipboard
  // could not be opened.
  virtual bool WriteClipboard(const std::wstring& text) = 0;
  // The user's default UI language identifier (a LANGID).
  virtual uint16_t UserUiLanguage() = 0;
  // The bytes of one RCDATA resource of the plug-in; empty when missing.
  virtual std::string LoadStringTable(int resourceId) = 0;
  // The fingerprint of the window's latest search; -1 when not known.
  virtual int32_t SearchFingerprint(ZemWindowToken) { return -1; }
  // The outcome of the window's first search after `since`: 1 failed (its
  // error in `message`), 0 answered, -1 not known yet.
  virtual int32_t SearchOutcome(ZemWindowToken, int32_t /*since*/, std::string* /*message*/) { return -1; }
};

// What the window does for the model. Until a window exists the model calls
// no view at all.
class BuilderView {
 public:
  virtual ~BuilderView() = default;
  virtual void Repaint() = 0;
  // Scroll to the top, no focus, no hover, no open list (the preview's caret
  // and selection are the model's own and reset by the model).
  virtual void ResetInteraction() = 0;
};

// ---- Rows ----

enum SqlFieldKind : int32_t {
  kFieldFileType = 0,
  kFieldSize,
  kFieldPath,
  kFieldExt,
  kFieldFName,
  kFieldModTime,
  kFieldFileContent,
  kFieldFAttr,
  kFieldIsDir,
  kFieldParentName,
  kFieldParentPath,
  kFieldAnyParent,
  kFieldScore,
  kFieldFileNumber,
  kFieldCustom,
  kFieldKindCount
};

struct SqlCondition {
  int32_t joinOr = 0;  // 0 AND, 1 OR with the previous emitted row
  int32_t field = kFieldFileType;
  int32_t op = 0;
  int32_t preset = 2;  // ModTime preset (2 = last 30 days)
  std::wstring value;
  std::wstring value2;
  std::wstring value3;
  int32_t unit = 2;   // 0 B, 1 K, 2 M, 3 G
  int32_t unit2 = 2;
  bool includeSubfolders = true;
};

struct FileTypeEntry {
  std::wstring name;
  int32_t typeCode = 0;
};

// One operator of a field kind: its SQL text, string key and built-in label,
// and how the drop-down shows it (0 the label, 1 SQL + localised label, 2 the
// localised label alone).
struct SqlOperator {
  const wchar_t* sql;
  const char* key;
  const wchar_t* label;
  int32_t style;
};

struct SqlOperatorTable {
  const SqlOperator* ops;
  int32_t count;
};

struct LabelledItem {
  const char* key;
  const wchar_t* label;
  const wchar_t* sql;  // the column or condition the item stands for; may be null
};

SqlOperatorTable OperatorsOf(int32_t field);
// The kind's label in the field drop-down (localised).
std::wstring FieldKindLabel(int32_t field);
// The SQL column of a kind; empty for Custom.
const wchar_t* FieldColumn(int32_t field);
// What the operator drop-down shows for op; empty outside the table.
std::wstring OperatorLabel(int32_t field, int32_t op);
// The SQL text of op; empty outside the table.
std::wstring OperatorSql(int32_t field, int32_t op);
extern const LabelledItem kTimePresets[6];
extern const wchar_t* const kSizeUnitTexts[4];
std::wstring PresetLabel(int32_t preset);
// Value-field placeholder of a kind (localised); empty for kinds without one.
std::wstring PlaceholderText(int32_t field);
// What an empty, unfocused value field shows as its default ("100", "[SH]",
// "80"), and what the row then searches; empty for other kinds.
const wchar_t* DefaultValueText(int32_t field);

std::wstring QuoteSqlText(const std::wstring& text);
std::wstring EscapeBackslashes(const std::wstring& text);
std::wstring ConditionToSql(const SqlCondition& row);
// Why a row whose text was typed makes no condition (a date that is no day,
// one bound of a between, an Ext of dots): the row is marked and Run refuses
// while it is there. Empty for a row that makes its condition or is left
// empty.
std::wstring ConditionProblem(const SqlCondition& row);

// Keyword ranks: 2i for an exact match of keyword i, 2i + 1 for a containment,
// -1 for none (case-folded).
int32_t MatchKeywordRank(const std::wstring& name, const std::vector<std::wstring>& keywords);
const std::vector<std::wstring>& VideoKeywords();
const std::vector<std::wstring>& DocumentKeywords();
std::wstring PickVideoTypeName(const std::vector<FileTypeEntry>& types);
std::vector<std::wstring> DocumentTypeNames(const std::vector<FileTypeEntry>& types);
std::wstring DefaultFileTypeValue(const std::vector<FileTypeEntry>& types);
// Parses a filter-table text into entries; false (and `out` untouched) when
// the text is empty, no JSON array, or names no category.
bool ParseFileTypeList(const std::string& json, std::vector<FileTypeEntry>* out);

// ---- The form ----

constexpr int kColumnCount = 12;
constexpr int kAggregateCount = 6;
extern const wchar_t* const kColumnNames[kColumnCount];
extern const wchar_t* const kAggregateExprs[kAggregateCount];
extern const LabelledItem kGroupRows[6];
extern const LabelledItem kOrderRows[7];
extern const LabelledItem kModeRows[3];

// The preview editor's lines, caret and selection.
struct PreviewState {
  std::vector<std::wstring> lines{L""};
  int32_t caretLine = 0;
  int32_t caretCol = 0;
  bool selecting = false;  // a selection from the anchor to the caret exists
  int32_t anchorLine = 0;
  int32_t anchorCol = 0;
  float scrollY = 0;
};

struct SqlBuilderState {
  int32_t selectMode = 0;  // 0 "*", 1 chosen columns, 2 aggregates
  bool columns[kColumnCount] = {};
  bool aggregates[kAggregateCount] = {true};
  int32_t groupBy = 0;
  std::wstring having;
  std::vector<SqlCondition> conditions;
  bool hideSystemHidden = true;
  int32_t orderBy = 0;
  bool orderAsc = false;
  int32_t thenBy = 0;
  bool thenAsc = false;
  std::wstring limit;
  std::wstring sqlText;
  std::wstring statusText;
  std::vector<FileTypeEntry> fileTypes;
  ZemWindowToken windowToken = 0;
  // A Run whose search is still to answer: the window it went to, the
  // search before it, and the timer ticks left to wait.
  struct {
    bool active = false;
    ZemWindowToken window = 0;
    int32_t since = -1;
    int32_t ticksLeft = 0;
  } runCheck;
  PreviewState preview;
};

// The model with its seams; one per plug-in.
struct SqlBuilder {
  SqlBuilderState state;
  BuilderPlatform* platform = nullptr;
  BuilderView* view = nullptr;  // null while no window exists
};

std::wstring BuildSqlText(const SqlBuilderState& state);
std::wstring TrimSqlText(const std::wstring& text);
void SplitPreviewLines(SqlBuilderState* state);
void RegenerateSql(SqlBuilder* b);
void ResetSqlBuilder(SqlBuilder* b);
void LoadFileTypeList(SqlBuilder* b);
// A new row with the defaults and the default category.
SqlCondition NewConditionRow(const std::vector<FileTypeEntry>& types);
// Changes a row's field kind, resetting its operator and values; false when
// the kind is the one it has or the row does not exist.
bool ChangeConditionField(SqlBuilder* b, int32_t row, int32_t field);
// Replaces sqlText with a text of the program's own (template, kw-sql): the
// preview is split again, the caret goes to the start, no selection.
void SetPreviewSql(SqlBuilder* b, const std::wstring& sql);
void CopySqlToClipboard(SqlBuilder* b);
// One timer tick of a Run's check: an SQL error of the search it started
// replaces the status text.
void CheckRunOutcome(SqlBuilder* b);
// The first row ConditionProblem marks; -1 for none.
int32_t FirstMarkedRow(const SqlBuilderState& state);
// Refused, with a status naming the row, while a row is marked and the
// preview holds the rows' own SQL; otherwise SendSqlToHost.
void RunSqlInHost(SqlBuilder* b);
// Hands sqlText to the search window and runs it there, whatever the rows
// say: the kw-sql mode's SQL is never theirs.
void SendSqlToHost(SqlBuilder* b);
void Repaint(SqlBuilder* b);

// ---- Templates ----

constexpr int kTemplateCount = 15;
extern const LabelledItem kTemplates[kTemplateCount];
std::wstring TemplateLabel(int32_t index);
std::wstring TemplateSql(int32_t index, const std::vector<FileTypeEntry>& types);
void ApplySqlTemplate(SqlBuilder* b, int32_t index);
std::wstring KeywordSqlTemplate(const std::vector<FileTypeEntry>& types);
std::wstring FillKeywordTemplate(const std::wstring& keyword, const std::wstring& sqlTemplate);

// ---- Strings ----

constexpr int kStringTableCount = 5;
constexpr int kStringTableFirstId = 301;
// The current table index (-1 until a table was chosen) and the five maps.
struct StringTables {
  int32_t current = -1;
  std::map<std::string, std::wstring> maps[kStringTableCount];
};
StringTables& Strings();

std::wstring SgText(const char* key, const wchar_t* fallback);
// Reads one JSON string literal at *pos (after white space); advances past it.
bool ReadJsonString(const std::string& text, size_t* pos, std::wstring* out);
void ParseSgTable(const std::string& text, std::map<std::string, std::wstring>* map);
std::string SystemLanguageCode(uint16_t uiLanguage);
std::string PickSqlBuilderLanguage(BuilderPlatform* platform, ZemWindowToken window);
int32_t LanguageTableIndex(const std::string& code);
std::wstring MenuLabelFor(const std::string& code);
// Picks the language of a window, reloads that table and makes it current.
void ChooseStringTable(BuilderPlatform* platform, ZemWindowToken window);

// ---- Text conversion (the system's UTF-8 converter) ----

std::string WideToUtf8(const std::wstring& text);
std::wstring Utf8ZToWide(const char* text);
std::wstring Utf8ToWide(const std::string& text);

}  // namespace querysmith

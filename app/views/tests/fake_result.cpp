/*
 * Answers the engine-call table from a FakeResult that a test fills in, so list code runs without
 * an engine. The table holds plain function pointers with no context argument, so the readers find
 * their data through g_fake, which Install or InstallAggregate points at the installed object.
 * Data is read at call time, so edits made after installing show at once. FakeResultCalls starts
 * from the counting table and replaces the entries scripted here; InstallAggregate adds the group
 * and SQL readers on top. Many readers also count their calls by name, and most computed strings
 * share a single buffer.
 */
#include "app/views/tests/fake_result.h"

#include <algorithm>

#include "app/views/tests/views_fixture.h"

namespace {

// Not owned, and null until an install. The installed object must stay alive at the same address
// for as long as the table may be called.
FakeResult* g_fake = nullptr;
// Keys are the table's member names, such as "db_GetName". Readers that do not call this, such as
// Time or IsDir, leave no count.
int Count(const char* name) { return ++EngineCallCounts()[name]; }

int GetFileId(zem_result*, int pos) {
  Count("result_GetFileId");
  return pos >= 0 && pos < static_cast<int>(g_fake->ids.size()) ? g_fake->ids[static_cast<size_t>(pos)] : -1;
}
// Maps an id back to its row by linear search; a duplicated id answers with its first row.
int GetFileIdIndex(zem_result*, int id) {
  Count("result_GetFileIdIndex");
  auto it = std::find(g_fake->ids.begin(), g_fake->ids.end(), id);
  return it == g_fake->ids.end() ? -1 : static_cast<int>(it - g_fake->ids.begin());
}
// With cap 2 over ids 100, 101, 102 it writes 100 and 101 and returns 2. cap must not be negative.
int CopyAllFileId(zem_result*, int* out, int cap) {
  Count("result_CopyAllFileId");
  int n = std::min(cap, static_cast<int>(g_fake->ids.size()));
  std::copy(g_fake->ids.begin(), g_fake->ids.begin() + n, out);
  return n;
}
// The selection is a std::set, so ids come out ascending, not in result order. The cap is tested
// before each write, so cap 0 writes nothing.
int CopySelectedFileId(zem_result*, int* out, int cap) {
  Count("result_CopySelectedFileId");
  int n = 0;
  for (int id : g_fake->selected) {
    if (n >= cap) break;
    out[n++] = id;
  }
  return n;
}
int GetSelectedCount(zem_result*) {
  Count("result_GetSelectedCount");
  return static_cast<int>(g_fake->selected.size());
}
int IsSelected(zem_result*, int id) {
  Count("result_IsSelected");
  return g_fake->selected.count(id) ? 1 : 0;
}
// Takes a row, where IsSelected takes an id: with Rows(3), row 1 asks about id 101. A row out of
// range is unselected.
int IsSelectedByIndex(zem_result*, int pos) {
  Count("result_IsSelectedByIndex");
  return pos >= 0 && pos < static_cast<int>(g_fake->ids.size()) && g_fake->selected.count(g_fake->ids[static_cast<size_t>(pos)]);
}
// Refuses an id that is not in the result. Adding one that is already selected still returns 1.
int SelectAdd(zem_result*, int id) {
  Count("result_SelectAdd");
  if (std::find(g_fake->ids.begin(), g_fake->ids.end(), id) == g_fake->ids.end()) return 0;
  g_fake->selected.insert(id);
  return 1;
}
int SelectRemove(zem_result*, int id) {
  Count("result_SelectRemove");
  return g_fake->selected.erase(id) ? 1 : 0;
}
void SelectClear(zem_result*) {
  Count("result_SelectClear");
  g_fake->selected.clear();
}
// Adds every row's id to the selection without clearing it first, so an id scripted into selected
// from outside the result stays.
int SelectAll(zem_result*) {
  Count("result_SelectAll");
  g_fake->selected.insert(g_fake->ids.begin(), g_fake->ids.end());
  return 1;
}
// The pointer goes straight into the FakeResult's string and holds only until a test changes
// luaKeys.
const char* LuaKeys(zem_result*) {
  Count("result_GetLuaKeyArray");
  return g_fake->luaKeys.empty() ? nullptr : g_fake->luaKeys.c_str();
}
const char* Keywords(zem_result*, int) {
  Count("result_GetMatchKeywordsEx");
  return g_fake->keywords.c_str();
}

// The one buffer behind Text. The next reader that returns through it replaces the contents, so a
// caller must copy a name before asking for, say, the parent directory.
std::string g_text;
const char* Text(const std::string& s) {
  g_text = s;
  return g_text.c_str();
}
const char* Name(zem_engine*, int id) {
  Count("db_GetName");
  auto it = g_fake->names.find(id);
  return Text(it != g_fake->names.end() ? it->second : "f" + std::to_string(id) + ".txt");
}
const char* Parent(zem_engine*, int) {
  Count("db_GetParentDirectory");
  return Text("C:\\dir");
}
// A parent id of -1 is what marks a drive root; other ids all share parent 1.
int ParentId(zem_engine*, int id) {
  Count("db_GetParentDirectoryId");
  return g_fake->driveRoots.count(id) ? -1 : 1;
}
// Null means no alias, while an alias scripted as an empty string comes back as a non-null empty
// text.
const char* Alias(zem_engine*, int id) {
  Count("db_GetAlias");
  auto it = g_fake->aliases.find(id);
  return it == g_fake->aliases.end() ? nullptr : Text(it->second);
}
int64_t Size(zem_engine*, int id) {
  Count("db_GetFileSize");
  auto it = g_fake->sizes.find(id);
  return it == g_fake->sizes.end() ? 10 : it->second;
}
int64_t Time(zem_engine*, int) { return 0; }
uint32_t Attributes(zem_engine*, int) {
  Count("db_GetFileAttributes");
  return 0x20;
}
// As an int this is 65534; a caller sees -2 only after narrowing it to a signed 16-bit value.
int Rating(zem_engine*, int) {
  Count("db_GetRating");
  return 0xFFFE;  // -2 as a 16-bit value
}
int FieldEnabled(zem_engine*, const char* field) { return g_fake->disabledFields.count(field) ? 0 : 1; }
const char* Drives(zem_engine*, int) { return g_fake->drivesJson.empty() ? nullptr : g_fake->drivesJson.c_str(); }
// Tells a written 0 from a cell never written, which LuaNumber answers alike. The count test
// before each operator[] keeps the query from adding empty keys to the maps.
int LuaWritten(zem_result*, const char* key, int id) {
  return (g_fake->luaNumbers.count(key) && g_fake->luaNumbers[key].count(id)) ||
         (g_fake->luaTexts.count(key) && g_fake->luaTexts[key].count(id));
}
int64_t LuaNumber(zem_result*, const char* key, int id) {
  auto k = g_fake->luaNumbers.find(key);
  if (k == g_fake->luaNumbers.end()) return 0;
  auto v = k->second.find(id);
  return v == k->second.end() ? 0 : v->second;
}
const char* LuaText(zem_result*, const char* key, int id) {
  auto k = g_fake->luaTexts.find(key);
  if (k == g_fake->luaTexts.end()) return nullptr;
  auto v = k->second.find(id);
  return v == k->second.end() ? nullptr : Text(v->second);
}
const char* LuaStats(zem_result*, int) { return Text("stats"); }
// Logs the tag before answering, a null one as "", so iconTags has one entry per request. The
// length is written even when no icon is served, and is then 0.
const char* Icon(zem_result*, int, int, int, int* length, const char* tag) {
  Count("result_GetFileIco");
  g_fake->iconTags.push_back(tag ? tag : "");
  *length = static_cast<int>(g_fake->iconBytes.size());
  return g_fake->iconBytes.empty() ? nullptr : g_fake->iconBytes.c_str();
}
int IconPending(zem_result*, int, int id) { return g_fake->pendingIcons.count(id) ? 1 : 0; }

// Bounds check shared by the group readers: an unknown group gives null, which they turn into 0,
// null or -1. The pointer is used at once and not kept, since growing groups would invalidate it.
FakeResult::Group* G(int g) {
  return g >= 0 && g < static_cast<int>(g_fake->groups.size()) ? &g_fake->groups[static_cast<size_t>(g)] : nullptr;
}
int IsAgg(zem_result*) { return g_fake->aggregate; }
int GroupCount(zem_result*) { return static_cast<int>(g_fake->groups.size()); }
const char* KeyText(zem_result*, int g) { return G(g) ? Text(G(g)->key) : nullptr; }
int64_t KeyInt(zem_result*, int g) { return G(g) ? G(g)->keyInt : 0; }
int64_t CountValue(zem_result*, int g) { return G(g) ? G(g)->countValue : 0; }
int64_t Sum(zem_result*, int g) {
  Count("result_GetSQLGroupSum");
  return G(g) ? G(g)->sum : 0;
}
// Any memberCount other than -100 is returned as it stands, so a test can claim a huge group
// without listing its members.
int MemberCount(zem_result*, int g) {
  Count("result_GetSQLGroupMemberCount");
  if (!G(g)) return 0;
  return G(g)->memberCount != -100 ? G(g)->memberCount : static_cast<int>(G(g)->members.size());
}
// Listed members come first, then made-up ids up to memberCount. With members {5, 6} and
// memberCount 4, k = 1 gives 6, k = 2 gives 1000002 and k = 4 gives -1. With the default -100
// nothing follows the listed members.
int MemberId(zem_result*, int g, int k) {
  Count("result_GetSQLGroupMemberId");
  if (!G(g)) return -1;
  if (k >= 0 && k < static_cast<int>(G(g)->members.size())) return G(g)->members[static_cast<size_t>(k)];
  // Synthetic members past the listed ones: ids from 1,000,000.
  int n = G(g)->memberCount;
  return k >= 0 && k < n ? 1000000 + k : -1;
}
int StatCount(zem_result*) { return g_fake->statCount; }
// statCount is scripted apart from each group's stats, so a statistic the group does not list
// reads as 0.
int64_t Stat(zem_result*, int g, int k) {
  return G(g) && k >= 0 && k < static_cast<int>(G(g)->stats.size()) ? G(g)->stats[static_cast<size_t>(k)] : 0;
}
int FieldCount(zem_result*) { return static_cast<int>(g_fake->columns.size()); }
int RowCount(zem_result*) { return g_fake->sqlRows; }
FakeResult::Column* C(int c) {
  return c >= 0 && c < static_cast<int>(g_fake->columns.size()) ? &g_fake->columns[static_cast<size_t>(c)] : nullptr;
}
const char* FieldName(zem_result*, int c) {
  Count("result_GetSQLFieldName");
  return C(c) ? Text(C(c)->name) : nullptr;
}
int FieldType(zem_result*, int c) { return C(c) ? C(c)->type : 0; }
// sqlRows is not tied to the column lengths: a row past a column's texts gives null, and past its
// ints Int64Value gives 0.
const char* TextValue(zem_result*, int c, int r) {
  return C(c) && r >= 0 && r < static_cast<int>(C(c)->texts.size()) ? Text(C(c)->texts[static_cast<size_t>(r)]) : nullptr;
}
int64_t Int64Value(zem_result*, int c, int r) {
  return C(c) && r >= 0 && r < static_cast<int>(C(c)->ints.size()) ? C(c)->ints[static_cast<size_t>(r)] : 0;
}
int IntValue(zem_result* res, int c, int r) { return static_cast<int>(Int64Value(res, c, r)); }
// Constant, so a change of the scripted result cannot be noticed through the fingerprint.
int Fingerprint(zem_result*) { return 7; }
int IsDir(zem_engine*, int id) { return g_fake->dirs.count(id) ? 1 : 0; }
// Accepts every non-negative id, whether or not it is in the result.
int Valid(zem_engine*, int id) { return id >= 0; }
int DriveLetter(zem_engine*, int id) {
  auto it = g_fake->driveLetters.find(id);
  return it == g_fake->driveLetters.end() ? 0 : it->second;
}

const char* SortField(zem_result*) { return Text(g_fake->sortField); }
int Sortway(zem_result*) { return g_fake->sortAscending ? 1 : 0; }
int EngineState(zem_engine*) { return g_fake->engineState; }
int Scanning(zem_engine*) { return g_fake->scanning ? 1 : 0; }

}  // namespace

// Does all that Install does and also replaces the group and SQL entries. After a plain Install
// those entries stay as CountingEngineCalls supplies them, so scripted groups and columns go
// unread.
void FakeResult::InstallAggregate() {
  g_fake = this;
  aggregate = true;
  ZemViewsEngineCalls t = FakeResultCalls();
  t.result_IsSQLAggregate = IsAgg;
  t.result_GetSQLGroupCount = GroupCount;
  t.result_GetSQLGroupKeyText = KeyText;
  t.result_GetSQLGroupKeyInt64 = KeyInt;
  t.result_GetSQLGroupCountValue = CountValue;
  t.result_GetSQLGroupSum = Sum;
  t.result_GetSQLGroupMemberCount = MemberCount;
  t.result_GetSQLGroupMemberId = MemberId;
  t.result_GetSQLGroupStatCount = StatCount;
  t.result_GetSQLGroupStat = Stat;
  t.result_GetSQLFieldCount = FieldCount;
  t.result_GetSQLRowCount = RowCount;
  t.result_GetSQLFieldName = FieldName;
  t.result_GetSQLFieldType = FieldType;
  t.result_GetSQLTextValue = TextValue;
  t.result_GetSQLIntValue = IntValue;
  t.result_GetSQLInt64Value = Int64Value;
  t.result_GetFingerprint = Fingerprint;
  ZemSetViewsEngine(&t);
}

FakeResult* CurrentFakeResult() { return g_fake; }

// Builds the table without installing it or setting g_fake. A test that takes it to swap an entry
// must have installed a FakeResult before the readers run.
ZemViewsEngineCalls FakeResultCalls() {
  ZemViewsEngineCalls t = CountingEngineCalls();
  t.result_GetFileId = GetFileId;
  t.result_GetFileIdIndex = GetFileIdIndex;
  t.result_CopyAllFileId = CopyAllFileId;
  t.result_CopySelectedFileId = CopySelectedFileId;
  t.result_GetSelectedCount = GetSelectedCount;
  t.result_IsSelected = IsSelected;
  t.result_IsSelectedByIndex = IsSelectedByIndex;
  t.result_SelectAdd = SelectAdd;
  t.result_SelectRemove = SelectRemove;
  t.result_SelectClear = SelectClear;
  t.result_SelectAll = SelectAll;
  t.result_GetLuaKeyArray = LuaKeys;
  t.result_GetMatchKeywordsEx = Keywords;
  t.db_GetName = Name;
  t.db_GetParentDirectory = Parent;
  t.db_GetParentDirectoryId = ParentId;
  t.db_GetAlias = Alias;
  t.db_GetFileSize = Size;
  t.db_GetModifyTime = t.db_GetCreateTime = t.db_GetAccessTime = Time;
  t.db_GetFileAttributes = Attributes;
  t.db_GetRating = Rating;
  t.db_IsFieldEnabled = FieldEnabled;
  t.db_GetDrivesJson = Drives;
  t.result_IsLuaValueWritten = LuaWritten;
  t.result_GetLuaNumber = LuaNumber;
  t.result_GetLuaText = LuaText;
  t.result_GetLuaStats = LuaStats;
  t.result_GetFileIco = Icon;
  t.result_IsIconPending = IconPending;
  t.db_IsDir = IsDir;
  t.db_IsFileIdValid = Valid;
  t.db_GetDriveLetter = DriveLetter;
  t.result_GetSortField = SortField;
  t.result_GetSortway = Sortway;
  t.db_GetEngineState = EngineState;
  t.IsScanning = Scanning;
  return t;
}

// Stores this, so call it on the object the test keeps, not on the temporary that Rows returns:
// assign first, then install, as the geometry fixture does.
void FakeResult::Install() {
  g_fake = this;
  ZemViewsEngineCalls t = FakeResultCalls();
  ZemSetViewsEngine(&t);
}

// Ids start at 100 so that row 0 has id 100 and mixing up a row with an id shows in small results.
// Zero or a negative n gives an empty result.
FakeResult FakeResult::Rows(int n) {
  FakeResult f;
  for (int i = 0; i < n; ++i) f.ids.push_back(100 + i);
  return f;
}

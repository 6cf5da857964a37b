// The tables of script programs only: res (the result's current ids), sql
// (its SQL output and groups) and meta (shell properties of local files).
#include <algorithm>

#include "engine/lua/lua_table_support.h"
#include "engine/results/sql_result_json.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

// Null means the state has no record or the search has no result. Callers answer that with zero,
// nil, false or an empty table and raise no error, so a script can use res and sql without testing
// first.
LuaResultLink* LinkOf(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  return c ? c->link : nullptr;
}

// A missing or unconvertible argument reads as 0. Lua's conversion accepts 3, 3.0 and "3" as 3,
// while 3.5 gives 0. The sql functions count from 1, so their range checks reject that 0; for the
// res functions, which count from 0, it is a real position or id.
lua_Integer IntArg(lua_State* L, int index) {
  int ok = 0;
  const lua_Integer v = lua_tointegerx(L, index, &ok);
  return ok ? v : 0;
}

// ---- res ----

int R_count(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  // Entries with a negative id are counted here but skipped by ids and getall, so this number can
  // exceed the length of the getall table.
  lua_pushinteger(L, r && !r->IsAggregate() ? r->IdCount() : 0);
  return 1;
}

int R_get(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer p = IntArg(L, 1);
  // Positions count from 0: with three ids, 2 is the last and 3 gives nil. The comparison is made
  // on the 64-bit value, before the cast below narrows it.
  if (!r || r->IsAggregate() || p < 0 || p >= r->IdCount()) return lua_pushnil(L), 1;
  lua_pushinteger(L, r->IdAt(int32_t(p)));
  return 1;
}

// Step function of a for loop over res.ids(). Its place is kept in the state's record, not in a
// closure, and the id count is read again at each step, so a result that changes during the loop
// is not read past its end.
int IterRes(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  LuaResultLink* r = c ? c->link : nullptr;
  while (r && !r->IsAggregate() && c->resultCursor < r->IdCount()) {
    // The cursor moves before the id is tested, otherwise a negative id would be read forever.
    // Positions include skipped entries: with ids 5, -1, 7 the file 7 is bound at position 2.
    const int32_t position = c->resultCursor++;
    const FileId id = r->IdAt(position);
    if (id < 0) continue;
    // Binding comes before the id is handed out, so the loop body already works on this file; meta
    // calls without a target use the bound file too.
    c->Bind(id, c->RowOf(id), position);
    ++c->stepCounter;
    // LuaRaiseStop does not come back: it marks the state as stopped and raises, so a script that
    // catches the error is stopped again by the hook.
    if (!c->PollCancel()) return LuaRaiseStop(L, kMsgCancelled);
    lua_pushinteger(L, id);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

// The cursor is rewound here and there is one per state. A second res.ids() therefore restarts a
// loop that is still running, and a loop left by break does not affect the next one.
int R_ids(lua_State* L) {
  if (rg_LuaVMShangXiaWen* c = ContextOf(L)) c->resultCursor = 0;
  lua_pushcfunction(L, IterRes);
  return 1;
}

int R_getall(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const int32_t n = r && !r->IsAggregate() ? r->IdCount() : 0;
  lua_createtable(L, n, 0);
  // A separate counter keeps the list free of holes, so # works on it: ids 5, -1, 7 become {5, 7}.
  // The indexes can thus differ from the positions that get and idindex use.
  lua_Integer k = 0;
  for (int32_t i = 0; i < n; ++i) {
    const FileId id = r->IdAt(i);
    if (id < 0) continue;
    lua_pushinteger(L, id);
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

// Scans from the start on each call and returns the first match as a 0-based position, which
// res.get accepts.
int R_idindex(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer want = IntArg(L, 1);
  const int32_t n = r && !r->IsAggregate() ? r->IdCount() : 0;
  for (int32_t i = 0; i < n; ++i)
    if (r->IdAt(i) == want) return lua_pushinteger(L, i), 1;
  lua_pushnil(L);
  return 1;
}

// ---- sql ----

// A column argument (1-based position, or a name without regard to case) as a 0-based index, or -1.
int32_t ColumnArg(lua_State* L, int index, const std::vector<std::string>& columns) {
  // The Lua type decides, not the content: the number 2 is the second column, the string "2" is a
  // column name. A fraction such as 2.5 becomes 0 and is refused.
  if (lua_type(L, index) == LUA_TNUMBER) {
    const lua_Integer p = IntArg(L, index);
    return p >= 1 && p <= lua_Integer(columns.size()) ? int32_t(p - 1) : -1;
  }
  if (lua_type(L, index) != LUA_TSTRING) return -1;
  std::string want = lua_tostring(L, index);
  // Folds ASCII letters only. Other bytes are left alone, so UTF-8 names stay intact and must
  // match exactly there.
  auto lower = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    return s;
  };
  want = lower(want);
  // With equal names the first column wins; the later ones can be reached by position.
  for (size_t i = 0; i < columns.size(); ++i)
    if (lower(columns[i]) == want) return int32_t(i);
  return -1;
}

// Takes 0-based indexes. Pushes exactly one value on true and nothing on false; callers depend on
// this to keep the Lua stack balanced.
bool PushCell(lua_State* L, LuaResultLink* r, int32_t row, int32_t column) {
  int64_t number = 0;
  std::string text;
  if (!r->SqlCell(row, column, &number, &text)) return false;
  if (r->SqlColumnType(column) == kSqlText) lua_pushlstring(L, text.data(), text.size());
  else lua_pushinteger(L, number);
  return true;
}

int S_fields(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const auto cols = r ? r->SqlColumns() : std::vector<std::string>();
  lua_createtable(L, int(cols.size()), 0);
  for (size_t i = 0; i < cols.size(); ++i) {
    lua_pushlstring(L, cols[i].data(), cols[i].size());
    lua_rawseti(L, -2, lua_Integer(i + 1));
  }
  return 1;
}

int S_count(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  lua_pushinteger(L, r ? r->SqlRowCount() : 0);
  return 1;
}

int S_type(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  if (!r) return lua_pushnil(L), 1;
  const int32_t col = ColumnArg(L, 1, r->SqlColumns());
  if (col < 0) return lua_pushnil(L), 1;
  static const char* const kTypes[] = {"unknown", "text", "int", "int64"};
  // Nil is returned for a column that was not found, "unknown" for one whose type code lies
  // outside 1 to 3.
  const int32_t t = r->SqlColumnType(col);
  lua_pushstring(L, kTypes[t >= 1 && t <= 3 ? t : 0]);
  return 1;
}

int S_get(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  if (!r) return lua_pushnil(L), 1;
  const lua_Integer row = IntArg(L, 1);
  const int32_t col = ColumnArg(L, 2, r->SqlColumns());
  // The row is checked at 64 bits before it is narrowed: 4294967297 would otherwise become index 0
  // and read the first row. PushCell is tested last, so nil is pushed only when no value was.
  if (col < 0 || row < 1 || row > r->SqlRowCount() || !PushCell(L, r, int32_t(row - 1), col)) lua_pushnil(L);
  return 1;
}

int S_row(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  if (!r) return lua_pushnil(L), 1;
  const auto cols = r->SqlColumns();
  const lua_Integer row = IntArg(L, 1);
  if (cols.empty() || row < 1 || row > r->SqlRowCount()) return lua_pushnil(L), 1;
  lua_createtable(L, 0, int(cols.size()));
  for (size_t i = 0; i < cols.size(); ++i) {
    lua_pushlstring(L, cols[i].data(), cols[i].size());
    // On failure only the key lies above the table, so it alone is popped and the field stays
    // absent. Columns of the same name share one key, and the last readable one remains.
    if (PushCell(L, r, int32_t(row - 1), int32_t(i))) lua_rawset(L, -3);
    else lua_pop(L, 1);
  }
  return 1;
}

int S_sort(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const auto sort = r ? r->SqlSortColumns() : std::vector<std::pair<std::string, bool>>();
  lua_createtable(L, int(sort.size()), 0);
  for (size_t i = 0; i < sort.size(); ++i) {
    lua_createtable(L, 0, 2);
    lua_pushlstring(L, sort[i].first.data(), sort[i].first.size());
    lua_setfield(L, -2, "name");
    lua_pushboolean(L, sort[i].second);
    lua_setfield(L, -2, "desc");
    lua_rawseti(L, -2, lua_Integer(i + 1));
  }
  return 1;
}

int S_error(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  std::string message;
  int32_t position = -1, length = 0;
  // An empty message counts as no error, so a script can test the returned value for nil.
  if (!r || !r->SqlError(&message, &position, &length) || message.empty()) return lua_pushnil(L), 1;
  lua_createtable(L, 0, 3);
  lua_pushlstring(L, message.data(), message.size());
  lua_setfield(L, -2, "message");
  lua_pushinteger(L, position);
  lua_setfield(L, -2, "pos");
  lua_pushinteger(L, length);
  lua_setfield(L, -2, "len");
  return 1;
}

int S_groupcount(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  lua_pushinteger(L, r ? r->SqlGroupCount() : 0);
  return 1;
}

int S_group(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer g = IntArg(L, 1);
  LuaSqlGroup group;
  if (!r || g < 1 || g > r->SqlGroupCount() || !r->SqlGroup(int32_t(g - 1), &group)) return lua_pushnil(L), 1;
  lua_createtable(L, 0, 10);
  lua_pushinteger(L, group.keyInt);
  lua_setfield(L, -2, "keyint");
  // An empty key text leaves keytext absent, while keyint is set in either case.
  if (!group.keyText.empty()) {
    lua_pushlstring(L, group.keyText.data(), group.keyText.size());
    lua_setfield(L, -2, "keytext");
  }
  lua_pushinteger(L, group.count);
  lua_setfield(L, -2, "count");
  lua_pushinteger(L, group.sum);
  lua_setfield(L, -2, "sum");
  lua_pushinteger(L, group.min);
  lua_setfield(L, -2, "min");
  lua_pushinteger(L, group.max);
  lua_setfield(L, -2, "max");
  lua_createtable(L, int(group.aggregates.size()), 0);
  for (size_t i = 0; i < group.aggregates.size(); ++i) {
    lua_pushinteger(L, group.aggregates[i]);
    lua_rawseti(L, -2, lua_Integer(i + 1));
  }
  lua_setfield(L, -2, "agg");
  lua_pushinteger(L, group.distinctText);
  lua_setfield(L, -2, "distincttext");
  lua_pushinteger(L, group.distinctInt);
  lua_setfield(L, -2, "distinctint");
  // All 22 names are present; those beyond the end of the group's stats read 0.
  lua_createtable(L, 0, 22);
  for (int i = 0; i < 22; ++i) {
    lua_pushinteger(L, size_t(i) < group.stats.size() ? group.stats[size_t(i)] : 0);
    lua_setfield(L, -2, rg_Zemlok_SouSuoJieGuo1::GroupStatName(i));
  }
  lua_setfield(L, -2, "stats");
  return 1;
}

int S_members(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer g = IntArg(L, 1);
  lua_Integer limit = IntArg(L, 2);
  // A missing, zero or negative limit selects the default.
  if (limit < 1) limit = 65536;
  if (!r || g < 1 || g > r->SqlGroupCount()) return lua_pushnil(L), 1;
  // The limit is clamped because the parameter has 32 bits; a plain cast of a larger value could
  // turn negative.
  const auto ids = r->SqlGroupMembers(int32_t(g - 1), int32_t(std::min<lua_Integer>(limit, INT32_MAX)));
  lua_createtable(L, int(ids.size()), 0);
  lua_Integer k = 0;
  for (FileId id : ids) {
    if (id < 0 || k >= limit) continue;
    lua_pushinteger(L, id);
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

int S_groupstatcount(lua_State* L) {
  lua_pushinteger(L, LinkOf(L) ? 22 : 0);
  return 1;
}

int S_groupstatname(lua_State* L) {
  const lua_Integer s = IntArg(L, 1);
  if (s < 1 || s > 22) return lua_pushnil(L), 1;
  lua_pushstring(L, rg_Zemlok_SouSuoJieGuo1::GroupStatName(int32_t(s - 1)));
  return 1;
}

int S_groupstat(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer g = IntArg(L, 1), s = IntArg(L, 2);
  LuaSqlGroup group;
  // The group is fetched last, so bad numbers cost no fetch. They give nil, whereas a valid
  // statistic the group does not hold gives 0.
  if (!r || s < 1 || s > 22 || g < 1 || g > r->SqlGroupCount() || !r->SqlGroup(int32_t(g - 1), &group))
    return lua_pushnil(L), 1;
  lua_pushinteger(L, size_t(s - 1) < group.stats.size() ? group.stats[size_t(s - 1)] : 0);
  return 1;
}

int S_groupstatenabled(lua_State* L) {
  LuaResultLink* r = LinkOf(L);
  const lua_Integer s = IntArg(L, 1);
  lua_pushboolean(L, r && s >= 1 && s <= 22 && r->SqlGroupStatEnabled(int32_t(s - 1)));
  return 1;
}

// ---- meta ----

// The target path (UTF-16) of a meta call, or empty. A path text must name
// an indexed file: scripts come from agents too, and the shell's property
// handlers must not open files outside the index (excluded folders) or the
// ones the content-read black list keeps from SQL.
std::wstring TargetPath(lua_State* L, rg_LuaVMShangXiaWen* c, int argIndex) {
  if (!c->database) return {};
  FileId id = -1;
  if (argIndex <= 0) {
    id = BoundId(c);
  } else if (lua_type(L, argIndex) == LUA_TNUMBER && lua_isinteger(L, argIndex)) {
    const lua_Integer v = lua_tointeger(L, argIndex);
    // Without the range check an id such as 4294967296 would narrow to 0 and name another file.
    id = v >= 0 && v <= INT32_MAX ? FileId(v) : -1;
  } else {
    std::string text;
    if (!TextArg(L, argIndex, &text) || text.empty()) return {};
    // The exact spelling goes first, so of two paths differing only in case the one written is
    // chosen.
    id = c->database->FindIdByPath(text.data(), int32_t(text.size()));
    if (id < 0) id = c->database->FindIdByPathNoCase(text.c_str());
  }
  // Applies to the bound file and to numeric ids as well as to paths, so no form of target gets
  // round the black list.
  if (id < 0 || !c->RowOf(id) || LuaContentBlackListed(*c->database, id)) return {};
  const std::string path(PathOf(c, id));
  return path.empty() ? std::wstring() : zem::Utf8ToUtf16(path);
}

int M_get(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const int n = lua_gettop(L);
  if (!c || n < 1) return lua_pushnil(L), 1;
  // With one argument it is the property name and the bound file is meant; with two, the target
  // comes first.
  const std::wstring path = TargetPath(L, c, n >= 2 ? 1 : 0);
  std::string name;
  if (path.empty() || !TextArg(L, n >= 2 ? 2 : 1, &name) || name.empty()) return lua_pushnil(L), 1;
  // Only local drives: never a share, a device path or a shell parsing name.
  if (!IsLocalDrivePath(path)) return lua_pushnil(L), 1;
  const int top = lua_gettop(L);
  CurrentPropertySource().PushProperty(L, path, zem::Utf8ToUtf16(name));
  // Whatever the source left on the stack, the script gets exactly one value: any other count is
  // discarded and replaced by nil.
  if (lua_gettop(L) != top + 1) {
    lua_settop(L, top);
    lua_pushnil(L);
  }
  return 1;
}

int M_names(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  lua_newtable(L);
  if (!c) return 1;
  // The table pushed above is included in the stack count, so names() sees 1 and takes the bound
  // file, and names(target) sees 2 and reads argument 1. Creating the table after this line would
  // change that choice.
  const std::wstring path = TargetPath(L, c, lua_gettop(L) >= 2 ? 1 : 0);
  if (path.empty() || !IsLocalDrivePath(path)) return 1;
  lua_Integer k = 0;
  for (const std::string& name : CurrentPropertySource().PropertyNames(path)) {
    if (name.empty()) continue;
    lua_pushlstring(L, name.data(), name.size());
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

}  // namespace

// The functions look up the link when called, so the table can be installed without a result.
void InstallResTable(lua_State* L) {
  lua_createtable(L, 0, 8);
  LuaSetFunctionField(L, R_count, "count");
  LuaSetFunctionField(L, R_get, "get");
  LuaSetFunctionField(L, R_ids, "ids");
  LuaSetFunctionField(L, R_getall, "getall");
  LuaSetFunctionField(L, R_idindex, "idindex");
  lua_setglobal(L, "res");
}

void InstallMetaTable(lua_State* L) {
  lua_createtable(L, 0, 2);
  LuaSetFunctionField(L, M_get, "get");
  LuaSetFunctionField(L, M_names, "names");
  lua_setglobal(L, "meta");
}

void InstallSqlTable(lua_State* L) {
  static const luaL_Reg kSql[] = {
      {"fields", S_fields}, {"count", S_count}, {"type", S_type}, {"get", S_get}, {"row", S_row},
      {"sort", S_sort}, {"error", S_error}, {"groupcount", S_groupcount}, {"group", S_group},
      {"members", S_members}, {"groupstatcount", S_groupstatcount}, {"groupstatname", S_groupstatname},
      {"groupstat", S_groupstat}, {"groupstatenabled", S_groupstatenabled},
  };
  // Adding or removing an entry stops the build until this number is changed too.
  static_assert(sizeof kSql / sizeof kSql[0] == 14);
  lua_createtable(L, 0, 11);
  for (const auto& r : kSql) LuaSetFunctionField(L, r.func, r.name);
  lua_setglobal(L, "sql");
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

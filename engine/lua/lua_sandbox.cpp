// The sandbox every new state gets before a script is loaded (reduced
// libraries, nothing that loads code, the engine's tables, registered
// functions, the count hook) and the lists of registered functions. It calls
// the table installers; the tables never call back into it.
#include "engine/lua/lua_errors.h"
#include "engine/lua/lua_host.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

void LuaFunctionList::Add(rg_LuaZhuCeHanShuXiang item) {
  std::lock_guard<std::mutex> g(lock_);
  items_.push_back(std::move(item));
}

int32_t LuaFunctionList::Remove(const std::string& tableName, const std::string& functionName) {
  std::lock_guard<std::mutex> g(lock_);
  const size_t before = items_.size();
  std::erase_if(items_, [&](const rg_LuaZhuCeHanShuXiang& i) {
    return i.tableName == tableName && (functionName.empty() || i.functionName == functionName);
  });
  return items_.size() != before ? 1 : 0;
}

std::vector<rg_LuaZhuCeHanShuXiang> LuaFunctionList::Snapshot() const {
  std::lock_guard<std::mutex> g(lock_);
  return items_;
}

LuaFunctionList& GlobalLuaFunctions() {
  static LuaFunctionList list;
  return list;
}

LuaResultLink* DefaultResolveLuaResult(EngineResult* result) { return dynamic_cast<LuaResultLink*>(result); }

int LuaPrint(lua_State* L) {
  (void)L;
  return 0;
}

int32_t InstallRegisteredLuaFunction(lua_State* L, const rg_LuaZhuCeHanShuXiang& item) {
  if (item.functionName.empty() || !item.function) return 0;
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  if (!item.tableName.empty()) {
    lua_pushlstring(L, item.tableName.data(), item.tableName.size());
    lua_rawget(L, -2);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_createtable(L, 0, 4);
      lua_pushlstring(L, item.tableName.data(), item.tableName.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
  }
  lua_pushlstring(L, item.functionName.data(), item.functionName.size());
  lua_pushcfunction(L, item.function);
  lua_rawset(L, -3);
  lua_pop(L, item.tableName.empty() ? 1 : 2);
  return 1;
}

namespace {

// The message handler of a script's xpcall. A limit's error is raised from
// inside the count hook, where Lua runs the handler with hooks off: the
// script's handler would then loop unchecked. A stopped state therefore
// gets the limit's message without the script's handler running.
int GuardedMessageHandler(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (c && c->stopReason) {
    lua_pushstring(L, c->stopReason);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// xpcall (upvalue 1: the base library's) with the script's handler guarded.
int GuardedXpcall(lua_State* L) {
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, GuardedMessageHandler, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// setmetatable (upvalue 1: the base library's) refusing finalizers: Lua runs
// __gc with hooks off (and again when the state closes), where no limit
// could stop it.
int GuardedSetmetatable(lua_State* L) {
  if (lua_istable(L, 2)) {
    lua_pushliteral(L, "__gc");
    const int t = lua_rawget(L, 2);
    lua_pop(L, 1);
    if (t != LUA_TNIL) return LuaRaise(L, "setmetatable: 脚本不能设置 __gc 元方法");
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

void GuardGlobal(lua_State* L, const char* name, lua_CFunction guard) {
  lua_getglobal(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushcclosure(L, guard, 1);
  lua_setglobal(L, name);
}

}  // namespace

void LuaInstallSandboxTables(lua_State* L, int32_t program) {
  // 1-3.
  lua_pushnil(L);
  lua_setglobal(L, "load");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushcfunction(L, LuaPrint);
  lua_setglobal(L, "print");
  GuardGlobal(L, "xpcall", GuardedXpcall);
  GuardGlobal(L, "setmetatable", GuardedSetmetatable);
  lua_getglobal(L, "string");
  if (lua_istable(L, -1)) {
    lua_pushstring(L, "dump");
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  // 4-7.
  InstallFTable(L);
  InstallDbTable(L, program);
  if (program) {
    InstallResTable(L);
    InstallMetaTable(L);
    InstallSqlTable(L);
  }
  InstallOutputTable(L);
  // 8-9. Global items first, then the result's own (later ones win).
  for (const auto& item : GlobalLuaFunctions().Snapshot()) InstallRegisteredLuaFunction(L, item);
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (c && c->link)
    for (const auto& item : c->link->LuaFunctionSnapshot()) InstallRegisteredLuaFunction(L, item);
  // 10.
  lua_sethook(L, LuaHook, LUA_MASKCOUNT, kHookInstructions);
}

int LuaOpenSandbox(lua_State* L) {
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  lua_pop(L, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  lua_pop(L, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  lua_pop(L, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  lua_pop(L, 1);
  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  lua_pop(L, 1);
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  LuaInstallSandboxTables(L, c ? c->mode : 0);
  return 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

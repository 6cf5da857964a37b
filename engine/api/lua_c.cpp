// The Lua family: functions that hosts and plug-ins register for scripts
// (for every state of the process, or for one result object's states), and
// the stack functions a registered function uses on the state it is handed.
// The stack functions make room before they push (a callback is promised
// only a few free slots) and treat a null state as a failure.
#include <cstring>
#include <memory>
#include <string>

#include "engine/api/api_frame.h"
#include "engine/api/result_frame.h"
#include "engine/include/zemlok.h"
#include "engine/lua/lua_host.h"

using namespace rg_Zemlok_API;
using rg_Zemlok_WenJianSouSuo::EngineResult;
namespace lh = rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu;

namespace {

constexpr int32_t kErrorArgument = 30;
constexpr int32_t kErrorResult = 70;

using LuaFunction = int (*)(lua_State*);

// The name tests of a registration: 0 when acceptable, else the error code.
int32_t CheckNames(const char* table, const char* name, LuaFunction fn) {
  if (!table || !name || !fn) return kErrorArgument;
  if (!*name || std::strchr(table, '.') || std::strchr(name, '.')) return kErrorArgument;
  return 0;
}

// Index as 1 .. top, or 0 when invalid.
int Absolute(lua_State* L, int index) {
  const int top = lua_gettop(L);
  if (index < 0) index = top + 1 + index;
  return index >= 1 && index <= top ? index : 0;
}

// The result's list under the engine read lock after the registration and
// `alive` tests, then work(list); failure for a null, dying, dead or
// unregistered result. A real result object keeps its list itself; another
// kind of result (a host's own) through its LuaResultLink.
template <class F>
int WithResultList(zem_result* handle, const char* table, int32_t nameError, F&& work) {
  using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
  if (!handle) return 0;
  // A result already handed to deletion is out of the live set: 70.
  if (rg_WenJianSouSuoJieGuo::WithDyingHandle(handle, [](rg_WenJianSouSuoJieGuo& r) {
        if (r.engine && IsLiveEngine(r.engine)) r.engine->SetLastError(kErrorResult);
      }))
    return 0;
  HeldResult held(handle);
  EngineResult* result = held.get();
  std::unique_ptr<EngineHold> hold;
  if (result) {
    hold = std::make_unique<EngineHold>(result->engine);
  } else {
    // Not the engine's own kind (or not alive): the handle is read only once
    // a live engine is found to have it registered.
    hold = HoldEngineOfForeignResult(handle);
    if (!hold) return 0;
    result = reinterpret_cast<EngineResult*>(handle);
  }
  Engine* e = hold->get();
  if (!e) return 0;
  if (!table) nameError = kErrorArgument;
  if (nameError) {
    e->SetLastError(nameError);
    return 0;
  }
  ReadScope r(*e, L"zem_result_LuaFunction");
  if (!r.ok() || !e->IsResultRegistered(result)) return 0;
  if (result->effective.load() == 0) {
    e->SetLastError(kErrorResult);
    return 0;
  }
  std::unique_ptr<lh::LuaResultLink> owned;
  lh::LuaResultLink* link = lh::DefaultResolveLuaResult(result);
  if (!link) {
    owned = lh::MakeResultObjectLink(result);
    link = owned.get();
  }
  if (!link) return 0;
  return work(*link);
}

}  // namespace

ZEM_API int ZEM_CALL zem_lua_RegisterFunction(zem_engine* engine, const char* tableName, const char* functionName,
                                              int (*function)(lua_State* L)) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_lua_RegisterFunction");
    ThrowIfInjected("lua");
    if (const int32_t code = CheckNames(tableName, functionName, function)) {
      e.SetLastError(code);
      return 0;
    }
    lh::GlobalLuaFunctions().Add({tableName, functionName, function});
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_lua_UnregisterFunction(zem_engine* engine, const char* tableName, const char* functionName) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_lua_UnregisterFunction");
    ThrowIfInjected("lua");
    if (!tableName) {
      e.SetLastError(kErrorArgument);
      return 0;
    }
    return int(lh::GlobalLuaFunctions().Remove(tableName, functionName ? functionName : ""));
  });
}

ZEM_API int ZEM_CALL zem_result_LuaRegisterFunction(zem_result* result, const char* tableName,
                                                    const char* functionName, int (*function)(lua_State* L)) {
  return Guarded(0, [&] {
    ZEM_FUNCTION_TAG(L"zem_result_LuaRegisterFunction");
    ThrowIfInjected("lua");
    const int32_t nameError = CheckNames(tableName, functionName, function);
    return WithResultList(result, tableName, nameError, [&](lh::LuaResultLink& link) {
      return link.AddLuaFunction({tableName, functionName, function}) ? 1 : 0;
    });
  });
}

ZEM_API int ZEM_CALL zem_result_LuaUnregisterFunction(zem_result* result, const char* tableName,
                                                      const char* functionName) {
  return Guarded(0, [&] {
    ZEM_FUNCTION_TAG(L"zem_result_LuaUnregisterFunction");
    ThrowIfInjected("lua");
    return WithResultList(result, tableName, 0, [&](lh::LuaResultLink& link) {
      return link.RemoveLuaFunctions(tableName, functionName ? functionName : "") > 0 ? 1 : 0;
    });
  });
}

ZEM_API int ZEM_CALL zem_lua_GetTop(lua_State* L) { return L ? lua_gettop(L) : 0; }

ZEM_API int64_t ZEM_CALL zem_lua_ToInteger(lua_State* L, int index) {
  if (!L || !(index = Absolute(L, index))) return 0;
  int ok = 0;
  const lua_Integer v = lua_tointegerx(L, index, &ok);
  return ok ? int64_t(v) : 0;
}

ZEM_API double ZEM_CALL zem_lua_ToNumber(lua_State* L, int index) {
  if (!L || !(index = Absolute(L, index))) return 0.0;
  int ok = 0;
  const lua_Number v = lua_tonumberx(L, index, &ok);
  return ok ? double(v) : 0.0;
}

ZEM_API const char* ZEM_CALL zem_lua_ToString(lua_State* L, int index) {
  if (!L || !(index = Absolute(L, index))) return nullptr;
  const int t = lua_type(L, index);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) return nullptr;
  return lua_tolstring(L, index, nullptr);
}

ZEM_API int ZEM_CALL zem_lua_ToBoolean(lua_State* L, int index) {
  if (!L || !(index = Absolute(L, index))) return 0;
  return lua_toboolean(L, index) ? 1 : 0;
}

ZEM_API void ZEM_CALL zem_lua_PushInteger(lua_State* L, int64_t value) {
  if (L && lua_checkstack(L, 1)) lua_pushinteger(L, lua_Integer(value));
}

ZEM_API void ZEM_CALL zem_lua_PushNumber(lua_State* L, double value) {
  if (L && lua_checkstack(L, 1)) lua_pushnumber(L, value);
}

ZEM_API void ZEM_CALL zem_lua_PushString(lua_State* L, const char* text) {
  if (!L || !lua_checkstack(L, 1)) return;
  if (text) lua_pushstring(L, text);
  else lua_pushnil(L);
}

ZEM_API void ZEM_CALL zem_lua_PushBoolean(lua_State* L, int flag) {
  if (L && lua_checkstack(L, 1)) lua_pushboolean(L, flag != 0);
}

ZEM_API void ZEM_CALL zem_lua_PushNil(lua_State* L) {
  if (L && lua_checkstack(L, 1)) lua_pushnil(L);
}

ZEM_API int ZEM_CALL zem_lua_PushJson(lua_State* L, const char* jsonText) {
  if (!L || !jsonText || !lua_checkstack(L, 4)) return 0;
  return lh::LuaPushJsonText(L, jsonText);
}

namespace {
int CopyOut(const std::string& text, char* buffer, int bufferLength) {
  const int64_t need = int64_t(text.size()) + 1;
  if (need > INT32_MAX) return 0;
  if (buffer && bufferLength >= need) std::memcpy(buffer, text.c_str(), size_t(need));
  return int(need);
}
}  // namespace

ZEM_API int ZEM_CALL zem_lua_ToJson(lua_State* L, int index, char* buffer, int bufferLength) {
  if (!L || !(index = Absolute(L, index))) return 0;
  std::string text;
  if (!lh::WriteLuaJson(L, index, text)) return 0;
  return CopyOut(text, buffer, bufferLength);
}

ZEM_API int ZEM_CALL zem_lua_ArgsToJson(lua_State* L, char* buffer, int bufferLength) {
  if (!L) return 0;
  std::string text = "[";
  for (int i = 1, n = lua_gettop(L); i <= n; ++i) {
    if (i > 1) text.push_back(',');
    if (!lh::WriteLuaJson(L, i, text)) return 0;
  }
  text.push_back(']');
  return CopyOut(text, buffer, bufferLength);
}

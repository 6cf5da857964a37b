// The output table: up to 8 named columns per result object, numeric or
// text, one cell per database slot, through the result's Lua column store.
// Columns are created only at a filter's top level (one state after the
// other during Prepare), so no column grows while workers write cells.
#include <atomic>

#include "engine/lua/lua_errors.h"
#include "engine/lua/lua_table_support.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

const char kNoResult[] = "output: 本脚本未绑定搜索上下文/结果对象";
// Bytes counted for a pool text beyond its two copies (string headers, the
// index node).
constexpr size_t kPoolTextOverhead = 96;

rg_LuaVMShangXiaWen* OutputContext(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c || !c->link) LuaRaise(L, "%s", kNoResult);
  return c;
}

int KeyIndex(lua_State* L, int32_t kind) {
  rg_LuaVMShangXiaWen* c = OutputContext(L);
  if (c->mode == 0 && c->boundId >= 0)
    return LuaRaise(L, "%s",
                      "output: 建列只能放脚本顶层(local k = output.GetKeyIndex(...))——现在是逐文件评估期, "
                      "建列扩容会撞上其它线程正在写的行; 表达式模式没有顶层可写, 请改高级模式");
  if (lua_type(L, 1) != LUA_TSTRING) return LuaRaise(L, "%s", "output.GetKeyIndex(名): 名要字符串");
  size_t n = 0;
  const char* s = lua_tolstring(L, 1, &n);
  const int32_t slots = c->database ? c->database->RowCount() : 0;
  const int32_t index = n == 0 ? -1 : c->link->FindOrAddLuaColumn(std::string(s, n), kind, slots);
  if (index < 0) return LuaRaise(L, "%s", "output: 建列失败(名为空, 或列数超上限)");
  lua_pushinteger(L, index);
  return 1;
}

int O_GetKeyIndex(lua_State* L) { return KeyIndex(L, 0); }
int O_GetTextKeyIndex(lua_State* L) { return KeyIndex(L, 1); }

LuaColumnView CheckColumn(lua_State* L, rg_LuaVMShangXiaWen* c) {
  int64_t index = 0;
  if (!LuaIntegerArg(L, 1, &index)) LuaRaise(L, "%s", "output: 第1参要 GetKeyIndex 返回的列索引");
  LuaColumnView v = index >= 0 && index < kMaxLuaColumns ? c->link->LuaColumn(int32_t(index)) : LuaColumnView{};
  if (!v.exists) LuaRaise(L, "%s", "output: 列索引无效(这列没建过, 先 GetKeyIndex)");
  return v;
}

// The file of a write: the id argument when given, else the bound file.
int64_t ChooseFile(lua_State* L, rg_LuaVMShangXiaWen* c, bool withId, const char* message) {
  int64_t id = -1;
  if (withId) {
    if (!LuaIntegerArg(L, 2, &id)) LuaRaise(L, "%s", message);
  } else {
    id = c->boundId;
    if (id < 0) LuaRaise(L, "%s", message);
  }
  return id;
}

int O_SetValue(lua_State* L) {
  rg_LuaVMShangXiaWen* c = OutputContext(L);
  const int n = lua_gettop(L);
  if (n < 2) return LuaRaise(L, "%s", "output.SetValue(列, [ID,] 值): 参数不足");
  LuaColumnView col = CheckColumn(L, c);
  const int64_t id = ChooseFile(L, c, n >= 3, "output.SetValue: ID 要整数(或不传=当前文件), 且本文件须已绑定");
  const int vi = n >= 3 ? 3 : 2;
  int64_t value = 0;
  if (col.kind == 1) {
    if (lua_type(L, vi) != LUA_TSTRING)
      return LuaRaise(L, "%s", "output.SetValue: 这列是 GetTextKeyIndex 建的文本列, 值要字符串");
    size_t len = 0;
    const char* s = lua_tolstring(L, vi, &len);
    if (c->lastTextNumber >= 0 && c->lastText.size() == len && c->lastText.compare(0, len, s, len) == 0) {
      value = c->lastTextNumber;
    } else {
      // A new pool text is kept twice (the pool and its index) until the
      // next search: it counts against the search's memory.
      const size_t charge = 2 * len + kPoolTextOverhead;
      if (!c->memory || !c->memory->Take(charge)) return LuaRaiseStop(L, kMsgOutOfMemory);
      c->lastText.assign(s, len);
      bool added = false;
      value = c->lastTextNumber = c->link->InternLuaText(c->lastText, &added);
      if (!added) c->memory->Give(charge);
    }
  } else if (!LuaIntegerArg(L, vi, &value)) {
    return LuaRaise(L, "%s",
                      "output.SetValue: 数值列只收整数(小数请自行放大取整; 要存字符串就用 GetTextKeyIndex 建列)");
  }
  if (id < 0 || id >= col.count) return lua_pushboolean(L, 0), 1;
  col.cells[id] = value;
  col.written[id] = 1;
  lua_pushboolean(L, 1);
  return 1;
}

int O_AddValue(lua_State* L) {
  rg_LuaVMShangXiaWen* c = OutputContext(L);
  const int n = lua_gettop(L);
  if (n < 2) return LuaRaise(L, "%s", "output.AddValue(列, [ID,] 增量): 参数不足");
  LuaColumnView col = CheckColumn(L, c);
  if (col.kind == 1) return LuaRaise(L, "%s", "output.AddValue: 文本列不能累加, 请用 GetKeyIndex 建的数值列");
  const int64_t id = ChooseFile(L, c, n >= 3, "output.AddValue: ID 要整数(或不传=当前文件), 且本文件须已绑定");
  int64_t delta = 0;
  if (!LuaIntegerArg(L, n >= 3 ? 3 : 2, &delta)) return LuaRaise(L, "%s", "output.AddValue: 增量要整数");
  if (id < 0 || id >= col.count) {
    lua_pushinteger(L, 0);
    lua_pushboolean(L, 0);
    return 2;
  }
  col.written[id] = 1;
  const int64_t after = std::atomic_ref<int64_t>(col.cells[id]).fetch_add(delta) + delta;
  lua_pushinteger(L, after);
  lua_pushboolean(L, 1);
  return 2;
}

int O_GetValue(lua_State* L) {
  rg_LuaVMShangXiaWen* c = OutputContext(L);
  LuaColumnView col = CheckColumn(L, c);
  const int64_t id = ChooseFile(L, c, lua_gettop(L) >= 2, "output.GetValue(列, ID): ID 要整数, 且本文件须已绑定");
  if (id < 0 || id >= col.count || !col.written[id]) return lua_pushnil(L), 1;
  const int64_t v = std::atomic_ref<int64_t>(col.cells[id]).load(std::memory_order_relaxed);
  if (col.kind == 0) return lua_pushinteger(L, v), 1;
  std::string text;
  if (!c->link->LuaTextAt(v, &text)) return lua_pushnil(L), 1;
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

}  // namespace

void InstallOutputTable(lua_State* L) {
  lua_createtable(L, 0, 8);
  LuaSetFunctionField(L, O_GetKeyIndex, "GetKeyIndex");
  LuaSetFunctionField(L, O_GetTextKeyIndex, "GetTextKeyIndex");
  LuaSetFunctionField(L, O_SetValue, "SetValue");
  LuaSetFunctionField(L, O_GetValue, "GetValue");
  LuaSetFunctionField(L, O_AddValue, "AddValue");
  lua_setglobal(L, "output");
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

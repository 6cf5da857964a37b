// Raising a script error from a C function of the engine's tables and the
// sandbox. Below every table file and the sandbox: it calls none of them.
#pragma once
#include "lua.hpp"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

// Raises a script error whose message is exactly the formatted text
// (luaL_error's formats, without its "chunk:line:" prefix): the tables'
// messages reach the error texts word for word.
[[noreturn]] int LuaRaise(lua_State* L, const char* format, ...);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

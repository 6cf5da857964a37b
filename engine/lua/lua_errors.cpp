// The script error raiser of the tables and the sandbox.
#include "engine/lua/lua_errors.h"

#include <cstdarg>
#include <cstdlib>

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

int LuaRaise(lua_State* L, const char* format, ...) {
  va_list args;
  va_start(args, format);
  lua_pushvfstring(L, format, args);
  va_end(args);
  lua_error(L);
  std::abort();  // lua_error never returns
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

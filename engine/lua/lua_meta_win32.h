// The conversion of a shell property value into a Lua value behind meta.get:
// media durations (100-ns units) in milliseconds, file times in Unix
// milliseconds (a zero time is nil), vectors as arrays, other kinds nil (a
// vector of another kind an empty table).
#pragma once
#include "engine/foundation/win32.h"

#include <propidl.h>
#include <wtypes.h>

#include "lua.hpp"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

void LuaPushPropertyValue(lua_State* L, const PROPERTYKEY& key, const PROPVARIANT& v);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

// Value pushers shared by the f and db tables: each takes the context and a
// file id, so f (the bound file) and db (an id argument) give the same
// answers. A field that is off, a missing row or name gives nil.
#pragma once
#include <string_view>

#include "engine/lua/lua_host.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

rg_LuaVMShangXiaWen* RequireContext(lua_State* L);
// The bound file (id -1 when none, or its row is gone).
FileId BoundId(rg_LuaVMShangXiaWen* c);

int PushName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushExt(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushIsDir(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, bool nilWhenOff);
int PushSize(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushParentId(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushFileType(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushAlias(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushParentName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushPath(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushFrn(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushRating(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushAttr(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushChildCount(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushChildren(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushRootName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushDriveId(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushDriveLetter(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode);
int PushDriveType(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
int PushUnder(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int dirArg);
int LuaPathId(lua_State* L);  // f.pathid and db.idbypath
// The full path of id into the context's buffer; empty view when none.
std::string_view PathOf(rg_LuaVMShangXiaWen* c, FileId id);
std::string_view NameOf(rg_LuaVMShangXiaWen* c, FileId id);
// The argument as text: a string, or a number in its string form.
bool TextArg(lua_State* L, int index, std::string* out);
// Unix ms of the system clock.
int64_t NowUnixMs();

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

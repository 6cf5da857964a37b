// The db table: any file by id, the regex test, drive roots, and in script
// programs the walks over the scan source, a subtree or matching names.
#define PCRE2_CODE_UNIT_WIDTH 8

#include <pcre2.h>

#include "engine/foundation/threads/regex_text.h"
#include "engine/lua/lua_errors.h"
#include "engine/lua/lua_table_support.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

using namespace rg_Zemlok_ShuJuKu;

namespace {

// Argument 1 as the id of a live row, or -1.
FileId ArgId(lua_State* L, rg_LuaVMShangXiaWen* c) {
  // RowOf sees the full 64-bit value, so an id that is too large is refused before the cast to
  // FileId could shorten it. A missing context also gives -1, which is why callers may use c
  // without a test of its own once the id is 0 or more.
  int64_t id = 0;
  if (!c || !LuaIntegerArg(L, 1, &id) || !c->RowOf(id)) return -1;
  return FileId(id);
}

// Each function made here gives nil for an id that is not a live row. The expression runs only
// with a usable context and id, and its value is the number of results left on the Lua stack.
#define DB_BY_ID(fnname, expr)                 \
  int fnname(lua_State* L) {                   \
    rg_LuaVMShangXiaWen* c = ContextOf(L);     \
    const FileId id = ArgId(L, c);             \
    if (id < 0) return lua_pushnil(L), 1;      \
    return expr;                               \
  }

DB_BY_ID(D_name, PushName(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_path, PushPath(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_isdir, PushIsDir(L, c, id, true))
DB_BY_ID(D_size, PushSize(L, c, id))
DB_BY_ID(D_mtime, LuaPushTimeMs(L, c, id, kKnownModifyTime))
DB_BY_ID(D_ctime, LuaPushTimeMs(L, c, id, kKnownCreateTime))
DB_BY_ID(D_atime, LuaPushTimeMs(L, c, id, kKnownAccessTime))
DB_BY_ID(D_parentid, PushParentId(L, c, id))
DB_BY_ID(D_alias, PushAlias(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_filetype, PushFileType(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_rating, PushRating(L, c, id))
DB_BY_ID(D_attr, PushAttr(L, c, id))
DB_BY_ID(D_frn, PushFrn(L, c, id))
DB_BY_ID(D_childcount, PushChildCount(L, c, id))
DB_BY_ID(D_children, PushChildren(L, c, id))
DB_BY_ID(D_driveid, PushDriveId(L, c, id))
DB_BY_ID(D_driveletter, PushDriveLetter(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_ext, PushExt(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_parentname, PushParentName(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_rootname, PushRootName(L, c, id, LuaModeArg(L, 2)))
DB_BY_ID(D_drivetype, PushDriveType(L, c, id))
DB_BY_ID(D_md5, LuaPushFileMd5(L, c, id))
#undef DB_BY_ID

int D_under(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  // An id without a live row answers false here, not nil as in the functions made by DB_BY_ID. The
  // 2 tells PushUnder which argument to start from.
  if (id < 0) return lua_pushboolean(L, 0), 1;
  return PushUnder(L, c, id, 2);
}

int D_depth(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  // A root and an id without a live row both give 0, so a script cannot tell them apart by depth.
  lua_pushinteger(L, id >= 0 ? c->DepthOf(id) : 0);
  return 1;
}

const char kMatchUsage[] = "db.match(id, 模式[, 目标]): ";

// The arguments are checked and the pattern compiled before the id is looked at. A wrong pattern
// or target therefore raises an error even when the id has no live row, while a bad id only gives
// false.
int D_match(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  std::string pattern;
  if (!TextArg(L, 2, &pattern)) return LuaRaise(L, "%s模式必须是文本", kMatchUsage);
  if (pattern.empty()) return LuaRaise(L, "%s模式不能为空", kMatchUsage);
  enum { kName, kFullName, kExt, kPath } target = kFullName;
  std::string t;
  // A third argument that is absent, empty or not accepted as text leaves the full name as the
  // target; only a non-empty unknown word is an error.
  if (lua_gettop(L) >= 3 && TextArg(L, 3, &t) && !t.empty()) {
    // Only the copy is lowered, so the error message shows the target as the script wrote it.
    std::string lower = t;
    for (char& ch : lower)
      if (ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    if (lower.size() <= 15 && lower == "name") target = kName;
    else if (lower.size() <= 15 && (lower == "fullname" || lower == "fname")) target = kFullName;
    else if (lower.size() <= 15 && (lower == "ext" || lower == "extension")) target = kExt;
    else if (lower.size() <= 15 && (lower == "path" || lower == "fullpath")) target = kPath;
    else
      return LuaRaise(L, "%s未知目标 \"%s\" (支持 name/fullname/ext/path)", kMatchUsage, t.c_str());
  }
  if (!c) return lua_pushboolean(L, 0), 1;
  // The entry is kept as an index because adding to the cache can move its elements. The search is
  // linear over a cache that CompileRegex keeps to kRegexCacheSize entries.
  int32_t entry = -1;
  for (size_t i = 0; i < c->regexCache.size(); ++i)
    if (c->regexCache[i].pattern == pattern) {
      entry = int32_t(i);
      break;
    }
  if (entry < 0) {
    int32_t code = 0;
    size_t offset = 0;
    entry = c->CompileRegex(pattern, &code, &offset);
    if (entry < 0) {
      const std::string why = zem::Utf16ToUtf8(zem::Pcre2ErrorText(code));
      // The offset counts bytes of the UTF-8 pattern, not characters: a Chinese character that
      // takes three bytes moves it by 3.
      const std::string m = "db.match: 正则表达式无效 (" + why + "), 位置 " + std::to_string(offset) + ": " + pattern;
      // The message goes through "%s" because the pattern inside it may hold percent signs.
      return LuaRaise(L, "%s", m.c_str());
    }
  }
  const FileId id = ArgId(L, c);
  if (id < 0) return lua_pushboolean(L, 0), 1;
  std::string_view subject;
  const std::string_view name = NameOf(c, id);
  if (target == kPath) {
    subject = PathOf(c, id);
  } else {
    if (!name.data()) return lua_pushboolean(L, 0), 1;
    // The last dot divides the name: "a.tar.gz" has the name "a.tar" and the extension "gz", and
    // ".git" has an empty name and the extension "git". Without a dot the extension is an empty
    // text with a non-null pointer, so it passes the test below and a pattern such as ^$ can match
    // it.
    const size_t dot = name.rfind('.');
    if (target == kFullName) subject = name;
    else if (target == kName) subject = dot == std::string_view::npos ? name : name.substr(0, dot);
    else subject = dot == std::string_view::npos ? std::string_view("", 0) : name.substr(dot + 1);
  }
  // A null pointer means there is no text to test, which is not the same as an empty text.
  if (!subject.data()) return lua_pushboolean(L, 0), 1;
  const auto& e = c->regexCache[size_t(entry)];
  // The texts built from the pattern at compile time can rule a match out, and the regex run is
  // then spared.
  if (!e.texts.MayMatch(subject.data(), subject.size())) return lua_pushboolean(L, 0), 1;
  const int rc = pcre2_match(e.code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0,
                             PCRE2_NO_UTF_CHECK, e.matchData, nullptr);
  // Negative values are both "no match" and match errors, and either one gives false.
  lua_pushboolean(L, rc >= 0);
  return 1;
}

int D_roots(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  lua_newtable(L);
  if (!c || !c->database) return 1;
  lua_Integer k = 0;
  for (FileId r : c->database->RootList()) {
    // The index k rises only for roots that are added, so the table has no holes and its length
    // can be used.
    if (!c->RowOf(r)) continue;
    lua_pushinteger(L, r);
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

int D_drives(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  lua_newtable(L);
  if (!c || !c->database) return 1;
  lua_Integer k = 0;
  for (FileId r : c->database->RootList()) {
    const std::string_view name = NameOf(c, r);
    if (name.empty()) continue;
    lua_createtable(L, 0, 3);
    lua_pushinteger(L, r);
    lua_setfield(L, -2, "id");
    lua_pushlstring(L, name.data(), name.size());
    lua_setfield(L, -2, "letter");
    const int32_t type = c->DriveTypeOf(r);
    // A type that could not be found is given as 0, the same value as for a name that does not
    // begin with a letter.
    lua_pushinteger(L, type < 0 ? 0 : type);
    lua_setfield(L, -2, "type");
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

int D_pathids(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  if (id < 0 || !c->FieldOn(kKnownParent)) return lua_pushnil(L), 1;
  std::vector<FileId> chain{id};
  FileId a = id;
  // The chain holds id and at most kMaxClimb ancestors. A broken link just ends it, so the result
  // then starts at the highest row reached.
  while (int32_t(chain.size()) <= kMaxClimb) {
    const FileId p = c->ParentOf(a);
    if (p < 0 || p == a || !c->RowOf(p)) break;
    chain.push_back(p);
    a = p;
  }
  lua_createtable(L, int(chain.size()), 0);
  lua_Integer k = 0;
  // Collected from the file upwards and written backwards: Y:\a\b.txt gives the ids of Y:, a and
  // b.txt in that order.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    lua_pushinteger(L, *it);
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

int D_isbroken(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  if (id < 0) return lua_pushnil(L), 1;
  // Without the parent field no chain can be followed to a root, so the row is reported as broken.
  if (!c->FieldOn(kKnownParent)) return lua_pushboolean(L, 1), 1;
  FileId a = id;
  for (int32_t step = 0; step < kMaxClimb; ++step) {
    const FileId p = c->ParentOf(a);
    // The only way to answer false is to reach a row that has no parent or is its own. A link to a
    // dead row, or a climb longer than kMaxClimb, ends in the true below.
    if (p == -1 || p == a) return lua_pushboolean(L, 0), 1;
    if (p < -1 || !c->RowOf(p)) break;
    a = p;
  }
  lua_pushboolean(L, 1);
  return 1;
}

int D_pathdepth(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const lua_Integer dir = lua_tointegerx(L, 1, nullptr);
  const lua_Integer file = lua_tointegerx(L, 2, nullptr);
  if (!c || dir == file || !c->RowOf(dir) || !c->RowOf(file)) return lua_pushinteger(L, -1), 1;
  FileId a = FileId(file);
  for (int32_t k = 1; k <= kMaxClimb + 1; ++k) {
    const FileId p = c->ParentOf(a);
    if (p < 0 || p == a || !c->RowOf(p)) break;
    // The result is the number of folders between the two: a file directly in dir is found at k =
    // 1 and gives 0, and Y:\a\b.txt measured from Y: gives 1. When dir is not met on the way up
    // the answer is -1.
    if (p == dir) return lua_pushinteger(L, k - 1), 1;
    a = p;
  }
  lua_pushinteger(L, -1);
  return 1;
}

// ---- Program-only walks ----

int D_count(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c) return lua_pushinteger(L, 0), 1;
  // A negative liveCount means not counted yet. The list is gone through once and the count is
  // kept in the context for later calls.
  if (c->liveCount < 0) {
    int32_t n = 0;
    for (int32_t i = 0; i < c->scanCount; ++i) n += c->RowOf(c->scanIds[i]) != nullptr;
    c->liveCount = n;
  }
  lua_pushinteger(L, c->liveCount);
  return 1;
}

int IterIds(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const int32_t r = c ? c->NextListedId(false) : 0;
  // A cancel is raised as an error, so it ends the script and not just the loop, whereas nil ends
  // the loop normally.
  if (r == 2) return LuaRaiseStop(L, kMsgCancelled);
  if (r == 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, c->boundId);
  return 1;
}

int IterFiles(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  // The upvalue set by the function that made the iterator decides whether the wildcard is
  // applied: false from D_files, true from D_find.
  const int32_t r = c ? c->NextListedId(lua_toboolean(L, lua_upvalueindex(1)) != 0) : 0;
  if (r == 2) return LuaRaiseStop(L, kMsgCancelled);
  if (r == 0) return lua_pushnil(L), 1;
  // NextListedId has already bound the row. The loop variable is the global f at each step, not a
  // new object per row.
  lua_getglobal(L, "f");
  return 1;
}

int D_ids(lua_State* L) {
  // The position is kept in the context and not in the iterator, so ids, files and find share one
  // cursor and starting one of them rewinds it.
  if (rg_LuaVMShangXiaWen* c = ContextOf(L)) c->idsCursor = 0;
  lua_pushcfunction(L, IterIds);
  return 1;
}

int D_files(lua_State* L) {
  if (rg_LuaVMShangXiaWen* c = ContextOf(L)) c->idsCursor = 0;
  lua_pushboolean(L, 0);
  lua_pushcclosure(L, IterFiles, 1);
  return 1;
}

int D_find(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c) return LuaRaise(L, "%s", "db.find(模式): 上下文不可用");
  std::string pattern;
  // The compiled wildcard stays in the context, where IterFiles finds it through NextListedId; a
  // later find with another pattern replaces it.
  if (!TextArg(L, 1, &pattern) || !c->PrepareWildcard(pattern))
    return LuaRaise(L, "%s", "db.find(模式): 参数必须是文本且含有效条件");
  c->idsCursor = 0;
  lua_pushboolean(L, 1);
  lua_pushcclosure(L, IterFiles, 1);
  return 1;
}

int D_get(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  if (id < 0) return lua_pushnil(L), 1;
  // Position -1 marks a row that was picked by id and does not come from a list.
  c->Bind(id, c->RowOf(id), -1);
  lua_getglobal(L, "f");
  return 1;
}

int IterSubtree(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  while (c && c->subtreeCursor < c->subtreeCount) {
    const int32_t position = c->subtreeCursor++;
    const FileId id = c->subtreeIds[size_t(position)];
    const uint8_t* row = c->RowOf(id);
    // The ids were collected when the walk began, so each is checked again and a row that is no
    // longer live is skipped.
    if (!row) continue;
    c->Bind(id, row, position);
    ++c->stepCounter;
    if (!c->PollCancel()) return LuaRaiseStop(L, kMsgCancelled);
    lua_getglobal(L, "f");
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int D_subtree(lua_State* L) {
  int64_t id = 0;
  if (!LuaIntegerArg(L, 1, &id)) return LuaRaise(L, "%s", "db.subtree(目录ID): 参数必须是整数ID");
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c || !c->database) return LuaRaise(L, "%s", "db.subtree(目录ID): 上下文未就绪");
  if (!c->RowOf(id)) return LuaRaise(L, "%s", "db.subtree(目录ID): 无效ID");
  // Only the cancel needs handling: the database and the row were tested above, so the -1 of
  // CollectSubtree cannot come from either.
  if (c->CollectSubtree(FileId(id)) == -2) return LuaRaiseStop(L, kMsgCancelled);
  lua_pushcfunction(L, IterSubtree);
  return 1;
}

int D_childcountex(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  const FileId id = ArgId(L, c);
  if (id < 0) return lua_pushnil(L), 1;
  int ok = 0;
  const lua_Integer mode = lua_tointegerx(L, 2, &ok);
  // Modes 0 to 2 count the whole subtree: non-directories, directories or both. Modes 3 and 4
  // count direct children only: non-directories or directories.
  if (!ok || mode < 0 || mode > 4) return lua_pushnil(L), 1;
  int32_t n = 0;
  if (mode >= 3) {
    n = c->CountChildrenOfKind(id, mode == 4 ? 1 : 0);
  } else if (!c->FieldOn(kKnownFileType)) {
    // Without the type field directories cannot be told apart, so modes 0 and 2 fall back to the
    // number of direct children and mode 1 gives 0.
    n = mode == 1 ? 0 : c->ChildCountOf(id);
  } else {
    n = c->CountSubtree(id, int32_t(mode));
  }
  // A cancelled count is given as 0, not raised as an error as in the walks.
  if (n == -2) n = 0;
  lua_pushinteger(L, n);
  return 1;
}

}  // namespace

void InstallDbTable(lua_State* L, int32_t program) {
  static const luaL_Reg kDb[] = {
      {"name", D_name}, {"path", D_path}, {"match", D_match}, {"isdir", D_isdir}, {"size", D_size},
      {"mtime", D_mtime}, {"ctime", D_ctime}, {"atime", D_atime}, {"parentid", D_parentid}, {"alias", D_alias},
      {"filetype", D_filetype}, {"rating", D_rating}, {"attr", D_attr}, {"frn", D_frn},
      {"childcount", D_childcount}, {"children", D_children}, {"idbypath", LuaPathId}, {"roots", D_roots},
      {"pathids", D_pathids}, {"driveid", D_driveid}, {"driveletter", D_driveletter}, {"isbroken", D_isbroken},
      {"pathdepth", D_pathdepth}, {"ext", D_ext}, {"parentname", D_parentname}, {"depth", D_depth},
      {"rootname", D_rootname}, {"under", D_under}, {"drivetype", D_drivetype}, {"drives", D_drives},
      {"md5", D_md5},
  };
  static const luaL_Reg kProgram[] = {
      {"count", D_count}, {"ids", D_ids}, {"files", D_files}, {"get", D_get},
      {"subtree", D_subtree}, {"find", D_find}, {"childcountex", D_childcountex},
  };
  // The asserts tie the table sizes to fixed numbers, so adding or removing a function does not
  // compile until the number is changed too.
  static_assert(sizeof kDb / sizeof kDb[0] == 31);
  static_assert(sizeof kProgram / sizeof kProgram[0] == 7);
  // Room for 40 fields is reserved, enough for the 31 shared and 7 program functions without
  // growing the table.
  lua_createtable(L, 0, 40);
  for (const auto& r : kDb) LuaSetFunctionField(L, r.func, r.name);
  if (program)
    for (const auto& r : kProgram) LuaSetFunctionField(L, r.func, r.name);
  lua_setglobal(L, "db");
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

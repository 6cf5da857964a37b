// The f table: a read-only view of the bound file, and the value pushers
// the db table shares with it.
#include <cstdio>
#include <cstring>

#include "engine/database/rows/data_classes.h"
#include "engine/database/content/file_content.h"
#include "engine/lua/lua_errors.h"
#include "engine/lua/lua_table_support.h"
#include "engine/search/query/file_type_filter.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

using namespace rg_Zemlok_ShuJuKu;

// ---- Argument helpers ----

bool LuaIntegerArg(lua_State* L, int index, int64_t* value) {
  // A float such as 3.0 and a numeric string such as "3" are both refused; *value is left
  // untouched on false.
  if (lua_type(L, index) != LUA_TNUMBER || !lua_isinteger(L, index)) return false;
  *value = lua_tointeger(L, index);
  return true;
}

// Laxer than LuaIntegerArg: lua_tointegerx also takes 2.0 and "2". A missing argument or a number
// outside 1..4 becomes 0, the mode that leaves a text's case alone, so a bad mode raises no error.
int32_t LuaModeArg(lua_State* L, int index) {
  int ok = 0;
  const lua_Integer v = lua_tointegerx(L, index, &ok);
  return ok && v >= 1 && v <= 4 ? int32_t(v) : 0;
}

// The target table must be on top of the stack. With name and function pushed it sits at -3, and
// lua_rawset pops both, so the table is on top again for the next call.
void LuaSetFunctionField(lua_State* L, lua_CFunction fn, const char* name) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, fn);
  lua_rawset(L, -3);
}

// Takes strings and numbers. *out stays as it was on false, which callers that ignore the result
// rely on: their word is then the empty string.
bool TextArg(lua_State* L, int index, std::string* out) {
  const int t = lua_type(L, index);
  if (t != LUA_TSTRING && t != LUA_TNUMBER) return false;
  size_t n = 0;
  // For a number, lua_tolstring turns the stack slot itself into a string. The explicit length
  // keeps bytes behind an embedded NUL.
  const char* s = lua_tolstring(L, index, &n);
  out->assign(s, n);
  return true;
}

void LuaPushMappedText(lua_State* L, const char* bytes, size_t length, int32_t mode) {
  if (mode != 0) {
    const std::string mapped = MapTextCase(std::string_view(bytes, length), mode);
    // An empty mapping falls through to the unmapped bytes, so the script gets the original text
    // rather than "".
    if (!mapped.empty()) {
      lua_pushlstring(L, mapped.data(), mapped.size());
      return;
    }
  }
  lua_pushlstring(L, bytes, length);
}

// A text of the name store (its bytes end in a NUL) as it is stored: the
// state refers to the stored bytes without a copy. The names do not change
// while a search's states live (the search holds the engine read lock until
// it releases them). A mapped case is a string of its own.
void LuaPushStoredText(lua_State* L, const char* bytes, size_t length, int32_t mode) {
  // Reads one byte past the text, so the caller's bytes must be readable there. A slice that stops
  // inside a longer text has no NUL at that place and takes the copying path below.
  if (mode == 0 && bytes[length] == '\0') {
    lua_pushexternalstring(L, bytes, length, nullptr, nullptr);
    return;
  }
  LuaPushMappedText(L, bytes, length, mode);
}

// Folds A to Z only ('A' 65 becomes 'a' 97); bytes of multi-byte UTF-8 characters must match
// exactly. An empty keyword is found in every text, even an empty one.
bool AsciiContainsNoCase(std::string_view text, std::string_view keyword) {
  if (keyword.empty()) return true;
  if (keyword.size() > text.size()) return false;
  auto fold = [](char ch) { return ch >= 'A' && ch <= 'Z' ? char(ch + 32) : ch; };
  // Tries each start where the keyword still fits: a text of 5 bytes and a keyword of 3 give
  // starts 0, 1 and 2.
  for (size_t i = 0; i + keyword.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < keyword.size() && fold(text[i + k]) == fold(keyword[k])) ++k;
    if (k == keyword.size()) return true;
  }
  return false;
}

// Raises nothing: the result can be null, and callers have to test it.
rg_LuaVMShangXiaWen* RequireContext(lua_State* L) { return ContextOf(L); }

// Gives -1 for no context, nothing bound or an id without a row, so a result of 0 or more also
// proves that c is not null. The row is looked up with the 64-bit id before it is narrowed to
// FileId.
FileId BoundId(rg_LuaVMShangXiaWen* c) {
  if (!c || c->boundId < 0 || !c->boundRow || !c->RowOf(c->boundId)) return -1;
  return FileId(c->boundId);
}

// A missing name comes back as a view with null data, which a caller can tell from a stored name
// of length 0.
std::string_view NameOf(rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id)) return {};
  const NameView v = c->database->GetNameView(id);
  return v.bytes ? std::string_view(v.bytes, size_t(v.length)) : std::string_view();
}

// The buffer belongs to the context and is handed to BuildPath again on every call, so use or copy
// the view before asking for another path.
std::string_view PathOf(rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id)) return {};
  // Sized at the first path a state asks for, then kept, so states whose scripts never read a path
  // do not pay for it.
  if (c->pathBuffer.empty()) c->pathBuffer.resize(kPathBufferRequest);
  int32_t length = 0;
  const char* p = c->database->BuildPath(id, c->pathBuffer.data(), int32_t(c->pathBuffer.size()), &length, nullptr);
  return p && length > 0 ? std::string_view(p, size_t(length)) : std::string_view();
}

// ---- Value pushers ----

int PushName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  const NameView v = c && c->RowOf(id) ? c->database->GetNameView(id) : NameView{};
  // The comma form used by the pushers: push nil, then return 1 as the number of Lua results.
  if (!v.bytes) return lua_pushnil(L), 1;
  LuaPushStoredText(L, v.bytes, size_t(v.length), mode);
  return 1;
}

// The text behind the last dot: "a.tar.gz" gives "gz" and ".git" gives "git". "name", "name." and
// a missing row give "" and not nil, so scripts can compare the result directly.
int PushExt(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  const std::string_view name = NameOf(c, id);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return lua_pushstring(L, ""), 1;
  // The extension is the tail of the name and ends where the name ends, so a NUL behind the stored
  // name serves it too and it needs no copy.
  LuaPushStoredText(L, name.data() + dot + 1, name.size() - dot - 1, mode);
  return 1;
}

int PushIsDir(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, bool nilWhenOff) {
  const uint8_t* row = c ? c->RowOf(id) : nullptr;
  const int32_t off = c ? c->fieldOffsets[kKnownFileType] : -1;
  if (off < 0 && nilWhenOff) return lua_pushnil(L), 1;
  lua_pushboolean(L, row && off >= 0 && row[off] == kDirectoryType);
  return 1;
}

int PushSize(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id) || !c->FieldOn(kKnownSize)) return lua_pushnil(L), 1;
  // Keeps the low 48 bits, so the value is at most 281474976710655 and cannot turn negative as a
  // Lua integer.
  lua_pushinteger(L, lua_Integer(c->database->GetSize(id) & 0xFFFFFFFFFFFFull));
  return 1;
}

int LuaPushTimeMs(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, KnownField f) {
  if (!c || !c->RowOf(id) || !c->FieldOn(f)) return lua_pushnil(L), 1;
  int64_t t40 = 0;
  switch (f) {
    case kKnownModifyTime: t40 = c->database->GetModifyTime(id); break;
    case kKnownCreateTime: t40 = c->database->GetCreateTime(id); break;
    default: t40 = c->database->GetAccessTime(id); break;
  }
  // From seconds since 1601 to milliseconds since 1970: 11644473601 gives 1000. A stored 0 stays
  // 0; without the test it would come out as -11644473600000.
  lua_pushinteger(L, t40 == 0 ? 0 : lua_Integer(t40 * 1000 - 11644473600000LL));
  return 1;
}

// Unlike PushParentName, this does not test for an entry that is its own parent: such an id would
// be pushed as it is.
int PushParentId(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id)) return lua_pushnil(L), 1;
  const FileId p = c->ParentOf(id);
  if (p < 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, p);
  return 1;
}

int PushFileType(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  const uint8_t* row = c ? c->RowOf(id) : nullptr;
  const int32_t off = c ? c->fieldOffsets[kKnownFileType] : -1;
  if (!row || off < 0) return lua_pushnil(L), 1;
  const uint8_t type = row[off];
  std::string_view name = c->typeTable ? c->typeTable->GetTypeNameView(type) : std::string_view();
  // Fallback when there is no type table or it has no name for this type number: the directory
  // type gets "目录", every other type "全部".
  if (name.empty()) name = type == kDirectoryType ? "目录" : "全部";
  LuaPushMappedText(L, name.data(), name.size(), mode);
  return 1;
}

int PushAlias(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  if (!c || !c->RowOf(id) || !c->database->AliasFlag()) return lua_pushnil(L), 1;
  const NameView v = c->database->GetAliasView(id);
  if (!v.bytes) return lua_pushnil(L), 1;
  LuaPushMappedText(L, v.bytes, size_t(v.length), mode);
  return 1;
}

int PushParentName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  if (!c || !c->RowOf(id)) return lua_pushnil(L), 1;
  const FileId p = c->ParentOf(id);
  if (p < 0 || p == id) return lua_pushnil(L), 1;
  return PushName(L, c, p, mode);
}

int PushPath(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  const std::string_view p = PathOf(c, id);
  if (p.empty()) return lua_pushnil(L), 1;
  LuaPushMappedText(L, p.data(), p.size(), mode);
  return 1;
}

int PushFrn(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id) || !c->FieldOn(kKnownFileNumber)) return lua_pushnil(L), 1;
  lua_pushinteger(L, lua_Integer(c->database->GetFileNumber(id)));
  return 1;
}

int PushRating(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id) || !c->FieldOn(kKnownRating)) return lua_pushnil(L), 1;
  // The cast reads the low 16 bits as a signed number: 65535 comes out as -1.
  lua_pushinteger(L, int16_t(c->database->GetRating(id)));
  return 1;
}

int PushAttr(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id) || !c->FieldOn(kKnownAttributes)) return lua_pushnil(L), 1;
  lua_pushinteger(L, ExpandFileAttributes(c->database->GetAttributes(id)));
  return 1;
}

int PushChildCount(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id)) return lua_pushnil(L), 1;
  const int32_t n = c->ChildCountOf(id);
  if (n < 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, n);
  return 1;
}

// Builds an array of child ids in the order of the sibling chain. The count is taken first: a
// negative one means no child index, and the index must not be walked then.
int PushChildren(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->RowOf(id)) return lua_pushnil(L), 1;
  const int32_t n = c->ChildCountOf(id);
  if (n < 0) return lua_pushnil(L), 1;
  lua_createtable(L, n, 0);
  const auto& index = c->database->ChildIndex();
  int64_t links = 0;
  lua_Integer k = 0;
  // Two bounds end the walk: k < n stops at the counted children, and links, which also counts
  // skipped entries, stops a sibling chain that loops back on itself.
  for (FileId ch = index.GetFirstChild(id); ch >= 0 && links <= c->rowCount && k < n; ch = index.NextSibling(ch)) {
    ++links;
    // Skips ids without a row and, where parents are stored, entries whose parent is another one.
    // k grows only for pushed ids, so a skip leaves no hole: of three links with the second
    // skipped, the array holds slots 1 and 2.
    if (!c->RowOf(ch) || (c->FieldOn(kKnownParent) && c->ParentOf(ch) != id)) continue;
    lua_pushinteger(L, ch);
    lua_rawseti(L, -2, ++k);
  }
  return 1;
}

// Names the topmost entry the climb reached. PushDriveLetter differs: it gives nil when
// DriveRootOf finds no root.
int PushRootName(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  if (!c || !c->RowOf(id)) return lua_pushnil(L), 1;
  return PushName(L, c, c->RootOf(id), mode);
}

int PushDriveId(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  const FileId root = c ? c->DriveRootOf(id) : -1;
  if (root < 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, root);
  return 1;
}

int PushDriveLetter(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int32_t mode) {
  const FileId root = c ? c->DriveRootOf(id) : -1;
  if (root < 0) return lua_pushnil(L), 1;
  return PushName(L, c, root, mode);
}

int PushDriveType(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  const int32_t t = c ? c->DriveTypeOf(id) : -1;
  if (t < 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, t);
  return 1;
}

// dirArg is the stack index of the directory id. The range test comes before the narrowing to
// FileId, so a large number cannot wrap into another entry's id. A missing or non-integer argument
// gives false, not an error.
int PushUnder(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, int dirArg) {
  int64_t dir = 0;
  lua_pushboolean(L, c && LuaIntegerArg(L, dirArg, &dir) && dir >= 0 && dir < INT32_MAX && c->IsUnder(id, FileId(dir)));
  return 1;
}

// Needs no bound file, only the database, so a script can look up a folder once and pass the id
// on, for example to f.under. An unknown path gives nil.
int LuaPathId(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  std::string path;
  if (!c || !c->database || !TextArg(L, 1, &path) || path.empty()) return lua_pushnil(L), 1;
  const FileId id = c->database->FindIdByPath(path.data(), int32_t(path.size()));
  if (id < 0) return lua_pushnil(L), 1;
  lua_pushinteger(L, id);
  return 1;
}

namespace {

// Stops a digest read when the hook would stop the script.
class ScriptStop : public tolvar_file::SearchStopQuery {
 public:
  // Keeps a reference, so the object must not outlive the context record.
  explicit ScriptStop(const rg_LuaVMShangXiaWen& c) : c_(c) {}
  // why_ records the cause for LuaPushFileMd5: 1 cancelled, 2 out of time. It is mutable because
  // this method is const. A budgetMs of 0 sets no time limit.
  int IsCancelled() const override {
    if (c_.Cancelled()) return why_ = 1, 1;
    if (c_.budgetMs > 0 && uint64_t(zem::TickCountMs()) - c_.startTick > uint64_t(c_.budgetMs)) return why_ = 2, 1;
    return 0;
  }
  mutable int why_ = 0;

 private:
  const rg_LuaVMShangXiaWen& c_;
};

}  // namespace

bool LuaContentBlackListed(const rg_WenJianShuJuKu& db, FileId id) {
  const NameView name = db.GetNameView(id);
  const std::string n(name.bytes ? name.bytes : "", name.bytes ? size_t(name.length) : 0);
  const std::string path = zem::Utf16ToUtf8(db.GetPathText(id));
  return path.empty() || db.contentRules.IsBlackListed(n.c_str(), path.c_str());
}

// Returns the digest alone, or nil with a reason: "invalid", "isdir", "denied" or "open". An id
// without a row gives a single nil. The directory and black-list tests must stay ahead of
// GetFileMd5, which reads the content.
int LuaPushFileMd5(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id) {
  if (!c || !c->database) {
    lua_pushnil(L);
    lua_pushstring(L, "invalid");
    return 2;
  }
  const uint8_t* row = c->RowOf(id);
  if (!row) return lua_pushnil(L), 1;
  const int32_t off = c->fieldOffsets[kKnownFileType];
  if (off >= 0 && row[off] == kDirectoryType) {
    lua_pushnil(L);
    lua_pushstring(L, "isdir");
    return 2;
  }
  // The content-read rules SQL's digest of a file applies: a black-listed
  // file (keys, password stores) is never opened for a script.
  if (LuaContentBlackListed(*c->database, id)) {
    lua_pushnil(L);
    lua_pushstring(L, "denied");
    return 2;
  }
  ScriptStop stop(*c);
  const std::string md5 = GetFileMd5(*c->database, id, &stop);
  // An empty digest has two meanings. With why_ set, the read was stopped and the whole call must
  // end; otherwise the script gets "open" and goes on. A digest that was completed is returned
  // even if a stop was noticed.
  if (md5.empty() && stop.why_) {
    return LuaRaiseStop(L, stop.why_ == 1 ? kMsgCancelled : kMsgTimeout);
  }
  if (md5.empty()) {
    lua_pushnil(L);
    lua_pushstring(L, "open");
    return 2;
  }
  lua_pushlstring(L, md5.data(), md5.size());
  return 1;
}

namespace {

// Declares c in each function below. It may be null, so the functions pass it to helpers that test
// it or test it themselves.
#define CTX rg_LuaVMShangXiaWen* c = ContextOf(L)

int F_fname(lua_State* L) { CTX; return PushName(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_ext(lua_State* L) { CTX; return PushExt(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_isdir(lua_State* L) { CTX; return PushIsDir(L, c, BoundId(c), false); }
int F_size(lua_State* L) { CTX; return PushSize(L, c, BoundId(c)); }
int F_mtime(lua_State* L) { CTX; return LuaPushTimeMs(L, c, BoundId(c), kKnownModifyTime); }
int F_ctime(lua_State* L) { CTX; return LuaPushTimeMs(L, c, BoundId(c), kKnownCreateTime); }
int F_atime(lua_State* L) { CTX; return LuaPushTimeMs(L, c, BoundId(c), kKnownAccessTime); }
int F_id(lua_State* L) {
  CTX;
  // Pushes the bound number directly, without BoundId's row check; -1 stands for nothing bound or
  // no context.
  lua_pushinteger(L, c ? c->boundId : -1);
  return 1;
}
int F_parentid(lua_State* L) { CTX; return PushParentId(L, c, BoundId(c)); }
int F_filetype(lua_State* L) { CTX; return PushFileType(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_alias(lua_State* L) { CTX; return PushAlias(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_parentname(lua_State* L) { CTX; return PushParentName(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_fpath(lua_State* L) { CTX; return PushPath(L, c, BoundId(c), LuaModeArg(L, 1)); }

int F_anyparentname(lua_State* L) {
  CTX;
  if (lua_gettop(L) < 1) return LuaRaise(L, "%s", "anyparentname(名字): 缺少参数");
  std::string word;
  // The result is ignored on purpose of the flow: an argument that is neither text nor number
  // leaves word empty, and an empty word matches the first parent that has a name.
  TextArg(L, 1, &word);
  const FileId id = BoundId(c);
  bool hit = false;
  if (id >= 0) {
    FileId a = id;
    // Climbs from the parent upward, so the file's own name is not tested. At most kMaxClimb
    // steps, which ends a parent chain that forms a loop; an entry that is its own parent ends it
    // at once.
    for (int32_t step = 0; step < kMaxClimb && !hit; ++step) {
      const FileId p = c->ParentOf(a);
      if (p < 0 || p == a || !c->RowOf(p)) break;
      const std::string_view name = NameOf(c, p);
      // The data() test passes over a parent without a name, which an empty word would otherwise
      // match.
      if (name.data() && AsciiContainsNoCase(name, word)) hit = true;
      a = p;
    }
  }
  lua_pushboolean(L, hit);
  return 1;
}

// Needs no bound file. An argument that is not text or a number counts as "": as text it fails for
// a non-empty keyword, as keyword it matches.
int F_icontains(lua_State* L) {
  if (lua_gettop(L) < 2) return LuaRaise(L, "%s", "icontains(文本, 关键词): 缺少参数");
  std::string text, word;
  TextArg(L, 1, &text);
  TextArg(L, 2, &word);
  lua_pushboolean(L, AsciiContainsNoCase(text, word));
  return 1;
}

int F_time(lua_State* L) {
  if (lua_gettop(L) < 1) return LuaRaise(L, "%s", "time(时间文本): 缺少参数");
  std::string text;
  if (!TextArg(L, 1, &text)) return LuaRaise(L, "%s", "time(时间文本): 参数必须为文本");
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Three fields are enough: "2024-03-01" means midnight, and "2024-03-01 12:30" leaves the
  // seconds at 0.
  const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  // Years outside 1..9999 are bad text (the day formula stays in range).
  if (n < 3 || y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 ||
      s < 0 || s > 59) {
    const std::string m = "无效时间格式: \"" + text + "\", 应为 yyyy-MM-dd hh:mm:ss";
    return LuaRaise(L, "%s", m.c_str());
  }
  // Counts years from March, so a leap day falls at the end of the year: January and February
  // belong to the year before, as months 10 and 11.
  const int64_t yy = mo <= 2 ? y - 1 : y;
  const int64_t mp = mo > 2 ? mo - 3 : mo + 9;
  // (153 * mp + 2) / 5 is the number of days before month mp, and 719469 moves day 0 to
  // 1970-01-01. For that date yy is 1969 and mp is 10: 718685 + 492 - 19 + 4 + 306 + 1 - 719469 =
  // 0.
  const int64_t days = 365 * yy + yy / 4 - yy / 100 + yy / 400 + (153 * mp + 2) / 5 + d - 719469;
  // No time zone is applied to the fields: "1970-01-02 00:00:01" gives 86401000.
  lua_pushinteger(L, lua_Integer(((days * 86400) + h * 3600 + mi * 60 + s) * 1000));
  return 1;
}

int F_fmttime(lua_State* L) {
  int ok = 0;
  const lua_Integer ms = lua_tointegerx(L, 1, &ok);
  char buf[24];
  // An argument that is no integer is formatted as time 0 instead of raising an error.
  FormatUnixMsTime(ok ? ms : 0, buf);
  lua_pushstring(L, buf);
  return 1;
}

int F_index(lua_State* L) {
  CTX;
  lua_pushinteger(L, c ? c->boundPosition : 0);
  return 1;
}
int F_total(lua_State* L) {
  CTX;
  // The total is given in filter mode only; a program reads 0.
  lua_pushinteger(L, c && c->mode == 0 ? c->total : 0);
  return 1;
}
int F_frn(lua_State* L) { CTX; return PushFrn(L, c, BoundId(c)); }
int F_rating(lua_State* L) { CTX; return PushRating(L, c, BoundId(c)); }
int F_attr(lua_State* L) { CTX; return PushAttr(L, c, BoundId(c)); }
int AttrBit(lua_State* L, int32_t bit) {
  CTX;
  const FileId id = BoundId(c);
  // id >= 0 must stay first: it proves c is not null before c is used. With the attribute field
  // off the answer is false, whereas f.attr gives nil.
  lua_pushboolean(L, id >= 0 && c->FieldOn(kKnownAttributes) &&
                         (ExpandFileAttributes(c->database->GetAttributes(id)) & bit) != 0);
  return 1;
}
// These are the Windows attribute bits: 0x1 read-only, 0x2 hidden, 0x4 system.
int F_ishidden(lua_State* L) { return AttrBit(L, 0x2); }
int F_isreadonly(lua_State* L) { return AttrBit(L, 0x1); }
int F_issystem(lua_State* L) { return AttrBit(L, 0x4); }
int F_childcount(lua_State* L) { CTX; return PushChildCount(L, c, BoundId(c)); }
int F_children(lua_State* L) { CTX; return PushChildren(L, c, BoundId(c)); }
int F_depth(lua_State* L) {
  CTX;
  const FileId id = BoundId(c);
  lua_pushinteger(L, id >= 0 ? c->DepthOf(id) : 0);
  return 1;
}
int F_rootname(lua_State* L) { CTX; return PushRootName(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_now(lua_State* L) {
  lua_pushinteger(L, NowUnixMs());
  return 1;
}
int F_wildcard(lua_State* L) {
  CTX;
  std::string pattern;
  const FileId id = BoundId(c);
  // The order matters: PrepareWildcard sets up the pattern in the context, and MatchWildcard,
  // which gets only the id, tests against it. With no file bound, no pattern is prepared.
  lua_pushboolean(L, id >= 0 && TextArg(L, 1, &pattern) && c->PrepareWildcard(pattern) && c->MatchWildcard(id));
  return 1;
}
int F_driveid(lua_State* L) { CTX; return PushDriveId(L, c, BoundId(c)); }
int F_driveletter(lua_State* L) { CTX; return PushDriveLetter(L, c, BoundId(c), LuaModeArg(L, 1)); }
int F_under(lua_State* L) { CTX; return PushUnder(L, c, BoundId(c), 1); }
int F_drivetype(lua_State* L) { CTX; return PushDriveType(L, c, BoundId(c)); }

int F_fmtsize(lua_State* L) {
  int ok = 0;
  lua_Integer v = lua_tointegerx(L, 1, &ok);
  if (!ok || v < 0) v = 0;
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  double x = double(v);
  int unit = -1;
  // The limit is 1023.995 because "%.2f" would print such values as 1024.00. 1048575 bytes are
  // 1023.999 KB, so they move up once more and print as "1 MB". unit < 5 keeps the index inside
  // kUnits.
  while (x >= 1023.995 && unit < 5) {
    x /= 1024;
    ++unit;
  }
  char buf[64];
  if (unit < 0) {
    std::snprintf(buf, sizeof buf, "%lld B", static_cast<long long>(v));
  } else {
    std::snprintf(buf, sizeof buf, "%.2f", x);
    std::string t = buf;
    // Zeros are cut only when there is a point to stop at: "1.50" becomes "1.5", and "10.00"
    // becomes "10." and then "10".
    if (t.find('.') != std::string::npos) {
      while (!t.empty() && t.back() == '0') t.pop_back();
      if (!t.empty() && t.back() == '.') t.pop_back();
    }
    t += " ";
    t += kUnits[unit];
    lua_pushlstring(L, t.data(), t.size());
    return 1;
  }
  lua_pushstring(L, buf);
  return 1;
}

int F_md5(lua_State* L) {
  CTX;
  const FileId id = BoundId(c);
  // With nothing bound the script gets a single nil, without a reason text.
  if (id < 0) return lua_pushnil(L), 1;
  return LuaPushFileMd5(L, c, id);
}

#undef CTX

}  // namespace

void InstallFTable(lua_State* L) {
  static const luaL_Reg kF[] = {
      {"fname", F_fname}, {"ext", F_ext}, {"isdir", F_isdir}, {"size", F_size}, {"mtime", F_mtime},
      {"ctime", F_ctime}, {"atime", F_atime}, {"id", F_id}, {"parentid", F_parentid}, {"filetype", F_filetype},
      {"alias", F_alias}, {"parentname", F_parentname}, {"fpath", F_fpath}, {"anyparentname", F_anyparentname},
      {"icontains", F_icontains}, {"time", F_time}, {"fmttime", F_fmttime}, {"index", F_index}, {"total", F_total},
      {"frn", F_frn}, {"rating", F_rating}, {"attr", F_attr}, {"ishidden", F_ishidden},
      {"isreadonly", F_isreadonly}, {"issystem", F_issystem}, {"childcount", F_childcount},
      {"children", F_children}, {"depth", F_depth}, {"rootname", F_rootname}, {"now", F_now},
      {"wildcard", F_wildcard}, {"driveid", F_driveid}, {"driveletter", F_driveletter}, {"under", F_under},
      {"pathid", LuaPathId}, {"drivetype", F_drivetype}, {"fmtsize", F_fmtsize}, {"md5", F_md5},
  };
  // Adding or removing a function means changing this number too, or the build stops.
  static_assert(sizeof kF / sizeof kF[0] == 38);
  // 40 is only a size hint for the hash part. The table stays on top through the loop, as
  // LuaSetFunctionField requires, until lua_setglobal pops it.
  lua_createtable(L, 0, 40);
  for (const auto& r : kF) LuaSetFunctionField(L, r.func, r.name);
  lua_setglobal(L, "f");
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu

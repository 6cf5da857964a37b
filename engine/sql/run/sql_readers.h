// Column value readers: one column of one file row as an integer or a UTF-8
// text view, plus its text feature mask, group key (and the key's text) and
// sort key. They run on many scan workers at once under the engine's read
// lock (taken by the caller), keep no state and write only into the calling
// thread's three rotating text buffers. A read never shows a box: damage met
// on a walk (a parent outside the table, a path too long for its buffer)
// gives the empty or cut value and is noted in the host's damage record.
//
// Views live until the same buffer slot is written again on the thread
// (ParentPath, Path, FNameNoExt, Fattr) or until the read lock is released
// (name-store views). FileContent values are heap blocks the caller releases
// with SqlReleaseColumnValue.
#pragma once
#include <cstdint>
#include <string>

#include "engine/foundation/types.h"
#include "engine/sql/front/sql_catalog.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SQL {

class SqlRunHost;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

// A text value: bytes and length; `owned` for a FileContent block.
struct SqlTextValue {
  const char* data = nullptr;
  int64_t length = 0;
  bool owned = false;
  bool empty() const { return length == 0; }
  std::string str() const { return data ? std::string(data, size_t(length)) : std::string(); }
};

// Longest path a buffer holds (the rest of a longer path is cut).
constexpr int32_t kSqlPathBufferBytes = 98301;

int64_t SqlColumnIntValue(const rg_WenJianShuJuKu& db, FileId id, int32_t column);
// bufferSlot -1: the column's default slot. Damage goes to host's record.
SqlTextValue SqlColumnTextValue(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host,
                                int32_t bufferSlot);
// Releases a FileContent block and empties the value; true when it released.
bool SqlReleaseColumnValue(SqlTextValue& value, int32_t column);
SqlTextValue SqlNameWithoutExtension(const rg_WenJianShuJuKu& db, FileId id, int32_t bufferSlot);
uint64_t SqlColumnTextFeature(const rg_WenJianShuJuKu& db, FileId id, int32_t column);
int64_t SqlColumnGroupKey(const rg_WenJianShuJuKu& db, FileId id, int32_t column);
std::string SqlGroupKeyText(const rg_WenJianShuJuKu& db, int64_t key, int32_t column);
int64_t SqlColumnSortKey(const rg_WenJianShuJuKu& db, FileId id, int32_t column);
// MD5 of the bytes, 32 upper-case hex digits; "" for an empty value.
std::string SqlTextMd5(const SqlTextValue& value);
// MD5(FileContent): the whole file streamed (no size limit, no white list),
// 32 lower-case hex digits; "" for folders, unreadable files, files the
// black list forbids and a cancelled search.
std::string SqlFileContentMd5(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host);
// True when the host is present and its search must stop.
bool SqlContentCancelCheck(const SqlRunHost* host);

}  // namespace rg_Zemlok_SQL

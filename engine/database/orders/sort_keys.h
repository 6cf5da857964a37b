// Per-row sort keys of the file database: the 26 result sort fields, the
// name rank of a row (the position of the row's own name index in the
// sorted name index), the tie key every field falls back to, and the
// integer, text and alias keys. Result ordering, the default order and the
// bulk re-sort all read their keys from here, so they can never disagree.
// Nothing here takes a lock: callers hold the engine lock (read level at
// least); the text keys write only the calling thread's rotating buffers.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/database/orders/sort_fields.h"

namespace rg_Zemlok_ShuJuKu {

// The Chinese name of a sort field, or null outside 0..25.
const wchar_t* SortFieldName(int32_t field);
// The field code of a Chinese name, or -1.
int32_t SortFieldByName(const wchar_t* name);

// Tie key: the rank widened with its sign, OR bit 32 for a directory. A rank
// of -1 gives the all-ones value whatever the type.
inline uint64_t MakeNameTieKey(int32_t rank, uint8_t fileType) {
  return uint64_t(int64_t(rank)) | (fileType == kDirectoryType ? (uint64_t(1) << 32) : 0);
}
// The key of 别名 from an (alias-or-name) rank: bit 33 set when having an
// alias differs from the direction, so aliased rows lead in both directions.
inline uint64_t MakeAliasSortKey(int32_t rank, uint8_t fileType, bool hasAlias, int32_t ascending) {
  const bool flag = hasAlias ? ascending == 0 : ascending != 0;
  return MakeNameTieKey(rank, fileType) | (flag ? (uint64_t(1) << 33) : 0);
}

// The drive root of a live row (no error boxes: worker threads call this);
// -1 when the walk leaves the table.
inline FileId SortRootOf(const rg_WenJianShuJuKu& db, FileId id) {
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (!db.IsIdValid(a)) return -1;
    const FileId p = db.GetParent(a);
    if (p == -1 || p == a) return a;
    a = p;
  }
  return a;
}

// Position of the row's own name index in the sorted name index; -1 for an
// id outside the table, a deleted slot, an empty or missing name, or a name
// the index does not hold. Equal names stored twice keep their own ranks.
int32_t GetNameRank(const rg_WenJianShuJuKu& db, FileId id);
// Whether the row has an alias: its alias bit is on and the map gives it a
// name index other than -1.
bool HasAlias(const rg_WenJianShuJuKu& db, FileId id);
// The alias's rank when the row has an alias that the index holds, else the
// row's own name rank.
int32_t GetAliasNameRank(const rg_WenJianShuJuKu& db, FileId id);
uint64_t NameTieKey(const rg_WenJianShuJuKu& db, FileId id);
uint64_t GetAliasSortKey(const rg_WenJianShuJuKu& db, FileId id, int32_t ascending);
// Integer key of fields 12, 13, 16 to 25; 0 for ids that are not live and
// for other fields.
int64_t GetIntSortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id);
// Depth of a row: parent steps up to a root, at most 500 (a row that is its
// own parent stops; a step onto a missing row is counted and ends the walk).
int64_t GetDepthSortKey(const rg_WenJianShuJuKu& db, FileId id);
// Text key of fields 10, 11, 14, 15 (UTF-8 bytes, length); the empty view
// for ids that are not live and other fields. 主文件名 and 扩展名 view the
// name store (the base name is a prefix of the name); the paths are built
// in the calling thread's rotating buffer `slot` (0 or 1) and stay valid
// until that thread asks for the same slot again.
NameView GetTextSortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id, int slot);
// The base-name part of a name: the whole name for a directory or a name
// without '.', else the bytes before the last '.' (empty when that is the
// first byte).
NameView BaseNameOf(NameView name, bool isDirectory);

// Whether the database stores the column a field needs.
bool SortFieldAvailable(const rg_WenJianShuJuKu& db, int32_t field);
// The default order's field and direction: (0, 0) with 文件评分, else (1, 1).
int32_t DefaultSortField(const rg_WenJianShuJuKu& db);
int32_t DefaultSortAscending(const rg_WenJianShuJuKu& db);
// The field a sort really uses: the default field in place of one whose
// column is not stored; other codes unchanged.
int32_t SubstituteSortField(const rg_WenJianShuJuKu& db, int32_t field);

}  // namespace rg_Zemlok_ShuJuKu

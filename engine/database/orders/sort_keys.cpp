// Per-row sort keys: field names, name ranks, tie keys, integer, text and
// alias keys, and the field substitution of sorts whose column is missing.
#include "engine/database/orders/sort_keys.h"

#include <cwchar>

#include "engine/database/rows/db_support.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

const wchar_t* const kSortFieldNames[kSortFieldCount] = {
    L"文件评分", L"文件名",     L"别名",       L"文件夹",     L"创建时间",   L"修改时间",   L"访问时间",
    L"文件大小", L"文件属性",   L"文件类型",   L"扩展名",     L"主文件名",   L"父名称",     L"任何父名称",
    L"父路径",   L"文件路径",   L"根目录",     L"编号",       L"是否为目录", L"文件编号",   L"层数",
    L"子树文件数", L"子树目录数", L"子树条目数", L"直接子文件数", L"直接子目录数"};

// The rank of a name index (its own position in the sorted name index).
int32_t RankOfNameIndex(const rg_WenJianShuJuKu& db, int32_t nameIndex) {
  const auto& store = db.NameStore();
  const rg_Zemlok_WenJianMing::NameEntry* e = store.Entry(nameIndex);
  if (!e || rg_Zemlok_WenJianMing::EntryLength(e) == 0) return -1;
  return store.Sorted().PositionOf(nameIndex);
}

}  // namespace

const wchar_t* SortFieldName(int32_t field) {
  return field >= 0 && field < kSortFieldCount ? kSortFieldNames[field] : nullptr;
}

int32_t SortFieldByName(const wchar_t* name) {
  if (!name) return -1;
  for (int32_t i = 0; i < kSortFieldCount; ++i)
    if (std::wcscmp(kSortFieldNames[i], name) == 0) return i;
  return -1;
}

int32_t GetNameRank(const rg_WenJianShuJuKu& db, FileId id) {
  if (!db.IsIdValid(id)) return -1;
  return RankOfNameIndex(db, db.GetNameIndex(id));
}

bool HasAlias(const rg_WenJianShuJuKu& db, FileId id) { return db.GetAliasNameIndex(id) != -1; }

int32_t GetAliasNameRank(const rg_WenJianShuJuKu& db, FileId id) {
  if (db.AliasFlag() && db.IsIdValid(id)) {
    const int32_t alias = db.GetAliasNameIndex(id);
    if (alias != -1) {
      const int32_t rank = RankOfNameIndex(db, alias);
      if (rank != -1) return rank;
    }
  }
  return GetNameRank(db, id);
}

uint64_t NameTieKey(const rg_WenJianShuJuKu& db, FileId id) {
  return MakeNameTieKey(GetNameRank(db, id), db.GetFileType(id));
}

uint64_t GetAliasSortKey(const rg_WenJianShuJuKu& db, FileId id, int32_t ascending) {
  return MakeAliasSortKey(GetAliasNameRank(db, id), db.GetFileType(id), HasAlias(db, id), ascending);
}

int64_t GetDepthSortKey(const rg_WenJianShuJuKu& db, FileId id) {
  int64_t depth = 0;
  FileId a = id;
  while (depth < kMaxTreeDepth) {
    if (!db.IsIdValid(a)) break;
    const FileId p = db.GetParent(a);
    if (p == -1 || p == a) break;
    ++depth;
    if (!db.IsIdValid(p)) break;  // a step onto a missing row counts and ends the walk
    a = p;
  }
  return depth;
}

int64_t GetIntSortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id) {
  if (!db.IsIdValid(id)) return 0;
  switch (field) {
    case kSortParentName:
    case kSortAnyParentName: {
      const FileId p = db.GetParent(id);
      return db.IsIdValid(p) ? GetNameRank(db, p) : -1;
    }
    case kSortRoot: {
      const FileId root = SortRootOf(db, id);
      return root >= 0 ? GetNameRank(db, root) : -1;
    }
    case kSortId: return id;
    case kSortIsDir: return db.IsDir(id) ? 1 : 0;
    case kSortFileNumber: return int64_t(db.GetFileNumber(id));
    case kSortDepth: return GetDepthSortKey(db, id);
    case kSortSubtreeFiles: return db.GetChildrenCount(id, kCountSubtreeFiles);
    case kSortSubtreeDirs: return db.GetChildrenCount(id, kCountSubtreeDirs);
    case kSortSubtreeEntries: return db.GetChildrenCount(id, kCountSubtreeEntries);
    case kSortDirectFiles: return db.GetChildrenCount(id, kCountDirectFiles);
    case kSortDirectDirs: return db.GetChildrenCount(id, kCountDirectDirs);
    default: return 0;
  }
}

NameView BaseNameOf(NameView name, bool isDirectory) {
  if (isDirectory || name.empty()) return name;
  for (int32_t i = name.length - 1; i >= 0; --i)
    if (name.bytes[i] == '.') return i == 0 ? NameView{} : NameView{name.bytes, i};
  return name;
}

NameView GetTextSortKey(const rg_WenJianShuJuKu& db, int32_t field, FileId id, int slot) {
  if (!db.IsIdValid(id)) return {};
  switch (field) {
    case kSortExtension: return db.GetExtension(id);
    case kSortBaseName: return BaseNameOf(db.GetNameView(id), db.IsDir(id) != 0);
    case kSortParentPath: return db.GetParentPathToBuffer(id, slot);
    case kSortPath: return db.GetPathToBuffer(id, slot);
    default: return {};
  }
}

bool SortFieldAvailable(const rg_WenJianShuJuKu& db, int32_t field) {
  auto has = [&](KnownField f) { return db.KnownFieldOffset(f) >= 0; };
  switch (field) {
    case kSortRating: return has(kKnownRating);
    case kSortAlias: return db.AliasFlag() != 0;
    case kSortCreateTime: return has(kKnownCreateTime);
    case kSortModifyTime: return has(kKnownModifyTime);
    case kSortAccessTime: return has(kKnownAccessTime);
    case kSortSize: return has(kKnownSize);
    case kSortAttributes: return has(kKnownAttributes);
    case kSortFileType: return has(kKnownFileType);
    case kSortFileNumber: return has(kKnownFileNumber);
    default: return true;
  }
}

int32_t DefaultSortField(const rg_WenJianShuJuKu& db) {
  return db.KnownFieldOffset(kKnownRating) >= 0 ? kSortRating : kSortName;
}

int32_t DefaultSortAscending(const rg_WenJianShuJuKu& db) {
  return db.KnownFieldOffset(kKnownRating) >= 0 ? 0 : 1;
}

int32_t SubstituteSortField(const rg_WenJianShuJuKu& db, int32_t field) {
  return SortFieldAvailable(db, field) ? field : DefaultSortField(db);
}

}  // namespace rg_Zemlok_ShuJuKu

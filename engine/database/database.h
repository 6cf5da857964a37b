// The file database: the engine's in-memory table of every file and folder
// on the indexed drives. One packed row per file (row store, field table),
// the name store, the child-chain and directory-number indexes, the root list
// and the alias table. It has no thread and takes no engine lock itself:
// callers hold the read level for reads and the write level for changes.
// This header is the folder's public interface; other engine folders include
// it (and the headers it includes) only.
#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "engine/database/content/content_rules.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/database_owner.h"
#include "engine/database/names/name_store.h"
#include "engine/database/rows/row_store.h"
#include "engine/database/tree/tree_index.h"
#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/types.h"
#include "engine/foundation/time/perf_tree.h"

namespace rg_Zemlok_ShuJuKu {

using rg_Zemlok_WenJianMing::NameView;

constexpr int kMaxTreeDepth = 500;      // names in a path, steps up, levels down
constexpr int32_t kPathBufferRequest = 98301;

// Count modes of GetChildrenCount.
enum ChildCountMode : int {
  kCountSubtreeFiles = 0,
  kCountSubtreeDirs = 1,
  kCountSubtreeEntries = 2,
  kCountDirectFiles = 3,
  kCountDirectDirs = 4,
};

// Callback of TraverseChildren: (engine object, child id, user1, user2,
// user3); returning 1 stops the whole traversal.
using TraverseCallback = int (*)(void* engine, FileId child, void* user1, void* user2, void* user3);

class rg_WenJianShuJuKu : public rg_NeiCunShuJu {
 public:
  rg_WenJianShuJuKu();
  ~rg_WenJianShuJuKu();

  // Owner (the engine object); the database's references are set with it.
  void SetOwner(const DatabaseOwner* owner, void* engineObject = nullptr);
  const DatabaseOwner* Owner() const { return owner_; }
  void* EngineObject() const { return engineObject_; }

  // ---- Row store and whole object ----
  int IsIdValid(FileId id) const { return GetLiveRow(id) != nullptr; }
  // 1; 0 when refused (no write lock under the refusing policy).
  int Clear();
  int64_t GetMemorySize() const;

  // ---- Field table ----
  int AddField(const zem::Text& name, const zem::Text& typeText);
  void ResetFieldTable();
  int32_t AddFieldDescriptor(const zem::Text& name, uint8_t type, int32_t width, zem::Text* errorText);
  void LayoutFields() { LayoutFieldsBase(); }
  int CheckCoreFields() const;
  void ResolveFieldOffsets();
  // Replaces the field table (the index-file loader); then LayoutFields and
  // ResolveFieldOffsets. The table must be empty of rows.
  void SetFieldDescriptors(const std::vector<rg_ShuJuKuZiDuan>& fields);
  int32_t KnownFieldIndex(KnownField f) const { return knownIndex_[f]; }
  int32_t KnownFieldOffset(KnownField f) const { return knownOffset_[f]; }
  const std::map<zem::Text, zem::Text>& EnabledFields() const { return enabledFields_; }

  // ---- Row fields: getters (caller holds at least the read level) ----
  // The row's name index; -1 for an id without a row (never a crash).
  int32_t GetNameIndex(FileId id) const {
    const uint8_t* row = GetRow(id);
    return row && id < rowCount_ ? RowNameIndex(row) : -1;
  }
  NameView GetNameView(FileId id) const;
  NameView GetExtension(FileId id) const;
  uint8_t GetFileType(FileId id) const;
  int IsDir(FileId id) const { return GetFileType(id) == kDirectoryType; }
  FileId GetParent(FileId id) const;
  uint64_t GetFileNumber(FileId id) const;
  uint64_t GetSize(FileId id) const;
  uint16_t GetRating(FileId id) const;
  uint16_t GetAttributes(FileId id) const;
  int64_t GetCreateTime(FileId id) const { return GetTime40(id, kKnownCreateTime); }
  int64_t GetModifyTime(FileId id) const { return GetTime40(id, kKnownModifyTime); }
  int64_t GetAccessTime(FileId id) const { return GetTime40(id, kKnownAccessTime); }
  double GetCreateDate(FileId id) const { return GetDate(id, kKnownCreateTime); }
  double GetModifyDate(FileId id) const { return GetDate(id, kKnownModifyTime); }
  double GetAccessDate(FileId id) const { return GetDate(id, kKnownAccessTime); }
  int32_t GetAliasNameIndex(FileId id) const;
  NameView GetAliasView(FileId id) const;

  // Parent-chain walks (at most 500 steps).
  FileId GetRootId(FileId id) const;
  NameView GetRootNameView(FileId id) const;
  char GetDriveLetter(FileId id) const;
  int GetPathDepth(FileId ancestor, FileId id) const;

  // ---- Row fields: setters (caller holds the write level) ----
  int SetNameIndex(FileId id, int32_t nameIndex);
  int SetParent(FileId id, FileId parent);
  int RemoveRootId(FileId id);
  int SetFileType(FileId id, uint8_t type);
  int SetFileNumber(FileId id, uint64_t number);
  int SetSize(FileId id, uint64_t size);
  int AddSizeDelta(FileId id, int64_t delta);
  int SetAttributes(FileId id, uint16_t word);
  int SetCreateTime(FileId id, double oleDate) { return SetDate(id, kKnownCreateTime, oleDate); }
  int SetModifyTime(FileId id, double oleDate) { return SetDate(id, kKnownModifyTime, oleDate); }
  int SetAccessTime(FileId id, double oleDate) { return SetDate(id, kKnownAccessTime, oleDate); }
  // Raw FileTime40 stores (low 40 bits); 0 when the field is absent or the id not live.
  int SetTime40(FileId id, KnownField field, int64_t time40);
  int AddRating(FileId id, int32_t delta);
  int SetRatingRaw(FileId id, uint16_t rating);
  int SetAlias(FileId id, int32_t nameIndex);
  int ClearAlias(FileId id);
  int RemoveAliasEntry(FileId id);
  int ComputeDirectorySizes(FileId startId);
  void RemapNameIndexes();
  const std::vector<FileId>& RootList() const { return rootList_; }

  // ---- Paths and tree queries ----
  const char* BuildPath(FileId id, char* buffer, int32_t bufferLength, int32_t* length, uint64_t* mask) const;
  NameView GetPathToBuffer(FileId id, int slot) const;
  NameView GetParentPathToBuffer(FileId id, int slot) const;
  zem::Text GetPathText(FileId id) const;
  zem::Text GetNameText(FileId id) const;
  std::vector<NameView> GetAncestorNames(FileId id) const;
  uint64_t GetAncestorFeatures(FileId id) const;
  uint64_t GetParentFeatures(FileId id) const;
  FileId FindIdByPath(const char* path, int32_t length) const;
  FileId FindIdByPathNoCase(const char* path) const;
  FileId FindChildByName(FileId parent, NameView name) const;
  std::vector<FileId> GetSubtreeIdsByPath(const char* path, int32_t length) const;
  int32_t GetChildIds(std::vector<FileId>& list, FileId id, int recursive) const;
  int32_t CollectChildIds(std::vector<FileId>& list, FileId id, int recursive, int depth) const;
  int32_t TraverseChildren(FileId id, int recursive, TraverseCallback callback, void* user1, void* user2,
                           void* user3) const;
  int32_t GetChildrenCount(FileId id, int mode) const;
  int32_t CountChildren(FileId id, int mode, int depth) const;

  // ---- Directory numbers, tree rebuild, chain check ----
  void AddDirNumber(uint64_t number, FileId id);
  void RemoveDirNumber(uint64_t number, FileId id);
  FileId FindDirByNumber(const char* drive, uint64_t number) const;
  FileId FindChildOfDirByNumber(const char* drive, uint64_t folderNumber, NameView childName) const;
  int RebuildTreeIndexes();
  // The child chains and the root list alone (the directory-number index kept).
  int RebuildChildChains();
  int IsParentChainBroken(FileId id) const;

  // ---- Members other parts reach ----
  rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& NameStore() { return names_; }
  const rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei& NameStore() const { return names_; }
  rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_FuMuLuZiLianSuoYin& ChildIndex() const { return children_; }
  rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_HaXiBianHaoSuoYinLei& DirNumberIndex() { return dirNumbers_; }
  const rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_HaXiBianHaoSuoYinLei& DirNumberIndex() const {
    return dirNumbers_;
  }
  std::vector<FileId>& MutableRootList() {
    NoteTreeChanged();
    return rootList_;
  }

  int changeTiming = 1;
  int scanTiming = 1;
  int databaseTiming = 1;
  // The load/save timing nodes (zem::g_databaseTimingNodes), the live
  // change nodes (zem::g_changeTimingNodes) and the drive scan nodes
  // (zem::g_scanTimingNodes), one table per switch; counters only, so steps
  // of const walks add to them too.
  mutable zem::TimingTable databaseTimingTable;
  mutable zem::TimingTable changeTimingTable;
  mutable zem::TimingTable scanTimingTable;
  zem::Text rememberedPath;
  // Default order (kept in step by the sort-key code).
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int defaultOrderIds;
  int32_t defaultOrderField = -1;
  int32_t defaultOrderAscending = 0;
  int32_t defaultOrderBuilt = 0;
  std::mutex defaultOrderLock;
  int32_t defaultOrderSaved = 1;
  // ---- Default-order patches (engine/database/default_order.h) ----
  // Positions in defaultOrderIds set to -1 by removals and not yet compacted.
  std::vector<int32_t> defaultOrderHoles;
  // rowOrderVersion (rows/row_store.h): the name rows below hold while it
  // stands.
  // Where each name's rows lie in the default order, made from it on first
  // need after a change (orders/name_rows.h).
  struct NameRows {
    std::mutex lock;
    bool built = false;
    uint64_t version = 0;
    const int32_t* order = nullptr;
    int32_t orderCount = 0, names = 0, rows = 0;
    int32_t width = 0, typeAt = -1;
    int64_t listed = 0;
    zem::LargePageArray<uint8_t> firsts;  // by name: where its run begins (orders/name_rows.h)
    zem::LargePageArray<uint64_t> runs;   // name << 32 | folder << 31 | place, the runs of names of several
    zem::LargePageArray<uint64_t> many;   // name << 32 | rows, the names of many rows
  };
  mutable NameRows nameRows;
  // Content-read rules of ReadFileContent (built-in defaults until replaced).
  rg_XianZhiWenJianDouQu contentRules;

  // The write check of public mutations: true when the calling thread holds
  // the write level (or the database has no owner); otherwise the error box,
  // then true or false by the unlocked-write policy.
  bool CheckWriteAccess(const wchar_t* functionTag) const;
  // Whether a walk may unlink stale chain entries: the calling thread holds
  // the write level and no parallel pass is running over the table.
  bool MayRepairChains() const;
  bool RefuseUnlockedWholeChange(const wchar_t* functionTag) const;
  // Marks a parallel pass over the table (its workers read the chains).
  class ParallelPassGuard {
   public:
    explicit ParallelPassGuard(const rg_WenJianShuJuKu& db) : db_(db) { db_.parallelPasses_.fetch_add(1); }
    ~ParallelPassGuard() { db_.parallelPasses_.fetch_sub(1); }
    ParallelPassGuard(const ParallelPassGuard&) = delete;
    ParallelPassGuard& operator=(const ParallelPassGuard&) = delete;

   private:
    const rg_WenJianShuJuKu& db_;
  };

 private:
  int64_t GetTime40(FileId id, KnownField f) const;
  double GetDate(FileId id, KnownField f) const;
  int SetDate(FileId id, KnownField f, double oleDate);
  // The child walk shared by the lookups, listings, traversal and counts:
  // calls visit(c) for each genuine child of p in chain order until it
  // returns false; skips stale entries (unlinking them when allowed).
  template <class Visit>
  void WalkChildren(FileId p, Visit&& visit) const;
  void TraverseChildrenStep(FileId p, int recursive, TraverseCallback callback, void* u1, void* u2, void* u3,
                            int32_t* counter, bool* stop, int depth) const;
  // The child of parent (or the drive root) named so, exact or with A-Z
  // folded; the first in chain order when several match. A walk that goes
  // far gives the folder a name table.
  FileId FindChildNamed(FileId parent, NameView name, bool noCase, const uint32_t* nextHash = nullptr) const;
  FileId FindRootNamed(NameView name, bool noCase) const;

  const DatabaseOwner* owner_ = nullptr;
  void* engineObject_ = nullptr;
  rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei names_;
  rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_HaXiBianHaoSuoYinLei dirNumbers_;
  // Mutable: walks under the write level unlink stale chain entries.
  mutable rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_FuMuLuZiLianSuoYin children_;
  std::map<zem::Text, zem::Text> enabledFields_;
  int32_t knownIndex_[kKnownFieldCount];
  int32_t knownOffset_[kKnownFieldCount];
  std::vector<FileId> rootList_;
  mutable std::atomic<int> parallelPasses_{0};
};

// Times one step into the database's load/save nodes while databaseTiming is on.
class DatabaseStepTiming {
 public:
  DatabaseStepTiming(const rg_WenJianShuJuKu& db, int32_t node)
      : timing_(db.databaseTimingTable, node, db.databaseTiming != 0) {}

 private:
  zem::ScopedTiming timing_;
};

// 1 when both names have the same length and equal bytes after A-Z -> a-z.
int NameEqualsAsciiNoCase(const char* a, int32_t lengthA, const char* b, int32_t lengthB);

}  // namespace rg_Zemlok_ShuJuKu

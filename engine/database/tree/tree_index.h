// The two tree indexes of the file database. The child index keeps, for every
// folder, a singly linked chain of its children (first child, next sibling);
// first-child entries live in sparse pages per block of 512 ids, so only
// folders cost an entry. The directory file-reference index keeps the ids of
// all folders sorted by their 64-bit file reference number (文件编号), so
// change records that name a parent by number find its rows.
// Chains may hold stale elements (freed or moved rows); readers check that an
// element is live and names the folder as parent. Next-sibling values: -1 ends
// a chain, kNotInChain marks an id that is in no chain at all, so relinking a
// row that still sits in a chain can unlink it first.
// No lock is taken; changes run under the engine's write lock.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/database/tree/child_lookup.h"
#include "engine/database/names/name_store.h"
#include "engine/foundation/memory/page_bits.h"
#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/memory/memory_pool.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_WenJianTongBu_WenJianBianHao {

// Key table of 64-bit numbers used while the directory index is sorted.
class rg_DaYeShuZu_FILEID : public zem::LargePageArray<uint64_t> {};

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHao

namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi {

using zem::FileId;
constexpr int32_t kNotInChain = -3;
constexpr int kChildBlockShift = 9;  // 512 ids per block
// LookupChild: the folder has no name table (walk its chain) / several
// children match (walk for the chain's first).
constexpr FileId kLookupNoTable = -2;
constexpr FileId kLookupAmbiguous = -4;

class rg_FuMuLuZiLianSuoYin {
 public:
  rg_FuMuLuZiLianSuoYin();
  rg_FuMuLuZiLianSuoYin(const rg_FuMuLuZiLianSuoYin&) = delete;
  rg_FuMuLuZiLianSuoYin& operator=(const rg_FuMuLuZiLianSuoYin&) = delete;
  ~rg_FuMuLuZiLianSuoYin();

  // The rows whose names the large folders' tables hash.
  void SetDatabase(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db) { database_ = db; }

  FileId GetFirstChild(FileId d) const {
    if (d < 0 || d >= directoryBound_ || !dirBits_.Test(d)) return -1;
    const int32_t block = d >> kChildBlockShift;
    if (block >= pages_.count() || !pages_[block]) return -1;
    return pages_[block][RankInPage(d)];
  }
  // Next sibling of c; -1 at the end (also for ids outside the array).
  FileId NextSibling(FileId c) const {
    if (c < 0 || c >= next_.count()) return -1;
    const int32_t n = next_[c];
    return n >= 0 ? n : -1;
  }
  int32_t RankInPage(FileId d) const;
  void SetDirectory(FileId d);
  // Puts c at the front of p's chain (unlinking it first when it still sits
  // in a chain).
  void LinkChild(FileId p, FileId c);
  // Removes c from p's chain given its predecessor (-1 when c is first).
  void Unlink(FileId p, FileId prev, FileId c);
  void RemoveChild(FileId p, FileId c);
  void EnsureNextSize(int32_t n);
  void Clear();
  // Clear, then the chains of every live row of the database, a chunk of
  // ids per task: the same index as linking the rows one by one in
  // ascending id order (each chain in descending id order), without the
  // per-link page moves. With `roots`, also the live rows whose parent is -1,
  // in id order. False when memory runs out (the index is then cleared).
  bool RebuildFromRows(std::vector<FileId>* roots = nullptr);
  // True when c is an element of some chain.
  bool IsLinked(FileId c) const { return c >= 0 && c < next_.count() && next_[c] != kNotInChain; }
  bool HasPage(FileId d) const;
  static bool PoolBlockPolicy(const void* index, int32_t size, int32_t* slotSize, int32_t* slotCount);

  // ---- Name tables of large folders (child_lookup.h) ----
  // The child of p with this name (A-Z folded when noCase) through p's table:
  // the id, -1 when none, kLookupNoTable or kLookupAmbiguous. Read level.
  // With nextHash, the hash of the name a lookup asks of the child next:
  // that slot of a candidate's own table is fetched while its row is read.
  FileId LookupChild(FileId p, rg_Zemlok_WenJianMing::NameView name, bool noCase,
                     const uint32_t* nextHash = nullptr) const;
  // Gives p a table of its genuine children (once a walk found it large).
  void BuildLookup(FileId p) const;
  // c's name changed: its folder's table learns the new name. Write level.
  void NoteRenamed(FileId c);
  const ChildNameTables& NameTables() const { return tables_; }

  // Storage, for the index file and the memory report.
  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& NextSiblings() const { return next_; }
  const zem::PageBitArray& DirectoryBits() const { return dirBits_; }
  const zem::LargePageArray<int32_t*>& Pages() const { return pages_; }
  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& PageCounts() const { return pageCounts_; }
  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& PageCapacities() const { return pageCaps_; }
  int32_t DirectoryBound() const { return directoryBound_; }
  const zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& PagePool() const { return pool_; }

 private:
  // Removes c from whatever chain holds it (a scan; only for stale links).
  void DetachFromAnyChain(FileId c);
  // Adds c to p's table when p has one. Write level.
  void NoteLinked(FileId p, FileId c);
  // Fills t from p's chain; under the tables' mutex.
  void FillTable(FileId p, ChildNameTables::Table& t) const;
  bool IsChildNamed(FileId p, FileId c, rg_Zemlok_WenJianMing::NameView name, bool noCase) const;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int next_;
  zem::PageBitArray dirBits_;
  zem::LargePageArray<int32_t*> pages_;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int pageCounts_;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int pageCaps_;
  int32_t directoryBound_ = 0;
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei pool_;
  uint8_t bitCount_[256];
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database_ = nullptr;
  mutable ChildNameTables tables_;
};

class rg_HaXiBianHaoSuoYinLei {
 public:
  rg_HaXiBianHaoSuoYinLei() = default;
  rg_HaXiBianHaoSuoYinLei(const rg_HaXiBianHaoSuoYinLei&) = delete;
  rg_HaXiBianHaoSuoYinLei& operator=(const rg_HaXiBianHaoSuoYinLei&) = delete;

  void SetDatabase(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db) { database_ = db; }
  bool Rebuild();
  uint64_t KeyOfSlot(int32_t slot) const;
  int32_t FindSlot(uint64_t number) const;
  int Insert(uint64_t number, FileId id);
  int Remove(uint64_t number, FileId id);
  int FindIds(uint64_t number, std::vector<FileId>& list) const;
  void Clear() { ids_.SetCount(0); }

  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& Ids() const { return ids_; }
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& Ids() { return ids_; }
  int Ascending() const { return ascending_; }
  void SetAscending(int a) { ascending_ = a; }

 private:
  // Lowest matching slot (or -1) and the insertion position.
  void Search(uint64_t number, int32_t* found, int32_t* insertPos) const;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int ids_;
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database_ = nullptr;
  int ascending_ = 0;
};

}  // namespace rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi

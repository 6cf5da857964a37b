// DatabaseIndexTables: the IndexTables view of the index file over the
// engine's file database (rg_WenJianShuJuKu), so SaveToFile and LoadFromFile
// run on the real row store, name store, default order, tree indexes and
// aliases.
//
// The meta block is the database's own meta document (drive entries, the
// saved excluded list) unless another is given; the engine's excluded set
// comes from two callbacks when the caller keeps it elsewhere. The stored tree sections are
// checked on load but not copied into the child index, which has no bulk
// loader: a successful load rebuilds the tree indexes from the rows. A stored
// default order is taken over; when the file holds none, the order is left
// not built for the sort-key code to build on first use.
#pragma once
#include <functional>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_meta_json.h"

namespace zem::dbfile {

class DatabaseIndexTables : public IndexTables {
 public:
  explicit DatabaseIndexTables(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, MetaDocument* meta = nullptr);

  // The engine's excluded-directory set, read for saving and replaced after a load.
  std::function<TextArray()> getExcludedDirs;
  std::function<void(const TextArray&)> setExcludedDirs;

  int32_t RowCount() const override { return db_.RowCount(); }
  const uint8_t* RowPage(int32_t page) const override;
  bool CreateRows(int32_t count, int32_t stride) override;
  uint8_t* MutableRowPage(int32_t page) override;
  void PushFreeSlot(int32_t id) override;

  void Clear() override;
  void ClearRowStore() override;
  MetaDocument& Meta() override { return *meta_; }
  bool IsModified() const override { return db_.IsModified() != 0; }
  void SetModified(bool on) override { db_.SetModified(on ? 1 : 0); }
  void StoreExcludedDirs() override;
  void RestoreExcludedDirs() override;
  Text RememberedPath() const override { return db_.rememberedPath; }
  void SetRememberedPath(const Text& path) override { db_.rememberedPath = path; }
  void SetRowStoreFilePath(const Text& path) override { db_.SetFilePath(path); }

  const FieldTable& Fields() const override;
  int32_t RowStride() const override { return db_.RowStride(); }
  void SetFields(const FieldTable& fields) override;

  void RenumberNamesSorted() override { db_.RemapNameIndexes(); }
  int32_t NameSlotCount() const override { return db_.NameStore().count(); }
  bool NameAt(int32_t slot, NameRecord& out) const override;
  bool HasName(int32_t slot) const override { return db_.NameStore().Entry(slot) != nullptr; }
  void BeginNameLoad(int32_t slotCount) override;
  bool AppendNameSlot(const uint8_t* bytes, int32_t length, uint32_t refCount) override;
  void SetNameRefCount(int32_t slot, uint32_t count) override;
  void FinishNameLoad() override;
  bool BeginNameBulkLoad(std::span<const uint16_t> lengths) override;
  uint8_t* NameBytesAt(int32_t slot) override;

  bool DefaultOrderSaving() const override { return db_.defaultOrderSaved != 0; }
  void ApplyDefaultOrderRemovals() override;
  DefaultOrderState DefaultOrder() const override;
  void SetDefaultOrder(int32_t field, bool ascending, std::vector<int32_t> ids) override;
  int32_t* DefaultOrderRoom(int32_t count) override;
  void TakeDefaultOrderRoom(int32_t field, bool ascending, int32_t count) override;
  void BuildDefaultOrder() override { ResetDefaultOrder(); }
  void ResetDefaultOrder() override;

  std::span<const int32_t> DirectoryList() const override;
  void SetDirectoryList(std::vector<int32_t> ids, bool ascending) override;
  ChainIndexView ChainIndex() const override;
  void SetChainIndex(ChainIndexData data) override;
  bool TakesStoredChains() const override { return false; }
  std::span<const int32_t> RootList() const override { return db_.RootList(); }
  void SetRootList(std::vector<int32_t> ids) override { db_.MutableRootList() = std::move(ids); }
  void ClearTreeIndexes() override;
  void RebuildTreeIndexes() override {
    db_.RebuildTreeIndexes();
    treesRebuilt_ = true;
  }

  std::vector<AliasPair> AliasPairs() const override;
  void SetAliases(std::vector<AliasPair> pairs) override;
  void FinishLoad() override;
  TimingTable* Timing() override { return db_.databaseTiming ? &db_.databaseTimingTable : nullptr; }

 private:
  bool DirectoryListComplete() const;
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db_;
  JsonMetaDocument ownMeta_;  // over the database's own meta document
  MetaDocument* meta_;
  mutable FieldTable fields_;
  bool rebuildTrees_ = false;   // the directory list did not load: rebuild it too
  bool treesRebuilt_ = false;   // both tree indexes already rebuilt during this load
  bool bulkNames_ = false;      // the names of this load came through BeginNameBulkLoad
};

}  // namespace zem::dbfile

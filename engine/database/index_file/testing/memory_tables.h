// MemoryIndexTables: a plain-memory database behind the IndexTables view of
// the index file, with the row store's page shape (pages of 131072 rows from
// zero-filled memory), a name store (one byte arena, slots with 24-bit
// reference counts), a default order, the tree indexes and the alias table.
// It serves the index file's tests and benchmark and is the reference for an
// adapter over the engine's own database object.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/testing/meta_block.h"

namespace zem::dbfile {

class MemoryIndexTables : public IndexTables {
 public:
  MemoryIndexTables();
  ~MemoryIndexTables() override;
  MemoryIndexTables(const MemoryIndexTables&) = delete;
  MemoryIndexTables& operator=(const MemoryIndexTables&) = delete;

  // ---- Building a table (tests, benchmark) ----
  // Empties everything and declares the engine's field table (optional mask
  // as MakeEngineFieldTable).
  void ResetFieldTable(unsigned optionalMask);
  // Appends a live row with the given core fields; returns its id (-1 when no
  // memory). Optional fields are set with SetField.
  int32_t AddRow(int32_t nameIndex, uint8_t type, int32_t parent, uint64_t number);
  void SetField(int32_t id, const wchar_t* name, uint64_t value);
  uint64_t GetField(int32_t id, const wchar_t* name) const;
  void FreeRowForTest(int32_t id);  // marks the slot free and queues it
  // Appends a name slot (reference count 1); the slot index.
  int32_t AddName(const std::string& name);
  void AddAlias(int32_t id, int32_t nameIndex) { aliases_.push_back({id, nameIndex}); }
  void SetDefaultOrderSaving(bool on) { defaultOrderSaving_ = on; }
  void SetDefaultOrderRemoval(int32_t position) { defaultOrderHoles_.push_back(position); }
  void SetExcludedDirs(TextArray dirs) { excluded_ = std::move(dirs); }
  const TextArray& ExcludedDirs() const { return excluded_; }
  MetaBlockDocument& MetaBlock() { return meta_; }
  const std::vector<int32_t>& FreeSlots() const { return freeSlots_; }
  std::string NameText(int32_t slot) const;
  uint32_t NameRefs(int32_t slot) const { return names_[static_cast<size_t>(slot)].refs; }
  const std::vector<int32_t>& NameFreeSlots() const { return nameFreeSlots_; }
  const ChainIndexData& Chains() const { return chains_; }
  bool DirectoryListAscending() const { return dirAscending_; }
  bool AliasFeatureOn() const { return aliasOn_; }
  const uint8_t* Row(int32_t id) const;
  int32_t DefaultOrderBuildCount() const { return buildCount_; }
  int32_t TreeRebuildCount() const { return treeRebuilds_; }
  Text RowStoreFilePath() const { return rowStoreFilePath_; }

  // ---- IndexTables ----
  int32_t RowCount() const override { return rowCount_; }
  const uint8_t* RowPage(int32_t page) const override;
  bool CreateRows(int32_t count, int32_t stride) override;
  uint8_t* MutableRowPage(int32_t page) override;
  void PushFreeSlot(int32_t id) override { freeSlots_.push_back(id); }

  void Clear() override;
  void ClearRowStore() override;
  MetaDocument& Meta() override { return meta_; }
  bool IsModified() const override { return modified_; }
  void SetModified(bool on) override { modified_ = on; }
  void StoreExcludedDirs() override;
  void RestoreExcludedDirs() override;
  Text RememberedPath() const override { return rememberedPath_; }
  void SetRememberedPath(const Text& path) override { rememberedPath_ = path; }
  void SetRowStoreFilePath(const Text& path) override { rowStoreFilePath_ = path; }

  const FieldTable& Fields() const override { return fields_; }
  int32_t RowStride() const override { return stride_; }
  void SetFields(const FieldTable& fields) override;

  void RenumberNamesSorted() override;
  int32_t NameSlotCount() const override { return static_cast<int32_t>(names_.size()); }
  bool NameAt(int32_t slot, NameRecord& out) const override;
  void BeginNameLoad(int32_t slotCount) override;
  bool AppendNameSlot(const uint8_t* bytes, int32_t length, uint32_t refCount) override;
  void SetNameRefCount(int32_t slot, uint32_t count) override;
  void FinishNameLoad() override {}

  bool DefaultOrderSaving() const override { return defaultOrderSaving_; }
  void ApplyDefaultOrderRemovals() override;
  DefaultOrderState DefaultOrder() const override;
  void SetDefaultOrder(int32_t field, bool ascending, std::vector<int32_t> ids) override;
  void BuildDefaultOrder() override;
  void ResetDefaultOrder() override;

  std::span<const int32_t> DirectoryList() const override { return dirList_; }
  void SetDirectoryList(std::vector<int32_t> ids, bool ascending) override;
  ChainIndexView ChainIndex() const override;
  void SetChainIndex(ChainIndexData data) override { chains_ = std::move(data); }
  std::span<const int32_t> RootList() const override { return roots_; }
  void SetRootList(std::vector<int32_t> ids) override { roots_ = std::move(ids); }
  void ClearTreeIndexes() override;
  void RebuildTreeIndexes() override;

  std::vector<AliasPair> AliasPairs() const override { return aliases_; }
  void SetAliases(std::vector<AliasPair> pairs) override;

 private:
  struct NameSlot {
    uint64_t offset = 0;  // into arena_, NUL after the bytes
    int32_t length = -1;  // -1: empty slot
    uint32_t refs = 0;
  };
  uint8_t* MutableRow(int32_t id);
  int FieldIndex(const wchar_t* name) const;
  void FreePages();

  MetaBlockDocument meta_;
  TextArray excluded_;
  bool modified_ = false;
  Text rememberedPath_, rowStoreFilePath_;
  FieldTable fields_;
  int32_t stride_ = 0;
  std::vector<uint8_t*> pages_;
  int32_t rowCount_ = 0;
  std::vector<int32_t> freeSlots_;
  std::vector<uint8_t> arena_;
  std::vector<NameSlot> names_;
  std::vector<int32_t> nameFreeSlots_;
  bool defaultOrderSaving_ = true;
  bool defaultOrderBuilt_ = false;
  int32_t defaultOrderField_ = -1;
  bool defaultOrderAscending_ = false;
  std::vector<int32_t> defaultOrder_;
  std::vector<int32_t> defaultOrderHoles_;
  int32_t buildCount_ = 0;
  std::vector<int32_t> dirList_;
  bool dirAscending_ = true;
  ChainIndexData chains_;
  std::vector<int32_t> roots_;
  int32_t treeRebuilds_ = 0;
  std::vector<AliasPair> aliases_;
  bool aliasOn_ = false;
  std::vector<uint64_t> aliasBits_;
};

}  // namespace zem::dbfile

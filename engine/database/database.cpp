// The database object: construction, the write check, clearing, the field
// table and the memory estimate.
#include "engine/database/database.h"

#include <atomic>
#include <cwctype>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/tree/excluded_dirs.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {
namespace {
std::atomic<UnlockedWritePolicy> g_unlockedWrites{
#ifdef ZEM_DB_REFUSE_UNLOCKED_WRITES
    UnlockedWritePolicy::kRefuse
#else
    UnlockedWritePolicy::kShowAndContinue
#endif
};
}  // namespace

void SetUnlockedWritePolicy(UnlockedWritePolicy policy) { g_unlockedWrites.store(policy); }
UnlockedWritePolicy GetUnlockedWritePolicy() { return g_unlockedWrites.load(); }

rg_WenJianShuJuKu::rg_WenJianShuJuKu() {
  names_.SetReferences(&owner_, this);
  dirNumbers_.SetDatabase(this);
  children_.SetDatabase(this);
  for (int i = 0; i < kKnownFieldCount; ++i) knownIndex_[i] = knownOffset_[i] = -1;
  zem::InitDatabaseTimingTable(databaseTimingTable);
  zem::InitChangeTimingTable(changeTimingTable);
  zem::InitScanTimingTable(scanTimingTable);
}

rg_WenJianShuJuKu::~rg_WenJianShuJuKu() {
  defaultOrderIds.Release();
  owner_ = nullptr;  // the name store's clear in teardown needs no write check
}

void rg_WenJianShuJuKu::SetOwner(const DatabaseOwner* owner, void* engineObject) {
  owner_ = owner;
  engineObject_ = engineObject;
}

bool rg_WenJianShuJuKu::CheckWriteAccess(const wchar_t* functionTag) const {
  if (!owner_ || owner_->WriteDepth() >= 1) return true;
  zem::db::ShowErrorOfferUpdate(L"搞毛线.当前线程没有写入权限!", functionTag);
  return GetUnlockedWritePolicy() != UnlockedWritePolicy::kRefuse;
}

bool rg_WenJianShuJuKu::MayRepairChains() const {
  return owner_ && owner_->WriteDepth() > 0 && parallelPasses_.load(std::memory_order_acquire) == 0;
}

// Under the refusing policy a clear without the write lock is refused as a
// whole, so the rows are never emptied while the name store refuses.
bool rg_WenJianShuJuKu::RefuseUnlockedWholeChange(const wchar_t* functionTag) const {
  return GetUnlockedWritePolicy() == UnlockedWritePolicy::kRefuse && !CheckWriteAccess(functionTag);
}

int rg_WenJianShuJuKu::Clear() {
  ZEM_FUNCTION_TAG(L"{AA68AE06-E4CE-47E6-A9E2-6F8C2E26917B}");
  if (RefuseUnlockedWholeChange(L"rg_WenJianShuJuKu::Clear")) return 0;
  // The excluded directories outlive the clear: the engine's set, or without
  // one the meta document's own array as it stood.
  const ExcludedDirSet* source = owner_ ? owner_->ExcludedDirs() : nullptr;
  ExcludedDirSet kept;
  if (!source) {
    LoadExcludedDirs(*this, kept);
    source = &kept;
  }
  rg_NeiCunShuJu::Clear();
  enabledFields_.clear();
  dirNumbers_.Clear();
  children_.Clear();
  rootList_.clear();
  names_.Clear();
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(*this);
  ResolveFieldOffsets();
  valuePool_.Clear();
  StoreExcludedDirs(*this, *source);
  return 1;
}

// ---------------------------------------------------------------- field table

int rg_WenJianShuJuKu::AddField(const zem::Text& name, const zem::Text& typeText) {
  if (name == kFieldParent || name == kFieldNameIndex || name == kFieldFileType) return 0;
  enabledFields_[name] = typeText;
  return 1;
}

void rg_WenJianShuJuKu::ResetFieldTable() {
  ZEM_FUNCTION_TAG(L"{04D02FB8-560F-46B3-9EEF-54D48D575F17}");
  if (RefuseUnlockedWholeChange(L"rg_WenJianShuJuKu::ResetFieldTable")) return;
  names_.Clear();
  dirNumbers_.Clear();
  children_.Clear();
  rg_NeiCunShuJu::Clear();
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(*this);
  zem::Text ignored;
  AddFieldDescriptor(kFieldNameIndex, kFieldInt32, 4, &ignored);
  AddFieldDescriptor(kFieldFileType, kFieldUInt8, 1, &ignored);
  AddFieldDescriptor(kFieldParent, kFieldInt32, 4, &ignored);
  AddFieldDescriptor(kFieldFileNumber, kFieldInt64, 8, &ignored);
  auto enabled = [&](const wchar_t* n) { return enabledFields_.count(n) != 0; };
  if (enabled(kFieldRating)) AddFieldDescriptor(kFieldRating, kFieldInt16, 2, &ignored);
  if (enabled(kFieldSize)) AddFieldDescriptor(kFieldSize, kFieldBytes, 6, &ignored);
  if (enabled(kFieldModifyTime)) AddFieldDescriptor(kFieldModifyTime, kFieldBytes, 5, &ignored);
  if (enabled(kFieldAlias)) aliasFlag_ = 1;
  if (enabled(kFieldAttributes)) AddFieldDescriptor(kFieldAttributes, kFieldInt16, 2, &ignored);
  if (enabled(kFieldCreateTime)) AddFieldDescriptor(kFieldCreateTime, kFieldBytes, 5, &ignored);
  if (enabled(kFieldAccessTime)) AddFieldDescriptor(kFieldAccessTime, kFieldBytes, 5, &ignored);
  ResolveFieldOffsets();
}

int32_t rg_WenJianShuJuKu::AddFieldDescriptor(const zem::Text& name, uint8_t type, int32_t width,
                                              zem::Text* errorText) {
  auto set = [&](const zem::Text& t) {
    if (errorText) *errorText = t;
  };
  if (name.size() == 2 && std::towlower(name[0]) == L'i' && std::towlower(name[1]) == L'd') {
    set(L"[ ID ]为内部占用字段,无法使用!");
    return -1;
  }
  if (FieldIndex(name) != -1) {
    set(L"[ " + name + L" ] 字段已存在,无法添加!");
    return -1;
  }
  modified_ = 1;
  switch (type) {
    case kFieldUInt8: width = 1; break;
    case kFieldInt16: width = 2; break;
    case kFieldInt32: width = 4; break;
    case kFieldInt64: width = 8; break;
    case kFieldBytes:
      if (width < 1) {
        // A zero or negative width would overlap the next field.
        set(L"[ " + name + L" ] 未知的数据类型!");
        return -1;
      }
      break;
    default: set(L"[ " + name + L" ] 未知的数据类型!"); return -1;
  }
  fields_.push_back({name, type, width, 0});
  LayoutFields();
  return int32_t(fields_.size()) - 1;
}

int rg_WenJianShuJuKu::CheckCoreFields() const {
  for (const rg_ShuJuKuZiDuan& f : fields_) {
    int32_t least = 1;
    if (f.name == kFieldNameIndex || f.name == kFieldParent) least = 4;
    else if (f.name == kFieldFileNumber) least = 8;
    else if (f.name == kFieldSize) least = 6;
    else if (f.name == kFieldModifyTime || f.name == kFieldCreateTime || f.name == kFieldAccessTime) least = 5;
    else if (f.name == kFieldRating || f.name == kFieldAttributes) least = 2;
    if (f.width < least) return 0;
  }
  return 1;
}

void rg_WenJianShuJuKu::ResolveFieldOffsets() {
  NoteTreeChanged();
  NoteRowsWritten();
  for (int i = 0; i < kKnownFieldCount; ++i) {
    const int32_t index = FieldIndex(kKnownFieldNames[i]);
    knownIndex_[i] = index;
    knownOffset_[i] = index >= 0 && index < int32_t(fields_.size()) ? fields_[size_t(index)].offset : -1;
  }
}

void rg_WenJianShuJuKu::SetFieldDescriptors(const std::vector<rg_ShuJuKuZiDuan>& fields) {
  fields_ = fields;
  modified_ = 1;
  LayoutFields();
  ResolveFieldOffsets();
}

// ---------------------------------------------------------------- memory

int64_t rg_WenJianShuJuKu::GetMemorySize() const {
  int64_t total = valuePool_.ReservedBytes() + names_.Pool().ReservedBytes() + children_.PagePool().ReservedBytes();
  total += int64_t(rowCount_) * rowStride_;
  total += int64_t(aliasMap_.bucket_count()) * 8 + aliasBits_.StorageBytes();
  total += int64_t(freeSlots_.size()) * 4;
  total += names_.Names().CapacityBytes() + names_.Features().CapacityBytes() +
           names_.Sorted().Positions().CapacityBytes();
  total += children_.NextSiblings().CapacityBytes() + children_.PageCounts().CapacityBytes() +
           children_.PageCapacities().CapacityBytes() + children_.Pages().CapacityBytes() +
           children_.DirectoryBits().StorageBytes() + children_.NameTables().Bytes();
  total += dirNumbers_.Ids().CapacityBytes();
  total += defaultOrderIds.CapacityBytes();
  total += nameRows.firsts.CapacityBytes() + nameRows.runs.CapacityBytes() + nameRows.many.CapacityBytes();
  if (owner_) total += owner_->ResultMemoryBytes();
  return total;
}

}  // namespace rg_Zemlok_ShuJuKu

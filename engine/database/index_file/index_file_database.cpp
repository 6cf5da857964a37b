// The index file's view of the engine's file database. See
// index_file_database.h.
#include "engine/database/index_file/index_file_database.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/database/orders/default_order.h"
#include "engine/database/rows/each_chunk.h"
#include "engine/database/index_file/index_file_store_access.h"
#include "engine/database/names/name_store_bulk.h"

namespace zem::dbfile {

namespace {
const wchar_t kMetaExcluded[] = L"排除目录";

// body(from, to) over [0, n) a chunk of ids at a time, on the engine's
// workers when there are several chunks.
template <class Body>
void EachIdChunk(int32_t n, Body&& body) {
  constexpr int32_t kChunk = 32768;
  const int32_t chunks = n > 0 ? (n - 1) / kChunk + 1 : 0;
  zem::db::EachChunkOnWorkers(chunks, [&](int32_t c) { body(c * kChunk, std::min(n, (c + 1) * kChunk)); });
}
}  // namespace

using rg_Zemlok_ShuJuKu::rg_ShuJuKuZiDuan;

DatabaseIndexTables::DatabaseIndexTables(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, MetaDocument* meta)
    : db_(db), ownMeta_(&db.MetaDocument()), meta_(meta ? meta : &ownMeta_) {}

// ---- Rows ----

const uint8_t* DatabaseIndexTables::RowPage(int32_t page) const {
  return page >= 0 && page < db_.PageCount() ? db_.GetRow(page << kRowPageShift) : nullptr;
}
uint8_t* DatabaseIndexTables::MutableRowPage(int32_t page) {
  return db_.MutablePage(page);
}

bool DatabaseIndexTables::CreateRows(int32_t count, int32_t stride) {
  if (stride != db_.RowStride() || count < 0) return false;
  // Pages come zero-filled and in order, all of them before the first row.
  if (count > 0 && !db_.EnsurePage(count - 1)) return false;
  RowStoreAccess::RowCount(db_) = count;
  db_.NoteTreeChanged();
  db_.SetModified(1);
  return true;
}

void DatabaseIndexTables::PushFreeSlot(int32_t id) { RowStoreAccess::FreeSlots(db_).push_back(id); }

// ---- Whole object ----

void DatabaseIndexTables::Clear() {
  db_.Clear();  // keeps the excluded directories in its own meta document
  if (meta_ != &ownMeta_) meta_->Clear();
  StoreExcludedDirs();
}

void DatabaseIndexTables::ClearRowStore() {
  db_.rg_NeiCunShuJu::Clear();
  meta_->Clear();
  fields_.clear();
  rebuildTrees_ = treesRebuilt_ = bulkNames_ = false;  // a load starts here
}

void DatabaseIndexTables::StoreExcludedDirs() {
  // Without a source the list already kept in the meta document stands.
  if (getExcludedDirs) meta_->SetTextArray(kMetaExcluded, getExcludedDirs());
}

void DatabaseIndexTables::RestoreExcludedDirs() {
  if (setExcludedDirs) setExcludedDirs(meta_->GetTextArray(kMetaExcluded));
}

// ---- Fields ----

const FieldTable& DatabaseIndexTables::Fields() const {
  fields_.clear();
  for (const rg_ShuJuKuZiDuan& f : db_.Fields()) fields_.push_back({f.name, f.type, f.width, f.offset});
  return fields_;
}

void DatabaseIndexTables::SetFields(const FieldTable& fields) {
  std::vector<rg_ShuJuKuZiDuan> v;
  for (const FieldDesc& f : fields) v.push_back({f.name, f.type, f.width, f.offset});
  db_.SetFieldDescriptors(v);
}

// ---- Names ----

bool DatabaseIndexTables::NameAt(int32_t slot, NameRecord& out) const {
  const rg_Zemlok_WenJianMing::NameEntry* e = db_.NameStore().Entry(slot);
  if (!e) return false;
  out.bytes = reinterpret_cast<const uint8_t*>(rg_Zemlok_WenJianMing::EntryBytes(e));
  out.length = rg_Zemlok_WenJianMing::EntryLength(e);
  out.refCount = rg_Zemlok_WenJianMing::EntryRefCount(e);
  return true;
}

void DatabaseIndexTables::BeginNameLoad(int32_t slotCount) {
  bulkNames_ = false;
  db_.NameStore().Clear();
  // The room the rebuild at the end keeps (it copies the arrays for a larger one).
  db_.NameStore().ReserveSlots(rg_Zemlok_WenJianMing::BulkPassRoom(slotCount));
}

bool DatabaseIndexTables::AppendNameSlot(const uint8_t* bytes, int32_t length, uint32_t refCount) {
  auto& store = db_.NameStore();
  if (!bytes) return store.AppendEmptySlot();
  return store.Names().AppendNewEntry(store.Pool(), store.Features(), refCount & 0xFFFFFF,
                                      reinterpret_cast<const char*>(bytes), length) >= 0;
}

void DatabaseIndexTables::SetNameRefCount(int32_t slot, uint32_t count) {
  if (rg_Zemlok_WenJianMing::NameEntry* e = db_.NameStore().Entry(slot))
    rg_Zemlok_WenJianMing::SetEntryRefCount(e, count & 0xFFFFFF);
}

void DatabaseIndexTables::FinishNameLoad() {
  if (bulkNames_) rg_Zemlok_WenJianMing::IndexImportedNames(db_.NameStore());
  else db_.NameStore().Sorted().Rebuild(false);
  bulkNames_ = false;
}

bool DatabaseIndexTables::BeginNameBulkLoad(std::span<const uint16_t> lengths) {
  static_assert(kEmptyNameSlot == rg_Zemlok_WenJianMing::kEmptyImportSlot);
  bulkNames_ = rg_Zemlok_WenJianMing::ImportNameSlots(db_.NameStore(), lengths);
  return bulkNames_;
}

uint8_t* DatabaseIndexTables::NameBytesAt(int32_t slot) {
  return reinterpret_cast<uint8_t*>(rg_Zemlok_WenJianMing::ImportedNameBytes(db_.NameStore(), slot));
}

// ---- Default order ----

DefaultOrderState DatabaseIndexTables::DefaultOrder() const {
  const auto& ids = db_.defaultOrderIds;
  return {db_.defaultOrderBuilt != 0, db_.defaultOrderField, db_.defaultOrderAscending != 0,
          std::span<const int32_t>(ids.data(), ids.data() ? static_cast<size_t>(ids.count()) : 0)};
}

void DatabaseIndexTables::SetDefaultOrder(int32_t field, bool ascending, std::vector<int32_t> ids) {
  ++db_.rowOrderVersion;
  auto& order = db_.defaultOrderIds;
  if (!order.SetCountDiscard(static_cast<int32_t>(ids.size()))) {
    ResetDefaultOrder();
    return;
  }
  if (!ids.empty()) std::memcpy(order.data(), ids.data(), ids.size() * 4);
  db_.defaultOrderHoles.clear();
  db_.defaultOrderField = field;
  db_.defaultOrderAscending = ascending ? 1 : 0;
  db_.defaultOrderBuilt = 1;
}

int32_t* DatabaseIndexTables::DefaultOrderRoom(int32_t count) {
  ++db_.rowOrderVersion;
  auto& order = db_.defaultOrderIds;
  return count > 0 && order.SetCountDiscard(count) ? order.data() : nullptr;
}

void DatabaseIndexTables::TakeDefaultOrderRoom(int32_t field, bool ascending, int32_t count) {
  ++db_.rowOrderVersion;
  db_.defaultOrderIds.SetCount(count);
  db_.defaultOrderHoles.clear();
  db_.defaultOrderField = field;
  db_.defaultOrderAscending = ascending ? 1 : 0;
  db_.defaultOrderBuilt = 1;
}

void DatabaseIndexTables::ResetDefaultOrder() { rg_Zemlok_ShuJuKu::ResetDefaultOrder(db_); }

void DatabaseIndexTables::ApplyDefaultOrderRemovals() { rg_Zemlok_ShuJuKu::CompactDefaultOrder(db_); }

// ---- Tree indexes ----

std::span<const int32_t> DatabaseIndexTables::DirectoryList() const {
  const auto& ids = db_.DirNumberIndex().Ids();
  return std::span<const int32_t>(ids.data(), ids.data() ? static_cast<size_t>(ids.count()) : 0);
}

void DatabaseIndexTables::SetDirectoryList(std::vector<int32_t> ids, bool ascending) {
  auto& index = db_.DirNumberIndex();
  if (!index.Ids().SetCountDiscard(static_cast<int32_t>(ids.size()))) {
    index.Clear();
    rebuildTrees_ = true;
    return;
  }
  if (!ids.empty()) std::memcpy(index.Ids().data(), ids.data(), ids.size() * 4);
  index.SetAscending(ascending ? 1 : 0);
}

ChainIndexView DatabaseIndexTables::ChainIndex() const {
  const auto& chains = db_.ChildIndex();
  ChainIndexView v;
  const size_t bitBytes = (static_cast<size_t>(chains.DirectoryBound()) + 7) / 8;
  v.dirBits = std::span<const uint8_t>(chains.DirectoryBits().bytes(), chains.DirectoryBits().bytes() ? bitBytes : 0);
  // Pages up to the last one the directory bound reaches.
  const int32_t blocks = static_cast<int32_t>((static_cast<int64_t>(chains.DirectoryBound()) + kChainPageIds - 1) / kChainPageIds);
  v.pageCount = std::min(blocks, chains.Pages().count());
  v.page = [&chains](int32_t i) {
    int32_t* entries = chains.Pages()[i];
    const int32_t n = i < chains.PageCounts().count() ? chains.PageCounts()[i] : 0;
    return std::span<const int32_t>(entries, entries ? static_cast<size_t>(n) : 0);
  };
  // Ids in no chain are kept with a mark of their own (below -1), which the
  // writers store as -1.
  const auto& next = chains.NextSiblings();
  v.nextSiblings = std::span<const int32_t>(next.data(), next.data() ? static_cast<size_t>(next.count()) : 0);
  return v;
}

void DatabaseIndexTables::SetChainIndex(ChainIndexData) {
  // The checked section is not taken over: the chains are built from the
  // rows in one pass once the load has succeeded (FinishLoad).
  db_.NoteTreeChanged();
  db_.ChildIndex().Clear();
}

void DatabaseIndexTables::ClearTreeIndexes() {
  db_.NoteTreeChanged();
  db_.DirNumberIndex().Clear();
  db_.ChildIndex().Clear();
  db_.MutableRootList().clear();
  rebuildTrees_ = false;
}

bool DatabaseIndexTables::DirectoryListComplete() const {
  // The stored list was checked for live folders, repeats and order; it is
  // kept only when it also holds every numbered folder and nothing else.
  // Both counts a chunk of ids per task.
  const auto& ids = db_.DirNumberIndex().Ids();
  std::atomic<bool> unnumbered{false};
  EachIdChunk(ids.count(), [&](int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
      if (db_.GetFileNumber(ids[i]) == 0) {
        unnumbered.store(true, std::memory_order_relaxed);
        return;
      }
  });
  if (unnumbered.load()) return false;
  std::atomic<int64_t> folders{0};
  EachIdChunk(db_.RowCount(), [&](int32_t from, int32_t to) {
    int64_t n = 0;
    for (int32_t id = from; id < to; ++id)
      if (db_.GetLiveRow(id) && db_.GetFileType(id) == rg_Zemlok_ShuJuKu::kDirectoryType && db_.GetFileNumber(id) != 0)
        ++n;
    folders.fetch_add(n, std::memory_order_relaxed);
  });
  return folders.load() == ids.count();
}

void DatabaseIndexTables::FinishLoad() {
  // The chains are not taken over from the file (see SetChainIndex); the
  // directory list is, when it loaded whole.
  if (!treesRebuilt_) {
    if (rebuildTrees_ || !DirectoryListComplete())
      db_.RebuildTreeIndexes();
    else
      db_.RebuildChildChains();
  }
  rebuildTrees_ = false;
  treesRebuilt_ = false;
}

// ---- Aliases ----

std::vector<AliasPair> DatabaseIndexTables::AliasPairs() const {
  std::vector<AliasPair> pairs;
  pairs.reserve(db_.AliasMap().size());
  for (const auto& [id, name] : db_.AliasMap()) pairs.push_back({id, name});
  return pairs;
}

void DatabaseIndexTables::SetAliases(std::vector<AliasPair> pairs) {
  auto& map = RowStoreAccess::AliasMap(db_);
  auto& bits = RowStoreAccess::AliasBits(db_);
  map.clear();
  bits.Resize(0);
  if (!pairs.empty()) bits.Resize(db_.RowCount());
  for (const AliasPair& a : pairs) {
    map.emplace(a.id, a.nameIndex);
    if (a.id < bits.size()) bits.Set(a.id);
  }
  RowStoreAccess::AliasFlag(db_) = 1;
}

}  // namespace zem::dbfile

// Plain-memory database behind the index file's IndexTables view. See
// index_file_memory.h.
#include "engine/database/index_file/testing/memory_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

namespace zem::dbfile {

namespace {
const wchar_t kMetaExcluded[] = L"排除目录";
inline int32_t I32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
}  // namespace

MemoryIndexTables::MemoryIndexTables() = default;
MemoryIndexTables::~MemoryIndexTables() { FreePages(); }

void MemoryIndexTables::FreePages() {
  for (uint8_t* p : pages_) std::free(p);
  pages_.clear();
  rowCount_ = 0;
}

// ---- Rows ----

const uint8_t* MemoryIndexTables::RowPage(int32_t page) const {
  return page >= 0 && page < static_cast<int32_t>(pages_.size()) ? pages_[page] : nullptr;
}
uint8_t* MemoryIndexTables::MutableRowPage(int32_t page) {
  return page >= 0 && page < static_cast<int32_t>(pages_.size()) ? pages_[page] : nullptr;
}

bool MemoryIndexTables::CreateRows(int32_t count, int32_t stride) {
  FreePages();
  stride_ = stride;
  if (count < 0 || stride <= 0) return count == 0;
  const size_t pages = (static_cast<size_t>(count) + kRowsPerPage - 1) / kRowsPerPage;
  for (size_t i = 0; i < pages; ++i) {
    uint8_t* p = static_cast<uint8_t*>(std::calloc(kRowsPerPage, static_cast<size_t>(stride)));
    if (!p) {
      FreePages();
      return false;
    }
    pages_.push_back(p);
  }
  rowCount_ = count;
  return true;
}

const uint8_t* MemoryIndexTables::Row(int32_t id) const {
  const uint8_t* page = id >= 0 && id < rowCount_ ? RowPage(id >> kRowPageShift) : nullptr;
  return page ? page + static_cast<size_t>(id & (kRowsPerPage - 1)) * stride_ : nullptr;
}
uint8_t* MemoryIndexTables::MutableRow(int32_t id) { return const_cast<uint8_t*>(Row(id)); }

int MemoryIndexTables::FieldIndex(const wchar_t* name) const {
  for (size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i].name == name) return static_cast<int>(i);
  return -1;
}

void MemoryIndexTables::ResetFieldTable(unsigned optionalMask) {
  Clear();
  SetFields(MakeEngineFieldTable(optionalMask));
}

int32_t MemoryIndexTables::AddRow(int32_t nameIndex, uint8_t type, int32_t parent, uint64_t number) {
  if (stride_ <= 0) return -1;
  if ((rowCount_ & (kRowsPerPage - 1)) == 0 && (rowCount_ >> kRowPageShift) == static_cast<int32_t>(pages_.size())) {
    uint8_t* p = static_cast<uint8_t*>(std::calloc(kRowsPerPage, static_cast<size_t>(stride_)));
    if (!p) return -1;
    pages_.push_back(p);
  }
  const int32_t id = rowCount_++;
  SetField(id, kFieldNameIndex, static_cast<uint32_t>(nameIndex));
  SetField(id, kFieldType, type);
  SetField(id, kFieldParent, static_cast<uint32_t>(parent));
  SetField(id, kFieldFileNumber, number);
  modified_ = true;
  return id;
}

void MemoryIndexTables::SetField(int32_t id, const wchar_t* name, uint64_t value) {
  const int f = FieldIndex(name);
  uint8_t* row = MutableRow(id);
  if (f < 0 || !row) return;
  std::memcpy(row + fields_[f].offset, &value, static_cast<size_t>(std::min(fields_[f].width, 8)));
}

uint64_t MemoryIndexTables::GetField(int32_t id, const wchar_t* name) const {
  const int f = FieldIndex(name);
  const uint8_t* row = Row(id);
  uint64_t v = 0;
  if (f >= 0 && row) std::memcpy(&v, row + fields_[f].offset, static_cast<size_t>(std::min(fields_[f].width, 8)));
  return v;
}

void MemoryIndexTables::FreeRowForTest(int32_t id) {
  uint8_t* row = MutableRow(id);
  if (!row || I32(row) == kFreeSlotMark) return;
  std::memset(row, 0, static_cast<size_t>(stride_));
  const int32_t mark = kFreeSlotMark;
  std::memcpy(row, &mark, 4);
  freeSlots_.push_back(id);
  modified_ = true;
}

// ---- Whole object ----

void MemoryIndexTables::ClearRowStore() {
  meta_.Clear();
  FreePages();
  freeSlots_.clear();
  fields_.clear();  // the stride keeps its value until the next table
  aliases_.clear();
  aliasBits_.clear();
  aliasOn_ = false;
  modified_ = true;
}

void MemoryIndexTables::Clear() {
  ClearRowStore();
  dirList_.clear();
  chains_ = {};
  roots_.clear();
  arena_.clear();
  names_.clear();
  nameFreeSlots_.clear();
  ResetDefaultOrder();
  StoreExcludedDirs();
}

void MemoryIndexTables::StoreExcludedDirs() { meta_.SetTextArray(kMetaExcluded, excluded_); }
void MemoryIndexTables::RestoreExcludedDirs() { excluded_ = meta_.GetTextArray(kMetaExcluded); }

void MemoryIndexTables::SetFields(const FieldTable& fields) {
  fields_ = fields;
  stride_ = LayoutFieldTable(fields_);
}

// ---- Names ----

int32_t MemoryIndexTables::AddName(const std::string& name) {
  AppendNameSlot(reinterpret_cast<const uint8_t*>(name.data()), static_cast<int32_t>(name.size()), 1);
  return static_cast<int32_t>(names_.size()) - 1;
}

std::string MemoryIndexTables::NameText(int32_t slot) const {
  const NameSlot& s = names_[static_cast<size_t>(slot)];
  if (s.length < 0) return std::string();
  return std::string(reinterpret_cast<const char*>(arena_.data() + s.offset), static_cast<size_t>(s.length));
}

bool MemoryIndexTables::NameAt(int32_t slot, NameRecord& out) const {
  if (slot < 0 || slot >= static_cast<int32_t>(names_.size())) return false;
  const NameSlot& s = names_[static_cast<size_t>(slot)];
  if (s.length < 0) return false;
  out.bytes = arena_.data() + s.offset;
  out.length = s.length;
  out.refCount = s.refs;
  return true;
}

void MemoryIndexTables::BeginNameLoad(int32_t slotCount) {
  arena_.clear();
  names_.clear();
  nameFreeSlots_.clear();
  names_.reserve(static_cast<size_t>(slotCount));
}

bool MemoryIndexTables::AppendNameSlot(const uint8_t* bytes, int32_t length, uint32_t refCount) {
  NameSlot s;
  if (bytes) {
    s.offset = arena_.size();
    s.length = length;
    s.refs = refCount & 0xFFFFFF;
    arena_.insert(arena_.end(), bytes, bytes + length);
    arena_.push_back(0);
  } else {
    nameFreeSlots_.push_back(static_cast<int32_t>(names_.size()));
  }
  names_.push_back(s);
  return true;
}

void MemoryIndexTables::SetNameRefCount(int32_t slot, uint32_t count) {
  if (slot >= 0 && slot < static_cast<int32_t>(names_.size())) names_[static_cast<size_t>(slot)].refs = count & 0xFFFFFF;
}

void MemoryIndexTables::RenumberNamesSorted() {
  std::vector<int32_t> order;
  order.reserve(names_.size());
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i].length >= 0) order.push_back(static_cast<int32_t>(i));
  auto bytesOf = [&](int32_t slot) { return arena_.data() + names_[static_cast<size_t>(slot)].offset; };
  auto greater = [&](int32_t a, int32_t b) { return NaturalCompareNames(bytesOf(a), bytesOf(b)) > 0; };
  bool sorted = true;
  for (size_t i = 1; i < order.size() && sorted; ++i) sorted = !greater(order[i], order[i - 1]);
  if (sorted && order.size() == names_.size()) return;  // already in sorted slot order
  if (!sorted) std::stable_sort(order.begin(), order.end(), greater);
  std::vector<int32_t> mapping(names_.size(), -1);
  std::vector<NameSlot> slots(order.size());
  std::vector<uint8_t> arena;
  arena.reserve(arena_.size());
  for (size_t k = 0; k < order.size(); ++k) {
    const NameSlot& s = names_[static_cast<size_t>(order[k])];
    mapping[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
    slots[k] = {arena.size(), s.length, s.refs};
    arena.insert(arena.end(), arena_.begin() + static_cast<ptrdiff_t>(s.offset),
                 arena_.begin() + static_cast<ptrdiff_t>(s.offset + s.length + 1));
  }
  names_ = std::move(slots);
  arena_ = std::move(arena);
  nameFreeSlots_.clear();
  for (int32_t id = 0; id < rowCount_; ++id) {
    uint8_t* row = MutableRow(id);
    const int32_t old = I32(row);
    if (old >= 0 && old < static_cast<int32_t>(mapping.size())) {
      const int32_t now = mapping[static_cast<size_t>(old)];
      std::memcpy(row, &now, 4);
    }
  }
  for (AliasPair& a : aliases_)
    if (a.nameIndex >= 0 && a.nameIndex < static_cast<int32_t>(mapping.size()))
      a.nameIndex = mapping[static_cast<size_t>(a.nameIndex)];
}

// ---- Default order ----

void MemoryIndexTables::ApplyDefaultOrderRemovals() {
  std::sort(defaultOrderHoles_.begin(), defaultOrderHoles_.end());
  defaultOrderHoles_.erase(std::unique(defaultOrderHoles_.begin(), defaultOrderHoles_.end()), defaultOrderHoles_.end());
  for (auto it = defaultOrderHoles_.rbegin(); it != defaultOrderHoles_.rend(); ++it)
    if (*it >= 0 && *it < static_cast<int32_t>(defaultOrder_.size())) defaultOrder_.erase(defaultOrder_.begin() + *it);
  defaultOrderHoles_.clear();
}

DefaultOrderState MemoryIndexTables::DefaultOrder() const {
  return {defaultOrderBuilt_, defaultOrderField_, defaultOrderAscending_, defaultOrder_};
}

void MemoryIndexTables::SetDefaultOrder(int32_t field, bool ascending, std::vector<int32_t> ids) {
  defaultOrderField_ = field;
  defaultOrderAscending_ = ascending;
  defaultOrder_ = std::move(ids);
  defaultOrderHoles_.clear();
  defaultOrderBuilt_ = true;
}

void MemoryIndexTables::BuildDefaultOrder() {
  // By name rank (slot order is name order after renumbering), ties by id.
  const bool rating = FieldIndex(kFieldRating) >= 0;
  std::vector<int32_t> ids;
  for (int32_t id = 0; id < rowCount_; ++id)
    if (I32(Row(id)) != kFreeSlotMark) ids.push_back(id);
  std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) { return I32(Row(a)) > I32(Row(b)); });
  SetDefaultOrder(rating ? kSortByRating : kSortByName, !rating, std::move(ids));
  ++buildCount_;
}

void MemoryIndexTables::ResetDefaultOrder() {
  defaultOrder_.clear();
  defaultOrderHoles_.clear();
  defaultOrderField_ = -1;
  defaultOrderAscending_ = false;
  defaultOrderBuilt_ = false;
}

// ---- Tree indexes ----

void MemoryIndexTables::SetDirectoryList(std::vector<int32_t> ids, bool ascending) {
  dirList_ = std::move(ids);
  dirAscending_ = ascending;
}

ChainIndexView MemoryIndexTables::ChainIndex() const {
  ChainIndexView v;
  v.dirBits = chains_.dirBits;
  v.pageCount = static_cast<int32_t>(chains_.pages.size());
  v.page = [this](int32_t i) { return std::span<const int32_t>(chains_.pages[static_cast<size_t>(i)]); };
  v.nextSiblings = chains_.nextSiblings;
  return v;
}

void MemoryIndexTables::ClearTreeIndexes() {
  dirList_.clear();
  chains_ = {};
  roots_.clear();
}

void MemoryIndexTables::RebuildTreeIndexes() {
  ClearTreeIndexes();
  ++treeRebuilds_;
  const int typeOff = fields_.size() > 1 ? fields_[1].offset : -1;
  const int parentOff = fields_.size() > 2 ? fields_[2].offset : -1;
  const int numberOff = fields_.size() > 3 ? fields_[3].offset : -1;
  if (typeOff < 0 || parentOff < 0 || numberOff < 0) return;
  std::vector<int32_t> first(static_cast<size_t>(rowCount_), -1);
  chains_.nextSiblings.assign(static_cast<size_t>(rowCount_), -1);
  int32_t bound = 0;
  for (int32_t id = rowCount_ - 1; id >= 0; --id) {  // backwards: chains come out in id order
    const uint8_t* row = Row(id);
    if (I32(row) == kFreeSlotMark) continue;
    const int32_t parent = I32(row + parentOff);
    if (parent == -1) roots_.insert(roots_.begin(), id);
    if (parent >= 0 && parent < rowCount_) {
      chains_.nextSiblings[static_cast<size_t>(id)] = first[static_cast<size_t>(parent)];
      first[static_cast<size_t>(parent)] = id;
    }
    if (row[typeOff] == kDirectoryType) {
      dirList_.push_back(id);
      bound = std::max(bound, id + 1);
    }
  }
  auto number = [&](int32_t id) { uint64_t v; std::memcpy(&v, Row(id) + numberOff, 8); return v; };
  std::stable_sort(dirList_.begin(), dirList_.end(), [&](int32_t a, int32_t b) { return number(a) < number(b); });
  dirAscending_ = true;
  chains_.dirBits.assign((static_cast<size_t>(bound) + 7) / 8, 0);
  for (int32_t id : dirList_) chains_.dirBits[static_cast<size_t>(id) >> 3] |= static_cast<uint8_t>(1u << (id & 7));
  const size_t pages = (static_cast<size_t>(bound) + kChainPageIds - 1) / kChainPageIds;
  chains_.pages.assign(pages, {});
  for (int32_t id = 0; id < bound; ++id)
    if (chains_.dirBits[static_cast<size_t>(id) >> 3] & (1u << (id & 7)))
      chains_.pages[static_cast<size_t>(id) / kChainPageIds].push_back(first[static_cast<size_t>(id)]);
}

// ---- Aliases ----

void MemoryIndexTables::SetAliases(std::vector<AliasPair> pairs) {
  aliases_ = std::move(pairs);
  aliasBits_.assign((static_cast<size_t>(rowCount_) + 63) / 64, 0);
  for (const AliasPair& a : aliases_)
    if (a.id >= 0 && a.id < rowCount_) aliasBits_[static_cast<size_t>(a.id) >> 6] |= uint64_t{1} << (a.id & 63);
  aliasOn_ = true;
}

}  // namespace zem::dbfile

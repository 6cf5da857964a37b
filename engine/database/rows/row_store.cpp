// Row store: page creation, slot allocation and release, field layout and
// clearing. Pages are committed whole (stride x 131072 bytes) and only freed
// together by Clear; freed slots are reused oldest first.
#include "engine/database/rows/row_store.h"

#include <algorithm>
#include <new>

#include "engine/database/rows/page_memory.h"

namespace rg_Zemlok_ShuJuKu {

namespace {
std::atomic<uint64_t> g_treeClock{0};  // one sequence for every table
}  // namespace

void rg_NeiCunShuJu::NoteTreeChanged() {
  treeVersion_.store(g_treeClock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_release);
}

bool rg_NeiCunShuJu::RowChunksWrittenSince(uint64_t since, int32_t most, std::vector<int32_t>* chunks) const {
  chunks->clear();
  if (wholeWritten_.load(std::memory_order_relaxed) > since) return false;
  for (size_t c = 0; c < chunkWritten_.size(); ++c) {
    if (chunkWritten_[c] <= since) continue;  // read under the read level: no writer runs
    if (int32_t(chunks->size()) >= most) return false;
    chunks->push_back(int32_t(c));
  }
  return true;
}

void rg_NeiCunShuJu::NewRowsVersion() {
  // Writers of a parallel pass may get here together: the version only rises.
  const uint64_t next = g_treeClock.fetch_add(1, std::memory_order_relaxed) + 1;
  uint64_t seen = rowsVersion_.load(std::memory_order_acquire);
  while (seen < next && !rowsVersion_.compare_exchange_weak(seen, next, std::memory_order_acq_rel)) {
  }
  // Cleared once the new value is out: a writer that sees the flag down
  // sees a version newer than the watcher's.
  rowsWatched_.store(false, std::memory_order_release);
}

const wchar_t* const kKnownFieldNames[kKnownFieldCount] = {
    kFieldNameIndex, kFieldParent,     kFieldFileType,   kFieldFileNumber, kFieldSize,
    kFieldModifyTime, kFieldRating,    kFieldAttributes, kFieldCreateTime, kFieldAccessTime,
};

rg_NeiCunShuJu::rg_NeiCunShuJu() {
  // A table made where a dead one was never shares its versions.
  rowsVersion_.store(g_treeClock.fetch_add(1, std::memory_order_relaxed) + 1);
  wholeWritten_.store(rowsVersion_.load());
  meta_.EnableLock();
  valuePool_.BindBlockPolicy(&rg_NeiCunShuJu::PoolBlockPolicy, this);
}

rg_NeiCunShuJu::~rg_NeiCunShuJu() {
  valuePool_.BindBlockPolicy(nullptr, nullptr);  // no need-block call reaches a dying table
  Clear();
  DropPreparedPage();
  aliasBits_.Free();
}

bool rg_NeiCunShuJu::PoolBlockPolicy(const void* /*table*/, int32_t size, int32_t* slotSize, int32_t* slotCount) {
  if (size < 1 || size > 32) return false;
  static constexpr int32_t kSlots[8] = {20000, 200000, 5000, 400000, 200000, 100000, 50000, 5000};
  const int32_t rounded = (size + 3) & ~3;
  *slotSize = rounded;
  *slotCount = kSlots[rounded / 4 - 1];
  return true;
}

uint8_t* rg_NeiCunShuJu::EnsurePage(FileId id) {
  if (id < 0 || rowStride_ <= 0) return nullptr;
  NoteRowsWritten();
  const size_t page = size_t(uint32_t(id) >> kRowPageShift);
  while (page >= pages_.size()) {
    const size_t bytes = size_t(rowStride_) * kRowsPerPage;
    pages_.push_back({});
    try {
      chunkWritten_.resize(pages_.size() << (kRowPageShift - kWriteChunkShift), wholeWritten_.load());
    } catch (const std::bad_alloc&) {
      // Writes to rows past the marks count as writes anywhere.
    }
    rg_IDChengYuan& p = pages_.back();
    p.memory = TakePreparedPage(bytes);
    if (!p.memory) p.memory = static_cast<uint8_t*>(zem::db::AllocPages(bytes));
    // A page left without memory stays so: later requests for it fail too.
    if (!p.memory) return nullptr;
    p.capacity = kRowsPerPage;
    if (bulkFill_ && pages_.size() >= 2) PrepareNextPage(bytes);
  }
  return pages_[page].memory;
}

void rg_NeiCunShuJu::SetBulkRowFill(bool on) {
  bulkFill_ = on;
  if (!on) DropPreparedPage();
}

void rg_NeiCunShuJu::PrepareNextPage(size_t bytes) {
  DropPreparedPage();
  nextPage_ = static_cast<uint8_t*>(zem::db::AllocPages(bytes));
  if (!nextPage_) return;
  nextPageBytes_ = bytes;
  try {
    // Zeros written over the system's zeroed memory: the page only becomes
    // resident. The page is taken after the thread is joined.
    prefault_ = std::thread([memory = nextPage_, bytes] {
      volatile uint8_t* v = memory;
      for (size_t i = 0; i < bytes; i += 4096) v[i] = 0;
    });
  } catch (...) {
    // No helper thread: the page is still good, faulted in on first use.
  }
}

zem::db::PageRegion rg_NeiCunShuJu::ExpectBulkRows(int64_t rows) {
  zem::db::PageRegion rest;
  if (!bulkFill_ || rowStride_ <= 0 || pages_.empty() || rows <= 0) return rest;
  const int64_t end = int64_t(pages_.size()) * kRowsPerPage;  // rows the pages hold
  if (rowCount_ < end && pages_.back().memory) {
    const FileId first = std::max<FileId>(rowCount_, FileId(end - kRowsPerPage));
    NoteRowsWritten();  // the caller touches the rest of the page
    rest.memory = MutableRow(first);
    rest.bytes = size_t(end - first) * size_t(rowStride_);
  }
  if (int64_t(rowCount_) + rows > end && !nextPage_) PrepareNextPage(size_t(rowStride_) * kRowsPerPage);
  return rest;
}

uint8_t* rg_NeiCunShuJu::TakePreparedPage(size_t bytes) {
  if (prefault_.joinable()) prefault_.join();
  if (!nextPage_ || nextPageBytes_ != bytes) {
    DropPreparedPage();
    return nullptr;
  }
  uint8_t* memory = nextPage_;
  nextPage_ = nullptr;
  nextPageBytes_ = 0;
  return memory;
}

void rg_NeiCunShuJu::DropPreparedPage() {
  if (prefault_.joinable()) prefault_.join();
  zem::db::FreePages(nextPage_);
  nextPage_ = nullptr;
  nextPageBytes_ = 0;
}

FileId rg_NeiCunShuJu::AllocRow(int reuse, zem::Text* errorText) {
  modified_ = 1;
  NoteTreeChanged();
  FileId id;
  if (reuse == 1 && !freeSlots_.empty()) {
    id = freeSlots_.front();
    freeSlots_.pop_front();
  } else {
    if (rowCount_ == INT32_MAX || !EnsurePage(rowCount_)) {
      if (errorText) *errorText = L"行区块内存分配失败!";
      return -1;
    }
    id = rowCount_++;
  }
  StoreField<int32_t>(MutableRow(id), kFreeSlotMark);
  return id;
}

int rg_NeiCunShuJu::FreeRow(FileId id) {
  uint8_t* row = MutableLiveRow(id);
  if (!row) return 0;
  modified_ = 1;
  NoteTreeChanged();
  for (const rg_ShuJuKuZiDuan& f : fields_) {
    if (f.type == kFieldPooled7 || f.type == kFieldPooled8 || f.type == kFieldPooled10 || f.type == kFieldPooled11) {
      void* value = LoadField<void*>(row + f.offset);
      if (value) valuePool_.Free(value);
    }
  }
  ++rowOrderVersion;  // the order may still list it
  std::memset(row, 0, size_t(rowStride_));
  StoreField<int32_t>(row, kFreeSlotMark);
  freeSlots_.push_back(id);
  return 1;
}

int rg_NeiCunShuJu::Clear() {
  ++rowOrderVersion;
  NoteTreeChanged();
  NoteRowsWritten();
  const int32_t locked = meta_.Lock();
  meta_.Clear();
  if (locked) meta_.Unlock();
  for (rg_IDChengYuan& p : pages_) zem::db::FreePages(p.memory);
  pages_.clear();
  chunkWritten_.clear();
  DropPreparedPage();
  rowCount_ = 0;
  valuePool_.Clear();
  freeSlots_.clear();
  fields_.clear();
  fieldIndex_.clear();
  aliasMap_.clear();
  aliasBits_.Free();
  aliasFlag_ = 0;
  modified_ = 1;
  return 1;
}

int32_t rg_NeiCunShuJu::ComputeRowStride() const {
  int32_t stride = 0;
  for (const rg_ShuJuKuZiDuan& f : fields_) stride += f.type == kFieldText9 ? f.width / 2 - 2 : f.width;
  return stride;
}

int32_t rg_NeiCunShuJu::FieldIndex(const zem::Text& name) const {
  auto it = fieldIndex_.find(name);
  return it == fieldIndex_.end() ? -1 : it->second;
}

void rg_NeiCunShuJu::LayoutFieldsBase() {
  NoteRowsWritten();
  fieldIndex_.clear();
  for (size_t i = 0; i < fields_.size(); ++i) {
    if (i > 0) fields_[i].offset = fields_[i - 1].offset + fields_[i - 1].width;
    fieldIndex_[fields_[i].name] = int32_t(i);
  }
  rowStride_ = ComputeRowStride();
}

}  // namespace rg_Zemlok_ShuJuKu

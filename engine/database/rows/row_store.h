// The row store: a paged table of fixed-stride packed rows with its field
// table, the queue of freed slots, the pool for values kept outside the rows
// and the alias map. Rows live in pages of 131072 rows; a page never moves,
// so a row pointer stays valid until Clear. The first int32 of every row is
// the name index; -2 there marks a free slot. No lock is taken here: callers
// hold the engine lock (read level for reads, write level for changes).
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/database/rows/page_memory.h"
#include "engine/foundation/memory/page_bits.h"
#include "engine/foundation/memory/memory_pool.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/memory/table_field.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

using zem::FileId;
// The field descriptor (name, type code, width, offset) of the memory kit.
using zem::rg_TolvarMoKuai_NeiCunShuJuKu::rg_ShuJuKuZiDuan;

// Field type codes of the row layout.
enum FieldTypeCode : uint8_t {
  kFieldUInt8 = 1,
  kFieldInt16 = 2,
  kFieldInt32 = 3,
  kFieldInt64 = 5,
  kFieldPooled7 = 7,  // 7, 8, 10, 11: a 64-bit reference into the value pool
  kFieldPooled8 = 8,
  kFieldText9 = 9,  // UTF-16 text inside the row (never declared by the file table)
  kFieldPooled10 = 10,
  kFieldPooled11 = 11,
  kFieldBytes = 12,  // fixed-width little-endian bytes
};

// The ten fields whose offsets the database keeps resolved, in slot order.
enum KnownField : int {
  kKnownNameIndex = 0,
  kKnownParent,
  kKnownFileType,
  kKnownFileNumber,
  kKnownSize,
  kKnownModifyTime,
  kKnownRating,
  kKnownAttributes,
  kKnownCreateTime,
  kKnownAccessTime,
  kKnownFieldCount
};

// Field names (the system's own texts).
inline constexpr const wchar_t* kFieldNameIndex = L"文件名索引";
inline constexpr const wchar_t* kFieldFileType = L"文件类型";
inline constexpr const wchar_t* kFieldParent = L"父索引";
inline constexpr const wchar_t* kFieldFileNumber = L"文件编号";
inline constexpr const wchar_t* kFieldRating = L"文件评分";
inline constexpr const wchar_t* kFieldSize = L"文件大小";
inline constexpr const wchar_t* kFieldModifyTime = L"修改时间";
inline constexpr const wchar_t* kFieldAlias = L"别名";
inline constexpr const wchar_t* kFieldAttributes = L"文件属性";
inline constexpr const wchar_t* kFieldCreateTime = L"创建时间";
inline constexpr const wchar_t* kFieldAccessTime = L"访问时间";

// Names of the KnownField slots, in slot order.
extern const wchar_t* const kKnownFieldNames[kKnownFieldCount];

constexpr int kRowPageShift = 17;
constexpr int32_t kRowsPerPage = 1 << kRowPageShift;  // 131072
constexpr int32_t kRowSlotMask = kRowsPerPage - 1;     // 0x1FFFF
// Rows per chunk of the write marks (RowChunksWrittenSince).
constexpr int32_t kWriteChunkShift = 12;
constexpr int32_t kRowsPerWriteChunk = 1 << kWriteChunkShift;
constexpr int32_t kFreeSlotMark = -2;                  // first int32 of a free slot
constexpr int32_t kCoreRowStride = 17;
constexpr int32_t kFullRowStride = 42;
constexpr uint8_t kDirectoryType = 255;  // 文件类型 of a folder
constexpr int32_t kValuePoolId = 10086;

// One row page.
struct rg_IDChengYuan {
  uint8_t* memory = nullptr;
  int32_t count = 0;  // not maintained
  int32_t capacity = 0;
};

// Unaligned little-endian loads and stores on row bytes.
template <class T>
inline T LoadField(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class T>
inline void StoreField(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}
inline int32_t RowNameIndex(const uint8_t* row) { return LoadField<int32_t>(row); }

class rg_NeiCunShuJu {
 public:
  rg_NeiCunShuJu();
  rg_NeiCunShuJu(const rg_NeiCunShuJu&) = delete;
  rg_NeiCunShuJu& operator=(const rg_NeiCunShuJu&) = delete;
  ~rg_NeiCunShuJu();

  // Row pointer, or null for a negative id or one whose page does not exist.
  // Neither the row count nor the free mark is tested.
  const uint8_t* GetRow(FileId id) const {
    if (id < 0) return nullptr;
    const uint32_t page = uint32_t(id) >> kRowPageShift;
    if (page >= pages_.size()) return nullptr;
    const uint8_t* memory = pages_[page].memory;
    return memory ? memory + int32_t(id & kRowSlotMask) * rowStride_ : nullptr;
  }
  // Row pointer of a live row (0 <= id < row count, not marked free), else null.
  const uint8_t* GetLiveRow(FileId id) const {
    if (id < 0 || id >= rowCount_) return nullptr;
    const uint8_t* row = GetRow(id);
    return row && RowNameIndex(row) != kFreeSlotMark ? row : nullptr;
  }
  // The same rows for writing. Every way to row bytes that can be written
  // goes through these three (or the store's own slot and page handling),
  // and each marks the rows written (RowsVersion); a pointer is written only
  // under the write level that took it.
  // MutableRow and MutableLiveRow give one row (its chunk is marked);
  // MutablePage gives an existing page's memory, for many of its rows.
  uint8_t* MutableRow(FileId id) {
    NoteRowWritten(id);
    return const_cast<uint8_t*>(GetRow(id));
  }
  uint8_t* MutableLiveRow(FileId id) {
    NoteRowWritten(id);
    return const_cast<uint8_t*>(GetLiveRow(id));
  }
  uint8_t* MutablePage(int32_t page) {
    NoteRowsWritten();
    return page >= 0 && page < PageCount() ? const_cast<uint8_t*>(GetRow(FileId(page) << kRowPageShift)) : nullptr;
  }
  // The memory of id's page, creating pages as needed; null when the stride
  // is 0 or the memory cannot be had.
  uint8_t* EnsurePage(FileId id);
  // A bulk fill (a drive scan adding a million rows): while on, a table past
  // its first page has its next page's memory faulted in on a helper thread
  // while the current page fills (first touches of fresh pages are the
  // dominant cost of a large scan under Wine). Off gives back a page
  // prepared and not taken.
  void SetBulkRowFill(bool on);
  // During a bulk fill that knows it brings about `rows` new rows: the next
  // page is prepared now when they reach past the last page (a table still
  // on its first page gets its second ahead too), and the room left in the
  // last page is given, for the caller to make resident with other memory.
  zem::db::PageRegion ExpectBulkRows(int64_t rows);

  // New slot (marked free until its name index is written), or -1 with
  // errorText. reuse 1 takes the id freed longest ago first.
  FileId AllocRow(int reuse, zem::Text* errorText);
  // 1 when a live row was freed (zeroed, marked, queued), else 0.
  int FreeRow(FileId id);
  int Clear();
  int32_t ComputeRowStride() const;

  int32_t RowCount() const { return rowCount_; }
  // Counts every change of the default order, of a row's name or folder
  // type and of which rows are live (written under the write level): what
  // is derived from the order and its rows' names holds while it stands.
  uint64_t rowOrderVersion = 0;
  // Changes with every change of which rows are live, of a row's parent,
  // type or name, of the root list, the child chains or the field table
  // (made under the write level). No two states of any tables share a
  // value, so what is derived from the tree alone holds while it stands.
  uint64_t TreeVersion() const { return treeVersion_.load(std::memory_order_acquire); }
  void NoteTreeChanged();
  // The version of the row bytes: what a reader derives from rows (their
  // bytes, which are live, the row count, the field layout) holds while it
  // stands. WatchRows() gives it and asks for a new value at the next write
  // (only a watched write takes one, so writes cost a load of a flag). No
  // two states of any tables share a value; a reader keeping something
  // keyed by the table and this value calls WatchRows() before it reads
  // the rows (the read level keeps writers out meanwhile).
  uint64_t WatchRows() const {
    rowsWatched_.store(true, std::memory_order_seq_cst);
    return rowsVersion_.load(std::memory_order_seq_cst);
  }
  uint64_t RowsVersion() const { return rowsVersion_.load(std::memory_order_acquire); }
  // Rows may be written anywhere (many rows, the row count, the layout).
  void NoteRowsWritten() {
    if (rowsWatched_.load(std::memory_order_acquire)) NewRowsVersion();
    wholeWritten_.store(rowsVersion_.load(std::memory_order_acquire), std::memory_order_relaxed);
  }
  // One row's bytes are written: its chunk of kRowsPerWriteChunk rows takes
  // the version. Parallel passes write rows from several threads, each mark
  // stored atomically. NewRowsVersion publishes the new value before it
  // lowers the flag, and a writer loads the flag, then the version, with
  // acquire: a writer that finds the flag down after WatchRows loads a value
  // newer than the watched one, so no written chunk keeps an older mark.
  void NoteRowWritten(FileId id) {
    if (rowsWatched_.load(std::memory_order_acquire)) NewRowsVersion();
    const uint64_t now = rowsVersion_.load(std::memory_order_acquire);
    const uint32_t chunk = uint32_t(id) >> kWriteChunkShift;
    if (chunk < chunkWritten_.size())
      std::atomic_ref<uint64_t>(chunkWritten_[chunk]).store(now, std::memory_order_relaxed);
    else
      wholeWritten_.store(now, std::memory_order_relaxed);
  }
  // Whether every write of the rows since `since` (a RowsVersion of this
  // table) was of single rows in at most `most` chunks: their numbers,
  // ascending, into *chunks (chunk c holds the ids from c <<
  // kWriteChunkShift); false when rows were written more widely since.
  bool RowChunksWrittenSince(uint64_t since, int32_t most, std::vector<int32_t>* chunks) const;
  int32_t RowStride() const { return rowStride_; }
  int32_t PageCount() const { return int32_t(pages_.size()); }
  const std::vector<rg_ShuJuKuZiDuan>& Fields() const { return fields_; }
  // Index of the field in the field table, or -1.
  int32_t FieldIndex(const zem::Text& name) const;
  int IsModified() const { return modified_; }
  void SetModified(int value) { modified_ = value; }
  int AliasFlag() const { return aliasFlag_; }
  const std::deque<int32_t>& FreeSlots() const { return freeSlots_; }
  const zem::Text& FilePath() const { return filePath_; }
  void SetFilePath(const zem::Text& path) { filePath_ = path; }
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& ValuePool() { return valuePool_; }
  const zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei& ValuePool() const { return valuePool_; }
  // Drive entries, excluded directories, save time, machine identity; has
  // its own (re-entrant) lock: Lock() / Unlock() around every use.
  rg_TolvarMoKuai_json::rg_HaXiBiao7& MetaDocument() { return meta_; }
  const std::unordered_map<int32_t, int32_t>& AliasMap() const { return aliasMap_; }

  // Answers the value pool's need-block requests (at most 32 bytes).
  static bool PoolBlockPolicy(const void* table, int32_t size, int32_t* slotSize, int32_t* slotCount);

 protected:
  // Recomputes offsets, the field-name map and the stride.
  void LayoutFieldsBase();
  // The bulk fill's next page: allocated and faulted in on the helper
  // thread; taken (after the join) when its size is the one asked for;
  // dropped (joined and freed).
  void PrepareNextPage(size_t bytes);
  uint8_t* TakePreparedPage(size_t bytes);
  void DropPreparedPage();

  rg_TolvarMoKuai_json::rg_HaXiBiao7 meta_;
  int32_t rowCount_ = 0;
  std::atomic<uint64_t> treeVersion_{0};
  void NewRowsVersion();
  mutable std::atomic<bool> rowsWatched_{false};
  std::atomic<uint64_t> rowsVersion_{0};  // from the shared clock at construction
  std::atomic<uint64_t> wholeWritten_{0};  // the version of the last write anywhere
  std::vector<uint64_t> chunkWritten_;     // by chunk of the pages: the version of its last row write (atomic_ref)
  std::unordered_map<zem::Text, int32_t> fieldIndex_;
  int32_t rowStride_ = 0;
  std::deque<int32_t> freeSlots_;
  zem::Text filePath_;
  int modified_ = 0;
  int spareFlag_ = 0;
  zem::Text spareText_;
  zem::rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei valuePool_;
  zem::PageBitArray aliasBits_;
  int aliasFlag_ = 0;

  std::vector<rg_IDChengYuan> pages_;
  // The next page's memory while a bulk fill is on, touched by prefault_.
  bool bulkFill_ = false;
  uint8_t* nextPage_ = nullptr;
  size_t nextPageBytes_ = 0;
  std::thread prefault_;
  std::vector<rg_ShuJuKuZiDuan> fields_;
  std::unordered_map<int32_t, int32_t> aliasMap_;  // FileId -> alias name index
};

}  // namespace rg_Zemlok_ShuJuKu

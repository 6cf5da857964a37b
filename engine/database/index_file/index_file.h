// The index file (zem_db.dat): its eleven sections, their writers and
// readers, and the save and load procedures.
//
// The file is a plain concatenation of sections, little-endian, no padding:
//   1 version (double 2.1)      2 meta block (int64 length + binary document)
//   3 field table               4 rows                (row_codec.h)
//   5 names, front-coded        6 name reference counts ("ZEMR")
//   7 default order             8 directory list ("ZEPX")
//   9 child chains ("ZEML")     10 root list (A0 4B 47 5A)
//   11 alias table (A0 BB 42 5A)
//
// Save writes a temporary file (path + ".tmp", created fresh), flushes it and
// only then moves it over the old file; a failed save leaves the old file as
// it was and removes the temporary file (index_file_save.cpp). Load maps the file read-only and
// answers a code 0..7 (LoadCode) with its text.
//
// The file is outside input. The loader accepts only the engine's own field
// table, checks every id a section stores against the rows, refuses names out
// of sorted order and recounts the name references from the rows and the
// aliases instead of trusting the stored counts.
//
// The database is reached through IndexTables, the narrow view of the row
// store, name store, default order, tree indexes and aliases that these
// procedures need; the tests' MemoryIndexTables (testing/memory_tables.h) is a
// plain-memory implementation.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/database/index_file/index_file_io.h"
#include "engine/database/index_file/index_file_meta.h"
#include "engine/database/index_file/row_codec.h"
#include "engine/foundation/types.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/foundation/time/timers.h"

namespace zem::dbfile {

constexpr double kFormatVersion = 2.1;

// Result codes of LoadFromFile.
enum LoadCode : int {
  kLoadOk = 0,
  kLoadOpenFailed = 1,     // cannot open, empty, cannot map
  kLoadBadVersion = 2,     // format version is not 2.1
  kLoadOtherMachine = 3,   // another machine's file, or the meta block unreadable
  kLoadBadFieldTable = 4,
  kLoadBadRows = 5,        // shorter than 16 bytes, or rows unreadable
  kLoadBadNames = 6,       // silent
  kLoadBadAliases = 7,
};

// Last error the save sets on failure.
constexpr int kSaveFailedError = 33;

constexpr uint32_t kTagNames = 0x524D455A;      // "ZEMR"
constexpr uint32_t kTagDirList = 0x5850455A;    // "ZEPX"
constexpr uint32_t kTagChains = 0x4C4D455A;     // "ZEML"
constexpr uint32_t kTagRoots = 0x5A474BA0;
constexpr uint32_t kTagAliases = 0x5A42BBA0;
constexpr int32_t kMaxNameBytes = 0x7FFF;
constexpr int32_t kChainPageIds = 512;
constexpr uint8_t kDirectoryType = 255;
constexpr uint16_t kEmptyNameSlot = 0xFFFF;  // BeginNameBulkLoad: an empty slot

// Sort fields of the default order the engine builds itself.
constexpr int32_t kSortByRating = 0;  // 文件评分, descending
constexpr int32_t kSortByName = 1;    // 文件名, ascending

struct NameRecord {
  const uint8_t* bytes = nullptr;  // UTF-8, NUL after `length` bytes
  int32_t length = 0;
  uint32_t refCount = 0;           // 24 bits
};

struct DefaultOrderState {
  bool built = false;
  int32_t field = -1;
  bool ascending = false;
  std::span<const int32_t> ids;
};

// The child-chain index in its stored shape.
struct ChainIndexData {
  std::vector<uint8_t> dirBits;              // bit k: id k has a first-child entry
  std::vector<std::vector<int32_t>> pages;   // page i: first children of ids 512*i.. with their bit set
  std::vector<int32_t> nextSiblings;         // per id, -1 for none
};
struct ChainIndexView {
  std::span<const uint8_t> dirBits;          // the directory bound rounded up to bytes
  int32_t pageCount = 0;
  std::function<std::span<const int32_t>(int32_t)> page;
  std::span<const int32_t> nextSiblings;     // per id; values below -1 are stored as -1 (none)
};

struct AliasPair {
  int32_t id = -1;
  int32_t nameIndex = -1;
  bool operator==(const AliasPair&) const = default;
};

// What save and load need of the database. Rows come through the page
// interfaces of the row codec.
class IndexTables : public RowPagesSource, public RowPagesTarget {
 public:
  // Whole object.
  virtual void Clear() = 0;            // the whole database
  virtual void ClearRowStore() = 0;    // rows, fields, free slots, aliases, meta document
  virtual MetaDocument& Meta() = 0;
  virtual bool IsModified() const = 0;
  virtual void SetModified(bool on) = 0;
  virtual void StoreExcludedDirs() = 0;    // excluded set -> meta "排除目录"
  virtual void RestoreExcludedDirs() = 0;  // meta "排除目录" -> excluded set
  virtual Text RememberedPath() const = 0;
  virtual void SetRememberedPath(const Text& path) = 0;
  virtual void SetRowStoreFilePath(const Text& path) = 0;

  // Field table (laid out) and row stride.
  virtual const FieldTable& Fields() const = 0;
  virtual int32_t RowStride() const = 0;
  // Replaces the descriptors, lays them out and resolves the known fields.
  virtual void SetFields(const FieldTable& fields) = 0;

  // Names.
  virtual void RenumberNamesSorted() = 0;  // names into sorted order, rows and aliases remapped
  virtual int32_t NameSlotCount() const = 0;
  virtual bool NameAt(int32_t slot, NameRecord& out) const = 0;  // false: empty slot
  // Whether a slot holds a name (NameAt without reading the entry).
  virtual bool HasName(int32_t slot) const {
    NameRecord r;
    return NameAt(slot, r) && r.bytes;
  }
  // Empties the name store (and its free-slot queue) before a load and makes
  // room for `slotCount` slots.
  virtual void BeginNameLoad(int32_t slotCount) = 0;
  // Appends a slot: a name, or (bytes null) an empty slot queued for reuse.
  virtual bool AppendNameSlot(const uint8_t* bytes, int32_t length, uint32_t refCount) = 0;
  virtual void SetNameRefCount(int32_t slot, uint32_t count) = 0;
  virtual void FinishNameLoad() = 0;  // sorted index refilled in slot order
  // The bulk way to the same store: empties it and makes one slot per length
  // at once (kEmptyNameSlot: an empty slot queued for reuse), each name's
  // bytes then written through NameBytesAt (each slot once, from any
  // thread) and its count through SetNameRefCount, before FinishNameLoad.
  // False when the tables have no bulk way or no memory for it: the names
  // then go one by one (BeginNameLoad, AppendNameSlot).
  virtual bool BeginNameBulkLoad(std::span<const uint16_t> /*lengths*/) { return false; }
  virtual uint8_t* NameBytesAt(int32_t /*slot*/) { return nullptr; }

  // Default order.
  virtual bool DefaultOrderSaving() const = 0;
  virtual void ApplyDefaultOrderRemovals() = 0;
  virtual DefaultOrderState DefaultOrder() const = 0;
  virtual void SetDefaultOrder(int32_t field, bool ascending, std::vector<int32_t> ids) = 0;
  // Room for a stored order of `count` ids, written in place and then taken
  // by TakeDefaultOrderRoom (the same as SetDefaultOrder with those ids);
  // null when the tables have none.
  virtual int32_t* DefaultOrderRoom(int32_t /*count*/) { return nullptr; }
  virtual void TakeDefaultOrderRoom(int32_t /*field*/, bool /*ascending*/, int32_t /*count*/) {}
  virtual void BuildDefaultOrder() = 0;
  virtual void ResetDefaultOrder() = 0;

  // Tree indexes.
  virtual std::span<const int32_t> DirectoryList() const = 0;
  virtual void SetDirectoryList(std::vector<int32_t> ids, bool ascending) = 0;
  virtual ChainIndexView ChainIndex() const = 0;
  virtual void SetChainIndex(ChainIndexData data) = 0;
  // False: the chains are rebuilt from the rows after a load, so a checked
  // section is not copied (SetChainIndex gets an empty index).
  virtual bool TakesStoredChains() const { return true; }
  virtual std::span<const int32_t> RootList() const = 0;
  virtual void SetRootList(std::vector<int32_t> ids) = 0;
  virtual void ClearTreeIndexes() = 0;
  virtual void RebuildTreeIndexes() = 0;

  // Aliases.
  virtual std::vector<AliasPair> AliasPairs() const = 0;
  // Replaces the table, rebuilds the bitset and switches the feature on.
  virtual void SetAliases(std::vector<AliasPair> pairs) = 0;

  // Called once a load has succeeded.
  virtual void FinishLoad() {}

  // The load/save timing nodes (zem::g_databaseTimingNodes) while timing is
  // on; null when off or not kept.
  virtual TimingTable* Timing() { return nullptr; }
};

// Times one step into the database's load/save nodes while its timing is on
// (from startNs when given, else from now).
class IndexFileStep {
 public:
  IndexFileStep(IndexTables& db, int32_t node, int64_t startNs = -1)
      : table_(db.Timing()), node_(node), start_(table_ ? (startNs >= 0 ? startNs : PerformanceStampNs()) : 0) {}
  ~IndexFileStep() {
    if (table_) AddTiming(*table_, node_, PerformanceStampNs() - start_);
  }
  IndexFileStep(const IndexFileStep&) = delete;
  IndexFileStep& operator=(const IndexFileStep&) = delete;

 private:
  TimingTable* table_;
  int32_t node_;
  int64_t start_;
};

// What the procedures take from their surroundings.
struct IndexFileEnv {
  IndexFileSystem* fs = nullptr;          // null: the Windows file system
  Text machineGuid;                       // empty: ReadMachineGuid()
  std::function<double()> now;            // OLE date; null: CurrentLocalOleDate
  // The engine's write lock and state (save only); null: not used.
  std::function<bool()> lockWrite;
  std::function<void()> unlockWrite;
  std::function<void(int)> setEngineState;
  bool showErrorBoxes = true;             // codes 1-5 and 7 are shown to the user
  // The save flushes what it wrote on a thread of its own after each this
  // many bytes, while it writes on (0: only the last flush).
  size_t flushEveryBytes = size_t{16} << 20;
};

// ---- Save ----
// 1 saved; 0 failed, with *lastError = 33.
int SaveToFile(IndexTables& db, const Text& path, const IndexFileEnv& env, int* lastError);
// Sections 1 to 4 into a freshly created file left open in `file`.
int WriteMainSections(IndexTables& db, const Text& path, bool forced, const IndexFileEnv& env,
                      std::unique_ptr<IndexWriteFile>& file);
// Sections 5 to 11 appended to `buffer`; false when a writer fails.
bool WriteTailSections(IndexTables& db, WriteBuffer& buffer);

// ---- Load ----
// Code 0..7; `errorText` (optional) receives the text of the code.
int LoadFromFile(IndexTables& db, const Text& path, const IndexFileEnv& env, Text* errorText = nullptr);
// The same on bytes already in memory (the mapped view), without the box.
int LoadFromBytes(IndexTables& db, const uint8_t* data, size_t size, const IndexFileEnv& env, Text& errorText);
// Sections 1 to 4: code 0, 2, 3, 4 or 5; cursor = offset past section 4.
int ParseMainSections(IndexTables& db, const uint8_t* data, size_t size, size_t& cursor, const Text& machineGuid,
                      Text& errorText);

// Section readers: bytes of the section (or -1 when it cannot be sized, or
// minus the bytes to skip when sections 8 to 10 were sized but rejected).
int64_t LoadNameSections(IndexTables& db, const uint8_t* data, size_t len);
// The frame of the two names sections: the name blob's length (its own 8
// header bytes included) and the slot count, checked against the bytes left
// and the counts section's tag and count. False when they do not fit.
bool NameSectionsFrame(const uint8_t* data, size_t len, int64_t* blobLength, int64_t* slots);
// The same through AppendNameSlot one name at a time, whatever the tables
// offer (the path of tables without a bulk load; kept for comparison).
int64_t LoadNameSectionsOneByOne(IndexTables& db, const uint8_t* data, size_t len);
// Each slot's holders among the live rows into refs (made for the slot
// count); false when a live row names no stored name.
bool CountRowNames(const IndexTables& db, std::unique_ptr<uint32_t[]>& refs);
// Each stored name's count set to its slot's refs (24 bits) where it differs.
void SetNameRefCounts(IndexTables& db, const uint32_t* refs);
int64_t LoadDefaultOrder(IndexTables& db, const uint8_t* data, size_t len);
int64_t LoadDirectoryList(IndexTables& db, const uint8_t* data, size_t len);
int64_t LoadChainIndex(IndexTables& db, const uint8_t* data, size_t len);
int64_t LoadIndexSections(IndexTables& db, const uint8_t* data, size_t len);
int64_t LoadAliasTable(IndexTables& db, const uint8_t* data, size_t len);

// The texts of the load codes.
Text OpenFailedText(const Text& path);
Text VersionMismatchText(double stored);
Text OtherMachineText();
Text FileTooShortText(int64_t size);
Text AliasTableDamagedText();
Text CoreFieldsTooNarrowText();

// Natural order of two NUL-terminated UTF-8 names (digit runs by value).
int NaturalCompareNames(const uint8_t* a, const uint8_t* b);
// Engine-style "%.15G" of a double, two-digit exponent.
Text FormatDouble15G(double v);

}  // namespace zem::dbfile

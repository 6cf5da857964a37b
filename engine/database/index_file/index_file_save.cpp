// The index file's save. The file is cut into pieces in file order (the
// front sections, rows a chunk at a time, names, counts, lists, chains);
// tasks on the engine's workers make the pieces, each into one of a few
// buffers used in turn, while one stage writes them in order, and a thread
// of its own flushes what was written so far, so the disk works while the
// later pieces are made. Lists the table holds as they are stored go out
// from the table's own memory. The bytes are those of WriteMainSections and
// WriteTailSections together.
#include "engine/database/index_file/index_file_save.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/foundation/time/timers.h"

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_pipeline.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace zem::dbfile {

// One walk with two uses: Plan passes a null out to measure a chunk, Make passes a buffer to write
// the same number of bytes. prev must be the last name before from, even when it lies in an
// earlier chunk, since the loader carries its prefix chain across chunk borders. With prevLen 0
// prev is not read.
size_t EncodeNameRange(const IndexTables& db, int32_t from, int32_t to, const uint8_t* prev, int32_t prevLen,
                       uint8_t* out) {
  size_t bytes = 0;
  for (int32_t slot = from; slot < to; ++slot) {
    NameRecord r;
    // An empty slot is two zero bytes, the top bit clear, and leaves prev alone: the next name
    // shares its prefix with the last real name, as the loader rebuilds it.
    if (!db.NameAt(slot, r) || !r.bytes) {
      if (out) std::memset(out + bytes, 0, 2);
      bytes += 2;
      continue;
    }
    const int32_t len = std::min(r.length, kMaxNameBytes);
    int32_t p = 0;
    // The shared length is stored in one byte, hence 255. After "report10.txt" the name
    // "report1.txt" shares 7 bytes and has 4 left: head 0x8004, prefix 7, then ".txt", 7 bytes in
    // all.
    const int32_t cap = std::min({prevLen, len, 255});
    while (p < cap && prev[p] == r.bytes[p]) ++p;
    if (out) {
      const uint16_t head = static_cast<uint16_t>(0x8000 | (len - p));
      uint8_t* o = out + bytes;
      std::memcpy(o, &head, 2);
      o[2] = static_cast<uint8_t>(p);
      std::memcpy(o + 3, r.bytes + p, static_cast<size_t>(len - p));
    }
    bytes += 3 + static_cast<size_t>(len - p);
    prev = r.bytes;
    prevLen = len;
  }
  return bytes;
}

// Three bytes per slot, lowest first, so chunks can be encoded apart: a count of 70000 (0x011170)
// becomes 70 11 01 in hex. Empty slots store 0, and only the low 24 bits are kept.
void EncodeRefCounts(const IndexTables& db, int32_t from, int32_t to, uint8_t* out) {
  for (int32_t slot = from; slot < to; ++slot, out += 3) {
    NameRecord r;
    const uint32_t c = db.NameAt(slot, r) && r.bytes ? r.refCount & 0xFFFFFF : 0;
    out[0] = static_cast<uint8_t>(c);
    out[1] = static_cast<uint8_t>(c >> 8);
    out[2] = static_cast<uint8_t>(c >> 16);
  }
}

namespace {

const DatabaseTimingNodes& Nodes() { return g_databaseTimingNodes; }

const wchar_t kMetaSaveTime[] = L"保存时间";
const wchar_t kMetaMachine[] = L"硬件码";

using Step = IndexFileStep;

inline int32_t I32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }

// Flushes the file on a thread of its own when asked, while the writes go
// on; requests made during a flush are answered by one more flush.
class BackgroundFlush {
 public:
  explicit BackgroundFlush(IndexWriteFile& file) : file_(file) {}
  ~BackgroundFlush() { Stop(); }
  void Request() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The thread starts with the first request, so a save that never reaches the flush threshold
      // makes none.
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
      wanted_ = true;
    }
    wake_.notify_one();
  }
  // Waits for a flush under way; one only requested is left to the caller's
  // last flush.
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    // Run and the destructor both end up here; the second call finds the thread no longer
    // joinable.
    if (thread_.joinable()) thread_.join();
  }
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  int64_t Flushes() const { return flushes_; }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return wanted_ || stop_; });
      if (stop_) return;
      // Cleared before the mutex is let go: a request that comes in during the flush sets it
      // again, and the next wait returns at once.
      wanted_ = false;
      // The writing stage goes on calling Write during this flush, so the file must bear both from
      // two threads. Holding the mutex here would block Request for the whole flush.
      lock.unlock();
      const bool ok = file_.Flush();
      lock.lock();
      ++flushes_;
      if (!ok) {
        // The thread ends but stays joinable, so Request starts no other; SaveWriter::Write sees
        // the failure and gives up the save.
        failed_.store(true, std::memory_order_release);
        return;
      }
    }
  }

  IndexWriteFile& file_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool wanted_ = false, stop_ = false;
  std::atomic<bool> failed_{false};
  int64_t flushes_ = 0;
  std::thread thread_;
};

// The file order comes from the order in which Plan queues the pieces, not from these values.
enum class Kind : uint8_t {
  kFront,     // sections 1 to 3 and the row count
  kRows,      // a chunk of rows
  kNames,     // a chunk of name slots (the first with the section's length and count)
  kCounts,    // a chunk of reference counts (the first with the tag and count)
  kOrder,     // section 7
  kDirList,   // section 8
  kChainHead, // section 9 up to the page counts
  kChainIds,  // pages [index, end) of the chain entries
  kSiblings,  // next siblings [index, end) (the first with their count)
  kRoots,     // section 10
  kAliases,   // section 11
};

// What index and end mean depends on the kind: a chunk number for rows and names (end unused), a
// slot range for counts, a page range for chain entries, a position range for siblings.
struct Piece {
  Kind kind;
  int32_t index = 0, end = 0;
};

// Sections whose checks read the bits of the saved rows: made by the writing
// stage, after every row piece has set its bits.
bool MadeWhenWritten(Kind k) {
  return k == Kind::kOrder || k == Kind::kDirList || k == Kind::kRoots || k == Kind::kAliases;
}

// Ids of `ids` that pass `keep`, the span itself when all do; `scratch` holds
// a filtered copy.
template <class Keep>
std::span<const int32_t> KeptIds(std::span<const int32_t> ids, Keep&& keep, std::vector<int32_t>& scratch) {
  size_t i = 0;
  while (i < ids.size() && keep(ids[i])) ++i;
  // Nothing was dropped, so the caller can write from the list's own memory without a copy.
  if (i == ids.size()) return ids;
  scratch.assign(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(i));
  // Resumes past the id that just failed. For 5, 7, 9 with 7 refused, i stops at 1, scratch takes
  // 5, and the loop goes on at 9 to give 5, 9.
  for (++i; i < ids.size(); ++i)
    if (keep(ids[i])) scratch.push_back(ids[i]);
  return scratch;
}

// Serves one save: Run plans the pieces, then makes and writes them. Table, file and meta bytes
// are held by reference, so they must outlive the writer, and the table must stay unchanged until
// Run returns.
class SaveWriter {
 public:
  SaveWriter(IndexTables& db, IndexWriteFile& file, const ByteBuffer& meta, size_t flushEvery)
      : db_(db), file_(file), meta_(meta), flushEvery_(flushEvery), flush_(file) {}

  bool Run();
  int64_t BytesWritten() const { return written_; }

 private:
  // Bytes to be written from where they lie, such as a long id list. They must stay valid until
  // the writing stage has passed them to Write.
  struct Out {
    const uint8_t* direct = nullptr;  // written after the buffer
    size_t directBytes = 0;
  };
  bool Plan();
  bool Make(const Piece& p, WriteBuffer& b, Out& out);
  bool MakeLate(const Piece& p, WriteBuffer& b, Out& out);
  bool Write(const uint8_t* data, size_t size);
  // Reads the bits filled through CodeChunk: id 130 is bit 2 of word 2. Ids out of range count as
  // not saved.
  bool Saved(int32_t id) const {
    return id >= 0 && id < rows_.RowCount() && (live_[static_cast<size_t>(id) >> 6] >> (id & 63) & 1);
  }
  bool SavedFolder(int32_t id) const {
    return id >= 0 && id < rows_.RowCount() && (folders_[static_cast<size_t>(id) >> 6] >> (id & 63) & 1);
  }
  int32_t NodeOf(Kind k) const;

  IndexTables& db_;
  IndexWriteFile& file_;
  const ByteBuffer& meta_;
  size_t flushEvery_;
  BackgroundFlush flush_;
  FieldTable fields_;
  RowChunkCoder rows_;
  std::vector<uint64_t> live_, folders_;
  int32_t nameSlots_ = 0;
  std::vector<size_t> nameBytes_;   // per name chunk
  std::vector<int32_t> namePrev_;   // per name chunk: the last name slot before it, -1 for none
  size_t nameSectionBytes_ = 0;
  ChainIndexView chains_;
  std::vector<Piece> pieces_;
  std::vector<int32_t> scratch_;    // filtered lists (written at once)
  int64_t written_ = 0, sinceFlush_ = 0;
};

// The timing node that making a piece is charged to; -1 leaves it untimed. The folder list,
// chains, siblings and roots share the default one.
int32_t SaveWriter::NodeOf(Kind k) const {
  switch (k) {
    case Kind::kFront:
    case Kind::kRows: return Nodes().saveWriteRows;
    case Kind::kNames:
    case Kind::kCounts: return Nodes().saveNameBlob;
    case Kind::kOrder: return Nodes().saveDefaultOrder;
    case Kind::kAliases: return -1;
    default: return Nodes().saveFileRefIndex;
  }
}

bool SaveWriter::Write(const uint8_t* data, size_t size) {
  if (size == 0) return true;
  if (!file_.Write(data, size)) return false;
  written_ += static_cast<int64_t>(size);
  sinceFlush_ += static_cast<int64_t>(size);
  // Counts the bytes since the last request; the flush runs in the background while writing
  // continues. A threshold of 0 turns this off and leaves the one flush in SaveToFile.
  if (flushEvery_ > 0 && static_cast<size_t>(sinceFlush_) >= flushEvery_) {
    sinceFlush_ = 0;
    flush_.Request();
  }
  // A failed background flush surfaces at a later write, which ends the save early.
  return !flush_.Failed();
}

// The pieces, and what they need found first: each row chunk's delta bases
// and each name chunk's bytes (section 5 starts with its length).
bool SaveWriter::Plan() {
  fields_ = db_.Fields();
  if (!rows_.Plan(db_, fields_, kSaveRowChunk)) return false;
  const size_t words = (static_cast<size_t>(rows_.RowCount()) + 63) / 64;
  live_.assign(words, 0);
  folders_.assign(words, 0);
  nameSlots_ = db_.NameSlotCount();
  const int32_t nameChunks = (nameSlots_ + kSaveNameChunk - 1) / kSaveNameChunk;
  nameBytes_.assign(static_cast<size_t>(nameChunks), 0);
  namePrev_.assign(static_cast<size_t>(nameChunks), -1);
  const int32_t rowChunks = rows_.ChunkCount();
  // One numbering covers both kinds of work: with 3 row chunks, task 4 is name chunk 1. A name
  // task stores only into its own elements of namePrev_ and nameBytes_, so the name tasks need no
  // lock among themselves.
  auto prepare = [&](int32_t k) {
    if (k < rowChunks) {
      rows_.FindChunkEnd(k);
      return;
    }
    const int32_t c = k - rowChunks;
    const int32_t from = c * kSaveNameChunk, to = std::min(nameSlots_, from + kSaveNameChunk);
    NameRecord prev;
    // Walks back over empty slots, through earlier chunks if need be, to the name that the chunk's
    // first entry takes its prefix from; ends at -1 when no name comes before.
    int32_t prevSlot = from - 1;
    while (prevSlot >= 0 && !(db_.NameAt(prevSlot, prev) && prev.bytes)) --prevSlot;
    const bool hasPrev = prevSlot >= 0;
    namePrev_[static_cast<size_t>(c)] = prevSlot;
    nameBytes_[static_cast<size_t>(c)] = EncodeNameRange(
        db_, from, to, hasPrev ? prev.bytes : nullptr, hasPrev ? std::min(prev.length, kMaxNameBytes) : 0, nullptr);
  };
  {
    Step step(db_, Nodes().saveNameBlob);
    const int32_t tasks = rowChunks + nameChunks;
#ifdef ZEM_DB_HAVE_TBB
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, tasks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t k = r.begin(); k != r.end(); ++k) prepare(k);
      });
    });
#else
    for (int32_t k = 0; k < tasks; ++k) prepare(k);
#endif
  }
  // Ties the row chunks together once FindChunkEnd has run for each, so it must stay after the
  // tasks and ahead of the row pieces.
  rows_.LinkChunks();
  // The section's length counts its own first 8 bytes, the length and the slot count. The loader
  // accordingly starts reading entries at 8 and refuses a file whose entries do not end exactly at
  // that length.
  nameSectionBytes_ = 8;
  for (size_t b : nameBytes_) nameSectionBytes_ += b;
  if (nameSectionBytes_ > 0x7FFFFFFF) return false;  // the section's length is an int32

  pieces_.push_back({Kind::kFront});
  for (int32_t c = 0; c < rowChunks; ++c) pieces_.push_back({Kind::kRows, c});
  // One piece even when there are no names, for it carries the section's length and count; the
  // counts and siblings below get one for the same reason.
  for (int32_t c = 0; c < std::max(nameChunks, 1); ++c) pieces_.push_back({Kind::kNames, c});
  for (int32_t from = 0; from < std::max(nameSlots_, 1); from += kSaveIdChunk)
    pieces_.push_back({Kind::kCounts, from, std::min(nameSlots_, from + kSaveIdChunk)});
  pieces_.push_back({Kind::kOrder});
  pieces_.push_back({Kind::kDirList});
  chains_ = db_.ChainIndex();
  pieces_.push_back({Kind::kChainHead});
  for (int32_t from = 0; from < chains_.pageCount;) {
    // Pages are not split between pieces, so a piece may run over by part of its last page: with
    // pages of three quarters of kSaveIdChunk ids, a piece takes two.
    int32_t to = from, ids = 0;
    while (to < chains_.pageCount && (to == from || ids < kSaveIdChunk))
      ids += static_cast<int32_t>(chains_.page(to++).size());
    pieces_.push_back({Kind::kChainIds, from, to});
    from = to;
  }
  const int32_t siblings = static_cast<int32_t>(chains_.nextSiblings.size());
  for (int32_t from = 0; from < std::max(siblings, 1); from += kSaveIdChunk)
    pieces_.push_back({Kind::kSiblings, from, std::min(siblings, from + kSaveIdChunk)});
  pieces_.push_back({Kind::kRoots});
  pieces_.push_back({Kind::kAliases});
  return true;
}

// Fills b with the piece's bytes; false ends the save. Several workers run it at once, so it may
// only read the members, apart from the live_ and folders_ bits set through CodeChunk.
bool SaveWriter::Make(const Piece& p, WriteBuffer& b, Out& out) {
  switch (p.kind) {
    case Kind::kFront: {
      const double version = kFormatVersion;
      return b.Append(&version, 8) && b.Append(meta_.data(), meta_.size()) &&
             WriteFieldTable(b, nullptr, fields_) && rows_.CodeCount(b);
    }
    case Kind::kRows:
      return rows_.CodeChunk(p.index, b, live_.data(), folders_.data());
    case Kind::kNames: {
      if (p.index == 0 &&
          !(b.AppendI32(static_cast<int32_t>(nameSectionBytes_)) && b.AppendI32(nameSlots_)))
        return false;
      // Without slots nameBytes_ has no element to read; the section is then just its length, 8,
      // and the count 0.
      if (nameSlots_ == 0) return true;
      const size_t bytes = nameBytes_[static_cast<size_t>(p.index)];
      // EncodeNameRange writes through a bare pointer, so the measured room must be there first;
      // Advance then makes the bytes part of the buffer.
      if (!b.EnsureSpare(bytes)) return false;
      const int32_t from = p.index * kSaveNameChunk, to = std::min(nameSlots_, from + kSaveNameChunk);
      NameRecord prev;
      const int32_t prevSlot = namePrev_[static_cast<size_t>(p.index)];
      const bool hasPrev = prevSlot >= 0 && db_.NameAt(prevSlot, prev) && prev.bytes;
      if (EncodeNameRange(db_, from, to, hasPrev ? prev.bytes : nullptr,
                          hasPrev ? std::min(prev.length, kMaxNameBytes) : 0, b.end()) != bytes)
        return false;  // the names changed under the save
      b.Advance(bytes);
      return true;
    }
    case Kind::kCounts: {
      if (p.index == 0) {
        const uint32_t tag = kTagNames;
        if (!b.Append(&tag, 4) || !b.AppendI32(nameSlots_)) return false;
      }
      const size_t bytes = static_cast<size_t>(p.end - p.index) * 3;
      if (!b.EnsureSpare(bytes)) return false;
      EncodeRefCounts(db_, p.index, p.end, b.end());
      b.Advance(bytes);
      return true;
    }
    case Kind::kChainHead: {
      const uint32_t tag = kTagChains;
      // The page sizes go ahead of all the ids, so the id pieces that follow can be bare runs of
      // int32 with nothing between the pages.
      if (!b.Append(&tag, 4) || !b.AppendI32(static_cast<int32_t>(chains_.dirBits.size())) ||
          !b.Append(chains_.dirBits.data(), chains_.dirBits.size()) || !b.AppendI32(chains_.pageCount) ||
          !b.EnsureSpare(static_cast<size_t>(chains_.pageCount) * 4))
        return false;
      // These appends go unchecked because EnsureSpare has already made room for all of them.
      for (int32_t i = 0; i < chains_.pageCount; ++i) b.AppendI32(static_cast<int32_t>(chains_.page(i).size()));
      return true;
    }
    case Kind::kChainIds:
      for (int32_t i = p.index; i < p.end; ++i) {
        const std::span<const int32_t> page = chains_.page(i);
        if (!b.Append(page.data(), page.size() * 4)) return false;
      }
      return true;
    case Kind::kSiblings: {
      if (p.index == 0 && !b.AppendI32(static_cast<int32_t>(chains_.nextSiblings.size()))) return false;
      const size_t n = static_cast<size_t>(p.end - p.index);
      if (!b.EnsureSpare(n * 4)) return false;
      // Marks below -1 (ids in no chain) are stored as none.
      uint8_t* o = b.end();
      const int32_t* from = chains_.nextSiblings.data() + p.index;
      for (size_t i = 0; i < n; ++i) {
        const int32_t v = std::max(from[i], -1);
        std::memcpy(o + 4 * i, &v, 4);
      }
      b.Advance(n * 4);
      return true;
    }
    default:
      return true;  // made when written
  }
}

// Runs in the serial writing stage, where a piece's bytes are written before the next piece is
// made. That lets these pieces share scratch_, and it means the live_ and folders_ bits are
// complete by now.
bool SaveWriter::MakeLate(const Piece& p, WriteBuffer& b, Out& out) {
  // Puts the count in the buffer and leaves the ids to be written from their own memory right
  // behind it, so it has to come last in a section.
  auto ids = [&](std::span<const int32_t> kept) {
    if (!b.AppendI32(static_cast<int32_t>(kept.size()))) return false;
    out.direct = reinterpret_cast<const uint8_t*>(kept.data());
    out.directBytes = kept.size() * 4;
    return true;
  };
  switch (p.kind) {
    case Kind::kOrder: {
      const DefaultOrderState order = db_.DefaultOrder();
      // A lone 0 byte makes LoadDefaultOrder build the order itself.
      if (!order.built || !db_.DefaultOrderSaving()) return b.AppendU8(0);
      // The header is 1 + 4 + 1 + 4 = 10 bytes, so an order of 3 ids takes 22, the size
      // LoadDefaultOrder returns for it.
      return b.AppendU8(1) && b.AppendI32(order.field) && b.AppendU8(order.ascending ? 1 : 0) &&
             ids(KeptIds(order.ids, [&](int32_t id) { return Saved(id); }, scratch_));
    }
    case Kind::kDirList: {
      const uint32_t tag = kTagDirList;
      // LoadDirectoryList refuses a list that names a dead row or a row that is no folder, so such
      // ids are left out here.
      return b.Append(&tag, 4) && ids(KeptIds(db_.DirectoryList(), [&](int32_t id) { return SavedFolder(id); },
                                              scratch_));
    }
    case Kind::kRoots: {
      const uint32_t tag = kTagRoots;
      // Stays -1 when the table has no parent field; each saved row of the list is then kept.
      int parentOffset = -1;
      for (const FieldDesc& f : fields_)
        if (f.name == kFieldParent) parentOffset = f.offset;
      const int32_t stride = db_.RowStride();
      return b.Append(&tag, 4) && ids(KeptIds(db_.RootList(), [&](int32_t id) {
               if (!Saved(id)) return false;
               if (parentOffset < 0) return true;
               // Saved is tested first, so the page read here is that of a row already coded. A
               // listed row whose parent is not -1 is no root and is dropped.
               const uint8_t* page = db_.RowPage(id >> kRowPageShift);
               return I32(page + static_cast<size_t>(id & (kRowsPerPage - 1)) * stride + parentOffset) == -1;
             }, scratch_));
    }
    case Kind::kAliases: {
      // This list ends with the call, so the pairs are copied into the buffer instead of being
      // handed on through out. They go as they lie in memory, which makes the layout of AliasPair
      // part of the file format.
      std::vector<AliasPair> aliases = db_.AliasPairs();
      std::erase_if(aliases, [&](const AliasPair& a) { return !Saved(a.id); });
      const uint32_t tag = kTagAliases;
      return b.Append(&tag, 4) && b.AppendI32(static_cast<int32_t>(aliases.size())) &&
             b.Append(aliases.data(), aliases.size() * sizeof(AliasPair));
    }
    default:
      return true;
  }
}

// Sends the pieces through three stages: number them, make them on the workers, write them in
// order. True means that each piece was written and no background flush failed; setting the file's
// end and the last flush are left to SaveToFile.
bool SaveWriter::Run() {
  if (!Plan()) return false;
  const int32_t count = static_cast<int32_t>(pieces_.size());
  TimingTable* timing = db_.Timing();
  auto timed = [&](Kind k, auto&& body) {
    const int64_t start = timing ? PerformanceStampNs() : 0;
    const bool ok = body();
    if (timing && NodeOf(k) >= 0) AddTiming(*timing, NodeOf(k), PerformanceStampNs() - start);
    return ok;
  };
  // Piece i uses entry i % kSavePiecesInFlight, the same one as piece i + kSavePiecesInFlight. The
  // pipeline's token limit must not exceed this size, or a buffer could be refilled before it is
  // written.
  std::vector<WriteBuffer> ring(kSavePiecesInFlight);
  std::vector<Out> outs(kSavePiecesInFlight);
  std::atomic<bool> failed{false};
  auto make = [&](int32_t i) {
    const Piece& p = pieces_[static_cast<size_t>(i)];
    WriteBuffer& b = ring[static_cast<size_t>(i % kSavePiecesInFlight)];
    b.clear();
    // Reset along with the buffer, or the direct bytes of the entry's previous piece could be
    // written a second time.
    outs[static_cast<size_t>(i % kSavePiecesInFlight)] = Out{};
    if (!MadeWhenWritten(p.kind) &&
        !timed(p.kind, [&] { return Make(p, b, outs[static_cast<size_t>(i % kSavePiecesInFlight)]); }))
      failed.store(true, std::memory_order_relaxed);
  };
  auto write = [&](int32_t i) {
    // After a failure nothing more is written, since a gap would shift everything behind it.
    if (failed.load(std::memory_order_relaxed)) return;
    const Piece& p = pieces_[static_cast<size_t>(i)];
    WriteBuffer& b = ring[static_cast<size_t>(i % kSavePiecesInFlight)];
    Out& out = outs[static_cast<size_t>(i % kSavePiecesInFlight)];
    const bool ok = (!MadeWhenWritten(p.kind) || timed(p.kind, [&] { return MakeLate(p, b, out); })) &&
                    Write(b.data(), b.size()) && Write(out.direct, out.directBytes);
    if (!ok) failed.store(true, std::memory_order_relaxed);
  };
#ifdef ZEM_DB_HAVE_TBB
  zem::EngineArena().execute([&] {
    // A plain int is enough: the first filter is serial, so one thread at a time counts it up.
    int32_t next = 0;
    tbb::parallel_pipeline(
        kSavePiecesInFlight,
        tbb::make_filter<void, int32_t>(tbb::filter_mode::serial_in_order,
                                        [&](tbb::flow_control& fc) -> int32_t {
                                          if (next >= count || failed.load(std::memory_order_relaxed)) {
                                            fc.stop();
                                            return 0;
                                          }
                                          return next++;
                                        }) &
            tbb::make_filter<int32_t, int32_t>(tbb::filter_mode::parallel,
                                               [&](int32_t i) {
                                                 // The piece's buffer is free: the piece that used it
                                                 // before has left the last stage.
                                                 make(i);
                                                 return i;
                                               }) &
            tbb::make_filter<int32_t, void>(tbb::filter_mode::serial_in_order, write));
  });
#else
  for (int32_t i = 0; i < count && !failed.load(); ++i) {
    make(i);
    write(i);
  }
#endif
  // Joins the flush thread before Failed is read, so a flush still under way counts, and the
  // caller then has the file to itself.
  flush_.Stop();
  return !failed.load() && !flush_.Failed();
}

}  // namespace

// Returns 1 when the file was replaced and 0 otherwise; lastError is written only on failure. The
// old file is untouched until MoveReplace, so a save that fails earlier leaves it as it was.
int SaveToFile(IndexTables& db, const Text& path, const IndexFileEnv& env, int* lastError) {
  ZEM_FUNCTION_TAG(L"{BC1C55A4-DC05-4C5F-89AC-A706F694DB71}");
  Step total(db, Nodes().saveTotal);
  IndexFileSystem& fs = env.fs ? *env.fs : WindowsIndexFileSystem();
  // An empty path stands for the one the table remembers; with neither, the save fails before it
  // takes the write lock.
  const Text p = path.empty() ? db.RememberedPath() : path;
  auto fail = [&] {
    if (lastError) *lastError = kSaveFailedError;
    return 0;
  };
  if (p.empty()) return fail();
  {
    Step step(db, Nodes().saveWaitWriteLock);
    // Nothing has been changed yet, so returning here needs no undoing. Once the lock is held,
    // failures run on through ok to the end, where the engine state is put back and the lock
    // released.
    if (env.lockWrite && !env.lockWrite()) return fail();
  }
  if (env.setEngineState) env.setEngineState(2);
  {
    Step step(db, Nodes().saveFieldTableMirror);
    {
      std::lock_guard<MetaLock> lock(db.Meta().Mutex());
      db.Meta().SetDouble(kMetaSaveTime, env.now ? env.now() : CurrentLocalOleDate());
    }
    db.StoreExcludedDirs();
  }
  db.ApplyDefaultOrderRemovals();
  {
    Step step(db, Nodes().saveTidyNames);
    // The loader refuses names that are not in descending natural order, and rows refer to names
    // by slot, so the renumbering must be finished before the writer reads either.
    db.RenumberNamesSorted();
  }

  // A fresh temporary file, replacing the file only once it is written
  // whole and flushed.
  const Text tmp = p + L".tmp";
  std::unique_ptr<IndexWriteFile> file;
  bool ok = fs.CreateParentFolders(tmp);
  if (ok) {
    std::lock_guard<MetaLock> lock(db.Meta().Mutex());
    ok = db.Meta().SetText(kMetaMachine, env.machineGuid.empty() ? ReadMachineGuid() : env.machineGuid);
  }
  if (ok) {
    file = fs.CreateFresh(tmp);
    ok = file != nullptr;
  }
  if (ok) {
    ByteBuffer meta;
    {
      // Takes a copy under the lock, after the save time and machine text are set; the writer uses
      // only these bytes, so later meta edits do not reach the file.
      std::lock_guard<MetaLock> lock(db.Meta().Mutex());
      meta = db.Meta().ToBinary();
    }
    SaveWriter writer(db, *file, meta, env.flushEveryBytes);
    ok = writer.Run();
    Step step(db, Nodes().saveFlush);
    // Run has stopped the flush thread, so this flush covers whatever that thread had not reached.
    // The move over the old file depends on its success.
    ok = ok && file->SetEndHere() && file->Flush();
  }
  // Closed whatever the outcome, ahead of the move or the delete of the same path.
  if (file) file->Close();
  ok = ok && fs.MoveReplace(tmp, p);
  if (!ok) fs.DeleteFile(tmp);
  // Saved: the table equals the file; not saved: it still differs.
  db.SetModified(!ok);
  if (env.setEngineState) env.setEngineState(0);
  if (env.unlockWrite) env.unlockWrite();
  if (!ok) return fail();
  return 1;
}

}  // namespace zem::dbfile

// The reader: geometry, record 0 and its $DATA runs (also the pieces kept in
// extension records), the bitmap and its free gaps, the chunk plan and the
// pipeline. A record that straddles two data runs is read on its own, in its
// place, so no record is lost to the table's fragmentation.
#include "engine/indexing/mft/mft_reader.h"

#include <algorithm>
#include <malloc.h>
#include <cstring>
#include <memory>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/engine_arena.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {
namespace {

constexpr uint64_t kMiB = 1 << 20;
constexpr uint64_t kDefaultBudget = 8 * kMiB;
// Above this many records (a bitmap of 64 MiB) the bitmap is not read.
constexpr uint64_t kMaxBitmapRecords = uint64_t(512) << 20;
// Chunks of fewer records are parsed on the reading thread.
constexpr uint64_t kParallelRecords = 512;
constexpr size_t kParseGrain = 128;

// What a worker left for FinishPending: nothing to hand over, a finished record, or one that must
// be parsed again with the source.
enum ParseState : uint8_t { kSkipped = 0, kParsed = 1, kParseWithSource = 2 };

// How far ahead the serial parse fetches a record's header, attributes and
// the ends of its sectors (the fix-up's places).
constexpr uint64_t kPrefetchRecords = 4;
// Only a cache hint: it changes no data and does not fault on a bad address.
inline void Prefetch(const uint8_t* p) { asm volatile("prefetcht0 %0" : : "m"(*p)); }
inline void PrefetchRecord(const uint8_t* r, uint32_t size) {
  for (uint32_t at = 0; at < 512 && at < size; at += 64) Prefetch(r + at);
  // Starts at 1024 because the tail at 510 lies in a cache line the first loop has already
  // fetched.
  for (uint32_t end = 1024; end <= size; end += 512) Prefetch(r + end - 2);
}

// A half-open range of free records that need not be read. Both ends are multiples of the record
// size, and gaps_ holds the ranges in rising order without overlap, which PlanChunks relies on.
struct Gap {
  uint64_t start, end;  // stream bytes
};

enum class ChunkKind : uint8_t { kRead, kSparse, kStraddle };

struct Chunk {
  uint64_t streamOffset = 0;
  // Meaningful for kRead only; a straddling record has its place looked up through the runs
  // instead.
  uint64_t diskOffset = 0;
  uint32_t length = 0;
  ChunkKind kind = ChunkKind::kRead;
};

// Memory from _aligned_malloc must go back through _aligned_free, so the default deleter of
// unique_ptr will not do.
struct AlignedFreeMs {
  void operator()(uint8_t* p) const { _aligned_free(p); }
};

// One pass over one table. Run reads the geometry and record 0, builds the byte runs, finds free
// gaps, plans chunks in stream order and passes them through RunChunks to Deliver, which calls the
// sink on the calling thread in rising record order. Workers only parse and prepare. An object
// serves a single Run, because clusters_ is appended to and stopped_ is never reset.
class Reader {
 public:
  Reader(MftSource& source, MftRecordSink& sink, const MftReadOptions& options)
      : source_(source), sink_(sink), options_(options) {
    volume_.source = &source;
  }
  bool Run();

 private:
  bool ReadBoot();
  bool ReadRecordByNumber(uint64_t number, std::vector<uint8_t>& bytes);
  bool ReadRecordZero();
  bool LoadBitmapAttribute(const AttributeView& a, uint64_t wanted, std::vector<uint8_t>& out);
  bool ReadBitmap(std::vector<uint8_t>& bitmap);
  void FindGaps();
  void PlanChunks(uint32_t chunkSize);
  bool RunChunks(uint32_t chunkSize);
  bool Deliver(uint8_t* bytes, uint64_t streamOffset, uint64_t length);
  // A parsed chunk: its records, parsed (and prepared for the sink) on the
  // workers without the source while the sink takes the chunk before it.
  struct Batch {
    std::vector<MftRecordInfo> records;
    std::vector<uint8_t> states;
    // Points into a buffer owned by RunChunks, which must stay untouched until the batch is handed
    // over.
    uint8_t* bytes = nullptr;
    uint64_t first = 0, count = 0;
    tbb::task_group group;
  };
  // Starts the chunk's parse on the workers, then hands the batch before it
  // to the sink; the chunk's buffer stays in use until its batch is handed.
  void StartBatch(uint8_t* bytes, uint64_t first, uint64_t count);
  // Waits for the pending batch's parse and hands its records to the sink
  // in order; records that need reads beyond themselves are parsed again
  // here with the source. After a stop only the wait.
  void FinishPending();

  // Source and sink are borrowed and must outlive the reader.
  MftSource& source_;
  MftRecordSink& sink_;
  MftReadOptions options_;
  MftVolume volume_;
  std::vector<uint8_t> record0_;
  std::vector<ClusterRun> clusters_;
  uint64_t tableSize_ = 0;
  std::vector<Gap> gaps_;
  std::vector<Chunk> chunks_;
  // Reused for each record parsed on the calling thread, so a record passed from here is
  // overwritten by the next one.
  MftRecordInfo info_;
  MftVolume detached_;  // the volume without a source, shared by the parsing workers
  // Two are enough: one is being parsed while the other is handed to the sink, and StartBatch
  // alternates between them.
  Batch batches_[2];
  int32_t pendingBatch_ = -1;  // the batch parsed or being parsed, not yet handed
  int32_t nextBatch_ = 0;
  bool stopped_ = false;
};

bool Reader::ReadBoot() {
  uint8_t boot[512];
  if (!source_.ReadAt(MftHandle::kMetadata, 0, boot, sizeof boot)) return false;
  return ParseBootSector(boot, sizeof boot, &volume_.boot);
}

// Computes the position as if the table were contiguous from its start cluster. That lets it work
// before the runs are known, but the number must lie in the table's first run. The record comes
// back with its fix-up applied.
bool Reader::ReadRecordByNumber(uint64_t number, std::vector<uint8_t>& bytes) {
  const BootValues& b = volume_.boot;
  uint64_t base, offset;
  if (__builtin_mul_overflow(b.mftStartCluster, b.clusterSize, &base) ||
      __builtin_mul_overflow(number, uint64_t(b.recordSize), &offset) ||
      __builtin_add_overflow(base, offset, &offset))
    return false;
  bytes.resize(b.recordSize);
  if (!source_.ReadAt(MftHandle::kMetadata, offset, bytes.data(), b.recordSize)) return false;
  return ApplyFixup(bytes.data(), b.recordSize, kFixupStride);
}

// Fills clusters_ and tableSize_ from the first $DATA attribute. The size comes from record 0
// alone; pieces in extension records only add runs.
bool Reader::ReadRecordZero() {
  const uint32_t size = volume_.boot.recordSize;
  if (!ReadRecordByNumber(0, record0_) || size < kMinRecordBytes || std::memcmp(record0_.data(), "FILE", 4) != 0 ||
      Le16(record0_.data() + 0x14) >= size)
    return false;
  bool found = false, ok = true, resident = false;
  const uint8_t* listValue = nullptr;
  uint32_t listLength = 0;
  ForEachAttribute(record0_.data(), size, [&](const AttributeView& a) {
    if (a.type == kAttrAttributeList && !listValue && !a.nonResident()) a.ResidentValue(&listValue, &listLength);
    if (a.type != kAttrData || found) return true;
    found = true;
    if (!a.nonResident()) {
      const uint8_t* v;
      uint32_t n;
      if (!a.ResidentValue(&v, &n)) ok = false;
      tableSize_ = n;
      resident = true;
    } else if (a.length < 0x40 || !DecodeAttributeRuns(a, clusters_)) {
      ok = false;
    } else {
      tableSize_ = a.allocatedSize();
    }
    return true;
  });
  if (!found || !ok) return false;
  if (resident) return true;
  // $DATA pieces that record 0's attribute list places in extension records
  // (starting VCN above 0) continue the run list, in VCN order.
  if (listValue) {
    struct Piece {
      uint64_t vcn, record;
      uint16_t id;
    };
    std::vector<Piece> pieces;
    // An attribute list entry has 26 fixed bytes: type at 0, entry length at 4, name length at 6,
    // starting VCN at 8, file reference at 0x10 and attribute id at 0x18. A shorter entry length
    // ends the walk, which also rules out an endless loop on 0.
    for (uint32_t p = 0; uint64_t(p) + 26 <= listLength;) {
      const uint16_t len = Le16(listValue + p + 4);
      if (len < 26 || uint64_t(p) + len > listLength) break;
      // The top 16 bits of a file reference are a sequence number; the mask leaves the record
      // number.
      const uint64_t record = Le64(listValue + p + 0x10) & kRecordNumberMask;
      if (Le32(listValue + p) == kAttrData && listValue[p + 6] == 0 && Le64(listValue + p + 8) > 0 && record != 0)
        pieces.push_back({Le64(listValue + p + 8), record, Le16(listValue + p + 0x18)});
      p += len;
    }
    // Each piece can only be appended where the known runs end, so the pieces must be visited by
    // rising VCN.
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.vcn < b.vcn; });
    std::vector<uint8_t> ext;
    for (const Piece& piece : pieces) {
      uint64_t have = 0;
      for (const ClusterRun& c : clusters_) have += c.length;
      if (piece.vcn != have) break;  // a hole or an overlap: keep what is known
      std::vector<ByteRun> known;
      // Rebuilt for each piece, because an extension record may itself lie in clusters that the
      // piece before it has just added.
      if (!BuildByteRuns(clusters_, volume_.boot.clusterSize, known)) return false;
      ext.resize(volume_.boot.recordSize);
      if (!ReadMftStream(source_, MftHandle::kMetadata, volume_.boot, known, piece.record * volume_.boot.recordSize,
                         ext.data(), ext.size()) ||
          !ApplyFixup(ext.data(), volume_.boot.recordSize, kFixupStride) ||
          std::memcmp(ext.data(), "FILE", 4) != 0)
        break;
      bool added = false;
      ForEachAttribute(ext.data(), volume_.boot.recordSize, [&](const AttributeView& a) {
        if (a.type != kAttrData || a.id() != piece.id || !a.nonResident() || a.nameLength() != 0) return true;
        std::vector<ClusterRun> more;
        // Id and starting VCN must both match the list entry, so another $DATA attribute in the
        // same record is not appended by mistake. The runs are decoded into a separate vector,
        // which keeps a half-decoded list out of clusters_.
        if (DecodeAttributeRuns(a, more) && a.startingVcn() == piece.vcn) {
          clusters_.insert(clusters_.end(), more.begin(), more.end());
          added = true;
        }
        return false;
      });
      // Later pieces would leave a hole, so the list ends here and the runs found so far are used.
      // PlanChunks plans only what those runs cover.
      if (!added) break;
    }
  }
  return true;
}

// Loads the first wanted bytes of a bitmap, either from the record itself or through its runs. A
// bitmap shorter than that counts as a failure, so the caller never works with a partial one.
bool Reader::LoadBitmapAttribute(const AttributeView& a, uint64_t wanted, std::vector<uint8_t>& out) {
  if (!a.nonResident()) {
    const uint8_t* v;
    uint32_t n;
    if (!a.ResidentValue(&v, &n) || n < wanted) return false;
    out.assign(v, v + wanted);
    return true;
  }
  if (a.length < 0x40 || a.realSize() < wanted) return false;
  std::vector<ClusterRun> runs;
  if (!DecodeAttributeRuns(a, runs)) return false;
  const uint64_t sector = volume_.boot.SectorSize();
  // Volume reads are made in whole sectors, so the size is rounded up and trimmed again at the
  // end: 1000 wanted bytes with 512-byte sectors read 1024.
  const uint64_t rounded = (wanted + sector - 1) / sector * sector;
  out.resize(size_t(rounded));
  uint64_t done = 0;
  for (const ClusterRun& r : runs) {
    if (done >= rounded) break;
    uint64_t bytes;
    if (__builtin_mul_overflow(r.length, volume_.boot.clusterSize, &bytes)) return false;
    const uint64_t take = std::min(bytes, rounded - done);
    if (r.sparse) {
      // Sparse clusters read as zeros, which here means free records.
      std::memset(out.data() + done, 0, size_t(take));
    } else {
      uint64_t disk;
      if (r.startCluster < 0 || __builtin_mul_overflow(uint64_t(r.startCluster), volume_.boot.clusterSize, &disk))
        return false;
      for (uint64_t p = 0; p < take; p += kMiB)
        if (!source_.ReadAt(MftHandle::kMetadata, disk + p, out.data() + done + p, uint32_t(std::min(kMiB, take - p))))
          return false;
    }
    done += take;
  }
  // The runs ended before the wanted bytes were filled.
  if (done < rounded) return false;
  out.resize(size_t(wanted));
  return true;
}

// Looks in record 0 first, then in the extension records its attribute list names, then in records
// 1 to 15. Needs totalRecords and record0_ to be set.
bool Reader::ReadBitmap(std::vector<uint8_t>& bitmap) {
  // One bit per record, rounded up to whole bytes: 1001 records need 126 bytes.
  const uint64_t wanted = (volume_.totalRecords + 7) / 8;
  const uint32_t size = volume_.boot.recordSize;
  bool found = false, loaded = false;
  const uint8_t* list = nullptr;
  uint32_t listLength = 0;
  ForEachAttribute(record0_.data(), size, [&](const AttributeView& a) {
    if (a.type == kAttrAttributeList && !list && !a.nonResident()) a.ResidentValue(&list, &listLength);
    if (a.type == kAttrBitmap && !found) {
      found = true;
      loaded = LoadBitmapAttribute(a, wanted, bitmap);
    }
    return true;
  });
  // A bitmap attribute in record 0 settles the matter: if it could not be loaded, the other places
  // are not tried.
  if (found) return loaded;
  if (list) {
    std::vector<uint8_t> ext;
    for (uint32_t p = 0; uint64_t(p) + 26 <= listLength;) {
      const uint16_t len = Le16(list + p + 4);
      if (len < 26 || uint64_t(p) + len > listLength) break;
      const uint64_t record = Le64(list + p + 0x10) & kRecordNumberMask;
      const uint16_t id = Le16(list + p + 0x18);
      if (Le32(list + p) == kAttrBitmap && record != 0 && ReadRecordByNumber(record, ext)) {
        bool ok = false;
        ForEachAttribute(ext.data(), size, [&](const AttributeView& a) {
          if (a.type == kAttrBitmap && a.id() == id) {
            ok = LoadBitmapAttribute(a, wanted, bitmap);
            return false;
          }
          return true;
        });
        if (ok) return true;
      }
      p += len;
    }
  }
  std::vector<uint8_t> other;
  // The first bitmap of at least the wanted length is taken, while an unreadable record ends the
  // search. FindGaps probes the gaps that result before they are used.
  for (uint64_t n = 1; n <= 15; ++n) {
    if (!ReadRecordByNumber(n, other)) return false;
    bool ok = false;
    ForEachAttribute(other.data(), size, [&](const AttributeView& a) {
      if (a.type == kAttrBitmap && LoadBitmapAttribute(a, wanted, bitmap)) {
        ok = true;
        return false;
      }
      return true;
    });
    if (ok) return true;
  }
  return false;
}

// Gaps only save reading. Whenever the bitmap is too large, missing or contradicted by a probe,
// gaps_ is left empty and the whole table is read.
void Reader::FindGaps() {
  gaps_.clear();
  if (volume_.totalRecords > kMaxBitmapRecords) return;
  std::vector<uint8_t> bitmap;
  if (!ReadBitmap(bitmap)) return;
  const uint64_t size = volume_.boot.recordSize;
  const uint64_t bits = std::min<uint64_t>(volume_.totalRecords, uint64_t(bitmap.size()) * 8);
  // Counted in records and never below 8, so short free stretches are read along with their
  // neighbours instead of splitting a chunk.
  const uint64_t minimum = std::max<uint32_t>(options_.minimumGap, 8);
  uint64_t runStart = 0;
  bool inRun = false;
  for (uint64_t i = 0; i < bits;) {
    const uint8_t byte = bitmap[size_t(i / 8)];
    // Whole bytes of eight equal bits are handled in one step; mixed bytes and an incomplete last
    // byte go bit by bit below. Bytes FF 00 00 F0 make records 8 to 27 free: with 1024-byte
    // records and a minimum of 20 or less, that is the gap from 8192 to 28672.
    if (i % 8 == 0 && i + 8 <= bits && (byte == 0x00 || byte == 0xFF)) {
      if (byte == 0x00 && !inRun) {
        inRun = true;
        runStart = i;
      } else if (byte == 0xFF && inRun) {
        inRun = false;
        if (i - runStart >= minimum) gaps_.push_back({runStart * size, i * size});
      }
      i += 8;
      continue;
    }
    const bool used = (byte >> (i % 8)) & 1;
    if (!used && !inRun) {
      inRun = true;
      runStart = i;
    } else if (used && inRun) {
      inRun = false;
      if (i - runStart >= minimum) gaps_.push_back({runStart * size, i * size});
    }
    ++i;
  }
  // A free stretch that reaches the end of the bitmap meets no used bit to close it, so it is
  // closed here.
  if (inRun && bits - runStart >= minimum) gaps_.push_back({runStart * size, bits * size});
  // Each gap is checked at its middle record; one in use drops them all.
  std::vector<uint8_t> probe(static_cast<size_t>(size));
  for (const Gap& g : gaps_) {
    const uint64_t middle = (g.start / size + g.end / size) / 2;
    if (!ReadMftStream(source_, MftHandle::kMetadata, volume_.boot, volume_.runs, middle * size, probe.data(), size) ||
        !ApplyFixup(probe.data(), uint32_t(size), kFixupStride) || (Le16(probe.data() + 0x16) & 1)) {
      gaps_.clear();
      return;
    }
  }
}

// Splits the runs into chunks of whole records, leaving out gaps. With 1024-byte records and a
// first run of 2560 bytes, records 0 and 1 form a normal chunk, the record at 2048 becomes a
// straddle chunk, and the second run starts at 3072. Chunks come out in rising stream order, and
// the sink's record order depends on that.
void Reader::PlanChunks(uint32_t chunkSize) {
  chunks_.clear();
  const uint64_t size = volume_.boot.recordSize;
  // Bytes after the last whole record are left out.
  const uint64_t covered = volume_.totalRecords * size;
  size_t g = 0;
  for (const ByteRun& r : volume_.runs) {
    const uint64_t runEnd = r.streamOffset + r.byteLength;
    // Rounded up, because a record that began in the run before is planned there as a straddle.
    uint64_t pos = (r.streamOffset + size - 1) / size * size;
    const uint64_t end = std::min(runEnd, covered) / size * size;
    // A sparse run reads as zeros: records without "FILE", nothing to read.
    while (!r.sparse && pos < end) {
      while (g < gaps_.size() && gaps_[g].end <= pos) ++g;
      if (g < gaps_.size() && gaps_[g].start <= pos) {
        // The gap may end beyond this run; the loop then stops, and the next run skips the rest of
        // the gap.
        pos = gaps_[g].end;
        continue;
      }
      uint64_t stop = std::min<uint64_t>(end, pos + chunkSize);
      if (g < gaps_.size()) stop = std::min(stop, gaps_[g].start);
      Chunk c;
      c.streamOffset = pos;
      c.length = uint32_t(stop - pos);
      c.kind = r.sparse ? ChunkKind::kSparse : ChunkKind::kRead;
      c.diskOffset = r.sparse ? 0 : uint64_t(r.startCluster) * volume_.boot.clusterSize + (pos - r.streamOffset);
      chunks_.push_back(c);
      pos = stop;
    }
    // The record that begins in this run and ends in the next one.
    const uint64_t tail = runEnd / size * size;
    // The last test requires the record to begin in this run. Without it, a run shorter than a
    // record and lying inside one would plan that record a second time.
    if (runEnd % size != 0 && tail + size <= covered && tail >= r.streamOffset) {
      bool inGap = false;
      for (const Gap& gap : gaps_)
        if (gap.start <= tail && tail < gap.end) inGap = true;
      if (!inGap) {
        Chunk c;
        c.streamOffset = tail;
        c.length = uint32_t(size);
        c.kind = ChunkKind::kStraddle;
        chunks_.push_back(c);
      }
    }
  }
}

// Large chunks go to the workers and are handed over later; small ones are parsed here before the
// call returns. The result is false once the sink has asked for a stop.
bool Reader::Deliver(uint8_t* bytes, uint64_t streamOffset, uint64_t length) {
  const uint32_t size = volume_.boot.recordSize;
  const uint64_t first = streamOffset / size;
  if (options_.parallelParse && first < volume_.totalRecords) {
    const uint64_t count = std::min(length / size, volume_.totalRecords - first);
    if (count >= kParallelRecords) {
      StartBatch(bytes, first, count);
      return !stopped_;
    }
  }
  // The earlier batch must reach the sink before these records, or they would arrive out of order.
  FinishPending();
  for (uint64_t k = 0; !stopped_ && k * size + size <= length; ++k) {
    const uint64_t number = first + k;
    if (number >= volume_.totalRecords) return true;
    uint8_t* r = bytes + k * size;
    // The chunk was filled on another thread (or by the device): the lines
    // the fix-up and the parse read first are fetched a few records ahead.
    if ((k + kPrefetchRecords + 1) * size <= length) PrefetchRecord(r + kPrefetchRecords * size, size);
    if (!ApplyFixup(r, size, kFixupStride) || std::memcmp(r, "FILE", 4) != 0) continue;
    // Bit 0 of the flags at 0x16 marks a record in use.
    if (options_.onlyInUse && !(Le16(r + 0x16) & 1)) continue;
    if (!ParseFileRecord(volume_, r, number, info_)) continue;
    // info_ is reused, and nothing has prepared this record, so the flag is cleared before the
    // sink sees it.
    info_.isPrepared = false;
    if (!sink_.OnMftRecord(info_, uint32_t(number), uint32_t(volume_.totalRecords))) stopped_ = true;
  }
  return !stopped_;
}

void Reader::StartBatch(uint8_t* bytes, uint64_t first, uint64_t count) {
  Batch& b = batches_[nextBatch_];
  nextBatch_ ^= 1;
  const uint32_t size = volume_.boot.recordSize;
  // Grows but never shrinks, so the storage of the records is reused from chunk to chunk. Old
  // entries stay in it; the states reset below decide which ones count.
  if (b.records.size() < count) b.records.resize(size_t(count));
  b.states.assign(size_t(count), kSkipped);
  b.bytes = bytes;
  b.first = first;
  b.count = count;
  const bool prepare = sink_.PreparesRecords();
  // Started inside the engine's arena, the same one FinishPending waits in.
  zem::EngineArena().execute([&] {
    // size and prepare are captured by value because the task goes on running after this function
    // has returned. b is a member of the reader, so a reference to it stays valid.
    b.group.run([this, &b, size, prepare] {
      tbb::parallel_for(tbb::blocked_range<size_t>(0, size_t(b.count), kParseGrain),
                        [&](const tbb::blocked_range<size_t>& r) {
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                            uint8_t* record = b.bytes + k * size;
                            if (!ApplyFixup(record, size, kFixupStride) || std::memcmp(record, "FILE", 4) != 0)
                              continue;
                            if (options_.onlyInUse && !(Le16(record + 0x16) & 1)) continue;
                            MftRecordInfo& info = b.records[k];
                            // detached_ has no source, so workers cannot start reads of their own.
                            // A record that would need one comes back with needsSource set.
                            if (!ParseFileRecord(detached_, record, b.first + k, info)) continue;
                            if (info.needsSource) {
                              b.states[k] = kParseWithSource;
                              continue;
                            }
                            info.isPrepared = prepare;
                            // Called from several workers at once and in no fixed order, so a sink
                            // that prepares records must allow for that.
                            if (prepare) sink_.PrepareMftRecord(info);
                            b.states[k] = kParsed;
                          }
                        });
    });
  });
  const int32_t mine = int32_t(&b - batches_);
  // Done only after the new parse has started, so the sink takes the previous chunk while the
  // workers are busy with this one.
  if (pendingBatch_ >= 0 && pendingBatch_ != mine) FinishPending();
  pendingBatch_ = mine;
}

// Also works as a barrier: after it returns, no worker touches the batch or its buffer.
void Reader::FinishPending() {
  if (pendingBatch_ < 0) return;
  Batch& b = batches_[pendingBatch_];
  pendingBatch_ = -1;
  // Waited for even after a stop, because the workers still write to a buffer that RunChunks is
  // about to free.
  zem::EngineArena().execute([&] { b.group.wait(); });
  for (uint64_t k = 0; k < b.count && !stopped_; ++k) {
    const MftRecordInfo* info = &b.records[size_t(k)];
    if (b.states[size_t(k)] == kSkipped) continue;
    if (b.states[size_t(k)] == kParseWithSource) {
      // Fixed up already: parsed again as the serial path would.
      if (!ParseFileRecord(volume_, b.bytes + k * volume_.boot.recordSize, b.first + k, info_)) continue;
      info_.isPrepared = false;
      // From here the record comes from info_, and the batch entry is ignored.
      info = &info_;
    }
    if (!sink_.OnMftRecord(*info, uint32_t(b.first + k), uint32_t(volume_.totalRecords))) stopped_ = true;
  }
}

// Keeps a window of reads running ahead of the chunk being delivered and takes the chunks strictly
// in plan order, whatever order the reads finish in.
bool Reader::RunChunks(uint32_t chunkSize) {
  const int32_t slots = std::clamp(options_.readsInFlight, 1, 64);
  // Unbuffered reads need memory aligned to the sector size; 4096 is the lower limit.
  const size_t alignment = std::max<size_t>(4096, volume_.boot.SectorSize());
  // With parallel parsing the chunk before the current one is still being
  // handed to the sink: one buffer more than reads in flight.
  const size_t bufferCount = size_t(slots) + (options_.parallelParse ? 1 : 0);
  std::vector<std::unique_ptr<uint8_t, AlignedFreeMs>> buffers;
  for (size_t i = 0; i < bufferCount; ++i) {
    const size_t rounded = (size_t(chunkSize) + alignment - 1) / alignment * alignment;
    auto* p = static_cast<uint8_t*>(_aligned_malloc(rounded, alignment));
    if (!p) return false;
    buffers.emplace_back(p);
  }
  if (!source_.PrepareSlots(slots)) return false;
  std::vector<uint8_t> straddle(volume_.boot.recordSize);
  std::vector<uint8_t> issued(chunks_.size(), 0);   // 1 pending, 2 failed at issue
  size_t next = 0;                                  // first chunk not yet issued
  for (size_t n = 0; n < chunks_.size() && !stopped_; ++n) {
    // Chunk i uses slot i % slots and buffer i % bufferCount. With 4 slots and 5 buffers, while
    // chunk 4 is taken, chunks 5 to 7 fill buffers 0 to 2 and chunk 3 keeps buffer 3 for its
    // batch. A buffer may be issued again only once its batch has been handed over.
    for (; next < chunks_.size() && next < n + size_t(slots); ++next) {
      const Chunk& c = chunks_[next];
      if (c.kind != ChunkKind::kRead) continue;
      issued[next] =
          source_.IssueRead(int32_t(next % slots), c.diskOffset, buffers[next % bufferCount].get(), c.length) ? 1 : 2;
    }
    const Chunk& c = chunks_[n];
    uint8_t* buffer = buffers[n % bufferCount].get();
    // The record's bytes lie in two places on the disk, so it is read synchronously through the
    // runs. One record is below the parallel limit, so Deliver is done with the shared buffer when
    // it returns.
    if (c.kind == ChunkKind::kStraddle) {
      if (ReadMftStream(source_, MftHandle::kFallback, volume_.boot, volume_.runs, c.streamOffset, straddle.data(),
                        straddle.size()))
        Deliver(straddle.data(), c.streamOffset, straddle.size());
      continue;
    }
    bool ok = true;
    if (c.kind == ChunkKind::kSparse) {
      std::memset(buffer, 0, c.length);
    } else {
      uint32_t got = 0;
      // A read that was not issued, failed or came back short is repeated synchronously through
      // the fallback handle.
      ok = issued[n] == 1 && source_.CompleteRead(int32_t(n % slots), &got) && got == c.length;
      // Marks the slot as free, so the clean-up at the end does not cancel it.
      issued[n] = 0;
      if (!ok)
        ok = ReadMftStream(source_, MftHandle::kFallback, volume_.boot, volume_.runs, c.streamOffset, buffer, c.length);
    }
    if (ok) Deliver(buffer, c.streamOffset, c.length);
  }
  // The last batch has no successor to push it out, so it is handed over here while its buffer
  // still exists.
  FinishPending();
  // After a stop, reads may still be writing to the buffers; they are cancelled before those are
  // freed on return.
  for (size_t i = 0; i < chunks_.size(); ++i)
    if (issued[i] == 1) source_.CancelRead(int32_t(i % slots));
  // A stop asked for by the sink also ends in true.
  return true;
}

bool Reader::Run() {
  if (!source_.OpenHandles()) return false;
  // Declared after the handles are open, so each return below closes them.
  struct Closer {
    MftSource& s;
    ~Closer() { s.CloseHandles(); }
  } closer{source_};
  if (!ReadBoot()) return false;
  const BootValues& b = volume_.boot;
  // Unbuffered access works in whole sectors, so it is asked for only when a record is a multiple
  // of the sector size. ParseBootSector has already ruled out a zero divisor.
  if (!source_.OpenBulk(options_.allowUnbuffered && b.recordSize % b.bytesPerSector == 0)) return false;
  if (!ReadRecordZero()) return false;
  volume_.totalRecords = tableSize_ / b.recordSize;
  if (!BuildByteRuns(clusters_, b.clusterSize, volume_.runs)) return false;
  if ((!clusters_.empty() && volume_.runs.empty()) || volume_.totalRecords == 0) return false;
  // The sink receives record numbers and the total as 32-bit values.
  if (volume_.totalRecords > UINT32_MAX) return false;
  // Needs volume_.runs and totalRecords, since the probes read through the runs.
  if (options_.useBitmap) FindGaps();
  uint64_t budget =
      options_.bufferBudget == 0 ? kDefaultBudget : std::clamp<uint64_t>(options_.bufferBudget, 32 * kMiB, 512 * kMiB);
  const int32_t slots = std::clamp(options_.readsInFlight, 1, 64);
  // The budget is shared among the reads in flight: 8 MiB over 4 slots gives 2 MiB chunks, and
  // over 16 slots the lower limit of 1 MiB applies.
  uint64_t chunk = std::clamp<uint64_t>(budget / uint64_t(slots), kMiB, 32 * kMiB);
  // Whole records only, so that just a run boundary can split one.
  chunk = chunk / b.recordSize * b.recordSize;
  if (chunk == 0) chunk = b.recordSize;
  PlanChunks(uint32_t(chunk));
  // Filled before the workers start and not changed while they run, so they can share it without a
  // lock.
  detached_.boot = volume_.boot;
  detached_.totalRecords = volume_.totalRecords;
  bool result;
  {
    // Caps TBB's parallelism for the whole process while it exists, so the block ends as soon as
    // the chunks are done.
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, size_t(zem::HalfProcessorCount()));
    result = RunChunks(uint32_t(chunk));
  }
  volume_.scratch = {};
  for (Batch& b : batches_) {
    b.records = {};
    b.states = {};
  }
  return result;
}

}  // namespace

// Blocks until the table has been read or the sink stops it. The source stays the caller's.
bool ReadNtfsMft(MftSource& source, MftRecordSink& sink, const MftReadOptions& options) {
  Reader reader(source, sink, options);
  return reader.Run();
}

bool ReadNtfsMft(wchar_t letter, MftRecordSink& sink, const MftReadOptions& options) {
  auto source = OpenMftSource(letter);
  return ReadNtfsMft(*source, sink, options);
}

bool ReadNtfsMft(const zem::Text& path, MftRecordSink& sink, const MftReadOptions& options) {
  auto source = OpenMftSource(path);
  return ReadNtfsMft(*source, sink, options);
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

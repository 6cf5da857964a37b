// The index file's load, the parallel parts: the names section made in one
// go (every slot's length found first, then each chunk of names rebuilt from
// its prefixes straight into its entry on the engine's workers), the name
// references of the rows, the default order and the folder list checked a
// chunk per task. Checks and outcomes are those of the serial readers: a
// file they refuse is refused here, with the same code.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/database/rows/db_support.h"
#include "engine/database/rows/each_chunk.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_rows.h"
#include "engine/database/index_file/row_codec.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/foundation/time/timers.h"

namespace zem::dbfile {

namespace {

constexpr int32_t kNameImportChunk = 16384;

using Step = IndexFileStep;
const DatabaseTimingNodes& Nodes() { return g_databaseTimingNodes; }

inline int32_t I32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline uint32_t U32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }

constexpr int32_t kIdChunk = 32768;  // a multiple of 64: chunks own whole words of a bit set

inline int32_t ChunksOf(int64_t n) { return static_cast<int32_t>((n + kIdChunk - 1) / kIdChunk); }

// Sets the bit of each id first seen here; false when it was set already.
inline bool FirstSight(std::vector<uint64_t>& bits, int32_t id) {
  const uint64_t bit = uint64_t{1} << (id & 63);
  return !(std::atomic_ref<uint64_t>(bits[static_cast<size_t>(id) >> 6]).fetch_or(bit, std::memory_order_relaxed) & bit);
}

}  // namespace

bool CountRowNames(const IndexTables& db, std::unique_ptr<uint32_t[]>& refs) {
  const IndexRowReader rows(db);
  const int32_t slots = db.NameSlotCount();
  refs.reset(new uint32_t[static_cast<size_t>(slots)]);
  zem::db::EachChunkOnWorkers(ChunksOf(slots), [&](int32_t c) {
    const int32_t from = c * kIdChunk;
    std::fill(refs.get() + from, refs.get() + std::min(slots, from + kIdChunk), 0u);
  });
  std::atomic<bool> bad{false};
  zem::db::EachChunkOnWorkers(ChunksOf(rows.count()), [&](int32_t c) {
    const int32_t from = c * kIdChunk;
    rows.Each(from, std::min(rows.count(), from + kIdChunk), [&](int32_t, const uint8_t* row) {
      const int32_t name = I32(row);
      if (name < 0 || name >= slots || !db.HasName(name)) {
        bad.store(true, std::memory_order_relaxed);
        return;
      }
      std::atomic_ref<uint32_t>(refs[name]).fetch_add(1, std::memory_order_relaxed);
    });
  });
  return !bad.load();
}

void SetNameRefCounts(IndexTables& db, const uint32_t* refs) {
  const int32_t slots = db.NameSlotCount();
  zem::db::EachChunkOnWorkers(ChunksOf(slots), [&](int32_t c) {
    NameRecord r;
    for (int32_t slot = c * kIdChunk, end = std::min(slots, slot + kIdChunk); slot < end; ++slot)
      if (db.NameAt(slot, r) && r.bytes && r.refCount != (refs[slot] & 0xFFFFFF))
        db.SetNameRefCount(slot, refs[slot] & 0xFFFFFF);
  });
}

int64_t LoadDefaultOrder(IndexTables& db, const uint8_t* data, size_t len) {
  if (len < 1) return -1;
  if (data[0] == 0) {
    db.BuildDefaultOrder();
    return 1;
  }
  if (len < 10) return -1;
  const int32_t field = I32(data + 1);
  const bool ascending = data[5] != 0;
  const int64_t n = I32(data + 6);
  if (n < 0 || static_cast<int64_t>(len) < 10 + 4 * n) return -1;
  const IndexRowReader rows(db);
  const uint8_t* stored = data + 10;
  // The live rows as bits, a chunk of ids per task; then each stored id
  // tested and marked seen, a chunk of the order per task. An order with a
  // dead or repeated id keeps the first sight of each live id, in order: it
  // is filtered again in one pass (rare: the save writes neither).
  const size_t words = (static_cast<size_t>(rows.count()) + 63) / 64;
  std::vector<uint64_t> live(words, 0), seen(words, 0);
  zem::db::EachChunkOnWorkers(ChunksOf(rows.count()), [&](int32_t c) {
    const int32_t from = c * kIdChunk;
    rows.Each(from, std::min(rows.count(), from + kIdChunk),
              [&](int32_t id, const uint8_t*) { live[static_cast<size_t>(id) >> 6] |= uint64_t{1} << (id & 63); });
  });
  auto isLive = [&](int32_t id) { return id >= 0 && id < rows.count() && (live[static_cast<size_t>(id) >> 6] >> (id & 63) & 1); };
  std::atomic<bool> dropped{n > rows.count()};
  // Written straight into the tables' own order where they offer room.
  int32_t* room = dropped.load() ? nullptr : db.DefaultOrderRoom(static_cast<int32_t>(n));
  std::vector<int32_t> ids(room ? 0 : static_cast<size_t>(std::min<int64_t>(n, rows.count())));
  int32_t* out = room ? room : ids.data();
  if (!dropped.load()) {
    zem::db::EachChunkOnWorkers(ChunksOf(n), [&](int32_t c) {
      const int64_t from = static_cast<int64_t>(c) * kIdChunk, to = std::min(n, from + kIdChunk);
      for (int64_t i = from; i < to; ++i) {
        const int32_t id = I32(stored + 4 * i);
        if (!isLive(id) || !FirstSight(seen, id)) {
          dropped.store(true, std::memory_order_relaxed);
          return;
        }
        out[i] = id;
      }
    });
  }
  if (!dropped.load() && room) {
    db.TakeDefaultOrderRoom(field, ascending, static_cast<int32_t>(n));
  } else if (dropped.load()) {
    ids.clear();
    std::fill(seen.begin(), seen.end(), 0);
    for (int64_t i = 0; i < n; ++i) {
      const int32_t id = I32(stored + 4 * i);
      if (isLive(id) && FirstSight(seen, id)) ids.push_back(id);
    }
  }
  if (!room || dropped.load()) db.SetDefaultOrder(field, ascending, std::move(ids));
  if (dropped.load()) db.SetModified(true);
  const bool engineOrder = rows.HasRating() ? field == kSortByRating && !ascending
                                            : field == kSortByName && ascending;
  if (!engineOrder) db.BuildDefaultOrder();
  return 10 + 4 * n;
}

int64_t LoadDirectoryList(IndexTables& db, const uint8_t* data, size_t len) {
  if (len < 8 || U32(data) != kTagDirList) return -1;
  const int64_t n = I32(data + 4);
  if (n < 0 || static_cast<int64_t>(len) < 8 + 4 * n) return -1;
  const int64_t size = 8 + 4 * n;
  db.SetDirectoryList({}, true);
  const IndexRowReader rows(db);
  const uint8_t* stored = data + 8;
  // Every id a live folder, none twice, the numbers never both rising and
  // falling: each chunk checks its ids and the step from the id before it.
  std::vector<uint64_t> seen((static_cast<size_t>(rows.count()) + 63) / 64, 0);
  std::vector<int32_t> ids(static_cast<size_t>(n));
  std::atomic<bool> bad{false}, rises{false}, falls{false};
  zem::db::EachChunkOnWorkers(ChunksOf(n), [&](int32_t c) {
    const int64_t from = static_cast<int64_t>(c) * kIdChunk, to = std::min(n, from + kIdChunk);
    bool up = false, down = false;
    uint64_t last = 0;
    if (from > 0) {
      const uint8_t* row = rows.Live(I32(stored + 4 * (from - 1)));
      if (!row) return;  // that chunk fails on its own
      last = rows.Number(row);
    }
    for (int64_t i = from; i < to; ++i) {
      const int32_t id = I32(stored + 4 * i);
      const uint8_t* row = rows.Live(id);
      if (!row || rows.Type(row) != kDirectoryType || !FirstSight(seen, id)) {
        bad.store(true, std::memory_order_relaxed);
        return;
      }
      const uint64_t number = rows.Number(row);
      if (i > 0) {
        up |= number > last;
        down |= number < last;
      }
      last = number;
      ids[static_cast<size_t>(i)] = id;
    }
    if (up) rises.store(true, std::memory_order_relaxed);
    if (down) falls.store(true, std::memory_order_relaxed);
  });
  if (bad.load() || (rises.load() && falls.load())) return -size;
  const bool ascending = n == 0 || rows.Number(rows.Live(ids.back())) >= rows.Number(rows.Live(ids.front()));
  db.SetDirectoryList(std::move(ids), ascending);
  return size;
}

int64_t LoadNameSections(IndexTables& db, const uint8_t* data, size_t len) {
  int64_t L = 0, n = 0;
  if (!NameSectionsFrame(data, len, &L, &n)) return -1;
  const uint8_t* counts = data + L + 8;
  const DatabaseTimingNodes& nodes = g_databaseTimingNodes;
  TimingTable* timing = db.Timing();
  const int64_t t0 = timing ? PerformanceStampNs() : 0;
  // Pass 1, in order: every slot's length, checked as the one-by-one path
  // checks it, and where each chunk of slots starts with the last name
  // before it (the name its first entry takes its prefix from).
  const int32_t chunks = static_cast<int32_t>((n + kNameImportChunk - 1) / kNameImportChunk);
  struct ChunkStart {
    int64_t pos = 0;
    size_t seedAt = 0;
    int32_t seedLen = -1;  // -1: no name before the chunk
  };
  std::vector<ChunkStart> starts(static_cast<size_t>(chunks));
  std::vector<uint8_t> seeds;
  std::vector<uint16_t> lengths(static_cast<size_t>(n));
  std::vector<uint8_t> cur(static_cast<size_t>(kMaxNameBytes) + 1);
  int32_t curLen = -1;
  int64_t pos = 8;
  int64_t named = 0;
  for (int64_t slot = 0; slot < n; ++slot) {
    if (slot % kNameImportChunk == 0) {
      ChunkStart& c = starts[static_cast<size_t>(slot / kNameImportChunk)];
      c.pos = pos;
      c.seedAt = seeds.size();
      c.seedLen = curLen;
      if (curLen >= 0) {
        seeds.insert(seeds.end(), cur.begin(), cur.begin() + curLen);
        seeds.push_back(0);
      }
    }
    if (pos + 2 > L) return -1;
    uint16_t head;
    std::memcpy(&head, data + pos, 2);
    pos += 2;
    if (!(head & 0x8000)) {
      lengths[static_cast<size_t>(slot)] = kEmptyNameSlot;
      continue;
    }
    if (pos + 1 > L) return -1;
    const int32_t p = data[pos++];
    const int32_t s = head & 0x7FFF;
    if (p > std::max(curLen, 0) || p + s > kMaxNameBytes || pos + s > L) return -1;
    zem::db::CopyBytes(cur.data() + p, data + pos, size_t(s));
    pos += s;
    curLen = p + s;
    lengths[static_cast<size_t>(slot)] = static_cast<uint16_t>(curLen);
    ++named;
  }
  if (pos != L) return -1;  // section 6 must start where the entries end
  const int64_t t1 = timing ? PerformanceStampNs() : 0;
  if (!db.BeginNameBulkLoad(lengths)) return LoadNameSectionsOneByOne(db, data, len);
  // Pass 2, a chunk per task: each name rebuilt from its prefix straight
  // into its entry, checked against the one before it (the file holds the
  // names in descending natural order; out of order would break every
  // binary search), and given its stored count.
  std::atomic<bool> failed{false};
  zem::db::EachChunkOnWorkers(chunks, [&](int32_t c) {
    const ChunkStart& start = starts[static_cast<size_t>(c)];
    const uint8_t* prev = start.seedLen >= 0 ? seeds.data() + start.seedAt : nullptr;
    int64_t at = start.pos;
    const int64_t from = static_cast<int64_t>(c) * kNameImportChunk;
    const int64_t to = std::min(n, from + kNameImportChunk);
    for (int64_t slot = from; slot < to; ++slot) {
      uint16_t head;
      std::memcpy(&head, data + at, 2);
      at += 2;
      if (!(head & 0x8000)) continue;
      const int32_t p = data[at++];
      const int32_t s = head & 0x7FFF;
      uint8_t* out = db.NameBytesAt(static_cast<int32_t>(slot));
      zem::db::CopyBytes(out, prev, size_t(p));
      zem::db::CopyBytes(out + p, data + at, size_t(s));
      at += s;
      if (prev && NaturalCompareNames(prev, out) < 0) {
        failed.store(true, std::memory_order_relaxed);
        return;
      }
      const uint8_t* k = counts + 3 * slot;
      db.SetNameRefCount(static_cast<int32_t>(slot), k[0] | (uint32_t{k[1]} << 8) | (uint32_t{k[2]} << 16));
      prev = out;
    }
  });
  if (timing) {
    const int64_t t2 = PerformanceStampNs();
    AddTimingRuns(*timing, nodes.importPrefixChain, t1 - t0, named);
    AddTimingRuns(*timing, nodes.importAddNames, t2 - t1, named);
    AddTiming(*timing, nodes.importBlobParse, t2 - t0);
  }
  if (failed.load()) return -1;
  {
    const int64_t t3 = timing ? PerformanceStampNs() : 0;
    db.FinishNameLoad();
    if (timing) AddTiming(*timing, nodes.importSortMap, PerformanceStampNs() - t3);
  }
  return pos + 8 + 3 * n;
}

int NaturalCompareNames(const uint8_t* a, const uint8_t* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
  while (*a && *b) {
    if (digit(*a) && digit(*b)) {
      const uint8_t* ra = a;
      const uint8_t* rb = b;
      while (*ra == '0') ++ra;
      while (*rb == '0') ++rb;
      const uint8_t* ea = ra;
      const uint8_t* eb = rb;
      while (digit(*ea)) ++ea;
      while (digit(*eb)) ++eb;
      if (ea - ra != eb - rb) return ea - ra < eb - rb ? -1 : 1;
      for (; ra < ea; ++ra, ++rb)
        if (*ra != *rb) return *ra < *rb ? -1 : 1;
      if (ea - a != eb - b) return ea - a < eb - b ? -1 : 1;  // fewer leading zeros first
      a = ea;
      b = eb;
      continue;
    }
    if (*a != *b) return *a < *b ? -1 : 1;
    ++a;
    ++b;
  }
  if (*a == *b) return 0;
  return *a ? 1 : -1;
}

bool NameSectionsFrame(const uint8_t* data, size_t len, int64_t* blobLength, int64_t* slots) {
  if (len < 8) return false;
  const int64_t L = I32(data);
  const int64_t n = I32(data + 4);
  const int64_t left = static_cast<int64_t>(len);
  if (n < 0 || n > left || L < 8 || L > left || left < L + 8 + 3 * n) return false;
  if (U32(data + L) != kTagNames || I32(data + L + 4) != n) return false;
  *blobLength = L;
  *slots = n;
  return true;
}

int64_t LoadNameSectionsOneByOne(IndexTables& db, const uint8_t* data, size_t len) {
  int64_t L = 0, n = 0;
  if (!NameSectionsFrame(data, len, &L, &n)) return -1;
  const uint8_t* counts = data + L + 8;
  Step parse(db, Nodes().importBlobParse);
  db.BeginNameLoad(static_cast<int32_t>(n));
  // Names are rebuilt from their prefix chains a batch at a time into one
  // buffer, then appended, so the two steps can be timed per batch (three
  // counter reads) while each name counts one call. The previous name stays
  // at hand across batches: it is moved to the buffer's start.
  constexpr size_t kBatchBytes = 64 * 1024;
  constexpr size_t kBatchNames = 512;
  struct Pending {
    int32_t offset;  // -1: an empty slot
    int32_t length;
    uint32_t refs;
  };
  std::vector<uint8_t> buffer(kBatchBytes + 2 * (static_cast<size_t>(kMaxNameBytes) + 1));
  std::vector<Pending> pending;
  pending.reserve(kBatchNames);
  TimingTable* timing = db.Timing();
  int64_t chainTicks = 0, addTicks = 0, timedNames = 0, batchNames = 0;
  int64_t batchStart = timing ? PerformanceTicks() : 0;
  int32_t prevOffset = -1, prevLen = 0;
  size_t used = 0;
  auto flush = [&]() -> bool {
    const int64_t t1 = timing ? PerformanceTicks() : 0;
    for (const Pending& e : pending) {
      const bool ok = e.offset < 0 ? db.AppendNameSlot(nullptr, 0, 0)
                                   : db.AppendNameSlot(buffer.data() + e.offset, e.length, e.refs);
      if (!ok) return false;
    }
    pending.clear();
    if (prevOffset > 0) std::memmove(buffer.data(), buffer.data() + prevOffset, static_cast<size_t>(prevLen) + 1);
    if (prevOffset >= 0) prevOffset = 0;
    used = prevOffset >= 0 ? static_cast<size_t>(prevLen) + 1 : 0;
    if (timing) {
      const int64_t t2 = PerformanceTicks();
      chainTicks += t1 - batchStart;
      addTicks += t2 - t1;
      timedNames += batchNames;
      batchNames = 0;
      batchStart = t2;
    }
    return true;
  };
  int64_t pos = 8;
  for (int64_t slot = 0; slot < n; ++slot) {
    if (pos + 2 > L) return -1;
    uint16_t head;
    std::memcpy(&head, data + pos, 2);
    pos += 2;
    if (!(head & 0x8000)) {
      pending.push_back({-1, 0, 0});
    } else {
      if (pos + 1 > L) return -1;
      const int32_t p = data[pos++];
      const int32_t s = head & 0x7FFF;
      if (p > prevLen || p + s > kMaxNameBytes || pos + s > L) return -1;
      uint8_t* cur = buffer.data() + used;
      if (p > 0) std::memcpy(cur, buffer.data() + prevOffset, static_cast<size_t>(p));
      std::memcpy(cur + p, data + pos, static_cast<size_t>(s));
      cur[p + s] = 0;
      pos += s;
      // The file holds the names in sorted (descending natural) order; a file
      // whose names are out of order would break every binary search.
      if (prevOffset >= 0 && NaturalCompareNames(buffer.data() + prevOffset, cur) < 0) return -1;
      const uint8_t* c = counts + 3 * slot;
      const uint32_t refs = c[0] | (uint32_t{c[1]} << 8) | (uint32_t{c[2]} << 16);
      pending.push_back({static_cast<int32_t>(used), p + s, refs});
      prevOffset = static_cast<int32_t>(used);
      prevLen = p + s;
      used += static_cast<size_t>(p + s) + 1;
      ++batchNames;
    }
    if ((pending.size() >= kBatchNames || used >= kBatchBytes) && !flush()) return -1;
  }
  if (!flush()) return -1;
  if (timing) {
    AddTimingRuns(*timing, Nodes().importPrefixChain, PerformanceTicksToNs(chainTicks), timedNames);
    AddTimingRuns(*timing, Nodes().importAddNames, PerformanceTicksToNs(addTicks), timedNames);
  }
  if (pos != L) return -1;  // section 6 must start where the entries end
  {
    Step sortMap(db, Nodes().importSortMap);
    db.FinishNameLoad();
  }
  return pos + 8 + 3 * n;
}

}  // namespace zem::dbfile

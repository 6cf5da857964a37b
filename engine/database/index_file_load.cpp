// The index file's load, the bulk parts: the names section made in one go
// (every slot's length found first, then each chunk of names rebuilt from its
// prefixes straight into its entry on the engine's workers). Checks and
// outcomes are those of the one-by-one readers in index_file.cpp: a file
// they refuse is refused here, with the same code.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "engine/database/index_file.h"
#include "engine/textkit/time/perf_tree.h"
#include "engine/textkit/time/timers.h"

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace zem::dbfile {

namespace {

constexpr int32_t kNameImportChunk = 16384;

inline int32_t I32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline uint32_t U32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }

// body(c) for chunks 0..chunks-1, on the engine's workers when there are several.
template <class Body>
void EachLoadChunk(int32_t chunks, Body&& body) {
#ifdef ZEM_DB_HAVE_TBB
  if (chunks > 1) {
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, chunks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t c = r.begin(); c != r.end(); ++c) body(c);
      });
    });
    return;
  }
#endif
  for (int32_t c = 0; c < chunks; ++c) body(c);
}

}  // namespace

int64_t LoadNameSections(IndexTables& db, const uint8_t* data, size_t len) {
  if (len < 8) return -1;
  const int64_t L = I32(data);
  const int64_t n = I32(data + 4);
  const int64_t left = static_cast<int64_t>(len);
  if (n < 0 || n > left || L < 8 || L > left || left < L + 8 + 3 * n) return -1;
  if (U32(data + L) != kTagNames || I32(data + L + 4) != n) return -1;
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
    std::memcpy(cur.data() + p, data + pos, static_cast<size_t>(s));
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
  EachLoadChunk(chunks, [&](int32_t c) {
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
      if (p > 0) std::memcpy(out, prev, static_cast<size_t>(p));
      std::memcpy(out + p, data + at, static_cast<size_t>(s));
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

}  // namespace zem::dbfile

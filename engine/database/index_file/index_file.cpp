// Index file sections 5 to 11 and the save and load procedures. See
// index_file.h. Every reader takes the bytes where its section starts and the
// bytes left in the file, and checks each count against them before it reads.
#include "engine/database/index_file/index_file.h"

#include "engine/database/index_file/index_file_rows.h"
#include "engine/database/index_file/index_file_save.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/foundation/message_box.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/foundation/time/timers.h"

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace zem::dbfile {

namespace {

// Saves and loads the database as a run of binary sections, read in the order they were written.
// WriteMainSections puts out the version, meta document, fields and rows; WriteTailSections the
// names, default order, tree indexes and aliases. Files and byte arrays both load through
// LoadView, whose cursor moves on by the sizes the section readers return. A reader rejects its
// section with a negative number: bad names or aliases then clear the tables, while rejected tree
// indexes are rebuilt. Rows load before the tail because its ids are checked against them.
const DatabaseTimingNodes& Nodes() { return g_databaseTimingNodes; }

using Step = IndexFileStep;

const wchar_t kLoadBoxCaption[] = L"{6094CFF1-F2BF-4E0C-975A-03303A127037}";
const wchar_t kAliasBoxCaption[] = L"{2DFF65E0-0670-4D52-A3A5-17F022E00362}";
const wchar_t kOfferUpdate[] = L"\r\n\r\n要不要到官网上下载新版本看看这个问题解决了没?";
// Key of the machine identifier in the meta document. WriteMainSections stores under it and
// ParseMainSections compares what it finds there, so both must use the same text.
const wchar_t kMetaMachine[] = L"硬件码";
constexpr unsigned kBoxYesNoError = 0x04 | 0x10;  // MB_YESNO | MB_ICONERROR
// 50 MiB.
constexpr size_t kFrontBufferBytes = 0x3200000;

// The error box with the offer to look for a newer version.
void ShowErrorOfferUpdate(const Text& message, const wchar_t* caption) {
  ShowMessageBox(message + kOfferUpdate, kBoxYesNoError, caption);
}

// Copied with memcpy because stored numbers need not be aligned: the directory bitmap, for one,
// may be any number of bytes long, and the counts follow it directly.
inline int32_t I32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline uint32_t U32(const uint8_t* p) { uint32_t v; std::memcpy(&v, p, 4); return v; }
inline uint64_t U64(const uint8_t* p) { uint64_t v; std::memcpy(&v, p, 8); return v; }

using RowReader = IndexRowReader;

// One bit per row, for the duplicate checks.
class IdSet {
 public:
  // Rounds up to whole bytes: 9 rows take 2 bytes. Insert does not check the range of an id, so
  // callers test the id with rows.Live first and reach Insert only when that gave a row.
  explicit IdSet(int32_t count) : bits_((static_cast<size_t>(count) + 7) / 8) {}
  // False when the id was there already.
  bool Insert(int32_t id) {
    uint8_t& b = bits_[static_cast<size_t>(id) >> 3];
    const uint8_t m = static_cast<uint8_t>(1u << (id & 7));
    if (b & m) return false;
    b |= m;
    return true;
  }

 private:
  std::vector<uint8_t> bits_;
};

// Layout shared by the directory list and the root list: tag, count, then 4 bytes per id.
bool AppendIds(WriteBuffer& b, uint32_t tag, const std::vector<int32_t>& ids) {
  return b.Append(&tag, 4) && b.AppendI32(static_cast<int32_t>(ids.size())) &&
         b.Append(ids.data(), ids.size() * 4);
}

constexpr int32_t kNameChunkSlots = 32768;

bool WriteNames(const IndexTables& db, WriteBuffer& b) {
  const int32_t n = db.NameSlotCount();
  // Kept as an offset, not a pointer, because the buffer may move as it grows. The length is
  // written as 0 here and filled in once the names are coded; it counts its own 4 bytes too.
  const size_t lengthAt = b.size();
  if (!b.AppendI32(0) || !b.AppendI32(n)) return false;
  const int32_t chunks = static_cast<int32_t>((static_cast<int64_t>(n) + kNameChunkSlots - 1) / kNameChunkSlots);
#ifdef ZEM_DB_HAVE_TBB
  // Four chunks means more than 98304 slots; smaller tables are coded on the calling thread.
  if (chunks >= 4) {
    // On the engine's workers: each chunk of slots is sized, starting from
    // the last name of the chunks before it, then coded in place.
    std::vector<int32_t> lastName(static_cast<size_t>(chunks), -1);
    std::vector<size_t> at(static_cast<size_t>(chunks) + 1, 0);
    auto eachChunk = [&](auto&& body) {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, chunks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t c = r.begin(); c != r.end(); ++c) body(c);
      });
    };
    // Codes chunk c, or only measures it when out is null. The coding starts from the last name
    // before the chunk, and chunks without any name are stepped over: if chunk 1 is empty, chunk 2
    // starts from the last name of chunk 0. The bytes are thus the same as from one run over all
    // slots.
    auto code = [&](int32_t c, uint8_t* out) {
      int32_t prevSlot = -1;
      for (int32_t k = c - 1; k >= 0 && prevSlot < 0; --k) prevSlot = lastName[static_cast<size_t>(k)];
      NameRecord prev;
      const bool hasPrev = prevSlot >= 0 && db.NameAt(prevSlot, prev) && prev.bytes;
      const int32_t from = c * kNameChunkSlots, to = std::min(n, from + kNameChunkSlots);
      return EncodeNameRange(db, from, to, hasPrev ? prev.bytes : nullptr,
                             hasPrev ? std::min(prev.length, kMaxNameBytes) : 0, out);
    };
    // Two passes, in this order: the measuring pass reads lastName of earlier chunks, so every
    // chunk's entry must be final before it begins. Each parallel_for returns only when all its
    // chunks are done.
    zem::EngineArena().execute([&] {
      eachChunk([&](int32_t c) {
        NameRecord rec;
        for (int32_t slot = std::min(n, (c + 1) * kNameChunkSlots) - 1; slot >= c * kNameChunkSlots; --slot)
          if (db.NameAt(slot, rec) && rec.bytes) {
            lastName[static_cast<size_t>(c)] = slot;
            break;
          }
      });
      eachChunk([&](int32_t c) { at[static_cast<size_t>(c) + 1] = code(c, nullptr); });
    });
    // Turns sizes into start offsets. Chunks of 10, 20 and 5 bytes give 0, 10, 30, 35; the last
    // entry is the whole size.
    for (int32_t c = 0; c < chunks; ++c) at[static_cast<size_t>(c) + 1] += at[static_cast<size_t>(c)];
    // The room must be there before the base pointer is taken, since the tasks write through it
    // and the buffer may not move under them.
    if (!b.EnsureSpare(at.back())) return false;
    uint8_t* base = b.end();
    zem::EngineArena().execute([&] { eachChunk([&](int32_t c) { code(c, base + at[static_cast<size_t>(c)]); }); });
    b.Advance(at.back());
  } else
#endif
  {
    // The first run has no output and only measures; the second writes into the room reserved for
    // exactly that size.
    const size_t bytes = EncodeNameRange(db, 0, n, nullptr, 0, nullptr);
    if (!b.EnsureSpare(bytes)) return false;
    b.Advance(EncodeNameRange(db, 0, n, nullptr, 0, b.end()));
  }
  const int32_t sectionLen = static_cast<int32_t>(b.size() - lengthAt);
  std::memcpy(b.data() + lengthAt, &sectionLen, 4);
  // Section 6: the 24-bit reference counts.
  const uint32_t tag = kTagNames;
  if (!b.Append(&tag, 4) || !b.AppendI32(n) || !b.EnsureSpare(static_cast<size_t>(n) * 3)) return false;
  // Each slot has a fixed 3 bytes, so a chunk's place follows from its first slot (slot 65536
  // starts at byte 196608) and the tasks never write into each other's range.
  uint8_t* counts = b.end();
#ifdef ZEM_DB_HAVE_TBB
  if (chunks >= 4) {
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, chunks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t c = r.begin(); c != r.end(); ++c) {
          const int32_t from = c * kNameChunkSlots;
          EncodeRefCounts(db, from, std::min(n, from + kNameChunkSlots), counts + 3 * static_cast<size_t>(from));
        }
      });
    });
  } else
#endif
  {
    EncodeRefCounts(db, 0, n, counts);
  }
  b.Advance(static_cast<size_t>(n) * 3);
  return true;
}

// The ids that pass `keep`, in their order. Long lists are filtered a chunk
// per task on the engine's workers (each id a row read, all over the table).
template <class Keep>
std::vector<int32_t> KeepIds(std::span<const int32_t> ids, Keep&& keep) {
  std::vector<int32_t> out;
  constexpr size_t kChunk = 32768;
#ifdef ZEM_DB_HAVE_TBB
  // From 131072 ids on, keep runs on several threads at once, so it must only read shared state.
  if (ids.size() >= 4 * kChunk) {
    const size_t chunks = (ids.size() + kChunk - 1) / kChunk;
    std::vector<std::vector<int32_t>> parts(chunks);
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<size_t>(0, chunks, 1), [&](const tbb::blocked_range<size_t>& r) {
        for (size_t c = r.begin(); c != r.end(); ++c) {
          std::vector<int32_t>& part = parts[c];
          const size_t end = std::min(ids.size(), (c + 1) * kChunk);
          part.reserve(end - c * kChunk);
          for (size_t i = c * kChunk; i < end; ++i)
            if (keep(ids[i])) part.push_back(ids[i]);
        }
      });
    });
    size_t total = 0;
    for (const auto& part : parts) total += part.size();
    out.reserve(total);
    // Joined by chunk number, not by which task finished first; this keeps the input order, on
    // which the default order depends.
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  }
#endif
  out.reserve(ids.size());
  for (int32_t id : ids)
    if (keep(id)) out.push_back(id);
  return out;
}

bool WriteDefaultOrder(const IndexTables& db, const RowReader& rows, WriteBuffer& b) {
  const DefaultOrderState order = db.DefaultOrder();
  // A single 0 byte stands for no stored order. Otherwise the flag 1 is followed by field,
  // direction, count and ids, so three ids make 1 + 4 + 1 + 4 + 12 = 22 bytes.
  if (!order.built || !db.DefaultOrderSaving()) return b.AppendU8(0);
  const std::vector<int32_t> ids = KeepIds(order.ids, [&](int32_t id) { return rows.Saved(id) != nullptr; });
  return b.AppendU8(1) && b.AppendI32(order.field) && b.AppendU8(order.ascending ? 1 : 0) &&
         b.AppendI32(static_cast<int32_t>(ids.size())) && b.Append(ids.data(), ids.size() * 4);
}

bool WriteChains(const IndexTables& db, WriteBuffer& b) {
  const ChainIndexView v = db.ChainIndex();
  const uint32_t tag = kTagChains;
  if (!b.Append(&tag, 4) || !b.AppendI32(static_cast<int32_t>(v.dirBits.size())) ||
      !b.Append(v.dirBits.data(), v.dirBits.size()) || !b.AppendI32(v.pageCount))
    return false;
  // All page counts come before any page's ids, so that the loader can add them up and check the
  // full length before it reads an id.
  for (int32_t i = 0; i < v.pageCount; ++i)
    if (!b.AppendI32(static_cast<int32_t>(v.page(i).size()))) return false;
  for (int32_t i = 0; i < v.pageCount; ++i) {
    const std::span<const int32_t> page = v.page(i);
    if (!b.Append(page.data(), page.size() * 4)) return false;
  }
  if (!b.AppendI32(static_cast<int32_t>(v.nextSiblings.size())) || !b.EnsureSpare(v.nextSiblings.size() * 4))
    return false;
  // LoadChainIndex rejects the section over any sibling below -1, so such marks must not reach the
  // file. The room was reserved above, which is why these appends go unchecked.
  for (int32_t n : v.nextSiblings) b.AppendI32(std::max(n, -1));  // marks below -1: none
  return true;
}

int Popcount8(uint8_t v) { return __builtin_popcount(v); }

// Tests that a stored id is -1 or a row of the table.
inline bool IdOrNone(int32_t id, int32_t count) { return id >= -1 && id < count; }

// The n stored ids at p all IdOrNone; long runs a chunk per task.
bool AllIdsOrNone(const uint8_t* p, int64_t n, int32_t count) {
  auto check = [&](int64_t from, int64_t to) {
    bool ok = true;
    for (int64_t i = from; i < to; ++i) ok &= IdOrNone(I32(p + 4 * i), count);
    return ok;
  };
  constexpr int64_t kChunk = 8192;
#ifdef ZEM_DB_HAVE_TBB
  if (n >= 4 * kChunk) {
    // Tasks only ever set this to false, so their order does not matter; the value is read after
    // the parallel loop has ended.
    std::atomic<bool> ok{true};
    const int64_t chunks = (n + kChunk - 1) / kChunk;
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int64_t>(0, chunks, 1), [&](const tbb::blocked_range<int64_t>& r) {
        for (int64_t c = r.begin(); c != r.end(); ++c)
          if (!check(c * kChunk, std::min(n, (c + 1) * kChunk))) ok.store(false, std::memory_order_relaxed);
      });
    });
    return ok.load();
  }
#endif
  return check(0, n);
}

}  // namespace

// ---- Texts ----

Text FormatDouble15G(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  // msvcrt writes three exponent digits; the engine's texts use two or more.
  const size_t e = s.find('E');
  // Skips the letter and the sign, then strips leading zeros down to two digits: 1E+020 becomes
  // 1E+20, while 1E+100 stays.
  if (e != std::string::npos && e + 2 < s.size()) {
    size_t digits = e + 2;
    while (s.size() - digits > 2 && s[digits] == '0') s.erase(digits, 1);
  }
  return Text(s.begin(), s.end());
}

Text OpenFailedText(const Text& path) {
  return L"打开文件失败!可能是文件不存在,或者没有读取权限!\r\n\r\n文件路径:" + path;
}
Text VersionMismatchText(double stored) {
  // Tiny values, such as a few stray bytes read as a double, are shown as 0 instead of a long
  // exponent.
  const Text v = std::fabs(stored) <= 1e-6 ? Text(L"0") : FormatDouble15G(stored);
  return L"数据库格式版本不匹配(文件:" + v + L", 程序:" + FormatDouble15G(kFormatVersion) + L"), 请重新建立索引!";
}
Text OtherMachineText() {
  return L"此数据库文件是在别的电脑上生成的, 不属于当前电脑, 无法加载!\r\n请重新建立索引!";
}
Text FileTooShortText(int64_t size) {
  return L"数据库文件过短(" + std::to_wstring(size) + L"字节), 无法解析, 请重新建立索引!";
}
Text AliasTableDamagedText() { return L"别名溢出表段损坏, 请重新建立索引数据库!"; }
Text CoreFieldsTooNarrowText() { return L"字段表长度非法(核心字段长度不足), 请重新建立索引!"; }

// ---- Section readers ----

int64_t LoadChainIndex(IndexTables& db, const uint8_t* data, size_t len) {
  // Returns the section's size when it is accepted. A rejected section gives -1 when its length
  // could not be established, or minus its size when the lengths fit but the contents contradict
  // each other or the row table. Lengths are held in 64 bits so that sums of several 32-bit counts
  // cannot overflow.
  const int64_t left = static_cast<int64_t>(len);
  if (left < 12 || U32(data) != kTagChains) return -1;
  const int64_t B = I32(data + 4);
  if (B < 0 || left < B + 12) return -1;
  const int64_t P = I32(data + 8 + B);
  if (P < 0 || P > left / 4 || left < B + 4 * P + 12) return -1;
  // The old chains go before the contents are checked, so a rejection further down leaves none
  // behind.
  db.SetChainIndex({});
  const uint8_t* bits = data + 8;
  const uint8_t* counts = data + 12 + B;
  int64_t total = 0;
  for (int64_t i = 0; i < P; ++i) {
    const int32_t c = I32(counts + 4 * i);
    if (c < 0 || c > kChainPageIds) return -1;
    total += c;
  }
  const int64_t entriesAt = 12 + B + 4 * P;
  if (left < entriesAt + 4 * total + 8) return -1;
  const int64_t siblingsAt = entriesAt + 4 * total;
  const int64_t L = I32(data + siblingsAt);
  if (L < 0 || left - siblingsAt < 4 + 4 * L) return -1;
  // The 16 is four 4-byte numbers: the tag and the counts B, P and L.
  const int64_t size = B + 4 * P + 4 * total + 4 * L + 16;

  // Consistency, each failure rejecting the section with minus its size.
  for (int64_t k = 64 * P; k < B; ++k)
    if (bits[k] != 0) return -size;
  // A page covers 64 bitmap bytes, that is 512 ids, and must hold as many entries as bits are set
  // there. With directories 0, 3 and 600, page 0 counts 2 and page 1 counts 1, as id 600 lies in
  // byte 75. The last page may cover fewer bytes, hence the limit at B.
  for (int64_t i = 0; i < P; ++i) {
    int set = 0;
    for (int64_t k = 64 * i; k < std::min(64 * i + 64, B); ++k) set += Popcount8(bits[k]);
    if (set != I32(counts + 4 * i)) return -size;
  }
  if (total > 8 * B) return -size;
  // Every id the section stores must name a row of the table.
  const int32_t rowCount = db.RowCount();
  // The bitmap may be no longer than the rows need: 100 rows allow 13 bytes. The loop below then
  // requires the spare bits, here 100 to 103, to be zero.
  if (B > (static_cast<int64_t>(rowCount) + 7) / 8 || L > rowCount) return -size;
  for (int64_t k = rowCount; k < 8 * B; ++k)
    if (bits[k >> 3] & (1u << (k & 7))) return -size;
  const uint8_t* entries = data + entriesAt;
  const uint8_t* siblings = data + siblingsAt + 4;
  if (!AllIdsOrNone(entries, total, rowCount) || !AllIdsOrNone(siblings, L, rowCount)) return -size;

  // Tables that do not take stored chains still have the section checked, and its size lets the
  // caller go on to the roots.
  if (!db.TakesStoredChains()) return size;
  ChainIndexData chains;
  chains.dirBits.assign(bits, bits + B);
  chains.pages.resize(static_cast<size_t>(P));
  // Index of the page's first id among all entries, which are stored without gaps between pages.
  int64_t at = 0;
  for (int64_t i = 0; i < P; ++i) {
    const int32_t c = I32(counts + 4 * i);
    std::vector<int32_t>& page = chains.pages[static_cast<size_t>(i)];
    page.resize(static_cast<size_t>(c));
    std::memcpy(page.data(), entries + 4 * at, static_cast<size_t>(c) * 4);
    at += c;
  }
  chains.nextSiblings.resize(static_cast<size_t>(L));
  std::memcpy(chains.nextSiblings.data(), siblings, static_cast<size_t>(L) * 4);
  db.SetChainIndex(std::move(chains));
  return size;
}

int64_t LoadIndexSections(IndexTables& db, const uint8_t* data, size_t len) {
  const int64_t s8 = LoadDirectoryList(db, data, len);
  if (s8 < 0) return s8;
  const int64_t s9 = LoadChainIndex(db, data + s8, len - static_cast<size_t>(s8));
  if (s9 < 0) {
    db.ClearTreeIndexes();
    return s9 == -1 ? -1 : s9 - s8;
  }
  const uint8_t* p = data + s8 + s9;
  const int64_t left = static_cast<int64_t>(len) - s8 - s9;
  const RowReader rows(db);
  // The -1 keeps the count from being read past the end when fewer than 8 bytes are left.
  const int64_t n = left >= 8 ? I32(p + 4) : -1;
  if (left < 8 || U32(p) != kTagRoots || n < 0 || n > rows.count() || left < 8 + 4 * n) {
    db.ClearTreeIndexes();
    return -1;
  }
  // Size of sections 8 to 10 together. It is returned negated when a root is bad, which still
  // tells LoadView where the alias table starts.
  const int64_t sum = s8 + s9 + 8 + 4 * n;
  db.SetRootList({});
  IdSet seen(rows.count());
  std::vector<int32_t> roots(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    const int32_t id = I32(p + 8 + 4 * i);
    const uint8_t* row = rows.Live(id);
    // A root must be a live row, have no parent and appear once. One bad entry discards the
    // directory list and the chains as well, so the three indexes are never kept half loaded.
    if (!row || rows.Parent(row) != -1 || !seen.Insert(id)) {
      db.ClearTreeIndexes();
      return -sum;
    }
    roots[static_cast<size_t>(i)] = id;
  }
  db.SetRootList(std::move(roots));
  return sum;
}

int64_t LoadAliasTable(IndexTables& db, const uint8_t* data, size_t len) {
  const RowReader rows(db);
  if (len < 8 || U32(data) != kTagAliases) return -1;
  const int64_t n = I32(data + 4);
  if (n < 0 || n > rows.count() || static_cast<int64_t>(len) < 8 + 8 * n) return -1;
  const int32_t slots = db.NameSlotCount();
  IdSet seen(rows.count());
  std::vector<AliasPair> pairs;
  pairs.reserve(static_cast<size_t>(n));
  bool dropped = false;
  // Bad pairs are dropped one by one rather than failing the load. Insert is tested last, so only
  // a pair that passed the other checks claims its id: a bad pair does not block a later good one,
  // and of two good ones the first stays.
  for (int64_t i = 0; i < n; ++i) {
    const AliasPair a{I32(data + 8 + 8 * i), I32(data + 12 + 8 * i)};
    NameRecord r;
    if (rows.Live(a.id) && a.nameIndex >= 0 && a.nameIndex < slots && db.NameAt(a.nameIndex, r) && r.bytes &&
        seen.Insert(a.id))
      pairs.push_back(a);
    else
      dropped = true;
  }
  db.SetAliases(std::move(pairs));
  // Marks the database changed so that an unforced save, which does nothing for an unmodified one,
  // will write the shortened list.
  if (dropped) db.SetModified(true);
  return 8 + 8 * n;
}

// ---- Load ----

int ParseMainSections(IndexTables& db, const uint8_t* data, size_t size, size_t& cursor, const Text& machineGuid,
                      Text& errorText) {
  // 8 bytes of version plus the 8 bytes from which the meta block's length is taken.
  if (size < 16) {
    errorText = FileTooShortText(static_cast<int64_t>(size));
    return kLoadBadRows;
  }
  // Set before anything is cleared, so every failed return leaves the database marked as modified;
  // only the successful end takes the mark off.
  db.SetModified(true);
  db.ClearRowStore();
  double version;
  std::memcpy(&version, data, 8);
  // Only the exact version is accepted, neither older nor newer, and NaN fails as well.
  if (!(version == kFormatVersion)) {
    errorText = VersionMismatchText(version);
    return kLoadBadVersion;
  }
  // Section 2: read only when its length fits in what is left.
  size_t pos = 8;
  const int64_t left = static_cast<int64_t>(size) - 8;
  const int64_t blockLen = static_cast<int32_t>(U64(data + 8) & 0xFFFFFFFF);
  if (left > 12 && blockLen > 0 && left >= blockLen) {
    std::lock_guard<MetaLock> lock(db.Meta().Mutex());
    // The cursor moves by the end position FromBinary returns, not by blockLen; a result of 0 or
    // less empties the document and leaves the cursor in place.
    const int64_t end = db.Meta().FromBinary(data + 8, blockLen, 8);
    if (end > 0) pos += static_cast<size_t>(end);
    else db.Meta().Clear();
  }
  Text machine;
  {
    std::lock_guard<MetaLock> lock(db.Meta().Mutex());
    machine = db.Meta().GetText(kMetaMachine);
  }
  // Tested before fields and rows are read, so a file from another machine leaves no rows in the
  // table.
  if (machine != machineGuid) {
    db.ClearRowStore();
    errorText = OtherMachineText();
    return kLoadOtherMachine;
  }
  // Sections 3 and 4; their offsets count from the end of the meta block.
  const uint8_t* base = data + pos;
  const size_t baseLen = size - pos;
  FieldTable fields;
  size_t at = 0;
  if (!ReadFieldTable(base, baseLen, fields, at, errorText)) {
    db.ClearRowStore();
    return kLoadBadFieldTable;
  }
  static const struct { const wchar_t* name; int32_t least; } kLeast[] = {
      {kFieldNameIndex, 4}, {kFieldParent, 4}, {kFieldFileNumber, 8}, {kFieldSize, 6}, {kFieldModified, 5},
      {kFieldCreated, 5},   {kFieldAccessed, 5}, {kFieldRating, 2},   {kFieldAttributes, 2}};
  // Widths come from the file and are checked before any row is read with them. A parent field of
  // 3 bytes is refused since 4 are needed; a field not named in the table above needs just 1.
  for (const FieldDesc& f : fields) {
    int32_t least = 1;
    for (const auto& k : kLeast)
      if (f.name == k.name) least = k.least;
    if (f.width < least) {
      db.ClearRowStore();
      errorText = CoreFieldsTooNarrowText();
      return kLoadBadFieldTable;
    }
  }
  if (!CheckEngineFieldTable(fields, errorText)) {
    db.ClearRowStore();
    return kLoadBadFieldTable;
  }
  {
    Step refresh(db, Nodes().loadRefreshFieldIndex);
    // Must precede ReadRows, which is given the field table and row stride the database holds
    // after this call.
    db.SetFields(fields);
  }
  if (!ReadRows(db, base, baseLen, at, db.Fields(), db.RowStride(), errorText)) {
    db.ClearRowStore();
    return kLoadBadRows;
  }
  // The offset at counts from the end of the meta block, so pos is added to make the cursor count
  // from the start of the data.
  cursor = pos + at;
  db.SetModified(false);
  return kLoadOk;
}

namespace {

// The pages of a mapped file touched on the engine's workers while the load
// reads the file in order: a mapped page's first touch is a fault (dear under
// Wine), taken on the workers ahead of the reader instead of on its thread.
// Reads only; the touching stops and is waited for before the mapping goes.
class MappedPageWarmer {
 public:
  MappedPageWarmer(const uint8_t* data, size_t size) {
#ifdef ZEM_DB_HAVE_TBB
    // Nothing is started for data under 1 MiB. The range grain is 16 pages, or 64 KiB.
    constexpr size_t kPage = 4096, kBlockPages = 16, kLeast = size_t{1} << 20;
    if (!data || size < kLeast) return;
    started_ = true;
    zem::EngineArena().execute([&] {
      group_.run([this, data, size] {
        const size_t pages = (size + kPage - 1) / kPage;
        tbb::parallel_for(tbb::blocked_range<size_t>(0, pages, kBlockPages), [&](const tbb::blocked_range<size_t>& r) {
          // Looked at once per range: after a stop, ranges not yet begun return at once and only
          // those under way are finished.
          if (stop_.load(std::memory_order_relaxed)) return;
          uint8_t x = 0;
          // The volatile read keeps the compiler from removing a load whose value nobody needs.
          for (size_t i = r.begin(); i != r.end(); ++i) x ^= *static_cast<const volatile uint8_t*>(data + i * kPage);
          sink_.fetch_xor(x, std::memory_order_relaxed);
        });
      });
    });
#else
    (void)data;
    (void)size;
#endif
  }
  ~MappedPageWarmer() {
#ifdef ZEM_DB_HAVE_TBB
    if (!started_) return;
    stop_.store(true, std::memory_order_relaxed);
    // Waits even after the stop, because a range still running would read from a mapping that is
    // about to be released.
    zem::EngineArena().execute([&] { group_.wait(); });
#endif
  }
  MappedPageWarmer(const MappedPageWarmer&) = delete;
  MappedPageWarmer& operator=(const MappedPageWarmer&) = delete;

 private:
#ifdef ZEM_DB_HAVE_TBB
  tbb::task_group group_;
  bool started_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<uint8_t> sink_{0};
#endif
};

// readStartNs: when the file was opened (the open and the mapping count
// into the file-read step); -1 for now.
int LoadView(IndexTables& db, const Text& path, const uint8_t* data, size_t size, const IndexFileEnv& env,
             Text& errorText, int64_t readStartNs = -1) {
  const Text machine = env.machineGuid.empty() ? ReadMachineGuid() : env.machineGuid;
  size_t pos = 0;
  int code;
  {
    Step read(db, Nodes().loadFileRead, readStartNs);
    code = ParseMainSections(db, data, size, pos, machine, errorText);
  }
  if (code != kLoadOk) return code;
  // Loading from bytes passes an empty path and so leaves the remembered one alone.
  if (!path.empty()) db.SetRememberedPath(path);

  int64_t names;
  {
    Step step(db, Nodes().loadImportNames);
    names = LoadNameSections(db, data + pos, size - pos);
  }
  if (names < 0) {
    db.Clear();
    // The text stays empty for bad names: LoadFromFile shows no box for this code, and the caller
    // has only the return value.
    errorText.clear();
    return kLoadBadNames;
  }
  pos += static_cast<size_t>(names);
  // Every live row must name a stored name.
  std::unique_ptr<uint32_t[]> refs;
  // Fills refs with the number of rows using each name slot; the alias pairs are added further
  // down, before the counts are stored.
  if (!CountRowNames(db, refs)) {
    db.Clear();
    errorText.clear();
    return kLoadBadNames;
  }

  int64_t order;
  {
    Step step(db, Nodes().loadDefaultOrder);
    order = LoadDefaultOrder(db, data + pos, size - pos);
  }
  if (order < 0) {
    Step step(db, Nodes().loadResetDefaultQuery);
    db.ResetDefaultOrder();
  } else {
    pos += static_cast<size_t>(order);
  }

  int64_t tree;
  {
    Step step(db, Nodes().loadFileRefIndex);
    tree = LoadIndexSections(db, data + pos, size - pos);
  }
  if (tree < 0) {
    // A bad root list after 300 bytes of tree sections gives -300: the cursor moves 300 on, and
    // the alias table is read from there. A plain -1 carries no size.
    if (tree != -1) pos += static_cast<size_t>(-tree);
    Step step(db, Nodes().loadFileRefSort);
    db.RebuildTreeIndexes();
  } else {
    pos += static_cast<size_t>(tree);
  }

  if (LoadAliasTable(db, data + pos, size - pos) < 0) {
    db.Clear();
    errorText = AliasTableDamagedText();
    return kLoadBadAliases;
  }
  {
    Step step(db, Nodes().loadExcludedDirs);
    db.RestoreExcludedDirs();
  }
  // Reference counts come from the holders, not from the file.
  for (const AliasPair& a : db.AliasPairs()) ++refs[a.nameIndex];
  SetNameRefCounts(db, refs.get());
  {
    // The engine's tables rebuild the tree indexes from the rows here.
    Step step(db, Nodes().loadFileRefSort);
    db.FinishLoad();
  }
  return kLoadOk;
}

}  // namespace

int LoadFromBytes(IndexTables& db, const uint8_t* data, size_t size, const IndexFileEnv& env, Text& errorText) {
  // Unlike LoadFromFile this shows no box; the text goes back to the caller alone.
  errorText.clear();
  return LoadView(db, Text(), data, size, env, errorText);
}

int LoadFromFile(IndexTables& db, const Text& path, const IndexFileEnv& env, Text* errorTextOut) {
  ZEM_FUNCTION_TAG(L"{86B9B56E-E8DC-4FCF-BA47-54C2DB048480}");
  Step total(db, Nodes().loadTotal);
  IndexFileSystem& fs = env.fs ? *env.fs : WindowsIndexFileSystem();
  // An empty path means the file remembered from before. If that is empty too, nothing is mapped
  // and the load ends as a failed open.
  const Text p = path.empty() ? db.RememberedPath() : path;
  db.SetRowStoreFilePath(p);
  Text errorText;
  int code;
  {
    const int64_t openedNs = db.Timing() ? PerformanceStampNs() : -1;
    std::unique_ptr<IndexMappedFile> map = p.empty() ? nullptr : fs.MapReadOnly(p);
    if (!map) {
      errorText = OpenFailedText(p);
      code = kLoadOpenFailed;
    } else {
      // Declared in the inner block, so it is destroyed before map: its destructor waits for the
      // page touches while the mapping still exists.
      const MappedPageWarmer warm(map->Data(), static_cast<size_t>(map->Size()));
      code = LoadView(db, p, map->Data(), static_cast<size_t>(map->Size()), env, errorText, openedNs);
    }
  }  // the mapping is released here, on every path
  if (code != kLoadOk && code != kLoadBadNames && env.showErrorBoxes)
    ShowErrorOfferUpdate(errorText, code == kLoadBadAliases ? kAliasBoxCaption : kLoadBoxCaption);
  // Handed over even when boxes are switched off; after a successful load it is empty.
  if (errorTextOut) *errorTextOut = errorText;
  return code;
}

// ---- Save ----

bool WriteTailSections(IndexTables& db, WriteBuffer& b) {
  const RowReader rows(db);
  {
    Step step(db, Nodes().saveNameBlob);
    if (!WriteNames(db, b)) return false;
  }
  {
    Step step(db, Nodes().saveDefaultOrder);
    if (!WriteDefaultOrder(db, rows, b)) return false;
  }
  {
    Step step(db, Nodes().saveFileRefIndex);
    // Ids of rows the row writer leaves out are left out here too, so that
    // everything saved can be loaded again.
    std::vector<int32_t> ids = KeepIds(db.DirectoryList(), [&](int32_t id) {
      const uint8_t* row = rows.Saved(id);
      return row && rows.Type(row) == kDirectoryType;
    });
    // Directory list, chains, then roots: LoadIndexSections expects exactly this order.
    if (!AppendIds(b, kTagDirList, ids) || !WriteChains(db, b)) return false;
    ids.clear();
    // Applies the loader's own condition, a row without a parent, as a single entry failing it
    // would make the loader reject the whole list.
    for (int32_t id : db.RootList())
      if (const uint8_t* row = rows.Saved(id); row && rows.Parent(row) == -1) ids.push_back(id);
    if (!AppendIds(b, kTagRoots, ids)) return false;
  }
  std::vector<AliasPair> aliases = db.AliasPairs();
  const uint32_t tag = kTagAliases;
  // Works on a copy, so aliases of rows left out of the file stay in the running database.
  std::erase_if(aliases, [&](const AliasPair& a) { return !rows.Saved(a.id); });
  // Pairs are written as they lie in memory and read back as two 4-byte numbers, id first, so
  // AliasPair must keep this order and have no padding.
  return b.Append(&tag, 4) && b.AppendI32(static_cast<int32_t>(aliases.size())) &&
         b.Append(aliases.data(), aliases.size() * sizeof(AliasPair));
}

int WriteMainSections(IndexTables& db, const Text& path, bool forced, const IndexFileEnv& env,
                      std::unique_ptr<IndexWriteFile>& file) {
  IndexFileSystem& fs = env.fs ? *env.fs : WindowsIndexFileSystem();
  // Returns 0 both when there is nothing to save and when a step fails; 1 means the main sections
  // were written and file is open in the caller's hands.
  if (path.empty() || (!forced && !db.IsModified())) return 0;
  if (!fs.CreateParentFolders(path)) return 0;
  {
    std::lock_guard<MetaLock> lock(db.Meta().Mutex());
    // Must come before ToBinary below, or the file would lack the identifier that the loader
    // compares.
    if (!db.Meta().SetText(kMetaMachine, env.machineGuid.empty() ? ReadMachineGuid() : env.machineGuid)) return 0;
  }
  file = fs.CreateFresh(path);
  if (!file) return 0;
  WriteBuffer buffer;
  buffer.Reserve(kFrontBufferBytes);  // grows on demand when the room cannot be had
  ByteBuffer meta;
  {
    std::lock_guard<MetaLock> lock(db.Meta().Mutex());
    meta = db.Meta().ToBinary();
  }
  const double version = kFormatVersion;
  // The same order as ParseMainSections reads; the chain stops at the first part that fails.
  const bool ok = buffer.Append(&version, 8) && buffer.Append(meta.data(), meta.size()) &&
                  WriteFieldTable(buffer, file.get(), db.Fields()) && WriteRows(db, buffer, file.get(), db.Fields());
  if (!ok) {
    // Closed and reset so that after a failure the caller holds no file to which it could add the
    // tail sections.
    file->Close();
    file.reset();
    return 0;
  }
  db.SetModified(false);
  return 1;
}

}  // namespace zem::dbfile

// The raw MFT reader over synthetic volumes held in memory: which records
// arrive (once, in table order) across geometries, split and sparse runs,
// $DATA continued in an extension record, bitmap gaps, failed, short and
// pending reads, and the failures that refuse a volume.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "engine/indexing/mft/mft_reader.h"
#include "engine/indexing/tests/faulty_mft_source.h"
#include "engine/indexing/tests/synthetic_volume.h"

namespace {

namespace ix = rg_Zemlok_WenJianSouSuoGongJu;
using namespace volumetest;
using ix::MftSourceImage;

class RecordingSink final : public ix::MftRecordSink {
 public:
  bool OnMftRecord(const ix::MftRecordInfo& r, uint32_t number, uint32_t total) override {
    numbers.push_back(number);
    totals.insert(total);
    std::wstring name;
    // The name is copied with its explicit length, so the sink keeps no pointer into the record. A
    // record without names still adds an empty string, which keeps names and numbers
    // index-aligned.
    if (!r.names.empty()) name.assign(r.NameOf(r.names[0]), r.names[0].nameLength);
    names.push_back(name);
    // The record that reaches the limit is itself recorded before false is returned, so stopAfter
    // = 1000 leaves exactly 1000 entries. Zero means never stop.
    return stopAfter == 0 || numbers.size() < stopAfter;
  }
  std::vector<uint32_t> numbers;
  std::vector<std::wstring> names;
  std::set<uint32_t> totals;
  size_t stopAfter = 0;
};

// System records plus files 16..16+count-1 under the root.
SyntheticVolume Volume(uint32_t bytesPerSector, uint32_t sectorsPerCluster, int8_t recordByte, uint64_t count) {
  // The table ends up with 16 + count records, so a count of 40 gives numbers 0 to 55. Tests with
  // 1024-byte records build their offsets and expected ranges on this numbering.
  SyntheticVolume v(bytesPerSector, sectorsPerCluster, recordByte);
  v.AddSystemRecords();
  for (uint64_t n = 16; n < 16 + count; ++n) v.AddEntry(n, Ref(5, 5), L"f" + std::to_wstring(n), false, 10);
  return v;
}

// Both ends are included. last must stay below UINT32_MAX, or the counter would wrap and the loop
// would not end.
std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> r;
  for (uint32_t n = first; n <= last; ++n) r.push_back(n);
  return r;
}

// The vector is taken by value, so the caller's list stays as it was, and remove_if keeps the
// remaining numbers in order.
std::vector<uint32_t> Without(std::vector<uint32_t> v, const std::set<uint32_t>& drop) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](uint32_t n) { return drop.count(n) != 0; }), v.end());
  return v;
}

struct Run {
  bool result;
  RecordingSink sink;
};

ix::MftReadOptions Options() { return ix::MftReadOptions{}; }
// 1 MiB chunks (the budget's minimum spread over 32 reads in flight).
ix::MftReadOptions SmallChunks() {
  ix::MftReadOptions o;
  // With 1024-byte records a chunk holds 1024 of them, so chunk boundaries fall at records 1024,
  // 2048 and so on. The fault, stop and cut-image tests rely on that.
  o.readsInFlight = 32;
  return o;
}

// The record bytes cover both forms: -10 and -12 are powers of two, giving 1024 and 4096 bytes,
// while 2 and 1 count clusters of 512 and 4096 bytes.
TEST(MftReader, EveryRecordInUseOnceInTableOrderAcrossGeometries) {
  struct Case {
    uint32_t bytesPerSector, sectorsPerCluster;
    int8_t recordByte;
  } cases[] = {{512, 8, -10}, {512, 1, 2}, {4096, 1, 1}, {512, 8, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytesPerSector << "/" << c.sectorsPerCluster << " " << int(c.recordByte));
    SyntheticVolume v = Volume(c.bytesPerSector, c.sectorsPerCluster, c.recordByte, 40);
    v.At(30).flags = 0;  // a free record
    // Spare slots lengthen the table past the last used record; the expected range still ends at
    // 55, so none of them may be delivered.
    v.spareRecords = 20;
    MftSourceImage image(v.Build());
    // The wrapper gets the volume's own sector size, so on the 4096-byte geometry a read aligned
    // to just 512 would be refused and counted.
    FaultyMftSource source(image, c.bytesPerSector);
    RecordingSink sink;
    ASSERT_TRUE(ix::ReadNtfsMft(source, sink, Options()));
    EXPECT_EQ(sink.numbers, Without(Range(0, 55), {30}));
    // Index equals record number here because the one missing record, 30, comes later.
    EXPECT_EQ(sink.names[17], L"f17");
    EXPECT_FALSE(image.AnyHandleOpen());
    EXPECT_EQ(source.unalignedRefused, 0) << "unbuffered bulk reads stay sector-aligned";
  }
}

TEST(MftReader, RecordSplitBetweenTwoRunsArrivesInItsPlace) {
  // 512-byte clusters, 1024-byte records: the first extent ends in the
  // middle of record 8, the second in the middle of record 20.
  SyntheticVolume v = Volume(512, 1, 2, 30);
  // 17 clusters are 8.5 records, and 17 + 24 = 41 clusters are 20.5. Records 8 and 20 therefore
  // have their halves in extents that are not adjacent on disk and must be joined before they can
  // be parsed.
  v.mftExtents = {{64, 17}, {400, 24}, {900, 100}};
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  EXPECT_EQ(sink.numbers, Range(0, 45));
  // Checking the names shows that the two halves were joined correctly, not merely that a record
  // with this number arrived.
  EXPECT_EQ(sink.names[8], L"$BadClus");
  EXPECT_EQ(sink.names[20], L"f20");
}

TEST(MftReader, SparseRunRecordsAreSkipped) {
  SyntheticVolume v = Volume(512, 8, -10, 60);
  // A 4096-byte cluster holds four records: 8 clusters cover 0 to 31, the sparse 4 cover 32 to 47,
  // and the last run goes on from 48. The skipped records still use up their numbers.
  v.mftExtents = {{8, 8}, {-1, 4}, {200, 20}};  // records 32..47 read as zeros
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  std::set<uint32_t> sparse;
  for (uint32_t n = 32; n < 48; ++n) sparse.insert(n);
  EXPECT_EQ(sink.numbers, Without(Range(0, 75), sparse));
}

TEST(MftReader, DataContinuedInAnExtensionRecordExtendsTheRuns) {
  SyntheticVolume v = Volume(512, 8, -10, 80);
  v.mftExtents = {{8, 8}, {300, 30}};  // records 0..31, then 32..151
  // Record 12 lies inside the first extent, so it can be read with the runs record 0 describes,
  // before the second extent is known.
  v.dataExtensionRecord = 12;
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  EXPECT_EQ(sink.numbers, Range(0, 95)) << "records past record 0's own runs are read too";
}

// Both bitmap placements must give the same result. Records 16 to 25 and 330 to 339 are in use, so
// the gap is 26 to 329 and its middle is (26 + 330) / 2 = 178.
TEST(MftReader, BitmapGapIsReadOnlyAtItsMiddleRecord) {
  for (bool behindList : {false, true}) {
    SCOPED_TRACE(behindList ? "bitmap behind an attribute list" : "bitmap in record 0");
    SyntheticVolume v = Volume(512, 8, -10, 10);
    v.bitmapExtensionRecord = behindList ? 13 : 0;
    for (uint64_t n = 330; n < 340; ++n) v.AddEntry(n, Ref(5, 5), L"late" + std::to_wstring(n), false);
    // Records 26..329 are free: a gap of 304 records.
    MftSourceImage image(v.Build());
    FaultyMftSource source(image);
    RecordingSink sink;
    ASSERT_TRUE(ix::ReadNtfsMft(source, sink, Options()));
    const std::vector<uint32_t> gap = Range(26, 329);
    EXPECT_EQ(sink.numbers, Without(Range(0, 339), std::set<uint32_t>(gap.begin(), gap.end())));
    const uint64_t gapStart = v.ImageOffsetOfRecord(26), gapEnd = v.ImageOffsetOfRecord(330);
    const uint64_t middle = v.ImageOffsetOfRecord((26 + 330) / 2);
    int middleReads = 0;
    for (const ReadRange& r : source.reads) {
      // The probe is recognised by its exact offset and its length of one record. Any other read
      // that overlaps the half-open byte range of the gap fails the test, including a longer one
      // that starts at the middle.
      if (r.offset == middle && r.length == 1024) ++middleReads;
      else if (r.offset < gapEnd && r.offset + r.length > gapStart)
        ADD_FAILURE() << "read inside the gap at " << r.offset << " (" << r.length << " bytes)";
    }
    EXPECT_EQ(middleReads, 1);
  }
}

TEST(MftReader, GapWhoseMiddleRecordIsInUseReadsEverything) {
  SyntheticVolume v = Volume(512, 8, -10, 10);
  v.AddEntry(178, Ref(5, 5), L"hidden", false);
  // The bitmap calls record 178 free although it is in use. That is the middle of the gap from 26
  // to 329, so the probe finds a live record and the bitmap can no longer justify skipping the
  // rest.
  v.clearBits = {178};
  for (uint64_t n = 330; n < 332; ++n) v.AddEntry(n, Ref(5, 5), L"late", false);
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  EXPECT_NE(std::find(sink.numbers.begin(), sink.numbers.end(), 178u), sink.numbers.end());
}

TEST(MftReader, FailedOrShortBulkReadIsReadAgainOrSkipped) {
  // 3000 records in 1 MiB chunks: chunk 1 holds records 1024..2047.
  SyntheticVolume v = Volume(512, 8, -10, 2984);
  const std::vector<uint8_t> bytes = v.Build();
  // Chunk 1's first byte identifies its reads: the bulk read and the fallback re-read are both
  // expected to start here, and the fault callback compares offsets with it.
  const uint64_t chunkOne = v.ImageOffsetOfRecord(1024);
  struct Case {
    const char* what;
    // The two faults surface at different steps. kFail makes IssueRead return false, while kShort
    // lets CompleteRead succeed with half the bytes reported, so the reader has to compare the
    // transferred count with the length it asked for.
    ReadFault bulk;
    bool fallbackFails;
    size_t expected;
  } cases[] = {
      {"failed bulk read, good re-read", ReadFault::kFail, false, 3000},
      {"short bulk read, good re-read", ReadFault::kShort, false, 3000},
      {"both fail: the chunk is skipped", ReadFault::kFail, true, 3000 - 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MftSourceImage image(bytes);
    FaultyMftSource source(image);
    source.fault = [&](MftHandle h, uint64_t offset, uint32_t, int64_t) {
      if (h == MftHandle::kBulk && offset == chunkOne) return c.bulk;
      if (h == MftHandle::kFallback && offset == chunkOne && c.fallbackFails) return ReadFault::kFail;
      return ReadFault::kNone;
    };
    RecordingSink sink;
    ASSERT_TRUE(ix::ReadNtfsMft(source, sink, SmallChunks()));
    EXPECT_EQ(sink.numbers.size(), c.expected);
    // A chunk that is read again must still be delivered in its own place, not after the chunks
    // behind it.
    EXPECT_TRUE(std::is_sorted(sink.numbers.begin(), sink.numbers.end()));
  }
}

// 8016 records make eight chunks, fewer than the 32 reads allowed in flight, so reads for all of
// them can be outstanding. Record 1000 lies in chunk 0, so the stop comes while later chunks are
// still waiting.
TEST(MftReader, SinkStoppingCancelsPendingReadsAndStillSucceeds) {
  SyntheticVolume v = Volume(512, 8, -10, 8000);
  const std::vector<uint8_t> bytes = v.Build();
  struct Case {
    bool parallel;
    int32_t cancellations;
    const char* why;
  } cases[] = {
      {false, 7, "the reads of chunks 1 to 7, issued ahead"},
      {true, 6, "chunk 1 was read and parsed while chunk 0 was handed over; 2 to 7 pending"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parallel ? "parallel parse" : "serial parse");
    MftSourceImage image(bytes);
    FaultyMftSource source(image);
    RecordingSink sink;
    sink.stopAfter = 1000;
    ix::MftReadOptions o = SmallChunks();
    o.parallelParse = c.parallel;
    ASSERT_TRUE(ix::ReadNtfsMft(source, sink, o));
    EXPECT_EQ(sink.numbers, Range(0, 999)) << "nothing after the stop";
    EXPECT_EQ(source.cancellations, c.cancellations) << c.why;
    // The reads must be cancelled before the handles are closed; the wrapper counts any that are
    // still active at that moment.
    EXPECT_EQ(source.pendingAtClose, 0);
    EXPECT_FALSE(image.AnyHandleOpen());
  }
}

// A sink that prepares records on the workers: each prepared record carries
// its own number, so a record handed over with another chunk's data (a
// buffer or batch reused too early) shows.
class PreparingSink final : public ix::MftRecordSink {
 public:
  bool OnMftRecord(const ix::MftRecordInfo& r, uint32_t number, uint32_t) override {
    // The thread id is compared on every delivery, because preparing may happen on workers but the
    // hand-over has to stay on the caller's thread.
    if (GetCurrentThreadId() != caller) ++offThread;
    numbers.push_back(number);
    // Each name ends in a bar, so a search for "ext9001|" matches the complete name and not a
    // longer one that begins the same way.
    std::wstring all;
    for (const ix::MftFileNameEntry& e : r.names) all += std::wstring(r.NameOf(e), e.nameLength) + L"|";
    names.push_back(all);
    if (r.isPrepared) {
      ++prepared;
      if (r.prepared.utf8 != std::to_string(number)) ++mismatched;
    }
    return true;
  }
  bool PreparesRecords() const override { return true; }
  // Workers may run this at the same time as OnMftRecord or each other. It is const and writes
  // only into the record passed in, so it needs no lock.
  void PrepareMftRecord(ix::MftRecordInfo& r) const override {
    r.prepared.utf8 = std::to_string(r.recordNumber);
    r.prepared.names.clear();
  }
  // This is the constructing thread's id, so the sink must be created on the thread that calls
  // ReadNtfsMft.
  DWORD caller = GetCurrentThreadId();
  std::vector<uint32_t> numbers;
  std::vector<std::wstring> names;
  int prepared = 0, mismatched = 0, offThread = 0;
};

TEST(MftReader, ParallelParseHandsRecordsOverInTableOrderOnTheCallingThread) {
  // 512-byte clusters, 1024-byte records, 1 MiB chunks, 8 reads in flight
  // (more chunks than buffers): a record split between two runs (1000), a
  // sparse run (records 2001..2032), chunks of 1024 and shorter ones, and
  // records named through an attribute list (parsed again from the chunk's
  // buffer with the source) among them.
  SyntheticVolume v = Volume(512, 1, 2, 10500);
  // With two clusters per record, the first 2001 clusters end halfway through record 1000, and the
  // next 2001 bring the total to 4002, exactly 2001 records. The 64 sparse clusters are then
  // records 2001 to 2032, and the last run holds the rest.
  v.mftExtents = {{64, 2001}, {3000, 2001}, {-1, 64}, {7000, 18000}};
  // The bases are 3000, 4500, 6000, 7500 and 9000. The record after each one is rebuilt as its
  // extension, and the attribute list inserted into the base names both the extension and the base
  // itself.
  for (uint64_t base = 3000; base < 10500; base += 1500) {
    const uint64_t ext = base + 1;
    v.At(ext) = Record{};
    v.At(ext).present = true;
    v.At(ext).baseReference = Ref(base, 1);
    v.At(ext).attributes = {FileName(Ref(5, 5), L"ext" + std::to_wstring(ext), 1, 5, 0, 5)};
    v.At(base).attributes.insert(
        v.At(base).attributes.begin() + 1,
        ResidentAttribute(0x20, AttributeListValue({{0x30, 0, Ref(ext, 1), 5}, {0x30, 0, Ref(base, 1), 1}}), 7));
  }
  const std::vector<uint8_t> bytes = v.Build();
  MftSourceImage a(bytes), b(bytes);
  PreparingSink serial, parallel;
  ix::MftReadOptions one = Options(), shared = Options();
  // About ten chunks share eight reads in flight, so buffers must be used again, which is when a
  // mix-up between chunks would show.
  one.readsInFlight = shared.readsInFlight = 8;
  one.parallelParse = false;
  shared.parallelParse = true;
  ASSERT_TRUE(ix::ReadNtfsMft(a, serial, one));
  ASSERT_TRUE(ix::ReadNtfsMft(b, parallel, shared));
  std::set<uint32_t> sparse;
  for (uint32_t n = 2001; n <= 2032; ++n) sparse.insert(n);
  EXPECT_EQ(serial.numbers, Without(Range(0, 10515), sparse));
  // Numbers and indexes differ by the 32 sparse records at this point, so the entry is searched
  // for. The assertion below guards the index in case 9000 never arrived.
  const size_t at9000 = size_t(std::find(serial.numbers.begin(), serial.numbers.end(), 9000u) - serial.numbers.begin());
  ASSERT_LT(at9000, serial.names.size());
  EXPECT_NE(serial.names[at9000].find(L"ext9001|"), std::wstring::npos) << "the extension record's name is taken";
  // The sink offers to prepare records here too, but a serial parse is expected not to use it.
  EXPECT_EQ(serial.prepared, 0);
  EXPECT_EQ(parallel.numbers, serial.numbers);
  EXPECT_EQ(parallel.names, serial.names);
  EXPECT_EQ(parallel.offThread, 0);
  EXPECT_EQ(parallel.mismatched, 0);
  // 10484 records arrive, 10516 less the 32 sparse ones. The split record and the five listed
  // bases go without preparation, which leaves ample room above 10000.
  EXPECT_GT(parallel.prepared, 10000) << "the chunks' records come prepared";
  EXPECT_LT(size_t(parallel.prepared), parallel.numbers.size()) << "the split record and the listed ones do not";
}

TEST(MftReader, RefusesVolumesItCannotReadWithHandlesClosed) {
  SyntheticVolume v = Volume(512, 8, -10, 5);
  const std::vector<uint8_t> good = v.Build();
  const uint64_t r0 = v.ImageOffsetOfRecord(0);
  // Returns a changed copy, so each case starts from the same good volume. The replacement must
  // fit inside the image, since it overwrites bytes and never extends them.
  auto patched = [&](uint64_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = good;
    std::copy(with.begin(), with.end(), b.begin() + at);
    return b;
  };
  // Record 0's $DATA mapping pairs, found by their bytes.
  const std::vector<uint8_t> pairs = EncodeRuns(v.BuiltExtents());
  const auto found = std::search(good.begin() + r0, good.begin() + r0 + 1024, pairs.begin(), pairs.end());
  // Without this check a failed search would place the mapping-pair patches outside record 0, and
  // those cases would no longer test the decoder.
  ASSERT_NE(found, good.begin() + r0 + 1024);
  const uint64_t pairsAt = uint64_t(found - good.begin());
  // Each case damages one thing. In the overflow case, header 81 gives length 2 and an eight-byte
  // start cluster of 0x4000000000000000, which cannot be multiplied by 4096 in 64 bits. The table
  // start 0x7FFFFFFFFFFFFFFF overflows in the same way.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool failOpen = false;
  } cases[] = {
      {"short boot sector", std::vector<uint8_t>(good.begin(), good.begin() + 300)},
      {"zero bytes per sector", patched(0x0B, {0, 0})},
      {"zero sectors per cluster", patched(0x0D, {0})},
      {"record size byte 0", patched(0x40, {0})},
      {"record size 2 MiB", patched(0x40, {0xEB})},
      {"record 0 without FILE", patched(r0, {'B', 'A', 'A', 'D'})},
      {"record 0 fails its fix-up", patched(r0 + 510, {0x55, 0x66})},
      {"malformed mapping pairs", patched(pairsAt, {0x10})},
      {"run arithmetic overflows", patched(pairsAt, {0x81, 0x02, 0, 0, 0, 0, 0, 0, 0x40, 0})},
      {"table start overflows", patched(0x30, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
      {"volume cannot be opened", good, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MftSourceImage image(c.bytes);
    image.failOpen = c.failOpen;
    RecordingSink sink;
    EXPECT_FALSE(ix::ReadNtfsMft(image, sink, Options()));
    // A refusal must come before the first delivery, so a caller never holds part of a refused
    // volume.
    EXPECT_TRUE(sink.numbers.empty());
    EXPECT_FALSE(image.AnyHandleOpen());
  }
}

TEST(MftReader, ImageCutShortInsideTheTableYieldsWhatWasRead) {
  SyntheticVolume v = Volume(512, 8, -10, 3000);
  std::vector<uint8_t> bytes = v.Build();
  // The cut falls inside chunk 1, which holds records 1024 to 2047. Records 1024 to 1499 are still
  // in the image but are lost with their chunk, and the read as a whole succeeds.
  bytes.resize(size_t(v.ImageOffsetOfRecord(1500)));
  MftSourceImage image(bytes);
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, SmallChunks()));
  EXPECT_EQ(sink.numbers, Range(0, 1023)) << "the chunk that comes up short is skipped after its re-read";
}

// Flips, cuts and extends a volume a bounded number of times: every run
// ends, and every record that arrives arrives once and in order.
TEST(MftReader, FuzzedVolumesEndAndStayOrdered) {
  SyntheticVolume v = Volume(512, 8, -10, 200);
  // The intact layout already has a sparse gap: 20 clusters hold records 0 to 79, 80 to 87 are
  // sparse, and the second extent starts at 88. The flips therefore also reach split-run handling.
  v.mftExtents = {{8, 20}, {-1, 2}, {400, 60}};
  const std::vector<uint8_t> good = v.Build();
  const uint64_t r0 = v.ImageOffsetOfRecord(0);
  uint32_t seed = 12345;
  // A fixed seed and unsigned wrap-around make every round repeatable, so a failing round number
  // is enough to reproduce the damage.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> b = good;
    const int flips = 1 + int(next() % 40);
    for (int i = 0; i < flips; ++i) {
      // Mostly inside the boot sector and the first records, where it hurts.
      const uint64_t span = (next() % 4 == 0) ? b.size() : r0 + 40 * 1024;
      // One flip in three goes into the 512 bytes of the boot sector; the others land between
      // record 0 and the chosen end.
      const uint64_t at = (next() % 3 == 0) ? next() % 512 : r0 + next() % (span - r0);
      if (at < b.size()) b[at] ^= uint8_t(1u << (next() % 8));
    }
    if (next() % 5 == 0) b.resize(size_t(next() % b.size()));
    if (next() % 7 == 0) b.resize(b.size() + next() % 100000, uint8_t(next()));
    MftSourceImage image(b);
    RecordingSink sink;
    // The result is ignored because a damaged volume may be refused or read; the checks below hold
    // either way.
    ix::ReadNtfsMft(image, sink, Options());
    EXPECT_TRUE(std::is_sorted(sink.numbers.begin(), sink.numbers.end())) << "round " << round;
    // Sorted and without equal neighbours together mean strictly increasing, so no record was
    // delivered twice.
    EXPECT_EQ(std::adjacent_find(sink.numbers.begin(), sink.numbers.end()), sink.numbers.end()) << "round " << round;
    EXPECT_FALSE(image.AnyHandleOpen());
  }
}

// Everything a record tells the sink, one line per record.
class SummarySink final : public ix::MftRecordSink {
 public:
  bool OnMftRecord(const ix::MftRecordInfo& r, uint32_t number, uint32_t) override {
    // A dash stands for a record without data, which keeps it apart from one whose data size is 0.
    std::wstring line = std::to_wstring(number) + L" " + std::to_wstring(r.ownReference) + L" " +
                        std::to_wstring(r.baseReference) + L" " + std::to_wstring(r.rawFlags) + L" " +
                        std::to_wstring(r.attributes) + L" " + std::to_wstring(r.modified) + L" " +
                        (r.hasData ? std::to_wstring(r.dataSize) : L"-");
    for (const ix::MftFileNameEntry& e : r.names)
      line += L" [" + std::to_wstring(e.parentReference) + L":" + std::to_wstring(e.nameSpace) + L":" +
              std::wstring(r.NameOf(e), e.nameLength) + L"]";
    // Lines are keyed by record number, so a second delivery would replace the first unnoticed.
    // This sink compares contents; order and duplicates are left to RecordingSink.
    lines[number] = line;
    return true;
  }
  std::map<uint32_t, std::wstring> lines;
};

TEST(MftReader, ParallelParseDeliversWhatTheSerialParseDoes) {
  // 3,000 records in two chunks: free and zeroed slots, a failed fix-up, and
  // base records whose names sit in extension records (parsed again with the
  // source after the workers).
  SyntheticVolume v = Volume(512, 8, -10, 3000);
  v.At(100).flags = 0;
  v.At(101) = Record{};
  // The bases are 500, 900, 1300, 1700, 2100 and 2500, each followed by its extension record.
  for (uint64_t base = 500; base < 2900; base += 400) {
    const uint64_t ext = base + 1;
    v.At(ext) = Record{};
    v.At(ext).present = true;
    v.At(ext).baseReference = Ref(base, 1);
    v.At(ext).attributes = {FileName(Ref(5, 5), L"ext" + std::to_wstring(ext), 1, 5, 0, 5)};
    v.At(base).attributes.insert(
        v.At(base).attributes.begin() + 1,
        ResidentAttribute(0x20, AttributeListValue({{0x30, 0, Ref(ext, 1), 5}, {0x30, 0, Ref(base, 1), 1}}), 7));
  }
  std::vector<uint8_t> bytes = v.Build();
  bytes[size_t(v.ImageOffsetOfRecord(200) + 510)] ^= 0xFF;  // record 200 fails its fix-up
  SummarySink serial, parallel;
  ix::MftReadOptions one = Options(), shared = Options();
  one.parallelParse = false;
  shared.parallelParse = true;
  MftSourceImage a(bytes), b(bytes);
  ASSERT_TRUE(ix::ReadNtfsMft(a, serial, one));
  ASSERT_TRUE(ix::ReadNtfsMft(b, parallel, shared));
  // Three records are missing: free 100, empty 101 and 200 with its broken check value. The
  // extension records are still delivered under their own numbers.
  EXPECT_EQ(serial.lines.size(), 16u + 3000u - 3u);
  EXPECT_EQ(serial.lines.count(200), 0u);
  // The entry has to exist before it is indexed, because the map's operator[] would insert an
  // empty line and spoil the comparison with the parallel result.
  ASSERT_EQ(serial.lines.count(900), 1u);
  EXPECT_NE(serial.lines[900].find(L"ext901"), std::wstring::npos) << "the extension record's name is taken";
  EXPECT_EQ(parallel.lines, serial.lines);
}

// Record fields that point outside the record or the table: the record
// still arrives, without what they point at.
TEST(MftReader, BadOffsetsAndListEntriesLeaveTheirAttributesOut) {
  struct Case {
    const char* what;
    // Offset 0x14 holds where the first attribute starts and 0x18 the bytes in use. F8 01 is 504,
    // past the 496 of F0 01. In the second case 08 04 is 1032, past the 1024-byte record.
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> patches;  // (byte in record 20, bytes)
    bool listed;  // record 20 names its names through an attribute list
    uint64_t listedRecord;
    size_t names;
  } cases[] = {
      {"first attribute beyond the bytes in use", {{0x14, {0xF8, 0x01}}, {0x18, {0xF0, 0x01, 0, 0}}}, false, 0, 0},
      {"first attribute beyond the record", {{0x14, {0x08, 0x04}}}, false, 0, 0},
      {"intact", {}, false, 0, 1},
      {"list names a good extension record", {}, true, 30, 2},
      {"list names record 0", {}, true, 0, 1},
      {"list names a record past the table", {}, true, 5000000, 1},
      {"list names a slot without FILE", {}, true, 31, 1},
      {"list names a record number above 48 bits", {}, true, 0xFFFFFFFFFFFFull, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SyntheticVolume v = Volume(512, 8, -10, 20);
    // Records 30 and 31 are set up in every case, listed or not, so the name ext30 can reach
    // record 20 only through an attribute list that points at it.
    v.At(30) = Record{};
    v.At(30).present = true;
    v.At(30).baseReference = Ref(20, 1);
    v.At(30).attributes = {FileName(Ref(5, 5), L"ext30", 1, 5, 0, 5)};
    v.At(31) = Record{};
    if (c.listed)
      v.At(20).attributes.insert(
          v.At(20).attributes.begin() + 1,
          ResidentAttribute(0x20, AttributeListValue({{0x30, 0, Ref(c.listedRecord, 1), 5}}), 7));
    std::vector<uint8_t> bytes = v.Build();
    for (const auto& [at, with] : c.patches)
      std::copy(with.begin(), with.end(), bytes.begin() + ptrdiff_t(v.ImageOffsetOfRecord(20) + at));
    MftSourceImage image(bytes);
    SummarySink sink;
    ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
    ASSERT_EQ(sink.lines.count(20), 1u);
    const std::wstring& line = sink.lines[20];
    // Each name in the line opens with a bracket, so counting brackets counts names. The record's
    // own name stays even when the list does not mention it, which is why a bad entry still leaves
    // 1 and a good one gives 2.
    EXPECT_EQ(size_t(std::count(line.begin(), line.end(), L'[')), c.names) << line;
    EXPECT_EQ(sink.lines.count(21), 1u) << "the next record is untouched";
  }
}

}  // namespace

// The volume source over an image file: its bulk reads start on the
// source's issuing thread, in the order asked for.
class ImageFile {
 public:
  explicit ImageFile(const std::vector<uint8_t>& bytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // The process id keeps concurrent test runs apart. Two objects in one process would share the
    // path, so just one may exist at a time.
    path_ = std::wstring(dir) + L"mft-reader-" + std::to_wstring(GetCurrentProcessId()) + L".img";
    HANDLE h = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    // WriteFile takes a 32-bit length, so the image must be smaller than 4 GiB. A partial write
    // counts as failure.
    ok_ = h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) &&
          n == bytes.size();
    // The file was opened without sharing, so it has to be closed before a source can open it.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  ~ImageFile() { DeleteFileW(path_.c_str()); }
  bool ok() const { return ok_; }
  const std::wstring& path() const { return path_; }

 private:
  std::wstring path_;
  bool ok_ = false;
};

TEST(MftReader, ImageFileThroughTheVolumeSourceReadsAndStopsAsTheImageInMemory) {
  SyntheticVolume v = Volume(512, 8, -10, 8000);
  const std::vector<uint8_t> bytes = v.Build();
  ImageFile file(bytes);
  ASSERT_TRUE(file.ok());
  MftSourceImage image(bytes);
  RecordingSink expected;
  ASSERT_TRUE(ix::ReadNtfsMft(image, expected, SmallChunks()));
  ASSERT_EQ(expected.numbers, Range(0, 8015));
  auto source = ix::OpenMftSource(zem::Text(file.path()));
  // The same source object is used three times. The last full read shows that the cancelled reads
  // of the run before it leave nothing behind that disturbs later ones.
  for (size_t stopAfter : {size_t(0), size_t(1000), size_t(0)}) {
    SCOPED_TRACE(stopAfter ? "the sink stops" : "the whole table");
    RecordingSink sink;
    sink.stopAfter = stopAfter;
    ASSERT_TRUE(ix::ReadNtfsMft(*source, sink, SmallChunks()));
    if (stopAfter == 0) {
      EXPECT_EQ(sink.numbers, expected.numbers);
      EXPECT_EQ(sink.names, expected.names);
    } else {
      EXPECT_EQ(sink.numbers, Range(0, 999)) << "nothing after the stop";
    }
    EXPECT_FALSE(source->AnyHandleOpen());
  }
}

TEST(MftReader, VolumeSourceSlotsCompleteCancelAndRefuseABusySlot) {
  std::vector<uint8_t> bytes(3 << 20);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i / 4096 * 13 + i);
  ImageFile file(bytes);
  ASSERT_TRUE(file.ok());
  auto source = ix::OpenMftSource(zem::Text(file.path()));
  ASSERT_TRUE(source->OpenHandles());
  // Buffered mode is needed because the vectors below give no guarantee of sector-aligned memory.
  ASSERT_TRUE(source->OpenBulk(false));
  ASSERT_TRUE(source->PrepareSlots(3));
  std::vector<uint8_t> buffers[3];
  for (auto& b : buffers) b.assign(1 << 20, 0);
  auto same = [&](int slot, uint64_t offset) {
    return std::memcmp(buffers[slot].data(), bytes.data() + offset, buffers[slot].size()) == 0;
  };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // The offsets rotate by one slot per round, so over three rounds every slot reads every MiB of
    // the file.
    const uint64_t offsets[3] = {uint64_t(round % 3) << 20, uint64_t((round + 1) % 3) << 20,
                                 uint64_t((round + 2) % 3) << 20};
    for (int s = 0; s < 3; ++s) ASSERT_TRUE(source->IssueRead(s, offsets[s], buffers[s].data(), 1 << 20));
    // A slot stays taken until its read is completed or cancelled, even if the disk has already
    // delivered the bytes.
    EXPECT_FALSE(source->IssueRead(1, 0, buffers[1].data(), 1 << 20)) << "slot 1's read has not ended";
    source->CancelRead(1);
    uint32_t got = 0;
    // Slot 2 is waited for before slot 0, although it was issued later, so completion must not
    // depend on the order of issue.
    ASSERT_TRUE(source->CompleteRead(2, &got));
    EXPECT_EQ(got, 1u << 20);
    EXPECT_TRUE(same(2, offsets[2]));
    ASSERT_TRUE(source->CompleteRead(0, &got));
    EXPECT_TRUE(same(0, offsets[0]));
    EXPECT_FALSE(source->CompleteRead(1, &got)) << "cancelled: nothing to wait for";
    // The cancelled slot takes a read again.
    ASSERT_TRUE(source->IssueRead(1, offsets[1], buffers[1].data(), 1 << 20));
    ASSERT_TRUE(source->CompleteRead(1, &got));
    EXPECT_TRUE(same(1, offsets[1]));
  }
  // Reads left pending when the handles close are cancelled and waited for.
  for (int s = 0; s < 3; ++s) ASSERT_TRUE(source->IssueRead(s, 0, buffers[s].data(), 1 << 20));
  // The buffers are declared after the source and are destroyed before it, so no read may still be
  // writing into them once this call returns.
  source->CloseHandles();
  EXPECT_FALSE(source->AnyHandleOpen());
}

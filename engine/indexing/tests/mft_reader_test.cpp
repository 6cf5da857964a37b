// The raw MFT reader over synthetic volumes held in memory: which records
// arrive (once, in table order) across geometries, split and sparse runs,
// $DATA continued in an extension record, bitmap gaps, failed, short and
// pending reads, and the failures that refuse a volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "engine/indexing/mft_reader.h"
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
    if (!r.names.empty()) name.assign(r.NameOf(r.names[0]), r.names[0].nameLength);
    names.push_back(name);
    return stopAfter == 0 || numbers.size() < stopAfter;
  }
  std::vector<uint32_t> numbers;
  std::vector<std::wstring> names;
  std::set<uint32_t> totals;
  size_t stopAfter = 0;
};

// System records plus files 16..16+count-1 under the root.
SyntheticVolume Volume(uint32_t bytesPerSector, uint32_t sectorsPerCluster, int8_t recordByte, uint64_t count) {
  SyntheticVolume v(bytesPerSector, sectorsPerCluster, recordByte);
  v.AddSystemRecords();
  for (uint64_t n = 16; n < 16 + count; ++n) v.AddEntry(n, Ref(5, 5), L"f" + std::to_wstring(n), false, 10);
  return v;
}

std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> r;
  for (uint32_t n = first; n <= last; ++n) r.push_back(n);
  return r;
}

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
  o.readsInFlight = 32;
  return o;
}

TEST(MftReader, EveryRecordInUseOnceInTableOrderAcrossGeometries) {
  struct Case {
    uint32_t bytesPerSector, sectorsPerCluster;
    int8_t recordByte;
  } cases[] = {{512, 8, -10}, {512, 1, 2}, {4096, 1, 1}, {512, 8, -12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytesPerSector << "/" << c.sectorsPerCluster << " " << int(c.recordByte));
    SyntheticVolume v = Volume(c.bytesPerSector, c.sectorsPerCluster, c.recordByte, 40);
    v.At(30).flags = 0;  // a free record
    v.spareRecords = 20;
    MftSourceImage image(v.Build());
    FaultyMftSource source(image, c.bytesPerSector);
    RecordingSink sink;
    ASSERT_TRUE(ix::ReadNtfsMft(source, sink, Options()));
    EXPECT_EQ(sink.numbers, Without(Range(0, 55), {30}));
    EXPECT_EQ(sink.names[17], L"f17");
    EXPECT_FALSE(image.AnyHandleOpen());
    EXPECT_EQ(source.unalignedRefused, 0) << "unbuffered bulk reads stay sector-aligned";
  }
}

TEST(MftReader, RecordSplitBetweenTwoRunsArrivesInItsPlace) {
  // 512-byte clusters, 1024-byte records: the first extent ends in the
  // middle of record 8, the second in the middle of record 20.
  SyntheticVolume v = Volume(512, 1, 2, 30);
  v.mftExtents = {{64, 17}, {400, 24}, {900, 100}};
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  EXPECT_EQ(sink.numbers, Range(0, 45));
  EXPECT_EQ(sink.names[8], L"$BadClus");
  EXPECT_EQ(sink.names[20], L"f20");
}

TEST(MftReader, SparseRunRecordsAreSkipped) {
  SyntheticVolume v = Volume(512, 8, -10, 60);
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
  v.dataExtensionRecord = 12;
  MftSourceImage image(v.Build());
  RecordingSink sink;
  ASSERT_TRUE(ix::ReadNtfsMft(image, sink, Options()));
  EXPECT_EQ(sink.numbers, Range(0, 95)) << "records past record 0's own runs are read too";
}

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
  const uint64_t chunkOne = v.ImageOffsetOfRecord(1024);
  struct Case {
    const char* what;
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
    EXPECT_TRUE(std::is_sorted(sink.numbers.begin(), sink.numbers.end()));
  }
}

TEST(MftReader, SinkStoppingCancelsPendingReadsAndStillSucceeds) {
  SyntheticVolume v = Volume(512, 8, -10, 8000);
  MftSourceImage image(v.Build());
  FaultyMftSource source(image);
  RecordingSink sink;
  sink.stopAfter = 1000;
  ASSERT_TRUE(ix::ReadNtfsMft(source, sink, SmallChunks()));
  EXPECT_EQ(sink.numbers.size(), 1000u);
  EXPECT_EQ(source.cancellations, 7) << "the reads of chunks 1 to 7, issued ahead";
  EXPECT_EQ(source.pendingAtClose, 0);
  EXPECT_FALSE(image.AnyHandleOpen());
}

TEST(MftReader, RefusesVolumesItCannotReadWithHandlesClosed) {
  SyntheticVolume v = Volume(512, 8, -10, 5);
  const std::vector<uint8_t> good = v.Build();
  const uint64_t r0 = v.ImageOffsetOfRecord(0);
  auto patched = [&](uint64_t at, std::vector<uint8_t> with) {
    std::vector<uint8_t> b = good;
    std::copy(with.begin(), with.end(), b.begin() + at);
    return b;
  };
  // Record 0's $DATA mapping pairs, found by their bytes.
  const std::vector<uint8_t> pairs = EncodeRuns(v.BuiltExtents());
  const auto found = std::search(good.begin() + r0, good.begin() + r0 + 1024, pairs.begin(), pairs.end());
  ASSERT_NE(found, good.begin() + r0 + 1024);
  const uint64_t pairsAt = uint64_t(found - good.begin());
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
    EXPECT_TRUE(sink.numbers.empty());
    EXPECT_FALSE(image.AnyHandleOpen());
  }
}

TEST(MftReader, ImageCutShortInsideTheTableYieldsWhatWasRead) {
  SyntheticVolume v = Volume(512, 8, -10, 3000);
  std::vector<uint8_t> bytes = v.Build();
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
  v.mftExtents = {{8, 20}, {-1, 2}, {400, 60}};
  const std::vector<uint8_t> good = v.Build();
  const uint64_t r0 = v.ImageOffsetOfRecord(0);
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> b = good;
    const int flips = 1 + int(next() % 40);
    for (int i = 0; i < flips; ++i) {
      // Mostly inside the boot sector and the first records, where it hurts.
      const uint64_t span = (next() % 4 == 0) ? b.size() : r0 + 40 * 1024;
      const uint64_t at = (next() % 3 == 0) ? next() % 512 : r0 + next() % (span - r0);
      if (at < b.size()) b[at] ^= uint8_t(1u << (next() % 8));
    }
    if (next() % 5 == 0) b.resize(size_t(next() % b.size()));
    if (next() % 7 == 0) b.resize(b.size() + next() % 100000, uint8_t(next()));
    MftSourceImage image(b);
    RecordingSink sink;
    ix::ReadNtfsMft(image, sink, Options());
    EXPECT_TRUE(std::is_sorted(sink.numbers.begin(), sink.numbers.end())) << "round " << round;
    EXPECT_EQ(std::adjacent_find(sink.numbers.begin(), sink.numbers.end()), sink.numbers.end()) << "round " << round;
    EXPECT_FALSE(image.AnyHandleOpen());
  }
}

}  // namespace

// On-disk decoding: record size from the boot sector, the update-sequence
// fix-up, mapping pairs, byte runs, path file numbers and names' UTF-8.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/indexing/mft/mft_format.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/indexing/mft/utf16_to_utf8.h"

namespace {

namespace ix = rg_Zemlok_WenJianSouSuoGongJu;

// The buffer is zeroed apart from the four fields set here, so the start cluster's eight bytes at
// 0x30 read as 4 once its low byte is set. The two-byte sector size is copied in host order, which
// matches the disk's little-endian order on Windows.
std::vector<uint8_t> Boot(uint16_t bytesPerSector, uint8_t sectorsPerCluster, uint8_t recordByte) {
  std::vector<uint8_t> b(512, 0);
  std::memcpy(b.data() + 0x0B, &bytesPerSector, 2);
  b[0x0D] = sectorsPerCluster;
  b[0x30] = 4;
  b[0x40] = recordByte;
  return b;
}

// The record byte is signed. A positive value counts clusters: 0x02 with 512-byte clusters gives
// 1024, and 0x7F with 4096-byte clusters gives 127 * 4096 = 520192. A negative value is a power of
// two: 0xF6 is -10, so 2^10 = 1024. 0xEC (-20) gives 1 MiB and is still accepted, while 0xEB (-21)
// would give 2 MiB and is refused. 0xE0 and 0x81 negate to 32 and 127, too large to shift a 32-bit
// value by, and 4096 is expected for both.
TEST(BootSector, RecordSizeFromGeometry) {
  struct Case {
    uint16_t bytesPerSector;
    uint8_t sectorsPerCluster;
    uint8_t recordByte;
    uint32_t recordSize;  // 0: the boot sector is refused
  } cases[] = {
      {512, 8, 0xF6, 1024},      {512, 8, 0xE0, 4096},    {512, 8, 0xEC, 1u << 20}, {512, 1, 0x02, 1024},
      {4096, 1, 0x01, 4096},     {512, 8, 0xEB, 0},       {512, 8, 0x00, 0},        {0, 8, 0xF6, 0},
      {512, 0, 0xF6, 0},         {512, 8, 0x7F, 520192},  {512, 128, 0x7F, 0},      {512, 8, 0x81, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bytesPerSector << "/" << int(c.sectorsPerCluster) << " byte 0x" << std::hex
                                    << int(c.recordByte));
    const auto b = Boot(c.bytesPerSector, c.sectorsPerCluster, c.recordByte);
    ix::BootValues v;
    EXPECT_EQ(ix::ParseBootSector(b.data(), b.size(), &v), c.recordSize != 0);
    // The decoded fields are compared only after an accepted sector; what a refusal leaves in v is
    // not part of the contract tested here.
    if (c.recordSize) {
      EXPECT_EQ(v.recordSize, c.recordSize);
      EXPECT_EQ(v.clusterSize, uint64_t(c.bytesPerSector) * c.sectorsPerCluster);
      EXPECT_EQ(v.mftStartCluster, 4u);
    }
  }
  const auto b = Boot(512, 8, 0xF6);
  ix::BootValues v;
  // The same bytes pass at 512, so the refusal can only come from the length.
  EXPECT_FALSE(ix::ParseBootSector(b.data(), 511, &v)) << "a short boot sector";
}

// A 1024-byte record with the array at 0x30, count 3, check value 0x1234.
std::vector<uint8_t> FixupRecord(uint32_t size = 1024, uint16_t arrayOffset = 0x30, uint16_t count = 3) {
  // A filler other than zero makes a stray write by the fix-up visible.
  std::vector<uint8_t> r(size, 0xAB);
  std::memcpy(r.data(), "FILE", 4);
  std::memcpy(r.data() + 4, &arrayOffset, 2);
  std::memcpy(r.data() + 6, &count, 2);
  // The array is written only if it fits, since some tests put it past the end on purpose. The
  // header fields above still claim it: offset 0x3FE with count 3 would end at 1028 in a 1024-byte
  // record.
  if (arrayOffset + 2u * count <= size) {
    const uint16_t values[] = {0x1234, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666, 0x7777, 0x8888};
    for (uint16_t i = 0; i < count && i < 9; ++i) std::memcpy(r.data() + arrayOffset + 2 * i, &values[i], 2);
  }
  // The check value goes into the last two bytes of every full 512-byte stride: 510 and 1022 in a
  // 1024-byte record, none in a 40-byte one.
  for (uint32_t at = 510; at + 2 <= size; at += 512) {
    const uint16_t check = 0x1234;
    std::memcpy(r.data() + at, &check, 2);
  }
  return r;
}

// Copying the bytes out avoids reading a uint16_t through a pointer that may be misaligned.
uint16_t At(const std::vector<uint8_t>& r, size_t offset) {
  uint16_t v;
  std::memcpy(&v, r.data() + offset, 2);
  return v;
}

// An array of count n holds one check value followed by n - 1 replacements, so the two strides of
// a 1024-byte record need count 3.
TEST(Fixup, ChecksAndRestoresEachStride) {
  auto r = FixupRecord();
  ASSERT_TRUE(ix::ApplyFixup(r.data(), 1024, 512));
  EXPECT_EQ(At(r, 510), 0x1111);
  EXPECT_EQ(At(r, 1022), 0x2222);

  auto bad = FixupRecord();
  // This turns the stored 0x1234 into 0x1235 in the second stride while the first still matches,
  // so testing just the first stride would not be enough.
  bad[1022] ^= 1;
  EXPECT_FALSE(ix::ApplyFixup(bad.data(), 1024, 512)) << "the second check value differs";

  auto outside = FixupRecord(1024, 0x3FE, 3);
  EXPECT_FALSE(ix::ApplyFixup(outside.data(), 1024, 512)) << "the array does not fit";

  auto tiny = FixupRecord(40, 0x30, 3);
  EXPECT_FALSE(ix::ApplyFixup(tiny.data(), 40, 512)) << "shorter than 48 bytes";

  auto none = FixupRecord(1024, 0x30, 0);
  const auto before = none;
  EXPECT_TRUE(ix::ApplyFixup(none.data(), 1024, 512));
  EXPECT_EQ(none, before) << "count 0 changes nothing";

  auto nine = FixupRecord(1024, 0x30, 9);
  ASSERT_TRUE(ix::ApplyFixup(nine.data(), 1024, 512)) << "only the strides inside the record are checked";
  EXPECT_EQ(At(nine, 510), 0x1111);
  EXPECT_EQ(At(nine, 1022), 0x2222);
}

TEST(Fixup, StrideIsFiveHundredTwelveWhateverTheSectorSize) {
  // A 4096-byte record of a 4096-byte-sector volume carries 8 check values.
  auto r = FixupRecord(4096, 0x30, 9);
  ASSERT_TRUE(ix::ApplyFixup(r.data(), 4096, ix::kFixupStride));
  // Stride i gets back the array's i-th replacement: 0x1111 at offset 510, up to 0x8888 at offset
  // 4094.
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(At(r, size_t(i) * 512 - 2), 0x1111 * i) << "stride " << i;
}

// A header's low nibble is the byte count of the length and its high nibble that of the signed
// cluster delta. 11 08 10 is 8 clusters at 16; 11 04 F0 then adds -16 and lands on cluster 0.
// Header 01 has no delta, which marks a sparse run. Header 10 has no length and 91 claims a
// nine-byte delta, so both are refused.
TEST(MappingPairs, DecodesRunsAndRefusesMalformedHeaders) {
  struct Case {
    std::vector<uint8_t> pairs;
    bool ok;
    std::vector<ix::ClusterRun> runs;
  } cases[] = {
      {{0x11, 0x08, 0x10, 0x11, 0x04, 0xF0, 0x00}, true, {{16, 8, false}, {0, 4, false}}},
      {{0x01, 0x05, 0x00}, true, {{0, 5, true}}},
      {{0x21, 0x10, 0x00, 0x02, 0x00}, true, {{512, 16, false}}},
      {{0x10, 0x05, 0x00}, false, {}},
      {{0x91, 0x05, 0x00}, false, {}},
      {{0x33, 0x01, 0x02}, false, {}},  // fields run past the attribute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pairs));
    std::vector<ix::ClusterRun> runs;
    EXPECT_EQ(ix::DecodeMappingPairs(c.pairs.data(), uint32_t(c.pairs.size()), 0, runs), c.ok);
    if (!c.ok) continue;
    ASSERT_EQ(runs.size(), c.runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].startCluster, c.runs[i].startCluster);
      EXPECT_EQ(runs[i].length, c.runs[i].length);
      EXPECT_EQ(runs[i].sparse, c.runs[i].sparse);
    }
  }
  std::vector<ix::ClusterRun> runs;
  const uint8_t pairs[] = {0x11, 0x08, 0x10, 0x00};
  // These pairs would decode from offset 0; starting at 4 leaves no byte to read.
  EXPECT_FALSE(ix::DecodeMappingPairs(pairs, 4, 4, runs)) << "an offset at the attribute's end";
}

// A sparse run takes up stream space like any other: 8, 4 and 2 clusters start at clusters 0, 8
// and 12, and the stream ends at 14 * 4096. The lookup is half-open, so the first byte of a run
// belongs to that run and the end offset belongs to none.
TEST(ByteRuns, StreamOffsetsLookupAndOverflow) {
  std::vector<ix::ByteRun> runs;
  ASSERT_TRUE(ix::BuildByteRuns({{16, 8, false}, {0, 4, true}, {100, 2, false}}, 4096, runs));
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_EQ(runs[1].streamOffset, 8u * 4096);
  EXPECT_EQ(runs[2].streamOffset, 12u * 4096);
  EXPECT_EQ(ix::FindByteRun(runs, 0), 0);
  EXPECT_EQ(ix::FindByteRun(runs, 8 * 4096 - 1), 0);
  EXPECT_EQ(ix::FindByteRun(runs, 8 * 4096), 1);
  EXPECT_EQ(ix::FindByteRun(runs, 14 * 4096), -1);

  EXPECT_FALSE(ix::BuildByteRuns({{1, UINT64_MAX / 2, false}}, 4096, runs)) << "length overflows";
  // The vector still held three runs from the call above, so a refusal has to clear it as well.
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(ix::BuildByteRuns({{INT64_MAX / 2, 1, false}}, 4096, runs)) << "disk position overflows";
}

TEST(PathFileNumber, CheckValuesAndStability) {
  EXPECT_EQ(ix::PathCrc64("123456789", 9), 0xE9C6D914C4B8D9CAULL);
  // The file number is the low 48 bits of the CRC: E9C6D914C4B8D9CA loses its top two bytes, E9C6.
  EXPECT_EQ(ix::PathFileNumber("123456789", 9), 0xD914C4B8D9CAULL);
  EXPECT_EQ(ix::PathFileNumber(zem::Text(L"Y:\\a.txt")), 0x31C4DCF5639DULL);
  EXPECT_EQ(ix::PathFileNumber(zem::Text(L"Y:\\a.txt")), ix::PathFileNumber("Y:\\a.txt", 8));
  // The name is the same and only the directory differs, so the whole path must enter the hash.
  EXPECT_NE(ix::PathFileNumber(zem::Text(L"Y:\\x\\a.txt")), ix::PathFileNumber(zem::Text(L"Y:\\y\\a.txt")));
  EXPECT_EQ(ix::PathFileNumber(zem::Text(L"Y:\\报告.docx")), ix::PathFileNumber("Y:\\\xE6\x8A\xA5\xE5\x91\x8A.docx", 14));
}

}  // namespace

#include "engine/indexing/local_time.h"
#include "engine/textkit/files/drives.h"

namespace {

TEST(LocalTime, FastConversionMatchesTheSystemOne) {
  const int64_t bias = rg_Zemlok_WenJianSouSuoGongJu::CurrentLocalBiasTicks();
  const uint64_t times[] = {0ULL,
                            94353120000000000ULL,   // 1899-12-30
                            94354848000000000ULL,   // 1900-01-01
                            94354848009999999ULL,
                            116444736000000000ULL,  // 1970
                            133594528890000000ULL,  // 2024-05-06 07:08:09
                            133594528891234567ULL,  // with a fraction of a second
                            157766400000000000ULL,
                            2650467743990000000ULL + 1};
  for (uint64_t t : times) {
    SCOPED_TRACE(t);
    // The values are in days, so 1e-9 allows about 86 microseconds. The 0.1234567 second fraction
    // in the list is about 1.4e-6 days, so losing it in one of the two conversions would fail.
    EXPECT_NEAR(rg_Zemlok_WenJianSouSuoGongJu::FileTimeToLocalOleDateFast(t, bias),
                tolvar_file::FileTimeToLocalOleDate(t), 1e-9);
  }
}


// U+07FF and U+FFFF are the last code points of the two-byte and three-byte forms. A surrogate
// without its partner becomes the three bytes EF BF BD and must not swallow the unit after it: in
// the last case the A survives, and the second of two high surrogates still pairs with the low
// one.
TEST(NameUtf8, EveryUnitWidthAndLoneSurrogatesAppendedAfterWhatIsThere) {
  struct Case {
    std::wstring units;
    std::string bytes;
  } cases[] = {
      {L"", ""},
      {L"readme.txt", "readme.txt"},
      {L"caf\u00e9\u07ff", "caf\xc3\xa9\xdf\xbf"},
      {L"\u62a5\u544a2024.docx\uffff", "\xe6\x8a\xa5\xe5\x91\x8a" "2024.docx\xef\xbf\xbf"},
      {L"a\xd83d\xde00z", "a\xf0\x9f\x98\x80z"},                        // a pair: 4 bytes for 2 units
      {L"\xd83d\xde00\xd83d\xde00\xd83d\xde00", "\xf0\x9f\x98\x80\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},  // pairs only: 4 bytes for 2 units
      {L"\xd83d", "\xef\xbf\xbd"},                                         // high at the end
      {L"\xde00" L"a", "\xef\xbf\xbd" "a"},                                   // low alone
      {L"\xd83d" L"A\xd83d\xd83d\xde00", "\xef\xbf\xbd" "A\xef\xbf\xbd\xf0\x9f\x98\x80"},  // high, then no low
  };
  for (const Case& c : cases) {
    // The existing text shows that the bytes are added behind what the string holds instead of
    // replacing it.
    std::string out = "kept";
    ix::AppendUtf8(c.units.data(), c.units.size(), out);
    EXPECT_EQ(out, "kept" + c.bytes) << testing::PrintToString(c.units);
  }
}

}  // namespace

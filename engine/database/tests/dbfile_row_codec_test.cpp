// Tests of the index file's row codec: golden bytes of the primitive codings,
// the field table and rows, the reader's refusals, and round trips.
#include <gtest/gtest.h>

#include <random>

#include "engine/database/index_file/row_codec.h"

using namespace zem;
using namespace zem::dbfile;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const WriteBuffer& b) { return Bytes(b.data(), b.data() + b.size()); }

// A paged row table in plain memory, the shape the row store keeps.
class TestRows : public RowPagesSource, public RowPagesTarget {
 public:
  explicit TestRows(int32_t stride = 0) : stride_(stride) {}
  int32_t RowCount() const override { return count_; }
  const uint8_t* RowPage(int32_t page) const override {
    return page < static_cast<int32_t>(pages_.size()) ? pages_[page].data() : nullptr;
  }
  bool CreateRows(int32_t count, int32_t stride) override {
    stride_ = stride;
    count_ = count;
    pages_.assign((count + kRowsPerPage - 1) / kRowsPerPage, Bytes(static_cast<size_t>(stride) * kRowsPerPage));
    return true;
  }
  uint8_t* MutableRowPage(int32_t page) override { return pages_[page].data(); }
  void PushFreeSlot(int32_t id) override { freed.push_back(id); }

  uint8_t* Row(int32_t id) { return pages_[id >> kRowPageShift].data() + (id & (kRowsPerPage - 1)) * stride_; }
  uint8_t* Append() {
    if (count_ % kRowsPerPage == 0) pages_.emplace_back(static_cast<size_t>(stride_) * kRowsPerPage);
    return Row(count_++);
  }
  std::vector<int32_t> freed;

 private:
  int32_t stride_ = 0;
  int32_t count_ = 0;
  std::vector<Bytes> pages_;
};

void Put(uint8_t* row, const FieldDesc& f, uint64_t v) { std::memcpy(row + f.offset, &v, f.width); }
uint64_t Get(const uint8_t* row, const FieldDesc& f) {
  uint64_t v = 0;
  std::memcpy(&v, row + f.offset, f.width);
  return v;
}

const FieldDesc& Field(const FieldTable& t, const wchar_t* name) {
  for (const FieldDesc& f : t)
    if (f.name == name) return f;
  throw std::runtime_error("no field");
}

// Writes live rows given as {name, type, parent, number} plus optional values.
struct RowValues {
  int32_t name, parent;
  uint8_t type;
  int64_t number;
  uint64_t size = 0, modified = 0;
};

Bytes WriteSection4(TestRows& rows, const FieldTable& t) {
  WriteBuffer b;
  EXPECT_TRUE(WriteRows(rows, b, nullptr, t));
  return ToBytes(b);
}

bool ReadSection4(const Bytes& data, const FieldTable& t, TestRows& out, Text& error, size_t start = 0) {
  size_t cursor = start;
  int32_t stride = 0;
  for (const FieldDesc& f : t) stride += f.width;
  return ReadRows(out, data.data(), data.size(), cursor, t, stride, error);
}

}  // namespace

TEST(DbFileCodec, ZigzagVarintGoldenBytes) {
  const struct {
    int64_t v;
    Bytes bytes;
  } cases[] = {{0, {0x00}},        {-1, {0x01}},        {1, {0x02}},
               {63, {0x7E}},       {-64, {0x7F}},       {64, {0x80, 0x01}},
               {300, {0xD8, 0x04}}, {INT64_MIN, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}}};
  for (const auto& c : cases) {
    WriteBuffer b;
    ASSERT_TRUE(ZigzagVarintWrite(b, c.v));
    EXPECT_EQ(ToBytes(b), c.bytes) << c.v;
    size_t pos = 0;
    uint64_t z = 0;
    ASSERT_EQ(ReadVarint(b.data(), b.size(), pos, z), VarintStatus::kOk);
    EXPECT_EQ(ZigzagDecode(z), c.v);
    EXPECT_EQ(pos, b.size());
  }
}

TEST(DbFileCodec, VarintReaderRefusesLongAndCutForms) {
  Bytes tenHigh(10, 0x80);
  size_t pos = 0;
  uint64_t z = 0;
  EXPECT_EQ(ReadVarint(tenHigh.data(), tenHigh.size(), pos, z), VarintStatus::kTooLong);
  Bytes cut = {0x80, 0x80};
  pos = 0;
  EXPECT_EQ(ReadVarint(cut.data(), cut.size(), pos, z), VarintStatus::kTruncated);
  pos = 2;
  EXPECT_EQ(ReadVarint(cut.data(), cut.size(), pos, z), VarintStatus::kNoByte);
}

TEST(DbFileCodec, TimeDeltaAndSizeWidth) {
  uint8_t buf[16];
  ASSERT_EQ(PutTimeDelta(buf, 511), 3u);
  EXPECT_EQ(Bytes(buf, buf + 3), (Bytes{0x02, 0xFF, 0x01}));
  ASSERT_EQ(PutTimeDelta(buf, 256 - 511), 2u);
  EXPECT_EQ(Bytes(buf, buf + 2), (Bytes{0x81, 0xFF}));
  EXPECT_EQ(PutTimeDelta(buf, 0), 2u);  // a zero delta still carries one byte
  EXPECT_EQ(SizeWidthOf(0), 1);
  EXPECT_EQ(SizeWidthOf(255), 1);
  EXPECT_EQ(SizeWidthOf(256), 2);
  EXPECT_EQ(SizeWidthOf(1000000), 3);
  EXPECT_EQ(SizeWidthOf(uint64_t{1} << 40), 6);
}

TEST(DbFileCodec, FieldDescriptorGoldenBytes) {
  FieldTable t = {{kFieldNameIndex, kTypeI32, 4, 0}};
  WriteBuffer b;
  ASSERT_TRUE(WriteFieldTable(b, nullptr, t));
  Bytes expect = {0x01, 0, 0, 0,  // count
                  0x19, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x87, 0x65, 0xF6, 0x4E, 0x0D,
                  0x54, 0x22, 0x7D, 0x15, 0x5F, 0x00, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00};
  EXPECT_EQ(ToBytes(b), expect);
}

TEST(DbFileCodec, FieldTableRoundTripAndEngineCheck) {
  for (unsigned mask : {0u, 0x3Fu, 0x06u, 0x21u}) {
    FieldTable t = MakeEngineFieldTable(mask);
    WriteBuffer b;
    ASSERT_TRUE(WriteFieldTable(b, nullptr, t));
    FieldTable back;
    size_t cursor = 0;
    Text error;
    ASSERT_TRUE(ReadFieldTable(b.data(), b.size(), back, cursor, error)) << error;
    EXPECT_EQ(cursor, b.size());
    EXPECT_EQ(back, t);
    EXPECT_TRUE(CheckEngineFieldTable(back, error)) << error;
  }
  FieldTable all = MakeEngineFieldTable(0x3F);
  EXPECT_EQ(all.back().offset, 37);
  EXPECT_EQ(all.back().offset + all.back().width, 42);
}

TEST(DbFileCodec, EngineCheckRefusesForeignTables) {
  const FieldTable base = MakeEngineFieldTable(0x3F);
  std::vector<FieldTable> bad;
  bad.push_back(FieldTable(base.begin(), base.begin() + 3));  // a core field missing
  FieldTable t = base;
  t[1].width = 2;  // passes the width minimum, but not the engine's table
  bad.push_back(t);
  t = base;
  t[5].width = 4;  // 文件大小 narrower than 6
  bad.push_back(t);
  t = base;
  std::swap(t[4], t[5]);  // optional fields out of order
  bad.push_back(t);
  t = base;
  t.push_back({L"备注", kTypeText16, 8, 0});  // unknown name, pointer type
  bad.push_back(t);
  t = base;
  t[6].type = kTypeI64;  // 修改时间 with another type
  bad.push_back(t);
  t = base;
  t.push_back(base[9]);  // a field twice
  bad.push_back(t);
  for (size_t i = 0; i < bad.size(); ++i) {
    Text error;
    EXPECT_FALSE(CheckEngineFieldTable(bad[i], error)) << i;
    EXPECT_NE(error.find(L"字段表非法"), Text::npos);
  }
  // Stored offsets are not trusted: the check lays the table out anew.
  t = base;
  for (FieldDesc& f : t) f.offset = 1000;
  Text error;
  ASSERT_TRUE(CheckEngineFieldTable(t, error));
  EXPECT_EQ(t, base);
}

TEST(DbFileCodec, FieldTableReaderRefusals) {
  Text error;
  FieldTable t;
  size_t cursor = 0;
  EXPECT_FALSE(ReadFieldTable(nullptr, 0, t, cursor, error));
  EXPECT_EQ(error.size(), 36u);  // the tag alone
  Bytes minusOne = {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_FALSE(ReadFieldTable(minusOne.data(), minusOne.size(), t, cursor, error));
  EXPECT_EQ(error.substr(36), L":字段数据长度越界");
  Bytes noLength = {1, 0, 0, 0, 0x19};
  EXPECT_FALSE(ReadFieldTable(noLength.data(), noLength.size(), t, cursor, error));
  EXPECT_EQ(error.size(), 36u);
  // A name length that runs past its descriptor.
  Bytes nameLong = {1, 0, 0, 0, 13, 0, 0, 0, 40, 0, 0, 0, 3, 4, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(ReadFieldTable(nameLong.data(), nameLong.size(), t, cursor, error));
  EXPECT_EQ(error.substr(36), L":字段数据长度越界");
  Bytes none = {0, 0, 0, 0};
  t.clear();
  EXPECT_TRUE(ReadFieldTable(none.data(), none.size(), t, cursor, error));
  EXPECT_EQ(cursor, 4u);
  EXPECT_TRUE(t.empty());
}

TEST(DbFileCodec, RowExampleGoldenBytes) {
  // Optional fields 文件大小 (bit 0) and 修改时间 (bit 1).
  FieldTable t = MakeEngineFieldTable(0x06);
  TestRows rows(22);
  uint8_t* r = rows.Append();
  Put(r, t[0], 2);
  Put(r, t[1], 0);
  Put(r, t[2], 0);
  Put(r, t[3], 10);
  Put(r, Field(t, kFieldSize), 1000);
  EXPECT_EQ(WriteSection4(rows, t), (Bytes{1, 0, 0, 0, 0x01, 0x02, 0x04, 0x00, 0x00, 0x14, 0xE8, 0x03}));
}

TEST(DbFileCodec, EmptyTableDeletedSlotsAndParentDeltas) {
  FieldTable t = MakeEngineFieldTable(0);
  TestRows empty(17);
  EXPECT_EQ(WriteSection4(empty, t), (Bytes{0, 0, 0, 0}));

  TestRows rows(17);
  const int32_t parents[] = {7, 9, 7, 9, 7};
  for (int i = 0; i < 5; ++i) {
    uint8_t* r = rows.Append();
    Put(r, t[2], static_cast<uint32_t>(parents[i]));  // name 0, type 0, number 0
  }
  Bytes b = WriteSection4(rows, t);
  ASSERT_EQ(b.size(), 4u + 5 * 5);
  const uint8_t parentBytes[] = {0x0E, 0x04, 0x03, 0x04, 0x03};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b[4 + i * 5 + 3], parentBytes[i]) << i;

  // Deleted slots cost one byte and come back queued in ascending order; a
  // row whose parent is -2 is written as deleted.
  TestRows mixed(17);
  for (int i = 0; i < 6; ++i) {
    uint8_t* r = mixed.Append();
    Put(r, t[0], i);
    Put(r, t[2], 0xFFFFFFFF);
  }
  Put(mixed.Row(1), t[0], 0xFFFFFFFE);
  Put(mixed.Row(4), t[0], 0xFFFFFFFE);
  Put(mixed.Row(3), t[2], 0xFFFFFFFE);
  Bytes m = WriteSection4(mixed, t);
  TestRows back;
  Text error;
  ASSERT_TRUE(ReadSection4(m, t, back, error)) << error;
  EXPECT_EQ(back.freed, (std::vector<int32_t>{1, 3, 4}));
  EXPECT_EQ(static_cast<int32_t>(Get(back.Row(1), t[0])), -2);
  EXPECT_EQ(Get(back.Row(5), t[0]), 5u);
}

TEST(DbFileCodec, RoundTripEveryOptionalField) {
  FieldTable t = MakeEngineFieldTable(0x3F);
  TestRows rows(42);
  std::mt19937_64 rng(7);
  const int32_t n = kRowsPerPage + 1000;  // crosses a page
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* r = rows.Append();
    Put(r, t[0], rng() % 5000);
    Put(r, t[1], rng() % 3 == 0 ? 255 : rng() % 40);
    Put(r, t[2], i == 0 ? 0xFFFFFFFF : rng() % i);
    Put(r, t[3], rng());
    for (size_t k = 4; k < t.size(); ++k) {
      if (rng() % 4 == 0) continue;  // absent
      uint64_t v = rng();
      if (t[k].name == kFieldSize) v >>= rng() % 64;
      Put(r, t[k], v);
    }
    if (rng() % 50 == 0) Put(r, t[0], 0xFFFFFFFE);
  }
  Bytes b = WriteSection4(rows, t);
  TestRows back;
  Text error;
  ASSERT_TRUE(ReadSection4(b, t, back, error)) << error;
  ASSERT_EQ(back.RowCount(), n);
  for (int32_t i = 0; i < n; ++i) {
    if (static_cast<int32_t>(Get(rows.Row(i), t[0])) == -2) {
      EXPECT_EQ(static_cast<int32_t>(Get(back.Row(i), t[0])), -2);
      continue;
    }
    ASSERT_EQ(std::memcmp(rows.Row(i), back.Row(i), 42), 0) << i;
  }
}

// Rows coded a chunk at a time on the workers give the one-pass bytes, with
// rows that leave a delta base unset for whole chunks (deleted runs, a time
// field absent for long stretches).
TEST(DbFileCodec, ChunkedWriteEqualsOnePass) {
  FieldTable t = MakeEngineFieldTable(0x3F);
  TestRows rows(42);
  std::mt19937_64 rng(5);
  const int32_t n = 5000;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* r = rows.Append();
    Put(r, t[0], rng() % 900);
    Put(r, t[1], rng() % 40);
    Put(r, t[2], i == 0 ? 0xFFFFFFFF : rng() % i);
    Put(r, t[3], rng() >> (rng() % 64));
    for (size_t k = 4; k < t.size(); ++k) {
      // 创建时间 only in the first and last hundred rows.
      if (t[k].name == kFieldCreated && i > 100 && i < n - 100) continue;
      if (rng() % 3 != 0) Put(r, t[k], rng() >> (rng() % 64));
    }
    if ((i >= 1000 && i < 1700) || rng() % 20 == 0) Put(r, t[0], 0xFFFFFFFE);  // deleted
    if (i % 97 == 0) Put(r, t[2], 0xFFFFFFFE);                                 // in mid-removal
  }
  WriteBuffer one;
  ASSERT_TRUE(WriteRowsChunked(rows, one, nullptr, t, 0));
  for (int32_t chunk : {1, 3, 64, 500, kWriteChunkRows}) {
    WriteBuffer b;
    ASSERT_TRUE(WriteRowsChunked(rows, b, nullptr, t, chunk)) << chunk;
    EXPECT_TRUE(ToBytes(b) == ToBytes(one)) << "chunk " << chunk;
    // Through a file: the same bytes, and a short write is a failure.
    struct Sink : ByteWriter {
      Bytes bytes;
      size_t failAfter = SIZE_MAX;
      bool Write(const uint8_t* d, size_t k) override {
        if (bytes.size() + k > failAfter) return false;
        bytes.insert(bytes.end(), d, d + k);
        return true;
      }
    } sink, failing;
    WriteBuffer c, e;
    ASSERT_TRUE(WriteRowsChunked(rows, c, &sink, t, chunk));
    EXPECT_EQ(c.size(), 0u);
    EXPECT_TRUE(sink.bytes == ToBytes(one)) << "chunk " << chunk;
    failing.failAfter = one.size() / 2;
    EXPECT_FALSE(WriteRowsChunked(rows, e, &failing, t, chunk));
  }
}

// Rows decoded a chunk at a time on the workers equal the one-pass decode:
// rows, free slots in id order, the end cursor, and on damaged input the
// same refusal and text.
TEST(DbFileCodec, ChunkedDecodeEqualsOnePass) {
  FieldTable t = MakeEngineFieldTable(0x3F);
  TestRows rows(42);
  std::mt19937_64 rng(11);
  const int32_t n = 3000;
  for (int32_t i = 0; i < n; ++i) {
    uint8_t* r = rows.Append();
    Put(r, t[0], rng() % 900);
    Put(r, t[1], rng() % 3 == 0 ? 255 : rng() % 40);
    Put(r, t[2], i == 0 ? 0xFFFFFFFF : rng() % i);
    Put(r, t[3], rng() >> (rng() % 64));
    for (size_t k = 4; k < t.size(); ++k)
      if (rng() % 3 != 0) Put(r, t[k], rng() >> (rng() % 64));
    if (rng() % 20 == 0) Put(r, t[0], 0xFFFFFFFE);
  }
  const Bytes good = WriteSection4(rows, t);
  struct Outcome {
    bool ok;
    Text error;
    size_t cursor;
    std::vector<int32_t> freed;
    Bytes rowBytes;
  };
  auto decode = [&](const Bytes& data, int32_t chunk) {
    TestRows back;
    Outcome o;
    o.cursor = 0;
    o.ok = ReadRowsChunked(back, data.data(), data.size(), o.cursor, t, 42, o.error, chunk);
    o.freed = back.freed;
    if (o.ok)
      for (int32_t i = 0; i < back.RowCount(); ++i) o.rowBytes.insert(o.rowBytes.end(), back.Row(i), back.Row(i) + 42);
    return o;
  };
  std::vector<Bytes> inputs = {good};
  for (size_t cut : {size_t{5}, good.size() / 3, good.size() / 2, good.size() - 1}) inputs.emplace_back(good.begin(), good.begin() + cut);
  for (size_t at : {good.size() / 4, good.size() / 2, good.size() * 9 / 10}) {
    Bytes b = good;
    b[at] = 0xFF;  // a varint that runs on, or a width out of range
    inputs.push_back(b);
  }
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Outcome one = decode(inputs[k], 0);
    if (k == 0) {
      ASSERT_TRUE(one.ok) << one.error;
      EXPECT_EQ(one.cursor, good.size());
      EXPECT_FALSE(one.freed.empty());
    }
    for (int32_t chunk : {1, 7, 256, kReadChunkRows}) {
      const Outcome c = decode(inputs[k], chunk);
      EXPECT_EQ(c.ok, one.ok) << "input " << k << ", chunk " << chunk;
      EXPECT_EQ(c.error, one.error) << "input " << k << ", chunk " << chunk;
      if (!one.ok) continue;
      EXPECT_EQ(c.cursor, one.cursor) << "input " << k << ", chunk " << chunk;
      EXPECT_EQ(c.freed, one.freed) << "input " << k << ", chunk " << chunk;
      EXPECT_TRUE(c.rowBytes == one.rowBytes) << "input " << k << ", chunk " << chunk;
    }
  }
}

TEST(DbFileCodec, RowReaderRefusals) {
  FieldTable t = MakeEngineFieldTable(0);
  struct Case {
    const char* what;
    Bytes data;
    const wchar_t* text;  // expected end of the error text
  };
  const Case cases[] = {
      {"ten-byte varint", {1, 0, 0, 0, 0x00, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
       L":差分varint超长(>10字节)"},
      {"cut varint", {1, 0, 0, 0, 0x00, 0x80}, L":差分varint截断"},
      {"negative name index", {1, 0, 0, 0, 0x00, 0x01, 0, 0, 0}, L":文件名索引越界"},
      {"parent -2", {1, 0, 0, 0, 0x00, 0x00, 0x00, 0x03, 0x00}, L":父索引越界"},
      {"parent beyond rows", {1, 0, 0, 0, 0x00, 0x00, 0x00, 0x02, 0x00}, L":父索引越界"},
      {"rows past bytes", {3, 0, 0, 0, 0x80, 0x80}, L"记录数量越界:3"},
      {"no count", {1, 0}, L"记录数量越界:0"},
  };
  for (const Case& c : cases) {
    TestRows back;
    Text error;
    EXPECT_FALSE(ReadSection4(c.data, t, back, error)) << c.what;
    ASSERT_GE(error.size(), wcslen(c.text)) << c.what;
    EXPECT_EQ(error.substr(error.size() - wcslen(c.text)), c.text) << c.what;
  }
  // Parent -1 passes; a row count equal to the bytes that follow passes.
  TestRows ok;
  Text error;
  EXPECT_TRUE(ReadSection4(Bytes{1, 0, 0, 0, 0x00, 0x00, 0x00, 0x01, 0x00}, t, ok, error)) << error;
  TestRows three;
  EXPECT_TRUE(ReadSection4(Bytes{3, 0, 0, 0, 0x80, 0x80, 0x80}, t, three, error)) << error;
  // A start offset not below the length.
  TestRows none;
  EXPECT_FALSE(ReadSection4(Bytes{0, 0, 0, 0}, t, none, error, 4));
  EXPECT_EQ(error, L"加载数据起始偏移越界:4/4");
}

TEST(DbFileCodec, SizeWidthByteChecked) {
  FieldTable t = MakeEngineFieldTable(0x02);  // 文件大小 only
  for (uint8_t w : {0, 7}) {
    TestRows back;
    Text error;
    Bytes data = {1, 0, 0, 0, 0x01, w, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(ReadSection4(data, t, back, error));
    EXPECT_NE(error.find(L":大小值字节数非法:" + std::to_wstring(w)), Text::npos);
  }
}

TEST(DbFileCodec, BackwardTimeAndAllZeroOptionals) {
  FieldTable t = MakeEngineFieldTable(0x04);  // 修改时间
  TestRows rows(22);
  Put(rows.Append(), t[4], 511);
  Put(rows.Append(), t[4], 256);
  rows.Append();  // all optional values zero
  Bytes b = WriteSection4(rows, t);
  EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 4 + 8), (Bytes{0x01, 0, 0, 0, 0, 0x02, 0xFF, 0x01}));
  EXPECT_EQ(Bytes(b.begin() + 12, b.begin() + 12 + 7), (Bytes{0x01, 0, 0, 0, 0, 0x81, 0xFF}));
  EXPECT_EQ(Bytes(b.begin() + 19, b.end()), (Bytes{0x00, 0, 0, 0, 0}));
  TestRows back;
  Text error;
  ASSERT_TRUE(ReadSection4(b, t, back, error)) << error;
  EXPECT_EQ(Get(back.Row(0), t[4]), 511u);
  EXPECT_EQ(Get(back.Row(1), t[4]), 256u);
  EXPECT_EQ(Get(back.Row(2), t[4]), 0u);
}

TEST(DbFileCodec, StreamingWriterFlushesAndReportsShortWrite) {
  struct Sink : ByteWriter {
    Bytes got;
    int writes = 0;
    int failAt = -1;
    bool Write(const uint8_t* d, size_t n) override {
      if (writes++ == failAt) return false;
      got.insert(got.end(), d, d + n);
      return true;
    }
  };
  FieldTable t = MakeEngineFieldTable(0);
  TestRows rows(17);
  // Alternating far-apart file numbers give ten-byte varints: > 5 MiB in all.
  for (int i = 0; i < 4 * kRowsPerPage; ++i) Put(rows.Append(), t[3], (i & 1) ? uint64_t{0x8000000000000000} : 0);
  Sink sink;
  WriteBuffer b;
  ASSERT_TRUE(WriteRows(rows, b, &sink, t));
  EXPECT_GT(sink.writes, 1);
  EXPECT_EQ(b.size(), 0u);
  EXPECT_EQ(sink.got, WriteSection4(rows, t));
  Sink failing;
  failing.failAt = 0;
  WriteBuffer b2;
  EXPECT_FALSE(WriteRows(rows, b2, &failing, t));
  WriteBuffer small;
  small.SetGrowthLimitForTest(100);
  EXPECT_FALSE(WriteRows(rows, small, nullptr, t));
}

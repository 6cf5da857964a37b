// Tests of the table field descriptor's stream form and equality, and the id
// array's start.
#include <gtest/gtest.h>

#include "engine/foundation/memory/table_field.h"

namespace zem {
namespace {

using namespace rg_TolvarMoKuai_NeiCunShuJuKu;

// Fixes the byte layout: int32 name size in bytes, the name with its zero unit, one byte of type,
// then width and offset with 4 bytes each. Five characters give 4 + 12 + 1 + 4 + 4 = 25 bytes.
TEST(TableField, StreamRoundTrip) {
  rg_ShuJuKuZiDuan f;
  f.name = L"文件名索引";
  f.type = kFieldType4Bytes;
  f.width = 4;
  f.offset = 12;
  ByteBuffer out;
  f.Write(out);
  ASSERT_EQ(out.size(), size_t(4 + 12 + 1 + 4 + 4));
  EXPECT_EQ(out[0], 12);  // 5 units + the zero unit, 2 bytes each
  EXPECT_EQ(out[4 + 10], 0);
  // Byte 16 follows the 4 size bytes and 12 name bytes, so it is the type code.
  EXPECT_EQ(out[16], 3);
  rg_ShuJuKuZiDuan back;
  EXPECT_EQ(back.Read(out.data(), int32_t(out.size())), int32_t(out.size()));
  EXPECT_TRUE(back == f);

  rg_ShuJuKuZiDuan empty, emptyBack;
  ByteBuffer e;
  empty.Write(e);
  // An empty name still stores its zero unit: 4 + 2 + 1 + 4 + 4 = 15.
  EXPECT_EQ(emptyBack.Read(e.data(), int32_t(e.size())), 15);
  EXPECT_TRUE(emptyBack == empty);
}

// The valid name size here is 8 (three characters and the zero unit). The cases offer a negative,
// zero, odd and oversized count, then a stream one byte short and one too short for the count
// itself. A refusal returns 0 and leaves the old name untouched.
TEST(TableField, MalformedStreamsAreRefused) {
  rg_ShuJuKuZiDuan f;
  f.name = L"父索引";
  ByteBuffer good;
  f.Write(good);
  struct Case {
    int32_t byteCount;  // replaces the stored name size
    int32_t size;       // bytes offered
  };
  const Case cases[] = {
      {-4, int32_t(good.size())}, {0, int32_t(good.size())}, {7, int32_t(good.size())},
      {1000, int32_t(good.size())}, {8, int32_t(good.size()) - 1}, {8, 3},
  };
  for (const Case& c : cases) {
    ByteBuffer b = good;
    std::memcpy(b.data(), &c.byteCount, 4);
    rg_ShuJuKuZiDuan r;
    r.name = L"keep";
    EXPECT_EQ(r.Read(b.data(), c.size), 0) << c.byteCount << " " << c.size;
    EXPECT_EQ(r.name, L"keep");
  }
  // A name without its terminating zero unit.
  ByteBuffer b = good;
  // Byte 10 is the low byte of the zero unit, after the size and three 2-byte characters.
  b[4 + 6] = 'x';
  rg_ShuJuKuZiDuan r;
  EXPECT_EQ(r.Read(b.data(), int32_t(b.size())), 0);
}

TEST(TableField, EqualityIsExact) {
  rg_ShuJuKuZiDuan a, b;
  a.name = L"Name";
  b.name = L"name";
  EXPECT_FALSE(a == b);
  b.name = L"Name";
  EXPECT_TRUE(a == b);
  b.offset = 1;
  EXPECT_FALSE(a == b);
  rg_ShuJuKuZiDuan c = a;
  EXPECT_TRUE(c == a);
}

TEST(TableField, WidthsOfTypeCodes) {
  EXPECT_EQ(FieldWidthOfType(1), 1);
  EXPECT_EQ(FieldWidthOfType(2), 2);
  EXPECT_EQ(FieldWidthOfType(3), 4);
  EXPECT_EQ(FieldWidthOfType(5), 8);
  // Code 12 has no width of its own: it takes the second argument, and without one the result is
  // -1.
  EXPECT_EQ(FieldWidthOfType(12, 20), 20);
  EXPECT_EQ(FieldWidthOfType(12), -1);
  EXPECT_EQ(FieldWidthOfType(4), -1);
}

TEST(IdArray, EmptyFieldTableAndExactFill) {
  rg_IDShuZuLei ids;
  EXPECT_EQ(ids.Fill(0, 0), 1);
  EXPECT_EQ(ids.count(), 0);
  EXPECT_EQ(ids.address(), 0);
  EXPECT_EQ(ids.Fill(7, 0), 1);
  EXPECT_EQ(ids.count(), 7);
  EXPECT_EQ(ids.capacity(), 512);  // 7 asked exactly, one page delivered
  EXPECT_EQ(ids[6], 0);
}

}  // namespace
}  // namespace zem

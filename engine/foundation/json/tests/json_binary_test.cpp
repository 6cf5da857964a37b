// Tests of the JSON binary form: exact bytes, round trips and rejection of
// short or inconsistent buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/json/json.h"

using namespace zem;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

// The form starts with an 8-byte little-endian total length that counts itself, then marker 0x01
// and a 4-byte member count, so an empty object takes 8 + 1 + 4 = 13 (0x0D) bytes.
TEST(JsonBinary, ExactBytes) {
  rg_HaXiBiao7 empty;
  EXPECT_EQ(empty.ToBinary(), (ByteBuffer{0x0D, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 0}));
  rg_HaXiBiao7 one;
  one.SetInt(L"a", 1);
  // Name "a" takes two 2-byte units including its zero terminator, then come kind 2 and a 4-byte
  // value: 13 + 4 + 1 + 4 = 22 (0x16).
  EXPECT_EQ(one.ToBinary(), (ByteBuffer{0x16, 0, 0, 0, 0, 0, 0, 0, 0x01, 1, 0, 0, 0, 0x61, 0, 0, 0, 0x02, 1, 0, 0, 0}));
  rg_HaXiBiao7 back;
  EXPECT_EQ(back.LoadBinary(empty.ToBinary()), 1);
  EXPECT_EQ(back.Count(), 0);
}

TEST(JsonBinary, RoundTripKeepsKindsAndBits) {
  rg_HaXiBiao7 doc;
  doc.SetNull(L"n");
  doc.SetBool(L"b", 1);
  doc.SetInt(L"i", -3);
  doc.SetInt64(L"i64", INT64_MIN);
  doc.SetIntPtr(L"ip", INT64_MAX);
  double nan;
  // The NaN is built from raw bits and compared as bits later, because a NaN never equals itself.
  // In the same way -0.0 needs signbit, as it compares equal to 0.0.
  uint64_t bits = 0x7FF8000000001234ULL;
  std::memcpy(&nan, &bits, 8);
  doc.SetDouble(L"nan", nan);
  doc.SetDouble(L"d", -0.0);
  doc.SetText(L"t", L"中文\U0001F600");
  doc.SetText(L"e", L"");
  doc.SetBytes(L"y", ByteBuffer{0, 255, 7});
  rg_ShuZuLei3 arr = doc.SetArray(L"arr");
  arr.AppendInt(1);
  arr.AppendObject().SetText(L"k", L"v");
  arr.AppendArray().AppendNull();
  doc.SetObject(L"o").SetObject(L"deeper").SetInt(L"x", 9);

  ByteBuffer blob = doc.ToBinary();
  rg_HaXiBiao7 back;
  ASSERT_EQ(back.LoadBinary(blob), 1);
  EXPECT_EQ(back.ToText(), doc.ToText());
  // Equal text does not prove equal kinds, since an Int64 and an IntPtr both print as plain
  // digits. Comparing the bytes does.
  EXPECT_EQ(back.ToBinary(), blob);
  EXPECT_EQ(JsonNode::Kind(back.GetNode(L"i64")), kJsonInt64);
  EXPECT_EQ(JsonNode::Kind(back.GetNode(L"ip")), kJsonIntPtr);
  uint64_t gotBits;
  std::memcpy(&gotBits, JsonNode::Payload(back.GetNode(L"nan")), 8);
  EXPECT_EQ(gotBits, bits);
  EXPECT_TRUE(std::signbit(back.GetDouble(L"d")));
  EXPECT_EQ(back.GetText(L"t"), L"中文\U0001F600");
  EXPECT_EQ(back.GetIntByPath(L"o.deeper.x"), 9);
}

TEST(JsonBinary, RejectsShortOrInconsistentBuffers) {
  rg_HaXiBiao7 doc;
  doc.SetText(L"name", L"value");
  doc.SetBytes(L"y", ByteBuffer{1, 2, 3, 4});
  doc.SetObject(L"o").SetInt(L"x", 1);
  ByteBuffer blob = doc.ToBinary();

  rg_HaXiBiao7 back;
  back.SetInt(L"old", 1);
  // Twelve bytes are one short of the smallest document, so this is refused before any member is
  // read.
  EXPECT_EQ(back.LoadBinary(ByteBuffer(12, 0)), 0);
  EXPECT_EQ(back.Count(), 0);  // emptied even when refused
  ByteBuffer wrongLength = blob;
  // Flipping the lowest bit makes the stored length differ from the buffer size by one while the
  // body stays intact.
  wrongLength[0] ^= 1;
  EXPECT_EQ(back.LoadBinary(wrongLength), 0);

  // Every truncation (with the length field fixed up) fails, never crashes.
  for (size_t n = 13; n < blob.size(); ++n) {
    // Starting at 13 keeps the header whole, and the corrected length lets the cut reach the
    // reading of members instead of stopping at the length check.
    ByteBuffer cut(blob.begin(), blob.begin() + n);
    int32_t len = static_cast<int32_t>(n);
    std::memcpy(cut.data(), &len, 4);
    EXPECT_EQ(back.LoadBinary(cut), 0) << n;
    EXPECT_EQ(back.Count(), 0) << n;
  }
  // Every single corrupted byte of the body either loads or fails cleanly.
  for (size_t i = 8; i < blob.size(); ++i) {
    // As the top byte of a count or length, 0x7F gives a huge positive number and 0xFF a negative
    // one. Offsets start at 8, so the length field stays right.
    for (uint8_t v : {uint8_t(0), uint8_t(0x7F), uint8_t(0xFF)}) {
      ByteBuffer bad = blob;
      bad[i] = v;
      back.LoadBinary(bad);
    }
  }

  // A member of kind 12 is skipped without payload bytes, so the count of 2 yields just b = 5. A
  // count of 0x7FFFFFFF with nothing behind it must fail.
  struct Case {
    const char* what;
    ByteBuffer body;  // after the 8 length bytes
    int32_t want;
  } cases[] = {
      {"negative count", {0x01, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"wrong marker", {0x02, 0, 0, 0, 0}, 0},
      {"bytes negative length", {0x01, 1, 0, 0, 0, 'a', 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"bytes past the end", {0x01, 1, 0, 0, 0, 'a', 0, 0, 0, 7, 9, 0, 0, 0, 1}, 0},
      {"name past the end", {0x01, 1, 0, 0, 0, 'a', 0, 'b'}, 0},
      {"kind 12 then valid", {0x01, 2, 0, 0, 0, 'a', 0, 0, 0, 12, 'b', 0, 0, 0, 2, 5, 0, 0, 0}, 1},
      {"huge count", {0x01, 0xFF, 0xFF, 0xFF, 0x7F}, 0},
  };
  for (const Case& c : cases) {
    ByteBuffer b(8, 0);
    b.insert(b.end(), c.body.begin(), c.body.end());
    int32_t len = static_cast<int32_t>(b.size());
    std::memcpy(b.data(), &len, 4);
    EXPECT_EQ(back.LoadBinary(b), c.want) << c.what;
    if (c.want) {
      EXPECT_EQ(back.ToText(), L"{\"b\": 5}") << c.what;
    }
  }
}

TEST(JsonBinary, DeepNestingIsRefused) {
  // 2000 nested arrays: 0x02, count 1, kind 9, 0x02, ...
  ByteBuffer b(8, 0);
  for (int i = 0; i < 2000; ++i) {
    // Kind 9 is followed directly by the marker of the inner array. The buffer ends up consistent,
    // 8 + 2000 * 6 + 5 = 12013 bytes, so depth is the sole ground for refusal.
    b.insert(b.end(), {0x02, 1, 0, 0, 0, 9});
  }
  b.insert(b.end(), {0x02, 0, 0, 0, 0});
  int32_t len = static_cast<int32_t>(b.size());
  std::memcpy(b.data(), &len, 4);
  rg_ShuZuLei3 a;
  EXPECT_EQ(a.LoadBinary(b), 0);
}

TEST(JsonBinary, ArrayAppendAndReplace) {
  rg_ShuZuLei3 src;
  src.AppendInt(1);
  src.AppendText(L"x");
  ByteBuffer blob = src.ToBinary();
  rg_ShuZuLei3 dst;
  dst.AppendInt(0);
  // The second argument chooses between appending (1) and replacing the current elements (0).
  EXPECT_EQ(dst.LoadBinary(blob, 1), 1);
  EXPECT_EQ(dst.ToText(), L"[0,1,\"x\"]");
  EXPECT_EQ(dst.LoadBinary(blob, 0), 1);
  EXPECT_EQ(dst.ToText(), L"[1,\"x\"]");
  // A truncated blob appended to an array adds nothing.
  ByteBuffer cut(blob.begin(), blob.end() - 1);
  // With the length corrected, the Int 1 is complete and the text runs one byte short, yet not
  // even the Int may stay in dst.
  int32_t len = static_cast<int32_t>(cut.size());
  std::memcpy(cut.data(), &len, 4);
  EXPECT_EQ(dst.LoadBinary(cut, 1), 0);
  EXPECT_EQ(dst.ToText(), L"[1,\"x\"]");
}

TEST(JsonBinary, MemberOverwrittenInPlaceBySameKind) {
  rg_HaXiBiao7 doc;
  doc.SetInt(L"b", 1);
  JsonNode* before = doc.GetNode(L"b");
  ByteBuffer b(8, 0);
  b.insert(b.end(), {0x01, 1, 0, 0, 0, 'b', 0, 0, 0, 2, 5, 0, 0, 0});
  int32_t len = static_cast<int32_t>(b.size());
  std::memcpy(b.data(), &len, 4);
  // ReadObject on a non-empty document keeps the node of the same kind.
  EXPECT_EQ(JsonBinary::ReadObject(b.data(), len, doc, 8), len);
  EXPECT_EQ(doc.GetNode(L"b"), before);
  EXPECT_EQ(doc.GetInt(L"b"), 5);
}

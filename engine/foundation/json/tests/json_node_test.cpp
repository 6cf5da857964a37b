// Tests of JSON value nodes: conversions, the double text rule, Base64,
// member paths and freeing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/foundation/json/json.h"
#include "engine/foundation/message_box.h"

using namespace zem;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {
// Owns a detached node for the duration of a test.
struct Node {
  JsonNode* n;
  explicit Node(JsonNode* node) : n(node) {}
  // The destructor frees the node, so a Node must stay the only owner of its pointer.
  ~Node() { JsonNode::Free(n); }
  // Converting to the raw pointer lets a Node be passed straight to the JsonNode functions,
  // without giving up ownership.
  operator JsonNode*() const { return n; }
};
}  // namespace

TEST(JsonNode, LayoutIsKindBytePlusPayload) {
  Node t(JsonNode::NewText(L"ab"));
  const uint8_t* p = JsonNode::Payload(t);
  // A payload pointer is enough to find the kind, which sits in the byte just before it.
  EXPECT_EQ(p[-1], kJsonText);
  // Text is stored as 2-byte units with a zero terminator, so "ab" fills six bytes.
  EXPECT_EQ(std::memcmp(p, "a\0b\0\0\0", 6), 0);
  Node i(JsonNode::NewIntPtr(-2));
  EXPECT_EQ(JsonNode::Kind(i), kJsonIntPtr);
  EXPECT_EQ(JsonNode::Int64Of(i), -2);
}

// Texts may hold a small calculation or a size: "1.5GB" is 1.5 * 1024 * 1024 * 1024 = 1610612736,
// and "10/4" is 2.5, cut to 2. Text beyond the range clamps to INT32_MAX, and text without a
// number gives 0, not the default.
TEST(JsonNode, ToIntTable) {
  struct Case {
    const wchar_t* text;
    int32_t want;
  } texts[] = {{L"2*3", 6},   {L"12", 12},         {L"abc", 0},          {L"2.9", 2},      {L"1.5GB", 1610612736},
               {L"0x1F", 31}, {L"512MB", 536870912}, {L"99999999999", INT32_MAX}, {L"-7", -7}, {L"10/4", 2}};
  for (const Case& c : texts) {
    Node n(JsonNode::NewText(c.text));
    EXPECT_EQ(JsonNode::ToInt(n, -99), c.want) << c.text;
  }
  Node d(JsonNode::NewDouble(-2.7));
  // Fractions are cut toward zero, so -2.7 gives -2 and not -3.
  EXPECT_EQ(JsonNode::ToInt(d, 0), -2);
  Node big(JsonNode::NewIntPtr((int64_t(1) << 32) + 5));
  // An IntPtr is not clamped as a Double is. Its low 32 bits are taken, so 2^32 + 5 becomes 5.
  EXPECT_EQ(JsonNode::ToInt(big, 0), 5);
  EXPECT_EQ(JsonNode::ToInt(nullptr, 17), 17);
  Node null(JsonNode::NewNull());
  // A null node yields the default, the same as no node at all.
  EXPECT_EQ(JsonNode::ToInt(null, 17), 17);
  // Doubles out of range or NaN clamp instead of undefined conversions.
  Node huge(JsonNode::NewDouble(1e300));
  EXPECT_EQ(JsonNode::ToInt(huge, 0), INT32_MAX);
  EXPECT_EQ(JsonNode::ToInt64(huge), INT64_MAX);
  Node nan(JsonNode::NewDouble(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(JsonNode::ToInt(nan, 0), 0);
  EXPECT_EQ(JsonNode::ToInt64(nan), 0);
  Node negHuge(JsonNode::NewDouble(-1e300));
  EXPECT_EQ(JsonNode::ToInt64(negHuge), INT64_MIN);
}

TEST(JsonNode, Int64DoubleBoolConversions) {
  struct Case {
    const wchar_t* text;
    // ToInt64 understands size units, so "2KB" is 2 * 1024 = 2048.
    int64_t i64;
    // ToInt64Plain ignores units and stops at the K, giving 2. Both functions clamp a number that
    // is too long.
    int64_t plain;
    double dbl;
  } cases[] = {
      {L"123", 123, 123, 123},
      {L"2KB", 2048, 2, 2048},
      {L"0x10", 16, 16, 16},  // "0x10" is no size; atof reads hexadecimal
      {L"99999999999999999999", INT64_MAX, INT64_MAX, 1e20},
      {L"-5", -5, -5, -5},
      {L"abc", 0, 0, 0},
  };
  for (const Case& c : cases) {
    Node n(JsonNode::NewText(c.text));
    EXPECT_EQ(JsonNode::ToInt64(n), c.i64) << c.text;
    EXPECT_EQ(JsonNode::ToInt64Plain(n), c.plain) << c.text;
    EXPECT_DOUBLE_EQ(JsonNode::ToDouble(n, -1), c.dbl) << c.text;
  }
  // Blanks are trimmed first, including the ideographic space U+3000, and case is ignored. Any
  // other word, even "yes" or an empty text, gives 0; the default 7 must not show up for a text
  // node.
  struct BoolCase {
    const wchar_t* text;
    int32_t want;
  } bools[] = {{L"  TRUE ", 1}, {L"真", 1}, {L"1", 1}, {L"\x3000true\x3000", 1}, {L"yes", 0}, {L"", 0}, {L"假", 0}, {L"0", 0}};
  for (const BoolCase& b : bools) {
    Node n(JsonNode::NewText(b.text));
    EXPECT_EQ(JsonNode::ToBool(n, 7), b.want) << b.text;
  }
  Node two(JsonNode::NewInt(2)), one(JsonNode::NewInt(1)), d1(JsonNode::NewDouble(1.0));
  // A number is true only when it equals 1, so 2 gives 0 although the default is 1.
  EXPECT_EQ(JsonNode::ToBool(two, 1), 0);
  EXPECT_EQ(JsonNode::ToBool(one, 0), 1);
  EXPECT_EQ(JsonNode::ToBool(d1, 0), 1);
  EXPECT_EQ(JsonNode::ToBool(nullptr, 5), 5);
}

// Values keep at most 15 significant digits, and the exponent form starts at 1E+15 and below
// 0.0001. Rounding comes first: 999999999999999.9 needs 16 digits and turns into 1E+15. Very small
// values print as 0, with 0.000001 still below that limit and 0.00001 above it.
TEST(JsonNode, DoubleTextRule) {
  struct Case {
    double v;
    const wchar_t* want;
  } cases[] = {
      {2.0, L"2"},       {0.1, L"0.1"},           {0.00005, L"5E-05"},   {1e20, L"1E+20"},
      {0.0000005, L"0"}, {-0.000001, L"0"},       {100.0, L"100"},       {1e15, L"1E+15"},
      {123456789012345.0, L"123456789012345"},    {1e-5, L"1E-05"},   {-2.5e-5, L"-2.5E-05"}, {1e300, L"1E+300"},
      {0.0001, L"0.0001"}, {1.0 / 3, L"0.333333333333333"}, {999999999999999.9, L"1E+15"},
      {-1.5, L"-1.5"},   {1.7976931348623157e308, L"1.79769313486232E+308"},
      {std::numeric_limits<double>::infinity(), L"INF"}, {-std::numeric_limits<double>::infinity(), L"-INF"},
  };
  for (const Case& c : cases) EXPECT_EQ(DoubleToText(c.v), c.want) << c.v;
}

TEST(JsonNode, TextAndBytes) {
  uint8_t raw[] = {1, 2, 3};
  Node b(JsonNode::NewBytes(raw, 3));
  Text t;
  EXPECT_EQ(JsonNode::ToText(t, b), 1);
  // Bytes turn into Base64 text, and ToBytes on a text node decodes it again.
  EXPECT_EQ(t, L"AQID");
  Node a(JsonNode::NewText(L"AQID"));
  ByteBuffer out;
  JsonNode::ToBytes(out, a, {});
  EXPECT_EQ(out, (ByteBuffer{1, 2, 3}));
  EXPECT_EQ(Base64Encode(raw, 1), L"AQ==");
  EXPECT_EQ(Base64Encode(raw, 2), L"AQI=");
  // Line breaks inside Base64 are skipped and decoding ends at the first equals sign, so "AQI"
  // gives the bytes 1 and 2.
  EXPECT_EQ(Base64Decode(L"AQ\r\nI=ignored"), (ByteBuffer{1, 2}));

  Node tiny(JsonNode::NewDouble(0.0000005));
  JsonNode::ToText(t, tiny);
  EXPECT_EQ(t, L"0");
  Node null(JsonNode::NewNull());
  t = L"x";
  // A null node succeeds with empty text while a missing node reports 0. The old contents of t are
  // cleared in both cases.
  EXPECT_EQ(JsonNode::ToText(t, null), 1);
  EXPECT_EQ(t, L"");
  t = L"x";
  EXPECT_EQ(JsonNode::ToText(t, nullptr), 0);
  EXPECT_EQ(t, L"");

  Node i(JsonNode::NewInt(0x01020304));
  JsonNode::ToBytes(out, i, {});
  // An Int gives its four bytes as they lie in memory, lowest first.
  EXPECT_EQ(out, (ByteBuffer{4, 3, 2, 1}));
  ByteBuffer def{9};
  JsonNode::ToBytes(out, null, def);
  EXPECT_EQ(out, def);
  Node o(JsonNode::NewObject());
  // The member table stores node pointers as intptr_t, hence the cast. The new node gets no guard
  // of its own because it now belongs to o.
  JsonNode::ObjectOf(o)->GetOrInsert(L"a") = reinterpret_cast<intptr_t>(JsonNode::NewInt(1));
  JsonNode::ToText(t, o);
  EXPECT_EQ(t, L"{\"a\": 1}");
  JsonNode::ToBytes(out, o, {});
  // The bytes of an object are its printed text without a terminator: {"a": 1} has 8 units, so 16
  // bytes.
  EXPECT_EQ(out.size(), t.size() * 2);
}

TEST(JsonNode, Paths) {
  rg_HaXiBiao7 doc;
  ASSERT_EQ(doc.Parse(L"{\"a.b\": 1, \"a\\\\\": {\"b\": 2}, \"list\": [10, 20], \"count\": 3, \"o\": {\"x\": {\"y\": 5}}}", 0, nullptr), 1);
  struct Case {
    const wchar_t* path;
    int32_t want;  // -1: nothing there
  } cases[] = {
      {L"a\\.b", 1},      {L"a\\\\.b", 2},   {L"list[0]", 10},  {L"list[1]", 20}, {L"list[0 ]", 10},
      {L"list[ 0]", -1},  {L"list[-1]", -1}, {L"list[]", -1},   {L"list[1", -1},  {L"list[2]", -1},
      {L"[0]", -1},       {L"count.x", -1},  {L"o.x.y", 5},     {L"o..x.y", 5},   {L".count", 3},
      {L"list[0x1]", -1}, {L"", -1},
  };
  for (const Case& c : cases) {
    JsonNode* n = JsonNode::FindByPath(doc.Members(), c.path);
    if (c.want < 0) EXPECT_EQ(n, nullptr) << c.path;
    else EXPECT_EQ(JsonNode::ToInt(n, -5), c.want) << c.path;
  }
  // A path that ends right at the bracket stops at the array itself, unlike "list[1", which finds
  // nothing.
  JsonNode* list = JsonNode::FindByPath(doc.Members(), L"list[");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(JsonNode::Kind(list), kJsonArray);
  EXPECT_EQ(JsonNode::FindByPath(nullptr, L"a"), nullptr);

  rg_ShuZuLei3 steps;
  EXPECT_EQ(JsonNode::ParsePath(L"a.b[2].c", steps), 1);
  // Names become text steps and indexes become numbers, so a walker can tell them apart by kind.
  EXPECT_EQ(steps.ToText(), L"[\"a\",\"b\",2,\"c\"]");
  rg_ShuZuLei3 none;
  EXPECT_EQ(JsonNode::ParsePath(L"..", none), 0);
}

TEST(JsonNode, FreeingAnInvalidKindShowsOneBoxAndKeepsTheBlock) {
  // Boxes recorded by earlier tests are thrown away first, so the count below covers this test
  // alone.
  TakeRecordedMessageBoxes();
  JsonNode* bad = JsonNode::Alloc(10, 4);
  JsonNode::Free(bad);
  auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, L"有内存没有释放!");
  EXPECT_EQ(boxes[0].text, kJsonFreeSiteTag);
  // The block is still ours: fix the kind and free it properly.
  JsonNode::Payload(bad)[-1] = kJsonInt;
  JsonNode::Free(bad);
  EXPECT_TRUE(TakeRecordedMessageBoxes().empty());
  JsonNode::Free(nullptr);
}

TEST(MessageBoxFunnel, ErrorOfferUpdate) {
  TakeRecordedMessageBoxes();
  // The second argument is the answer given to recorded boxes: 7 (No) makes the function return
  // false and 6 (Yes) true.
  SetMessageBoxRecording(true, 7 /*IDNO*/);
  EXPECT_FALSE(ShowErrorOfferUpdate(L"坏了", L"{01234567-89AB-CDEF-0123-456789ABCDEF}"));
  SetMessageBoxRecording(true, 6 /*IDYES*/);
  EXPECT_TRUE(ShowErrorOfferUpdate(L"x", L"{c}"));  // recording: no browser is started
  // Called without an answer, this puts the default one back for later tests.
  SetMessageBoxRecording(true);
  auto boxes = TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The question about a new version is added to the caller's message, and the second argument
  // becomes the caption.
  EXPECT_EQ(boxes[0].text, L"坏了\r\n\r\n要不要到官网上下载新版本看看这个问题解决了没?");
  EXPECT_EQ(boxes[0].caption, L"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(boxes[0].type, 0x4u | 0x10u);  // MB_YESNO | MB_ICONERROR
  // The home page outlives this test, so the old value is saved here and restored at the end.
  std::wstring old = GetProductHomePage();
  SetProductHomePage(L"https://example.org/x");
  EXPECT_EQ(GetProductHomePage(), L"https://example.org/x");
  SetProductHomePage(old);
}

// Tests of the text templates and the shared class conventions.
#include <gtest/gtest.h>

#include "engine/foundation/object.h"
#include "engine/foundation/text/templates.h"

using rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenMoBanLei;
using zem::Text;

namespace {
struct Seg {
  Text text;
  bool placeholder;
  // Vector comparison in EXPECT_EQ relies on this, so a case fails on wrong text or a wrong kind.
  bool operator==(const Seg& o) const { return text == o.text && placeholder == o.placeholder; }
};
// Copies the parser's parallel arrays into Seg values and checks on each call that the returned
// count, Count() and both array sizes agree.
std::vector<Seg> Parse(const Text& t) {
  rg_w_WenBenMoBanLei m;
  int n = m.Parse(t, L'{', L'}');
  std::vector<Seg> out;
  for (size_t i = 0; i < m.Count(); ++i) out.push_back({m.segments[i], m.IsPlaceholder(i)});
  EXPECT_EQ(static_cast<size_t>(n), out.size());
  EXPECT_EQ(m.segments.size(), m.kinds.size());
  return out;
}
}  // namespace

TEST(Templates, Segments) {
  using V = std::vector<Seg>;
  EXPECT_EQ(Parse(L"a{b}c"), (V{{L"a", false}, {L"b", true}, {L"c", false}}));
  EXPECT_EQ(Parse(L"{ name }"), (V{{L"name", true}}));
  EXPECT_EQ(Parse(L"x\\{y\\}"), (V{{L"x{y}", false}}));
  // A second opener before any closer restarts the placeholder, and the first brace falls back to
  // literal text.
  EXPECT_EQ(Parse(L"{{b}"), (V{{L"{", false}, {L"b", true}}));
  // With no closer the opener and what follows stay literal, joined to the "ab" before them.
  EXPECT_EQ(Parse(L"ab{cd"), (V{{L"ab{cd", false}}));
  EXPECT_EQ(Parse(L"a\\nb"), (V{{L"a\nb", false}}));
  EXPECT_EQ(Parse(L""), V{});
  EXPECT_EQ(Parse(L"{}"), V{});
  EXPECT_EQ(Parse(L"{ }"), V{});
  EXPECT_EQ(Parse(L"a{}b"), (V{{L"ab", false}}));  // literals merge
  EXPECT_EQ(Parse(L"{a}{b}"), (V{{L"a", true}, {L"b", true}}));
  EXPECT_EQ(Parse(L"{a}x{b}"), (V{{L"a", true}, {L"x", false}, {L"b", true}}));
  EXPECT_EQ(Parse(L"\\\\"), (V{{L"\\", false}}));
  // An unrecognised escape keeps its backslash.
  EXPECT_EQ(Parse(L"\\q"), (V{{L"\\q", false}}));
  auto date = Parse(L"{年}-{月}-{日} {时}:{分}:{秒}");
  // Six placeholders and five separators make 11. ASSERT stops here on a mismatch, since the lines
  // below index up to 10.
  ASSERT_EQ(date.size(), 11u);
  EXPECT_EQ(date[1], (Seg{L"-", false}));
  EXPECT_EQ(date[5], (Seg{L" ", false}));
  EXPECT_EQ(date[10], (Seg{L"秒", true}));
}

namespace {
// A small class using the shared mechanism, with a derived class.
class Point : public zem::ObjectImpl<Point> {
 public:
  ZEM_CLASS_INFO(Point, L"rg_Test::rg_Point")
  int32_t x = 1;
  double y = 2.5;
  Text name = L"p";
  ZEM_MEMBERS(Point, x, y, name)
};
class Point3 : public zem::ObjectImpl<Point3, Point> {
 public:
  ZEM_CLASS_INFO(Point3, L"rg_Test::rg_Point3")
  int64_t z = 7;
  // Lists only the member added here; x, y and name come in through the Point base argument of
  // ObjectImpl.
  ZEM_MEMBERS(Point3, z)
};
class Wide : public zem::ObjectImpl<Wide> {
 public:
  ZEM_CLASS_INFO(Wide, L"rg_Test::rg_Wide")
  int8_t a = 1;
  int16_t b = 2;
  int32_t c = 3;
  int64_t d = 4;
  uint8_t e = 5;
  double f = 6;
  float g = 7;
  bool h = true;
  zem::TextArray i{L"x"};
  std::vector<int32_t> j{1, 2};
  ZEM_MEMBERS(Wide, a, b, c, d, e, f, g, h, i, j)
};
}  // namespace

TEST(ClassConventions, LongMemberListsStreamAtDeclaredWidths) {
  Wide w;
  zem::ByteBuffer bytes = w.WriteToBuffer();
  // 1+2+4+8+1+8+4+1 scalars, TextArray (4 + 4 + 4), vector (4 + 8).
  EXPECT_EQ(bytes.size(), 29u + 12u + 12u);
  Wide r;
  // Moves two members off their defaults, so the equality below shows that reading restores them
  // and does not pass on defaults alone.
  r.c = 0;
  r.i.clear();
  ASSERT_TRUE(r.ReadFromBuffer(bytes));
  EXPECT_TRUE(r.Equals(w));
  r.j.push_back(3);
  EXPECT_FALSE(r.Equals(w));
}

TEST(ClassConventions, GeneratedOperations) {
  Point a;
  Point b;
  // Off by 0.0000004, which is inside the tolerance; 2.6 below is outside it.
  a.y = 2.5000004;
  EXPECT_TRUE(a.Equals(b));  // doubles within 1e-6
  a.y = 2.6;
  EXPECT_FALSE(a.Equals(b));
  Point3 c;
  // Both still hold default x, y and name, so only the class can make them differ.
  EXPECT_FALSE(b.Equals(c));  // another class
  EXPECT_TRUE(c.IsKindOf(Point::StaticClassInfo()));
  EXPECT_FALSE(b.IsKindOf(Point3::StaticClassInfo()));
  EXPECT_EQ(Point::StaticClassInfo().hash, zem::ClassNameHash(L"rg_Test::rg_Point"));
  EXPECT_LT(Point::StaticClassInfo().hash, 0x80000000u);

  // CopyFrom only from the same class or one derived from it.
  c.x = 9;
  c.name = L"three";
  EXPECT_TRUE(b.CopyFrom(c));
  EXPECT_EQ(b.x, 9);
  EXPECT_EQ(b.name, L"three");
  // The reverse direction is refused: a Point is not a Point3.
  EXPECT_FALSE(c.CopyFrom(a));

  // Stream: members in declaration order, base members first.
  zem::ByteBuffer bytes = c.WriteToBuffer();
  ASSERT_EQ(bytes.size(), 4u + 8u + 4u + 12u + 8u);
  EXPECT_EQ(bytes[0], 9);
  // Offset 12 follows x (4 bytes) and y (8 bytes).
  EXPECT_EQ(bytes[12], 12);  // Text byte count: 5 units + terminator, 2 bytes each
  Point3 d;
  ASSERT_TRUE(d.ReadFromBuffer(bytes));
  EXPECT_TRUE(d.Equals(c));
  // One byte short, z has 7 of its 8 bytes and the read must report failure.
  bytes.pop_back();
  EXPECT_FALSE(d.ReadFromBuffer(bytes));

  std::unique_ptr<zem::Object> e = c.Clone();
  EXPECT_TRUE(e->Equals(c));
  e->Reset();
  EXPECT_TRUE(e->Equals(Point3()));
  EXPECT_EQ(Point3().Dump(), L"rg_Test::rg_Point3{x=1, y=2.500000, name=\"p\", z=7}");
  // Create yields a default object, not a copy: c.x is 9 here, yet the result equals a fresh
  // Point3.
  std::unique_ptr<zem::Object> f = c.Create();
  EXPECT_TRUE(f->Equals(Point3()));
}

TEST(ClassConventions, OneHandlerEvent) {
  zem::Event<int> ev;
  int raiser = 0;
  ev.Raise(&raiser, 5);  // no handler: nothing happens
  struct Sink {
    int sum = 0;
    int32_t param = 0;
  } sink;
  // The lambda captures nothing; the sink arrives through the first pointer and the bound 77
  // through p.
  ev.Bind([](void* h, void*, int32_t p, int v) {
    static_cast<Sink*>(h)->sum += v;
    static_cast<Sink*>(h)->param = p;
  }, &sink, 77);
  ev.Raise(&raiser, 5);
  ev.Raise(&raiser, 6);
  EXPECT_EQ(sink.sum, 11);
  EXPECT_EQ(sink.param, 77);
  ev.Detach();
  ev.Raise(&raiser, 100);
  EXPECT_EQ(sink.sum, 11);

  // A handler may detach itself without waiting on its own call.
  static zem::Event<int>* self = &ev;
  ev.Bind([](void* h, void*, int32_t, int v) {
    static_cast<Sink*>(h)->sum += v;
    self->Detach();
  }, &sink, 0);
  ev.Raise(&raiser, 1);
  // The first raise took sum from 11 to 12 and detached the handler, so this one adds nothing.
  ev.Raise(&raiser, 1);
  EXPECT_EQ(sink.sum, 12);
}

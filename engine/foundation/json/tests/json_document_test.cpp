// Tests of JSON documents and views, the keyed containers, and the array
// class's search helpers.
#include <gtest/gtest.h>

#include <thread>

#include "engine/foundation/json/json.h"

using namespace zem;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

// Setting a value of the same kind reuses the node, so a pointer from GetNode stays good. Another
// kind puts a new node in its place.
TEST(JsonObject, SettersKeepOrReplaceNodes) {
  rg_HaXiBiao7 doc;
  doc.SetInt(L"a", 5);
  JsonNode* n = doc.GetNode(L"a");
  doc.SetInt(L"a", 6);
  EXPECT_EQ(doc.GetNode(L"a"), n);  // overwritten in place
  EXPECT_EQ(doc.Count(), 1);
  doc.SetText(L"a", L"x");
  EXPECT_EQ(JsonNode::Kind(doc.GetNode(L"a")), kJsonText);
  EXPECT_EQ(doc.GetInt(L"a"), 0);
  EXPECT_EQ(doc.GetText(L"missing", L"def"), L"def");
  doc.SetNull(L"n");
  // A null member counts as present and reads as empty text. The default is for missing names.
  EXPECT_EQ(doc.GetText(L"n", L"def"), L"");
  EXPECT_EQ(doc.GetBool(L"missing"), 0);
  EXPECT_EQ(doc.HasMember(L"a"), 1);
  EXPECT_EQ(doc.RemoveMember(L"a"), 1);
  EXPECT_EQ(doc.HasMember(L"a"), 0);
}

// Ten digits give an IntPtr even though 1234567890 would fit in 32 bits, while nine digits give an
// Int, with or without a minus sign. One dot makes a Double, a second dot or a leading blank
// leaves text, and the logic words ignore case.
TEST(JsonObject, SetFromTextKinds) {
  struct Case {
    const wchar_t* text;
    JsonKind kind;
    const wchar_t* printed;
  } cases[] = {
      {L"真", kJsonBool, L"true"},       {L"TRUE", kJsonBool, L"true"},     {L"假", kJsonBool, L"false"},
      {L"False", kJsonBool, L"false"},   {L"123", kJsonInt, L"123"},        {L"-123456789", kJsonInt, L"-123456789"},
      {L"1234567890", kJsonIntPtr, L"1234567890"}, {L"1.5", kJsonDouble, L"1.5"}, {L"1.", kJsonDouble, L"1"},
      {L"1.2.3", kJsonText, L"1.2.3"},   {L"-", kJsonText, L"-"},           {L"", kJsonText, L""},
      {L"007", kJsonInt, L"7"},          {L" 7", kJsonText, L" 7"},
  };
  rg_HaXiBiao7 doc;
  for (const Case& c : cases) {
    // One key serves all cases, so each change of kind also goes through the replacement of an
    // existing member.
    doc.SetFromText(L"k", c.text);
    EXPECT_EQ(JsonNode::Kind(doc.GetNode(L"k")), c.kind) << c.text;
    EXPECT_EQ(doc.GetText(L"k"), c.printed) << c.text;
  }
}

TEST(JsonObject, NestedViewsAndDetachedDocuments) {
  rg_HaXiBiao7 doc;
  {
    // With 0 as second argument a missing member is not created, and the caller gets an empty
    // document of its own to write to.
    rg_HaXiBiao7 x = doc.GetObject(L"x", 0);
    x.SetInt(L"a", 1);  // detached: the document does not change
  }
  EXPECT_EQ(doc.HasMember(L"x"), 0);
  {
    // With 1 the member is created and the result is a view into doc, so the write below is
    // visible through the path x.a.
    rg_HaXiBiao7 x = doc.GetObject(L"x", 1);
    EXPECT_TRUE(x.IsView());
    x.SetInt(L"a", 1);
  }  // destroying a view frees nothing
  EXPECT_EQ(doc.GetIntByPath(L"x.a"), 1);
  doc.SetInt(L"n", 3);
  // Asking for an object where an Int sits leaves the Int alone with 0. With 1, two lines further
  // on, the Int is replaced by an empty object and its value 3 is lost.
  EXPECT_EQ(doc.GetObject(L"n", 0).Count(), 0);
  EXPECT_EQ(doc.GetInt(L"n"), 3);
  EXPECT_EQ(doc.GetObject(L"n", 1).Count(), 0);
  EXPECT_EQ(JsonNode::Kind(doc.GetNode(L"n")), kJsonObject);
  rg_ShuZuLei3 arr = doc.GetArray(L"list", 1);
  arr.AppendInt(4);
  EXPECT_EQ(doc.GetArray(L"list").GetInt(0), 4);
  EXPECT_EQ(doc.CountAtPath(L"list"), 1);
  EXPECT_EQ(doc.CountAtPath(L"x"), 1);
  // A scalar has no members to count, so its path gives 0, just as an existing path to an empty
  // container would.
  EXPECT_EQ(doc.CountAtPath(L"x.a"), 0);
  EXPECT_EQ(doc.HasPath(L"list[0]"), 1);
  EXPECT_EQ(doc.GetTextByPath(L"list[9]", L"none"), L"none");
}

TEST(JsonObject, SetObjectCopiesAndTheSourceMayBeTheReplacedMember) {
  rg_HaXiBiao7 doc;
  doc.SetInt(L"a", 1);
  // The source is the document that receives the copy. The expected text shows the new member
  // inside its own copy as an empty object, so the nesting stops there and does not run on
  // forever.
  doc.SetObject(L"copy", &doc);
  EXPECT_EQ(doc.ToText(), L"{\"a\": 1,\"copy\": {\"a\": 1,\"copy\": {}}}");

  // A view of the very member being replaced (and one inside it) is read
  // before that member is released.
  rg_HaXiBiao7 d2;
  ASSERT_EQ(d2.Parse(L"{\"m\": {\"k\": 5, \"in\": {\"z\": 2}}, \"arr\": [1, 2]}", 0, nullptr), 1);
  rg_HaXiBiao7 m = d2.GetObject(L"m");
  // The contents of m have to be copied before the old member goes. Afterwards the view refers to
  // released storage, so the test does not use it again.
  d2.SetObject(L"m", &m);
  EXPECT_EQ(d2.ToText(), L"{\"arr\": [1,2],\"m\": {\"in\": {\"z\": 2},\"k\": 5}}");
  rg_HaXiBiao7 inner = d2.GetObject(L"m").GetObject(L"in");
  // Here the source lies inside the member being replaced: m turns from {"in": {"z": 2}, "k": 5}
  // into {"z": 2}.
  d2.SetObject(L"m", &inner);
  EXPECT_EQ(d2.ToText(), L"{\"arr\": [1,2],\"m\": {\"z\": 2}}");
  rg_ShuZuLei3 arr = d2.GetArray(L"arr");
  d2.SetArray(L"arr", &arr);
  EXPECT_EQ(d2.GetArray(L"arr").ToText(), L"[1,2]");

  // The copy is deep: later changes to the source do not reach it.
  rg_HaXiBiao7 src;
  src.SetInt(L"v", 1);
  doc.SetObject(L"s", &src);
  src.SetInt(L"v", 2);
  EXPECT_EQ(doc.GetIntByPath(L"s.v"), 1);
  rg_HaXiBiao7 omitted;
  omitted.SetInt(L"q", 1);
  // A source marked as omitted is treated as if none were given, so the former s with v = 1
  // becomes an empty object.
  omitted.SetOmitted(true);
  EXPECT_EQ(doc.SetObject(L"s", &omitted).Count(), 0);
}

TEST(JsonObject, CopiesAreAliasesAndEqualityIsWordForWord) {
  rg_HaXiBiao7 doc;
  doc.SetInt(L"a", 1);
  doc.SetObject(L"m");
  {
    // Copy construction shares the storage and leaves ownership with doc, so doc must outlive the
    // alias.
    rg_HaXiBiao7 alias(doc);
    EXPECT_FALSE(alias.OwnsStorage());
    EXPECT_TRUE(alias.Equals(doc));
    alias.SetInt(L"b", 2);  // same storage
  }  // the alias frees nothing
  EXPECT_EQ(doc.GetInt(L"b"), 2);
  // Clone gives an alias too, not a deep copy: it compares equal to doc, and destroying it leaves
  // the three members a, b and m in place.
  std::unique_ptr<Object> clone = doc.Clone();
  EXPECT_TRUE(clone->Equals(doc));
  clone.reset();
  EXPECT_EQ(doc.Count(), 3);

  rg_HaXiBiao7 v1 = doc.GetObject(L"m");
  rg_HaXiBiao7 v2 = doc.GetObject(L"m");
  EXPECT_FALSE(v1.Equals(v2));  // each view has its own owner mark
  rg_HaXiBiao7 e1, e2;
  e1.SetInt(L"a", 1);
  e2.SetInt(L"a", 1);
  // Same contents in separate storage are not equal, because the comparison looks at the member
  // words and not at the JSON values.
  EXPECT_FALSE(e1.Equals(e2));

  // Moving transfers ownership; Reset leaves an owning empty document.
  rg_HaXiBiao7 moved(std::move(e1));
  EXPECT_TRUE(moved.OwnsStorage());
  EXPECT_EQ(moved.GetInt(L"a"), 1);
  moved.Reset();
  EXPECT_EQ(moved.storage, 0);
  EXPECT_TRUE(moved.OwnsStorage());
  // Streaming carries the member words, in declaration order.
  ByteBuffer words = doc.WriteToBuffer();
  // The size is fixed at 28 bytes whatever the document holds. The words include the storage
  // address, so they mean something only in this process and while doc is alive.
  EXPECT_EQ(words.size(), 8u + 4u + 8u + 8u);
  {
    rg_HaXiBiao7 read;
    read.SetInt(L"own", 1);  // released before the words are read
    ASSERT_TRUE(read.ReadFromBuffer(words));
    EXPECT_EQ(read.storage, doc.storage);
    // The reader must not own what it read, or its destructor would free the storage that doc
    // still uses.
    EXPECT_FALSE(read.OwnsStorage());
    EXPECT_EQ(read.GetInt(L"a"), 1);  // an alias of doc
  }
  EXPECT_EQ(doc.GetInt(L"a"), 1);
}

TEST(JsonObject, IniKeysTemplatesDump) {
  rg_HaXiBiao7 doc;
  // Text after a semicolon is dropped, a line without an equals sign is ignored, and a value made
  // of digits becomes a number.
  EXPECT_EQ(doc.LoadIni(L"[S]\r\nk=v;note\r\nx\r\n[T]\r\nn=12"), 1);
  EXPECT_EQ(doc.ToText(), L"{\"S\": {\"k\": \"v\"},\"T\": {\"n\": 12}}");
  // A key before any section makes the load fail, and the earlier contents are gone by then.
  EXPECT_EQ(doc.LoadIni(L"k=v"), 0);
  EXPECT_EQ(doc.ToText(), L"{}");
  EXPECT_EQ(doc.LoadIni(L"[S]\nk = v"), 1);
  // Blanks around the equals sign are kept, in the name as well as in the value.
  EXPECT_EQ(doc.GetObject(L"S").GetText(L"k "), L" v");
  EXPECT_EQ(doc.LoadIni(L"[S]\na=1\n[S]\nb=2\n"), 1);
  // A repeated section replaces the earlier one instead of merging with it, so a = 1 is lost.
  EXPECT_EQ(doc.ToText(), L"{\"S\": {\"b\": 2}}");

  rg_HaXiBiao7 k;
  k.SetInt(L"A", 1);
  k.SetInt(L"b", 2);
  EXPECT_EQ(k.LowercaseKeys(), 1);
  EXPECT_EQ(k.ToText(), L"{\"a\": 1,\"b\": 2}");
  rg_HaXiBiao7 k2;
  k2.SetInt(L"ABC", 1);
  k2.SetInt(L"Abc", 2);
  k2.SetInt(L"abc", 3);
  // Two names change. Taken in sorted order, ABC first overwrites abc with 1, then Abc overwrites
  // it with 2, which is the value that remains.
  EXPECT_EQ(k2.LowercaseKeys(), 2);
  EXPECT_EQ(k2.ToText(), L"{\"abc\": 2}");

  rg_HaXiBiao7 t;
  t.SetText(L"name", L"x");
  t.SetInt(L"n", 3);
  // A name without a member is replaced by nothing.
  EXPECT_EQ(t.FillTemplate(L"{name}-{missing}"), L"x-");
  EXPECT_EQ(t.FillTemplate(L"<n>{n}", L'<', L'>'), L"3{n}");

  rg_HaXiBiao7 d;
  d.SetText(L"k", L"0123456789");
  Text out;
  // The limit includes the dots: one brace, a line break of two units, four blanks and three dots
  // make 10. A limit of -1 prints everything.
  d.Dump(out, 10);
  EXPECT_EQ(out, L"{\r\n    ...");
  d.Dump(out, -1);
  EXPECT_EQ(out, L"{\r\n    \"k\": \"0123456789\"\r\n}");
}

TEST(JsonObject, LockIsSharedWithViews) {
  rg_HaXiBiao7 doc;
  // Until EnableLock is called, Lock takes nothing and reports 0.
  EXPECT_EQ(doc.Lock(), 0);
  doc.EnableLock();
  rg_HaXiBiao7 view = doc.GetObject(L"m", 1);
  EXPECT_EQ(view.lock, doc.lock);
  EXPECT_EQ(doc.Lock(), 1);
  EXPECT_EQ(view.Lock(), 1);  // re-entrant on this thread
  int got = -1;
  std::thread other([&] { got = view.Lock(); view.Unlock(); });
  // Both unlocks must come before the join. The lock was taken twice on this thread, and while one
  // hold remained the other thread would wait and join would never return.
  view.Unlock();
  doc.Unlock();
  other.join();
  EXPECT_EQ(got, 1);
}

TEST(JsonArray, AccessorsAndSearch) {
  rg_ShuZuLei3 a;
  a.AppendInt(1);
  a.AppendInt(2);
  a.AppendInt(3);
  EXPECT_EQ(a.GetInt(5), 0);
  // 255 stands for "no element here", so it can be told apart from a real kind.
  EXPECT_EQ(a.GetKind(5), 255);
  EXPECT_EQ(a.RemoveAt(3), 0);
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.RemoveAt(0), 1);
  EXPECT_EQ(a.ToText(), L"[2,3]");
  EXPECT_EQ(a.GetObject(0).Count(), 0);  // not an object: detached

  rg_ShuZuLei3 drives;
  ASSERT_EQ(drives.Parse(L"[{\"盘符\": \"C:\"}, 7, {\"x\": 1}, {\"盘符\": \"D:\"}]", 0, nullptr), 1);
  // The index counts elements that are no objects or lack the key, so "D:" is found at 3. The
  // comparison respects case.
  EXPECT_EQ(drives.IndexOfText(L"D:", L"盘符"), 3);
  EXPECT_EQ(drives.IndexOfText(L"d:", L"盘符"), -1);
  TextArray texts;
  // Elements without the key add an empty text, so positions in texts match positions in the
  // array.
  EXPECT_EQ(drives.GetTexts(texts, L"盘符"), 4);
  EXPECT_EQ(texts, (TextArray{L"C:", L"", L"", L"D:"}));
  EXPECT_EQ(drives.GetText(0, L"盘符"), L"C:");
  EXPECT_EQ(drives.GetKind(1, L"盘符"), 255);

  rg_ShuZuLei3 sevens;
  sevens.Parse(L"[7, \"7\"]", 0, nullptr);
  // Elements are compared by their text form, so the number 7 matches first. For the same reason
  // RemoveDuplicates below drops "1" after 1, keeping the first of each.
  EXPECT_EQ(sevens.IndexOfText(L"7"), 0);

  rg_ShuZuLei3 dup;
  dup.Parse(L"[\"a\", \"b\", \"a\", 1, \"1\"]", 0, nullptr);
  EXPECT_EQ(dup.RemoveDuplicates(), 2);
  EXPECT_EQ(dup.ToText(), L"[\"a\",\"b\",1]");

  rg_ShuZuLei3 p;
  p.AppendInt(1);
  p.AppendInt(2);
  rg_HaXiBiao7 first = p.PrependObject();
  first.SetInt(L"z", 0);
  EXPECT_EQ(p.ToText(), L"[{\"z\": 0},1,2]");

  rg_HaXiBiao7 src;
  src.SetInt(L"v", 1);
  p.AppendObject(&src);
  src.SetInt(L"v", 2);
  EXPECT_EQ(p.GetInt(3, L"v"), 1);
  // An element appended from a view of another element of the same array.
  rg_HaXiBiao7 view = p.GetObject(0);
  p.AppendObject(&view);
  EXPECT_EQ(p.GetInt(4, L"z"), 0);
  p.AppendArray(&sevens);
  EXPECT_EQ(p.GetArray(5).ToText(), L"[7,\"7\"]");
  rg_TolvarMoKuai_json::rg_JSONWenJianLiu feed;
  EXPECT_EQ(feed.Refill(L"abc", 2), 2);
}

TEST(KeyedContainers, TextMap) {
  rg_TolvarMoKuai_GaoSuHaXiBiao::rg_WenBenDaoBianZhengShuHaXiBiao m;
  // Find does not insert, as the count of 0 confirms, while GetOrInsert adds a missing key with
  // value 0 and returns a reference that can be assigned.
  EXPECT_EQ(m.Find(L"x"), nullptr);
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_EQ(m.GetOrInsert(L"x"), 0);
  EXPECT_TRUE(m.Contains(L"x"));
  m.GetOrInsert(L"x") = 5;
  Text dump;
  m.Dump(dump);
  EXPECT_EQ(dump, L"哈希表成员数: 1\r\n关键字: x; 对应值: 5\r\n");
  rg_TolvarMoKuai_GaoSuHaXiBiao::rg_WenBenDaoBianZhengShuHaXiBiao other;
  EXPECT_TRUE(other.Equals(m));  // entries are not compared
  other.SetTag(3);
  EXPECT_FALSE(other.Equals(m));
  other.CopyFrom(m);
  EXPECT_EQ(other.Count(), 1u);
  // CopyFrom takes over the tag together with the entries, so the 3 set above turns back into 0.
  EXPECT_EQ(other.Tag(), 0);
  m.Erase(L"x");
  EXPECT_EQ(m.Count(), 0u);
  EXPECT_TRUE(m.WriteToBuffer().empty());
}

TEST(KeyedContainers, Int64Tables) {
  rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoZhengShuHaXiBiao ordered;
  for (int64_t k : {7, -5, 0}) ordered.GetOrInsert(k) = 1;
  std::vector<int64_t> keys;
  for (const auto& e : ordered) keys.push_back(e.first);
  // Iteration goes by ascending key, whatever the order of insertion.
  EXPECT_EQ(keys, (std::vector<int64_t>{-5, 0, 7}));
  rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoZhengShuHaXiBiao small;
  small.GetOrInsert(3) = 9;
  Text dump;
  small.Dump(dump);
  EXPECT_EQ(dump, L"哈希表成员数: 1\r\n关键字: 3; 对应值: 9\r\n");
  // As with the text map, different entries do not make two tables unequal.
  EXPECT_TRUE(small.Equals(ordered));

  rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao hash;
  EXPECT_EQ(hash.Find(1), nullptr);
  EXPECT_EQ(hash.GetOrInsert(1), 0);
  EXPECT_EQ(hash.Count(), 1u);
  hash.GetOrInsert(1) = INT64_MAX;
  auto copy = hash.Clone();
  // Clone returns a pointer to the base class, so the cast is needed to reach Find.
  auto* h2 = static_cast<rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao*>(copy.get());
  EXPECT_EQ(*h2->Find(1), INT64_MAX);
  hash.Erase(1);
  EXPECT_EQ(hash.Count(), 0u);
}

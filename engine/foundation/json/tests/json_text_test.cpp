// Tests of the JSON text parser and printer.
#include <gtest/gtest.h>

#include "engine/foundation/json/json.h"

using namespace zem;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {
struct ParseError {
  Text message;
  // The position counts units from 0, while line counts from 1.
  int32_t position;
  int32_t line;
};

// Parses as an object (or an array when the text starts with '[').
bool ParseAny(const Text& text, int lenient, ParseError* err, Text* printed = nullptr) {
  rg_HaXiBiao7 error;
  bool ok;
  size_t first = text.find_first_not_of(L" \t\r\n");
  // 0xFF3B is the full-width opening bracket. It selects the array parser even in strict mode,
  // where that parser decides whether to accept it.
  if (first != Text::npos && (text[first] == L'[' || text[first] == 0xFF3B)) {
    rg_ShuZuLei3 a;
    ok = a.Parse(text, lenient, &error) == 1;
    if (printed) *printed = a.ToText();
    // A failed parse must not leave the members or elements read before the error.
    if (!ok) {
      EXPECT_EQ(a.Count(), 0);
    }
  } else {
    rg_HaXiBiao7 o;
    ok = o.Parse(text, lenient, &error) == 1;
    if (printed) *printed = o.ToText();
    if (!ok) {
      EXPECT_EQ(o.Count(), 0);
    }
  }
  if (err) {
    // After a successful parse these names are missing from the error object, so the message reads
    // as empty and both numbers as 0.
    err->message = error.GetText(L"错误信息");
    err->position = error.GetInt(L"错误位置");
    err->line = error.GetInt(L"出错行数");
    // A failure must also supply an excerpt of the text around the error. Its wording is not
    // checked, only that it is there.
    if (!ok) {
      EXPECT_FALSE(error.GetText(L"代码位置").empty());
    }
  }
  return ok;
}
}  // namespace

TEST(JsonParser, ErrorTable) {
  // Positions point to where the parser gave up. In {"a":1 "b":2} that is 7, the quote that should
  // have been a comma. When the text runs out, as in {"a":1, it is the length, 6. A comment is no
  // allowed start of a value, so the blank after the colon is reported at 5. Lenient mode takes a
  // full-width brace at the start of the document but not as a value.
  struct Case {
    const wchar_t* text;
    int lenient;
    const wchar_t* message;
    int32_t position;
    int32_t line;
  } cases[] = {
      {L"", 0, L"是空文本,不是JSON", 0, 1},
      {L"  // c\n ", 0, L"是空文本,或者是文本不足,无法继续解析", 0, 1},
      {L"1", 0, L"当前JSON数据非对象类型!通俗易懂的说就是开头不是\"{\"", 0, 1},
      {L"{ ", 0, L"数据不足 无法解答!", 1, 1},
      {L"{\"a\":1 \"b\":2}", 0, L"缺少逗号!", 7, 1},
      {L"{\"a\":1,\n\"b\":2\n\"c\":3}", 0, L"缺少逗号!", 14, 3},
      {L"{\"a\":1,}", 0, L"对象尾部多了一个逗号!", 7, 1},
      {L"{\"a\":1,", 0, L"对象尾部多了一个逗号,并且缺少 \"}\"", 7, 1},
      {L"{\"a\":1", 0, L"文本不足,无法继续解析!并且缺少 \"}\"", 6, 1},
      {L"{a:1}", 0, L"获取 {对象} 主键名称失败..", 1, 1},
      {L"{\"a", 0, L"获取 {对象} 主键名称失败..", 1, 1},
      {L"{\"a\"", 0, L"数据不足 无法解答!", 4, 1},
      {L"{\"a\" 1}", 0, L"缺少 \":\"", 5, 1},
      {L"{\"a\":x}", 0, L"获取值类型失败!", 5, 1},
      {L"{\"a\": // c\n 1}", 0, L"获取值类型失败!", 5, 1},
      {L"{\"a\":\"x}", 0, L"获取文本内容 失败!", 5, 1},
      {L"{\"a\":tru}", 0, L"解析逻辑值 失败!", 5, 1},
      {L"{\"a\":nul}", 0, L"可能是null,但是null对不上...", 5, 1},
      {L"{\"a\":1e5x}", 0, L"缺少逗号!", 8, 1},
      {L"{\"a\":{\"b\":1}", 0, L"文本不足,无法继续解析!并且缺少 \"}\"", 12, 1},
      {L"{\"a\":{", 0, L"文本不足,无法继续解析!并且缺少 \"}\"", 6, 1},
      {L"[1,]", 0, L"数组尾部多了一个逗号!", 3, 1},
      {L"[1,", 0, L"数组尾部多了一个逗号,并且少了 \"]\"", 3, 1},
      {L"[1", 0, L"文本不足,无法继续解析!并且缺少 \"]\"", 2, 1},
      {L"[ ", 0, L"数据不足 无法解答", 1, 1},
      {L"[x]", 0, L"值的类型出错", 1, 1},
      {L"[\"x]", 0, L"解析辅助_获取文本内容", 1, 1},
      {L"[fals]", 0, L"解析逻辑值 失败!", 1, 1},
      {L"[1 2]", 0, L"缺少逗号!", 3, 1},
      {L"\xFF5B\"a\":1}", 0, L"当前JSON数据非对象类型!通俗易懂的说就是开头不是\"{\"", 0, 1},
      {L"\xFF5B\"a\":\xFF5B}}", 1, L"获取值类型失败!", 5, 1},
  };
  for (const Case& c : cases) {
    ParseError e;
    EXPECT_FALSE(ParseAny(c.text, c.lenient, &e)) << c.text;
    EXPECT_EQ(e.message, c.message) << c.text;
    EXPECT_EQ(e.position, c.position) << c.text;
    EXPECT_EQ(e.line, c.line) << c.text;
  }
}

TEST(JsonParser, ArrayMustStartWithABracket) {
  rg_ShuZuLei3 a;
  rg_HaXiBiao7 error;
  error.SetText(L"other", L"kept");
  EXPECT_EQ(a.Parse(L" \n{}", 0, &error), 0);
  EXPECT_EQ(error.GetText(L"错误信息"), L"不是以 \"[\" 开头!");
  EXPECT_EQ(error.GetInt(L"错误位置"), 2);
  EXPECT_EQ(error.GetInt(L"出错行数"), 2);
  EXPECT_EQ(error.GetText(L"other"), L"kept");  // other members are left alone
}

TEST(JsonParser, AcceptedTexts) {
  // Some literals are split because a hex escape takes in every hex digit that follows; without
  // the split, \xFF1A and the digit 1 would merge into one escape.
  struct Case {
    const wchar_t* text;
    // Lenient mode accepts full-width punctuation, missing commas and a comma before the closing
    // bracket. Both modes take comments between tokens, ignore text after the closing brace and
    // let the last of two equal names win.
    int lenient;
    const wchar_t* printed;
  } cases[] = {
      {L"{}", 0, L"{}"},
      {L"[]", 0, L"[]"},
      {L"{", 0, L"{}"},
      {L"{\"a\":1}xyz", 0, L"{\"a\": 1}"},
      {L"{\"a\":1,\"a\":2}", 0, L"{\"a\": 2}"},
      {L"\xFF5B\"a\"\xFF1A" L"1\xFF0C\"b\":2 \"c\":3,\xFF5D", 1, L"{\"a\": 1,\"b\": 2,\"c\": 3}"},
      {L"\xFF3B" L"1 2,\xFF3D", 1, L"[1,2]"},
      {L"{\"a\":1,}", 1, L"{\"a\": 1}"},
      {L"{ // first\n \"a\" /* x\n y */ : 1}", 0, L"{\"a\": 1}"},
      {L"{\"t\":TRUE,\"f\":False,\"n\":NULL}", 0, L"{\"f\": false,\"n\": null,\"t\": true}"},
      {L"{\"s\":\"\\u0041\"}", 0, L"{\"s\": \"A\"}"},
      {L"{\"s\":\"\\u0000\"}", 0, L"{\"s\": \"\\\\u0000\"}"},
      {L"{\"s\":\"a\\bc\"}", 0, L"{\"s\": \"a\\\\c\"}"},
      {L"{\"s\":\"\\uZZZZ\"}", 0, L"{\"s\": \"\\\\uZZZZ\"}"},
      {L"{\"s\":\"\\u12\"}", 0, L"{\"s\": \"\\\\u12\"}"},  // the quote and brace count as the four
      {L"{\"s\":\"\\x41\"}", 0, L"{\"s\": \"\\\\41\"}"},
      {L"{\"s\":\"\\ud83d\\ude00\"}", 0, L"{\"s\": \"\U0001F600\"}"},
      {L"{\"s\":\"\\\\\\\"\\/\\r\\n\\t\"}", 0, L"{\"s\": \"\\\\\\\"/\\r\\n\\t\"}"},
      {L"{\"s\":\"a\nb\"}", 0, L"{\"s\": \"a\\nb\"}"},
      {L"[1E+20, 5E-05, -2.5e3, 1e5]", 0, L"[1E+20,5E-05,-2500,100000]"},
      {L"[00012, 1.2.3, 12-3, -]", 0, L"[12,1,12,0]"},
      {L"[{\"a\":[[]]},\"x\"]", 0, L"[{\"a\": [[]]},\"x\"]"},
  };
  for (const Case& c : cases) {
    ParseError e;
    Text printed;
    EXPECT_TRUE(ParseAny(c.text, c.lenient, &e, &printed)) << c.text << " " << e.message;
    EXPECT_EQ(printed, c.printed) << c.text;
  }
}

// The kind follows the spelling: nine digits make an Int, ten an IntPtr, and a minus sign does not
// count as a digit. A single dot or an exponent makes a Double, even in "1." with nothing behind
// the dot.
TEST(JsonParser, NumberKindsAndLines) {
  rg_HaXiBiao7 doc;
  ASSERT_EQ(doc.Parse(L"{\"i\":123456789,\"p\":1234567890,\"n\":-123456789,\"d\":1.5,\"e\":1.,\"z\":00012,"
                      L"\"m\":1.2.3,\"x\":1E+20}",
                      0, nullptr),
            1);
  struct Case {
    const wchar_t* key;
    JsonKind kind;
  } kinds[] = {{L"i", kJsonInt},    {L"p", kJsonIntPtr}, {L"n", kJsonInt},    {L"d", kJsonDouble},
               {L"e", kJsonDouble}, {L"z", kJsonInt},    {L"m", kJsonIntPtr}, {L"x", kJsonDouble}};
  for (const Case& c : kinds) EXPECT_EQ(JsonNode::Kind(doc.GetNode(c.key)), c.kind) << c.key;
  EXPECT_EQ(doc.GetInt(L"z"), 12);
  EXPECT_EQ(doc.GetInt64(L"m"), 1);

  // Raw line feeds inside a text are not counted; those of comments are.
  ParseError e;
  EXPECT_FALSE(ParseAny(L"{\"a\":\"x\ny\", /* \n\n */ \"b\" 1}", 0, &e));
  EXPECT_EQ(e.message, L"缺少 \":\"");
  EXPECT_EQ(e.line, 3);
}

TEST(JsonParser, DeepNestingFailsWithAnErrorObject) {
  // Input this deep must come back as an ordinary error instead of using up the call stack. The
  // second text checks the same for objects and in lenient mode.
  Text deep(200000, L'[');
  ParseError e;
  EXPECT_FALSE(ParseAny(deep, 0, &e));
  EXPECT_EQ(e.message, L"嵌套层数太多,无法继续解析!");
  Text objects;
  for (int i = 0; i < 100000; ++i) objects += L"{\"a\":";
  EXPECT_FALSE(ParseAny(objects, 1, &e));
  EXPECT_EQ(e.message, L"嵌套层数太多,无法继续解析!");
  // Well within the limit.
  Text ok = Text(100, L'[') + Text(100, L']');
  EXPECT_TRUE(ParseAny(ok, 0, &e));
}

TEST(JsonParser, Events) {
  rg_HaXiBiao7 doc;
  struct Log {
    int members = 0, progress = 0, errors = 0;
    Text lastName;
    int32_t lastLine = 0;
  } log;
  // The handlers capture nothing, so the log reaches them through the pointer given to Bind, which
  // arrives as their first argument.
  doc.OnMemberParsed.Bind([](void* h, void*, int32_t, rg_HaXiBiao7*, const Text& name, int32_t line) {
    auto* l = static_cast<Log*>(h);
    ++l->members;
    l->lastName = name;
    l->lastLine = line;
  }, &log, 0);
  doc.OnParseProgress.Bind([](void* h, void*, int32_t, double) { ++static_cast<Log*>(h)->progress; }, &log, 0);
  doc.OnParseError.Bind([](void* h, void*, int32_t, const Text&, const Text&, int32_t, int32_t, const Text&) {
    ++static_cast<Log*>(h)->errors;
  }, &log, 0);
  ASSERT_EQ(doc.Parse(L"{\"a\":1,\n\"b\":{\"c\":2}}", 0, nullptr), 1);
  EXPECT_EQ(log.members, 3);
  EXPECT_EQ(log.lastName, L"b");
  EXPECT_EQ(log.lastLine, 2);
  EXPECT_GE(log.progress, 3);
  // The second parse reuses the document with its handlers still bound, and one failure raises one
  // error event.
  EXPECT_EQ(doc.Parse(L"{\"a\" 1}", 0, nullptr), 0);
  EXPECT_EQ(log.errors, 1);

  rg_ShuZuLei3 arr;
  std::vector<std::pair<int32_t, int32_t>> seen;  // index, line
  arr.OnElementParsed.Bind([](void* h, void*, int32_t, rg_ShuZuLei3* view, int32_t index, int32_t line) {
    static_cast<std::vector<std::pair<int32_t, int32_t>>*>(h)->push_back({index, line});
    // An element is already stored in the array when its event arrives, so the view can be asked
    // for it.
    EXPECT_GT(view->Count(), index);
  }, &seen, 0);
  ASSERT_EQ(arr.Parse(L"[1,\n[2,\n3]]", 0, nullptr), 1);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {0, 2}, {1, 3}, {1, 2}}));
}

TEST(JsonPrinter, Forms) {
  rg_HaXiBiao7 doc;
  doc.SetInt(L"b", 1);
  doc.SetText(L"a", L"x");
  EXPECT_EQ(doc.ToText(0, 0), L"{\"a\": \"x\",\"b\": 1}");
  EXPECT_EQ(doc.ToText(0, 1), L"{\"a\": \"x\",\"b\": 1}");  // compact ignores the no-comma flag
  EXPECT_EQ(doc.ToText(1, 0), L"{\r\n    \"a\": \"x\",\r\n    \"b\": 1\r\n}");
  // Without commas the line breaks alone separate the members, a form that only the lenient parser
  // reads back.
  EXPECT_EQ(doc.ToText(1, 1), L"{\r\n    \"a\": \"x\"\r\n    \"b\": 1\r\n}");
  rg_ShuZuLei3 list = doc.SetArray(L"c");
  list.AppendInt(1);
  list.AppendInt(2);
  doc.SetObject(L"d");
  // An empty object stays on one line even in the indented form.
  EXPECT_EQ(doc.ToText(1, 0),
            L"{\r\n    \"a\": \"x\",\r\n    \"b\": 1,\r\n    \"c\": [\r\n        1,\r\n        2\r\n    ],\r\n    \"d\": {}\r\n}");

  rg_HaXiBiao7 s;
  s.SetText(L"t", L"a\tb\"c\\d\r\n");
  // The control unit is escaped, while the accented letter and the slash are written as they are.
  s.SetText(L"u", L"\x0001\x00E9/");
  uint8_t raw[] = {1, 2, 3};
  s.SetBytes(L"y", ByteBuffer(raw, raw + 3));
  s.SetDouble(L"d1", 0.0000001);
  s.SetDouble(L"d2", 100.0);
  s.SetInt64(L"i64", -5);
  s.SetNull(L"n");
  s.SetBool(L"b", 1);
  EXPECT_EQ(s.ToText(),
            L"{\"b\": true,\"d1\": 0,\"d2\": 100,\"i64\": -5,\"n\": null,\"t\": \"a\\tb\\\"c\\\\d\\r\\n\","
            L"\"u\": \"\\u0001\x00E9/\",\"y\": \"AQID\"}");
  // The printer's own output reads back (100 comes back as the Int 100).
  rg_HaXiBiao7 back;
  ASSERT_EQ(back.Parse(s.ToText(1, 0), 0, nullptr), 1);
  // Text does not keep number kinds: 100.0 prints as 100, which has neither dot nor exponent. The
  // binary form is the one that keeps them.
  EXPECT_EQ(JsonNode::Kind(back.GetNode(L"d2")), kJsonInt);
  EXPECT_EQ(back.GetText(L"t"), L"a\tb\"c\\d\r\n");
  rg_HaXiBiao7 big;
  big.SetDouble(L"x", 1e20);
  big.SetDouble(L"y", 0.00005);
  ASSERT_EQ(back.Parse(big.ToText(), 0, nullptr), 1);
  // The exponent spellings 1E+20 and 5E-05 are read back to exactly the same doubles.
  EXPECT_EQ(back.GetDouble(L"x"), 1e20);
  EXPECT_EQ(back.GetDouble(L"y"), 0.00005);
}

// Control units below 0x20 other than tab, LF and CR are written as \u00xx
// (lower-case hex) and read back as the same unit, in both forms.
TEST(JsonPrinter, ControlUnitsEscapedAndReadBack) {
  struct Case {
    wchar_t unit;
    const wchar_t* written;
  } cases[] = {{0x01, L"\\u0001"}, {0x08, L"\\u0008"}, {0x0B, L"\\u000b"}, {0x0C, L"\\u000c"},
               {0x1F, L"\\u001f"}, {0x09, L"\\t"},     {0x0A, L"\\n"},     {0x0D, L"\\r"}};
  for (const Case& c : cases) {
    // Ordinary units on both sides show that the escape neither swallows nor loses its neighbours.
    const Text value = Text(L"a") + c.unit + L"\x4E2D";
    rg_HaXiBiao7 doc;
    doc.SetText(L"k", value);
    EXPECT_EQ(doc.ToText(), Text(L"{\"k\": \"a") + c.written + L"\x4E2D\"}") << int(c.unit);
    for (int32_t pretty : {0, 1}) {
      rg_HaXiBiao7 back;
      ASSERT_EQ(back.Parse(doc.ToText(pretty, 0), 0, nullptr), 1) << int(c.unit);
      EXPECT_EQ(back.GetText(L"k"), value) << int(c.unit);
    }
  }
  // Every unit from 1 to 0x1F, in keys and in array texts too.
  Text all;
  // Units are collected from 1 upwards, giving one text with 31 control units.
  for (wchar_t u = 1; u < 0x20; ++u) all += u;
  rg_ShuZuLei3 list;
  list.AppendText(all);
  const Text printed = list.ToText();
  // No control unit may appear raw, and the compact form adds no line breaks of its own that would
  // break this check.
  for (wchar_t u : printed) EXPECT_GE(int(u), 0x20);
  rg_ShuZuLei3 back;
  ASSERT_EQ(back.Parse(printed, 0, nullptr), 1);
  EXPECT_EQ(back.GetText(0), all);
  rg_HaXiBiao7 keyed;
  // Names go through the same escaping as values. The y is no hex digit, so it ends the escape in
  // the literal.
  keyed.SetInt(Text(L"x\x0001y"), 1);
  EXPECT_EQ(keyed.ToText(), L"{\"x\\u0001y\": 1}");
}

TEST(JsonPrinter, MembersSortedByCodeUnit) {
  rg_HaXiBiao7 doc;
  // Names are added out of order, so the sorting below cannot come from insertion.
  for (const wchar_t* k : {L"a", L"B", L"b", L"Ab", L"aa", L"中", L"_", L""}) doc.SetInt(k, 0);
  zem::TextArray keys;
  EXPECT_EQ(doc.GetKeys(&keys), 8);
  // Sorting goes by unit value and not by alphabet: capitals come before the underscore, which
  // comes before small letters. A shorter name precedes a longer one that starts with it, and the
  // empty name is first.
  EXPECT_EQ(keys, (zem::TextArray{L"", L"Ab", L"B", L"_", L"a", L"aa", L"b", L"中"}));
  // Without a target array nothing is collected, and the result is 0 rather than the number of
  // members.
  EXPECT_EQ(doc.GetKeys(nullptr), 0);
}

// Tests of the lexer, size texts and the expression evaluator.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/foundation/text/expression.h"
#include "engine/foundation/text/lexer.h"

using namespace zem;
using rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenJieXiQi;

// Units are powers of 1024: "0.5 K" is 0.5 x 1024 = 512 and "3 TB" is 3 x 2^40. Case and the blank
// before the unit do not matter. Text without a usable number gives -1, as does the unknown unit
// XY. The clamped row would be about 1.1e23, far above INT64_MAX.
TEST(SizeText, Table) {
  struct Case {
    const wchar_t* text;
    int64_t want;
  } cases[] = {
      {L"100", 100},         {L"0.5 K", 512},         {L"3 TB", 3298534883328LL}, {L"-1 KB", -1024},
      {L"12 XY", -1},        {L"12 PB", 12},          {L"KB", -1},                {L"", -1},
      {L"1 KB 2 KB", 1},     {L"10 20", -1},          {L"1.5GB", 1610612736},     {L"1.5 gb", 1610612736},
      {L"1.5 GB", 1610612736}, {L"2kb", 2048},        {L"1 bytes", 1},            {L"512MB", 536870912},
      {L"99999999999 TB", INT64_MAX},  // clamped, not undefined
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.want) << c.text;
}

// Kinds 1 and 2 split whole numbers at nine digits, and the sign is not counted as one. A single
// point after a digit gives 3, even with nothing behind it; the other shapes give 4.
TEST(Lexer, NumberKindsAndTokens) {
  struct Case {
    const wchar_t* text;
    int kind;
  } kinds[] = {{L"123456789", 1}, {L"1234567890", 2}, {L"-123456789", 1}, {L"-1234567890", 2}, {L"1.5", 3},
               {L"1.", 3},        {L"1.2.3", 4},      {L".5", 4},         {L"-", 4}};
  for (const Case& c : kinds) EXPECT_EQ(NumberKind(c.text), c.kind) << c.text;

  rg_w_WenBenJieXiQi lx;
  // An operator must be non-empty and free of quotation marks; a refused one returns 0.
  EXPECT_EQ(lx.AddOperator(L""), 0);
  EXPECT_EQ(lx.AddOperator(L"a\"b"), 0);
  EXPECT_EQ(lx.AddOperator(L"("), 1);
  EXPECT_EQ(lx.AddOperator(L")"), 1);
  EXPECT_EQ(lx.Tokenize(L"max(1, 2)"), 1);
  // Only the two parentheses are operators here, so they split without blanks around them. The
  // comma is not registered and stays attached, which makes "1," kind 4 instead of a number.
  EXPECT_EQ(lx.tokens, (TextArray{L"max", L"(", L"1,", L"2", L")"}));
  EXPECT_EQ(lx.kinds, (std::vector<int32_t>{7, 6, 4, 1, 6}));

  rg_w_WenBenJieXiQi q;
  // A backslash keeps the inner quote in the string. Quoted text gets kind 0, and the truth words
  // True and 假 get 5 only as whole tokens: "truth" stays 4.
  EXPECT_EQ(q.Tokenize(L"'it\\'s' True 假 truth"), 1);
  EXPECT_EQ(q.tokens, (TextArray{L"it's", L"True", L"假", L"truth"}));
  EXPECT_EQ(q.kinds, (std::vector<int32_t>{0, 5, 5, 4}));
  rg_w_WenBenJieXiQi open;
  EXPECT_EQ(open.Tokenize(L"\"abc"), 0);

  rg_w_WenBenJieXiQi units;
  // Operators match without regard to case, and the token takes the registered spelling: "gb"
  // comes out as "GB". The longer GB wins although B is registered too.
  units.AddOperator(L"GB");
  units.AddOperator(L"B");
  EXPECT_EQ(units.Tokenize(L"1.5gb"), 1);
  EXPECT_EQ(units.tokens, (TextArray{L"1.5", L"GB"}));
  // Clearing the tokens keeps the operators, so the next text still splits at GB.
  units.ClearTokens();
  units.Tokenize(L"1GB 2GB");
  EXPECT_EQ(units.tokens, (TextArray{L"1", L"GB", L"2", L"GB"}));
}

TEST(Lexer, GeneratedOperations) {
  rg_w_WenBenJieXiQi a;
  a.AddOperator(L"+");
  a.Tokenize(L"1+x");
  std::unique_ptr<zem::Object> c = a.Clone();
  EXPECT_TRUE(c->Equals(a));
  EXPECT_TRUE(c->IsKindOf(rg_w_WenBenJieXiQi::StaticClassInfo()));
  // The stream carries tokens, kinds and firstChars, not the operators.
  rg_w_WenBenJieXiQi b;
  ASSERT_TRUE(b.ReadFromBuffer(a.WriteToBuffer()));
  EXPECT_EQ(b.tokens, a.tokens);
  EXPECT_EQ(b.kinds, a.kinds);
  EXPECT_EQ(b.firstChars, a.firstChars);
  EXPECT_TRUE(b.operators.empty());
  // Equality covers the operators as well: the streamed members agree, but a still holds "+".
  EXPECT_FALSE(b.Equals(a));
  b.Reset();
  EXPECT_TRUE(b.tokens.empty());
  // Reset empties the tokens but leaves firstChars at its fixed size.
  EXPECT_EQ(b.firstChars.size(), 65535u);
  ByteBuffer shortStream = a.WriteToBuffer();
  shortStream.resize(shortStream.size() / 2);
  EXPECT_FALSE(b.ReadFromBuffer(shortStream));
}

TEST(Expression, Values) {
  struct Case {
    const wchar_t* text;
    double want;
  } cases[] = {
      {L"1024*1024", 1048576}, {L"2^10-1", 1023},  {L"-5+2", -3},       {L"7%4", 3},          {L"10/4", 2.5},
      {L"Pi", 3.141592653589793}, {L"2 Pi", 2 * 3.141592653589793}, {L"2Pi", 2 * 3.141592653589793},
      {L"sqrt 16", 4},         {L"sqrt(16)", 4},   {L"round(2.5)", 3},  {L"lg 1000", 3},      {L"ln(exp(1))", 1},
      {L"8/4(2)", 4},          {L"8/4*2", 4},      {L"2(3)", 6},        {L"(2)(3)", 6},       {L"3 sin(0)", 0},
      {L"2*3^2*4", 72},        {L"2/3^2/4", 2.0 / 9 / 4}, {L"8/2/2", 2}, {L"1+2)*3", 3},      {L"2*(-3)", -6},
      {L"sin cos 0", std::sin(1.0)}, {L"(1+2", 3}, {L"1e3", 1000},      {L".5", 0.5},         {L"+4", 4},
  };
  for (const Case& c : cases) {
    // A start value that no row expects, so a result that was never written fails the comparison
    // below.
    double v = -12345;
    EXPECT_EQ(EvaluateExpression(c.text, nullptr, &v), 0) << c.text;
    // Adjacent operands multiply with the rank of "*": "8/4(2)" is 8/4 = 2, then 2 x 2 = 4. A
    // missing ")" is accepted, and a surplus one ends the expression, so "1+2)*3" gives 3.
    EXPECT_NEAR(v, c.want, 1e-9) << c.text;
  }
}

TEST(Expression, ErrorCodes) {
  struct Case {
    const wchar_t* text;
    int code;
  } cases[] = {{L"Pi(2)", 3},  {L"PiPi", 4}, {L"(2)Pi", 2}, {L"2^3^2", 7}, {L"3+", 10}, {L"", 10},
               {L"abc", 5},    {L"1+中", 1}, {L"2*-3", 6},  {L"sinh 1", 5}, {L"1 2", 8}, {L"3+sin", 9}};
  for (const Case& c : cases) {
    double v = 42;
    // A sign straight after an operator is error 6, while "2*(-3)" in the test above is valid; a
    // second "^" in a chain is error 7.
    EXPECT_EQ(EvaluateExpression(c.text, nullptr, &v), c.code) << c.text;
    EXPECT_EQ(v, 42) << c.text;  // untouched on error
  }
  // Deep nesting from outside input fails instead of exhausting the stack.
  std::wstring deep(100000, L'(');
  deep += L"1";
  EXPECT_EQ(EvaluateExpression(deep.c_str(), nullptr, nullptr), kExprBadCharOrNumber);
  // Unclosed parentheses are no error in themselves: 50 of them evaluate to 1, so it is the depth
  // that fails above.
  std::wstring ok(50, L'(');
  ok += L"1";
  double v = 0;
  EXPECT_EQ(EvaluateExpression(ok.c_str(), nullptr, &v), 0);
  EXPECT_EQ(v, 1);
  size_t end = 0;
  EXPECT_EQ(EvaluateExpression(L"1+2) x", &end, &v), 0);
  // The end position lies behind the surplus ")" at index 3 and the blank at 4, on the "x" at 5.
  EXPECT_EQ(end, 5u);
}

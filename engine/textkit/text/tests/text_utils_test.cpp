// Tests of the text utilities and UTF-8 bridges.
#include <gtest/gtest.h>

#include <climits>

#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/text/utf8.h"

using namespace zem;

TEST(Utf8, ConversionsAndSplit) {
  std::string s;
  // Where wchar_t is 16 bits the literal is a surrogate pair, and the pair has to join into one
  // four-byte sequence.
  AssignUtf8(s, L"\U0001F600");
  EXPECT_EQ(s, "\xF0\x9F\x98\x80");
  // s still holds the emoji here, so an empty source has to clear the old content.
  AssignUtf8(s, L"");
  EXPECT_EQ(s, "");
  // The literal is split so that the hex escape does not take the letter a as a further hex digit.
  EXPECT_EQ(Utf8ToUtf16("\xE4\xB8\xAD" "a"), L"中a");
  // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negates first
  // would overflow.
  Int64ToString(s, INT64_MIN);
  EXPECT_EQ(s, "-9223372036854775808");
  Int64ToString(s, 0);
  EXPECT_EQ(s, "0");
  // The trailing zero digit has to survive the digit loop.
  Int64ToString(s, 120);
  EXPECT_EQ(s, "120");

  using V = std::vector<std::string>;
  EXPECT_EQ(SplitUtf8Path("C:\\a\\b"), (V{"C:", "a", "b"}));
  // Leading, doubled and trailing backslashes yield no empty pieces.
  EXPECT_EQ(SplitUtf8Path("\\\\a\\\\b\\"), (V{"a", "b"}));
  EXPECT_EQ(SplitUtf8Path("abc"), (V{"abc"}));
  EXPECT_EQ(SplitUtf8Path(""), V{});
  // The explicit length puts a NUL inside the string; the split ends there and "cd" is dropped.
  EXPECT_EQ(SplitUtf8Path(std::string("ab\0cd", 5)), (V{"ab"}));
}

TEST(TextUtils, Views) {
  EXPECT_EQ(BytesToString("abc", 2), "ab");
  EXPECT_EQ(BytesToString("abc", 0), "");
  EXPECT_EQ(BytesToString(nullptr, 3), "");
  // Here the length rules instead, and the NUL stays in the text.
  EXPECT_EQ(TextFromView(L"a\0b", 3), Text(L"a\0b", 3));
  EXPECT_EQ(TextFromView(L"abc", 0), L"");
  EXPECT_EQ(Utf16ToUtf8(L"\xD800"), "\xEF\xBF\xBD");  // a lone surrogate
  EXPECT_EQ(Utf8ToUtf16(""), L"");
}

TEST(TextUtils, CrcTruncateConcatField) {
  EXPECT_EQ(TextCrc32(L""), 0u);
  // CRC-32 of the bytes 61 00.
  EXPECT_EQ(TextCrc32(L"a"), 0x3D3F4819u);
  Text t = L"0123456789";
  EXPECT_EQ(TruncateText(t, 10, L"..."), 0);
  EXPECT_EQ(t, L"0123456789");
  // The limit includes the suffix: 5 - 3 leaves two characters, "01", before the dots.
  EXPECT_EQ(TruncateText(t, 5, L"..."), 1);
  EXPECT_EQ(t, L"01...");

  Text a = L"a", b = L"b", c = L"c";
  Text out = L"x";
  EXPECT_EQ(ConcatTexts(out, a, &b, &c), L"abc");
  // out holds "abc" from the line before and is both source and target.
  EXPECT_EQ(ConcatTexts(out, out, &out), L"abcabc");  // aliasing the output
  EXPECT_EQ(ConcatTexts(out, a, nullptr, &c), L"a");  // first absent one ends the list
  EXPECT_EQ(AssignText(nullptr, a), 0);
  EXPECT_EQ(AssignText(&out, b), 1);
  EXPECT_EQ(out, L"b");

  // Fields count from 1. A number past the last field gives an empty text, but a text without the
  // separator comes back whole for any number tried here, such as 5.
  struct Case {
    const wchar_t* text;
    int n;
    const wchar_t* want;
  } cases[] = {{L"a|b|c", 1, L"a"}, {L"a|b|c", 2, L"b"}, {L"a|b|c", 3, L"c"}, {L"a|b|c", 4, L""},
               {L"abc", 5, L"abc"}, {L"a||c", 2, L""}};
  for (const Case& k : cases) EXPECT_EQ(TextField(out, k.text, L"|", k.n), k.want) << k.text << " " << k.n;
}

TEST(TextUtils, ReadUntilPieces) {
  auto pieces = [](const Text& src, const Text& sep) {
    std::vector<Text> got;
    ReadCursor cur;
    Text piece;
    // The guard ends the loop after 20 pieces, so a cursor that stops advancing fails the test
    // instead of hanging it.
    for (int guard = 0; guard < 20 && ReadUntil(piece, cur, src, sep); ++guard) got.push_back(piece);
    EXPECT_EQ(cur.pos, 0);  // the reading can start again
    return got;
  };
  using V = std::vector<Text>;
  EXPECT_EQ(pieces(L"a\r\nb", L"\r\n"), (V{L"a", L"b"}));
  // A separator at the very end adds no empty last piece; ReadUntilAny below does add one for
  // "a,".
  EXPECT_EQ(pieces(L"a\r\n", L"\r\n"), (V{L"a"}));
  EXPECT_EQ(pieces(L"abc", L","), (V{L"abc"}));
  EXPECT_EQ(pieces(L"a,,b", L","), (V{L"a", L"", L"b"}));
  EXPECT_EQ(pieces(L"x", L""), V{});

  auto any = [](const Text& src, const Text& delims) {
    std::vector<Text> got;
    ReadCursor cur;
    Text piece;
    for (int guard = 0; guard < 20 && ReadUntilAny(piece, cur, src, delims); ++guard) got.push_back(piece);
    return got;
  };
  EXPECT_EQ(any(L"a,,b", L","), (V{L"a", L"", L"b"}));
  EXPECT_EQ(any(L"a,", L","), (V{L"a", L""}));
  EXPECT_EQ(any(L"a;b,c", L",;"), (V{L"a", L"b", L"c"}));
}

TEST(TextUtils, CompareAndParse) {
  EXPECT_EQ(MatchAtNoCase(L"xTRUE", 1, L"true"), 1);
  EXPECT_EQ(MatchAtNoCase(L"xTRU", 1, L"true"), 0);
  EXPECT_EQ(MatchAtNoCase(L"", 0, L""), 0);
  Text t = L"ab \t\r\n\v";
  EXPECT_EQ(TrimTrailingBlanks(t), 0);  // vertical tab stops it
  t = L"ab \t\r\n";
  // The result is the number of characters removed: space, tab, CR and LF.
  EXPECT_EQ(TrimTrailingBlanks(t), 4);
  EXPECT_EQ(t, L"ab");
  EXPECT_EQ(TextEqualsUtf16(L"AbC", L"aBc", false), 1);
  EXPECT_EQ(TextEqualsUtf16(L"AbC", L"aBc", true), 0);
  EXPECT_EQ(TextEqualsUtf16(L"ab", L"abc", false), 0);

  // Digit runs compare by value, so 2 sorts before 10. At equal value the run with more leading
  // zeros sorts later, and this decides before the letters that follow: "a001b" comes after "a1c".
  // Capitals sort before small letters, and null before any text.
  struct Nat {
    const char* a;
    const char* b;
    int want;
  } nat[] = {{"file2", "file10", -1}, {"a01", "a1", 1},   {"a1", "a1", 0},  {"B", "a", -1},
             {"x", "xy", -1},         {"x10y", "x9z", 1}, {"a001b", "a1c", 1}, {nullptr, "a", -1},
             {nullptr, nullptr, 0},   {"a", nullptr, 1}};
  for (const Nat& n : nat) EXPECT_EQ(NaturalCompareUtf8(n.a, n.b), n.want) << (n.a ? n.a : "null") << " " << (n.b ? n.b : "null");

  EXPECT_EQ(ParseInt64Digits("-7", -1), -7);
  // The second argument caps the characters read; -1 reads up to the first non-digit.
  EXPECT_EQ(ParseInt64Digits("12", 1), 1);
  EXPECT_EQ(ParseInt64Digits("-42abc", -1), -42);
  EXPECT_EQ(ParseInt64Digits("abc", -1), 0);
  EXPECT_EQ(ParseInt64Digits(nullptr, -1), 0);
  EXPECT_EQ(ParseInt64Digits("99999999999999999999999", -1) != 0, true);  // wraps, no crash

  const char* zh = "\xE4\xB8\xAD" "a";
  EXPECT_EQ(CountCharsInBytes(zh, 3, true), 1u);
  EXPECT_EQ(CountCharsInBytes(zh, 4, true), 2u);
  // Two of the three bytes are a cut character and count as none.
  EXPECT_EQ(CountCharsInBytes(zh, 2, true), 0u);
  EXPECT_EQ(CountCharsInBytes("\xD6\xD0" "a", 3, false), 2u);

  std::string_view v;
  EXPECT_EQ(AfterFirstDot(v, "a.b.c", 5), 1);
  EXPECT_EQ(v, "b.c");
  // Without a dot the view is emptied, though it held "b.c".
  EXPECT_EQ(AfterFirstDot(v, "abc", 3), 0);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(ByteBufferIndexOf("abc", 'c'), 2);
  EXPECT_EQ(ByteBufferIndexOf("", 'c'), -1);
}

TEST(TextUtils, CjkSymbolTableHas145Units) {
  int count = 0;
  // An int counter is needed because a 16-bit one would wrap before reaching 0x10000. Summing
  // works as the function returns 0 or 1.
  for (int u = 0; u < 0x10000; ++u) count += IsCjkSymbol(static_cast<wchar_t>(u));
  EXPECT_EQ(count, 145);
  EXPECT_EQ(IsCjkSymbol(0x3001), 1);
  EXPECT_EQ(IsCjkSymbol(0xFF0C), 1);
  EXPECT_EQ(IsCjkSymbol(L'a'), 0);
  EXPECT_EQ(IsCjkSymbol(0x3004), 0);
}

// The reader's decoding chunk by chunk: byte-order marks, the binary test,
// strict UTF-8 with carry bytes, code page 936, partial and over-long lines.
#include <gtest/gtest.h>

#include "app/preview/loaders/text_reader.h"

namespace {

TEST(TextDecoding, Utf8CarryTail) {
  struct Case {
    std::string in, kept, carried;
  };
  const Case cases[] = {
      {"abc", "abc", ""},
      {"a\xE4\xB8", "a", "\xE4\xB8"},
      {"a\xE4\xB8\xAD", "a\xE4\xB8\xAD", ""},
      {"a\xF0\x9F\x98", "a", "\xF0\x9F\x98"},
      {"a\xC3", "a", "\xC3"},
      {"\x80\x80", "\x80\x80", ""},              // only continuation bytes
      {"a\x80\x80\x80\x80", "a\x80\x80\x80\x80", ""},  // more than three
      {"a\xFF\x80", "a\xFF\x80", ""},            // a lead that needs nothing
      {"", "", ""},
  };
  for (const Case& c : cases) {
    std::string bytes = c.in, carry = "junk";
    ZemUtf8CarryTail(&bytes, &carry);
    EXPECT_EQ(bytes, c.kept);
    EXPECT_EQ(carry, c.carried);
  }
}

std::vector<std::wstring> Decode(const std::vector<std::string>& chunks, ZemTextDecoder* d = nullptr) {
  ZemTextDecoder local;
  if (!d) d = &local;
  std::vector<std::wstring> lines;
  for (const std::string& c : chunks) d->Feed(c, &lines);
  d->Finish(&lines);
  return lines;
}

TEST(TextDecoding, SmallFiles) {
  EXPECT_TRUE(Decode({}).empty());
  EXPECT_EQ(Decode({"A"}), std::vector<std::wstring>{L"A"});
  EXPECT_EQ(Decode({"a\r\nb\rc\n"}), (std::vector<std::wstring>{L"a", L"b\rc"}));
  EXPECT_EQ(Decode({"\xEF\xBB\xBFx\ny"}), (std::vector<std::wstring>{L"x", L"y"}));
  ZemTextDecoder d;
  Decode({"\xE4\xB8\xAD\n"}, &d);
  EXPECT_EQ(d.encoding, 1);
}

TEST(TextDecoding, Utf8CharacterAcrossTheChunkBoundary) {
  std::string file(262143, 'a');
  file += "\xE4\xB8\xAD\nz";
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed(file.substr(0, 262144), &lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(d.carry, "\xE4");
  EXPECT_EQ(d.partial.size(), 262143u);
  EXPECT_EQ(d.encoding, 1);
  d.Feed(file.substr(262144), &lines);
  d.Finish(&lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::wstring(262143, L'a') + L"\x4E2D");
  EXPECT_EQ(lines[1], L"z");
}

TEST(TextDecoding, Utf16OddLengthCarriesTheLastByte) {
  ZemTextDecoder d;
  const std::vector<std::wstring> le = Decode({std::string("\xFF\xFE" "a\0b", 5)}, &d);
  EXPECT_EQ(d.encoding, 3);
  EXPECT_EQ(d.carry, "b");
  EXPECT_EQ(le, std::vector<std::wstring>{L"a"});
  ZemTextDecoder be;
  EXPECT_EQ(Decode({std::string("\xFE\xFF\0a\0\n\0b", 8)}, &be), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(be.encoding, 4);
}

TEST(TextDecoding, BinaryInTheFirst4096Bytes) {
  ZemTextDecoder d;
  EXPECT_TRUE(Decode({std::string("\xFF\xFE" "a\0\0\0b\0", 8)}, &d).empty());
  EXPECT_TRUE(d.binary);
  ZemTextDecoder plain;
  std::string late(5000, 'x');
  late[4500] = '\0';
  Decode({late}, &plain);
  EXPECT_FALSE(plain.binary);  // a zero after the first 4,096 bytes
  ZemTextDecoder z;
  EXPECT_TRUE(Decode({std::string("ab\0cd", 5)}, &z).empty());
  EXPECT_TRUE(z.binary);
  // Later chunks are not tested again.
  ZemTextDecoder later;
  std::vector<std::wstring> lines;
  later.Feed("ok\n", &lines);
  later.Feed(std::string("\0\n", 2), &lines);
  EXPECT_FALSE(later.binary);
}

TEST(TextDecoding, GbkWithoutBomIsCodePage936ForEveryChunk) {
  // "中文" in GBK, then a chunk that ends on a lead byte.
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed("\xD6\xD0\xCE\xC4\n\xD6", &lines);
  EXPECT_EQ(d.encoding, 2);
  EXPECT_EQ(d.carry, "\xD6");
  d.Feed("\xD0\n", &lines);
  d.Finish(&lines);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"\x4E2D\x6587", L"\x4E2D"}));
}

TEST(TextDecoding, InvalidUtf8LaterGoesThroughCodePage936ThatChunkOnly) {
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed("abc\n", &lines);
  d.Feed("\xD6\xD0\n", &lines);
  d.Feed("\xE4\xB8\xAD\n", &lines);
  EXPECT_EQ(d.encoding, 1);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"abc", L"\x4E2D", L"\x4E2D"}));
}

TEST(TextDecoding, LongLineWithoutBreaks) {
  const std::string chunk(262144, 'a');
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed(chunk, &lines);
  d.Feed(chunk, &lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(d.partial.size(), 524288u);
  d.Feed(chunk, &lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 786432u);
  d.Feed(std::string(1000000 - 3 * 262144, 'a'), &lines);
  d.Finish(&lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 213568u);
}

TEST(TextDecoding, SplitLinesInto) {
  std::vector<std::wstring> lines{L"kept"};
  ZemSplitLinesInto(L"a\r\n\nb\r\r\n", &lines);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"kept", L"a", L"", L"b\r"}));
}

}  // namespace

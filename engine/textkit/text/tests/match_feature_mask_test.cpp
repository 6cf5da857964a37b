// Text feature masks: the bits each kind of character sets, escapes, the
// three encodings, and that truncated UTF-8 is never read past its end.
#include <gtest/gtest.h>

#include <string>

#include "engine/textkit/text/feature_mask.h"

namespace zem {
namespace {

constexpr uint64_t Bit(int b) { return 1ull << b; }

uint64_t Mask16(const wchar_t* t, uint16_t w1 = '*', uint16_t w2 = '?', uint16_t esc = 0) {
  return ComputeTextFeatureMask(nullptr, t, kEncodingUtf16, w1, w2, esc);
}
uint64_t Mask8(const char* t, uint16_t w1 = '*', uint16_t w2 = '?', uint16_t esc = 0) {
  return ComputeTextFeatureMask(nullptr, t, kEncodingUtf8, w1, w2, esc);
}

TEST(TextFeatureMask, BitsPerCharacterKind) {
  struct Case {
    const wchar_t* text;
    uint64_t mask;
  } cases[] = {
      {L"", 0},
      {L"a", Bit(0) | Bit(61)},
      {L"A", Bit(0) | Bit(61) | Bit(62)},
      {L"\uFF21", Bit(0) | Bit(59)},              // full-width A
      {L"1", Bit(43)},                              // 26 + (0x31 & 31)
      {L"Q", Bit(16) | Bit(61) | Bit(62)},
      {L"q", Bit(16) | Bit(61)},
      {L"\uFF31", Bit(16) | Bit(59)},
      {L"\u4E2D", Bit(60)},                         // 中: no variant
      {L"\u56FD", Bit(60) | Bit(58)},               // 国: has 國
      {L"a*b", Bit(0) | Bit(1) | Bit(61) | Bit(63)},
      {L"\u3000", Bit(26 + 0x20 % 32) | Bit(59)},   // ideographic space folds to a blank
      {L"\uFFE5", Bit(26 + ('$' & 31)) | Bit(59)},  // full-width yen folds to '$'
      {L"\u3002", Bit(26 + ('.' & 31)) | Bit(59)},  // ideographic full stop shares '.'
      {L"\uFF0E", Bit(26 + ('.' & 31)) | Bit(59)},
  };
  for (const Case& c : cases) EXPECT_EQ(Mask16(c.text), c.mask) << std::wstring(c.text).size();
  uint64_t stored = 1;
  EXPECT_EQ(ComputeTextFeatureMask(&stored, L"a", kEncodingUtf16, 0, 0, 0), stored);
  EXPECT_EQ(stored, Bit(0) | Bit(61));
}

TEST(TextFeatureMask, EscapedWildcardsAreOrdinaryCharacters) {
  EXPECT_EQ(Mask16(L"a\\*b", '*', '?', '\\'), Bit(0) | Bit(1) | Bit(61) | Bit(36));
  // LIKE pattern: 50\% gives the buckets of 5, 0 and %, no wildcard bit.
  EXPECT_EQ(Mask16(L"50\\%", '%', '_', '\\'), Bit(26 + ('5' & 31)) | Bit(26 + ('0' & 31)) | Bit(26 + ('%' & 31)));
  EXPECT_EQ(Mask16(L"a%", '%', '_', '\\'), Bit(0) | Bit(61) | Bit(63));
  // An escape at the very end ends the text.
  EXPECT_EQ(Mask16(L"a\\", '*', '?', '\\'), Bit(0) | Bit(61));
}

TEST(TextFeatureMask, Utf8AgreesWithUtf16) {
  const char* texts8[] = {"abc", "ABC", "中国", "國家", "ＡＢＣ", "a*b?c", "x𠀀y", "50%", "。．",
                          "file_2024.txt"};
  const wchar_t* texts16[] = {L"abc", L"ABC", L"中国", L"國家", L"ＡＢＣ", L"a*b?c", L"x\U00020000y", L"50%", L"。．",
                              L"file_2024.txt"};
  for (size_t i = 0; i < std::size(texts8); ++i) EXPECT_EQ(Mask8(texts8[i]), Mask16(texts16[i])) << texts8[i];
}

TEST(TextFeatureMask, DecodesWithoutReadingPastTheTerminator) {
  int used = 0, units = 0;
  uint16_t low = 0;
  const uint8_t cut[] = {0xE4, 0xB8, 0x00, 0x7A};  // a three-byte lead cut by NUL
  EXPECT_EQ(DecodeTextChar(cut, kEncodingUtf8, &used, &units, &low), 0xE4);
  EXPECT_EQ(used, 1);
  // The mask of such a text stops at the NUL: the 'z' after it is not seen.
  EXPECT_EQ(ComputeTextFeatureMask(nullptr, cut, kEncodingUtf8, 0, 0, 0) & Bit(25), 0u);

  const uint8_t astral[] = {0xF0, 0xA0, 0x80, 0x80, 0};
  EXPECT_EQ(DecodeTextChar(astral, kEncodingUtf8, &used, &units, &low), 0xD840);
  EXPECT_EQ(units, 2);
  EXPECT_EQ(low, 0xDC00);
  EXPECT_EQ(used, 4);
  const uint8_t outOfRange[] = {0xF4, 0x90, 0x80, 0x80, 'a', 0};
  EXPECT_EQ(DecodeTextChar(outOfRange, kEncodingUtf8, &used, &units, &low), 0);
  EXPECT_EQ(units, 0);
  EXPECT_EQ(ComputeTextFeatureMask(nullptr, outOfRange, kEncodingUtf8, 0, 0, 0), 0u);
}

TEST(TextFeatureMask, CodePage936) {
  const char gbk[] = {'a', char(0xD6), char(0xD0), 0};  // "a中"
  EXPECT_EQ(ComputeTextFeatureMask(nullptr, gbk, kEncodingAnsi, 0, 0, 0), Mask16(L"a中"));
  const char cut[] = {char(0xD6), 0};
  int used = 0, units = 0;
  uint16_t low = 0;
  EXPECT_EQ(DecodeTextChar(reinterpret_cast<const uint8_t*>(cut), kEncodingAnsi, &used, &units, &low), 0xD6);
  EXPECT_EQ(used, 1);
}

}  // namespace
}  // namespace zem

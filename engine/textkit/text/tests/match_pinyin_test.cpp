// Pinyin table and variant groups: the shape of the generated resources, the
// reading lookups, and the variant table's linking and closure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/textkit/text/pinyin.h"

namespace zem {
namespace {

std::string Reading(uint32_t ch, int slot) {
  const uint8_t* r = PinyinRecordOf(ch) + slot * kPinyinSlotLength;
  return std::string(reinterpret_cast<const char*>(r), strnlen(reinterpret_cast<const char*>(r), kPinyinSlotLength));
}

TEST(PinyinTable, ResourceHasOneWellFormedRecordPerIdeograph) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(LoadEngineResource(kPinyinResourceId, &data, &size));
  ASSERT_EQ(size, size_t(kPinyinRecordCount) * kPinyinRecordSize);
  ASSERT_EQ(size, 877884u);
  int withReadings = 0;
  for (int k = 0; k < kPinyinRecordCount; ++k) {
    const uint8_t* rec = data + size_t(k) * kPinyinRecordSize;
    bool ended = false;
    for (int slot = 0; slot < kPinyinSlots; ++slot) {
      const uint8_t* r = rec + slot * kPinyinSlotLength;
      if (r[0] == 0) ended = true;
      bool pad = false;
      for (int i = 0; i < kPinyinSlotLength; ++i) {
        if (ended) {
          ASSERT_EQ(r[i], 0) << "bytes after the last reading, U+" << std::hex << (kPinyinFirst + k);
        } else if (r[i] == 0) {
          pad = true;
        } else {
          ASSERT_FALSE(pad) << "letter after padding, U+" << std::hex << (kPinyinFirst + k);
          ASSERT_TRUE(r[i] >= 'a' && r[i] <= 'z') << "U+" << std::hex << (kPinyinFirst + k);
        }
      }
    }
    if (rec[0]) ++withReadings;
  }
  // Nearly every ideograph of the range has a reading.
  EXPECT_GT(withReadings, kPinyinRecordCount * 99 / 100);
}

TEST(PinyinTable, MostCommonReadingComesFirstAndUmlautIsV) {
  EXPECT_EQ(Reading(U'中', 0), "zhong");
  EXPECT_EQ(Reading(U'女', 0), "nv");
  EXPECT_EQ(Reading(U'旅', 0), "lv");
  EXPECT_EQ(Reading(U'行', 0), "xing");
  EXPECT_EQ(Reading(U'行', 1), "hang");
  // No duplicates once tones are dropped (zhōng and zhòng are one reading).
  EXPECT_EQ(Reading(U'中', 1), "");
}

TEST(PinyinTable, InitialsAndHomophones) {
  struct Case {
    uint32_t ch;
    uint32_t letter;
    bool expected;
  } initials[] = {
      {U'中', 'Z', true}, {U'中', 'z', true}, {U'中', 'c', false}, {U'长', 'c', true}, {U'长', 'z', true},
      {U'中', '1', false}, {0x3400, 'a', false}, {U'国', 'G', true},
  };
  for (const Case& c : initials)
    EXPECT_EQ(PinyinInitialMatches(c.ch, c.letter), c.expected) << std::hex << c.ch << " " << char(c.letter);

  EXPECT_TRUE(IsHomophone(U'旅', U'路'));  // lv and lu
  EXPECT_TRUE(IsHomophone(U'长', U'张'));  // zhang among chang, zhang
  EXPECT_TRUE(IsHomophone(U'中', U'中'));
  EXPECT_FALSE(IsHomophone(U'中', U'国'));
  EXPECT_FALSE(IsHomophone(0x3400, 0x3400));  // outside the table: not even itself
  EXPECT_FALSE(IsHomophone(U'a', U'a'));
}

TEST(VariantTable, ShippedGroupsLinkBothWays) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  ASSERT_TRUE(LoadEngineResource(kVariantResourceId, &data, &size));
  ASSERT_GT(size, 1000u);
  EXPECT_FALSE(size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) << "no byte-order mark";
  EXPECT_FALSE(data[size - 1] == '\n') << "the last line has no line break";

  EXPECT_TRUE(IsVariantOf(U'国', U'國'));
  EXPECT_TRUE(IsVariantOf(U'國', U'国'));
  EXPECT_TRUE(IsVariantOf(U'发', U'發'));
  EXPECT_TRUE(IsVariantOf(U'发', U'髮'));
  EXPECT_TRUE(HasVariant(U'国'));
  EXPECT_FALSE(IsVariantOf(U'国', U'中'));
  EXPECT_FALSE(HasVariant(U'中') && IsVariantOf(U'中', U'国'));
  for (uint32_t x : {uint32_t('a'), uint32_t(0x3000), uint32_t(U'中'), uint32_t(0xFFFF)}) EXPECT_TRUE(IsVariantOf(x, x));

  // Every word: lanes filled from the lowest, never the character itself,
  // never twice the same, every listed variant a character with variants.
  const uint64_t* words = VariantTable();
  int withVariants = 0;
  for (int i = 0; i < kVariantTableSize; ++i) {
    const uint64_t w = words[i];
    if (w == 0) continue;
    ++withVariants;
    bool empty = false;
    for (int lane = 0; lane < 4; ++lane) {
      const uint16_t v = uint16_t(w >> (16 * lane));
      if (v == 0) {
        empty = true;
        continue;
      }
      ASSERT_FALSE(empty) << "gap in lanes at index " << i;
      ASSERT_NE(v, kVariantFirst + i);
      ASSERT_TRUE(HasVariant(v));
      for (int other = 0; other < lane; ++other) ASSERT_NE(v, uint16_t(w >> (16 * other)));
    }
  }
  EXPECT_GT(withVariants, 4000);
}

TEST(VariantTable, ClosureLinksThroughAThirdCharacterAndIgnoresAstralMembers) {
  std::vector<uint64_t> words(kVariantTableSize);
  // x-y on one line, y-z on another; a member beyond U+FFFF adds nothing.
  const Text groups = L"\u4E00\u4E01\r\n\u4E01\u4E02\r\n\u4E03\U00020000";
  BuildVariantTable(groups, words.data());
  auto lanes = [&](uint32_t ch) { return words[ch - kVariantFirst]; };
  EXPECT_EQ(lanes(0x4E00), 0x4E01ull | (0x4E02ull << 16));
  EXPECT_EQ(lanes(0x4E02), 0x4E01ull | (0x4E00ull << 16));
  EXPECT_EQ(lanes(0x4E01), 0x4E00ull | (0x4E02ull << 16));
  EXPECT_EQ(lanes(0x4E03), 0u);

  // A fifth member is dropped: four lanes at most.
  BuildVariantTable(L"\u4E00\u4E01\u4E02\u4E03\u4E04\u4E05", words.data());
  EXPECT_EQ(lanes(0x4E00), 0x4E01ull | (0x4E02ull << 16) | (0x4E03ull << 32) | (0x4E04ull << 48));
}

}  // namespace
}  // namespace zem

// The selected file-type categories read from and written as text.
#include <gtest/gtest.h>

#include <set>

#include "engine/results/result_type_filter.h"

namespace {

using namespace rg_Zemlok_SouSuoJieGuo1;

// Turns the 256-bit set into the numbers of its set bits, so a failed comparison prints type
// numbers instead of raw bytes. Bits 80 and 96 come back as {80, 96}.
std::set<int> Bits(const uint8_t set[32]) {
  std::set<int> out;
  for (int t = 0; t < 256; ++t)
    if (TypeBitSet(set, t)) out.insert(t);
  return out;
}

TEST(ResultTypeFilter, CategoryTextsToSets) {
  const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi table;
  struct Case {
    std::string text;
    std::set<int> bits;
    const char* readBack;
  } cases[] = {
      {"", {0}, "[\"全部\"]"},
      {"[]", {0}, "[\"全部\"]"},
      {"[\"x\"]", {0}, "[\"全部\"]"},
      {"[\"文档\",\"图片\"]", {80, 96}, "[\"文档\",\"图片\"]"},
      {"[\"图片\",\"文档\",\"图片\"]", {80, 96}, "[\"文档\",\"图片\"]"},
      {"文档", {80}, "[\"文档\"]"},
      {"[80]", {0}, "[\"全部\"]"},
      {"80", {0}, "[\"全部\"]"},
      {"[\"目录\"]", {255}, "[\"文件夹\"]"},
      {"[\"文件夹\",\"文档\"]", {80, 255}, "[\"文档\",\"文件夹\"]"},
      {"目录", {255}, "[\"文件夹\"]"},
      {"[\"全部\",\"视频\"]", {0, 97}, "[\"全部\",\"视频\"]"},
      {"[\"文档 \"]", {0}, "[\"全部\"]"},  // exact bytes only
      {"[\"文档\"", {0}, "[\"全部\"]"},    // not an array: one (unknown) name
      {"全部", {0}, "[\"全部\"]"},
  };
  for (const Case& c : cases) {
    // Left uninitialized on purpose of the check: the parser has to write the whole 32 bytes,
    // since a bit it left over from the stack would show up in Bits.
    uint8_t set[32];
    ParseSelectedFilter(table, c.text, set);
    EXPECT_EQ(Bits(set), c.bits) << c.text;
    EXPECT_EQ(SelectedFilterJson(table, set), c.readBack) << c.text;
  }
}

TEST(ResultTypeFilter, ResultSetReplacedWholeAndAllTypes) {
  const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi table;
  rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing::rg_WenJianLeiXingGeJiLei typeFilter;
  // A set with no bit reads as all types.
  EXPECT_EQ(GetSelectedFilter(table, typeFilter), "[\"全部\"]");
  // Each call replaces the set: after 文档 and 图片, setting 音频 alone reads back as 音频 only.
  SetSelectedFilter(table, typeFilter, "[\"文档\",\"图片\"]");
  EXPECT_EQ(GetSelectedFilter(table, typeFilter), "[\"文档\",\"图片\"]");
  SetSelectedFilter(table, typeFilter, "音频");
  EXPECT_EQ(GetSelectedFilter(table, typeFilter), "[\"音频\"]");
  uint8_t set[32];
  typeFilter.CopyValues(set);
  EXPECT_FALSE(SelectsAllTypes(set));
  // The bit of 全部 wins over whatever stands beside it, so this pair still selects all types, while
  // 音频 by itself did not.
  SetSelectedFilter(table, typeFilter, "[\"全部\",\"音频\"]");
  typeFilter.CopyValues(set);
  EXPECT_TRUE(SelectsAllTypes(set));
  const uint8_t none[32] = {};
  EXPECT_TRUE(SelectsAllTypes(none));
}

}  // namespace

/*
 * Checks how clauses about file attributes become dimension 8 chips, with the noun they describe
 * handed back separately. Each clause goes through both the loose and the strict reader, and the
 * strict one accepts fewer.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(Attributes, TablesAreComplete) {
  EXPECT_TABLE(kZemAttrLeadPhrases, 11);
  EXPECT_TABLE(kZemAttrTailWords, 9);
  EXPECT_TABLE(kZemAttrConnectors, 15);
  EXPECT_TABLE(kZemStrictAttributeWords, 11);
}

// Separators between attributes turn into single spaces: 隐藏、只读,系统 gives 隐藏 只读 系统. Negated forms
// and the letter form 属性H pass the loose reader only.
TEST(Attributes, Clauses) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* value;  // null: fails
    const wchar_t* object;
    bool strict;
  } cases[] = {
      {L"隐藏文件", L"隐藏", L"文件", true},
      {L"只读的文件夹", L"只读", L"文件夹", true},
      {L"隐藏的文件", L"隐藏", L"文件", true},
      {L"文件属性是隐藏和系统", L"隐藏 系统", L"", true},
      {L"隐藏、只读,系统", L"隐藏 只读 系统", L"", true},
      {L"属性H", L"H", L"", false},
      {L"隐藏的mp3", L"隐藏", L"mp3", true},
      {L"非隐藏", L"非隐藏", L"", false},
      {L"没有隐藏属性的mp3", L"没有隐藏", L"mp3", false},
      {L"H的文件", nullptr, L"", false},
      {L"隐藏的文件的文件夹", nullptr, L"", false},
      {L"隐藏和大", nullptr, L"", false},
      {L"", nullptr, L"", false},
      {L"属性", nullptr, L"", false},
  };
  for (const Case& c : cases) {
    ZemChip chip;
    chip.target = 5;
    // No row expects this text, so a success that fails to write object shows up.
    std::wstring object = L"stale";
    EXPECT_EQ(ZemAttributeClauseToChip(c.clause, chip, &object), c.value != nullptr) << U8(c.clause);
    if (c.value) {
      // Compares the whole chip, so the caller's target of 5 must survive.
      EXPECT_EQ(chip, (ZemChip{8, c.value, -1, 5, -2})) << U8(c.clause);
      EXPECT_EQ(object, c.object) << U8(c.clause);
    } else {
      EXPECT_EQ(chip.dim, 0) << U8(c.clause);
    }
    // The strict reader is called with a null object and, when it refuses, must leave every field
    // at its default.
    ZemChip strict;
    EXPECT_EQ(ZemStrictAttributeClause(c.clause, strict, nullptr), c.strict) << U8(c.clause);
    if (!c.strict) {
      EXPECT_EQ(strict, ZemChip{}) << U8(c.clause);
    }
  }
}

// Two calls give three chips: the second adds its attribute chip and then a dimension 12 chip for
// mp3.
TEST(Attributes, ChipWithExtension) {
  ZemChipList list;
  ZemAddChipWithExtension(list, ZemTestChip(8, L"隐藏"), L"");
  ZemAddChipWithExtension(list, ZemTestChip(8, L"只读"), L"mp3");
  EXPECT_EQ(list, (ZemChipList{ZemTestChip(8, L"隐藏"), ZemTestChip(8, L"只读"), ZemTestChip(12, L"mp3")}));
}

}  // namespace

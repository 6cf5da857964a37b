// The range set against std::set over random operations, and its cost per
// range rather than per row.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/core/model/row_range_set.h"

namespace {

// Applies the same random operations to the range set and to a std::set and compares size, first
// row and one probed row after each step, then the whole content after each round. The fixed seed
// makes a failure repeatable. A second test uses huge ranges to show that storage follows the
// number of ranges, not of rows.
TEST(RowRangeSet, AgreesWithStdSetOverRandomOperations) {
  std::mt19937 rng(20260);
  for (int round = 0; round < 40; ++round) {
    ZemRowRangeSet ranges;
    std::set<int32_t> model;
    for (int op = 0; op < 400; ++op) {
      int kind = static_cast<int>(rng() % 10);
      // b lies between a - 5 and a + 34, so about one range in eight is reversed, such as 10 to 7,
      // and must change nothing.
      int32_t a = static_cast<int32_t>(rng() % 300), b = a + static_cast<int32_t>(rng() % 40) - 5;
      switch (kind) {
        case 0: case 1: case 2:
          ranges.Insert(a);
          model.insert(a);
          break;
        case 3: case 4:
          ranges.Erase(a);
          model.erase(a);
          break;
        case 5: case 6:
          ranges.InsertRange(a, b);
          for (int32_t r = a; r <= b; ++r) model.insert(r);
          break;
        case 7: case 8:
          ranges.EraseRange(a, b);
          for (int32_t r = a; r <= b; ++r) model.erase(r);
          break;
        default:
          if (rng() % 8 == 0) {
            ranges.Clear();
            model.clear();
          }
      }
      ASSERT_EQ(ranges.Size(), static_cast<int64_t>(model.size()));
      ASSERT_EQ(ranges.First(), model.empty() ? -1 : *model.begin());
      int32_t probe = static_cast<int32_t>(rng() % 320) - 10;
      ASSERT_EQ(ranges.Contains(probe), model.count(probe) == 1) << probe;
    }
    std::vector<int32_t> rows = ranges.Rows();
    ASSERT_EQ(rows, std::vector<int32_t>(model.begin(), model.end()));
    // Ranges are disjoint and never touch.
    int64_t lastHi = INT64_MIN;
    // After 0..4 the next range must start at 6 or later; one starting at 5 should have been
    // merged.
    ranges.ForEachRange([&](int32_t lo, int32_t hi) {
      EXPECT_LE(lo, hi);
      EXPECT_GT(lo, lastHi + 1);
      lastHi = hi;
      return true;
    });
  }
}

TEST(RowRangeSet, MillionsOfRowsAreOneRange) {
  ZemRowRangeSet s;
  // The step of 10001 leaves one free row between neighbours, such as row 10001 between 1..10000
  // and 10002..20001, so nothing merges.
  for (int32_t g = 0; g < 1000; ++g) s.InsertRange(g * 10001 + 1, g * 10001 + 10000);
  EXPECT_EQ(s.Size(), 10000000);
  EXPECT_EQ(s.RangeCount(), 1000);
  s.InsertRange(0, 2147483646);
  EXPECT_EQ(s.RangeCount(), 1);
  EXPECT_EQ(s.Size(), 2147483647);
  // Splits the single range into 0..4 and 6..2147483646.
  s.Erase(5);
  EXPECT_EQ(s.RangeCount(), 2);
  EXPECT_FALSE(s.Contains(5));
  EXPECT_EQ(s.Rows(3), (std::vector<int32_t>{0, 1, 2}));
}

}  // namespace

// Rating changes on a built default order, mixed with rows that appear and
// go: after every change the order is the one a full re-sort gives, and
// every -1 in it is a recorded hole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/database/tests/changes_fakes.h"
#ifdef ZEM_CHANGES_TESTS_HAVE_SORT
#include "engine/database/orders/parallel_sort.h"
#include "engine/foundation/memory/large_array.h"
#endif

namespace {

using namespace changetest;

#ifdef ZEM_CHANGES_TESTS_HAVE_SORT
class RatingOrderTest : public ChangesTest {
 protected:
  // The order without its holes, after checking that each -1 is a recorded hole.
  std::vector<FileId> OrderChecked() {
    std::vector<FileId> out;
    const auto& holes = db.defaultOrderHoles;
    for (int32_t i = 0; i < db.defaultOrderIds.count(); ++i) {
      const FileId id = db.defaultOrderIds[i];
      if (id >= 0) {
        out.push_back(id);
        continue;
      }
      EXPECT_NE(std::find(holes.begin(), holes.end(), i), holes.end()) << "a -1 outside the holes at " << i;
    }
    return out;
  }
  std::vector<FileId> FullSort() {
    zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int fresh;
    int32_t field = kSortRating;
    EXPECT_EQ(SortAllIdsByField(db, fresh, field, 0), 1);
    return std::vector<FileId>(fresh.data(), fresh.data() + fresh.count());
  }
};

TEST_F(RatingOrderTest, RandomRatingChangesAddsAndDeletesKeepTheOrderSorted) {
  const FileId root = Dir("C:", -1);
  std::vector<FileId> files;
  int made = 0;
  for (; made < 40; ++made) files.push_back(File("f" + std::to_string(made), root));
  BuildOrder();
  ASSERT_EQ(db.defaultOrderField, kSortRating);
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  int ratings = 0;
  for (int step = 0; ratings < 200; ++step) {
    const uint32_t op = next(10);
    if (op < 6 || files.size() < 5) {
      const FileId id = files[next(uint32_t(files.size()))];
      ASSERT_EQ(db.AddRating(id, int32_t(next(7)) - 3), 1) << "step " << step;
      ++ratings;
    } else if (op < 8) {
      const FileId id = Create("n" + std::to_string(made++), root, 1, 1);
      ASSERT_GE(id, 0);
      files.push_back(id);
    } else {
      const size_t at = next(uint32_t(files.size()));
      ASSERT_EQ(RemoveChangedFile(db, files[at], 0), 1) << "step " << step;
      files.erase(files.begin() + long(at));
    }
    ASSERT_EQ(OrderChecked(), FullSort()) << "step " << step << " op " << op;
  }
  // A pinned rating stays where it is; the order is still sorted.
  db.SetRatingRaw(files[0], 0x7FFF);
  ResetDefaultOrder(db);
  BuildOrder();
  EXPECT_EQ(db.AddRating(files[0], -5), 0);
  EXPECT_EQ(OrderChecked(), FullSort());
}
#endif

}  // namespace

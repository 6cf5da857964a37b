// Plan model: reset keeps only the output nodes, copies share no storage
// (a copied regular-expression leaf keeps working after its source is
// reset), group array growth and removal, group item parts and slabs.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "engine/foundation/memory/page_allocator.h"
#include "engine/sql/front/sql_plan.h"

namespace {

using namespace rg_Zemlok_SQL;
using namespace rg_Zemlok_SQLShuJuLeiXing;

// Builds plans, nodes, group arrays and group items by hand, with no SQL text, and checks their
// start values, copying, growth and release. The two helpers serve the regular-expression test:
// one compiles a pattern, whose result is handed to the leaf's owner, and the other matches
// through a chosen match block. Several tests compare the page allocator's byte count before and
// after, so whatever they create must be destroyed before the second reading.
pcre2_code_8* Compile(const char* pattern) {
  int err = 0;
  PCRE2_SIZE off = 0;
  return pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern), PCRE2_ZERO_TERMINATED, PCRE2_UTF, &err, &off,
                         nullptr);
}

// PCRE2 returns a positive count on a match and a negative code on no match or an error, so both
// of the latter read as false. A match writes into its block, which is why the caller picks the
// slot.
bool Matches(const rg_SQLBianYiBiaoDaShi& node, int slot, const char* subject) {
  return pcre2_match_8(node.regexCode.get(), reinterpret_cast<PCRE2_SPTR8>(subject), std::strlen(subject), 0, 0,
                       node.regexMatchData[size_t(slot)], nullptr) > 0;
}

// Each scalar is first set to something other than its start value, so a field that Reset skips
// shows up. The start values differ: -1 for roots and positions, 0 for the offset, 1 for the
// aggregate kind.
TEST(SqlPlan, ResetRestoresInitValuesButKeepsOutputNodes) {
  rg_SQLPGChaXunJiHua plan;
  plan.errorPosition = 12;
  plan.limit = 5;
  plan.offset = 3;
  plan.cteWhereRoot = 2;
  plan.havingAggregate = 0;
  plan.firstAggregateKind = 4;
  plan.errorText = "x";
  plan.outputNames = {"a"};
  plan.sortColumns = {7};
  plan.groupKeyNames = {"ext"};
  plan.whereNodes.AppendNew().kind = kNodeLeaf;
  plan.outputNodes.AppendNew().kind = kNodeLeaf;
  plan.outputNodes.AppendNew().kind = kNodeNone;
  plan.Reset();
  EXPECT_EQ(plan.errorPosition, -1);
  EXPECT_EQ(plan.limit, -1);
  EXPECT_EQ(plan.offset, 0);
  EXPECT_EQ(plan.cteWhereRoot, -1);
  EXPECT_EQ(plan.havingAggregate, -1);
  EXPECT_EQ(plan.firstAggregateKind, 1);
  EXPECT_TRUE(plan.errorText.empty());
  EXPECT_TRUE(plan.outputNames.empty());
  EXPECT_TRUE(plan.sortColumns.empty());
  EXPECT_TRUE(plan.groupKeyNames.empty());
  EXPECT_EQ(plan.whereNodes.count(), 0);
  // Stops the test on a wrong count, because the next check indexes into the list.
  ASSERT_EQ(plan.outputNodes.count(), 2);
  EXPECT_EQ(plan.outputNodes[0].kind, kNodeLeaf);
}

TEST(SqlPlan, FreshNodeInitValues) {
  rg_SQLBianYiBiaoDaShi node;
  EXPECT_EQ(node.conditionNode, -1);
  EXPECT_EQ(node.bufferSlot, -1);
  EXPECT_EQ(node.kind, 0);
  EXPECT_EQ(node.children.count(), 0);
  EXPECT_FALSE(node.regexCode);
  node.FreeRegexState();  // safe without a pattern
}

TEST(SqlPlan, NodeCloneSharesNoListStorage) {
  rg_SQLBianYiBiaoDaShi node;
  node.kind = kNodeAnd;
  node.children.Push(1);
  node.children.Push(2);
  node.subqueryRows.Push(40);
  node.textList = {"a", "b"};
  auto copy = node.Clone();
  ASSERT_EQ(copy->children.count(), 2);
  // Different addresses alone prove separate storage; the write to the source below also shows
  // that the copy keeps its old value 1.
  EXPECT_NE(copy->children.data(), node.children.data());
  EXPECT_NE(copy->subqueryRows.data(), node.subqueryRows.data());
  node.children[0] = 99;
  EXPECT_EQ(copy->children[0], 1);
  EXPECT_EQ(copy->subqueryRows[0], 40);
  EXPECT_EQ(copy->textList, node.textList);
}

// A copied plan owns its regular-expression state: resetting the source
// leaves the copy's pattern and match blocks usable; destroying both frees
// each block once.
TEST(SqlPlan, CopiedRegexLeafSurvivesResetOfSource) {
  const int64_t pagesBefore = zem::PageBytesInUse();
  {
    // Held by pointer so that the source can be destroyed halfway through, while its copies are
    // still in use.
    auto source = std::make_unique<rg_SQLPGChaXunJiHua>();
    // This reference points into the source's node list and must not be used once the source is
    // reset.
    auto& leaf = source->whereNodes.AppendNew();
    leaf.kind = kNodeLeaf;
    leaf.op = kOpRegex;
    leaf.children.Push(0);
    leaf.regexCode = MakeSqlRegexCode(Compile("^rep.*\\.docx$"));
    // Four blocks give slots 0 to 3; the matches below use the last, the first and one between.
    ASSERT_TRUE(leaf.MakeMatchBlocks(4));
    rg_SQLPGChaXunJiHua copy(*source);
    ASSERT_EQ(copy.whereNodes.count(), 1);
    const auto& copied = copy.whereNodes[0];
    ASSERT_EQ(copied.regexMatchData.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(copied.regexMatchData[i], leaf.regexMatchData[i]);
    source->Reset();
    EXPECT_EQ(source->whereNodes.count(), 0);
    EXPECT_TRUE(Matches(copied, 3, "report.docx"));
    EXPECT_FALSE(Matches(copied, 0, "report.txt"));
    rg_SQLPGChaXunJiHua assigned;
    // Assignment is checked apart from the copy constructor: the source is destroyed and the copy
    // reset before the assigned plan matches.
    assigned = copy;
    source.reset();
    copy.Reset();
    EXPECT_TRUE(Matches(assigned.whereNodes[0], 1, "report.docx"));
  }
  EXPECT_EQ(zem::PageBytesInUse(), pagesBefore);
}

TEST(SqlPlan, GroupArrayGrowth) {
  rg_SQLJuGeFenZuShuZu groups;
  ASSERT_NE(groups.AddNew(), nullptr);
  EXPECT_EQ(groups.count, 1);
  // Room for 10000 references, rounded up to whole pages.
  EXPECT_GE(groups.capacity, 10000);
  // A reference takes 8 bytes, so a full page holds kPageSize / 8 of them. With 4096-byte pages
  // that is 512, and 10000 references round up to 20 pages, or 10240.
  EXPECT_EQ(groups.capacity * 8 % zem::kPageSize, 0);
  const int32_t first = groups.capacity;
  while (groups.count < first) ASSERT_NE(groups.AddNew(), nullptr);
  // The array is exactly full here, so this one call forces the growth to twice the old capacity
  // plus 10000.
  groups.AddNew();
  EXPECT_GE(groups.capacity, 2 * first + 10000);
  // Rounding up adds less than one page of references. With 4096-byte pages, 2 * 10240 + 10000 =
  // 30480 becomes 30720, below 30992.
  EXPECT_LT(groups.capacity, 2 * first + 10000 + zem::kPageSize / 8);
  groups.Clear();
  EXPECT_EQ(groups.count, 0);
  EXPECT_EQ(groups.capacity, 0);
  EXPECT_EQ(groups.items, nullptr);
}

TEST(SqlPlan, GroupArrayAppendFailureKeepsItemUnstored) {
  rg_SQLJuGeFenZuShuZu groups;
  // Created before the failure is armed, since items draw on the page allocator too and could use
  // up the failure meant for the array.
  auto* item = new rg_SQLJuGeFenZuXiang();
  zem::FailNextPageAllocations(1);  // the array's storage
  EXPECT_EQ(groups.Append(item), -1);
  EXPECT_EQ(groups.count, 0);
  // A failed Append leaves the item with the caller, so the test must delete it.
  delete item;
  zem::FailNextPageAllocations(0);
  EXPECT_EQ(groups.Append(new rg_SQLJuGeFenZuXiang()), 0);
}

// The index list may be unsorted, repeat itself or point past the end. With {3, 1, 3, 99} on keys
// 0 to 4, items 1 and 3 go once each, 99 is ignored, and 0, 2, 4 stay in order.
TEST(SqlPlan, GroupArrayRemoveIndices) {
  const struct {
    std::vector<int32_t> remove;
    std::vector<int64_t> kept;
  } cases[] = {
      {{3, 1, 3, 99}, {0, 2, 4}},
      {{}, {0, 1, 2, 3, 4}},
      {{0, 1, 2, 3, 4}, {}},
      {{4}, {0, 1, 2, 3}},
      {{5, 6}, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    rg_SQLJuGeFenZuShuZu groups;
    for (int64_t i = 0; i < 5; ++i) groups.AddNew()->keyInt = i;
    groups.RemoveIndices(c.remove);
    std::vector<int64_t> kept;
    for (int32_t i = 0; i < groups.count; ++i) kept.push_back(groups.items[i]->keyInt);
    EXPECT_EQ(kept, c.kept) << ::testing::PrintToString(c.remove);
  }
}

TEST(SqlPlan, GroupItemInitAndParts) {
  rg_SQLJuGeFenZuXiang item;
  EXPECT_EQ(item.keyInt, -1);
  // The minimum starts at the largest value and the maximum at the smallest, so the first value
  // compared replaces both.
  EXPECT_EQ(item.min, INT64_C(9223372036854775807));
  EXPECT_EQ(item.max, INT64_MIN);
  EXPECT_EQ(item.count, 0);
  EXPECT_FALSE(item.memberIds);
  item.GetMemberIds().push_back(7);
  item.GetMemberIds().push_back(8);
  EXPECT_EQ(item.memberIds->size(), 2u);
  item.GetDistinctTexts().insert("a");
  item.GetDistinctTexts().insert("a");
  EXPECT_EQ(item.distinctTexts->size(), 1u);
  // The part is made on first use; a second call must return the same object.
  EXPECT_EQ(&item.GetAggValues(), &item.GetAggValues());
}

// Items made on threads that then end, deleted on others in any order: every
// slab goes back to the system with its last item, also those whose thread
// ended while items in it were alive, and none goes while one is alive.
TEST(SqlPlan, GroupItemSlabsGoBackWithTheirLastItem) {
  const int64_t before = zem::PageBytesInUse();
  constexpr int kThreads = 4, kEach = 5000;  // several slabs a thread, the last one part full
  std::vector<rg_SQLJuGeFenZuXiang*> items(size_t(kThreads) * kEach, nullptr);
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t)
    makers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto* item = new rg_SQLJuGeFenZuXiang();
        item->keyInt = int64_t(t) * kEach + i;
        item->GetStats()[0] = item->keyInt;
        // Each thread fills its own range, so no lock is needed: thread 2, item 3 lands at index
        // 10003, which is also its keyInt.
        items[size_t(t) * kEach + size_t(i)] = item;
      }
    });
  for (std::thread& m : makers) m.join();
  EXPECT_GT(zem::PageBytesInUse(), before);
  // Every other item from two threads at once, then the rest here.
  std::thread a([&] {
    for (size_t i = 0; i < items.size(); i += 4) delete items[i];
  });
  // Indices 0, 4, 8 go on one thread and 2, 6, 10 on the other, so no item is deleted twice and
  // the odd ones stay alive between freed neighbours.
  std::thread b([&] {
    for (size_t i = 2; i < items.size(); i += 4) delete items[i];
  });
  a.join();
  b.join();
  for (size_t i = 1; i < items.size(); i += 2) {
    ASSERT_EQ(items[i]->keyInt, int64_t(i)) << "an item outlived its slab";
    ASSERT_EQ(items[i]->stats[0], int64_t(i));
  }
  // A separate loop, so that every odd item is checked before the first of them is deleted.
  for (size_t i = 1; i < items.size(); i += 2) delete items[i];
  EXPECT_EQ(zem::PageBytesInUse(), before);
}

TEST(SqlPlan, VectorPlanEmpty) {
  rg_SQLXiangLiangZhiHangJiHua v;
  // Any non-null address would do here; the plan's own is at hand.
  v.owner = &v;
  v.runnable = 1;
  v.batchSize = 5;
  v.Empty();
  EXPECT_EQ(v.owner, nullptr);
  EXPECT_EQ(v.runnable, 0);
  EXPECT_EQ(v.batchSize, 2048);
  rg_SQLXiangLiangZhiHangShangXiaWen context;
  EXPECT_EQ(context.batchSize, 2048);
  EXPECT_EQ(context.enabled, 1);
  EXPECT_EQ(context.inputIsDefaultOrder, 0);
}

}  // namespace

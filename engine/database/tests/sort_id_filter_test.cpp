// The id-list filter: its three strategies over one table of cases, the
// positions each hands to the test, early stop, a null output, and the
// whole-table visit by file type.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "engine/database/orders/id_filter.h"
#include "engine/database/tests/sort_test_util.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/engine_arena.h"

namespace {

using namespace sorttest;
using namespace rg_Zemlok_ShuJuKu;

constexpr IdFilterStrategy kAllStrategies[] = {IdFilterStrategy::kPositions, IdFilterStrategy::kBitmap,
                                               IdFilterStrategy::kPositionMap};

// Keeps rows whose name starts with pass1 (a char); records each call's
// position at pass2[id] (an int32 array) when given; -1 at id pass3 - 1.
int32_t NameStartsWith(const rg_WenJianShuJuKu& db, intptr_t letter, intptr_t positions, intptr_t stopAt, intptr_t,
                       int32_t position, FileId id, const uint8_t*, int32_t) {
  if (positions) reinterpret_cast<std::atomic<int32_t>*>(positions)[id].store(position);
  if (stopAt && id == FileId(stopAt - 1)) return kRowTestStop;
  const NameView n = db.GetNameView(id);
  return n.length > 0 && n.bytes[0] == char(letter) ? kRowTestKeep : 0;
}

class IdFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    db.ResetFieldTable();
    const FileId root = AddRow(db, "C:", -1, true);
    for (int i = 0; i < 9000; ++i)
      AddRow(db, std::string(1, "kqz"[i % 3]) + std::to_string(i), root, i % 10 == 0);
    for (FileId id = 3; id < db.RowCount(); id += 29) {
      db.NameStore().ReleaseIndexedName(db.GetNameIndex(id));
      db.FreeRow(id);
      freed.push_back(id);
    }
    for (FileId id = 0; id < db.RowCount(); ++id)
      if (db.IsIdValid(id)) live.push_back(id);
  }
  std::vector<int32_t> Run(IdFilterStrategy s, const std::vector<int32_t>& list, const RowTest& test,
                           tbb::task_group_context* context = nullptr) {
    rg_DaYeShuZu_int out;
    const int32_t n = ParallelFilterIdListWith(s, db, &zem::EngineArena(), context, 4, list.data(),
                                               int32_t(list.size()), &out, test);
    EXPECT_EQ(n, out.count());
    return ToVector(out);
  }
  rg_WenJianShuJuKu db;
  std::vector<FileId> freed, live;
};

TEST_F(IdFilter, EveryStrategyGivesTheListedLiveRowsTheTestKeeps) {
  RowTest keepK{&NameStartsWith, {'k', 0, 0, 0}};
  std::vector<int32_t> reversed(live.rbegin(), live.rend());
  std::vector<int32_t> withJunk = {live[9], freed[1], -4, db.RowCount() + 3, live[2], freed[0], live[700]};
  std::vector<int32_t> longer = live;
  for (int i = 0; i < 500; ++i) longer.push_back(db.RowCount() + i);  // more ids than rows
  const std::vector<int32_t> cases[] = {live, reversed, withJunk, {}, longer, {live[5]}};
  for (const auto& list : cases) {
    std::vector<int32_t> expected;
    for (int32_t id : list)
      if (db.IsIdValid(id) && NameOf(db, id)[0] == 'k') expected.push_back(id);
    for (IdFilterStrategy s : kAllStrategies)
      EXPECT_EQ(Run(s, list, keepK), expected) << "strategy " << int(s) << ", list of " << list.size();
  }
}

TEST_F(IdFilter, StrategyChoiceAndPositionsSeenByTheTest) {
  const int32_t rows = db.RowCount();
  EXPECT_EQ(ChooseIdFilterStrategy(0, 5, rows), IdFilterStrategy::kPositionMap);
  EXPECT_EQ(ChooseIdFilterStrategy(0, rows, rows), IdFilterStrategy::kPositionMap);
  EXPECT_EQ(ChooseIdFilterStrategy(1, (rows >> 6) - 1, rows), IdFilterStrategy::kPositions);
  EXPECT_EQ(ChooseIdFilterStrategy(1, rows >> 6, rows), IdFilterStrategy::kBitmap);
  std::vector<int32_t> list{live[30], live[10], live[20]};
  for (IdFilterStrategy s : kAllStrategies) {
    std::vector<std::atomic<int32_t>> seen(static_cast<size_t>(rows));
    for (auto& p : seen) p.store(-9);
    RowTest record{&NameStartsWith, {'k', reinterpret_cast<intptr_t>(seen.data()), 0, 0}};
    Run(s, list, record);
    for (size_t i = 0; i < list.size(); ++i) {
      const int32_t want = s == IdFilterStrategy::kBitmap ? list[i] : int32_t(i);
      EXPECT_EQ(seen[size_t(list[i])].load(), want) << "strategy " << int(s);
    }
  }
}

TEST_F(IdFilter, ATestReturningMinusOneStopsTheRun) {
  std::vector<int32_t> everyK;
  for (int32_t id : live)
    if (NameOf(db, id)[0] == 'k') everyK.push_back(id);
  const FileId stopId = live[live.size() / 2];
  RowTest stopping{&NameStartsWith, {'k', 0, intptr_t(stopId) + 1, 0}};
  for (IdFilterStrategy s : kAllStrategies) {
    tbb::task_group_context context;
    const auto got = Run(s, live, stopping, &context);
    EXPECT_LT(got.size(), everyK.size()) << "strategy " << int(s);
    EXPECT_TRUE(std::includes(everyK.begin(), everyK.end(), got.begin(), got.end())) << "in list order";
    EXPECT_EQ(std::count(got.begin(), got.end(), stopId), 0);
  }
}

int32_t CountCalls(const rg_WenJianShuJuKu&, intptr_t counter, intptr_t, intptr_t, intptr_t, int32_t, FileId,
                   const uint8_t*, int32_t) {
  reinterpret_cast<std::atomic<int32_t>*>(counter)->fetch_add(1);
  return kRowTestKeep;
}

TEST_F(IdFilter, NullOutputStillRunsEveryTest) {
  for (IdFilterStrategy s : kAllStrategies) {
    std::atomic<int32_t> calls{0};
    RowTest counting{&CountCalls, {reinterpret_cast<intptr_t>(&calls), 0, 0, 0}};
    EXPECT_EQ(ParallelFilterIdListWith(s, db, &zem::EngineArena(), nullptr, 2, live.data(), int32_t(live.size()),
                                       nullptr, counting),
              0);
    EXPECT_EQ(calls.load(), int32_t(live.size())) << "strategy " << int(s);
  }
}

// Reads the crash-report entry of the filter's frame (the calling thread's
// innermost traced function) into pass1, a std::wstring.
int32_t ReadQueryCount(const rg_WenJianShuJuKu&, intptr_t text, intptr_t, intptr_t, intptr_t, int32_t, FileId,
                       const uint8_t*, int32_t) {
  auto& stack = rg_TolvarMoKuai_YiChangBuHuo::CurrentFunctionStack();
  if (!stack.Empty() && stack.Top().Info())
    *reinterpret_cast<std::wstring*>(text) = stack.Top().Info()->GetText(L"查询数量", L"");
  return kRowTestKeep;
}

TEST_F(IdFilter, LongerListThanTableIsNotedForCrashReports) {
  using rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker;
  const uintptr_t was = CrashCaptureMarker.exchange(1);
  std::vector<int32_t> list = live;
  for (int i = 0; int32_t(list.size()) <= db.RowCount() + 20; ++i) list.push_back(db.RowCount() + i);
  std::wstring seen;
  RowTest reader{&ReadQueryCount, {reinterpret_cast<intptr_t>(&seen), 0, 0, 0}};
  rg_DaYeShuZu_int out;
  // One worker on the calling thread: the test sees that thread's stack.
  ParallelFilterIdListWith(IdFilterStrategy::kPositions, db, nullptr, nullptr, 1, list.data(), int32_t(list.size()),
                           &out, reader);
  CrashCaptureMarker.store(was);
  EXPECT_EQ(out.count(), int32_t(live.size())) << "ids at or above the row count drop out";
  EXPECT_EQ(seen, std::to_wstring(list.size()) + L" > " + std::to_wstring(db.RowCount()));
}

TEST_F(IdFilter, TypeFilterOfTheWholeListComesBackUnchanged) {
  FileTypeSet all;
  all.Set(0);
  RowTest byType{&MatchFileType, {reinterpret_cast<intptr_t>(&all), 0, 0, 0}};
  std::vector<int32_t> shuffled = live;
  std::reverse(shuffled.begin() + 100, shuffled.end());
  rg_DaYeShuZu_int in, out;
  Fill(in, shuffled);
  for (int32_t flag : {0, 1}) {
    EXPECT_EQ(ParallelFilterIdList(db, &zem::EngineArena(), nullptr, 4, in, &out, byType, flag),
              int32_t(shuffled.size()));
    EXPECT_EQ(ToVector(out), shuffled);
  }
}

TEST_F(IdFilter, VisitByTypeInAscendingIdOrder) {
  FileTypeSet folders;
  folders.Set(kDirectoryType);
  rg_DaYeShuZu_int out;
  tbb::task_group_context context;
  ParallelVisitIdList(db, &zem::EngineArena(), &context, &out, folders);
  std::vector<int32_t> expected;
  for (int32_t id : live)
    if (db.IsDir(id)) expected.push_back(id);
  EXPECT_EQ(ToVector(out), expected);
  FileTypeSet all;
  all.Set(0);
  EXPECT_EQ(ParallelVisitIdList(db, nullptr, nullptr, &out, all), int32_t(live.size()));
  EXPECT_EQ(ToVector(out), live);
  EXPECT_EQ(ParallelVisitIdList(db, nullptr, nullptr, nullptr, all), 0);
}

}  // namespace

// The result object, its sort order, Lua output columns and id-list
// operations, on a small drive added to a real engine object.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/message_box.h"
#include "engine/results/order_search.h"
#include "engine/results/result_object.h"
#include "engine/search/query/executor.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SouSuoJieGuo1 {
namespace {

using rg_Zemlok_WenJianSouSuo::testing::EngineFixture;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;
using zem::FileId;

// Recorded result events: type and the int arguments.
struct Seen {
  // The event number as given to SetCallback. Each handler below writes its own number here, so
  // one mixed log still shows which handler ran.
  int32_t type;
  int32_t fingerprint;
  // Depends on the event: the discarded flag for 4, the batch for 14, the done count for 2, the
  // change kind for 10, and 0 for 1 and 12.
  int32_t value;
};
// With a running search thread, events arrive there while the test thread waits, so both adding an
// event and copying the types take the mutex.
struct Recorder {
  std::mutex mutex;
  std::vector<Seen> events;
  rg_WenJianSouSuoJieGuo* readBack = nullptr;  // read inside events 14 and 4
  // OnBefore hands this back to the engine. It stays 0 except in the wildcard test, which sets 1
  // to have an empty keyword end with an empty result.
  int32_t answerBefore = 0;
  void Add(Seen s) {
    std::lock_guard<std::mutex> g(mutex);
    events.push_back(s);
  }
  std::vector<int32_t> Types() {
    std::lock_guard<std::mutex> g(mutex);
    std::vector<int32_t> t;
    for (auto& e : events) t.push_back(e.type);
    return t;
  }
};

// SetCallback takes an untyped pointer, so the compiler cannot check these handlers: the calling
// convention and parameter list must match what the engine passes for that event number.
int32_t __stdcall OnBefore(void* u, void*, void*, int32_t fp, const char*) {
  auto* r = static_cast<Recorder*>(u);
  r->Add({1, fp, 0});
  return r->answerBefore;
}
int32_t __stdcall OnCompleted(void* u, void*, void*, int32_t fp, const char*, int32_t discarded) {
  auto* r = static_cast<Recorder*>(u);
  // The read comes before Add, so the recorder's own mutex is not held while the call goes back
  // into the result.
  if (r->readBack) r->readBack->GetCount();  // must not deadlock
  r->Add({4, fp, discarded});
  return 0;
}
int32_t __stdcall OnAppended(void* u, void*, void*, int32_t fp, int32_t batch, int32_t, int32_t, int32_t) {
  auto* r = static_cast<Recorder*>(u);
  if (r->readBack) r->readBack->GetIdAt(0);
  r->Add({14, fp, batch});
  return 0;
}
int32_t __stdcall OnProgress(void* u, void*, void*, int32_t fp, const char*, int32_t done, int32_t) {
  static_cast<Recorder*>(u)->Add({2, fp, done});
  return 0;
}
int32_t __stdcall OnFailed(void* u, void*, void*, int32_t fp, const char*) {
  static_cast<Recorder*>(u)->Add({12, fp, 0});
  return 0;
}
// The event carries no fingerprint, so 0 is stored and only the kind tells two of these events
// apart.
int32_t __stdcall OnChanged(void* u, void*, void*, int32_t kind) {
  static_cast<Recorder*>(u)->Add({10, 0, kind});
  return 0;
}

class ResultTest : public EngineFixture {
 protected:
  // The base creates the engine, so it must run before the factory is set. The factory decides the
  // concrete type that Make later casts to.
  void SetUp() override {
    EngineFixture::SetUp();
    zem::SetMessageBoxRecording(true);
    // Drains boxes left over from earlier tests. Some tests compare the exact number of boxes and
    // would otherwise count those too.
    zem::TakeRecordedMessageBoxes();
    engine->SetResultFactory([] { return new rg_WenJianSouSuoJieGuo(); });
  }
  // The engine is torn down while recording is still on, so a box raised during teardown is
  // recorded as well.
  void TearDown() override {
    EngineFixture::TearDown();
    zem::SetMessageBoxRecording(false);
  }
  // Adds the files and rebuilds the name index (ranks) under the write lock.
  std::vector<FileId> Drive(const std::vector<std::string>& files) {
    // In the returned ids, ids[0] is the drive root "X:" and the files follow from ids[1] in the
    // order given. A trailing backslash in a name makes a folder.
    engine->lock.WriteLock();
    engine->database.AddField(L"文件大小", L"");  // no 文件评分: the default order is by name
    engine->database.ResetFieldTable();
    engine->lock.WriteUnlock();
    auto ids = AddDrive(L'X', files);
    engine->lock.WriteLock();
    // Has to follow AddDrive: ranks built before the rows exist would not cover the new names, and
    // the name order depends on them.
    engine->database.NameStore().Sorted().Rebuild(true);
    engine->lock.WriteUnlock();
    return ids;
  }
  rg_WenJianSouSuoJieGuo* Make() {
    // The downcast holds because SetUp's factory creates exactly this type. A test that installs
    // another factory must not use Make.
    auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(engine->CreateResult());
    EXPECT_NE(r, nullptr);
    return r;
  }
  std::vector<std::string> Names(const IdList& ids) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < ids.count(); ++i) out.push_back(zem::Utf16ToUtf8(engine->database.GetNameText(ids[i])));
    return out;
  }
  // Sets the sort field and returns the whole order as names. The read lock covers both the sort
  // and the name lookups, since SetSortField refuses to work without a lock level and the ids must
  // still match the rows.
  std::vector<std::string> OrderNames(rg_WenJianSouSuoJieGuo& r, int32_t field, int32_t ascending) {
    engine->lock.ReadLock();
    r.sortOrder.SetSortFieldUser(field, ascending);
    IdList list;
    // In the default order the result holds no ids of its own, so they come from the database. On
    // these drives, which lack a rating field, field 1 ascending takes this branch.
    if (r.sortOrder.IsDatabaseDefaultOrder()) {
      const auto def = order::DefaultOrderIds(engine->database);
      list.Assign(def.data(), def.count());
    } else {
      list.Assign(r.sortOrder.Ids().data(), r.sortOrder.Ids().count());
    }
    auto names = Names(list);
    engine->lock.ReadUnlock();
    // The drive root is a row like the others and gets sorted too. Dropping it lets the expected
    // lists name just the files and folders.
    names.erase(std::remove(names.begin(), names.end(), "X:"), names.end());
    return names;
  }
  void SetSizes(const std::vector<std::pair<FileId, uint64_t>>& sizes) {
    engine->lock.WriteLock();
    for (auto& s : sizes) engine->database.SetSize(s.first, s.second);
    engine->lock.WriteUnlock();
  }
  // Reads through the public accessors, so it works the same for a result's own list and for
  // default-order mode, where a pending removal would show up as -1.
  std::vector<FileId> Ids(rg_WenJianSouSuoJieGuo& r) {
    std::vector<FileId> out;
    for (int32_t i = 0, n = r.GetCount(); i < n; ++i) out.push_back(r.GetIdAt(i));
    return out;
  }
  // Runs a search cycle by hand: event 1, one batch, publication.
  int32_t Publish(rg_WenJianSouSuoJieGuo& r, const std::vector<FileId>& ids) {
    // SetQuery comes first because its fingerprint makes this run the current one; PublishResults
    // ignores ids that arrive under an older fingerprint. FireBeforeSearch then empties the
    // previous list.
    const int32_t fp = r.input.SetQuery(L"x", 0, nullptr);
    r.FireBeforeSearch(fp);
    IdList list;
    list.Assign(ids.data(), int32_t(ids.size()));
    r.PublishResults(list, fp, nullptr);
    // No search thread takes part here, so the completion mark is stored by hand, after the ids
    // are in place.
    r.input.completedFingerprint.store(fp);
    return fp;
  }
};

TEST_F(ResultTest, SortOrderByNameSizeAndExtension) {
  const auto ids = Drive({"a10", "a2", "b\\", "c\\", "x.txt", "y.TXT", "noext"});
  auto* r = Make();
  using Names = std::vector<std::string>;
  // Folders come before files, and digit runs compare as numbers: a2 precedes a10, although '1'
  // sorts before '2' as a character. Descending is the exact mirror, so the folders end up last.
  EXPECT_EQ(OrderNames(*r, 1, 1), (Names{"b", "c", "a2", "a10", "noext", "x.txt", "y.TXT"}));
  EXPECT_EQ(OrderNames(*r, 1, 0), (Names{"y.TXT", "x.txt", "noext", "a10", "a2", "c", "b"}));
  // 扩展名 ascending: no extension first (folders have none), TXT before txt.
  auto ext = OrderNames(*r, 10, 1);
  EXPECT_LT(std::find(ext.begin(), ext.end(), "noext") - ext.begin(),
            std::find(ext.begin(), ext.end(), "y.TXT") - ext.begin());
  EXPECT_LT(std::find(ext.begin(), ext.end(), "y.TXT") - ext.begin(),
            std::find(ext.begin(), ext.end(), "x.txt") - ext.begin());
  EXPECT_EQ(ext.back(), "x.txt");
}

TEST_F(ResultTest, SortBySizeBreaksTiesByNameAndDirectoryFlag) {
  const auto ids = Drive({"a", "b", "d\\", "big"});
  SetSizes({{ids[1], 50}, {ids[2], 50}, {ids[3], 50}, {ids[4], 900}});
  // The root gets size 0, which keeps it out of the three-way tie at 50 between a, b and d.
  SetSizes({{ids[0], 0}});
  auto* r = Make();
  auto up = OrderNames(*r, 7, 1);
  auto pos = [](const std::vector<std::string>& v, const char* n) { return std::find(v.begin(), v.end(), n) - v.begin(); };
  // Ties flip with the direction as well. Ascending puts b before a, while descending gives d, a,
  // b: the folder first, then the names in rising order.
  EXPECT_LT(pos(up, "b"), pos(up, "a"));
  EXPECT_EQ(up.back(), "big");
  auto down = OrderNames(*r, 7, 0);
  EXPECT_EQ(down.front(), "big");
  EXPECT_LT(pos(down, "d"), pos(down, "a"));
  EXPECT_LT(pos(down, "a"), pos(down, "b"));
}

TEST_F(ResultTest, SortOrderPatchesAndRefusals) {
  const auto ids = Drive({"a", "b", "c"});
  auto* r = Make();
  engine->lock.ReadLock();
  r->sortOrder.SetSortFieldUser(7, 1);
  EXPECT_EQ(r->queryOrdered.load(), 1);  // a new field fixes the present ids' order
  const int32_t n = r->sortOrder.Ids().count();
  // The refusal also raises a message box, the first of the two checked at the end of this test.
  EXPECT_EQ(r->sortOrder.InsertId(-1), 0);
  EXPECT_EQ(r->sortOrder.InsertId(ids[1]), 1);  // present: held twice
  EXPECT_EQ(r->sortOrder.Ids().count(), n + 1);
  // Each call takes out one entry. With the double insert the count goes n, n + 1, n, n - 1, and
  // the third call finds nothing left and answers 0.
  EXPECT_EQ(r->sortOrder.RemoveId(ids[1]), 1);
  EXPECT_EQ(r->sortOrder.RemoveId(ids[1]), 1);
  EXPECT_EQ(r->sortOrder.RemoveId(ids[1]), 0);
  EXPECT_EQ(r->sortOrder.Ids().count(), n - 1);
  EXPECT_EQ(r->sortOrder.RemoveIds(std::vector<FileId>{ids[2], ids[3]}), 2);
  // The default order's values: no ids of its own.
  const int32_t c = engine->database.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) >= 0 ? 0 : 1;
  // One number serves as both field and direction: the default order is (0, 0) when the rating
  // field exists and (1, 1) when it does not.
  EXPECT_EQ(r->sortOrder.SetSortField(c, c), 1);
  EXPECT_EQ(r->sortOrder.Ids().count(), 0);
  EXPECT_EQ(r->sortOrder.IsDatabaseDefaultOrder(), 1);
  // A result in the default order has no list to patch, so the call removes nothing and raises the
  // second box.
  EXPECT_EQ(r->sortOrder.RemoveIds(std::vector<FileId>{ids[1]}), 0);
  engine->lock.ReadUnlock();
  auto boxes = zem::TakeRecordedMessageBoxes();
  // Must be an ASSERT, since the next lines index both boxes. The exact count also shows that the
  // ordinary inserts and removals above raised none.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].text.find(L"为何要添加ID为-1的值??"), std::wstring::npos);
  EXPECT_NE(boxes[1].text.find(L"默认查询结果请走数据库侧维护, 不要调用本方法!"), std::wstring::npos);
  // Without an engine lock level the field is refused and kept.
  EXPECT_EQ(r->sortOrder.SetSortField(9, 1), 0);
  EXPECT_EQ(r->sortOrder.Field(), c);
}

TEST_F(ResultTest, EmptyOrderInsertsAtZero) {
  const auto ids = Drive({"a"});
  auto* r = Make();
  engine->lock.ReadLock();
  r->sortOrder.SetSortFieldUser(7, 1);
  // The list passed includes the root, ids[0]; leaving it out would keep one entry and the order
  // would not be empty. The insert that follows has no neighbour to compare with and must land at
  // index 0.
  r->sortOrder.RemoveIds(std::vector<FileId>(ids.begin(), ids.end()));
  ASSERT_EQ(r->sortOrder.Ids().count(), 0);
  EXPECT_EQ(r->sortOrder.InsertId(ids[1]), 1);
  EXPECT_EQ(r->sortOrder.Ids()[0], ids[1]);
  engine->lock.ReadUnlock();
}

TEST_F(ResultTest, CallbackSlotsAndUnknownType) {
  auto* r = Make();
  Recorder rec;
  // 5 is not an event number: the call answers 0 and leaves error 10 on the engine. The handler is
  // merely stored in this test and never fired, so its signature does not matter here.
  EXPECT_EQ(r->SetCallback(5, reinterpret_cast<void*>(&OnChanged), &rec), 0);
  EXPECT_EQ(engine->LastError(), 10);
  for (int32_t t : {1, 2, 3, 4, 10, 11, 12, 13, 14, 15}) {
    EXPECT_EQ(r->SetCallback(t, reinterpret_cast<void*>(&OnChanged), &rec), 1) << t;
    EXPECT_EQ(r->GetCallback(t).userData, &rec);
  }
  // A null callback is accepted as removal. It must clear both the slot and pollEvent, the
  // separate copy of event 3, or the copy would go on holding the old handler.
  EXPECT_EQ(r->SetCallback(3, nullptr, nullptr), 1);
  EXPECT_EQ(r->GetCallback(3).callback, nullptr);
  EXPECT_EQ(r->pollEvent.callback, nullptr);
}

TEST_F(ResultTest, SupersededSearchIsRefusedAndReportedDiscarded) {
  const auto ids = Drive({"a", "b", "c"});
  auto* r = Make();
  Recorder rec;
  r->SetCallback(4, reinterpret_cast<void*>(&OnCompleted), &rec);
  r->SetCallback(14, reinterpret_cast<void*>(&OnAppended), &rec);
  // From here two fingerprints compete. The first run gets one batch in, then the second SetQuery
  // makes it stale, and from then on its appends and its final list are turned away.
  const int32_t first = r->input.SetQuery(L"a", 0, nullptr);
  r->FireBeforeSearch(first);
  EXPECT_EQ(r->AppendFound(&ids[1], 1, first, 1, 4), 1);
  const int32_t second = r->input.SetQuery(L"b", 0, nullptr);
  EXPECT_EQ(r->AppendFound(&ids[2], 1, first, 2, 4), 0);
  IdList stale;
  stale.Assign(&ids[1], 1);
  r->PublishResults(stale, first, nullptr);
  EXPECT_EQ(stale.count(), 1);  // the caller keeps a superseded run's ids
  r->FireBeforeSearch(second);
  // The id appended by the first run is gone before the second publishes anything, so results of
  // two queries never mix in the list.
  EXPECT_EQ(r->GetCount(), 0);
  IdList fresh;
  fresh.Assign(&ids[2], 2);
  r->PublishResults(fresh, second, nullptr);
  EXPECT_EQ(Ids(*r), (std::vector<FileId>{ids[2], ids[3]}));
  // One event for the accepted batch, one completion with discarded 1 for the stale run, and a
  // last one with 0 for the run that was published. The refused append raises none.
  ASSERT_EQ(rec.events.size(), 3u);
  EXPECT_EQ(rec.events[1].type, 4);
  EXPECT_EQ(rec.events[1].value, 1);
  EXPECT_EQ(rec.events[2].value, 0);
}

TEST_F(ResultTest, WildcardRunRaisesEventsInOrderAndHandlersMayRead) {
  Drive({"alpha", "beta", "alps"});
  // Unlike Publish, this test runs a real search: the runner is installed before the thread
  // starts, and the handlers are set before the query is submitted.
  engine->SetSearchRunner(std::make_unique<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchExecutor>());
  ASSERT_TRUE(engine->StartSearchThread());
  auto* r = Make();
  Recorder rec;
  rec.readBack = r;
  for (auto [t, fn] : std::vector<std::pair<int32_t, void*>>{{1, reinterpret_cast<void*>(&OnBefore)},
                                                             {2, reinterpret_cast<void*>(&OnProgress)},
                                                             {4, reinterpret_cast<void*>(&OnCompleted)},
                                                             {12, reinterpret_cast<void*>(&OnFailed)},
                                                             {14, reinterpret_cast<void*>(&OnAppended)}})
    r->SetCallback(t, fn, &rec);
  const int32_t fp = engine->SubmitQuery(r, L"al", 0, nullptr, 0);
  // The wait ends on the completion mark, and the checks below count on event 4 having been
  // recorded by then.
  ASSERT_TRUE(WaitUntil([&] { return r->input.completedFingerprint.load() == fp; }));
  auto types = rec.Types();
  ASSERT_FALSE(types.empty());
  // Just the two ends are fixed. How many progress and batch events fall between them is left
  // open.
  EXPECT_EQ(types.front(), 1);
  EXPECT_EQ(types.back(), 4);
  // "al" is found in alpha and alps but not in beta.
  EXPECT_EQ(r->GetCount(), 2);
  EXPECT_EQ(r->searchKind.load(), 0);
  // A type-1 answer of 1 on an empty keyword publishes an empty result.
  rec.answerBefore = 1;
  rec.events.clear();
  const int32_t fp2 = engine->SubmitQuery(r, L"", 0, nullptr, 0);
  ASSERT_TRUE(WaitUntil([&] { return r->input.completedFingerprint.load() == fp2; }));
  // No batch, progress or failure event may appear: the answer 1 goes straight from the before
  // event to completion.
  EXPECT_EQ(rec.Types(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(r->GetCount(), 0);
}

TEST_F(ResultTest, LuaProgramKeepsIdsAndSelectionOthersStartEmpty) {
  const auto ids = Drive({"a", "b"});
  auto* r = Make();
  Publish(*r, {ids[1], ids[2]});
  r->selection.ids = {ids[2]};
  // Type -4 is the Lua program query. Its program works on the ids already shown, so
  // FireBeforeSearch leaves list and selection alone, whereas type 1 below empties both.
  r->input.SetQuery(L"prog", -4, nullptr);
  r->FireBeforeSearch(r->input.fingerprint.load());
  EXPECT_EQ(r->GetCount(), 2);
  EXPECT_EQ(r->selection.Count(), 1);
  r->input.SetQuery(L"x", 1, nullptr);
  r->FireBeforeSearch(r->input.fingerprint.load());
  EXPECT_EQ(r->GetCount(), 0);
  EXPECT_EQ(r->selection.Count(), 0);
}

TEST_F(ResultTest, ResetIdsKeepsEachLiveIdOnceInOrder) {
  const auto ids = Drive({"a", "b", "c", "gone"});
  engine->lock.WriteLock();
  // Frees the id but leaves its number in the list below, so ResetIds has to check each id against
  // the database and not just its range.
  ASSERT_EQ(rg_Zemlok_ShuJuKu::RemoveChangedFile(engine->database, ids[4], engine->database.GetFileNumber(ids[4])), 1);
  engine->lock.WriteUnlock();
  auto* r = Make();
  const std::vector<FileId> list{ids[3], -5, ids[1], ids[3], 1 << 20, ids[4], ids[2], ids[1]};
  engine->lock.ReadLock();
  // Traced: ids[3] stays, -5 is negative, ids[1] stays, ids[3] repeats, 1 << 20 lies past the last
  // row, ids[4] is deleted, ids[2] stays, ids[1] repeats. Three remain, in order of first
  // appearance.
  EXPECT_EQ(r->ResetIds(list.data(), int32_t(list.size())), 3);
  engine->lock.ReadUnlock();
  EXPECT_EQ(Ids(*r), (std::vector<FileId>{ids[3], ids[1], ids[2]}));
  // A list set by the caller has an order of its own, so it is marked as fixed and closed to later
  // additions.
  EXPECT_EQ(r->queryOrdered.load(), 1);
  EXPECT_EQ(r->noAdditions.load(), 1);
  // A null list or a zero count removes nothing and stays silent, as the empty box record below
  // confirms.
  EXPECT_EQ(r->RemoveIds(nullptr, 3), 0);
  EXPECT_EQ(r->RemoveIds(list.data(), 0), 0);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST_F(ResultTest, RemoveMarkedIdsFindsIdsWhoseKeyChanged) {
  const auto ids = Drive({"a.txt", "b.txt", "c.txt"});
  auto* r = Make();
  engine->lock.ReadLock();
  r->sortOrder.SetSortFieldUser(9, 1);  // 文件类型
  std::vector<FileId> order(r->sortOrder.Ids().begin(), r->sortOrder.Ids().end());
  engine->lock.ReadUnlock();
  Publish(*r, order);
  // A precondition of the test: the ids are published in sort order and not marked as fixed, the
  // state in which a lookup by sort key would seem possible.
  ASSERT_EQ(r->queryOrdered.load(), 0);
  engine->lock.WriteLock();
  engine->database.SetFileType(ids[2], 7);  // re-typed after the ids were ordered
  engine->lock.WriteUnlock();
  engine->lock.ReadLock();
  // The list still stands in the order of the old types, so a search by the new type 7 would look
  // in the wrong place. The id has to be found all the same, and only one entry may go.
  EXPECT_EQ(r->RemoveIds(&ids[2], 1), 1);
  engine->lock.ReadUnlock();
  auto left = Ids(*r);
  EXPECT_EQ(std::count(left.begin(), left.end(), ids[2]), 0);
  EXPECT_EQ(left.size(), order.size() - 1);
}

TEST_F(ResultTest, CopySelectedInOrderFollowsTheList) {
  const auto ids = Drive({"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10"});
  auto* r = Make();
  std::vector<FileId> list(ids.begin(), ids.end());
  engine->lock.ReadLock();
  r->ResetIds(list.data(), int32_t(list.size()));
  engine->lock.ReadUnlock();
  // Marked in the order 5, 1, 9 while the list runs 1, 5, 9. With room for two, the copy must give
  // list[1] and list[5], not the first two marked.
  r->selection.ids = {list[5], list[1], list[9]};
  FileId out[4] = {-7, -7, -7, -7};
  EXPECT_EQ(r->CopySelectedInOrder(out, 2), 2);
  EXPECT_EQ(out[0], list[1]);
  EXPECT_EQ(out[1], list[5]);
  // -7 is no id in this list, so an untouched slot shows that nothing was written past the given
  // capacity.
  EXPECT_EQ(out[2], -7);
  EXPECT_EQ(r->CopySelectedInOrder(out, 0), 0);
}

// SelectAll's copy: the live ids in order, the default order's holes (-1) left out.
TEST(SelectedIds, AssignLiveKeepsTheLiveIdsInOrder) {
  struct Case {
    std::vector<int32_t> source;
    std::vector<FileId> expected;
  } cases[] = {{{5, -1, 3, -1, -1, 9}, {5, 3, 9}}, {{-1, -1}, {}}, {{0, 7}, {0, 7}}, {{}, {}}};
  for (const Case& c : cases) {
    rg_Zemlok_SouSuoJieGuo_XuanZhong::rg_XuanZhongIDShuZuLei s;
    // Old entries that must vanish: AssignLive replaces the selection and does not append. The {0,
    // 7} case shows that id 0 counts as live and just -1 is a hole.
    s.ids = {42, 43};
    EXPECT_EQ(s.AssignLive(c.source.data(), int32_t(c.source.size())), int32_t(c.expected.size()));
    EXPECT_EQ(s.ids, c.expected);
  }
  rg_Zemlok_SouSuoJieGuo_XuanZhong::rg_XuanZhongIDShuZuLei s;
  s.ids = {1};
  // A null source counts as empty whatever the count says, and still clears the old selection.
  EXPECT_EQ(s.AssignLive(nullptr, 3), 0);
  EXPECT_TRUE(s.ids.empty());
}

// Removing many selected ids is one pass: the first entry of each listed
// id goes, the others keep their order.
TEST(SelectedIds, RemoveEachTakesTheFirstEntryOfEveryListedId) {
  struct Case {
    std::vector<FileId> selected;
    std::vector<FileId> list;
    std::vector<FileId> left;
  } cases[] = {
      {{5, 3, 9, 1}, {9, 5}, {3, 1}},
      {{5, 3, 5, 1}, {5}, {3, 5, 1}},
      {{5, 3}, {7, -1, 70000}, {5, 3}},
      {{}, {1}, {}},
      {{4, 2}, {}, {4, 2}},
      {{0, 64, 63, 65}, {64, 0, 65, 63}, {}},
  };
  for (const Case& c : cases) {
    rg_Zemlok_SouSuoJieGuo_XuanZhong::rg_XuanZhongIDShuZuLei s;
    s.ids = c.selected;
    // The answer is the number of entries removed: for {5, 3, 9, 1} without {9, 5} it is 4 - 2 =
    // 2. Negative, unknown and very large ids in the list are skipped.
    EXPECT_EQ(s.RemoveEach(c.list), int32_t(c.selected.size() - c.left.size()));
    EXPECT_EQ(s.ids, c.left);
  }
}

TEST_F(ResultTest, DefaultOrderModeReadsTheDatabaseOrder) {
  const auto ids = Drive({"a", "b", "c"});
  auto* r = Make();
  engine->lock.WriteLock();
  rg_Zemlok_ShuJuKu::BuildDefaultOrder(engine->database);
  engine->lock.WriteUnlock();
  r->SetDefaultOrderMode(true);
  // The write lock is needed for RemoveFromDefaultOrder. Count and ids are read under it as well,
  // so these reads must also work for a thread that already holds the lock.
  engine->lock.WriteLock();
  const int32_t n = r->GetCount();
  EXPECT_EQ(n, int32_t(ids.size()));
  const FileId first = r->GetIdAt(0);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(engine->database, first), 1);
  EXPECT_EQ(r->GetIdAt(0), -1);  // a pending removal
  // Leaving the mode gives the result its own list, taken from the default order without the
  // holes: four rows with one pending removal become three.
  EXPECT_EQ(r->LeaveDefaultOrderMode(), 1);
  engine->lock.WriteUnlock();
  EXPECT_EQ(r->defaultOrderMode.load(), 0);
  auto now = Ids(*r);
  EXPECT_EQ(int32_t(now.size()), n - 1);
  EXPECT_EQ(std::count(now.begin(), now.end(), first), 0);
}

TEST_F(ResultTest, LuaColumns) {
  const auto ids = Drive({"a", "b"});
  auto* r = Make();
  const int32_t slots = engine->database.RowCount();
  std::vector<std::string> names{"c0", "C0", "c2", "c3", "c4", "c5", "c6", "c7"};
  for (size_t i = 0; i < names.size(); ++i)
    EXPECT_EQ(r->FindOrAddLuaColumn(names[i].data(), int32_t(names[i].size()), kLuaColumnNumber, slots), int32_t(i));
  // Kept to show that later lookups do not move the record, so a pointer to a column stays good
  // while others are looked up.
  const auto* firstRecord = &r->luaColumns[0];
  // All eight columns are taken, "c0" and "C0" being different names. A ninth gets -1, while an
  // existing name is still found.
  EXPECT_EQ(r->FindOrAddLuaColumn("c8", 2, kLuaColumnNumber, slots), -1);
  EXPECT_EQ(r->FindLuaColumn("C0", 2), 1);
  EXPECT_EQ(r->FindLuaColumn("c0 ", 3), -1);
  // Asked as text, the numeric column stays numeric.
  EXPECT_EQ(r->FindOrAddLuaColumn("c0", 2, kLuaColumnText, slots), 0);
  EXPECT_EQ(r->luaColumns[0].valueKind, kLuaColumnNumber);
  EXPECT_EQ(&r->luaColumns[0], firstRecord);
  // Written 0 differs from never written.
  auto& col = r->luaColumns[0];
  // A cell and its written flag are set together. The flag is what tells a stored 0 from a cell
  // nobody has filled.
  col.cells[ids[1]] = 0;
  col.written[ids[1]] = 1;
  EXPECT_TRUE(col.IsWritten(ids[1]));
  EXPECT_FALSE(col.IsWritten(ids[2]));
  // A later find covers a grown database.
  EXPECT_EQ(r->FindOrAddLuaColumn("c0", 2, kLuaColumnNumber, slots + 100), 0);
  // Both arrays must grow together, since one id indexes both. Old flags survive and the added
  // slots start as unwritten.
  EXPECT_GE(r->luaColumns[0].cells.count(), slots + 100);
  EXPECT_GE(r->luaColumns[0].written.count(), slots + 100);
  EXPECT_TRUE(r->luaColumns[0].IsWritten(ids[1]));
  EXPECT_FALSE(r->luaColumns[0].IsWritten(slots + 50));
  // Texts are numbered in first-write order.
  EXPECT_EQ(r->InternLuaText("x"), 0);
  EXPECT_EQ(r->InternLuaText("y"), 1);
  EXPECT_EQ(r->InternLuaText("x"), 0);
  std::string t;
  EXPECT_TRUE(r->LuaTextAt(1, &t));
  EXPECT_EQ(t, "y");
  r->Clear(false);
  EXPECT_EQ(r->FindLuaColumn("c0", 2), -1);
  // Clear drops the texts along with the columns, so a text number kept from before no longer
  // resolves.
  EXPECT_FALSE(r->LuaTextAt(0, &t));
}

// The deletion and modification steps of SyncFileChange (kind 2 reaches
// results whose order is fixed; kind 3 comes from the modification step).
TEST_F(ResultTest, SyncFileChangeDeletesAlwaysAndReportsOnlyWithAnEventHandler) {
  const auto ids = Drive({"a", "b", "c"});
  auto* r = Make();
  Recorder rec;
  // Without an event-10 handler a modification changes nothing, while a
  // deleted file still leaves the list and the selection: its id is free.
  Publish(*r, {ids[1], ids[2]});
  r->selection.ids = {ids[1], ids[3]};
  EXPECT_EQ(r->SyncFileChange(ids[1], 3, 0), 0);
  EXPECT_EQ(Ids(*r), (std::vector<FileId>{ids[1], ids[2]}));
  EXPECT_EQ(r->SyncFileChange(ids[1], 2, 0), 1);
  EXPECT_EQ(Ids(*r), (std::vector<FileId>{ids[2]}));
  // The mark on ids[3] remains although that id was never in the list: list and selection are
  // separate, and the deletion touched only its own id.
  EXPECT_EQ(r->selection.Count(), 1);
  // Nor does it depend on following changes.
  r->syncFileChanges.store(0);
  EXPECT_EQ(r->SyncFileChange(ids[2], 2, 0), 1);
  EXPECT_TRUE(Ids(*r).empty());
  r->syncFileChanges.store(1);
  Publish(*r, {ids[1], ids[2]});
  r->selection.ids = {ids[1], ids[3]};
  r->SetCallback(10, reinterpret_cast<void*>(&OnChanged), &rec);
  // One row per call, run in sequence on the same result, so each expected list builds on the rows
  // before it. The events column holds the reported kinds: 0 for a modification, 1 for a removal.
  struct Step {
    FileId id;
    int32_t kind;
    int32_t answer;
    std::vector<FileId> after;
    std::vector<int32_t> events;
  };
  const Step steps[] = {
      {ids[1], 3, 1, {ids[1], ids[2]}, {0}},  // listed, modified: reported in place
      {ids[3], 3, 0, {ids[1], ids[2]}, {}},   // not listed
      {ids[3], 2, 0, {ids[1], ids[2]}, {}},   // not listed: no event (its mark goes)
      {ids[1], 2, 1, {ids[2]}, {1}},          // listed: removed with its mark
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.id) + " kind " + std::to_string(s.kind));
    rec.events.clear();
    EXPECT_EQ(r->SyncFileChange(s.id, s.kind, 0), s.answer);
    EXPECT_EQ(Ids(*r), s.after);
    std::vector<int32_t> events;
    for (const auto& e : rec.events) events.push_back(e.value);
    EXPECT_EQ(events, s.events);
  }
  // Both marks are gone: ids[3] through the third step, even though that step answered 0, and
  // ids[1] through the fourth.
  EXPECT_EQ(r->selection.Count(), 0);
  // A Lua program's list (its own order, no re-test) loses a deleted file too.
  r->searchKind.store(rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchLuaProgram);
  Publish(*r, {ids[2], ids[1]});
  rec.events.clear();
  EXPECT_EQ(r->SyncFileChange(ids[1], 2, 0), 1);
  EXPECT_EQ(Ids(*r), (std::vector<FileId>{ids[2]}));
  ASSERT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(rec.events[0].value, 1);
  r->searchKind.store(0);
  // Default-order mode: a deletion drops only the selection mark.
  r->settings.showAllWhenEmpty.store(1);
  r->SetDefaultOrderMode(true);
  r->selection.ids = {ids[2]};
  const int32_t shown = r->GetCount();
  r->SyncFileChange(ids[2], 2, 0);
  EXPECT_EQ(r->selection.Count(), 0);
  // The shown list belongs to the database in this mode, so the result must not shorten it; only
  // RemoveFromDefaultOrder changes it.
  EXPECT_EQ(r->GetCount(), shown);
}

TEST_F(ResultTest, HandlesOfDeletedAndForeignPointers) {
  auto* r = Make();
  int foreign = 0;
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::AcquireHandle(&foreign), nullptr);
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::AcquireHandle(nullptr), nullptr);
  // A handle is the address of the EngineResult base. Going to void* straight from the derived
  // pointer could give another address if the base were not at its start.
  void* handle = static_cast<EngineResult*>(r);
  auto* held = rg_WenJianSouSuoJieGuo::AcquireHandle(handle);
  ASSERT_EQ(held, r);
  EXPECT_EQ(r->useCount.load(), 1);
  rg_WenJianSouSuoJieGuo::ReleaseHandle(held);
  // The engine's teardown clears `alive` before it frees unused results: no
  // new use may start then (and none is left counted).
  r->effective.store(0);
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::AcquireHandle(handle), nullptr);
  EXPECT_EQ(r->useCount.load(), 0);
  r->effective.store(1);
  // Handed to deletion, the result raises none of the host's events (the
  // host may free their data once the destroy call returns); a handle put
  // back raises them again.
  Recorder rec;
  r->SetCallback(10, reinterpret_cast<void*>(&OnChanged), &rec);
  // Events 3, 11 and 13 the engine's threads read from copies: those go too.
  for (int32_t type : {3, 11, 13}) r->SetCallback(type, reinterpret_cast<void*>(&OnChanged), &rec);
  // The answers tell three states apart: 1 when the handle is taken now, 0 when it was already
  // taken, and -1 once the result no longer exists.
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(handle), 1);
  r->FireChanged(1);
  EXPECT_TRUE(rec.events.empty());
  for (const auto* copy : {&r->pollEvent, &r->iconReadyEvent, &r->iconWantedEvent})
    EXPECT_EQ(copy->callback, nullptr);
  // The new handler is remembered but not copied to iconReadyEvent while deletion is pending.
  // RestoreHandle fills the copy afterwards.
  r->SetCallback(11, reinterpret_cast<void*>(&OnChanged), &rec);  // while handed to deletion
  EXPECT_EQ(r->iconReadyEvent.callback, nullptr);
  rg_WenJianSouSuoJieGuo::RestoreHandle(r);
  r->FireChanged(1);
  EXPECT_EQ(rec.events.size(), 1u);
  for (const auto* copy : {&r->pollEvent, &r->iconReadyEvent, &r->iconWantedEvent})
    EXPECT_EQ(copy->callback, reinterpret_cast<void*>(&OnChanged));
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(handle), 1);
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(handle), 0);
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::AcquireHandle(handle), nullptr);
  EXPECT_EQ(engine->DestroyResult(r, 0), 1);
  // Deletion finishes in the background, so both waits are needed before the handle counts as
  // unknown. The result is not read through r after this point.
  ASSERT_TRUE(WaitUntil([&] { return engine->RegisteredResults().empty(); }));
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  EXPECT_EQ(rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(handle), -1);
}

}  // namespace
}  // namespace rg_Zemlok_SouSuoJieGuo1

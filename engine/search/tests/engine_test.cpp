// The engine object: callbacks and events, accessors, the lock time-out
// report, the search thread's hand-off and the search-thread test.
#include <gtest/gtest.h>

#include <oneapi/tbb/parallel_for.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "engine/database/changes/changes.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/engine_startup_internal.h"
#include "engine/search/engine_threads.h"
#include "engine/search/testing/engine_fixture.h"

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

using zem::Text;

TEST(EngineText, VersionText) { EXPECT_EQ(BuildEngineVersionText(), L"2026.8.27.1"); }

class EngineCallbacks : public EngineFixture {};

TEST_F(EngineCallbacks, RefusedTypesLeaveSlotsUnchanged) {
  recorder.Install(*engine);
  rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2 before[kEventSlotCount];
  for (int i = 0; i < kEventSlotCount; ++i) before[i] = engine->callbacks[i];
  for (int32_t type : {9, 18, 19, 0, 22, -1, 100}) {
    engine->SetLastError(0);
    EXPECT_EQ(engine->SetCallback(type, reinterpret_cast<void*>(&WaitUntil), nullptr), 0) << type;
    EXPECT_EQ(engine->LastError(), kErrorUnknownCallback) << type;
  }
  for (int i = 0; i < kEventSlotCount; ++i) EXPECT_TRUE(engine->callbacks[i].Equals(before[i])) << i;
  for (int32_t type : kEventTypes) EXPECT_EQ(engine->SetCallback(type, nullptr, nullptr), 1) << type;
}

TEST_F(EngineCallbacks, NullFunctionEmptiesTheSlot) {
  recorder.Install(*engine);
  engine->FireDatabaseLoaded(7);
  EXPECT_EQ(engine->SetCallback(2, nullptr, nullptr), 1);
  engine->FireDatabaseLoaded(8);
  // Empty slots are skipped; event 4 then answers 0.
  engine->SetCallback(4, nullptr, nullptr);
  EXPECT_EQ(engine->FireEnumProgress(L'x', 10, 1), 0);
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].a, 7);
}

TEST_F(EngineCallbacks, EventsRunUnderTheirNames) {
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(1);
  recorder.Install(*engine);
  engine->FireLoadBegins();
  engine->FireDatabaseLoaded(3);
  engine->FireDriveBegins(L'x');
  engine->FireEnumProgress(L'x', 5, 2);
  engine->FireAllDrivesDone(9);
  engine->FireScanTerminated(1);
  engine->FireScanFailed();
  engine->FireSyncStarted();
  engine->FireSyncStopped();
  engine->FireVolumeRemoved(L'e');
  rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker.store(0);
  const struct {
    int32_t type;
    const wchar_t* name;
    const char* text;
  } expected[] = {
      {1, L"", ""},
      {2, L"_事件_数据库加载完成", ""},
      {3, L"", "X"},
      {4, L"_事件_枚举进度", "X"},
      {5, L"_事件_所有盘符枚举完成", ""},
      {6, L"_事件_遍历已终止", ""},
      {7, L"_事件_遍历失败", ""},
      {14, L"_事件_同步_启动", ""},
      {15, L"_事件_同步_停止", ""},
      {17, L"_事件_同步_分区被移除", "E:"},
  };
  const auto events = recorder.Events();
  ASSERT_EQ(events.size(), std::size(expected));
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].type, expected[i].type);
    EXPECT_EQ(events[i].stackTag, expected[i].name) << events[i].type;
    EXPECT_EQ(events[i].text, expected[i].text) << events[i].type;
  }
  EXPECT_EQ(events[3].a, 5);
  EXPECT_EQ(events[3].b, 2);
  EXPECT_EQ(events[5].a, 1);
}

TEST_F(EngineCallbacks, FileChangeEventsAnswerAndCarryPaths) {
  struct Seen {
    std::string a, b;
  };
  static Seen seen;
  auto onMove = +[](void*, void*, const char* from, const char* to) -> int32_t {
    seen = {from, to};
    return 1;
  };
  engine->SetCallback(12, reinterpret_cast<void*>(static_cast<int32_t(__stdcall*)(void*, void*, const char*, const char*)>(onMove)), nullptr);
  EXPECT_EQ(engine->FireFileChange(12, "C:\\a", "C:\\b"), 1);
  EXPECT_EQ(seen.a, "C:\\a");
  EXPECT_EQ(seen.b, "C:\\b");
  EXPECT_EQ(engine->FireFileChange(10, "C:\\a"), 0) << "empty slot";
  EXPECT_EQ(engine->FireFileChange(9, "C:\\a"), 0);
}

class EngineAccessors : public EngineFixture {};

TEST_F(EngineAccessors, IsDirectoryAndFilePath) {
  const auto ids = AddDrive(L'T', {"docs\\", "a.txt", "gone.txt"});
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  ASSERT_EQ(rg_Zemlok_ShuJuKu::RemoveChangedFile(engine->database, ids[3], 0), 1);
  engine->lock.WriteUnlock();
  const int32_t rows = engine->database.RowCount();
  const struct {
    zem::FileId id;
    bool dir;
    const wchar_t* path;
  } cases[] = {
      {-1, false, L""},      {rows, false, L""},         {ids[3], false, L""},
      {ids[0], true, L"T:"}, {ids[1], true, L"T:\\docs"}, {ids[2], false, L"T:\\a.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine->IsDirectory(c.id), c.dir) << c.id;
    EXPECT_EQ(engine->GetFilePath(c.id), c.path) << c.id;
  }
  // Busy for this thread (a load or rebuild elsewhere): empty at once.
  engine->scanDriveLetter.store(L'T');
  EXPECT_EQ(engine->GetFilePath(ids[2]), L"");
  EXPECT_FALSE(engine->IsDirectory(ids[1]));
  engine->scanDriveLetter.store(0);
}

TEST_F(EngineAccessors, SqlErrorSetsLastError20) {
  engine->SetSqlError("语法错误");
  EXPECT_EQ(engine->SqlError(), "语法错误");
  EXPECT_EQ(engine->LastError(), kErrorSql);
  int32_t other = -1;
  std::thread([&] { other = engine->LastError(); }).join();
  EXPECT_EQ(other, 0) << "the last error is per thread";
}

TEST_F(EngineAccessors, LockTimeoutReport) {
  const Text text = rg_WenJianSouSuoLei::LockTimeoutText(engine->lock, 1, L"TAG-1");
  const Text prefix = L"读写锁超时\r\nTAG-1: ";
  ASSERT_EQ(text.substr(0, prefix.size()), prefix);
  rg_TolvarMoKuai_json::rg_HaXiBiao7 facts;
  ASSERT_EQ(facts.Parse(text.substr(prefix.size()), 0, nullptr), 1);
  EXPECT_EQ(facts.GetBool(L"是否读锁"), 1);
  EXPECT_EQ(facts.GetBool(L"当前线程是否有读权限"), 0);
  EXPECT_EQ(facts.GetBool(L"当前线程是否有写权限"), 0);
  EXPECT_EQ(facts.GetBool(L"当前线程是否持有升级锁"), 0);
  EXPECT_EQ(rg_WenJianSouSuoLei::LockTimeoutText(engine->lock, 1, nullptr), L"");
  EXPECT_EQ(engine->ReportLockTimeout(engine->lock, 0, 5, nullptr), 0);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty()) << "a null tag shows nothing";

  // A real reported time-out of a write request while another thread reads.
  std::atomic<int> phase{0};
  std::thread reader([&] {
    engine->lock.ReadLock();
    phase = 1;
    WaitUntil([&] { return phase.load() == 2; });
    engine->lock.ReadUnlock();
  });
  WaitUntil([&] { return phase.load() == 1; });
  EXPECT_EQ(engine->lock.WriteLock(30, L"SITE-2", zem::LockPriority::Normal, zem::LockReport::RaiseEvent), 0);
  phase = 2;
  reader.join();
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(L"读写锁超时\r\nSITE-2: ", 0), 0u) << boxes[0].text.substr(0, 40);
  EXPECT_NE(boxes[0].text.find(L"\"是否读锁\": false"), Text::npos) << boxes[0].text;
  EXPECT_FALSE(boxes[0].detached) << "a thread without a level or an engine body may wait for its box";
}

// A reported time-out on an arena worker, inside an engine thread body, or on
// a thread that holds a level of another lock shows its box without waiting
// for a person: a modal box would hold the worker's loop, the engine thread
// and every level the thread holds until someone clicks.
TEST_F(EngineAccessors, LockTimeoutBoxesOfWorkersAndEngineThreadsDoNotBlock) {
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei other;
  auto timeOut = [&](const wchar_t* site) {
    if (engine->lock.ReadLock(30, site, zem::LockPriority::Normal, zem::LockReport::RaiseEvent)) {
      ADD_FAILURE() << "the read request passed a held write level";
      engine->lock.ReadUnlock();
    }
  };
  ASSERT_TRUE(engine->lock.WriteLock());
  std::atomic<int32_t> kind{-1};
  std::atomic<bool> done{false};
  zem::EngineArena().enqueue([&] {
    kind = zem::TbbThreadKind();
    timeOut(L"WORKER");
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  EXPECT_EQ(kind.load(), zem::kTbbThreadWorker);
  std::thread([&] {
    EngineThreadScope body;
    timeOut(L"BODY");
  }).join();
  std::thread([&] {
    other.ReadLock();
    timeOut(L"HOLDER");
    other.ReadUnlock();
  }).join();
  engine->lock.WriteUnlock();
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  const wchar_t* sites[] = {L"WORKER", L"BODY", L"HOLDER"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes[i].text.rfind(Text(L"读写锁超时\r\n") + sites[i] + L": ", 0), 0u) << i;
    EXPECT_TRUE(boxes[i].detached) << boxes[i].text.substr(0, 30);
  }
}

// The engine arena is the process's: destroying one engine leaves it to the
// others (a loop of theirs may be running in it); the last one shuts it down.
TEST(EngineLife, TheLastEngineShutsTheArenaDown) {
  auto* first = new rg_WenJianSouSuoLei();
  auto* second = new rg_WenJianSouSuoLei();
  auto loop = [] {
    std::atomic<int32_t> ran{0};
    zem::EngineArena().execute([&] {
      tbb::parallel_for(0, 64, [&](int) { ran.fetch_add(1); });
    });
    return ran.load();
  };
  ASSERT_EQ(loop(), 64);
  ASSERT_EQ(zem::startup_internal::ArenaState(), 2);
  rg_WenJianSouSuoLei::Destroy(first);
  EXPECT_EQ(zem::startup_internal::ArenaState(), 2) << "the other engine's arena was shut down under it";
  EXPECT_EQ(loop(), 64);
  rg_WenJianSouSuoLei::Destroy(second);
  EXPECT_EQ(zem::startup_internal::ArenaState(), 0);
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

// The search thread and query submission.
class EngineHandOff : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    runner = InstallScriptRunner(*engine);
    ASSERT_TRUE(engine->StartSearchThread());
  }
  // Waits until the result has run its latest query.
  bool Settled(LoggingResult* r) {
    return WaitUntil([&] {
      return r->input.completedFingerprint.load() == r->input.fingerprint.load() && r->searching.load() == 0;
    });
  }
  ScriptRunner* runner = nullptr;
};

TEST_F(EngineHandOff, SearchTypesAreNormalisedAndEmptyTextShowsAll) {
  LoggingResult* r = NewResult();
  ASSERT_NE(r, nullptr);
  const struct {
    int32_t submitted, stored;
  } cases[] = {{-1, 0}, {-5, 0}, {-9, 0}, {3, 0}, {7, 0}, {-4, -4}, {-3, -3}, {-2, -2}, {0, 0}, {1, 1}, {2, 2}};
  for (const auto& c : cases) {
    EXPECT_GT(engine->SubmitQuery(r, L"q", c.submitted, nullptr, 0), 0);
    EXPECT_EQ(r->input.searchType.load(), c.stored) << c.submitted;
  }
  ASSERT_TRUE(Settled(r));
  for (int32_t type : {2, -4, 1, 0}) {
    const int32_t fp = engine->SubmitQuery(r, L"", type, nullptr, 0);
    ASSERT_TRUE(Settled(r));
    const auto runs = runner->Runs();
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.back().keyword, L"<all>") << "type " << type;
    EXPECT_EQ(runs.back().fingerprint, fp);
  }
}

TEST_F(EngineHandOff, NewerQueriesCancelTheRunningOneAndOnlyTheNewestRuns) {
  LoggingResult* r = NewResult();
  runner->holdKeyword = L"q0";
  const int32_t first = engine->SubmitQuery(r, L"q0", 0, nullptr, 0);
  ASSERT_TRUE(WaitUntil([&] { return runner->holding.load() == 1; }));
  int32_t last = 0;
  for (int i = 1; i <= 5; ++i) last = engine->SubmitQuery(r, L"q" + std::to_wstring(i), 0, nullptr, 0);
  EXPECT_EQ(last, first + 5);
  ASSERT_TRUE(Settled(r));
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingSearchCount.load() == 0; }));
  const auto runs = runner->Runs();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].keyword, L"q0");
  EXPECT_TRUE(runs[0].cancelled);
  EXPECT_EQ(runs[1].keyword, L"q5");
  EXPECT_EQ(runs[1].fingerprint, last);
  // Event 4 of the cancelled run reports it overtaken; the last one not.
  std::vector<RecordedResultEvent> completions;
  for (const auto& e : r->Events())
    if (e.type == 4) completions.push_back(e);
  ASSERT_EQ(completions.size(), 2u);
  EXPECT_EQ(completions[0].value, 1);
  EXPECT_EQ(completions[1].value, 0);
}

TEST_F(EngineHandOff, WaitingSubmissions) {
  LoggingResult* r = NewResult();
  // The main thread may not wait: refused before anything is stored.
  EXPECT_EQ(engine->SubmitQuery(r, L"q", 0, nullptr, 1), -1);
  EXPECT_EQ(r->input.fingerprint.load(), 0);
  EXPECT_EQ(r->input.GetKeyword(), L"");

  int32_t fp = 0, completedAtReturn = -1;
  std::thread([&] {
    fp = engine->SubmitQuery(r, L"a", 0, nullptr, 1);
    completedAtReturn = r->input.completedFingerprint.load();
  }).join();
  EXPECT_EQ(fp, 1);
  EXPECT_EQ(completedAtReturn, 1) << "returns after completion";

  // Event 3 answering 1 ends the wait at once; the run goes on.
  runner->holdKeyword = L"held";
  static std::atomic<int32_t> polls{0};
  r->pollEvent.Set(reinterpret_cast<void*>(+[](void*, void*, void*, int32_t, int64_t) -> int32_t {
                     polls.fetch_add(1);
                     return 1;
                   }),
                   nullptr);
  std::thread([&] { fp = engine->SubmitQuery(r, L"held", 0, nullptr, 1); }).join();
  EXPECT_EQ(fp, 2);
  EXPECT_GE(polls.load(), 1);
  EXPECT_NE(r->input.completedFingerprint.load(), 2);
  runner->release = true;
  ASSERT_TRUE(Settled(r));
}

// A waiting submission that no pass can serve returns its fingerprint at
// once: made on the search thread itself (from result event 4), or after
// Shutdown stopped the search thread. Event 3 ends a wait that hangs after 3 s.
TEST_F(EngineHandOff, WaitingSubmissionsNoPassCanServeReturnAtOnce) {
  struct Deadline {
    std::chrono::steady_clock::time_point end;
  };
  auto armPoll = [](LoggingResult* r, Deadline* d) {
    d->end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    r->pollEvent.Set(reinterpret_cast<void*>(+[](void* user, void*, void*, int32_t, int64_t) -> int32_t {
                       return std::chrono::steady_clock::now() > static_cast<Deadline*>(user)->end ? 1 : 0;
                     }),
                     d);
  };
  using Ms = std::chrono::milliseconds;
  auto since = [](std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t).count();
  };

  // On the search thread, from event 4 of the first run.
  LoggingResult* r = NewResult();
  Deadline deadline;
  armPoll(r, &deadline);
  std::atomic<int32_t> fromHook{0};
  std::atomic<int64_t> hookMs{-1};
  r->onEvent = [&](LoggingResult& self, const RecordedResultEvent& e) {
    if (e.type != 4 || e.fingerprint != 1) return;
    const auto start = std::chrono::steady_clock::now();
    fromHook = engine->SubmitQuery(&self, L"y", 0, nullptr, 1);
    hookMs = since(start);
  };
  ASSERT_EQ(engine->SubmitQuery(r, L"x", 0, nullptr, 0), 1);
  ASSERT_TRUE(WaitUntil([&] { return hookMs.load() >= 0; }));
  EXPECT_EQ(fromHook.load(), 2);
  EXPECT_LT(hookMs.load(), 1000) << "the search thread waited for its own pass";
  ASSERT_TRUE(Settled(r));
  EXPECT_EQ(runner->Keywords(), (std::vector<Text>{L"x", L"y"})) << "the next pass runs it";
  r->onEvent = nullptr;

  // After Shutdown no pass comes.
  engine->Shutdown();
  armPoll(r, &deadline);
  int32_t afterShutdown = 0;
  int64_t afterShutdownMs = -1;
  std::thread([&] {
    const auto start = std::chrono::steady_clock::now();
    afterShutdown = engine->SubmitQuery(r, L"z", 0, nullptr, 1);
    afterShutdownMs = since(start);
  }).join();
  EXPECT_EQ(afterShutdown, 3);
  EXPECT_LT(afterShutdownMs, 1000) << "the waiter kept its read level after Shutdown";
}

TEST_F(EngineHandOff, ResultsAreServedInCreationOrder) {
  LoggingResult* a = NewResult();
  LoggingResult* b = NewResult();
  LoggingResult* c = NewResult();
  ASSERT_TRUE(a && b && c);
  // Hold the pass until all three have queries, so one pass serves them.
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  for (LoggingResult* r : {c, a, b}) engine->SubmitQuery(r, L"x", 0, nullptr, 0);
  engine->lock.WriteUnlock();
  ASSERT_TRUE(Settled(a) && Settled(b) && Settled(c));
  auto order = [&] {
    std::vector<EngineResult*> served;
    for (const auto& run : runner->Runs()) served.push_back(run.result);
    return served;
  };
  EXPECT_EQ(order(), (std::vector<EngineResult*>{a, b, c}));
  ASSERT_EQ(engine->DestroyResult(b, 0), 1);
  ASSERT_TRUE(WaitUntil([&] { return !engine->IsResultRegistered(b); }));
  EXPECT_EQ(engine->RegisteredResults(), (std::vector<EngineResult*>{a, c}));
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  for (LoggingResult* r : {c, a}) engine->SubmitQuery(r, L"y", 0, nullptr, 0);
  engine->lock.WriteUnlock();
  ASSERT_TRUE(Settled(a) && Settled(c));
  const auto served = order();
  ASSERT_EQ(served.size(), 5u);
  EXPECT_EQ(served[3], a);
  EXPECT_EQ(served[4], c);
}

TEST_F(EngineHandOff, PassRunsOnTheSearchThreadInState5) {
  LoggingResult* r = NewResult();
  engine->SubmitQuery(r, L"x", 0, nullptr, 0);
  ASSERT_TRUE(Settled(r));
  ASSERT_TRUE(WaitUntil([&] { return engine->state.load() == kStateIdle; }));
  const auto runs = runner->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].state, kStateSearching);
  EXPECT_TRUE(runs[0].searchThread);
  EXPECT_FALSE(engine->IsSearchThread()) << "main thread";
  bool other = true;
  std::thread([&] { other = engine->IsSearchThread(); }).join();
  EXPECT_FALSE(other);
  // Pool workers inside the engine arena count as search threads.
  const int32_t self = zem::CurrentThreadId();
  std::atomic<int32_t> workersSeen{0}, workersTrue{0};
  zem::EngineArena().execute([&] {
    tbb::parallel_for(0, 2000, [&](int) {
      if (zem::CurrentThreadId() == self) return;
      workersSeen.fetch_add(1);
      if (engine->IsSearchThread()) workersTrue.fetch_add(1);
      std::this_thread::yield();
    });
  });
  EXPECT_EQ(workersTrue.load(), workersSeen.load());
}

// Without a search executor there is nothing to hand a query to: the
// search thread does not start, and a waiting submission returns at once.
TEST(EngineWithoutExecutor, StartsNoSearchThreadAndWaitsForNoPass) {
  auto* engine = new rg_WenJianSouSuoLei();
  engine->SetResultFactory([] { return new LoggingResult(); });
  EXPECT_FALSE(engine->StartSearchThread());
  EXPECT_FALSE(engine->searchThread.IsRunning());
  EngineResult* r = engine->CreateResult();
  ASSERT_NE(r, nullptr);
  int32_t fp = 0;
  std::thread other([&] { fp = engine->SubmitQuery(r, L"abc", 0, nullptr, 1); });  // waits off the main thread
  other.join();
  EXPECT_GT(fp, 0);
  EXPECT_EQ(fp, r->input.fingerprint.load());
  EXPECT_NE(r->input.completedFingerprint.load(), fp) << "no pass ran it";
  rg_WenJianSouSuoLei::Destroy(engine);
}

// A submission on a large table holds the arena's workers in the arena
// (parked) until the run starts parallel work; the time limit is made long
// here, so only a release ends the standby.
using EngineStandby = EngineFixture;

TEST_F(EngineStandby, WorkersHeldFromTheSubmissionUntilARunOrShutdownReleasesThem) {
  const int32_t workers = int32_t(zem::EngineArena().max_concurrency()) - 1;
  if (workers <= 0) GTEST_SKIP() << "one processor: no workers to hold";
  engine->standbyLimitMs = 600000;
  const std::shared_ptr<const WorkerStandby> standby = engine->Standby();
  auto held = [&] { return standby->waiting.load(); };
  LoggingResult* r = NewResult();
  AddDrive(L'T', {"a.txt"});
  // A small table is scanned by the search thread alone: nothing held.
  ASSERT_GT(engine->SubmitQuery(r, L"a", 0, nullptr, 0), 0);
  EXPECT_EQ(held(), 0);
  std::vector<std::string> files;
  for (int32_t i = 0; i < kWorkerStandbyMinRows; ++i) files.push_back("f" + std::to_string(i % 97) + ".txt");
  AddDrive(L'U', files);
  ASSERT_GT(engine->SubmitQuery(r, L"a", 0, nullptr, 0), 0);
  EXPECT_EQ(held(), workers);
  // While held, the calling thread's parallel loop still completes.
  std::atomic<int32_t> ran{0};
  zem::EngineArena().execute([&] { tbb::parallel_for(0, 256, [&](int) { ran.fetch_add(1); }); });
  EXPECT_EQ(ran.load(), 256);
  // A second submission while held adds no second set.
  ASSERT_GT(engine->SubmitQuery(r, L"b", 0, nullptr, 0), 0);
  EXPECT_EQ(held(), workers);
  engine->ReleaseSearchWorkers();
  EXPECT_TRUE(WaitUntil([&] { return held() == 0; }));

  // The search pass releases them after its run.
  ScriptRunner* runner = InstallScriptRunner(*engine);
  runner->holdKeyword = L"hold";
  ASSERT_TRUE(engine->StartSearchThread());
  const int32_t fp = engine->SubmitQuery(r, L"c", 0, nullptr, 0);
  EXPECT_TRUE(WaitUntil([&] { return r->input.completedFingerprint.load() == fp && held() == 0; }));
  // While a search runs, a submission to another result holds nothing.
  ASSERT_GT(engine->SubmitQuery(r, L"hold", 0, nullptr, 0), 0);
  ASSERT_TRUE(WaitUntil([&] { return runner->holding.load() == 1; }));
  engine->ReleaseSearchWorkers();  // as the executor does before its parallel work
  ASSERT_TRUE(WaitUntil([&] { return held() == 0; }));
  LoggingResult* other = NewResult();
  ASSERT_GT(engine->SubmitQuery(other, L"d", 0, nullptr, 0), 0);
  EXPECT_EQ(held(), 0);
  runner->release.store(true);
  ASSERT_TRUE(WaitUntil([&] { return runner->holding.load() == 0; }));

  // Workers held when the engine goes are released by its shutdown, and the
  // tasks outlive the engine safely.
  ASSERT_TRUE(WaitUntil([&] { return engine->currentSearchResult.load() == 0 && held() == 0; }));
  engine->searchThread.RequestStop();
  ASSERT_TRUE(WaitUntil([&] { return !engine->searchThread.IsRunning(); }));
  ASSERT_GT(engine->SubmitQuery(other, L"e", 0, nullptr, 0), 0);
  EXPECT_EQ(held(), workers);
  rg_WenJianSouSuoLei::Destroy(engine);
  engine = new rg_WenJianSouSuoLei();  // for TearDown
  EXPECT_TRUE(WaitUntil([&] { return held() == 0; }));
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing

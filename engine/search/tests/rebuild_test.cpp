// Index load and rebuild driver over the recording tracker and the scripted
// drive indexer (no real drive is read).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "engine/api/api_frame.h"
#include "engine/changes/sync_updater.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/orders/sort_fields.h"
#include "engine/database/changes/changes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/foundation/win32.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"
#include "zemlok.h"

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

using zem::Text;

class Rebuild : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    auto t = std::make_unique<FakeChangeTracker>();
    auto d = std::make_unique<ScriptedDriveIndexer>();
    tracker = t.get();
    drives = d.get();
    engine->SetChangeTracker(std::move(t));
    engine->SetDriveIndexer(std::move(d));
    recorder.Install(*engine);
  }
  // Queues the entries and runs a synchronous rebuild.
  bool RunRebuild(const std::vector<Text>& queue, int32_t full) {
    for (const Text& e : queue) engine->PushScanPath(e);
    Text error;
    return engine->RequestRebuild(&error, full, 0) == 1;
  }
  // The drive entries: letter -> journal id and position.
  std::map<std::string, std::pair<int64_t, int64_t>> DriveEntries() {
    std::map<std::string, std::pair<int64_t, int64_t>> out;
    for (const Text& d : rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database))
      out[zem::Utf16ToUtf8(d)] = {rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(engine->database, d),
                                  rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine->database, d)};
    return out;
  }
  std::set<std::string> Paths() {
    std::set<std::string> out;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id)) out.insert(zem::Utf16ToUtf8(engine->GetFilePath(id)));
    return out;
  }
  int32_t LiveRows() {
    int32_t n = 0;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id) n += engine->database.IsIdValid(id);
    return n;
  }
  // Every live row exactly once in the default order.
  void ExpectDefaultOrderComplete() {
    std::multiset<int32_t> inOrder;
    auto& order = engine->database.defaultOrderIds;
    for (int32_t i = 0; i < order.count(); ++i)
      if (order[i] >= 0) inOrder.insert(order[i]);
    std::multiset<int32_t> live;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id)) live.insert(id);
    EXPECT_EQ(inOrder, live);
  }
  // Each name's reference count is the number of live rows that name it
  // (by their name or their alias).
  void ExpectNameCountsExact() {
    auto& db = engine->database;
    std::map<int32_t, uint32_t> counted;
    for (zem::FileId id = 0; id < db.RowCount(); ++id) {
      if (!db.IsIdValid(id)) continue;
      ++counted[db.GetNameIndex(id)];
      if (db.GetAliasNameIndex(id) >= 0) ++counted[db.GetAliasNameIndex(id)];
    }
    auto& store = db.NameStore();
    for (int32_t i = 0; i < store.count(); ++i) {
      const auto* entry = store.Entry(i);
      EXPECT_EQ(entry ? rg_Zemlok_WenJianMing::EntryRefCount(entry) : 0, counted[i]) << "name " << i;
    }
  }
  FakeChangeTracker* tracker = nullptr;
  ScriptedDriveIndexer* drives = nullptr;
};

TEST_F(Rebuild, OnlyDriveEntriesAreScannedInQueueOrder) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt", "docs\\"}};
  drives->drives[L'Y'] = {2, L"FAT", {"b.pdf"}};
  ASSERT_TRUE(RunRebuild({L"C:\\Windows", L"t:", L"y:\\", L"not a drive"}, 1));
  EXPECT_EQ(drives->Calls(), (std::vector<std::string>{"enum T", "walk Y"}));
  EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\a.txt", "T:\\docs", "Y:", "Y:\\b.pdf"}));
  std::vector<int32_t> expected = {15, 3, 3, 5, 2, 14};
  // Event 15 only when tracking ran; the fake starts stopped.
  expected.erase(expected.begin());
  EXPECT_EQ(recorder.Types(), expected);
  const auto events = recorder.Events();
  EXPECT_EQ(events[0].text, "T");
  EXPECT_EQ(events[1].text, "Y");
  for (const auto& e : events) {
    const bool underLock = e.type == 3 || e.type == 5 || e.type == 2;
    EXPECT_EQ(e.writeDepth > 0, underLock) << e.type;
  }
  EXPECT_EQ(events[3].a, engine->database.RowCount());
  // Watched drives get meta entries with the tracker's journal position; the removable one none.
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database), (zem::TextArray{L"T:"}));
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine->database, L"T:"), 5000 + L'T');
  EXPECT_EQ(tracker->Calls(), (std::vector<std::string>{"stop", "add T 0 0", "start"}));
  EXPECT_EQ(engine->state.load(), kStateIdle);
  EXPECT_EQ(engine->scanDriveLetter.load(), 0);
  EXPECT_EQ(tracker->Paused(), 0);
  ExpectDefaultOrderComplete();
}

// Exit asked for while the rebuild's last phase runs (event 5): tracking is
// not started again behind the shutdown's back, so the shutdown ends.
TEST_F(Rebuild, ShutdownDuringTheLastPhaseEnds) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  std::thread stopper;
  std::atomic<bool> shutDown{false};
  recorder.hook = [&](const RecordedEngineEvent& e) {
    if (e.type != 5) return 0;
    stopper = std::thread([&] {
      engine->Shutdown();
      shutDown = true;
    });
    WaitUntil([&] { return engine->exitRequested.load() == 1 && !tracker->IsRunning(); }, 2000);
    return 0;
  };
  RunRebuild({L"T:"}, 1);
  const bool ended = WaitUntil([&] { return shutDown.load(); }, 2000);
  EXPECT_TRUE(ended) << "the shutdown waits for a tracker the rebuild started";
  if (!ended) tracker->running = false;
  stopper.join();
  EXPECT_FALSE(tracker->IsRunning());
  EXPECT_EQ(recorder.Types().back(), 2) << "no event 14 once exit is asked for";
}

// The driver's own steps in the scan timing table (the walkers time theirs).
TEST_F(Rebuild, TheDriverTimesItsSteps) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  drives->drives[L'Y'] = {2, L"FAT", {"b.pdf"}};
  AddDrive(L'Q', {"q.txt"});
  NewResult();
  zem::ResetTimingCounters(engine->database.scanTimingTable);
  ASSERT_TRUE(RunRebuild({L"T:", L"Y:"}, 0));
  auto calls = [&](const wchar_t* name) {
    for (const auto& node : engine->database.scanTimingTable.nodes)
      if (Text(node.name) == name) return node.calls;
    return int64_t(-1);
  };
  for (const wchar_t* name : {L"USN监听添加", L"枚举_NTFS", L"枚举收尾", L"文件名映射排序", L"文件编号排序",
                              L"排除目录重删", L"默认查询顺序", L"结果顺序重建"})
    EXPECT_EQ(calls(name), 1) << zem::Utf16ToUtf8(name);

  engine->database.scanTiming = 0;
  zem::ResetTimingCounters(engine->database.scanTimingTable);
  ASSERT_TRUE(RunRebuild({L"T:"}, 0));
  EXPECT_EQ(calls(L"枚举收尾"), 0) << "timing switched off";
}

TEST_F(Rebuild, CdRomOnlyPartialLeavesTableUnchanged) {
  AddDrive(L'Q', {"keep.txt"});
  drives->drives[L'D'] = {5, L"CDFS", {"x"}};
  const int32_t before = LiveRows();
  ASSERT_TRUE(RunRebuild({L"D:"}, 0));
  EXPECT_EQ(recorder.Types(), (std::vector<int32_t>{5, 2, 14}));
  EXPECT_EQ(LiveRows(), before);
  EXPECT_TRUE(drives->Calls().empty());
}

TEST_F(Rebuild, NothingToScanFailsWithoutTakingTheLock) {
  std::atomic<int> phase{0};
  std::thread holder([&] {
    engine->lock.WriteLock();
    phase = 1;
    WaitUntil([&] { return phase.load() == 2; });
    engine->lock.WriteUnlock();
  });
  WaitUntil([&] { return phase.load() == 1; });
  EXPECT_FALSE(engine->ScanDrives(0));
  phase = 2;
  holder.join();
  EXPECT_EQ(engine->LastError(), kErrorScanFailed);
  EXPECT_EQ(recorder.Types(), (std::vector<int32_t>{7}));
}

TEST_F(Rebuild, StopDuringADrive) {
  for (int32_t full : {1, 0}) {
    recorder.Clear();
    engine->ClearScanPaths();
    drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
    drives->drives[L'T'].stopDuring = true;
    drives->drives[L'U'] = {3, L"NTFS", {"u.txt"}};
    EXPECT_FALSE(RunRebuild({L"T:", L"U:"}, full));
    const auto events = recorder.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, 6);
    EXPECT_EQ(events.back().a, 0);
    EXPECT_EQ(events.back().writeDepth, 0);
    EXPECT_EQ(engine->ScanPathCount(), 1) << "later drives stay queued";
    if (full) EXPECT_EQ(LiveRows(), 0) << "a full rebuild leaves an empty table";
    else {
      EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\a.txt"})) << "a partial one keeps the finished drive";
      ExpectDefaultOrderComplete();
    }
    EXPECT_EQ(engine->stopScanRequested.load(), 0);
    EXPECT_EQ(engine->state.load(), kStateIdle);
  }
}

TEST_F(Rebuild, StopBeforeTheFirstDriveEmptiesTheQueue) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  engine->stopScanRequested.store(1);
  EXPECT_FALSE(RunRebuild({L"T:", L"U:"}, 0));
  EXPECT_EQ(engine->ScanPathCount(), 0);
  EXPECT_TRUE(drives->Calls().empty());
  EXPECT_EQ(recorder.Types(), (std::vector<int32_t>{6}));
  EXPECT_EQ(recorder.Events()[0].a, 0);
}

TEST_F(Rebuild, Event4AnsweredOneStopsTheDrive) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt", "b.txt"}};
  drives->drives[L'T'].progressReports = 3;
  recorder.hook = [](const RecordedEngineEvent& e) { return e.type == 4 ? 1 : 0; };
  EXPECT_FALSE(RunRebuild({L"T:"}, 0));
  EXPECT_EQ(recorder.Count(4), 1);
  EXPECT_EQ(recorder.Events().back().type, 6);
  EXPECT_EQ(recorder.Events().back().a, 0);
  EXPECT_EQ(LiveRows(), 0) << "the stopped drive's rows were removed";
}

TEST_F(Rebuild, UnwatchedDriveIsIndexedWithoutMetaEntry) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  drives->drives[L'V'] = {3, L"FAT32", {"v.txt"}};  // not NTFS: walked
  tracker->answers[L'T'] = kWatchFailed;
  tracker->answers[L'V'] = kWatchOpenFailed;
  ASSERT_TRUE(RunRebuild({L"T:", L"V:"}, 1));
  EXPECT_EQ(drives->Calls(), (std::vector<std::string>{"enum T", "walk V"}));
  EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\a.txt", "V:", "V:\\v.txt"}));
  EXPECT_TRUE(rg_Zemlok_ShuJuKu::GetDriveLetters(engine->database).empty());
}

// A network share reports the server's file system; its volume cannot be
// read raw, so it is walked (and watched through the directory watcher).
TEST_F(Rebuild, NetworkDrivesAreWalkedWhateverFileSystemTheyReport) {
  drives->drives[L'N'] = {4, L"NTFS", {"share.txt"}};
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  ASSERT_TRUE(RunRebuild({L"N:", L"T:"}, 1));
  EXPECT_EQ(drives->Calls(), (std::vector<std::string>{"walk N", "enum T"}));
  EXPECT_EQ(Paths(), (std::set<std::string>{"N:", "N:\\share.txt", "T:", "T:\\a.txt"}));
}

// A drive whose walk fails (a share whose server does not answer, a disk
// failing) loses its watch and the rows the walk took, but keeps an entry
// with journal 0: the next start that finds it walks it. A removable drive,
// built with no entry, gets none.
TEST_F(Rebuild, FailedDriveLosesItsWatchAndKeepsAnEntryToBeWalkedAgain) {
  using Entries = std::map<std::string, std::pair<int64_t, int64_t>>;
  const struct {
    const char* name;
    uint32_t type;
    int32_t full;
    bool builtBefore;  // else no rows yet (a build after a failed load)
    bool entryAfter;
  } cases[] = {{"fixed, a full rebuild", 3, 1, true, true},
               {"fixed, rebuilt in place", 3, 0, true, true},
               {"network, no rows yet", 4, 0, false, true},
               {"removable, no rows yet", 2, 0, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    recorder.Clear();
    SetUp();
    drives->drives[L'T'] = {c.type, L"NTFS", {"a.txt"}};
    drives->drives[L'U'] = {3, L"NTFS", {"u.txt"}};
    if (c.builtBefore) ASSERT_TRUE(RunRebuild({L"T:", L"U:"}, 1));
    drives->drives[L'T'].fail = true;
    const size_t mark = tracker->Calls().size();
    ASSERT_TRUE(RunRebuild({L"T:", L"U:"}, c.full));
    Entries expected{{"U:", {1000 + 'U', 5000 + 'U'}}};
    if (c.entryAfter) expected["T:"] = {0, 0};
    EXPECT_EQ(DriveEntries(), expected);
    const auto calls = tracker->Calls();
    EXPECT_EQ(std::find(calls.begin() + std::min(mark, calls.size()), calls.end(), "remove T") != calls.end(),
              c.type != 2)
        << "its watch removed";
    EXPECT_EQ(Paths(), (std::set<std::string>{"U:", "U:\\u.txt"}));
    ExpectDefaultOrderComplete();
  }
}

TEST_F(Rebuild, RequestRefusals) {
  Text error;
  ASSERT_EQ(engine->lock.ReadLock(), 1);
  EXPECT_EQ(engine->RequestRebuild(&error, 0, 0), 0);
  EXPECT_EQ(error, L"当前线程持有读锁,不能同步重建数据库,这会导致死锁!");
  EXPECT_EQ(engine->LastError(), kErrorRebuildRunning);
  engine->lock.ReadUnlock();

  // A rebuild held in its event 3 callback is running on its thread.
  std::atomic<int> phase{0};
  recorder.hook = [&](const RecordedEngineEvent& e) {
    if (e.type == 3) {
      phase = 1;
      WaitUntil([&] { return phase.load() == 2; });
    }
    return 0;
  };
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  engine->PushScanPath(L"T:");
  ASSERT_EQ(engine->RequestRebuild(&error, 1, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return phase.load() == 1; }));
  EXPECT_EQ(engine->RequestRebuild(&error, 1, 1), 0);
  EXPECT_EQ(error, L"正在重建数据库,无需重复操作!");
  EXPECT_EQ(engine->LastError(), kErrorRebuildRunning);
  phase = 2;
  ASSERT_TRUE(WaitUntil([&] { return !engine->rebuildThread.IsRunning(); }));
}

// A rebuild thread that cannot be created takes back only the paths its
// request queued (replacing the queue or not): one pushed meanwhile stays,
// so the next request does not fall back to every drive.
TEST_F(Rebuild, AFailedThreadStartTakesBackOnlyItsOwnPaths) {
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replacing the queue" : "added to it");
    engine->ClearScanPaths();
    engine->PushScanPath(L"A:");
    engine->SetRebuildThreadStarter([this](const std::function<bool()>&) {
      engine->PushScanPath(L"M:");
      return false;
    });
    Text error;
    EXPECT_EQ(engine->RequestRebuildOf({L"X:", L"Z:"}, replace, &error, 0, 1), 0);
    engine->SetRebuildThreadStarter(nullptr);
    EXPECT_EQ(engine->LastError(), kErrorThreadStart);
    std::vector<Text> queued;
    for (Text path; engine->PopScanPath(path);) queued.push_back(path);
    EXPECT_EQ(queued, (std::vector<Text>{L"A:", L"M:"}));
    EXPECT_EQ(tracker->Paused(), 0);
  }
}

// An exit begun while a request is starting its thread: the exit waits for
// that request, so it stops the rescan it let start and ends after it; a
// request once the exit began is refused.
TEST_F(Rebuild, AnExitDuringARebuildRequestIsSeen) {
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  std::thread exiting;
  std::atomic<bool> exited{false}, exitedBeforeStart{false};
  engine->SetRebuildThreadStarter([&](const std::function<bool()>& start) {
    exiting = std::thread([&] {
      engine->Shutdown();
      exited = true;
    });
    WaitUntil([&] { return engine->exitRequested.load() == 1; });
    // Waits for this request (its mutex): not ended meanwhile.
    exitedBeforeStart = WaitUntil([&] { return exited.load(); }, 200);
    return start();
  });
  engine->PushScanPath(L"T:");
  Text error;
  EXPECT_EQ(engine->RequestRebuild(&error, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return exited.load(); }, 5000));
  exiting.join();
  engine->SetRebuildThreadStarter(nullptr);
  EXPECT_FALSE(exitedBeforeStart.load()) << "the exit ended before the rescan it let start";
  EXPECT_TRUE(engine->rebuildThread.Wait(0));
  EXPECT_EQ(engine->RequestRebuild(&error, 0, 1), 0);
  EXPECT_EQ(engine->LastError(), kErrorExiting);
  EXPECT_TRUE(engine->rebuildThread.Wait(0)) << "no rescan after the exit";
}

TEST_F(Rebuild, CallsFromOtherThreadsRefuseWhileCallbacksOfTheRebuildAreServed) {
  ScriptRunner* runner = InstallScriptRunner(*engine);
  ASSERT_TRUE(engine->StartSearchThread());
  const auto ids = AddDrive(L'Q', {"q.txt"});
  LoggingResult* existing = NewResult();
  std::atomic<int> phase{0};
  EngineResult* createdInCallback = nullptr;
  int32_t submittedInCallback = 0;
  recorder.hook = [&](const RecordedEngineEvent& e) {
    if (e.type == 3) {
      createdInCallback = engine->CreateResult();
      submittedInCallback = engine->SubmitQuery(existing, L"x", 0, nullptr, 1);
      phase = 1;
      WaitUntil([&] { return phase.load() == 2; });
    }
    return 0;
  };
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
  engine->PushScanPath(L"T:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return phase.load() == 1; }));
  EXPECT_EQ(engine->CreateResult(), nullptr);
  EXPECT_EQ(engine->LastError(), kErrorScanning);
  engine->SetLastError(0);
  EXPECT_EQ(engine->SubmitQuery(existing, L"y", 0, nullptr, 0), -1);
  EXPECT_EQ(engine->LastError(), kErrorScanning);
  EXPECT_EQ(engine->GetFilePath(ids[1]), L"");
  phase = 2;
  ASSERT_TRUE(WaitUntil([&] { return !engine->rebuildThread.IsRunning(); }));
  EXPECT_NE(createdInCallback, nullptr) << "the rebuild thread holds the write lock: not busy for it";
  EXPECT_GT(submittedInCallback, 0) << "a waiting submission under the write lock returns at once";
  EXPECT_EQ(engine->GetFilePath(ids[1]), L"Q:\\q.txt") << "a partial rebuild keeps other drives";
  ASSERT_TRUE(WaitUntil([&] { return existing->input.completedFingerprint.load() == submittedInCallback; }));
  bool ran = false;
  for (const auto& run : runner->Runs()) ran |= run.keyword == L"x" && run.fingerprint == submittedInCallback;
  EXPECT_TRUE(ran) << "the submission from event 3 runs after the rebuild";
}

// A query stored but not run when the refill comes keeps its turn: the
// search thread runs it after the rebuild, and the refill does not report it
// done with every file as its answer.
TEST_F(Rebuild, AQueryNotRunYetRunsAfterTheRebuild) {
  const struct {
    const char* name;
    bool fromEvent3;  // submitted from the rebuild's event 3; else before a synchronous rebuild
  } cases[] = {{"from event 3", true}, {"stored before, search thread not started", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    rg_WenJianSouSuoLei::Destroy(engine);
    recorder.hook = nullptr;
    recorder.Clear();
    SetUp();
    ScriptRunner* runner = InstallScriptRunner(*engine);
    AddDrive(L'Q', {"q.txt"});
    LoggingResult* r = NewResult();
    std::atomic<int32_t> submitted{0};
    drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
    if (c.fromEvent3) {
      ASSERT_TRUE(engine->StartSearchThread());
      recorder.hook = [&](const RecordedEngineEvent& e) {
        if (e.type == 3) submitted = engine->SubmitQuery(r, L"x", 0, nullptr, 0);
        return 0;
      };
      engine->PushScanPath(L"T:");
      ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
      ASSERT_TRUE(WaitUntil([&] { return recorder.Count(14) == 1 && !engine->rebuildThread.IsRunning(); }));
    } else {
      submitted = engine->SubmitQuery(r, L"x", 0, nullptr, 0);
      ASSERT_TRUE(RunRebuild({L"T:"}, 0));
      EXPECT_NE(r->input.completedFingerprint.load(), submitted.load()) << "not marked done by the refill";
      ASSERT_TRUE(engine->StartSearchThread());
    }
    ASSERT_GT(submitted.load(), 0);
    ASSERT_TRUE(WaitUntil([&] { return r->input.completedFingerprint.load() == submitted.load(); }));
    bool ran = false;
    for (const auto& run : runner->Runs()) ran |= run.result == r && run.keyword == L"x" && run.fingerprint == submitted;
    EXPECT_TRUE(ran) << "the query ran with its own keyword and fingerprint";
    int32_t completions = 0;
    for (const auto& e : r->Events()) completions += e.type == 4 && e.fingerprint == submitted;
    EXPECT_EQ(completions, 1) << "one event 4 for the fingerprint: the run's";
  }
}

// The table has a rating field, so a new result's own order is the default
// order and the refill reaches the default-order mode checked here.
TEST_F(Rebuild, ResultsAreRefilledUnderTheRegistryLock) {
  engine->lock.WriteLock();
  engine->database.AddField(L"文件评分", L"");
  engine->database.ResetFieldTable();
  engine->lock.WriteUnlock();
  AddDrive(L'Q', {"q.txt", "q.pdf"});
  auto NewResult = [&] { return static_cast<LoggingResult*>(engine->CreateResult()); };
  LoggingResult* all = NewResult();
  LoggingResult* pdfs = NewResult();
  uint8_t bits[32] = {};
  bits[79 / 8] |= uint8_t(1 << (79 % 8));
  pdfs->selectedTypes.SetValues(bits);
  LoggingResult* skipped = NewResult();
  skipped->beforeSearchAnswer = 1;
  std::atomic<int32_t> registeredInHandler{0};
  all->onEvent = [&](LoggingResult& r, const RecordedResultEvent& e) {
    if ((e.type == 1 || e.type == 4) && engine->IsResultRegistered(&r)) registeredInHandler.fetch_add(1);
  };
  drives->drives[L'T'] = {3, L"NTFS", {"a.txt", "b.pdf", "c.pdf"}};
  ASSERT_TRUE(RunRebuild({L"T:"}, 0));
  EXPECT_EQ(registeredInHandler.load(), 2);
  EXPECT_EQ(all->EventTypes(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(int32_t(all->Ids().size()), LiveRows()) << "all files, in default order";
  EXPECT_TRUE(all->InDefaultOrderMode());
  EXPECT_EQ(pdfs->Ids().size(), 3u) << "only its selected type";
  for (int32_t id : pdfs->Ids()) EXPECT_EQ(engine->database.GetFileType(id), 79);
  EXPECT_TRUE(skipped->Ids().empty()) << "event 1 answered 1: published empty";
  EXPECT_EQ(skipped->EventTypes(), (std::vector<int32_t>{1, 4}));
  for (LoggingResult* r : {all, pdfs, skipped}) {
    EXPECT_EQ(r->rebinds(), 1);
    EXPECT_EQ(r->input.completedFingerprint.load(), r->input.fingerprint.load());
  }
}

TEST_F(Rebuild, PartialRebuildKeepsNameCountsExact) {
  drives->drives[L'T'] = {3, L"NTFS", {"only-t-1.txt", "only-t-2.txt", "shared.txt"}};
  drives->drives[L'U'] = {3, L"NTFS", {"shared.txt", "u.txt"}};
  ASSERT_TRUE(RunRebuild({L"T:", L"U:"}, 1));
  drives->drives[L'T'].files = {"new-t.txt", "only-t-1.txt", "shared.txt", "new-t-2.txt"};
  ASSERT_TRUE(RunRebuild({L"T:"}, 0));
  drives->drives[L'T'].files = {"third.txt"};
  ASSERT_TRUE(RunRebuild({L"T:"}, 0));
  ExpectNameCountsExact();
  EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\third.txt", "U:", "U:\\shared.txt", "U:\\u.txt"}));
  ExpectDefaultOrderComplete();
}

// Shutdown right after a thread start: the search thread of StartSearchThread
// and an asynchronous rebuild have left their objects when it returns, also
// when their bodies had not started yet.
TEST(EngineShutdown, ThreadsJustLaunchedHaveEndedWhenShutdownReturns) {
  int32_t missed = 0;
  // Another engine keeps the engine arena up between the rounds.
  auto* keeper = new rg_WenJianSouSuoLei();
  for (int i = 0; i < 40; ++i) {
    auto* engine = new rg_WenJianSouSuoLei();
    auto drives = std::make_unique<ScriptedDriveIndexer>();
    drives->drives[L'T'] = {3, L"NTFS", {"a.txt"}};
    engine->SetChangeTracker(std::make_unique<FakeChangeTracker>());
    engine->SetDriveIndexer(std::move(drives));
    InstallSearchExecutor(*engine);
    ASSERT_TRUE(engine->StartSearchThread());
    engine->PushScanPath(L"T:");
    ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    engine->Shutdown();
    const bool ended = engine->searchThread.Wait(0) && engine->rebuildThread.Wait(0);
    missed += ended ? 0 : 1;
    // Never free the engine under a thread, whatever Shutdown did.
    engine->searchThread.Wait(-1);
    engine->rebuildThread.Wait(-1);
    rg_WenJianSouSuoLei::Destroy(engine);
  }
  rg_WenJianSouSuoLei::Destroy(keeper);
  EXPECT_EQ(missed, 0) << "Shutdown returned while a thread it should have waited for still ran";
}

// ---- Load ----

Text TempIndexPath(const wchar_t* name) {
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  return Text(dir) + name;
}

TEST_F(Rebuild, LoadOfAMissingFile) {
  const int32_t rc = engine->LoadDatabase(TempIndexPath(L"tolvar-engine-missing.db"));
  EXPECT_EQ(rc, -3);
  EXPECT_EQ(engine->LastError(), kErrorLoadFailed);
  EXPECT_EQ(recorder.Types(), (std::vector<int32_t>{1}));
  EXPECT_EQ(recorder.Events()[0].writeDepth, 1);
  EXPECT_EQ(engine->state.load(), kStateIdle);
  EXPECT_EQ(engine->scanDriveLetter.load(), 0);
}

TEST_F(Rebuild, LoadOfADamagedFileLeavesAnEmptyTable) {
  AddDrive(L'Q', {"q.txt"});
  tracker->running = true;
  const Text path = TempIndexPath(L"tolvar-engine-damaged.db");
  FILE* f = _wfopen(path.c_str(), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("this is not an index file at all, only some bytes", f);
  std::fclose(f);
  const int32_t rc = engine->LoadDatabase(path);
  _wremove(path.c_str());
  EXPECT_GE(rc, 1);
  EXPECT_LE(rc, 7);
  EXPECT_EQ(engine->LastError(), kErrorLoadFailed);
  EXPECT_EQ(LiveRows(), 0);
  EXPECT_FALSE(tracker->IsRunning());
  EXPECT_EQ(recorder.Count(2), 0);
  EXPECT_EQ(recorder.Count(14), 0);
  EXPECT_EQ(recorder.Types().front(), 15) << "tracking stopped first";
  zem::TakeRecordedMessageBoxes();
}

TEST_F(Rebuild, LoadRefusedWriteLock) {
  ASSERT_EQ(engine->lock.ReadLock(), 1);
  EXPECT_EQ(engine->LoadDatabase(TempIndexPath(L"x.db")), -6);
  EXPECT_EQ(engine->LastError(), kErrorDatabaseBusy);
  engine->lock.ReadUnlock();
}

TEST_F(Rebuild, LoadRescansOnlyTheDriveThatCannotBeWatched) {
  // An index of T: and U: (T: is the build folder, so its root exists).
  drives->drives[L'T'] = {3, L"NTFS", {"t1.txt", "t2.txt"}};
  drives->drives[L'U'] = {3, L"NTFS", {"u.txt"}};
  ASSERT_TRUE(RunRebuild({L"T:", L"U:"}, 1));
  const Text path = TempIndexPath(L"tolvar-engine-load.db");
  {
    ASSERT_EQ(engine->lock.WriteLock(), 1);
    zem::dbfile::DatabaseIndexTables tables(engine->database);
    zem::dbfile::IndexFileEnv env;
    int lastError = 0;
    ASSERT_EQ(zem::dbfile::SaveToFile(tables, path, env, &lastError), 1);
    engine->lock.WriteUnlock();
  }
  // Next start: T: rescanned with other files, its journal cannot be resumed.
  drives->drives[L'T'].files = {"t-new.txt"};
  tracker->answers[L'T'] = kWatchFailed;
  recorder.Clear();
  ASSERT_EQ(engine->LoadDatabase(path), 0);
  const auto types = recorder.Types();
  ASSERT_GE(types.size(), 4u);
  EXPECT_EQ(types[0], 15) << "the running tracking is stopped first";
  EXPECT_EQ(types[1], 1);
  EXPECT_EQ(types[2], 2);
  EXPECT_EQ(types[3], 14);
  EXPECT_TRUE(Paths().count("U:\\u.txt")) << "other drives kept";
  ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && !engine->rebuildThread.IsRunning(); }));
  EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\t-new.txt", "U:", "U:\\u.txt"}));
  const auto calls = tracker->Calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "add U " + std::to_string(1000 + 'U') + " " +
                                                       std::to_string(5000 + 'U')),
            calls.end())
      << "U: resumed from its saved position";
  _wremove(path.c_str());
  ExpectDefaultOrderComplete();
}

// ---- Rescans of walked drives: the old rows stay searchable, ids kept ----

class WalkedRescan : public Rebuild {
 protected:
  // The engine takes calls of the C interface too.
  void SetUp() override {
    Rebuild::SetUp();
    ASSERT_TRUE(rg_Zemlok_API::RegisterEngine(engine));
    api = reinterpret_cast<zem_engine*>(engine);
  }
  void TearDown() override {
    rg_Zemlok_API::UnregisterEngine(engine);
    Rebuild::TearDown();
  }
  // A fresh engine for the next case of a table.
  void Renew() {
    rg_Zemlok_API::UnregisterEngine(engine);
    rg_WenJianSouSuoLei::Destroy(engine);
    recorder.Clear();
    SetUp();
  }
  // The fields that hold what the user gave a row (alias, rating).
  void AddUserFields() {
    engine->lock.WriteLock();
    for (const wchar_t* field : {rg_Zemlok_ShuJuKu::kFieldRating, rg_Zemlok_ShuJuKu::kFieldSize,
                                 rg_Zemlok_ShuJuKu::kFieldModifyTime, rg_Zemlok_ShuJuKu::kFieldAttributes,
                                 rg_Zemlok_ShuJuKu::kFieldAlias})
      engine->database.AddField(field, L"");
    engine->database.ResetFieldTable();
    engine->lock.WriteUnlock();
  }
  // Y: walked once (a full rebuild) with before, then scripted with after.
  void WalkThenScript(uint32_t type, const Text& fileSystem) {
    AddUserFields();
    drives->drives[L'Q'] = {3, L"NTFS", {"q.txt"}};
    drives->drives[L'Y'] = {type, fileSystem, before};
    drives->drives[L'Y'].sizes = {{"grow.txt", 10}};
    ASSERT_TRUE(RunRebuild({L"Q:", L"Y:"}, 1));
    firstIds = IdsByPath();
    drives->drives[L'Y'].files = after;
    drives->drives[L'Y'].sizes = {{"grow.txt", 99}};
  }
  std::map<std::string, zem::FileId> IdsByPath() {
    std::map<std::string, zem::FileId> out;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id)) out[zem::Utf16ToUtf8(engine->GetFilePath(id))] = id;
    return out;
  }
  // What a row says apart from its id (the rating is the user's too: a
  // kept row keeps it, a fresh walk gives the rules' own).
  std::map<std::string, std::string> RowFacts() {
    auto& db = engine->database;
    std::map<std::string, std::string> out;
    for (const auto& [path, id] : IdsByPath())
      out[path] = std::to_string(db.GetFileType(id)) + " " + std::to_string(db.GetSize(id)) + " " +
                  std::to_string(db.GetAttributes(id)) + " " + std::to_string(db.GetModifyTime(id)) +
                  " parent " + zem::Utf16ToUtf8(engine->GetFilePath(db.GetParent(id)));
    return out;
  }
  // Runs the rescan of Y: on the rebuild thread; during is called on the
  // test thread while the walk holds after its rows, then the walk goes on.
  // A call that hangs for Y: (a share that does not answer) until released,
  // at most ms; held is set once it hangs.
  static std::function<void(wchar_t)> HangForY(std::shared_ptr<std::atomic<bool>> held,
                                               std::shared_ptr<std::atomic<bool>> release, int ms) {
    return [held, release, ms](wchar_t letter) {
      if (letter != L'Y') return;
      held->store(true);
      WaitUntil([&] { return release->load(); }, ms);
    };
  }
  // The table saved and loaded again, letter's journal not resumed at the
  // load (elevated, so that drive is read again aside).
  void ReloadWithoutResuming(wchar_t letter) {
    // One file per test: ctest runs the tests side by side.
    const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const Text path = TempIndexPath((L"tolvar-engine-" + zem::Utf8ToUtf16(test) + L".db").c_str());
    ASSERT_TRUE(SaveIndexFile(*engine, path));
    tracker->resumeAnswers[letter] = kWatchFailed;
    const int32_t loaded = engine->LoadDatabase(path);
    _wremove(path.c_str());
    ASSERT_EQ(loaded, 0);
  }
  // X: (a journal drive saved at 4242, older than any position the tracker
  // gives now) and Y: (watched folder by folder), walked once afresh.
  void WalkXAndY() {
    Renew();
    AddUserFields();
    drives->drives[L'X'] = {3, L"NTFS", {"x.txt"}};
    drives->drives[L'Y'] = {4, L"NTFS", {"y.txt"}};
    tracker->folderDrives = {L'Y'};
    ASSERT_TRUE(RunRebuild({L"X:", L"Y:"}, 1));
    engine->lock.WriteLock();
    rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine->database, L"X:", 4242);
    engine->lock.WriteUnlock();
  }
  // fromLoad: the rescan is the one a load queues (Y:'s journal cannot be
  // resumed: Y: is read again aside from its volume).
  void RescanWith(const std::function<void()>& during, bool fromLoad = false) {
    std::atomic<bool> walking{false}, done{false};
    drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t letter) {
      if (letter != L'Y') return;
      walking = true;
      WaitUntil([&] { return done.load(); });
    };
    recorder.Clear();
    if (fromLoad) {
      ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'Y'));
      // The load's own events; the rescan holds before its merge meanwhile.
      recorder.Clear();
    } else {
      engine->PushScanPath(L"Y:");
      ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return walking.load(); }));
    during();
    done = true;
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count(14) == 1 && !engine->rebuildThread.IsRunning(); }));
    drives->afterRows = nullptr;
  }
  std::string Alias(const char* path) {
    const auto ids = IdsByPath();
    const auto it = ids.find(path);
    return it == ids.end() ? "<no row>" : zem_db_GetAlias(api, it->second);
  }
  // The search thread runs; bySize is sorted by size and shows all files,
  // query holds the answer of "keep" (keep.txt alone).
  void SortedAndQueried(bool ascending, LoggingResult*& bySize, LoggingResult*& query) {
    ASSERT_TRUE(engine->StartSearchThread());
    bySize = NewResult();
    query = NewResult();
    engine->lock.WriteLock();
    bySize->SetSortField(rg_Zemlok_ShuJuKu::kSortSize, ascending);
    engine->lock.WriteUnlock();
    ASSERT_GT(engine->SubmitQuery(bySize, L"", 0, nullptr, 0), 0);
    ASSERT_GT(engine->SubmitQuery(query, L"keep", 0, nullptr, 0), 0);
    ASSERT_TRUE(Answered(bySize) && Answered(query));
    ASSERT_EQ(query->Ids(), (std::vector<int32_t>{firstIds.at("Y:\\keep.txt")}));
  }
  bool Answered(LoggingResult* r) {
    return WaitUntil([&] { return r->input.completedFingerprint.load() == r->input.fingerprint.load(); });
  }
  zem_engine* api = nullptr;
  const std::vector<std::string> before = {"keep.txt", "dir\\", "dir\\inner.txt", "gone.txt", "gonedir\\",
                                           "gonedir\\x.txt", "grow.txt"};
  const std::vector<std::string> after = {"keep.txt", "dir\\", "dir\\inner.txt", "dir\\new.txt", "grow.txt",
                                          "new\\", "new\\n.txt"};
  std::map<std::string, zem::FileId> firstIds;
};

TEST_F(WalkedRescan, KeepsTheIdsOfRowsStillThereAndGivesTheRowsOfAFreshWalk) {
  const struct {
    const char* name;
    uint32_t type;
    const wchar_t* fileSystem;
  } cases[] = {{"removable", 2, L"FAT32"}, {"network", 4, L"NTFS"}, {"fixed FAT", 3, L"exFAT"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    WalkThenScript(c.type, c.fileSystem);
    ASSERT_TRUE(RunRebuild({L"Y:"}, 0));
    const auto ids = IdsByPath();
    for (const char* kept : {"Y:", "Y:\\keep.txt", "Y:\\dir", "Y:\\dir\\inner.txt", "Y:\\grow.txt", "Q:",
                             "Q:\\q.txt"}) {
      ASSERT_TRUE(ids.count(kept)) << kept;
      EXPECT_EQ(ids.at(kept), firstIds.at(kept)) << kept << " keeps its id";
    }
    EXPECT_EQ(engine->database.GetSize(ids.at("Y:\\grow.txt")), 99u) << "a changed row takes its new size";
    ExpectDefaultOrderComplete();
    ExpectNameCountsExact();
    // The same rows, field by field, as a first walk of the drive gives.
    const auto merged = RowFacts();
    ASSERT_TRUE(RunRebuild({L"Q:", L"Y:"}, 1));
    EXPECT_EQ(merged, RowFacts());
  }
}

TEST_F(WalkedRescan, AQueryDuringTheWalkIsAnsweredFromTheOldRows) {
  WalkThenScript(2, L"FAT32");
  ASSERT_TRUE(engine->StartSearchThread());
  LoggingResult* r = NewResult();
  std::atomic<bool> walking{false}, answered{false};
  drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t letter) {
    if (letter != L'Y') return;
    walking = true;
    WaitUntil([&] { return answered.load(); });
  };
  recorder.Clear();
  engine->PushScanPath(L"Y:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return walking.load(); }));
  const bool busy = engine->IsBusyFor();
  const int32_t fingerprint = engine->SubmitQuery(r, L"keep", 0, nullptr, 0);
  const bool done = fingerprint > 0 && WaitUntil([&] { return r->input.completedFingerprint.load() == fingerprint; }, 5000);
  const std::vector<int32_t> found = done ? r->Ids() : std::vector<int32_t>();
  const Text gonePath = engine->GetFilePath(firstIds.at("Y:\\gone.txt"));
  answered = true;
  ASSERT_TRUE(WaitUntil([&] { return recorder.Count(14) == 1 && !engine->rebuildThread.IsRunning(); }));
  EXPECT_FALSE(busy) << "the engine is not busy while the drive is walked";
  EXPECT_GT(fingerprint, 0) << "the query is taken";
  EXPECT_TRUE(done) << "and answered during the walk";
  EXPECT_EQ(found, (std::vector<int32_t>{firstIds.at("Y:\\keep.txt")}));
  EXPECT_EQ(gonePath, L"Y:\\gone.txt") << "path reads answered from the old rows";
  EXPECT_EQ(IdsByPath().at("Y:\\keep.txt"), firstIds.at("Y:\\keep.txt"));
  EXPECT_FALSE(IdsByPath().count("Y:\\gone.txt"));
}

// A stop, or a walk that fails (the drive gone or unreadable meanwhile),
// keeps every row as it was, ids included, and the drive's entry.
TEST_F(WalkedRescan, AStopOrADriveGoneMidWalkKeepsTheOldRowsAndTheEntry) {
  const struct {
    const char* name;
    bool stop;  // else the drive goes away during the walk
  } cases[] = {{"stop", true}, {"drive gone", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    WalkThenScript(4, L"NTFS");
    (c.stop ? drives->drives[L'Y'].stopDuring : drives->drives[L'Y'].fail) = true;
    const auto entries = DriveEntries();
    recorder.Clear();
    const bool ok = RunRebuild({L"Y:"}, 0);
    EXPECT_EQ(engine->state.load(), kStateIdle);
    EXPECT_EQ(engine->stopScanRequested.load(), 0);
    EXPECT_EQ(engine->scanDriveLetter.load(), 0);
    EXPECT_EQ(tracker->Paused(), 0);
    ExpectDefaultOrderComplete();
    ExpectNameCountsExact();
    EXPECT_EQ(ok, !c.stop);
    if (c.stop) EXPECT_EQ(recorder.Types().back(), 6);
    EXPECT_EQ(IdsByPath(), firstIds) << "every row as it was, ids included";
    EXPECT_EQ(DriveEntries(), entries);
  }
}

// What the user gave the rows of a walked drive stays through its rescan: a
// file's alias, the drive root's, and the rating's share an open added.
TEST_F(WalkedRescan, AKeptRowKeepsTheUsersAliasAndShareOfTheRating) {
  WalkThenScript(4, L"NTFS");
  const zem::FileId keep = firstIds.at("Y:\\keep.txt");
  ASSERT_EQ(zem_db_SetAlias(api, keep, "k"), 1);
  ASSERT_EQ(zem_db_SetAlias(api, firstIds.at("Y:"), "stick"), 1);
  const int rule = zem_db_GetRating(api, keep);
  ASSERT_EQ(zem_db_AllRating(api, keep, 10), rule + 10);
  ASSERT_TRUE(RunRebuild({L"Y:"}, 0));
  ASSERT_EQ(IdsByPath().at("Y:\\keep.txt"), keep);
  EXPECT_EQ(Alias("Y:\\keep.txt"), "k");
  EXPECT_EQ(Alias("Y:"), "stick");
  EXPECT_EQ(zem_db_GetRating(api, keep), rule + 10);
  ExpectNameCountsExact();
}

// The file-type table or the system alias rules change while the drive is
// walked: the merged rows, kept and new, carry the tables in force at the
// merge, not those the walk read.
TEST_F(WalkedRescan, MergedRowsCarryTheTablesInForceAtTheMerge) {
  const struct {
    const char* name;
    bool types;  // else alias rules
    int apply;
  } cases[] = {{"file types, files retyped", true, 1},
               {"file types, files not retyped", true, 0},
               {"alias rules, applied", false, 1},
               {"alias rules, not applied", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    WalkThenScript(4, L"NTFS");
    drives->drives[L'Y'].newRowPasses = true;
    RescanWith([&] {
      if (c.types)
        EXPECT_EQ(zem_filter_SetFilterJSON(api, R"([{"名称":"文本","类型":77,"后缀":"txt"}])", c.apply, 1), 1);
      else
        EXPECT_EQ(zem_alias_SetAliasJSON(api, R"({"keep.txt":"留","n.txt":"新"})", c.apply, 1), 1);
    });
    const auto ids = IdsByPath();
    ASSERT_TRUE(ids.count("Y:\\new\\n.txt"));
    EXPECT_EQ(ids.at("Y:\\keep.txt"), firstIds.at("Y:\\keep.txt"));
    if (c.types) {
      for (const char* path : {"Y:\\keep.txt", "Y:\\new\\n.txt", "Y:\\dir\\inner.txt"})
        EXPECT_EQ(zem_db_GetFileType(api, ids.at(path)), 77) << path;
    } else {
      EXPECT_EQ(Alias("Y:\\keep.txt"), "留");
      EXPECT_EQ(Alias("Y:\\new\\n.txt"), "新");
      EXPECT_EQ(Alias("Y:\\grow.txt"), "");
    }
    ExpectNameCountsExact();
  }
}

// The tables change in a tight loop while the walk reads them: the walk
// reads the copies taken at its start, so every read gives the same type
// (reading the engine's own tables would race their refills).
TEST_F(WalkedRescan, TheWalkReadsTheTablesAsTheyWereAtItsStart) {
  WalkThenScript(4, L"NTFS");
  ASSERT_EQ(zem_filter_SetFilterJSON(api, R"([{"名称":"文本","类型":76,"后缀":"txt"}])", 0, 0), 1);
  std::atomic<int> changes{0};
  std::set<int> read;
  std::atomic<bool> walking{false};
  drives->afterRows = [&](rg_WenJianSouSuoLei& e, wchar_t) {
    walking = true;
    while (changes.load() < 300) read.insert(e.FileTypes()->TypeOfName("a.txt", 5));
  };
  engine->PushScanPath(L"Y:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return walking.load(); }));
  const char* tables[] = {R"([{"名称":"文本","类型":77,"后缀":"txt"}])", R"([{"名称":"文本","类型":78,"后缀":"txt"}])"};
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(zem_filter_SetFilterJSON(api, tables[i % 2], 0, 0), 1);
    changes = i + 1;
  }
  ASSERT_TRUE(WaitUntil([&] { return !engine->rebuildThread.IsRunning(); }));
  EXPECT_EQ(read, (std::set<int>{76}));
  EXPECT_EQ(zem_db_GetFileType(api, IdsByPath().at("Y:\\keep.txt")), 78) << "the merge takes the last table";
}

// The results were not cleared for the walk: a result sorted by size stays
// so, its rows (new ones too) in size order, and one holding a query still
// has that query's answer.
TEST_F(WalkedRescan, ResultsKeepTheirSortAndTheirQuery) {
  WalkThenScript(4, L"NTFS");
  drives->drives[L'Y'].sizes = {{"keep.txt", 30}, {"grow.txt", 99}, {"dir\\inner.txt", 20}, {"dir\\new.txt", 5},
                                {"new\\n.txt", 7}};
  LoggingResult *bySize = nullptr, *query = nullptr;
  ASSERT_NO_FATAL_FAILURE(SortedAndQueried(true, bySize, query));

  ASSERT_TRUE(RunRebuild({L"Y:"}, 0));
  ASSERT_TRUE(Answered(bySize) && Answered(query));
  EXPECT_EQ(bySize->SortField(), rg_Zemlok_ShuJuKu::kSortSize);
  EXPECT_TRUE(bySize->SortAscending());
  std::vector<uint64_t> sizes;
  bool hasNew = false;
  for (int32_t id : bySize->Ids()) {
    sizes.push_back(engine->database.GetSize(id));
    hasNew |= engine->GetFilePath(id) == L"Y:\\new\\n.txt";
  }
  EXPECT_TRUE(std::is_sorted(sizes.begin(), sizes.end()));
  EXPECT_EQ(int32_t(sizes.size()), LiveRows());
  EXPECT_TRUE(hasNew);
  EXPECT_EQ(query->Ids(), (std::vector<int32_t>{firstIds.at("Y:\\keep.txt")}));
}

// A stop that lands after the last walk (while its rows are matched, or
// while the merge waits for the write lock) does not cut the closing steps:
// the rows the walk found under an excluded folder go, and the rescan is
// done.
TEST_F(WalkedRescan, AStopAfterTheLastWalkStillRemovesTheExcludedFolders) {
  const struct {
    const char* name;
    bool holdWrite;  // the test thread holds the write lock (the match waits), else a read level (the merge waits)
  } cases[] = {{"stop while the rows are matched", true}, {"stop while the merge waits for the write lock", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    ASSERT_EQ(zem_db_AddExcludedDir(api, "Y:\\skip"), 1);
    WalkThenScript(4, L"NTFS");
    for (const char* file : {"skip\\", "skip\\a.txt"}) drives->drives[L'Y'].files.push_back(file);
    std::atomic<bool> walked{false}, held{false};
    drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t) {
      walked = true;
      WaitUntil([&] { return held.load(); });
    };
    recorder.Clear();
    engine->PushScanPath(L"Y:");
    ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return walked.load(); }));
    if (c.holdWrite) engine->lock.WriteLock();
    else engine->lock.ReadLock();
    held = true;
    const bool waiting = WaitUntil([&] {
      return c.holdWrite ? engine->lock.priorityWaiters() > 0 : engine->lock.writersWaiting() > 0;
    });
    const int stopped = zem_db_StopScan(api);
    if (c.holdWrite) engine->lock.WriteUnlock();
    else engine->lock.ReadUnlock();
    ASSERT_TRUE(WaitUntil([&] { return !engine->rebuildThread.IsRunning(); }));
    EXPECT_TRUE(waiting);
    EXPECT_EQ(stopped, 1) << "the walk was still the rescan's";
    for (const std::string& path : Paths()) EXPECT_NE(path.rfind("Y:\\skip", 0), 0u) << path;
    EXPECT_TRUE(IdsByPath().count("Y:\\new\\n.txt")) << "the walk is merged";
    EXPECT_EQ(recorder.Count(14), 1) << "the rescan is done";
    EXPECT_EQ(recorder.Count(6), 0);
    EXPECT_EQ(engine->stopScanRequested.load(), 0);
    ExpectNameCountsExact();
  }
}

// The live rows change through the C interface while the walk holds after
// its rows: each change still stands after the merge, a renamed row keeps
// its id, a removed row stays removed, the name counts stay exact.
TEST_F(WalkedRescan, ChangesOfTheLiveRowsDuringTheWalkStillStandAfterTheMerge) {
  using Ids = std::map<std::string, zem::FileId>;
  int expected = 0;
  const struct {
    const char* name;
    std::function<void()> change;
    std::function<void(const Ids&)> check;
  } cases[] = {
      {"SetAlias", [&] { EXPECT_EQ(zem_db_SetAlias(api, firstIds.at("Y:\\keep.txt"), "k"), 1); },
       [&](const Ids&) { EXPECT_EQ(Alias("Y:\\keep.txt"), "k"); }},
      {"AllRating",
       [&] { expected = zem_db_AllRating(api, firstIds.at("Y:\\keep.txt"), 10); },
       [&](const Ids& ids) { EXPECT_EQ(zem_db_GetRating(api, ids.at("Y:\\keep.txt")), expected); }},
      {"SetFilterJSON, not retyped",
       [&] { EXPECT_EQ(zem_filter_SetFilterJSON(api, R"([{"名称":"文本","类型":77,"后缀":"txt"}])", 0, 1), 1); },
       [&](const Ids& ids) { EXPECT_EQ(zem_db_GetFileType(api, ids.at("Y:\\keep.txt")), 77); }},
      {"SetFilterJSON, retyped",
       [&] { EXPECT_EQ(zem_filter_SetFilterJSON(api, R"([{"名称":"文本","类型":77,"后缀":"txt"}])", 1, 1), 1); },
       [&](const Ids& ids) { EXPECT_EQ(zem_db_GetFileType(api, ids.at("Y:\\keep.txt")), 77); }},
      {"RenamePath of a file", [&] { EXPECT_EQ(zem_db_RenamePath(api, "Y:\\dir\\inner.txt", "renamed.txt"), 1); },
       [&](const Ids& ids) {
         ASSERT_TRUE(ids.count("Y:\\dir\\renamed.txt"));
         EXPECT_EQ(ids.at("Y:\\dir\\renamed.txt"), firstIds.at("Y:\\dir\\inner.txt"));
         EXPECT_FALSE(ids.count("Y:\\dir\\inner.txt"));
       }},
      {"RenamePath of a folder", [&] { EXPECT_EQ(zem_db_RenamePath(api, "Y:\\dir", "moved"), 1); },
       [&](const Ids& ids) {
         ASSERT_TRUE(ids.count("Y:\\moved") && ids.count("Y:\\moved\\inner.txt"));
         EXPECT_EQ(ids.at("Y:\\moved"), firstIds.at("Y:\\dir"));
         EXPECT_EQ(ids.at("Y:\\moved\\inner.txt"), firstIds.at("Y:\\dir\\inner.txt"));
         EXPECT_TRUE(ids.count("Y:\\moved\\new.txt")) << "the walk's new file lands in the renamed folder";
         EXPECT_FALSE(ids.count("Y:\\dir"));
       }},
      {"RemovePath of a file", [&] { EXPECT_EQ(zem_db_RemovePath(api, "Y:\\keep.txt"), 1); },
       [&](const Ids& ids) { EXPECT_FALSE(ids.count("Y:\\keep.txt")); }},
      {"RemovePath of a folder", [&] { EXPECT_GT(zem_db_RemovePath(api, "Y:\\dir"), 0); },
       [&](const Ids& ids) {
         for (const char* path : {"Y:\\dir", "Y:\\dir\\inner.txt", "Y:\\dir\\new.txt"})
           EXPECT_FALSE(ids.count(path)) << path;
       }},
  };
  // Y: walked (a network drive), or read again from its volume after a
  // load that could not resume its journal.
  for (const bool readAside : {false, true})
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (readAside ? ", read from its volume" : ", walked"));
    Renew();
    rg_Zemlok_WenJianGengXin::rg_WenJianTongBuGengXinQi updater(*engine);
    tracker->rename = [&](const std::string& from, const std::string& to) {
      std::string reason;
      return updater.ApplyPathRename(&reason, from, to);
    };
    WalkThenScript(readAside ? 3 : 4, L"NTFS");
    const size_t reads = drives->Calls().size();
    RescanWith(c.change, readAside);
    EXPECT_EQ(drives->Calls().size(), reads + 1);
    EXPECT_EQ(drives->Calls().back(), readAside ? "enum Y aside" : "walk Y");
    const Ids ids = IdsByPath();
    c.check(ids);
    for (const char* kept : {"Y:", "Y:\\grow.txt", "Q:\\q.txt"}) EXPECT_EQ(ids.at(kept), firstIds.at(kept)) << kept;
    EXPECT_TRUE(ids.count("Y:\\new\\n.txt"));
    ExpectDefaultOrderComplete();
    ExpectNameCountsExact();
  }
}

// ---- Drives not there or not reachable at a load or a rescan ----

// A drive that is not there or cannot be resumed at a load costs only its
// own rows. The journal drive X: keeps its alias and score; the network Y:
// and the fixed FAT Z:, whose roots do not answer, keep their rows and
// entries, searchable and not watched; at the next start, the roots back,
// Y: and Z: are walked again with their ids kept. X:'s journal cannot be
// resumed: elevated, X: is read again aside, its ids kept; not elevated,
// its rows stay and its entry keeps the saved position, which the next
// (elevated) start resumes from.
TEST_F(WalkedRescan, ADriveThatCannotBeReachedOrResumedAtALoadCostsOnlyItsOwnRows) {
  const struct {
    const char* name;
    bool elevated;
    bool xResumes;  // else X:'s journal cannot be resumed at the second start
  } cases[] = {{"elevated", true, true},
               {"elevated, X: not resumed", true, false},
               {"not elevated, X: not resumed", false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    AddUserFields();
    drives->drives[L'X'] = {3, L"NTFS", {"x.txt", "xdir\\", "xdir\\x2.txt"}};
    drives->drives[L'Y'] = {4, L"NTFS", {"y.txt", "ydir\\", "ydir\\y2.txt"}};
    drives->drives[L'Z'] = {3, L"FAT32", {"z.txt"}};
    tracker->folderDrives = {L'Y', L'Z'};
    ASSERT_TRUE(RunRebuild({L"X:", L"Y:", L"Z:"}, 1));
    const auto ids = IdsByPath();
    const zem::FileId x = ids.at("X:\\x.txt");
    ASSERT_EQ(zem_db_SetAlias(api, x, "xa"), 1);
    ASSERT_EQ(zem_db_SetAlias(api, ids.at("Y:\\y.txt"), "ya"), 1);
    const int rated = zem_db_AllRating(api, x, 10);
    const auto entries = DriveEntries();
    ASSERT_EQ(entries, (std::map<std::string, std::pair<int64_t, int64_t>>{
                           {"X:", {1000 + 'X', 5000 + 'X'}}, {"Y:", {0, 0}}, {"Z:", {0, 0}}}));
    const Text path = TempIndexPath(L"tolvar-engine-unreachable.db");
    ASSERT_TRUE(SaveIndexFile(*engine, path));
    auto calledSince = [](const std::vector<std::string>& calls, size_t from, const std::string& call) {
      return std::find(calls.begin() + std::min(from, calls.size()), calls.end(), call) != calls.end();
    };
    const std::string resumeX = "add X " + std::to_string(1000 + 'X') + " " + std::to_string(5000 + 'X');
    auto expectUsersValues = [&] {
      EXPECT_EQ(Alias("X:\\x.txt"), "xa");
      EXPECT_EQ(Alias("Y:\\y.txt"), "ya");
      EXPECT_EQ(zem_db_GetRating(api, x), rated);
    };

    // Next start: the roots of Y: and Z: do not answer (nor does a watch
    // open them); X: got a file meanwhile.
    drives->elevated = c.elevated;
    drives->drives[L'Y'].reachable = drives->drives[L'Z'].reachable = false;
    tracker->answers[L'Y'] = tracker->answers[L'Z'] = kWatchOpenFailed;
    if (!c.xResumes) tracker->resumeAnswers[L'X'] = kWatchFailed;
    drives->drives[L'X'].files.push_back("xnew.txt");
    size_t mark = tracker->Calls().size(), walks = drives->Calls().size();
    recorder.Clear();
    ASSERT_EQ(engine->LoadDatabase(path), 0);
    const bool readAgain = c.elevated && !c.xResumes;
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == (readAgain ? 1 : 0) && engine->rebuildThread.Wait(0); }));
    EXPECT_EQ(drives->Calls().size() - walks, readAgain ? 1u : 0u);
    EXPECT_EQ(calledSince(drives->Calls(), walks, "enum X aside"), readAgain);
    auto now = IdsByPath();
    EXPECT_EQ(now.erase("X:\\xnew.txt"), readAgain ? 1u : 0u);
    EXPECT_EQ(now, ids) << "every row kept, ids too";
    expectUsersValues();
    EXPECT_EQ(DriveEntries(), entries) << "every entry kept, X: with its saved position";
    EXPECT_TRUE(calledSince(tracker->Calls(), mark, resumeX));
    EXPECT_FALSE(calledSince(tracker->Calls(), mark, "add Y 0 0") || calledSince(tracker->Calls(), mark, "add Z 0 0"))
        << "no watch tried";

    // The start after, elevated: the roots answer again, X:'s journal
    // resumes; Y: got a file meanwhile.
    ASSERT_TRUE(SaveIndexFile(*engine, path));
    drives->elevated = true;
    drives->drives[L'Y'].reachable = drives->drives[L'Z'].reachable = true;
    tracker->answers.clear();
    tracker->resumeAnswers.clear();
    drives->drives[L'Y'].files.push_back("ynew.txt");
    mark = tracker->Calls().size();
    walks = drives->Calls().size();
    recorder.Clear();
    ASSERT_EQ(engine->LoadDatabase(path), 0);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && engine->rebuildThread.Wait(0); }));
    EXPECT_EQ(drives->Calls().size() - walks, 2u) << "Y: and Z: walked, X: not read";
    now = IdsByPath();
    EXPECT_EQ(now.erase("Y:\\ynew.txt"), 1u) << "Y: walked again";
    EXPECT_EQ(now.erase("X:\\xnew.txt"), readAgain ? 1u : 0u);
    EXPECT_EQ(now, ids) << "ids kept";
    expectUsersValues();
    EXPECT_TRUE(calledSince(tracker->Calls(), mark, resumeX)) << "X: resumed from its saved position";
    EXPECT_TRUE(calledSince(tracker->Calls(), mark, "add Y 0 0") && calledSince(tracker->Calls(), mark, "add Z 0 0"))
        << "watched again";
    EXPECT_EQ(DriveEntries(), entries);
    ExpectDefaultOrderComplete();
    ExpectNameCountsExact();
    _wremove(path.c_str());
  }
}

// A share that does not answer while its watch is armed (the open of its
// root waits for the network time-out) holds only the arming: a search is
// answered meanwhile, and a stop ends the rescan at once, rows as they were.
TEST_F(WalkedRescan, AWatchThatHangsWhileItIsArmedHoldsNeitherSearchesNorAStop) {
  WalkThenScript(4, L"NTFS");
  ASSERT_TRUE(engine->StartSearchThread());
  LoggingResult* r = NewResult();
  auto arming = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  tracker->beforeAnswer = HangForY(arming, release, 5000);
  recorder.Clear();
  engine->PushScanPath(L"Y:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return arming->load(); }));
  using Clock = std::chrono::steady_clock;
  auto since = [](Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
  };
  const auto asked = Clock::now();
  const int32_t fingerprint = engine->SubmitQuery(r, L"keep", 0, nullptr, 0);
  const bool answered =
      fingerprint > 0 && WaitUntil([&] { return r->input.completedFingerprint.load() == fingerprint; }, 1000);
  const auto answerMs = since(asked);
  const auto stoppedAt = Clock::now();
  const int stop = zem_db_StopScan(api);
  const bool ended = WaitUntil([&] { return recorder.Count(6) == 1; }, 1000);
  const auto stopMs = since(stoppedAt);
  release->store(true);
  ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
  EXPECT_TRUE(answered);
  EXPECT_LT(answerMs, 200) << "ms to the query's answer";
  EXPECT_EQ(r->Ids(), (std::vector<int32_t>{firstIds.at("Y:\\keep.txt")}));
  EXPECT_EQ(stop, 1) << "the stop is taken while the watch is armed";
  EXPECT_TRUE(ended);
  EXPECT_LT(stopMs, 200) << "ms from the stop to the rescan's end";
  EXPECT_EQ(IdsByPath(), firstIds);
  EXPECT_EQ(DriveEntries().count("Y:"), 1u);
  EXPECT_EQ(engine->state.load(), kStateIdle);
  EXPECT_EQ(tracker->Paused(), 0);
}

// A stop (the exit save's) during a later drive's walk: the drives walked
// before it are not merged, so each gets back the entry it had. X:, read
// aside from its volume after a load, keeps its saved position (the new
// one would skip what changed before it); Y:, walked with no watch armed,
// keeps its entry (journal 0: walked again at the next start).
TEST_F(WalkedRescan, AStopDuringALaterWalkGivesTheDrivesWalkedBeforeItTheirEntries) {
  using Entries = std::map<std::string, std::pair<int64_t, int64_t>>;
  const struct {
    const char* name;
    wchar_t first, stopped;
    bool fromLoad;
  } cases[] = {{"X: read aside at a load, then Y:", L'X', L'Y', true},
               {"Y: walked unwatched, then Z:", L'Y', L'Z', false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    AddUserFields();
    drives->drives[L'X'] = {3, L"NTFS", {"x.txt"}};
    drives->drives[L'Y'] = {4, L"NTFS", {"y.txt"}};
    drives->drives[L'Z'] = {4, L"NTFS", {"z.txt"}};
    tracker->folderDrives = {L'Y', L'Z'};
    ASSERT_TRUE(RunRebuild({L"X:", L"Y:", L"Z:"}, 1));
    const auto ids = IdsByPath();
    // X:'s saved position, older than any the tracker gives now.
    engine->lock.WriteLock();
    rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine->database, L"X:", 4242);
    engine->lock.WriteUnlock();
    const Entries entries = DriveEntries();
    ASSERT_EQ(entries, (Entries{{"X:", {1000 + 'X', 4242}}, {"Y:", {0, 0}}, {"Z:", {0, 0}}}));
    drives->drives[c.first].files.push_back("new.txt");
    drives->drives[c.stopped].stopDuring = true;
    recorder.Clear();
    if (c.fromLoad) {
      ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'X'));
    } else {
      tracker->answers[L'Y'] = kWatchOpenFailed;
      engine->PushScanPath(L"Y:");
      engine->PushScanPath(L"Z:");
      ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count(6) == 1 && engine->rebuildThread.Wait(0); }));
    EXPECT_EQ(IdsByPath(), ids) << "nothing merged";
    EXPECT_EQ(DriveEntries(), entries);
  }
}

// X:, read again aside from its volume after a load, is not merged (a stop,
// also one while its watch is armed, or its reading fails): it keeps its
// rows and its saved position, so no watch armed for the reading may stay. Its first change would set the
// entry to the watch's newer position, and the next load would resume
// from there, past what changed before the rows were read.
TEST_F(WalkedRescan, AJournalDriveNotMergedKeepsNoWatchThatMovesItsSavedPosition) {
  const struct {
    const char* name;
    bool stopDuringX, failX, stopDuringY, stopWhileArming;
  } cases[] = {{"a stop during X:'s reading", true, false, false, false},
               {"X:'s reading fails", false, true, false, false},
               {"a stop during Y:'s walk, after X:", false, false, true, false},
               {"a stop while X:'s watch is armed", false, false, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(WalkXAndY());
    const auto saved = DriveEntries().at("X:");
    drives->drives[L'X'].stopDuring = c.stopDuringX;
    drives->drives[L'X'].fail = c.failX;
    drives->drives[L'Y'].stopDuring = c.stopDuringY;
    // The second AddPath of X: (the first is the load's resume) hangs.
    auto xAdds = std::make_shared<std::atomic<int>>(0);
    auto held = std::make_shared<std::atomic<bool>>(false);
    auto release = std::make_shared<std::atomic<bool>>(false);
    if (c.stopWhileArming)
      tracker->beforeAnswer = [xAdds, held, release](wchar_t letter) {
        if (letter != L'X' || xAdds->fetch_add(1) != 1) return;
        held->store(true);
        WaitUntil([&] { return release->load(); }, 5000);
      };
    const size_t mark = tracker->Calls().size();
    ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'X'));
    if (c.stopWhileArming) {
      EXPECT_TRUE(WaitUntil([&] { return held->load(); }));
      engine->stopScanRequested.store(1);
      EXPECT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
      release->store(true);
      // The arming thread ends once its AddPath answers.
      WaitUntil([&] {
        const auto calls = tracker->Calls();
        return std::find(calls.begin() + std::min(mark, calls.size()), calls.end(), "drop X:") != calls.end();
      }, 500);
      tracker->beforeAnswer = nullptr;
    }
    ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
    // What the sync thread does with X:'s next change if X: is still watched.
    const auto calls = tracker->Calls();
    bool watched = false, queued = false;
    for (size_t i = mark; i < calls.size(); ++i)
      if (calls[i] == "add X 0 0") watched = queued = true;
      else if (calls[i] == "remove X" || calls[i] == "stop") watched = false;
      else if (calls[i] == "drop X:") queued = false;
    if (watched || queued) {
      engine->lock.WriteLock();
      rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine->database, L"X:", tracker->CurrentUsn(L'X'));
      engine->lock.WriteUnlock();
    }
    EXPECT_FALSE(watched) << "X: still watched from the position its reading began at";
    EXPECT_FALSE(queued) << "the changes that watch queued are still applied";
    EXPECT_EQ(DriveEntries().at("X:"), saved);
  }
}

// A save while a journal drive is read aside (a plug-in's, a timer's)
// writes the entry the drive had before its reading: the file's next load
// resumes it from its saved position, not from the new watch's, whose
// changes until the merge its saved rows lack.
TEST_F(WalkedRescan, ASaveDuringAWalkAsideWritesTheDrivesSavedEntry) {
  ASSERT_NO_FATAL_FAILURE(WalkXAndY());
  const auto saved = DriveEntries().at("X:");
  const Text path = TempIndexPath(L"tolvar-engine-save-during-walk.db");
  std::atomic<int> savedMid{-1};
  std::atomic<bool> once{false};
  drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t letter) {
    if (letter != L'X' || once.exchange(true)) return;
    std::thread saver([&] { savedMid = zem_db_Save(api, zem::Utf16ToUtf8(path).c_str()); });
    saver.join();
  };
  ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'X'));
  ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
  drives->afterRows = nullptr;
  ASSERT_EQ(savedMid.load(), 1);
  EXPECT_NE(DriveEntries().at("X:"), saved) << "merged, watched from the reading's position";
  tracker->resumeAnswers.clear();
  const size_t mark = tracker->Calls().size();
  const int32_t loaded = engine->LoadDatabase(path);
  _wremove(path.c_str());
  ASSERT_EQ(loaded, 0);
  ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
  const auto calls = tracker->Calls();
  const std::string resume = "add X " + std::to_string(saved.first) + " " + std::to_string(saved.second);
  EXPECT_NE(std::find(calls.begin() + std::min(mark, calls.size()), calls.end(), resume), calls.end())
      << "resumed from the saved position: " << resume;
}

// A save that gets the write lock just before an unmerged walk gives its
// entry back (the walk failed: the drive went away) writes the entry the
// drive had before its walk, not the one it has meanwhile: none for Y:
// (its watch not armed), the new watch's position for X: (read aside).
TEST_F(WalkedRescan, ASaveQueuedBeforeTheGiveBackOfAFailedWalkWritesTheSavedEntry) {
  struct Case {
    const char* name;
    wchar_t letter;
    bool readAside;
  };
  const Case cases[] = {
      {"Y: walked, not watched", L'Y', false},
      {"X: read aside, watched", L'X', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(WalkXAndY());
    const std::string entry = std::string(1, char(c.letter)) + ":";
    const auto saved = DriveEntries().at(entry);
    const Text path = TempIndexPath(L"tolvar-engine-save-before-give-back.db");
    drives->drives[c.letter].fail = true;
    if (!c.readAside) tracker->answers[c.letter] = kWatchFailed;
    std::atomic<int> savedMid{-1};
    std::atomic<bool> once{false}, held{false}, queued{false};
    std::thread saver;
    struct JoinAtEnd {
      std::thread& t;
      ~JoinAtEnd() {
        if (t.joinable()) t.join();
      }
    } joinAtEnd{saver};
    // The saver holds the write lock from the end of the walk; the walk's
    // give-back then waits for it, and the save comes first.
    drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t letter) {
      if (letter != c.letter || once.exchange(true)) return;
      saver = std::thread([&] {
        engine->lock.WriteLock();
        held = true;
        queued = WaitUntil([&] { return engine->lock.writersWaiting() > 0; }, 5000);
        savedMid = zem_db_Save(api, zem::Utf16ToUtf8(path).c_str());
        engine->lock.WriteUnlock();
      });
      WaitUntil([&] { return held.load(); });
    };
    if (c.readAside) {
      ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(c.letter));
    } else {
      engine->PushScanPath(L"Y:");
      ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    }
    ASSERT_TRUE(WaitUntil([&] { return once.load(); }));
    ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
    if (saver.joinable()) saver.join();
    drives->afterRows = nullptr;
    EXPECT_TRUE(queued.load()) << "the give-back waited for the save";
    ASSERT_EQ(savedMid.load(), 1);
    EXPECT_EQ(DriveEntries().at(entry), saved) << "given back";
    rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu back;
    zem::dbfile::DatabaseIndexTables tables(back);
    Text text;
    const int loaded = zem::dbfile::LoadFromFile(tables, path, zem::dbfile::IndexFileEnv(), &text);
    _wremove(path.c_str());
    ASSERT_EQ(loaded, zem::dbfile::kLoadOk) << zem::Utf16ToUtf8(text);
    const zem::TextArray letters = rg_Zemlok_ShuJuKu::GetDriveLetters(back);
    const Text wide = zem::Utf8ToUtf16(entry);
    if (std::find(letters.begin(), letters.end(), wide) == letters.end()) {
      ADD_FAILURE() << "the file holds no entry for " << entry;
      continue;
    }
    EXPECT_EQ(std::make_pair(rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(back, wide),
                             rg_Zemlok_ShuJuKu::GetDriveUsnNumber(back, wide)),
              saved);
  }
}

// A walk merged while its watch could not be armed: the rows are new but
// not watched, so the drive keeps the entry it had, to be walked (Y:) or
// resumed from its saved position (X:, read aside) at the next start;
// without it the drive would never be walked again.
TEST_F(WalkedRescan, AWalkMergedWithNoWatchKeepsItsEntry) {
  using Entries = std::map<std::string, std::pair<int64_t, int64_t>>;
  for (const bool fromLoad : {false, true}) {
    SCOPED_TRACE(fromLoad ? "X: read aside at a load" : "Y: walked");
    ASSERT_NO_FATAL_FAILURE(WalkXAndY());
    const Entries entries = DriveEntries();
    ASSERT_EQ(entries, (Entries{{"X:", {1000 + 'X', 4242}}, {"Y:", {0, 0}}}));
    const wchar_t letter = fromLoad ? L'X' : L'Y';
    drives->drives[letter].files.push_back("new.txt");
    tracker->answers[letter] = kWatchOpenFailed;
    recorder.Clear();
    if (fromLoad) {
      ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'X'));
      ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && engine->rebuildThread.Wait(0); }));
    } else {
      ASSERT_TRUE(RunRebuild({L"Y:"}, 0));
    }
    EXPECT_EQ(IdsByPath().count(std::string(1, char(letter)) + ":\\new.txt"), 1u) << "merged";
    EXPECT_EQ(DriveEntries(), entries);
  }
}

// An exit that begins as the rescan is about to arm a watch (the drive's
// type asked just before): once the exit has waited for the arming threads
// running, none starts, so nothing calls the change tracker after it was
// stopped (and then freed with the engine).
TEST_F(WalkedRescan, AnExitAsAWatchIsAboutToBeArmedStartsNoArming) {
  WalkThenScript(4, L"NTFS");
  std::atomic<int> yTypes{0};
  std::atomic<bool> held{false}, release{false};
  // The second type of Y: asked by the rescan is the one before its arming.
  drives->beforeDriveType = [&](wchar_t letter) {
    if (letter != L'Y' || yTypes.fetch_add(1) != 1) return;
    held = true;
    WaitUntil([&] { return release.load(); }, 5000);
  };
  engine->PushScanPath(L"Y:");
  ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
  const size_t mark = tracker->Calls().size();
  auto since = [&](const std::string& call) {
    const auto calls = tracker->Calls();
    return std::find(calls.begin() + std::min(mark, calls.size()), calls.end(), call) != calls.end();
  };
  std::thread exiting([&] { engine->Shutdown(); });
  const bool stopped = WaitUntil([&] { return since("stop"); });
  release = true;
  exiting.join();
  const bool armedLate = WaitUntil([&] { return since("add Y 0 0"); }, 300);
  drives->beforeDriveType = nullptr;
  EXPECT_TRUE(stopped) << "the exit stopped the tracker while the rescan was held";
  EXPECT_FALSE(armedLate) << "a watch armed after the exit stopped the tracker";
  EXPECT_EQ(IdsByPath(), firstIds);
}

// No thread can be started to arm Y:'s watch (out of resources, or of
// memory): Y: is walked unwatched and merged, keeps its entry (journal 0:
// walked again at the next start), and the exit waits for no arming that
// never began.
TEST_F(WalkedRescan, AnArmingThreadThatCannotBeStartedLeavesTheDriveWalkedUnwatched) {
  const struct {
    const char* name;
    std::function<void()> fail;
  } cases[] = {
      {"no thread", [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
      {"no memory", [] { throw std::bad_alloc(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Renew();
    WalkThenScript(4, L"NTFS");
    const auto entries = DriveEntries();
    engine->SetArmingThreadStarter([&c](std::function<void()>) { c.fail(); });
    const size_t mark = tracker->Calls().size();
    bool scanned = false;
    EXPECT_NO_THROW(scanned = RunRebuild({L"Y:"}, 0));
    EXPECT_TRUE(scanned);
    EXPECT_EQ(IdsByPath().count("Y:\\new\\n.txt"), 1u) << "merged";
    EXPECT_EQ(IdsByPath().at("Y:\\keep.txt"), firstIds.at("Y:\\keep.txt"));
    auto unwatched = entries;
    unwatched["Y:"] = {0, 0};
    EXPECT_EQ(DriveEntries(), unwatched) << "Y: kept, to be walked again at the next start";
    const auto calls = tracker->Calls();
    EXPECT_EQ(std::count(calls.begin() + std::min(mark, calls.size()), calls.end(), "add Y 0 0"), 0);
    auto exited = std::make_shared<std::atomic<bool>>(false);
    rg_WenJianSouSuoLei* e = engine;
    std::thread exiting([e, exited] {
      e->Shutdown();
      exited->store(true);
    });
    if (!WaitUntil([&] { return exited->load(); }, 5000)) {
      // Left running with its engine: the process ends after the test.
      exiting.detach();
      rg_Zemlok_API::UnregisterEngine(engine);
      engine = nullptr;
      FAIL() << "the exit waits for an arming thread that was never started";
    }
    exiting.join();
  }
}

// At a load, a share whose root does not answer (its check waits for the
// network time-out) holds neither the table nor the searches: a search is
// answered meanwhile, and the share keeps its rows and its entry.
TEST_F(WalkedRescan, AShareWhoseRootHangsAtALoadHoldsNoSearch) {
  tracker->folderDrives = {L'Y'};
  WalkThenScript(4, L"NTFS");
  const auto entries = DriveEntries();
  ASSERT_EQ(entries.at("Y:"), (std::pair<int64_t, int64_t>{0, 0}));
  const Text path = TempIndexPath(L"tolvar-engine-hung-root.db");
  ASSERT_TRUE(SaveIndexFile(*engine, path));
  ASSERT_TRUE(engine->StartSearchThread());
  LoggingResult* r = NewResult();
  drives->drives[L'Y'].reachable = false;
  auto checking = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  drives->beforeRootCheck = HangForY(checking, release, 2000);
  int32_t loaded = -1;
  std::thread load([&] { loaded = engine->LoadDatabase(path); });
  const bool hung = WaitUntil([&] { return checking->load(); });
  using Clock = std::chrono::steady_clock;
  const auto asked = Clock::now();
  const int32_t fingerprint = engine->SubmitQuery(r, L"keep", 0, nullptr, 0);
  const bool answered =
      fingerprint > 0 && WaitUntil([&] { return r->input.completedFingerprint.load() == fingerprint; }, 1000);
  const auto answerMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
  release->store(true);
  load.join();
  _wremove(path.c_str());
  ASSERT_TRUE(hung);
  EXPECT_EQ(loaded, 0);
  EXPECT_TRUE(answered);
  EXPECT_LT(answerMs, 200) << "ms to the query's answer while the root check hangs";
  EXPECT_EQ(r->Ids(), (std::vector<int32_t>{firstIds.at("Y:\\keep.txt")}));
  ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
  EXPECT_EQ(IdsByPath(), firstIds);
  EXPECT_EQ(DriveEntries(), entries);
}

// A rescan of the share asked for while its root is checked at a load (the
// check waits for the network time-out, the table searchable meanwhile):
// the load queues no second walk into it. Y: is walked once, aside, its
// rows keeping their ids; not walked again under the write lock.
TEST_F(WalkedRescan, ARescanAskedWhileALoadChecksTheRootWalksTheShareOnce) {
  tracker->folderDrives = {L'Y'};
  WalkThenScript(4, L"NTFS");
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const Text path = TempIndexPath((L"tolvar-engine-" + zem::Utf8ToUtf16(test) + L".db").c_str());
  ASSERT_TRUE(SaveIndexFile(*engine, path));
  auto checking = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  drives->beforeRootCheck = HangForY(checking, release, 5000);
  std::atomic<bool> walking{false}, loadDone{false};
  drives->afterRows = [&](rg_WenJianSouSuoLei&, wchar_t letter) {
    if (letter != L'Y' || walking.exchange(true)) return;
    WaitUntil([&] { return loadDone.load(); }, 5000);
  };
  const size_t mark = drives->Calls().size();
  int32_t loaded = -1;
  std::thread load([&] { loaded = engine->LoadDatabase(path); });
  const bool hung = WaitUntil([&] { return checking->load(); });
  // The user's rescan of Y:, held after its rows until the load has ended.
  engine->PushScanPath(L"Y:");
  const int32_t asked = engine->RequestRebuild(nullptr, 0, 1);
  const bool walked = WaitUntil([&] { return walking.load(); });
  release->store(true);
  load.join();
  loadDone = true;
  ASSERT_TRUE(WaitUntil([&] { return engine->rebuildThread.Wait(0); }));
  drives->afterRows = nullptr;
  drives->beforeRootCheck = nullptr;
  _wremove(path.c_str());
  ASSERT_TRUE(hung);
  ASSERT_EQ(asked, 1);
  ASSERT_TRUE(walked);
  EXPECT_EQ(loaded, 0);
  const auto calls = drives->Calls();
  EXPECT_EQ(std::count(calls.begin() + std::min(mark, calls.size()), calls.end(), std::string("walk Y")), 1)
      << "walks of Y: after the load began";
  const auto ids = IdsByPath();
  for (const char* kept : {"Y:", "Y:\\keep.txt", "Y:\\dir\\inner.txt", "Q:\\q.txt"})
    EXPECT_EQ(ids.count(kept) ? ids.at(kept) : -1, firstIds.at(kept)) << kept;
}

// Every root of the rescan cannot be listed (a share offline at log-on):
// nothing was staged, so nothing changes. The results keep their sort and
// their answers, the rows their ids, the drive its entry. A watch error's
// rescan of Q: meanwhile (asked for under the write lock, as the change
// tracker does) is refused as this one runs and changes nothing either:
// Q: is not rebuilt in place, and tracking is not left paused when the
// refusal comes after the rescan resumed it.
TEST_F(WalkedRescan, ARescanWhoseEveryRootCannotBeListedChangesNothing) {
  enum class Q { kNone, kAtTheArm, kAfterTheResume };
  for (const Q q : {Q::kNone, Q::kAtTheArm, Q::kAfterTheResume}) {
    SCOPED_TRACE(q == Q::kNone ? "nothing else" : q == Q::kAtTheArm ? "Q: refused at Y:'s arm" : "Q: refused late");
    Renew();
    WalkThenScript(4, L"NTFS");
    drives->drives[L'Y'].sizes = {{"keep.txt", 30}, {"grow.txt", 99}};
    drives->drives[L'Y'].rootUnlisted = true;
    drives->drives[L'Q'].files = {"q.txt", "keep-q.txt"};
    LoggingResult *bySize = nullptr, *query = nullptr;
    ASSERT_NO_FATAL_FAILURE(SortedAndQueried(false, bySize, query));
    const std::vector<int32_t> sizeIds = bySize->Ids(), queryIds = query->Ids();
    const auto entries = DriveEntries();
    std::atomic<int> refusals{0}, accepted{0}, refusalCode{0};
    auto refreshQ = [this, &refusals, &accepted, &refusalCode] {
      engine->lock.WriteLock();
      int32_t code = 0;
      (rg_Zemlok_ShuJuKu::RefreshDrive(engine->database, "Q:", &code) == 0 ? refusals : accepted)++;
      refusalCode = code;
      engine->lock.WriteUnlock();
    };
    std::atomic<bool> lateDone{false};
    if (q == Q::kAtTheArm)
      tracker->beforeAnswer = [refreshQ](wchar_t letter) {
        if (letter == L'Y') refreshQ();
      };
    if (q == Q::kAfterTheResume)
      tracker->afterPause = [this, refreshQ, &lateDone](int32_t on) {
        // The rescan's last resume, on its thread (the only one here).
        if (on == 0 && engine->rebuildThread.threadId() == zem::CurrentThreadId() && !lateDone.exchange(true))
          refreshQ();
      };
    recorder.Clear();
    // On the rebuild thread, as the load's rescan.
    engine->PushScanPath(L"Y:");
    ASSERT_EQ(engine->RequestRebuild(nullptr, 0, 1), 1);
    ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && engine->rebuildThread.Wait(0); }))
        << "the rescan is done";
    tracker->beforeAnswer = nullptr;
    tracker->afterPause = nullptr;
    EXPECT_EQ(refusals.load(), q == Q::kNone ? 0 : 1) << "refused as \"rebuild running\"";
    EXPECT_EQ(refusalCode.load(), q == Q::kNone ? 0 : 50) << "the reason passed on";
    EXPECT_EQ(accepted.load(), 0);
    ASSERT_TRUE(Answered(bySize) && Answered(query));
    EXPECT_EQ(bySize->SortField(), rg_Zemlok_ShuJuKu::kSortSize);
    EXPECT_FALSE(bySize->SortAscending());
    EXPECT_EQ(recorder.Count(5), 1);
    EXPECT_EQ(bySize->Ids(), sizeIds);
    EXPECT_EQ(query->Ids(), queryIds);
    EXPECT_EQ(IdsByPath(), firstIds) << "Q: not rebuilt in place";
    EXPECT_EQ(DriveEntries(), entries);
    EXPECT_EQ(tracker->paused.load(), 0) << "tracking resumed";
    EXPECT_EQ(engine->ScanPathCount(), 0) << "nothing left queued";
  }
}

// A share with rows reaching the in-place pass of a rescan (queued after
// the walks aside, as when its read lock could not be had) whose server is
// down keeps its rows, ids included, and its entry as saved.
TEST_F(WalkedRescan, AShareWithRowsIsNotRebuiltInPlaceByARescan) {
  tracker->folderDrives = {L'Y'};
  WalkThenScript(4, L"NTFS");
  const auto entries = DriveEntries();
  drives->drives[L'Y'].fail = true;
  bool pushed = false;
  drives->afterRows = [&pushed](rg_WenJianSouSuoLei& e, wchar_t letter) {
    if (letter == L'Q' && !pushed) e.PushScanPath(L"Y:");
    pushed = true;
  };
  const size_t mark = drives->Calls().size();
  ASSERT_TRUE(RunRebuild({L"Q:"}, 0));
  drives->afterRows = nullptr;
  ASSERT_TRUE(pushed);
  const auto calls = drives->Calls();
  EXPECT_EQ(std::count(calls.begin() + std::min(mark, calls.size()), calls.end(), std::string("walk Y")), 0);
  const auto ids = IdsByPath();
  for (const auto& [path, id] : firstIds)
    if (path.rfind("Y:", 0) == 0) EXPECT_EQ(ids.count(path) ? ids.at(path) : -1, id) << path;
  EXPECT_EQ(DriveEntries().at("Y:"), entries.at("Y:"));
}

// A drive of the load's rescan that cannot be walked aside (Z:, recorded
// FAT32 and walked, is an NTFS disk now) is rebuilt in place after the
// others merge: X:, whose journal could not be resumed, is still read aside
// and keeps its ids, alias and score.
TEST_F(WalkedRescan, ADriveThatCannotGoAsideLeavesTheOthersOfTheLoadsRescanAside) {
  AddUserFields();
  drives->drives[L'X'] = {3, L"NTFS", {"x.txt", "xdir\\", "xdir\\x2.txt"}};
  drives->drives[L'Z'] = {3, L"FAT32", {"z.txt"}};
  tracker->folderDrives = {L'Z'};
  ASSERT_TRUE(RunRebuild({L"X:", L"Z:"}, 1));
  const auto ids = IdsByPath();
  const zem::FileId x = ids.at("X:\\x.txt");
  ASSERT_EQ(zem_db_SetAlias(api, x, "xa"), 1);
  const int rated = zem_db_AllRating(api, x, 10);
  ASSERT_EQ(DriveEntries().at("Z:"), (std::pair<int64_t, int64_t>{0, 0}));
  drives->drives[L'Z'] = {3, L"NTFS", {"z.txt", "znew.txt"}};
  tracker->folderDrives.clear();
  drives->drives[L'X'].files.push_back("xnew.txt");
  const size_t walks = drives->Calls().size();
  recorder.Clear();
  ASSERT_NO_FATAL_FAILURE(ReloadWithoutResuming(L'X'));
  ASSERT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && engine->rebuildThread.Wait(0); }));
  const std::vector<std::string> calls = drives->Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + std::min(walks, calls.size()), calls.end()),
            (std::vector<std::string>{"enum X aside", "enum Z"}));
  EXPECT_EQ(Alias("X:\\x.txt"), "xa");
  EXPECT_EQ(zem_db_GetRating(api, x), rated);
  const auto now = IdsByPath();
  for (const char* kept : {"X:", "X:\\x.txt", "X:\\xdir", "X:\\xdir\\x2.txt"})
    EXPECT_EQ(now.at(kept), ids.at(kept)) << kept;
  EXPECT_TRUE(now.count("X:\\xnew.txt") && now.count("Z:\\znew.txt"));
  EXPECT_EQ(DriveEntries().at("Z:"), (std::pair<int64_t, int64_t>{1000 + 'Z', 5000 + 'Z'})) << "Z: watched by its journal";
  ExpectDefaultOrderComplete();
  ExpectNameCountsExact();
}

// A rebuild asked for while a load's rescan arms its first watch (the
// engine is not busy then, so the write level is granted) is refused as
// "rebuild running", and the refusal changes nothing: the running rescan
// does not take the asked drive. X:, a journal drive, is not rebuilt in
// place and keeps its ids, alias and entry.
TEST_F(WalkedRescan, ARebuildRefusedWhileALoadsRescanArmsItsFirstWatchChangesNothing) {
  AddUserFields();
  drives->drives[L'X'] = {3, L"NTFS", {"x.txt", "xdir\\", "xdir\\x2.txt"}};
  drives->drives[L'Y'] = {4, L"NTFS", {"y.txt"}};
  tracker->folderDrives = {L'Y'};
  ASSERT_TRUE(RunRebuild({L"X:", L"Y:"}, 1));
  const auto ids = IdsByPath();
  ASSERT_EQ(zem_db_SetAlias(api, ids.at("X:\\x.txt"), "xa"), 1);
  const auto entries = DriveEntries();
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const Text path = TempIndexPath((L"tolvar-engine-" + zem::Utf8ToUtf16(test) + L".db").c_str());
  ASSERT_TRUE(SaveIndexFile(*engine, path));
  // Y:'s arming is held until the test has asked for its rebuild.
  std::mutex m;
  std::function<void()> arming;
  std::atomic<bool> armingAsked{false};
  engine->SetArmingThreadStarter([&](std::function<void()> body) {
    std::lock_guard<std::mutex> g(m);
    arming = std::move(body);
    armingAsked = true;
  });
  const size_t walks = drives->Calls().size();
  // X: resumed, Y: (walked) queued for the load's rescan.
  const int32_t loaded = engine->LoadDatabase(path);
  _wremove(path.c_str());
  ASSERT_EQ(loaded, 0);
  ASSERT_TRUE(WaitUntil([&] { return armingAsked.load(); }));
  recorder.Clear();
  const int locked = zem_Lock(api, 0);
  const int scanned = zem_db_ScanPath(api, R"(["X:\\"])", 1);
  const int error = zem_GetLastError(api);
  if (locked) zem_Unlock(api, 0);
  std::thread armer;
  {
    std::lock_guard<std::mutex> g(m);
    armer = std::thread(std::move(arming));
  }
  const bool done = WaitUntil([&] { return recorder.Count(14) == 1 && engine->rebuildThread.Wait(0); });
  armer.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(scanned, 0);
  EXPECT_EQ(error, kErrorRebuildRunning);
  const std::vector<std::string> calls = drives->Calls();
  EXPECT_EQ(std::vector<std::string>(calls.begin() + std::min(walks, calls.size()), calls.end()),
            (std::vector<std::string>{"walk Y"}))
      << "only the load's rescan of Y:";
  EXPECT_EQ(IdsByPath(), ids);
  EXPECT_EQ(Alias("X:\\x.txt"), "xa");
  EXPECT_EQ(DriveEntries(), entries);
  EXPECT_EQ(engine->ScanPathCount(), 0) << "nothing left queued for a later rescan";
}

// A share whose server does not answer at the build after a failed load:
// its walk fails, but it keeps an entry (journal 0), so the index saved at
// the exit still names it and the next start that reaches it walks it.
TEST_F(Rebuild, AShareDownAtTheBuildAfterAFailedLoadIsWalkedByTheNextStart) {
  ASSERT_EQ(engine->LoadDatabase(TempIndexPath(L"tolvar-engine-no-such-index.db")), -3);
  drives->drives[L'T'] = {3, L"NTFS", {"t.txt"}};
  drives->drives[L'Y'] = {4, L"NTFS", {"y.txt"}};
  drives->drives[L'Y'].fail = true;
  tracker->folderDrives = {L'Y'};
  ASSERT_TRUE(RunRebuild({L"T:", L"Y:"}, 0));
  EXPECT_EQ(DriveEntries().count("Y:"), 1u);
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  const Text path = TempIndexPath((L"tolvar-engine-" + zem::Utf8ToUtf16(test) + L".db").c_str());
  ASSERT_TRUE(SaveIndexFile(*engine, path));
  drives->drives[L'Y'].fail = false;
  recorder.Clear();
  const int32_t loaded = engine->LoadDatabase(path);
  _wremove(path.c_str());
  ASSERT_EQ(loaded, 0);
  EXPECT_TRUE(WaitUntil([&] { return recorder.Count(5) == 1 && engine->rebuildThread.Wait(0); }))
      << "the load's rescan of Y:";
  EXPECT_EQ(Paths(), (std::set<std::string>{"T:", "T:\\t.txt", "Y:", "Y:\\y.txt"}));
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

// A scan through the engine runs its passes with the engine's own parts:
// every new row is rated by the rules read when the engine was built, and a
// folder's desktop.ini names it.
TEST_F(Rebuild, ScanPassesUseTheEnginesRatingRulesAndDesktopIniNames) {
  const std::string folder = "T:\\wire-names-" + std::to_string(zem::CurrentThreadId());
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
  {
    FILE* f = std::fopen((folder + "\\desktop.ini").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("[.ShellClassInfo]\r\nLocalizedResourceName=Shown Name\r\n", f);
    std::fclose(f);
  }
  engine->lock.WriteLock();
  for (const wchar_t* field : {L"文件评分", L"别名", L"修改时间"}) engine->database.AddField(field, L"");
  engine->lock.WriteUnlock();
  const std::string name = folder.substr(3);
  DriveScript script;
  script.files = {name + "\\", name + "\\desktop.ini", name + "\\report.docx", "setup.exe", "x.tmp"};
  script.newRowPasses = true;
  drives->drives[L'T'] = script;
  const bool rebuilt = RunRebuild({L"T:"}, 1);
  std::remove((folder + "\\desktop.ini").c_str());
  RemoveDirectoryA(folder.c_str());
  ASSERT_TRUE(rebuilt);

  auto& db = engine->database;
  const auto* rater = engine->Rater();
  ASSERT_NE(rater, nullptr);
  int32_t rated = 0;
  zem::FileId named = -1;
  for (zem::FileId id = 0; id < db.RowCount(); ++id) {
    if (!db.IsIdValid(id) || db.GetParent(id) < 0) continue;
    const std::string path = zem::Utf16ToUtf8(engine->GetFilePath(id));
    const size_t cut = path.rfind('\\');
    const std::string leaf = path.substr(cut + 1);
    const uint16_t expected = rater->RateFile(leaf.data(), int32_t(leaf.size()), path.data(), int32_t(path.size()),
                                              db.IsDir(id), db.GetModifyDate(id), 0);
    EXPECT_EQ(db.GetRating(id), expected) << path;
    rated += expected != 0;
    if (path == folder) named = id;
  }
  EXPECT_GT(rated, 0) << "no rule gave any of the rows a rating";
  ASSERT_GE(named, 0);
  const auto alias = db.GetAliasView(named);
  EXPECT_EQ(std::string(alias.bytes ? alias.bytes : "", size_t(std::max(0, alias.length))), "Shown Name");
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing

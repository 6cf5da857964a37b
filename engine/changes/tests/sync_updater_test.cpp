// The sync updater: drives to watchers, resuming, status texts, the
// back-pressure of the journal handlers, journal errors, removed drives,
// start and stop, and passes of the sync thread.
#include "engine/changes/tests/sync_fakes.h"
#include "engine/database/changes/drive_entries.h"

#include <thread>

#include "engine/foundation/time/timers.h"

namespace synctest {
namespace {

// Fixture for the updater on the fake engine. Watcher and sync threads are real, while the clock
// is moved by hand, so tests wait for threads in real time and age changes through the clock. A
// test sets the script before AddPath, since the journal factory reads it there.
class UpdaterTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    engine.probe.types = {{L'C', 3}, {L'E', 2}, {L'F', 3}, {L'G', 5}};
    engine.probe.fileSystems = {{L'C', L"NTFS"}, {L'F', L"FAT32"}};
    // Bit n is the letter n places after A: bit 2 is C, bit 4 is E and bit 5 is F. Tests take a
    // drive away by clearing its bit.
    engine.probe.bits = (1u << 2) | (1u << 4) | (1u << 5);
    auto fake = std::make_unique<FakeAttributes>();
    // The raw pointer is taken before the fake moves into the updater. It is good until TearDown
    // resets the updater.
    attributes = fake.get();
    updater = std::make_unique<rg_WenJianTongBuGengXinQi>(engine, &clock, std::move(fake), [this](wchar_t letter) {
      auto j = std::make_unique<ScriptedUsnJournal>();
      // The first three values are the journal id 1, the first USN 100 and the next USN 1000.
      // Tests measure against them: a start at 50 is too old, and a start with two zeros begins at
      // 1000.
      j->data = {1, 100, 1000, 0, 0, 0, 0};
      // The script fills the journal before it is handed over, so its steps are in place before a
      // watcher thread can read.
      if (script) script(*j, letter);
      std::lock_guard<std::mutex> g(mutex);
      journals.push_back(j.get());
      return std::unique_ptr<UsnJournal>(std::move(j));
    });
    engine.updater = updater.get();
  }
  // StopAll comes first, so the threads have ended while the script, the journals and the mutex
  // they use still exist. The engine's pointer is cleared before the updater goes, so that it
  // never dangles.
  void TearDown() override {
    updater->StopAll();
    engine.updater = nullptr;
    updater.reset();
    SyncTest::TearDown();
  }
  // The i-th journal opened in this test, counted from 0 over all letters, or null if the factory
  // has not made that many. Adding C: three times gives journals 0, 1 and 2.
  ScriptedUsnJournal* Journal(size_t i) {
    std::lock_guard<std::mutex> g(mutex);
    return i < journals.size() ? journals[i] : nullptr;
  }
  // Polls about once a millisecond of real time and checks once more after the last sleep, so a
  // condition that comes true at the very end still counts. The manual clock plays no part in the
  // limit.
  template <class Pred>
  static bool WaitFor(Pred pred, int ms = 5000) {
    for (int i = 0; i < ms; ++i) {
      if (pred()) return true;
      zem::SleepPrecise(1);
    }
    return pred();
  }
  // Fills the queue up to n entries by pushing the same record again and again. The entries belong
  // to D:, so a test that drops the changes of C: leaves them in place and the counts stay
  // predictable.
  void FillQueue(int32_t n) {
    const auto rec = Rec(1, 5, L"filler", 0);
    while (updater->Queue().Count() < n) updater->Queue().PushHardLinkChanged(L'D', View(rec));
  }

  ManualSyncClock clock;
  FakeAttributes* attributes = nullptr;
  std::unique_ptr<rg_WenJianTongBuGengXinQi> updater;
  // An empty script gives a journal without prepared steps. The same script runs for each journal
  // opened, also when a drive is added again.
  std::function<void(ScriptedUsnJournal&, wchar_t)> script;
  // Guards the list of journals, which the factory extends and Journal reads.
  std::mutex mutex;
  std::vector<ScriptedUsnJournal*> journals;
};

// Drives that are not followed still answer with the success text, so the status alone does not
// tell that a watcher exists; the counts do. A position the journal no longer covers gets its own
// text and leaves neither a watcher nor an open volume behind.
TEST_F(UpdaterTest, DriveKindsAndStatusTexts) {
  EXPECT_EQ(updater->AddPath(L'E', 0, 0, false), L"成功") << "removable";
  EXPECT_EQ(updater->AddPath(L'G', 0, 0, false), L"成功") << "optical";
  EXPECT_EQ(updater->AddPath(L'Q', 0, 0, false), L"成功") << "no such drive";
  EXPECT_EQ(updater->WatcherCount(), 0);
  EXPECT_TRUE(updater->DirectoryWatcher().Entries().empty());
  // The scripted journal has id 1, so 99 is refused. In the next call id 0 skips that comparison,
  // and 50 is refused for lying below the first USN, 100.
  EXPECT_EQ(updater->AddPath(L'C', 99, 0, false), L"USN被覆盖") << "a journal id that no longer exists";
  EXPECT_EQ(updater->AddPath(L'C', 0, 50, false), L"USN被覆盖") << "a position before the journal's first USN";
  EXPECT_EQ(updater->WatcherCount(), 0);
  EXPECT_TRUE(attributes->opened.empty());
  // A matching id with start 0 is accepted: zero means no given position and is not compared with
  // the first USN.
  EXPECT_EQ(updater->AddPath(L'C', 1, 0, false), L"成功");
  EXPECT_EQ(updater->WatcherCount(), 1);
  EXPECT_EQ(attributes->opened, std::vector<wchar_t>{L'C'});
}

TEST_F(UpdaterTest, AnNtfsDriveAddedTwiceResumesWhereTheFirstWatcherStood) {
  script = [](ScriptedUsnJournal& j, wchar_t) {
    // The buffer leads with 600, the position of the next read, while its record sits at 500. The
    // watcher's current USN becomes 500, the last record consumed, and that is what a resume hands
    // on.
    j.AddRead(UsnBufferWriter(600).Add({7, 5, 500, 0, kReasonFileCreate, 0x20, L"a"}).bytes());
  };
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, true), L"成功");
  // The watcher thread moves its USN while the test looks on, so the list lock is held for the
  // lookup.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(updater->WatcherListLock());
    return updater->GetWatcherUsn(L'C') == 500;
  }));
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, true), L"成功");
  EXPECT_EQ(updater->WatcherCount(), 1);
  ASSERT_TRUE(WaitFor([&] { return Journal(1) && !Journal(1)->Requests().empty(); }));
  // The call passed zeros, which alone would start at 1000. The resume flag replaces them with the
  // 500 the first watcher had reached.
  EXPECT_EQ(Journal(1)->Requests()[0].StartUsn, 500);
  {
    std::lock_guard<std::mutex> g(updater->WatcherListLock());
    EXPECT_EQ(updater->FindWatcher(L'C')->SkipUsn(), 500) << "the record consumed before is not read twice";
  }
  // Without the resume flag the given position holds.
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return Journal(2) && !Journal(2)->Requests().empty(); }));
  EXPECT_EQ(Journal(2)->Requests()[0].StartUsn, 1000);
}

TEST_F(UpdaterTest, NonNtfsAndNetworkDrivesGoToTheDirectoryWatcherBeforeStart) {
  // A share reports the server's file system, NTFS often, but its volume
  // has no journal this machine can read.
  const struct {
    uint32_t type;
    const wchar_t* fileSystem;
  } walked[] = {{4, L"NTFS"}, {4, L""}, {4, L"FAT32"}, {6, L"FAT32"}};
  // Type 4 goes to the directory watcher whatever its file system, NTFS or an empty name included.
  // The removal at the end of the round matters: without it the entries of one case would add to
  // the count of the next.
  for (const auto& c : walked) {
    engine.probe.types[L'T'] = c.type;
    engine.probe.fileSystems[L'T'] = c.fileSystem;
    EXPECT_EQ(updater->AddPath(L'T', 0, 0, false), L"成功") << c.type << " " << zem::Utf16ToUtf8(c.fileSystem);
    EXPECT_EQ(updater->WatcherCount(), 0) << c.type << " " << zem::Utf16ToUtf8(c.fileSystem);
    EXPECT_EQ(updater->DirectoryWatcher().Entries().size(), 2u) << c.type << " " << zem::Utf16ToUtf8(c.fileSystem);
    updater->RemovePath(L'T');
  }
  engine.probe.types[L'T'] = 3;
  engine.probe.fileSystems[L'T'] = L"FAT32";
  ASSERT_EQ(updater->AddPath(L'T', 0, 0, false), L"成功");
  // One root is registered twice, first with the filter for directories and then with the one for
  // files. The checks below rely on that order.
  const auto entries = updater->DirectoryWatcher().Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, L"T:\\");
  EXPECT_EQ(entries[0].filter, tolvar_file::kWatchFilterDirectories);
  EXPECT_EQ(entries[1].filter, tolvar_file::kWatchFilterFiles);
  for (uint32_t bit : {0x1u, 0x8u, 0x10u})  // file name, size, last write
    EXPECT_NE(entries[1].filter & bit, 0u) << "what a modification on the sync path needs: " << bit;
  // Removing takes out both registrations of the root. (Not watched here:
  // T: is the whole build folder; the watcher runs on W: in the drive tests.)
  EXPECT_TRUE(updater->RemovePath(L'T'));
  EXPECT_TRUE(updater->DirectoryWatcher().Entries().empty());
  EXPECT_FALSE(updater->RemovePath(L'T'));
  // Before Start, adding T: only registered the root. Once the updater runs, adding a drive also
  // has to open it, so F: reports at once that it cannot be opened.
  EXPECT_TRUE(updater->Start());
  EXPECT_FALSE(updater->Start()) << "the sync thread exists";
  EXPECT_EQ(updater->AddPath(L'F', 0, 0, false), L"打开分区失败") << "F: cannot be opened";
}

TEST_F(UpdaterTest, TheRealJournalUnderThisSystemCannotBeWatched) {
  auto fake = std::make_unique<FakeAttributes>();
  // No journal factory is passed here, unlike in SetUp, so this updater goes to the journal of the
  // real C: volume. The failure has a text of its own, different from the one for an overwritten
  // USN.
  rg_WenJianTongBuGengXinQi real(engine, &clock, std::move(fake));
  const zem::Text status = real.AddPath(L'C', 0, 0, false);
  EXPECT_EQ(status, L"监听失败");
  EXPECT_EQ(real.WatcherCount(), 0);
  real.StopAll();
}

// Traces the mark with two records. At 3001 entries the handler for a waits; one entry taken out
// leaves 3000, a goes in and makes 3001 again, so b waits. The pause flag lifts the limit and b
// makes 3002.
TEST_F(UpdaterTest, WatcherThreadsStallAboveTheHighWaterMark) {
  std::atomic<bool> played{false};
  script = [&](ScriptedUsnJournal& j, wchar_t) {
    j.AddRead(UsnBufferWriter(600)
                  .Add({7, 5, 500, 0, kReasonFileCreate, 0x20, L"a"})
                  .Add({8, 5, 501, 0, kReasonFileCreate, 0x20, L"b"})
                  .bytes(),
              [&] { played = true; });
  };
  FillQueue(3001);
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return played.load(); }));
  // The script step being played does not mean the handler has run. The pause gives a handler that
  // fails to wait enough time to push its change and be noticed in the count.
  zem::SleepPrecise(100);
  EXPECT_EQ(updater->Queue().Count(), 3001) << "the handler waits";
  {
    std::lock_guard<std::mutex> g(updater->WatcherListLock());
    // The USN moves only after the handler is through. Were it moved earlier, a watcher resumed
    // from it would skip a change that never reached the queue.
    EXPECT_EQ(updater->GetWatcherUsn(L'C'), 1000) << "the record is not consumed yet";
  }
  // The far negative argument takes an entry out whatever its age, so the test need not move the
  // clock to make room.
  ASSERT_NE(updater->Queue().PopReady(-100000000), nullptr);  // one applied
  ASSERT_TRUE(WaitFor([&] { return updater->Queue().Count() == 3001; }));
  zem::SleepPrecise(50);
  EXPECT_EQ(updater->Queue().Count(), 3001) << "the second change waits again";
  updater->pauseFlag = 1;
  ASSERT_TRUE(WaitFor([&] { return updater->Queue().Count() == 3002; })) << "with the pause flag it queues";
  // The last entry must be b: changes keep the order of their records even though both had to
  // wait.
  const auto last = updater->Queue().Snapshot().back();
  EXPECT_EQ(UsnRecordFileNameUtf8(last.Record()), "b");
}

TEST_F(UpdaterTest, StoppingWakesAHandlerBlockedByAFullQueue) {
  std::atomic<bool> played{false};
  script = [&](ScriptedUsnJournal& j, wchar_t) {
    j.AddRead(UsnBufferWriter(600).Add({7, 5, 500, 0, kReasonFileCreate, 0x20, L"a"}).bytes(),
              [&] { played = true; });
  };
  // Nothing takes entries out in this test, so the queue stays above the mark and only the stop
  // can release the handler.
  FillQueue(3001);
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return played.load(); }));
  zem::SleepPrecise(30);
  const int64_t before = zem::TickCountMs();
  EXPECT_TRUE(updater->RemovePath(L'C'));
  // The limit is in real time. RemovePath has to wait for the watcher thread, so a handler that
  // kept waiting for room would hold it up.
  EXPECT_LT(zem::TickCountMs() - before, 2000);
  // 3001 shows two things: the blocked change was not pushed on the way out, and removing C: did
  // not touch the fillers of D:.
  EXPECT_EQ(updater->Queue().Count(), 3001) << "the change is dropped";
}

// Every journal here fails on its first read, so each AddPath runs the error path once, under
// different conditions: the drive present, the drive gone, and the engine scanning. The rebuild
// count carries over, so it must stay at 1 after the first part.
TEST_F(UpdaterTest, JournalErrorsRescanAPresentDriveOrDropItsChanges) {
  script = [](ScriptedUsnJournal& j, wchar_t) { j.AddError(kErrorJournalEntryDeleted); };
  updater->Queue().PushHardLinkChanged(L'C', View(Rec(1, 5, L"x", 0)));
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return engine.rebuilds == 1; }));
  EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"});
  EXPECT_EQ(updater->pauseFlag.load(), 1);
  EXPECT_EQ(updater->Queue().Count(), 0) << "its queued changes dropped";

  // A drive that is gone: only its changes are dropped.
  updater->pauseFlag = 0;
  // With no bit set C: counts as gone. Of the two entries pushed next, the one for C: goes and the
  // one for D: stays, which leaves 1.
  engine.probe.bits = 0;
  updater->Queue().PushHardLinkChanged(L'C', View(Rec(1, 5, L"x", 0)));
  updater->Queue().PushHardLinkChanged(L'D', View(Rec(1, 5, L"y", 0)));
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return updater->Queue().Count() == 1; }));
  EXPECT_EQ(engine.rebuilds, 1);

  // While the engine scans, nothing is done.
  engine.probe.bits = 1u << 2;
  // The entry for D: is still queued from the part before, so the new one for C: makes 2, and both
  // must survive the error.
  engine.state = 3;
  updater->Queue().PushHardLinkChanged(L'C', View(Rec(1, 5, L"x", 0)));
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  // This is the third AddPath of the test, hence journal 2. The pause after it gives a wrong
  // rescan or drop time to show.
  ASSERT_TRUE(WaitFor([&] { return Journal(2) && Journal(2)->ScriptDone(); }));
  zem::SleepPrecise(50);
  EXPECT_EQ(updater->Queue().Count(), 2);
  EXPECT_EQ(engine.rebuilds, 1);
  // The engine is set back to idle before TearDown stops the updater.
  engine.state = 0;
}

// A journal error while the engine scans another drive ends the watcher;
// once the engine is idle the sync thread's idle pass asks for the rescan.
TEST_F(UpdaterTest, AJournalErrorDuringAScanIsHandledOnceTheEngineIsIdle) {
  script = [](ScriptedUsnJournal& j, wchar_t) { j.AddError(kErrorJournalEntryDeleted); };
  engine.state = 3;
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  // Waits for the error step and also for the end of the thread, so that the passes below meet a
  // drive whose watcher is already dead.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard<std::mutex> g(updater->WatcherListLock());
    return Journal(0)->ScriptDone() && !updater->FindWatcher(L'C')->IsThreadRunning();
  }));
  // No sync thread was started, so the test runs the passes itself, one at a time. False means
  // that no change was applied, even in the pass that asks for the rescan.
  EXPECT_FALSE(updater->SyncPass());
  EXPECT_EQ(engine.rebuilds, 0) << "not while the engine scans";
  engine.state = 0;
  EXPECT_FALSE(updater->SyncPass());
  EXPECT_EQ(engine.rebuilds, 1);
  EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"});
  // A further pass must not ask again: the drive is forgotten as soon as its rescan is accepted.
  EXPECT_FALSE(updater->SyncPass());
  EXPECT_EQ(engine.rebuilds, 1) << "once";
}

TEST_F(UpdaterTest, AJournalErrorGivesUpTheLockWhenItsWatcherIsStopped) {
  std::atomic<bool> played{false};
  script = [&](ScriptedUsnJournal& j, wchar_t) { j.AddError(kErrorJournalEntryDeleted, [&] { played = true; }); };
  // The stopping thread holds the write lock, as a partial rebuild does.
  ASSERT_EQ(engine.lock.WriteLock(), 1);
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return played.load(); }));
  // Gives the error handler time to reach its wait for the engine lock, which this thread holds.
  // RemovePath then waits for a thread that waits for this one, unless the handler gives up.
  zem::SleepPrecise(150);
  const int64_t before = zem::TickCountMs();
  EXPECT_TRUE(updater->RemovePath(L'C')) << "no deadlock";
  EXPECT_LT(zem::TickCountMs() - before, 2000);
  engine.lock.WriteUnlock();
  // The abandoned error asked for no rebuild, neither while the lock was held nor on giving up.
  EXPECT_EQ(engine.rebuilds, 0);
}

// A removed drive loses its watch and queued changes once, and keeps its
// rows and its entry with the saved position, for the start that finds it
// again to resume it; it is reported again when it goes away again.
TEST_F(UpdaterTest, RemovedDrivesRaiseEvent17AndKeepTheirRowsAndEntry) {
  // The drive needs an entry with a saved position, as the checks at the end compare it with the
  // values written here, id 1 and USN 700.
  Write([&] {
    AddFile("a.txt", root, 101);
    rg_Zemlok_ShuJuKu::SetDriveUsnJournalId(engine.db, L"C:", 1);
    rg_Zemlok_ShuJuKu::SetDriveUsnNumber(engine.db, L"C:", 700);
  });
  ASSERT_EQ(updater->AddPath(L'C', 1, 700, false), L"成功");
  engine.Record(kEventDriveRemoved);
  updater->Queue().PushHardLinkChanged(L'C', View(Rec(1, 5, L"x", 0)));
  const uint32_t present = engine.probe.bits;
  // Only E: is left, so F: has gone as well. A single event for C: follows, because F: was never
  // added here.
  engine.probe.bits = 1u << 4;
  engine.state = 4;
  EXPECT_EQ(updater->CheckRemovedDrives(), 0) << "only while the engine is idle";
  engine.state = 0;
  // One call raises the event, ends the watcher and drops the queued change, while the rows and
  // the saved position remain.
  EXPECT_EQ(updater->CheckRemovedDrives(), 1);
  auto events = engine.Events(kEventDriveRemoved);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].first, "C:");
  EXPECT_EQ(updater->WatcherCount(), 0);
  EXPECT_EQ(updater->Queue().Count(), 0);
  EXPECT_GE(IdOf("C:\\a.txt"), 0);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveLetters(engine.db), zem::TextArray{L"C:"});
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnJournalId(engine.db, L"C:"), 1);
  EXPECT_EQ(rg_Zemlok_ShuJuKu::GetDriveUsnNumber(engine.db, L"C:"), 700);
  EXPECT_EQ(updater->CheckRemovedDrives(), 0) << "reported once while it stays away";
  EXPECT_EQ(engine.Events(kEventDriveRemoved).size(), 1u);
  engine.probe.bits = present;
  // This call reports nothing but is needed: it sees the drive present again and so clears the
  // mark that it was reported. Without it the next absence would count as the same one.
  EXPECT_EQ(updater->CheckRemovedDrives(), 0);
  engine.probe.bits = 1u << 4;
  EXPECT_EQ(updater->CheckRemovedDrives(), 1) << "back and gone again";
  // StopAll forgets which drives were reported. C: is still away, so the next check reports it
  // again, the third event: first loss, second loss, new run.
  updater->StopAll();
  EXPECT_EQ(updater->CheckRemovedDrives(), 1) << "reported again by the next run";
  EXPECT_EQ(engine.Events(kEventDriveRemoved).size(), 3u);
}

TEST_F(UpdaterTest, StopAllRaisesEvent15OnlyWhenSomethingRan) {
  engine.Record(kEventSyncStopped);
  updater->StopAll();
  EXPECT_TRUE(engine.Events(kEventSyncStopped).empty());
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  // A single watcher is enough to count as running; the sync thread was never started here.
  EXPECT_TRUE(updater->IsRunning());
  updater->StopAll();
  EXPECT_FALSE(updater->IsRunning());
  EXPECT_EQ(engine.Events(kEventSyncStopped).size(), 1u);
  EXPECT_EQ(updater->WatcherCount(), 0);
  // Stopping also gives back the volume handle that the attribute reader opened when the drive was
  // added.
  EXPECT_FALSE(attributes->HasVolumeHandle(L'C'));
}

// StopAll from a thread that holds the engine lock, while the sync thread
// idles or waits to apply a change: the sync thread gives up its lock wait.
TEST_F(UpdaterTest, StopAllReturnsWhileTheCallerHoldsTheEngineLock) {
  struct Case {
    const char* name;
    bool write;           // the stopper's level
    bool changeInHand;    // the sync thread is applying a change
  };
  const Case cases[] = {{"write level, idle", true, false},
                        {"read level, idle", false, false},
                        {"write level, change in hand", true, true}};
  // The rounds share one updater, so each also shows that Start works again after StopAll.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> inHandler{false};
    engine.On(kEventFileCreating, [&](const char*, const char*) {
      inHandler = true;
      zem::SleepPrecise(200);  // meanwhile the stopper takes the lock
      return 0;
    });
    // The file has attributes, so a change that slipped through would create a row, and the check
    // at the end of the round would see it.
    attributes->byPath["C:\\held.txt"] = {5, 0x20, 45000, 45000, 45000};
    if (c.changeInHand) {
      updater->Queue().PushPathChange(1, 0, L"C:\\held.txt", L"");
      // Changes younger than 100 ms are left in the queue. The clock is moved before Start, so the
      // first pass finds this one old enough.
      clock.Advance(500);
    }
    ASSERT_TRUE(updater->Start());
    if (c.changeInHand) ASSERT_TRUE(WaitFor([&] { return inHandler.load(); }));
    else ASSERT_TRUE(WaitFor([&] { return clock.ElapsedMs() > 3000; })) << "a few idle passes";
    // Taken while the handler sleeps or the thread idles. The sync thread needs this lock to apply
    // its change, so from here on it cannot finish before the unlock below.
    ASSERT_EQ(c.write ? engine.lock.WriteLock() : engine.lock.ReadLock(), 1);
    // Longer than the 200 ms the handler sleeps, so the handler has returned and the thread has
    // gone on to the lock before StopAll is called.
    zem::SleepPrecise(400);  // the sync thread now waits for the lock
    const int64_t before = zem::TickCountMs();
    updater->StopAll();
    EXPECT_LT(zem::TickCountMs() - before, 2000) << "no deadlock";
    EXPECT_FALSE(updater->IsSyncThreadAlive());
    c.write ? engine.lock.WriteUnlock() : engine.lock.ReadUnlock();
    EXPECT_EQ(IdOf("C:\\held.txt"), -1) << "the change is dropped with the queue";
  }
}

// A handler on the sync thread that stops tracking: the thread cannot wait
// for itself; it drops the change in hand and ends; tracking starts again.
TEST_F(UpdaterTest, StopAllFromAHandlerOnTheSyncThread) {
  engine.Record(kEventSyncStopped);
  std::atomic<int> calls{0};
  // The handler answers 0, as the one in the test above does, so it is the stop and not the answer
  // that keeps the file out of the index.
  engine.On(kEventFileCreating, [&](const char*, const char*) {
    ++calls;
    updater->StopAll();
    return 0;
  });
  attributes->byPath["C:\\n.txt"] = {5, 0x20, 45000, 45000, 45000};
  updater->Queue().PushPathChange(1, 0, L"C:\\n.txt", L"");
  clock.Advance(500);
  ASSERT_TRUE(updater->Start());
  // One call alone would not do: the handler is still running at that point. The thread must also
  // have left its loop, although nobody outside waited for it.
  ASSERT_TRUE(WaitFor([&] { return calls.load() == 1 && !updater->IsSyncThreadAlive(); }, 3000))
      << "the sync thread ended";
  EXPECT_EQ(engine.Events(kEventSyncStopped).size(), 1u);
  EXPECT_EQ(IdOf("C:\\n.txt"), -1) << "the change in hand is dropped";
  EXPECT_EQ(updater->Queue().Count(), 0);

  // From here the event is only recorded, so the second run is not stopped from within.
  engine.Record(kEventFileCreating);
  // Start is repeated because it may refuse for a moment while the ended thread is being cleared
  // away.
  ASSERT_TRUE(WaitFor([&] { return updater->Start(); }, 3000)) << "tracking starts again";
  // StopAll emptied the queue, so the change is pushed anew. It is the same path, which shows that
  // the dropped change left nothing behind.
  updater->Queue().PushPathChange(1, 0, L"C:\\n.txt", L"");
  clock.Advance(500);
  EXPECT_TRUE(WaitFor([&] { return IdOf("C:\\n.txt") >= 0; }));
}

TEST_F(UpdaterTest, ThreadsCarryTheirNames) {
  std::wstring watcherName;
  script = [&](ScriptedUsnJournal& j, wchar_t) {
    // The buffer holds just its leading USN and no record. The step exists to run the callback on
    // the watcher thread, where the current thread's name can be read.
    j.AddRead(UsnBufferWriter(600).bytes(), [&] {
      watcherName = rg_TolvarMoKuai_YiChangBuHuo::GetCurrentThreadName();
    });
  };
  std::wstring syncName;
  engine.On(kEventFileCreating, [&](const char*, const char*) {
    syncName = rg_TolvarMoKuai_YiChangBuHuo::GetCurrentThreadName();
    return 1;
  });
  ASSERT_EQ(updater->AddPath(L'C', 0, 0, false), L"成功");
  ASSERT_TRUE(WaitFor([&] { return Journal(0)->ScriptDone(); }));
  EXPECT_EQ(watcherName, L"USN监听线程");
  // The clock is not moved by hand here. Idle passes of the sync thread move it by about a second,
  // which makes the change old enough.
  updater->Queue().PushPathChange(1, 0, L"C:\\n.txt", L"");
  ASSERT_TRUE(updater->Start());
  ASSERT_TRUE(WaitFor([&] { return !syncName.empty(); }));
  EXPECT_EQ(syncName, L"文件同步线程");
}

TEST_F(UpdaterTest, SyncPassesApplyOnlyOldEnoughChanges) {
  attributes->byPath["C:\\n.txt"] = {5, 0x20, 45000, 45000, 45000};
  updater->Queue().PushPathChange(1, 0, L"C:\\n.txt", L"");
  clock.Advance(50);
  // The change is 50 ms old, so the pass idles and moves the manual clock by about 1000 ms. At the
  // next pass it is past the limit and is applied, and that pass returns true.
  EXPECT_FALSE(updater->SyncPass()) << "younger than 100 ms: the pass idles";
  EXPECT_GE(clock.ElapsedMs(), 1001) << "about one second";
  EXPECT_EQ(IdOf("C:\\n.txt"), -1);
  EXPECT_TRUE(updater->SyncPass());
  EXPECT_GE(IdOf("C:\\n.txt"), 0);

  attributes->byPath["C:\\m.txt"] = {5, 0x20, 45000, 45000, 45000};
  updater->Queue().PushPathChange(1, 0, L"C:\\m.txt", L"");
  // Old enough by 400 ms, so age no longer holds the change back. What stops it below is first the
  // pause flag and then the busy engine, each tested alone.
  clock.Advance(500);
  updater->pauseFlag = 1;
  EXPECT_FALSE(updater->SyncPass());
  EXPECT_EQ(updater->Queue().Count(), 1) << "paused: it stays queued";
  updater->pauseFlag = 0;
  engine.busy = true;
  EXPECT_FALSE(updater->SyncPass());
  engine.busy = false;
  // Neither hold lost the change: the first pass after both are lifted applies it.
  EXPECT_TRUE(updater->SyncPass());
  EXPECT_GE(IdOf("C:\\m.txt"), 0);
}

}  // namespace
}  // namespace synctest

namespace synctest {
namespace {

TEST_F(UpdaterTest, DirectoryWatcherKindsFiveAndSix) {
  // A new name whose old name did not come just before it: a creation.
  updater->OnDirectoryChange(tolvar_file::kChangeNewNameAlone, 0, L"C:\\n.txt", L"");
  auto snap = updater->Queue().Snapshot();
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].kind, 1);
  EXPECT_EQ(snap[0].path, "C:\\n.txt");
  // Changes lost: the drive is rescanned and its queued changes dropped.
  updater->OnDirectoryChange(tolvar_file::kChangesLost, 1, L"C:\\", L"");
  // The creation queued above belongs to C: too, so it is dropped with the rest. The rescan will
  // find that file anyway.
  EXPECT_EQ(engine.rebuilds, 1);
  EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"});
  EXPECT_EQ(updater->Queue().Count(), 0);
  EXPECT_EQ(updater->pauseFlag.load(), 1);
}

// A rescan refused as a rebuild runs is asked again at the sync thread's
// idle pass until accepted: the drive is not left unwatched or stale for
// the session. Another refusal is not asked again, nor a drive taken out
// of the index or gone from the machine meanwhile.
TEST_F(UpdaterTest, ARescanRefusedAsARebuildRunsIsAskedAgainOnceIdle) {
  // A way for a drive to need a rescan. Both ways must end in the same memory of failed drives, so
  // both run through the same steps.
  struct Case {
    const char* name;
    std::function<void()> trigger;
  };
  const Case cases[] = {
      {"folder changes lost", [this] { updater->OnDirectoryChange(tolvar_file::kChangesLost, 1, L"C:\\", L""); }},
      {"journal error", [this] { updater->OnUsnError(L'C', nullptr); }},
  };
  // Ways for the drive to disappear between the refusal and the retry. Each is undone by its back
  // step, so the next one starts with C: present and in the index.
  const struct {
    const char* name;
    std::function<void()> away;
    std::function<void()> back;
  } meanwhile[] = {
      {"out of the index", [this] { rg_Zemlok_ShuJuKu::RemoveDriveEntry(engine.db, L"C:"); },
       [this] { rg_Zemlok_ShuJuKu::AddDriveEntry(engine.db, L"C:"); }},
      {"letter gone", [this] { engine.probe.bits &= ~(1u << 2); }, [this] { engine.probe.bits |= 1u << 2; }},
  };
  // The retry passes over drives that are not in the index, so C: needs an entry before the first
  // case.
  rg_Zemlok_ShuJuKu::AddDriveEntry(engine.db, L"C:");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears drives still remembered, so the counts below start from none. The loop ends because
    // the engine accepts at this point.
    while (updater->RetryFailedDrives() != 0) {
    }
    engine.refusedRescans = 0;
    // The code 50 is the refusal that is asked again, and 33 below stands for the others.
    engine.refuseRescan = 50;
    c.trigger();
    EXPECT_EQ(engine.refusedRescans.load(), 1);
    EXPECT_TRUE(engine.ScanQueue().empty());
    // The result counts the drives the call dealt with, not the rescans accepted. It is 1 here
    // although the engine refused again, which the refusal count of 2 shows.
    EXPECT_EQ(updater->RetryFailedDrives(), 1) << "still refused: asked again";
    EXPECT_EQ(engine.refusedRescans.load(), 2);
    engine.refuseRescan = 0;
    EXPECT_EQ(updater->RetryFailedDrives(), 1);
    EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"});
    EXPECT_EQ(updater->RetryFailedDrives(), 0) << "accepted: not asked again";
    engine.refuseRescan = 33;
    c.trigger();
    EXPECT_EQ(updater->RetryFailedDrives(), 0) << "another refusal is not asked again";
    for (const auto& m : meanwhile) {
      SCOPED_TRACE(m.name);
      engine.refuseRescan = 50;
      c.trigger();
      // The drive goes after the refusal was noted, so it is on the list when the retry runs. The
      // engine would now accept, so only the retry's own check prevents a rescan.
      m.away();
      engine.refuseRescan = 0;
      EXPECT_EQ(updater->RetryFailedDrives(), 1);
      // The one C: is still the rescan accepted earlier in this round; a wrong one would add a
      // second entry.
      EXPECT_EQ(engine.ScanQueue(), std::vector<std::string>{"C:"}) << "no rescan at the retry";
      EXPECT_EQ(updater->RetryFailedDrives(), 0);
      m.back();
    }
    engine.refuseRescan = 0;
    {
      std::lock_guard<std::mutex> g(engine.eventMutex);
      // Emptied for the next case, which expects no rescan after its refused trigger.
      engine.scanQueue.clear();
    }
  }
}

}  // namespace
}  // namespace synctest

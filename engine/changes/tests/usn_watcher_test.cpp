// The USN watcher on scripted journals: rename pairing, pending old names,
// the system folder's records, the sweep, the skip and current USN, bad
// records and journal errors.
#include "engine/changes/tests/sync_fakes.h"

#include <thread>

#include "engine/foundation/time/timers.h"

namespace synctest {
namespace {

constexpr uint64_t kParent = 5;
// An NTFS file reference: the low 48 bits are the record number, here 29, and the upper 16 the
// sequence number, here 3. A comparison has to cope with both parts being set.
constexpr uint64_t kSystemFolder = (uint64_t(3) << 48) | 29;

// Fixture that plays a scripted journal to one watcher and writes each event as a line of text,
// such as "renamed a>b", so a test compares whole sequences. Handlers run on the watcher thread,
// so the log has a lock.
class WatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    log.clear();
    errorTexts.clear();
    // A test may call SetUp again to start afresh, so the old watcher is stopped before it is
    // replaced.
    if (watcher) watcher->Stop();
    journal = new ScriptedUsnJournal();
    journal->data = {1, 0, 1000, 0, 0, 0, 0};
    // The factory wraps the same raw pointer on every call, so a volume may be opened once per
    // SetUp. A second opening would give the journal two owners.
    watcher = std::make_unique<rg_USNWenJianJianShiLei>(clock, [this](wchar_t) {
      return std::unique_ptr<UsnJournal>(journal);
    });
    auto record = [this](const char* what) {
      return [this, what](intptr_t, wchar_t, const UsnRecordView& r) {
        Log(std::string(what) + " " + UsnRecordFileNameUtf8(r));
        return 0;
      };
    };
    watcher->OnCreated.Set(record("created"));
    watcher->OnDeleted.Set(record("deleted"));
    watcher->OnModified.Set(record("modified"));
    watcher->OnHardLinkChanged.Set(record("hardlink"));
    watcher->OnOrphanOldName.Set([this](intptr_t, wchar_t, const UsnRecordView& r) {
      Log("orphan " + UsnRecordFileNameUtf8(r));
      // Written on the watcher thread without the lock, so it is read after Run has stopped that
      // thread.
      orphanTimes.push_back(clock.ElapsedMs());
      return 0;
    });
    watcher->OnRenamed.Set([this](intptr_t, wchar_t, const UsnRecordView& o, const UsnRecordView& n) {
      Log("renamed " + UsnRecordFileNameUtf8(o) + ">" + UsnRecordFileNameUtf8(n));
      return 0;
    });
    watcher->OnError.Set([this](intptr_t, wchar_t, uint32_t code, const zem::Text& text) {
      Log("error " + std::to_string(code));
      std::lock_guard<std::mutex> g(mutex);
      errorTexts.push_back(text);
      return errorAnswer;
    });
    watcher->OnThreadEnded.Set([this](wchar_t) { Log("ended"); });
  }
  // The watcher is declared before the mutex and the log, so it would be destroyed after them.
  // Stopping it here keeps its handlers from using members that are gone.
  void TearDown() override { watcher->Stop(); }

  void Log(const std::string& s) {
    std::lock_guard<std::mutex> g(mutex);
    log.push_back(s);
  }
  // Returns a copy, so the caller can compare it while the watcher thread goes on logging.
  std::vector<std::string> Logged() {
    std::lock_guard<std::mutex> g(mutex);
    return log;
  }
  // Starts, waits until the script is played and one idle read followed (or
  // the thread ended), stops; the last current USN.
  int64_t Run(int64_t journalId = 0, int64_t startUsn = 0) {
    EXPECT_TRUE(watcher->OpenVolume(L'C'));
    EXPECT_TRUE(watcher->SetStartPosition(journalId, startUsn));
    EXPECT_TRUE(watcher->Start());
    for (int i = 0; i < 5000; ++i) {
      {
        std::lock_guard<std::mutex> g(mutex);
        if (std::find(log.begin(), log.end(), "ended") != log.end()) break;
      }
      // The watcher reads again after it has handled a buffer, so one request more than the steps
      // played shows that the last buffer is finished. With two steps that is the third request.
      if (journal->ScriptDone() && journal->Requests().size() > journal->StepsDone()) break;
      zem::SleepPrecise(1);
    }
    requests = journal->Requests();
    return watcher->Stop();
  }
  UsnBufferWriter Buffer(int64_t next = 2000) { return UsnBufferWriter(next); }
  // Takes the USN last, while the record structure has it third. Parent and attributes are filled
  // in, as few tests care about them.
  static UsnRecordFields R(uint64_t ref, const std::wstring& name, uint32_t reason, int64_t usn,
                           uint64_t parent = kParent) {
    return {ref, parent, usn, 0, reason, 0x20, name};
  }

  ManualSyncClock clock;
  ScriptedUsnJournal* journal = nullptr;  // owned by the watcher once opened
  std::unique_ptr<rg_USNWenJianJianShiLei> watcher;
  std::mutex mutex;
  std::vector<std::string> log;
  std::vector<zem::Text> errorTexts;
  std::vector<int64_t> orphanTimes;
  std::vector<ReadUsnJournalDataV0> requests;
  // What OnError returns: 1 ends the watcher thread, 0 lets it try to carry on.
  int32_t errorAnswer = 1;
};

TEST_F(WatcherTest, ClassifiesRecords) {
  struct Case {
    const char* what;
    std::vector<UsnRecordFields> records;
    std::vector<std::string> expected;
  };
  // Old names wait under their file reference until a new name with the same reference arrives:
  // 7/a then 7/b gives one rename. A new name without a partner counts as a creation, or as a
  // deletion when it lies in the system folder.
  const std::vector<Case> cases = {
      {"A to B, then B to C",
       {R(7, L"a", kReasonRenameOldName, 10), R(7, L"b", kReasonRenameNewName, 11),
        R(7, L"b", kReasonRenameOldName, 12), R(7, L"c", kReasonRenameNewName, 13)},
       {"renamed a>b", "renamed b>c"}},
      {"a second old name of the same file reports the first at once",
       {R(7, L"a", kReasonRenameOldName, 10), R(7, L"a2", kReasonRenameOldName, 11),
        R(7, L"b", kReasonRenameNewName, 12)},
       {"orphan a", "renamed a2>b"}},
      {"an old record carrying FILE_CREATE",
       {R(7, L"a", kReasonRenameOldName | kReasonFileCreate, 10), R(7, L"b", kReasonRenameNewName, 11)},
       {"created a", "renamed a>b"}},
      {"a move into the system folder deletes; records inside it give nothing",
       {R(7, L"a", kReasonRenameOldName, 10), R(7, L"a", kReasonRenameNewName, 11, kSystemFolder),
        R(8, L"x", kReasonFileCreate, 12, kSystemFolder), R(8, L"x", kReasonDataExtend, 13, kSystemFolder)},
       {"deleted a"}},
      {"a new name without an old one", {R(7, L"b", kReasonRenameNewName, 10)}, {"created b"}},
      {"a new name without an old one inside the system folder",
       {R(7, L"b", kReasonRenameNewName, 10, kSystemFolder)},
       {"deleted b"}},
      {"a renamed file deleted with its new name", {R(7, L"a", kReasonRenameOldName, 10),
                                                    R(7, L"b", kReasonRenameNewName | kReasonFileDelete, 11)},
       {"deleted a"}},
      {"the close record of a rename repeats its new name",
       {R(7, L"a", kReasonRenameOldName, 10), R(7, L"b", kReasonRenameNewName, 11),
        R(7, L"b", kReasonRenameNewName | kReasonClose, 12)},
       {"renamed a>b"}},
      {"a closed new name of another file is still a creation",
       {R(7, L"a", kReasonRenameOldName, 10), R(7, L"b", kReasonRenameNewName, 11),
        R(8, L"b", kReasonRenameNewName | kReasonClose, 12), R(7, L"c", kReasonRenameNewName | kReasonClose, 13)},
       {"renamed a>b", "created b", "created c"}},
      {"a deletion whose record sits at the start position",
       {R(7, L"gone", kReasonFileDelete | kReasonClose, 1000)},
       {"deleted gone"}},
      {"first matching rule wins",
       {R(1, L"d", kReasonFileDelete | kReasonFileCreate, 10), R(2, L"c", kReasonFileCreate | kReasonDataExtend, 11),
        R(3, L"m", kReasonBasicInfoChange, 12), R(4, L"h", kReasonHardLinkChange, 13),
        R(5, L"s", 0x800 /* security */ | kReasonClose, 14)},
       {"deleted d", "created c", "modified m", "hardlink h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    // The first record is the first one written after the start: it sits at
    // the journal's next USN.
    journal->data.NextUsn = c.records.front().usn;
    UsnBufferWriter buffer = Buffer();
    for (const auto& r : c.records) buffer.Add(r);
    journal->AddRead(buffer.bytes());
    Run();
    auto got = Logged();
    // The end of the thread is logged too, and is no part of what a case expects.
    got.erase(std::remove(got.begin(), got.end(), "ended"), got.end());
    EXPECT_EQ(got, c.expected);
  }
}

// Time runs on the manual clock. The old name comes near 0, the first empty buffer triggers a
// sweep at about 150 s, which is too early, and the second one at about 210 s, which gives the
// name up.
TEST_F(WatcherTest, ALoneOldNameIsGivenUpAtTheFirstSweepAfterItsExpiry) {
  journal->AddRead(Buffer().Add(R(7, L"a", kReasonRenameOldName, 10)).bytes());
  journal->AddRead(Buffer(2000).bytes(), [&] { clock.Advance(150000); });
  journal->AddRead(Buffer(2000).bytes(), [&] { clock.Advance(60000); });
  Run();
  const auto got = Logged();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "orphan a");
  ASSERT_EQ(orphanTimes.size(), 1u);
  EXPECT_GT(orphanTimes[0], 200000) << "not at the sweep 150 s in";
}

TEST_F(WatcherTest, SkipUsnCloseRecordsAndTheReadPosition) {
  journal->AddRead(Buffer(900)
                       .Add(R(1, L"x", kReasonFileCreate, 500))
                       .Add(R(2, L"y", kReasonFileCreate, 501))
                       .Add(R(3, L"z", kReasonClose, 502))
                       .bytes());
  // Only the leading USN: the sweep runs, the position stays.
  journal->AddRead(UsnBufferWriter(5555).bytes());
  // Starting at 500 marks that USN as consumed: x at 500 is passed over and y at 501 is the first
  // event. The close record at 502 raises no event but still moves the current USN.
  const int64_t last = Run(0, 500);
  EXPECT_EQ(Logged()[0], "created y") << "the record at the start USN is not processed again";
  EXPECT_EQ(last, 502) << "a close-only record moves the current USN";
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[0].StartUsn, 500);
  EXPECT_EQ(requests[0].ReasonMask, kReadReasonMask);
  EXPECT_EQ(requests[0].UsnJournalID, 1u);
  // The next read starts at the buffer's leading 900, not at the last record's 502. The 5555 of
  // the empty buffer is not taken over, so the third read asks for 900 again.
  EXPECT_EQ(requests[1].StartUsn, 900);
  EXPECT_EQ(requests[2].StartUsn, 900) << "an 8-byte read does not move the position";
}

// The old name at 41 is still waiting for its partner, so the USN stays at 40. A watcher resumed
// from there reads 41 again and can still pair the rename; from 41 the old name would be lost.
TEST_F(WatcherTest, OldNamesDoNotAdvanceTheCurrentUsn) {
  journal->AddRead(Buffer().Add(R(1, L"x", kReasonFileCreate, 40)).Add(R(7, L"a", kReasonRenameOldName, 41)).bytes());
  EXPECT_EQ(Run(), 40);
}

TEST_F(WatcherTest, BrokenRecordsEndTheBufferAndReadingGoesOnAtItsLeadingUsn) {
  zem::ByteBuffer shortRecord = MakeUsnRecord(R(9, L"q", kReasonFileCreate, 21));
  const uint32_t forty = 40;
  // A record begins with its own length in four bytes. 40 is less than the fixed part needs, so
  // the walk cannot trust it to find the next record, and b behind it is not reported.
  std::memcpy(shortRecord.data(), &forty, 4);
  journal->AddRead(Buffer(777).Add(R(1, L"a", kReasonFileCreate, 20)).AddRaw(shortRecord).Add(R(2, L"b", kReasonFileCreate, 22)).bytes());
  zem::ByteBuffer tooLong = MakeUsnRecord(R(9, L"r", kReasonFileCreate, 31));
  // Far more than the buffer holds, so following this length would read past its end. The record c
  // before it is still reported.
  const uint32_t huge = 4096;
  std::memcpy(tooLong.data(), &huge, 4);
  journal->AddRead(Buffer(888).Add(R(3, L"c", kReasonFileCreate, 30)).AddRaw(tooLong).bytes());
  Run();
  auto got = Logged();
  got.erase(std::remove(got.begin(), got.end(), "ended"), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"created a", "created c"}));
  ASSERT_GE(requests.size(), 3u);
  EXPECT_EQ(requests[1].StartUsn, 777);
  EXPECT_EQ(requests[2].StartUsn, 888);
}

TEST(UsnRecordTest, NameIsCutToTheRecord) {
  zem::ByteBuffer rec = MakeUsnRecord({1, 5, 10, 0, kReasonFileCreate, 0x20, L"abcdef"});
  // The name has 6 characters, 12 bytes. The claim of 400 would reach beyond the record, so the
  // view must limit it to what lies between the name's offset and the record's end.
  const uint16_t claimed = 400;
  std::memcpy(rec.data() + kUsnOffFileNameLength, &claimed, 2);
  const UsnRecordView view(rec.data(), rec.size());
  ASSERT_TRUE(view.Valid());
  EXPECT_EQ(view.NameBytes(), view.RecordLength() - kUsnOffFileName);
  // Only the first six characters are compared, as a cut name may take in padding at the record's
  // end.
  EXPECT_EQ(UsnRecordFileName(view).substr(0, 6), L"abcdef");
  EXPECT_EQ(UsnRecordFileName(view).size(), size_t(view.RecordLength() - kUsnOffFileName) / 2);
  EXPECT_FALSE(UsnRecordView(rec.data(), 63).Valid());
}

TEST_F(WatcherTest, ReadErrorsReachOnErrorWithTheSystemText) {
  journal->AddError(kErrorJournalEntryDeleted);
  Run();
  EXPECT_EQ(Logged(), (std::vector<std::string>{"error 1181", "ended"})) << "answer 1 ends the thread";
  ASSERT_EQ(errorTexts.size(), 1u);
  // Just the start is compared; the system's message follows it and depends on the machine's
  // language.
  EXPECT_EQ(errorTexts[0].rfind(L"最后错误(1181): ", 0), 0u);
}

TEST_F(WatcherTest, ADeletedJournalIsRecreatedAndReported) {
  // With the answer 0 the watcher makes a new journal and takes over its id 9 and first USN 300.
  // The record at 300 is reported although it sits at the start: nothing in a new journal was
  // consumed before.
  errorAnswer = 0;
  journal->createdJournalId = 9;
  journal->createdFirstUsn = 300;
  journal->AddError(kErrorJournalNotActive);
  journal->AddRead(Buffer(400).Add(R(1, L"n", kReasonFileCreate, 300)).bytes());
  Run();
  EXPECT_EQ(journal->CreateCalls(), 1);
  auto got = Logged();
  got.erase(std::remove(got.begin(), got.end(), "ended"), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"error 1179", "created n"}));
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[1].UsnJournalID, 9u);
  EXPECT_EQ(requests[1].StartUsn, 300);
}

TEST_F(WatcherTest, AFailedRecreationEndsTheThread) {
  errorAnswer = 0;
  // The callback sets the failure when the read error is played, before the watcher tries to
  // create a journal. The log then holds the code of the failed creation, 5, not that of the read,
  // and the thread ends in spite of the answer 0.
  journal->AddError(kErrorJournalDeleteInProgress, [&] { journal->createError = 5; });
  Run();
  EXPECT_EQ(Logged(), (std::vector<std::string>{"error 5", "ended"}));
}

TEST_F(WatcherTest, NoJournalAtThreadStartEndsQuietly) {
  journal->queryFailAfter = 3;  // the start position's and Start's queries pass, the thread's fail
  journal->createError = 5;
  // No read takes place, so the wait in Run ends through the logged end of the thread. No error is
  // reported on this path.
  Run();
  EXPECT_EQ(Logged(), (std::vector<std::string>{"ended"}));
  EXPECT_FALSE(watcher->IsThreadRunning());
}

TEST_F(WatcherTest, StartPositionChecksTheJournal) {
  // Id 4, first USN 100, next USN 900. The first USN itself is still a valid start, so 99 fails
  // and 100 passes.
  journal->data = {4, 100, 900, 0, 0, 0, 0};
  ASSERT_TRUE(watcher->OpenVolume(L'C'));
  EXPECT_FALSE(watcher->SetStartPosition(3, 0)) << "another journal";
  EXPECT_FALSE(watcher->SetStartPosition(4, 99)) << "before the first USN";
  EXPECT_TRUE(watcher->SetStartPosition(4, 100));
  EXPECT_EQ(watcher->CurrentUsn(), 100);
  EXPECT_TRUE(watcher->SetStartPosition(0, 0));
  EXPECT_EQ(watcher->CurrentUsn(), 900) << "zeros start at the journal's end";
  EXPECT_EQ(watcher->SkipUsn(), rg_USNWenJianJianShiLei::kNoSkipUsn) << "the record at the end is new";
  EXPECT_TRUE(watcher->SetStartPosition(4, 300));
  // An explicit position is the last one already handled, so its record is skipped. A start at the
  // journal's end has no such record, and skipping there would lose the first new change.
  EXPECT_EQ(watcher->SkipUsn(), 300) << "a resumed position was consumed before";
}

TEST_F(WatcherTest, StartRefusesAClosedVolumeWithABox) {
  journal->open = false;
  // Drops boxes recorded earlier, so the count below covers these two calls alone.
  zem::TakeRecordedMessageBoxes();
  EXPECT_FALSE(watcher->OpenVolume(L'Q'));
  EXPECT_FALSE(watcher->Start());
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The letter in the caption shows that the watcher remembers the drive even though opening it
  // failed.
  EXPECT_EQ(boxes[0].caption, L"USN未打开: (Q盘)");
}

}  // namespace
}  // namespace synctest

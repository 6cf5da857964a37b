// The USN journal watcher: one per watched NTFS volume. Reads the volume's
// change journal on its own thread ("USN监听线程"), pairs the two halves of
// every rename, sorts each record into a change event and delivers it
// synchronously on that thread. It never touches the file table; it
// remembers the USN of the last record consumed (the current USN) so a later
// start resumes there.
//
// The journal sits behind UsnJournal (usn_journal.h) and time behind
// SyncClock, so scripted journals drive every path under test.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/changes/sync_host.h"
#include "engine/changes/usn_journal.h"
#include "engine/foundation/threads/event_slot.h"
#include "engine/foundation/threads/thread_object.h"

namespace rg_TolvarMoKuai_USN {

// A rename old name waiting for its new name.
struct rg_USNShuJuXiang {
  int64_t received = 0;  // tick ms
  int32_t sequence = 0;
  zem::ByteBuffer record;
  UsnRecordView View() const { return {record.data(), record.size()}; }
};

using JournalOpener = std::function<std::unique_ptr<UsnJournal>(wchar_t letter)>;

class rg_USNWenJianJianShiLei {
 public:
  using RecordHandler = int32_t(intptr_t volume, wchar_t letter, const UsnRecordView& record);
  using RenameHandler = int32_t(intptr_t volume, wchar_t letter, const UsnRecordView& oldRecord,
                                const UsnRecordView& newRecord);
  using ErrorHandler = int32_t(intptr_t volume, wchar_t letter, uint32_t code, const zem::Text& message);
  using ThreadHandler = void(wchar_t letter);

  static constexpr int64_t kRenameExpiryMs = 200000;
  static constexpr int64_t kSweepIntervalMs = 1000;
  static constexpr size_t kPendingSweepCount = 1000;
  static constexpr int64_t kNoSkipUsn = -1;

  // opener null: the real volume.
  explicit rg_USNWenJianJianShiLei(rg_Zemlok_WenJianGengXin::SyncClock& clock, JournalOpener opener = nullptr);
  ~rg_USNWenJianJianShiLei();
  rg_USNWenJianJianShiLei(const rg_USNWenJianJianShiLei&) = delete;
  rg_USNWenJianJianShiLei& operator=(const rg_USNWenJianJianShiLei&) = delete;

  bool OpenVolume(wchar_t letter);
  // journalId non-zero must be the volume's; startUsn non-zero must not lie
  // before the journal's first USN; 0 starts at the journal's next USN.
  bool SetStartPosition(int64_t journalId, int64_t startUsn);
  bool Start();
  // Ends the thread (not from one of its own handlers), closes the volume,
  // forgets the pending old names; the last current USN.
  int64_t Stop();

  int64_t CurrentUsn() const { return currentUsn_.load(); }
  // The resumed start USN, whose record is not processed again; kNoSkipUsn
  // after a start at the journal's end.
  int64_t SkipUsn() const { return skipUsn_.load(); }
  wchar_t DriveLetter() const { return letter_; }
  bool IsThreadRunning() const { return thread_.IsRunning(); }
  bool IsStopRequested() const { return stopRequested_.load() != 0 || thread_.IsStopRequested(); }
  // Waits up to ms for a stop request (a blocked handler's wait): true when
  // one is there.
  bool WaitForStop(int32_t ms);
  int64_t QueryUsnJournalId();
  int64_t QueryNextUsn();
  size_t PendingCount() const { return pending_.size(); }

  zem::EventSlot<RenameHandler> OnRenamed;
  zem::EventSlot<RecordHandler> OnDeleted;
  zem::EventSlot<RecordHandler> OnCreated;
  zem::EventSlot<RecordHandler> OnModified;
  zem::EventSlot<RecordHandler> OnHardLinkChanged;
  zem::EventSlot<RecordHandler> OnOrphanOldName;
  zem::EventSlot<ErrorHandler> OnError;
  zem::EventSlot<ThreadHandler> OnThreadStarted;
  zem::EventSlot<ThreadHandler> OnThreadEnded;

 private:
  static int32_t ThreadEntry(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t self);
  int32_t ThreadMain();
  int32_t ReportLastError(uint32_t code);
  void AddPendingOldName(const UsnRecordView& record);
  int32_t ProcessRecord(const UsnRecordView& record);
  bool IsCloseOfLastRename(const UsnRecordView& record);
  void SweepPendingRenames();
  void RemovePending(std::vector<int32_t> indexes);
  void ExpireRenameMap();
  int32_t FindPendingBySequence(int32_t sequence) const;
  bool StopNow() const { return stopRequested_.load() != 0; }
  intptr_t Volume() const { return journal_ ? journal_->HandleValue() : 0; }

  rg_Zemlok_WenJianGengXin::SyncClock& clock_;
  JournalOpener opener_;
  zem::duo_xian_cheng::rg_w_XianChengLei thread_;
  std::unique_ptr<UsnJournal> journal_;
  wchar_t letter_ = 0;
  std::atomic<int64_t> lastSweep_{0};
  std::atomic<int32_t> stopRequested_{0};
  int32_t pollMs_ = 100;
  std::map<uint64_t, int32_t> renameMap_;
  std::unordered_map<uint64_t, int64_t> renameAges_;
  std::atomic<int64_t> currentUsn_{0};
  std::atomic<int64_t> skipUsn_{kNoSkipUsn};
  zem::ByteBuffer lastRenamed_;  // new-name record of the last rename reported
  std::vector<rg_USNShuJuXiang> pending_;
  std::atomic<int32_t> sequence_{0};
  std::atomic<intptr_t> threadGone_{0};  // the thread's handle on itself
  std::mutex wakeMutex_;
  std::condition_variable wake_;
};

}  // namespace rg_TolvarMoKuai_USN

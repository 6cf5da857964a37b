// The USN journal watcher's thread, pairing of renames and classification.
#include "engine/changes/usn_watcher.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "engine/changes/thread_exit.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"

namespace rg_TolvarMoKuai_USN {

namespace {
constexpr unsigned kIconError = 0x10;
constexpr uint32_t kModifyReasons = kReasonDataOverwrite | kReasonDataExtend | kReasonDataTruncation |
                                    kReasonBasicInfoChange;

zem::Text DriveCaption(const wchar_t* prefix, wchar_t letter) {
  return zem::Text(prefix) + zem::Text(1, letter ? letter : L'?') + L"盘)";
}
}  // namespace

rg_USNWenJianJianShiLei::rg_USNWenJianJianShiLei(rg_Zemlok_WenJianGengXin::SyncClock& clock, JournalOpener opener)
    : clock_(clock), opener_(std::move(opener)) {
  if (!opener_) opener_ = OpenUsnJournalVolume;
}

rg_USNWenJianJianShiLei::~rg_USNWenJianJianShiLei() {
  OnRenamed.Clear();
  OnDeleted.Clear();
  OnCreated.Clear();
  OnModified.Clear();
  OnHardLinkChanged.Clear();
  OnOrphanOldName.Clear();
  OnError.Clear();
  OnThreadStarted.Clear();
  OnThreadEnded.Clear();
  Stop();
}

bool rg_USNWenJianJianShiLei::OpenVolume(wchar_t letter) {
  ZEM_FUNCTION_TAG(L"{89124443-C5DD-41C7-9822-B6F4BD142B48}");
  letter_ = letter;
  journal_ = opener_(letter);
  return journal_ && journal_->IsOpen();
}

int64_t rg_USNWenJianJianShiLei::QueryUsnJournalId() {
  if (!journal_ || !journal_->IsOpen()) {
    zem::ShowMessageBox(L"{601C7825-9790-45C5-9290-41F6326715D2}", kIconError, L"USN未打开");
    return 0;
  }
  UsnJournalDataV0 data{};
  return journal_->Query(&data) ? 0 : int64_t(data.UsnJournalID);
}

int64_t rg_USNWenJianJianShiLei::QueryNextUsn() {
  if (!journal_ || !journal_->IsOpen()) return 0;
  UsnJournalDataV0 data{};
  return journal_->Query(&data) ? 0 : data.NextUsn;
}

bool rg_USNWenJianJianShiLei::SetStartPosition(int64_t journalId, int64_t startUsn) {
  ZEM_FUNCTION_TAG(L"{D2A9FA53-C7B9-403C-97B5-88D6F8A8B1A3}");
  const bool open = journal_ && journal_->IsOpen();
  if (open && journalId != 0) {
    UsnJournalDataV0 data{};
    if (journal_->Query(&data) || int64_t(data.UsnJournalID) != journalId) return false;
  }
  if (open && startUsn != 0) {
    UsnJournalDataV0 data{};
    if (journal_->Query(&data) || startUsn < data.FirstUsn) return false;
  }
  if (journalId == 0 && open) (void)QueryUsnJournalId();
  // A resumed position names the last record consumed, which the first read
  // returns again; the journal's next USN names a record not yet written,
  // which is new and must not be skipped.
  skipUsn_.store(startUsn != 0 ? startUsn : kNoSkipUsn);
  if (startUsn == 0) startUsn = QueryNextUsn();
  currentUsn_.store(startUsn);
  return true;
}

bool rg_USNWenJianJianShiLei::Start() {
  ZEM_FUNCTION_TAG(L"{33530FE9-93B8-4429-84DC-E0EB9480DA4A}");
  if (!journal_ || !journal_->IsOpen()) {
    zem::ShowMessageBox(L"{4B3F0620-BC97-4DF6-843D-C109D3509C38}", kIconError, DriveCaption(L"USN未打开: (", letter_));
    return false;
  }
  if (thread_.IsRunning()) {
    zem::ShowMessageBox(L"{DC4C64D1-DDE6-47E3-83D5-D65786769528}", kIconError, DriveCaption(L"线程已经在运行了哦: (", letter_));
    return false;
  }
  UsnJournalDataV0 data{};
  if (journal_->Query(&data)) {
    if (journal_->Create(CreateUsnJournalData{0, 0})) return false;
  }
  pollMs_ = 100;
  stopRequested_.store(0);
  return thread_.Start(&rg_USNWenJianJianShiLei::ThreadEntry, reinterpret_cast<intptr_t>(this));
}

int64_t rg_USNWenJianJianShiLei::Stop() {
  ZEM_FUNCTION_TAG(L"{3D7FB406-9FDD-4877-BFA1-946CBCB58D2E}");
  if (thread_.IsRunning() || thread_.threadHandle() != 0) {
    {
      std::lock_guard<std::mutex> g(wakeMutex_);
      stopRequested_.store(1);
      thread_.RequestStop();
    }
    wake_.notify_all();
    thread_.Wait(-1);
  }
  rg_Zemlok_WenJianGengXin::WaitThreadGone(threadGone_.exchange(0), 5000);
  journal_.reset();
  letter_ = 0;
  pending_.clear();
  lastRenamed_.clear();
  return currentUsn_.exchange(0);
}

bool rg_USNWenJianJianShiLei::WaitForStop(int32_t ms) {
  std::unique_lock<std::mutex> g(wakeMutex_);
  wake_.wait_for(g, std::chrono::milliseconds(ms), [&] { return IsStopRequested(); });
  return IsStopRequested();
}

int32_t rg_USNWenJianJianShiLei::ThreadEntry(zem::duo_xian_cheng::rg_w_XianChengLei&, int64_t self) {
  auto* watcher = reinterpret_cast<rg_USNWenJianJianShiLei*>(intptr_t(self));
  rg_Zemlok_WenJianGengXin::WaitThreadGone(
      watcher->threadGone_.exchange(rg_Zemlok_WenJianGengXin::DuplicateCurrentThreadHandle()), 5000);
  return watcher->ThreadMain();
}

int32_t rg_USNWenJianJianShiLei::ReportLastError(uint32_t code) {
  const zem::Text message = L"最后错误(" + std::to_wstring(code) + L"): " + FormatSystemError(code);
  return OnError.Raise(0, Volume(), letter_, code, message);
}

int32_t rg_USNWenJianJianShiLei::ThreadMain() {
  ZEM_FUNCTION_TAG(L"{3C570593-9294-4EB6-957F-82CE3EBE0EC5}");
  const wchar_t letter = letter_;
  const int64_t start = currentUsn_.load();
  OnThreadStarted.Fire(letter);
  UsnJournalDataV0 data{};
  bool ready = journal_->Query(&data) == 0;
  if (!ready) {
    journal_->Create(CreateUsnJournalData{0, 0});
    ready = journal_->Query(&data) == 0;
  }
  if (!ready) {
    clock_.SleepMs(pollMs_);
  } else {
    ReadUsnJournalDataV0 request{};
    request.StartUsn = start ? start : data.FirstUsn;
    request.ReasonMask = kReadReasonMask;
    request.ReturnOnlyOnClose = 0;
    request.Timeout = 100;
    request.BytesToWaitFor = 0;
    request.UsnJournalID = data.UsnJournalID;
    std::vector<uint8_t> buffer(kUsnReadBufferBytes, 0);
    while (!StopNow()) {
      uint32_t got = 0;
      const uint32_t error = journal_->Read(request, buffer.data(), uint32_t(buffer.size()), &got);
      if (error == 0) {
        if (got <= 8) {
          SweepPendingRenames();
          continue;
        }
        int32_t counted = 0;
        size_t offset = 8;
        while (offset < got) {
          const UsnRecordView record(buffer.data() + offset, got - offset);
          if (!record.Valid()) break;
          ++counted;
          if (StopNow()) break;
          if (record.Usn() != skipUsn_.load()) {
            if (record.Reason() & kReasonRenameOldName) {
              AddPendingOldName(record);
            } else {
              const int32_t consumed = ProcessRecord(record);
              RemovePending(consumed >= 0 ? std::vector<int32_t>{consumed} : std::vector<int32_t>{});
              currentUsn_.store(record.Usn());
            }
          }
          offset += record.RecordLength();
        }
        request.StartUsn = int64_t(LoadU64(buffer.data()));
        if (!counted) clock_.SleepMs(pollMs_);
      } else if (error == kErrorJournalDeleteInProgress || error == kErrorJournalNotActive) {
        const uint32_t createError = journal_->Create(CreateUsnJournalData{0, 0});
        if (createError) {
          ReportLastError(createError);
          break;
        }
        if (journal_->Query(&data) == 0) {
          request.UsnJournalID = data.UsnJournalID;
          request.StartUsn = data.FirstUsn;
        }
        // Changes made while no journal existed are not in the new one: the
        // updater rescans the drive, as for any journal error.
        if (ReportLastError(error) == 1) break;
      } else {
        if (ReportLastError(error) == 1) break;
        clock_.SleepMs(pollMs_);
      }
    }
  }
  OnThreadEnded.Fire(letter);
  stopRequested_.store(0);
  return 0;
}

void rg_USNWenJianJianShiLei::AddPendingOldName(const UsnRecordView& record) {
  rg_USNShuJuXiang item;
  item.sequence = sequence_.fetch_add(1);
  item.record.assign(record.data(), record.data() + record.RecordLength());
  item.received = clock_.TickMs();
  const int32_t sequence = item.sequence;
  pending_.push_back(std::move(item));
  const uint64_t reference = record.FileReference();
  auto it = renameMap_.find(reference);
  if (it != renameMap_.end()) {
    const int32_t earlier = FindPendingBySequence(it->second);
    if (earlier >= 0) {
      const rg_USNShuJuXiang copy = pending_[size_t(earlier)];
      OnOrphanOldName.Fire(Volume(), letter_, copy.View());
      RemovePending({earlier});
    } else {
      // A stale entry: its item is gone; forget it so the new one is found.
      renameMap_.erase(reference);
      renameAges_.erase(reference);
    }
  }
  if (!renameMap_.count(reference)) {
    renameMap_[reference] = sequence;
    renameAges_[reference] = clock_.TickMs();
  }
  if (pending_.size() > kPendingSweepCount) SweepPendingRenames();
}

int32_t rg_USNWenJianJianShiLei::ProcessRecord(const UsnRecordView& record) {
  const uint32_t reason = record.Reason();
  const bool parent29 = record.IsParent29();
  const intptr_t volume = Volume();
  const uint64_t reference = record.FileReference();
  if ((reason & kReasonRenameNewName) && renameMap_.count(reference)) {
    const int32_t sequence = renameMap_[reference];
    renameMap_.erase(reference);
    renameAges_.erase(reference);
    const int32_t index = FindPendingBySequence(sequence);
    if (index >= 0) {
      const UsnRecordView old = pending_[size_t(index)].View();
      if (parent29 || (reason & kReasonFileDelete)) {
        OnDeleted.Fire(volume, letter_, old);
      } else {
        if (old.Reason() & kReasonFileCreate) OnCreated.Fire(volume, letter_, old);
        OnRenamed.Fire(volume, letter_, old, record);
        lastRenamed_.assign(record.data(), record.data() + record.RecordLength());
      }
      return index;
    }
    if (parent29 || (reason & kReasonFileDelete)) OnDeleted.Fire(volume, letter_, record);
    else OnCreated.Fire(volume, letter_, record);
    return -1;
  }
  if (reason & kReasonFileDelete) {
    OnDeleted.Fire(volume, letter_, record);
  } else if (reason & kReasonFileCreate) {
    if (!parent29) OnCreated.Fire(volume, letter_, record);
  } else if (reason & kModifyReasons) {
    if (!parent29) OnModified.Fire(volume, letter_, record);
  } else if (reason & kReasonRenameNewName) {
    if (parent29) OnDeleted.Fire(volume, letter_, record);
    else if (!IsCloseOfLastRename(record)) OnCreated.Fire(volume, letter_, record);
  } else if (reason & kReasonHardLinkChange) {
    OnHardLinkChanged.Fire(volume, letter_, record);
  }
  return -1;
}

bool rg_USNWenJianJianShiLei::IsCloseOfLastRename(const UsnRecordView& record) {
  // The close record of a rename repeats its new name; the rename has
  // already been reported.
  if (!(record.Reason() & kReasonClose) || lastRenamed_.empty()) return false;
  const UsnRecordView last(lastRenamed_.data(), lastRenamed_.size());
  const bool same = last.FileReference() == record.FileReference() &&
                    last.ParentReference() == record.ParentReference() && last.NameBytes() == record.NameBytes() &&
                    std::memcmp(last.data() + kUsnOffFileName, record.data() + kUsnOffFileName,
                                record.NameBytes()) == 0;
  if (same) lastRenamed_.clear();
  return same;
}

void rg_USNWenJianJianShiLei::SweepPendingRenames() {
  const int64_t now = clock_.TickMs();
  if (now - lastSweep_.load() < kSweepIntervalMs) {
    clock_.SleepMs(1);
    return;
  }
  lastSweep_.store(now);
  std::vector<int32_t> noted;
  for (size_t i = 0; i < pending_.size() && !StopNow(); ++i) {
    if (now - pending_[i].received > kRenameExpiryMs) {
      const uint64_t reference = pending_[i].View().FileReference();
      renameMap_.erase(reference);
      renameAges_.erase(reference);
      OnOrphanOldName.Fire(Volume(), letter_, pending_[i].View());
      noted.push_back(int32_t(i));
    }
  }
  RemovePending(std::move(noted));
  const int64_t begun = clock_.StampNs();
  while (!StopNow() && clock_.StampNs() - begun < int64_t(pollMs_) * 1000000) clock_.SleepMs(1);
}

void rg_USNWenJianJianShiLei::RemovePending(std::vector<int32_t> indexes) {
  std::sort(indexes.begin(), indexes.end(), std::greater<int32_t>());
  std::vector<int32_t> sequences;
  for (int32_t index : indexes) {
    if (index < 0 || size_t(index) >= pending_.size()) continue;
    sequences.push_back(pending_[size_t(index)].sequence);
    pending_.erase(pending_.begin() + index);
  }
  if (!sequences.empty()) {
    for (auto it = renameMap_.begin(); it != renameMap_.end();) {
      if (std::find(sequences.begin(), sequences.end(), it->second) != sequences.end()) {
        renameAges_.erase(it->first);
        it = renameMap_.erase(it);
      } else {
        ++it;
      }
    }
  }
  ExpireRenameMap();
}

void rg_USNWenJianJianShiLei::ExpireRenameMap() {
  if (renameAges_.empty()) return;
  const int64_t now = clock_.TickMs();
  for (auto it = renameAges_.begin(); it != renameAges_.end();) {
    if (uint32_t(now - it->second) > uint32_t(kRenameExpiryMs)) {
      auto m = renameMap_.find(it->first);
      if (m != renameMap_.end()) {
        const int32_t index = FindPendingBySequence(m->second);
        if (index >= 0) pending_.erase(pending_.begin() + index);
        renameMap_.erase(m);
      }
      it = renameAges_.erase(it);
    } else {
      ++it;
    }
  }
}

int32_t rg_USNWenJianJianShiLei::FindPendingBySequence(int32_t sequence) const {
  auto it = std::lower_bound(pending_.begin(), pending_.end(), sequence,
                             [](const rg_USNShuJuXiang& item, int32_t s) { return item.sequence < s; });
  if (it == pending_.end() || it->sequence != sequence) return -1;
  return int32_t(it - pending_.begin());
}

}  // namespace rg_TolvarMoKuai_USN

// The sync updater: drives to watchers, the watchers' handlers with their
// back-pressure, stop, and removed drives. The sync thread (sync_thread.cpp,
// which also starts it) calls into this file, never the other way round.
#include "engine/changes/sync_updater.h"

#include <algorithm>

#include "engine/changes/sync_timing.h"
#include "engine/changes/thread_exit.h"
#include "engine/database/changes/changes.h"
#include "engine/database/database.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianGengXin {

using rg_TolvarMoKuai_USN::UsnRecordView;

namespace {
constexpr int32_t kErrorLockAttemptMs = 100;
// The engine's refusal of a rescan while a rebuild runs.
constexpr int32_t kRefusedRebuildRunning = 50;
constexpr int32_t kArmWaitMs = 2000;
constexpr uint32_t kDriveRemote = 4;

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }
zem::Text RootOf(wchar_t letter) { return zem::Text(1, letter) + L":\\"; }
std::string DriveTextUtf8(wchar_t letter) { return std::string(1, char(Upper(letter))) + ":"; }

int OnDirectoryChangeThunk(void* receiver, tolvar_file::rg_w_WenJianJianShiLei*, int32_t, int64_t, int32_t kind,
                           int32_t directories, const zem::Text& path, const zem::Text& oldPath) {
  return static_cast<rg_WenJianTongBuGengXinQi*>(receiver)->OnDirectoryChange(kind, directories, path, oldPath);
}
int OnDirectoryThreadStart(void*, tolvar_file::rg_w_WenJianJianShiLei*, int32_t) {
  // Only for crash reports: the watcher runs on a C++ run-time thread, whose
  // exit can fault in the function stack's thread-local owner (seen under
  // Wine) once a record exists; with capture off none is made.
  if (rg_TolvarMoKuai_YiChangBuHuo::IsCrashCaptureOn())
    rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"API监听线程");
  return 0;
}
}  // namespace

rg_WenJianTongBuGengXinQi::rg_WenJianTongBuGengXinQi(SyncEngineHost& engine, SyncClock* clock,
                                                     std::unique_ptr<FileIdAttributes> attributes,
                                                     rg_TolvarMoKuai_USN::JournalOpener opener)
    : engine_(engine),
      clock_(clock ? *clock : SystemSyncClock()),
      attributes_(attributes ? std::move(attributes) : MakeSystemFileIdAttributes()),
      queue_(engine, clock_),
      opener_(std::move(opener)) {
  RegisterSyncTimingNodes();
  dirWatcher_.SetOnChange(&OnDirectoryChangeThunk, this, 0);
  dirWatcher_.SetOnThreadStart(&OnDirectoryThreadStart, this, 0);
}

rg_WenJianTongBuGengXinQi::~rg_WenJianTongBuGengXinQi() {
  // The engine calls StopAll first. Threads still running are ended here
  // all the same (without event 15), so none outlives the members it uses.
  destroying_.store(true);
  dirWatcher_.Stop();
  {
    std::lock_guard<std::mutex> g(listLock_);
    for (auto& w : watchers_) w->Stop();
  }
  if (syncThread_.threadHandle() != 0) {
    syncThread_.RequestStop();
    syncThread_.Wait(-1);
  }
  WaitThreadGone(syncThreadGone_.exchange(0), 5000);
  dirWatcher_.SetOnChange(nullptr, nullptr, 0);
  dirWatcher_.SetOnThreadStart(nullptr, nullptr, 0);
  {
    std::lock_guard<std::mutex> g(listLock_);
    for (auto& w : watchers_) {
      w->OnCreated.Clear();
      w->OnModified.Clear();
      w->OnRenamed.Clear();
      w->OnHardLinkChanged.Clear();
      w->OnDeleted.Clear();
      w->OnOrphanOldName.Clear();
      w->OnError.Clear();
    }
  }
  queue_.Clear();
}

// ---- Drives ----

zem::Text rg_WenJianTongBuGengXinQi::AddPath(wchar_t letter, int64_t journalId, int64_t startUsn, bool resume) {
  ZEM_FUNCTION_TAG(L"{CF9A3AC6-B72C-4C95-9C0B-669C1D9CDA2D}");
  const auto& drives = engine_.Drives();
  // Watched again: a later removal is reported again.
  removedDrives_.fetch_and(~(1u << (uint32_t(letter - 1) % 32)));
  const uint32_t type = drives.DriveType(letter);
  if (type == 0 || type == 1 || type == 2 || type == 5) return kStatusOk;
  // A network drive reports the server's file system, but its journal
  // cannot be read from here: it is watched folder by folder, as walked.
  if (type == kDriveRemote || drives.FileSystemName(letter) != L"NTFS") return AddFolderDrive(letter);
  zem::Text status;
  {
    std::lock_guard<std::mutex> g(listLock_);
    const int64_t previous = GetWatcherUsn(letter);
    RemoveVolumeWatcher(letter);
    status = AddVolumeWatcher(letter, journalId, (resume && previous != 0) ? previous : startUsn);
  }
  if (status == kStatusOk) attributes_->OpenVolumeHandle(letter);
  return status;
}

zem::Text rg_WenJianTongBuGengXinQi::AddFolderDrive(wchar_t letter) {
  const zem::Text root = RootOf(letter);
  std::lock_guard<std::mutex> g(folderDriveLock_);
  // Registrations are taken only while the watcher is stopped: the others
  // are made again around the new one. A drive already watched (a rescan)
  // keeps its watch.
  std::vector<std::pair<zem::Text, int>> others;
  int registered = 0;
  for (const auto& entry : dirWatcher_.Entries()) {
    if (entry.path == root) ++registered;
    else others.push_back({entry.path, entry.directories});
  }
  if (registered == 2 && dirWatcher_.State() == 1) return kStatusOk;
  if (dirWatcher_.State() != 0) dirWatcher_.Stop();
  while (dirWatcher_.RemoveDirectory(root)) {
  }
  for (const auto& [path, directories] : others) dirWatcher_.AddDirectory(path, directories);
  const bool ok = dirWatcher_.AddDirectory(root, 1) && dirWatcher_.AddDirectory(root, 0);
  if (!ok)
    while (dirWatcher_.RemoveDirectory(root)) {
    }
  // Armed now, before the drive is walked: what changes meanwhile is queued
  // and applied once the sync thread runs. The watch thread issues the
  // first reads (a few ms).
  dirWatcher_.Start();
  for (int32_t waited = 0; ok && waited < kArmWaitMs; ++waited) {
    int armed = 0;
    for (const auto& entry : dirWatcher_.Entries()) armed += entry.path == root && entry.armed;
    if (armed == 2) break;
    clock_.SleepMs(1);
  }
  return ok ? kStatusOk : kStatusOpenFailed;
}

int32_t rg_WenJianTongBuGengXinQi::FindVolumeWatcher(wchar_t letter) {
  for (size_t i = 0; i < watchers_.size(); ++i)
    if (watchers_[i]->DriveLetter() == letter) return int32_t(i);
  return -1;
}

rg_USNWenJianJianShiLei* rg_WenJianTongBuGengXinQi::FindWatcher(wchar_t letter) {
  const int32_t i = FindVolumeWatcher(letter);
  return i < 0 ? nullptr : watchers_[size_t(i)].get();
}

int32_t rg_WenJianTongBuGengXinQi::WatcherCount() {
  std::lock_guard<std::mutex> g(listLock_);
  return int32_t(watchers_.size());
}

int64_t rg_WenJianTongBuGengXinQi::GetWatcherUsn(wchar_t letter) {
  rg_USNWenJianJianShiLei* w = FindWatcher(letter);
  return w ? w->CurrentUsn() : 0;
}

int64_t rg_WenJianTongBuGengXinQi::GetDriveUsnJournalId(wchar_t letter) {
  std::lock_guard<std::mutex> g(listLock_);
  rg_USNWenJianJianShiLei* w = FindWatcher(letter);
  return w ? w->QueryUsnJournalId() : 0;
}

template <class Push>
int32_t rg_WenJianTongBuGengXinQi::PushWithBackPressure(rg_USNWenJianJianShiLei* watcher, Push push) {
  if (destroying_.load()) return 0;
  if (queue_.Count() <= kQueueHighWater) {
    push();
    return 0;
  }
  for (;;) {
    if (watcher->IsStopRequested() || watcher->WaitForStop(10)) return 0;
    if (engine_.ExitRequested().load()) return 0;
    if (pauseFlag.load() != 0 || engine_.IsBusyFor()) {
      push();
      return 0;
    }
    clock_.SleepMs(1);
    if (queue_.Count() <= kQueueHighWater) {
      push();
      return 0;
    }
  }
}

zem::Text rg_WenJianTongBuGengXinQi::AddVolumeWatcher(wchar_t letter, int64_t journalId, int64_t startUsn) {
  ZEM_FUNCTION_TAG(L"{E02571C3-D46E-4D8C-AB2E-7FA970EBEAFA}");
  if (FindVolumeWatcher(letter) >= 0) return kStatusOk;
  watchers_.push_back(std::make_unique<rg_USNWenJianJianShiLei>(clock_, opener_));
  rg_USNWenJianJianShiLei* w = watchers_.back().get();
  w->OnCreated.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushCreated(l, r); });
  });
  w->OnModified.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushModified(l, r); });
  });
  w->OnRenamed.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& o, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushRenamed(l, o, r); });
  });
  w->OnHardLinkChanged.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushHardLinkChanged(l, r); });
  });
  w->OnDeleted.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushDeleted(l, r); });
  });
  w->OnOrphanOldName.Set([this, w](intptr_t, wchar_t l, const UsnRecordView& r) {
    return PushWithBackPressure(w, [&] { queue_.PushDeleted(l, r); });
  });
  w->OnError.Set([this, w](intptr_t, wchar_t l, uint32_t, const zem::Text&) {
    return destroying_.load() ? 1 : OnUsnError(l, w);
  });
  w->OnThreadStarted.Set([](wchar_t) { rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"USN监听线程"); });
  w->OnThreadEnded.Set([](wchar_t) {});
  if (!w->OpenVolume(letter)) {
    watchers_.pop_back();
    return kStatusOpenFailed;
  }
  if (!w->SetStartPosition(journalId, startUsn)) {
    w->Stop();
    watchers_.pop_back();
    return kStatusUsnOverwritten;
  }
  if (!w->Start()) {
    w->Stop();
    watchers_.pop_back();
    return kStatusWatchFailed;
  }
  return kStatusOk;
}

bool rg_WenJianTongBuGengXinQi::RemoveVolumeWatcher(wchar_t letter) {
  const int32_t i = FindVolumeWatcher(letter);
  if (i < 0) return false;
  watchers_[size_t(i)]->Stop();
  watchers_.erase(watchers_.begin() + i);
  return true;
}

void rg_WenJianTongBuGengXinQi::StopAllVolumeWatchers() {
  for (auto& w : watchers_) w->Stop();
  watchers_.clear();
}

bool rg_WenJianTongBuGengXinQi::RemovePath(wchar_t letter) {
  ZEM_FUNCTION_TAG(L"{BACF9921-513D-4266-96E9-996BE8693F44}");
  const zem::Text root = RootOf(letter);
  if (dirWatcher_.RemoveDirectory(root)) {
    // Both registrations of the root (folder names and files).
    dirWatcher_.RemoveDirectory(root);
    return true;
  }
  bool removed;
  {
    std::lock_guard<std::mutex> g(listLock_);
    removed = RemoveVolumeWatcher(letter);
  }
  attributes_->CloseVolumeHandle(letter);
  return removed;
}

// ---- Stop ----

bool rg_WenJianTongBuGengXinQi::IsRunning() {
  {
    std::lock_guard<std::mutex> g(listLock_);
    if (!watchers_.empty()) return true;
  }
  return syncThread_.IsRunning();
}

void rg_WenJianTongBuGengXinQi::StopAll() {
  ZEM_FUNCTION_TAG(L"{901371F9-45B4-4F10-A4D0-B72EDF7F925D}");
  const bool wasRunning = IsRunning();
  dirWatcher_.Stop();
  {
    std::lock_guard<std::mutex> g(listLock_);
    StopAllVolumeWatchers();
  }
  if (syncThread_.IsRunning() && syncThread_.threadId() == zem::CurrentThreadId()) {
    // Called by a handler on the sync thread: it cannot wait for itself.
    // The change in hand is dropped and the thread ends after this pass.
    stoppedFromSyncThread_.store(true);
    syncThread_.RequestStop();
  } else {
    if (syncThread_.IsRunning() || syncThread_.threadHandle() != 0) {
      syncThread_.RequestStop();
      syncThread_.Wait(-1);
    }
    WaitThreadGone(syncThreadGone_.exchange(0), 5000);
  }
  queue_.Clear();
  attributes_->CloseAll();
  // The next run (a load of another index) reports its absent drives again.
  removedDrives_.store(0);
  // Another index may be loaded next: its drives are not this one's.
  lostDrives_.store(0);
  failedDrives_.store(0);
  if (wasRunning && engine_.HasEventHandler(kEventSyncStopped)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_停止");
    engine_.RaiseEvent(kEventSyncStopped, nullptr, nullptr);
  }
}

// ---- Handlers ----

int32_t rg_WenJianTongBuGengXinQi::OnUsnError(wchar_t letter, rg_USNWenJianJianShiLei* watcher) {
  ZEM_FUNCTION_TAG(L"{632AF2DF-F0DE-475D-B09C-64A628DD17E2}");
  if (engine_.ExitRequested().load()) return 1;
  const int32_t state = engine_.EngineState().load();
  if (state >= 1 && state <= 3) {
    // The watcher ends all the same: the drive is handled once the engine
    // is idle again (the sync thread's idle pass), not left unwatched.
    failedDrives_.fetch_or(1u << (uint32_t(Upper(letter) - L'A') % 32));
    return 1;
  }
  HandleFailedDrive(letter, [watcher] { return watcher && watcher->IsStopRequested(); });
  return 1;
}

int32_t rg_WenJianTongBuGengXinQi::RetryFailedDrives() {
  if ((failedDrives_.load() == 0 && lostDrives_.load() == 0) || engine_.EngineState().load() != 0 ||
      engine_.ExitRequested().load())
    return 0;
  const uint32_t bits = failedDrives_.exchange(0);
  int32_t handled = 0;
  for (uint32_t bit = 0; bit < 26; ++bit) {
    if (!((bits >> bit) & 1)) continue;
    HandleFailedDrive(wchar_t(L'A' + bit), [this] { return syncThread_.IsStopRequested(); });
    ++handled;
  }
  const uint32_t lost = lostDrives_.exchange(0);
  const uint32_t present = engine_.Drives().LogicalDriveBits();
  auto& lock = engine_.EngineLock();
  for (uint32_t bit = 0; bit < 26; ++bit) {
    if (!((lost >> bit) & 1)) continue;
    ++handled;
    // A drive gone from the machine is left to the removed-drive check.
    if (!((present >> bit) & 1)) continue;
    if (!LockForSync(true, L"6D2A9F41-8B3E-4C07-A5D1-3F7E0B9C2A86")) {
      lostDrives_.fetch_or(1u << bit);
      continue;
    }
    RefreshOrRetry(DriveTextUtf8(wchar_t(L'A' + bit)), lostDrives_);
    lock.WriteUnlock();
  }
  return handled;
}

void rg_WenJianTongBuGengXinQi::RefreshOrRetry(const std::string& drive, std::atomic<uint32_t>& retry) {
  // A drive taken out of the index meanwhile is not walked back into it.
  const zem::TextArray indexed = rg_Zemlok_ShuJuKu::GetDriveLetters(engine_.Database());
  if (std::find(indexed.begin(), indexed.end(), zem::Utf8ToUtf16(drive)) == indexed.end()) return;
  int32_t refusal = 0;
  if (rg_Zemlok_ShuJuKu::RefreshDrive(engine_.Database(), drive.c_str(), &refusal) == 0 &&
      refusal == kRefusedRebuildRunning && drive.size() == 2)
    retry.fetch_or(1u << (uint32_t(Upper(wchar_t(drive[0])) - L'A') % 32));
}

void rg_WenJianTongBuGengXinQi::HandleFailedDrive(wchar_t letter, const std::function<bool()>& stopping) {
  const std::string drive = DriveTextUtf8(letter);
  const auto& drives = engine_.Drives();
  const uint32_t bit = uint32_t(Upper(letter) - L'A') % 32;
  const bool present = (drives.LogicalDriveBits() >> bit) & 1;
  if (present && drives.IsElevated()) {
    // Bounded attempts: whoever stops this watcher may hold the write lock
    // while it waits for this thread.
    auto& lock = engine_.EngineLock();
    for (;;) {
      if (lock.WriteLock(kErrorLockAttemptMs, L"0E4B7A52-3C19-4D6E-8F20-1A9C5B7D3E61")) {
        RefreshOrRetry(drive, failedDrives_);
        lock.WriteUnlock();
        break;
      }
      if (stopping() || engine_.ExitRequested().load()) break;
    }
  } else {
    queue_.RemoveDrive(drive);
  }
}

int32_t rg_WenJianTongBuGengXinQi::OnDirectoryChange(int32_t kind, int32_t isFolder, const zem::Text& path,
                                                     const zem::Text& oldPath) {
  ZEM_FUNCTION_TAG(L"{7114F73E-6E16-4CC7-9BDB-3A3A459421E7}");
  if (destroying_.load()) return 0;
  if (kind == tolvar_file::kChangeNewNameAlone) return queue_.PushPathChange(1, isFolder, path, zem::Text());
  if (kind == tolvar_file::kChangesLost) {
    if (path.size() < 2 || path[1] != L':' || engine_.ExitRequested().load()) return 0;
    const std::string drive = DriveTextUtf8(path[0]);
    auto& lock = engine_.EngineLock();
    for (;;) {
      if (lock.WriteLock(kErrorLockAttemptMs, L"5A1D9E37-7B42-4F08-A6C3-2E8D0B4F9C15")) {
        RefreshOrRetry(drive, lostDrives_);
        lock.WriteUnlock();
        return 0;
      }
      if (dirWatcher_.State() != 1 || engine_.ExitRequested().load()) return 0;
    }
  }
  return queue_.PushPathChange(kind, isFolder, path, oldPath);
}

int32_t rg_WenJianTongBuGengXinQi::CheckRemovedDrives() {
  ZEM_FUNCTION_TAG(L"{B449F8E9-0ACF-4380-9535-477C8ACD0A8B}");
  if (engine_.EngineState().load() != 0) return 0;
  const zem::TextArray letters = rg_Zemlok_ShuJuKu::GetDriveLetters(engine_.Database());
  const uint32_t bits = engine_.Drives().LogicalDriveBits();
  int32_t missing = 0;
  for (const zem::Text& text : letters) {
    if (text.empty()) continue;
    const wchar_t letter = text[0];
    const uint32_t bit = uint32_t(letter - 1) % 32;
    if ((bits >> bit) & 1) {
      removedDrives_.fetch_and(~(1u << bit));
    } else if (!((removedDrives_.load() >> bit) & 1)) {
      // Reported once while it stays away: its entry is still listed.
      OnDriveRemoved(letter);
      ++missing;
    }
  }
  return missing;
}

void rg_WenJianTongBuGengXinQi::OnDriveRemoved(wchar_t letter) {
  ZEM_FUNCTION_TAG(L"{7FE4BA09-5882-4DFE-9C3D-371297FDDA70}");
  removedDrives_.fetch_or(1u << (uint32_t(letter - 1) % 32));
  RemovePath(letter);
  const std::string drive = DriveTextUtf8(letter);
  queue_.RemoveDrive(drive);
  // The entry stays as it is (a walked drive's journal 0, a journal drive's
  // position of its last applied change): the start that finds the drive
  // again walks or resumes it. Its rows stay searchable meanwhile.
  if (engine_.HasEventHandler(kEventDriveRemoved)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_分区被移除");
    engine_.RaiseEvent(kEventDriveRemoved, drive.c_str(), nullptr);
  }
}

}  // namespace rg_Zemlok_WenJianGengXin

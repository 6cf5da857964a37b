// The sync updater: the engine member that keeps the file table current.
// Each NTFS drive gets its own USN journal watcher; other fixed, remote and
// RAM drives go to the one directory watcher; removable and optical drives
// are not watched. The watchers' handlers push into the sync queue, held back
// while more than 3000 changes wait; the file sync thread ("文件同步线程")
// applies the queue one change at a time (sync_thread.cpp, sync_apply.cpp)
// and reports each applied change as a JSON record (change_json.cpp).
//
// Locks: the watcher list lock and the volume-handle map's mutex are never
// held together; handlers take only the queue's mutex; no watcher thread
// waits for the engine lock without a limit.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/changes/sync_host.h"
#include "engine/changes/sync_queue.h"
#include "engine/changes/usn_watcher.h"
#include "engine/foundation/threads/thread_object.h"
#include "engine/textkit/files/dir_watcher.h"

namespace rg_Zemlok_WenJianGengXin {

using rg_TolvarMoKuai_RongQiLei::rg_WenJianDuiLieChengYuan;
using rg_TolvarMoKuai_RongQiLei::rg_WenJianTongBuDuiLieLei;
using rg_TolvarMoKuai_RongQiLei::rg_WenJianTongBuXinXi;
using rg_TolvarMoKuai_RongQiLei::SyncEntryPtr;
using rg_TolvarMoKuai_USN::rg_USNWenJianJianShiLei;

// Status texts of AddPath.
inline constexpr const wchar_t* kStatusOk = L"成功";
inline constexpr const wchar_t* kStatusUsnOverwritten = L"USN被覆盖";
inline constexpr const wchar_t* kStatusOpenFailed = L"打开分区失败";
inline constexpr const wchar_t* kStatusWatchFailed = L"监听失败";

// The queue length above which watcher handlers wait.
constexpr int32_t kQueueHighWater = 3000;

// Values a file read gave for a change, and what the row held before.
struct ChangeValues {
  bool attributesKnown = false;
  int64_t sizeAfter = 0;
  double modifyAfter = 0, createAfter = 0, accessAfter = 0;  // local OLE dates
  uint32_t attributesAfter = 0;
  int64_t sizeBefore = -1;
  int64_t modifyBefore = 0, createBefore = 0, accessBefore = 0;  // FileTime40 seconds
  int32_t attributesBefore = -1;
};

// What one pass of the sync thread did with one change (tests read it).
struct AppliedChange {
  int32_t kind = 0;           // final kind
  FileId fileId = -1;         // -1: nothing applied
  std::string path, oldPath;
  std::string reason;         // why nothing was applied
  int32_t deletedCount = 0;
  std::string json;           // the event-16 record, when raised
};

class rg_WenJianTongBuGengXinQi {
 public:
  // clock null: the system clock; attributes null: the system query;
  // opener null: the real volumes.
  rg_WenJianTongBuGengXinQi(SyncEngineHost& engine, SyncClock* clock = nullptr,
                            std::unique_ptr<FileIdAttributes> attributes = nullptr,
                            rg_TolvarMoKuai_USN::JournalOpener opener = nullptr);
  ~rg_WenJianTongBuGengXinQi();
  rg_WenJianTongBuGengXinQi(const rg_WenJianTongBuGengXinQi&) = delete;
  rg_WenJianTongBuGengXinQi& operator=(const rg_WenJianTongBuGengXinQi&) = delete;

  zem::Text AddPath(wchar_t letter, int64_t journalId, int64_t startUsn, bool resume);
  bool RemovePath(wchar_t letter);
  // Starts the sync thread and the directory watcher (sync_thread.cpp).
  bool Start();
  void StopAll();
  bool IsRunning();
  int64_t GetDriveUsnJournalId(wchar_t letter);
  // Caller holds the watcher list lock.
  int64_t GetWatcherUsn(wchar_t letter);
  int32_t GetPendingCount() { return queue_.Count(); }
  int32_t CheckRemovedDrives();
  void OnDriveRemoved(wchar_t letter);

  // The pause flag (zem_sync_Pause): the sync thread idles and watcher
  // handlers push past the high-water mark while it is non-zero.
  std::atomic<int32_t> pauseFlag{0};

  rg_WenJianTongBuDuiLieLei& Queue() { return queue_; }
  FileIdAttributes& Attributes() { return *attributes_; }
  SyncClock& Clock() { return clock_; }
  std::mutex& WatcherListLock() { return listLock_; }
  int32_t WatcherCount();
  // The USN watcher of a drive (null when none); caller holds the list lock.
  rg_USNWenJianJianShiLei* FindWatcher(wchar_t letter);
  tolvar_file::rg_w_WenJianJianShiLei& DirectoryWatcher() { return dirWatcher_; }

  // ---- The file sync thread (sync_thread.cpp) ----
  // One pass of the loop: idles, or applies the head change. true when a
  // change was taken.
  bool SyncPass();
  // Applies one change taken from the queue (the whole lock and event order).
  AppliedChange ProcessChange(SyncEntryPtr entry);
  void IdleWait();
  bool IsSyncThreadAlive() const { return syncThread_.IsRunning(); }
  rg_TolvarMoKuai_RongQiLei::InvalidIdNotices& InvalidIdNoticeState() { return notices_; }

  // ---- Apply operations (sync_apply.cpp), under the engine write lock ----
  FileId ApplyCreate(std::string* reason, rg_WenJianTongBuXinXi& side, const std::string& path, uint32_t attributes,
                     int64_t* size, double createTime, double modifyTime, double accessTime);
  FileId ApplyModify(std::string* reason, rg_WenJianTongBuXinXi& side, const std::string& path, uint32_t attributes,
                     int64_t size, double createTime, double modifyTime, double accessTime, FileId id);
  FileId ApplyMove(std::string* reason, rg_WenJianTongBuXinXi& newSide, rg_WenJianTongBuXinXi& oldSide);
  int16_t RateAfterMove(FileId id, bool isFolder, rg_WenJianTongBuXinXi& oldSide, rg_WenJianTongBuXinXi& newSide);
  FileId ApplyDelete(std::string* reason, rg_WenJianTongBuXinXi& side, std::vector<FileId>& deleted);
  // A rename made outside the watchers (zem_db_RenamePath): ApplyMove of a
  // directory watcher's rename entry for the two UTF-8 paths.
  FileId ApplyPathRename(std::string* reason, const std::string& oldPath, const std::string& newPath);

  // ---- The change record (change_json.cpp) ----
  std::string BuildChangeJson(int32_t kind, FileId id, rg_WenJianTongBuXinXi* oldSide, const std::string& path,
                              bool isFolder, const ChangeValues& values, int32_t deletedCount);

  // ---- Watcher handlers ----
  int32_t OnUsnError(wchar_t letter, rg_USNWenJianJianShiLei* watcher);
  // Drives whose watcher failed while the engine loaded, saved or scanned
  // (or whose rescan was refused as a rebuild ran), handled as a journal
  // error now that it is idle, and drives whose folder changes were lost
  // with their rescan so refused, asked again; the number handled.
  int32_t RetryFailedDrives();
  int32_t OnDirectoryChange(int32_t kind, int32_t isFolder, const zem::Text& path, const zem::Text& oldPath);

 private:
  // The engine lock for the sync thread: bounded tries that give up once a
  // stop is requested (whoever stops the thread may hold the lock).
  bool LockForSync(bool write, zem::LockSiteTag site);
  // A drive whose journal failed: rescanned when present, else its queued
  // changes dropped. stopping() ends the wait for the engine lock.
  void HandleFailedDrive(wchar_t letter, const std::function<bool()>& stopping);
  // Under the write lock: asks for the rescan of a drive that still has an
  // entry; refused as a rebuild runs, its bit goes into retry, asked again
  // at the idle pass.
  void RefreshOrRetry(const std::string& drive, std::atomic<uint32_t>& retry);
  static int32_t SyncThreadEntry(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t self);
  int32_t SyncThreadMain();
  zem::Text AddVolumeWatcher(wchar_t letter, int64_t journalId, int64_t startUsn);
  // A drive that is not NTFS: its root registered with the directory
  // watcher, which then runs.
  zem::Text AddFolderDrive(wchar_t letter);
  bool RemoveVolumeWatcher(wchar_t letter);
  void StopAllVolumeWatchers();
  int32_t FindVolumeWatcher(wchar_t letter);
  // Back-pressure of the journal handlers, then push.
  template <class Push>
  int32_t PushWithBackPressure(rg_USNWenJianJianShiLei* watcher, Push push);

  SyncEngineHost& engine_;
  SyncClock& clock_;
  zem::duo_xian_cheng::rg_w_XianChengLei syncThread_;
  tolvar_file::rg_w_WenJianJianShiLei dirWatcher_;
  std::vector<std::unique_ptr<rg_USNWenJianJianShiLei>> watchers_;
  std::mutex listLock_;
  std::mutex folderDriveLock_;  // registering folder drives and starting the directory watcher
  std::unique_ptr<FileIdAttributes> attributes_;
  rg_WenJianTongBuDuiLieLei queue_;
  rg_TolvarMoKuai_USN::JournalOpener opener_;
  rg_TolvarMoKuai_RongQiLei::InvalidIdNotices notices_;
  double lastCompaction_ = 0, lastDriveCheck_ = 0;
  std::atomic<bool> destroying_{false};
  std::atomic<bool> stoppedFromSyncThread_{false};
  std::atomic<uint32_t> removedDrives_{0};  // drive bits reported removed, until seen, watched or stopped
  std::atomic<uint32_t> failedDrives_{0};  // drive bits (A = bit 0) waiting for RetryFailedDrives
  std::atomic<uint32_t> lostDrives_{0};    // drive bits whose lost changes wait for a rescan
  std::atomic<intptr_t> syncThreadGone_{0};  // the sync thread's handle on itself
};

}  // namespace rg_Zemlok_WenJianGengXin

// The file-sync queue: every change a watcher reports waits here until the
// file sync thread applies it. Journal entries (source 1) carry the raw
// USN_RECORD_V2; path entries (source 0) carry the directory watcher's
// paths. A push merges the new entry with queued entries of the same file
// (tables in sync_queue.cpp), so a burst reaches the table as few
// operations as possible; PopReady hands out only the head, and only once it
// is older than a delay.
//
// Lock order: the engine lock (PushPathChange's read lock), then the queue's
// mutex. Nothing else is taken under the queue's mutex.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/changes/sync_host.h"
#include "engine/changes/usn_records.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_RongQiLei {

using rg_Zemlok_WenJianGengXin::SyncClock;
using rg_Zemlok_WenJianGengXin::SyncEngineHost;
using zem::FileId;

// Change kinds.
enum SyncKind : int32_t {
  kKindCreated = 1,
  kKindDeleted = 2,
  kKindModified = 3,
  kKindRenamed = 4,
  kKindHardLink = 10,
};
// Sources.
constexpr int32_t kSourcePath = 0;
constexpr int32_t kSourceJournal = 1;

// One queued change.
struct rg_WenJianDuiLieChengYuan {
  int32_t source = kSourcePath;
  int32_t kind = 0;
  uint32_t attributes = 0;
  int32_t refresh = 1;       // re-read size, times and attributes when applied
  std::string path;          // path entries: the full path (a rename's new path)
  std::string oldPath;       // path entries: a rename's old path
  std::string drive;         // journal entries: "X:"
  zem::ByteBuffer record;    // journal entries: the record (a rename's new-name record)
  zem::ByteBuffer oldRecord; // journal renames: the old-name record
  double queuedAt = 0;       // local OLE date when queued
  int32_t alsoModified = 0;  // path renames: modified while the rename waited

  rg_TolvarMoKuai_USN::UsnRecordView Record() const { return {record.data(), record.size()}; }
  rg_TolvarMoKuai_USN::UsnRecordView OldRecord() const { return {oldRecord.data(), oldRecord.size()}; }
};
using SyncEntryPtr = std::unique_ptr<rg_WenJianDuiLieChengYuan>;

// The file number of a path on a volume without file references (the
// indexing kit's PathFileNumber of the UTF-8 bytes).
uint64_t PathFileNumber(const std::string& utf8Path);

class rg_WenJianTongBuDuiLieLei {
 public:
  rg_WenJianTongBuDuiLieLei(SyncEngineHost& engine, SyncClock& clock) : engine_(engine), clock_(clock) {}
  ~rg_WenJianTongBuDuiLieLei() { Clear(); }
  rg_WenJianTongBuDuiLieLei(const rg_WenJianTongBuDuiLieLei&) = delete;
  rg_WenJianTongBuDuiLieLei& operator=(const rg_WenJianTongBuDuiLieLei&) = delete;

  // Journal pushes (on a watcher thread): 1 when queued, 0 when not (merged
  // away, or the engine is exiting).
  int32_t PushCreated(wchar_t letter, const rg_TolvarMoKuai_USN::UsnRecordView& record);
  int32_t PushDeleted(wchar_t letter, const rg_TolvarMoKuai_USN::UsnRecordView& record);
  int32_t PushModified(wchar_t letter, const rg_TolvarMoKuai_USN::UsnRecordView& record);
  int32_t PushRenamed(wchar_t letter, const rg_TolvarMoKuai_USN::UsnRecordView& oldRecord,
                      const rg_TolvarMoKuai_USN::UsnRecordView& newRecord);
  int32_t PushHardLinkChanged(wchar_t letter, const rg_TolvarMoKuai_USN::UsnRecordView& record);
  // A directory watcher change: kinds 1-4; for 4 path is the new path and
  // secondPath the old one.
  int32_t PushPathChange(int32_t kind, int32_t isFolder, const zem::Text& path, const zem::Text& secondPath);

  // The head once it is more than delayMs old; null otherwise.
  SyncEntryPtr PopReady(int32_t delayMs);
  // Puts an entry back at the head. 1.
  int32_t PushFront(SyncEntryPtr entry);
  void Clear();
  // Removes every journal entry of the path's drive and every path entry
  // whose path or old path starts with path (ASCII case ignored); "" removes
  // every path entry. The number removed.
  int32_t RemoveDrive(const std::string& path);

  int32_t Count();
  int32_t Capacity();
  // A copy of the queued entries, head first (tests).
  std::vector<rg_WenJianDuiLieChengYuan> Snapshot();

 private:
  int32_t PushJournal(SyncEntryPtr entry);
  void AppendLocked(SyncEntryPtr entry);
  // Compacts the storage after entries were set to null.
  void CompactLocked();
  bool InTable(const std::string& path);

  SyncEngineHost& engine_;
  SyncClock& clock_;
  std::mutex mutex_;
  std::vector<rg_WenJianDuiLieChengYuan*> storage_;  // size() is the capacity
  int32_t count_ = 0;
};

// Invalid-id notices of PathOfId: one box per drive per run, later ones counted.
struct InvalidIdNotices {
  std::mutex mutex;
  std::vector<std::string> shownDrives;
  int32_t counted = 0;
  void Reset() {
    std::lock_guard<std::mutex> g(mutex);
    shownDrives.clear();
    counted = 0;
  }
};

// One side (new or old) of a queued change, resolved through the file
// database with each answer cached. Used on the sync thread under the
// engine lock.
class rg_WenJianTongBuXinXi {
 public:
  void Load(const rg_WenJianDuiLieChengYuan& entry, int32_t newSide, SyncEngineHost& engine,
            InvalidIdNotices* notices = nullptr);

  std::string FileName();
  zem::FileId FileId();
  zem::FileId ParentId();
  std::string PathOfId(zem::FileId id);
  std::string CurrentPath();
  std::string NewPath();

  int32_t kind = 0;
  int32_t source = 0;
  uint64_t parentNumber = 0;
  uint64_t fileNumber = 0;
  std::string drive;
  uint32_t attributes = 0;
  std::string name;  // journal: the record's name; path: the full path

 private:
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db_ = nullptr;
  SyncEngineHost* engine_ = nullptr;
  InvalidIdNotices* notices_ = nullptr;
  bool fileIdKnown_ = false, parentIdKnown_ = false, currentKnown_ = false, newKnown_ = false;
  zem::FileId fileId_ = -1, parentId_ = -1;
  std::string current_, new_;
};

}  // namespace rg_TolvarMoKuai_RongQiLei

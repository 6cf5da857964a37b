// The file sync thread: its start, and its loop, which takes the head
// change once it is old enough and applies it. The order of one change is fixed: read lock; sides, path and
// before-values; read unlock; event 12/10/13/11 (no engine lock held);
// attribute query; write lock; state 4; apply; write unlock; read lock;
// event 16; read unlock; state back to 0 (only if still 4); the journal
// position stored. Between changes it compacts the name index, flushes the
// default order's holes and notices removed drives.
#include <cmath>
#include <memory>

#include "engine/changes/sync_timing.h"
#include "engine/changes/sync_updater.h"
#include "engine/changes/thread_exit.h"
#include "engine/database/changes/changes.h"
#include "engine/database/database.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/text/text_utils.h"
#ifdef ZEM_CHANGES_HAVE_SORT
#include "engine/database/orders/default_order.h"
#endif

namespace rg_Zemlok_WenJianGengXin {

using namespace rg_TolvarMoKuai_RongQiLei;
using rg_Zemlok_ShuJuKu::kKnownAccessTime;
using rg_Zemlok_ShuJuKu::kKnownAttributes;
using rg_Zemlok_ShuJuKu::kKnownCreateTime;
using rg_Zemlok_ShuJuKu::kKnownModifyTime;
using rg_Zemlok_ShuJuKu::kKnownSize;

namespace {
constexpr int32_t kReadyDelayMs = 100;
constexpr int64_t kIdleWaitNs = 1001000000;
constexpr double kCompactionSeconds = 10;
constexpr double kDriveCheckSeconds = 3;
constexpr int32_t kLockAttemptMs = 100;

bool Kept(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_ShuJuKu::KnownField f) {
  return db.KnownFieldOffset(f) >= 0;
}
double WholeSeconds(double later, double earlier) { return std::floor((later - earlier) * 86400.0 + 1e-6); }
}  // namespace

// ---- Start ----

int32_t rg_WenJianTongBuGengXinQi::SyncThreadEntry(zem::duo_xian_cheng::rg_w_XianChengLei&, int64_t self) {
  auto* updater = reinterpret_cast<rg_WenJianTongBuGengXinQi*>(intptr_t(self));
  WaitThreadGone(updater->syncThreadGone_.exchange(DuplicateCurrentThreadHandle()), 5000);
  return updater->SyncThreadMain();
}

bool rg_WenJianTongBuGengXinQi::Start() {
  ZEM_FUNCTION_TAG(L"{568D416B-B79C-427B-93B0-E5B22DC92931}");
  if (syncThread_.threadHandle() != 0) return false;
  stoppedFromSyncThread_.store(false);
  notices_.Reset();
  if (!syncThread_.Start(&rg_WenJianTongBuGengXinQi::SyncThreadEntry, reinterpret_cast<intptr_t>(this)))
    return false;
  // Folder drives may have started the directory watcher already.
  std::lock_guard<std::mutex> g(folderDriveLock_);
  if (dirWatcher_.State() == 0) return dirWatcher_.Start() != 0;
  return dirWatcher_.State() == 1;
}

// ---- The loop ----

int32_t rg_WenJianTongBuGengXinQi::SyncThreadMain() {
  ZEM_FUNCTION_TAG(L"{683B0703-1BFA-4F15-8A71-99AAB1FDD50E}");
  rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(L"文件同步线程");
  lastCompaction_ = lastDriveCheck_ = clock_.OleNow();
  while (!syncThread_.IsStopRequested()) SyncPass();
  return 0;
}

bool rg_WenJianTongBuGengXinQi::LockForSync(bool write, zem::LockSiteTag site) {
  auto& lock = engine_.EngineLock();
  for (;;) {
    if (write ? lock.WriteLock(kLockAttemptMs, site) : lock.ReadLock(kLockAttemptMs, site)) return true;
    if (syncThread_.IsStopRequested()) return false;
  }
}

void rg_WenJianTongBuGengXinQi::IdleWait() {
  const int64_t begun = clock_.StampNs();
  // Looks at the stop request every 10 ms: a wake a millisecond kept the
  // idle program busy (each wake costs a system round trip).
  while (clock_.StampNs() - begun < kIdleWaitNs) {
    if (syncThread_.IsStopRequested() || engine_.ExitRequested().load()) break;
    clock_.SleepMs(10);
  }
  if (syncThread_.IsStopRequested()) return;
  auto& lock = engine_.EngineLock();
  if (LockForSync(true, L"2B8E4D17-9F3A-4C60-B5E2-7D1A0C9E3F48")) {
#ifdef ZEM_CHANGES_HAVE_SORT
    rg_Zemlok_ShuJuKu::CompactDefaultOrder(engine_.Database());
#endif
    lock.WriteUnlock();
  }
}

bool rg_WenJianTongBuGengXinQi::SyncPass() {
  if (engine_.IsBusyFor() || pauseFlag.load() == 1) {
    IdleWait();
    return false;
  }
  SyncEntryPtr entry = queue_.PopReady(engine_.ExitRequested().load() ? 0 : kReadyDelayMs);
  if (!entry) {
    const double now = clock_.OleNow();
    if (WholeSeconds(now, lastCompaction_) > kCompactionSeconds) {
      lastCompaction_ = now;
      auto& lock = engine_.EngineLock();
      if (LockForSync(true, L"8C5F2A90-1D7B-4E36-9A04-3B6E8F1C2D57")) {
        engine_.Database().NameStore().Sorted().CompactHoles();
        lock.WriteUnlock();
      }
    }
    if (WholeSeconds(now, lastDriveCheck_) >= kDriveCheckSeconds) {
      lastDriveCheck_ = now;
      CheckRemovedDrives();
    }
    RetryFailedDrives();
    IdleWait();
    return false;
  }
  ProcessChange(std::move(entry));
  return true;
}

AppliedChange rg_WenJianTongBuGengXinQi::ProcessChange(SyncEntryPtr entry) {
  ZEM_FUNCTION_TAG(L"{E9EDB9BA-5D91-401C-9F8B-CAFC1B573B45}");
  AppliedChange out;
  auto& lock = engine_.EngineLock();
  auto& db = engine_.Database();
  const SyncTimingNodes& timing = RegisterSyncTimingNodes();
  SyncStep whole(db, timing.wholeChange, true);
  rg_WenJianTongBuXinXi side, oldSide;
  ChangeValues values;
  int32_t kind = entry->kind;

  // Sides, path and before-values under the read lock.
  {
    SyncStep wait(db, timing.waitRead);
    if (!LockForSync(false, L"4F1C8B3E-6A25-4D97-8E10-5C3B9A7F2E64")) {
      out.reason = "同步已停止";
      return out;
    }
  }
  side.Load(*entry, 1, engine_, &notices_);
  bool movedIn = false;
  if (kind == kKindRenamed) {
    oldSide.Load(*entry, 0, engine_, &notices_);
    out.oldPath = oldSide.CurrentPath();
    if (oldSide.FileId() < 0) {
      // Moved in from a place the table does not hold (an excluded folder,
      // say): the file is new to the table.
      kind = entry->kind = kKindCreated;
      entry->refresh = 1;
      movedIn = true;
    }
  }
  bool hardLinkInTable = false;
  if (kind == kKindCreated || kind == kKindRenamed) {
    out.path = side.NewPath();
  } else if (kind == kKindDeleted || kind == kKindModified) {
    out.path = side.CurrentPath();
  } else if (kind == kKindHardLink) {
    hardLinkInTable = side.FileId() >= 0;
    out.path = hardLinkInTable ? side.CurrentPath() : side.NewPath();
  }
  const FileId before = side.FileId();
  if (before >= 0 && db.IsIdValid(before)) {
    if (Kept(db, kKnownSize)) values.sizeBefore = int64_t(db.GetSize(before));
    values.modifyBefore = db.GetModifyTime(before);
    values.createBefore = db.GetCreateTime(before);
    values.accessBefore = db.GetAccessTime(before);
    if (Kept(db, kKnownAttributes)) values.attributesBefore = db.GetAttributes(before);
  }
  lock.ReadUnlock();

  // A link's change: a journal record and its close record both carry it,
  // so whether the name exists on disk decides, not the table.
  if (kind == kKindHardLink) {
    FileAttributeValues onDisk;
    const bool exists = !out.path.empty() && attributes_->QueryByPath(zem::Utf8ToUtf16(out.path), &onDisk);
    if (exists && !hardLinkInTable) {
      kind = entry->kind = kKindCreated;
      entry->refresh = 1;
    } else if (!exists && hardLinkInTable) {
      kind = entry->kind = kKindDeleted;
      entry->refresh = 0;
    } else {
      out.reason = "硬链接变化与磁盘一致, 无需处理";
    }
  }

  // The host may veto, with no engine lock held.
  bool skipCreate = false, skipDelete = false, skipModify = false, skipMove = false;
  if (kind == kKindRenamed && engine_.HasEventHandler(kEventFileMoving)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_文件移动");
    skipMove = engine_.RaiseEvent(kEventFileMoving, out.oldPath.c_str(), out.path.c_str()) != 0;
  } else if (kind == kKindCreated && engine_.HasEventHandler(kEventFileCreating)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_文件创建");
    skipCreate = engine_.RaiseEvent(kEventFileCreating, out.path.c_str(), nullptr) != 0;
  } else if (kind == kKindDeleted && engine_.HasEventHandler(kEventFileDeleting)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_文件删除");
    skipDelete = engine_.RaiseEvent(kEventFileDeleting, out.path.c_str(), nullptr) != 0;
  } else if (kind == kKindModified && engine_.HasEventHandler(kEventFileModifying)) {
    ZEM_FUNCTION_TAG(L"_事件_同步_文件修改");
    skipModify = engine_.RaiseEvent(kEventFileModifying, out.path.c_str(), nullptr) != 0;
  }

  // A handler stopped tracking (and may have cleared the table): the sides
  // read before are stale.
  if (stoppedFromSyncThread_.load()) {
    out.reason = "同步已停止";
    return out;
  }

  // The file's values, read again when asked.
  if (entry->refresh) {
    SyncStep query(db, timing.attributeQuery);
    const bool anyField = Kept(db, kKnownSize) || Kept(db, kKnownAttributes) || Kept(db, kKnownCreateTime) ||
                          Kept(db, kKnownAccessTime) || Kept(db, kKnownModifyTime);
    if (!anyField) {
      values.attributesKnown = true;
    } else {
      FileAttributeValues read;
      bool ok = false;
      if (entry->source == kSourceJournal) {
        const auto record = entry->Record();
        if (!entry->drive.empty() && record.Valid())
          ok = attributes_->QueryByReference(wchar_t(entry->drive[0]), record.FileReference(), &read);
      } else if (entry->source == kSourcePath) {
        ok = attributes_->QueryByPath(zem::Utf8ToUtf16(out.path), &read);
      }
      if (ok) {
        values.attributesKnown = true;
        values.sizeAfter = read.size;
        values.attributesAfter = read.attributes;
        values.createAfter = read.createTime;
        values.accessAfter = read.accessTime;
        values.modifyAfter = read.writeTime;
      }
    }
  }
  const bool queried = values.attributesKnown && entry->refresh && values.attributesAfter != 0;
  const uint32_t attributes = queried ? values.attributesAfter : side.attributes;

  // Apply under the write lock with state 4.
  std::vector<FileId> deleted;
  {
    SyncStep wait(db, timing.waitWrite);
    if (!LockForSync(true, L"7E2A5C81-3B94-4F1D-A6E7-9C0B2D8F4A13")) {
      out.reason = "同步已停止";
      return out;
    }
  }
  engine_.EngineState().exchange(4);
  auto applyStep = std::make_unique<SyncStep>(db, timing.apply);
  static const rg_Zemlok_ShuJuKu::ExcludedDirSet kNone;
  const auto* excludedSet = engine_.ExcludedDirs();
  const auto& excluded = excludedSet ? *excludedSet : kNone;
  FileId id = -1;
  switch (kind) {
    case kKindCreated: {
      SyncStep step(db, timing.applyCreate);
      if (rg_Zemlok_ShuJuKu::IsExcludedPath(excluded, out.path)) out.reason = "位于排除目录内, 跳过添加";
      else if (values.attributesKnown && skipCreate) out.reason = "拦截-_事件_同步_文件创建";
      else if (!values.attributesKnown) out.reason = "文件属性获取失败";
      else
        id = ApplyCreate(&out.reason, side, out.path, attributes, &values.sizeAfter, values.createAfter,
                         values.modifyAfter, values.accessAfter);
      // The change names the folder only, not what it holds: the drive is
      // scanned again (queued; this thread holds the lock).
      if (id != -1 && movedIn && (attributes & 0x10) != 0) {
        const std::string drive = !entry->drive.empty() ? entry->drive : out.path.substr(0, 2);
        if (drive.size() == 2 && drive[1] == ':') RefreshOrRetry(drive, lostDrives_);
      }
      break;
    }
    case kKindDeleted: {
      SyncStep step(db, timing.applyDelete);
      if (skipDelete) out.reason = "拦截-_事件_同步_文件删除";
      else id = ApplyDelete(&out.reason, side, deleted);
      break;
    }
    case kKindModified: {
      SyncStep step(db, timing.applyModify);
      if (skipModify) out.reason = "拦截-_事件_同步_文件修改";
      else if (!values.attributesKnown) out.reason = "文件属性获取失败";
      else
        id = ApplyModify(&out.reason, side, out.path, attributes, values.sizeAfter, values.createAfter,
                         values.modifyAfter, values.accessAfter, -1);
      break;
    }
    case kKindRenamed:
      if (rg_Zemlok_ShuJuKu::IsExcludedPath(excluded, out.path)) {
        SyncStep step(db, timing.applyDelete);
        out.reason = "新路径位于排除目录内, 按删除移出索引";
        kind = entry->kind = kKindDeleted;
        id = ApplyDelete(&out.reason, oldSide, deleted);
      } else if (skipMove) {
        out.reason = "拦截-_事件_同步_文件移动";
      } else {
        SyncStep step(db, timing.applyMove);
        id = ApplyMove(&out.reason, side, oldSide);
        if (id != -1 && values.attributesKnown && entry->alsoModified)
          ApplyModify(&out.reason, side, out.path, attributes, values.sizeAfter, values.createAfter,
                      values.modifyAfter, values.accessAfter, id);
      }
      break;
    default:
      break;
  }
  applyStep.reset();
  lock.WriteUnlock();
  out.kind = kind;
  out.fileId = id;
  out.deletedCount = int32_t(deleted.size());

  // The change record, under the read lock.
  if (id != -1) {
    SyncStep after(db, timing.afterEvent);
    if (LockForSync(false, L"1A6D3F92-8C47-4B05-9E3A-6F2C1B8D7E40")) {
      if (engine_.HasEventHandler(kEventFileChanged)) {
        out.json = BuildChangeJson(kind, id, kind == kKindRenamed ? &oldSide : nullptr, out.path,
                                   (side.attributes & 0x10) != 0, values, out.deletedCount);
        ZEM_FUNCTION_TAG(L"事件_同步后_文件变化");
        engine_.RaiseEvent(kEventFileChanged, out.json.c_str(), nullptr);
      }
      lock.ReadUnlock();
    }
  }
  int32_t applying = 4;
  engine_.EngineState().compare_exchange_strong(applying, 0);

  // The journal position, for every journal entry.
  if (entry->source == kSourceJournal) {
    const auto record = entry->Record();
    if (record.Valid())
      rg_Zemlok_ShuJuKu::SetDriveUsnNumber(db, zem::Utf8ToUtf16(entry->drive), record.Usn());
  }
  return out;
}

}  // namespace rg_Zemlok_WenJianGengXin

// The file-sync queue and the information record of a queued change.
//
// Journal merge (same file: same reference, parent, name and drive; renames
// compared by their new-name records), new entry against each queued one:
//   new \ queued  created    deleted     modified         renamed         hard link
//   created       drop new   remove q    drop new         both            both
//   deleted       remove q   both        remove q         both            both
//   modified      drop new   drop new    remove q         q.refresh=1,    drop new
//                                                         drop new
//   renamed       refresh 0 when a queued entry of the file has refresh set, else 1
//   hard link     never merged
//
// Path merge (exact byte paths; a new rename compares its old path with the
// queued entry's path, a queued rename offers its new path):
//   created   q1 drop new; q2 remove q, new -> modified when in table;
//             q3 drop new; q4 both
//   deleted   q1 remove q, drop new unless in table; q2 both; q3 remove q;
//             q4 remove q, new names q's old path
//   modified  q1/q2 drop new; q3 remove q; q4 q.alsoModified=1, drop new
//   renamed   q1 new -> created of its new path, remove q; q2 drop new;
//             q3 new.alsoModified=1, remove q; q4 new takes q's old path
//             and alsoModified, remove q
#include "engine/changes/sync_queue.h"
#include "engine/foundation/threads/thread_scratch.h"

#include "engine/changes/sync_timing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/database/database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace rg_TolvarMoKuai_RongQiLei {

using rg_TolvarMoKuai_USN::UsnRecordView;

namespace {

// Queues file changes, merges each new one with those still waiting, and resolves a queued change
// against the file database. Journal pushes build an entry with MakeJournalEntry and merge by file
// reference in PushJournal, while PushPathChange merges by path text. Both append at the tail, and
// PopReady later hands out the head once it has aged. Slots below count_ own their entries through
// raw pointers guarded by mutex_, so the functions named Locked need it held. The information
// record works apart from the queue: Load fills it from one entry, then its getters look up ids
// and paths on first use.
constexpr double kOleMin = -657434.0;
constexpr double kOleMax = 2958465.99999999;
constexpr int32_t kGrowStep = 10000;
constexpr int32_t kInTableLockTimeoutMs = 100;

double ClampOle(double d) { return d < kOleMin ? kOleMin : (d > kOleMax ? kOleMax : d); }

// Gives the upper-case form that SameFile and RemoveDrive compare exactly: both 'c' and 'C' become
// "C:".
std::string DriveText(wchar_t letter) {
  char c = char(letter);
  if (c >= 'a' && c <= 'z') c = char(c - 32);
  return std::string(1, c) + ":";
}

// A file reference is unique only within one volume, so the drive has to match too. Parent and
// name are compared because hard links share one file reference under different names. Record() of
// a queued rename is its new-name record, so later events that carry the new name match the
// rename.
bool SameFile(const rg_WenJianDuiLieChengYuan& a, const rg_WenJianDuiLieChengYuan& b) {
  if (a.source != kSourceJournal || b.source != kSourceJournal) return false;
  if (a.drive != b.drive) return false;
  const UsnRecordView ra = a.Record(), rb = b.Record();
  if (!ra.Valid() || !rb.Valid()) return false;
  if (ra.FileReference() != rb.FileReference() || ra.ParentReference() != rb.ParentReference()) return false;
  const uint32_t na = ra.NameBytes(), nb = rb.NameBytes();
  // Both lengths must agree before memcmp, which reads na bytes from each record.
  if (ra.FileNameLength() != rb.FileNameLength() || na != nb) return false;
  return std::memcmp(ra.data() + rg_TolvarMoKuai_USN::kUsnOffFileName,
                     rb.data() + rg_TolvarMoKuai_USN::kUsnOffFileName, na) == 0;
}

// Copies the record's bytes into the entry, so the entry does not depend on the caller's buffer
// while it waits. An invalid record still yields an entry, with attributes 0 and no record bytes.
SyncEntryPtr MakeJournalEntry(wchar_t letter, int32_t kind, int32_t refresh, const UsnRecordView& record) {
  auto e = std::make_unique<rg_WenJianDuiLieChengYuan>();
  e->source = kSourceJournal;
  e->kind = kind;
  e->refresh = refresh;
  e->drive = DriveText(letter);
  if (record.Valid()) {
    e->attributes = record.FileAttributes();
    e->record.assign(record.data(), record.data() + record.RecordLength());
  }
  return e;
}

// Folds only ASCII letters; the bytes of multi-byte UTF-8 characters must match exactly. An empty
// prefix matches every text, which is how RemoveDrive("") reaches all path entries.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = char(a - 32);
    if (b >= 'a' && b <= 'z') b = char(b - 32);
    if (a != b) return false;
  }
  return true;
}

// Cuts at the last backslash and drops it: "C:\a\b.txt" gives "C:\a", "C:\a" gives "C:", and a
// text without a backslash gives "".
std::string FolderPart(const std::string& path) {
  const size_t cut = path.rfind('\\');
  if (cut == std::string::npos) return std::string();
  return path.substr(0, cut);
}

}  // namespace

uint64_t PathFileNumber(const std::string& utf8Path) {
  return rg_Zemlok_WenJianSouSuoGongJu::PathFileNumber(utf8Path.data(), utf8Path.size());
}

// ---- Pushes ----

int32_t rg_WenJianTongBuDuiLieLei::PushCreated(wchar_t letter, const UsnRecordView& record) {
  ZEM_FUNCTION_TAG(L"{C06C1843-542F-443B-B63B-D28154A0559A}");
  if (engine_.ExitRequested().load()) return 0;
  return PushJournal(MakeJournalEntry(letter, kKindCreated, 1, record));
}
int32_t rg_WenJianTongBuDuiLieLei::PushDeleted(wchar_t letter, const UsnRecordView& record) {
  ZEM_FUNCTION_TAG(L"{BEE8DD14-A6D7-4702-A8AC-70352ACD8CA7}");
  if (engine_.ExitRequested().load()) return 0;
  return PushJournal(MakeJournalEntry(letter, kKindDeleted, 0, record));
}
int32_t rg_WenJianTongBuDuiLieLei::PushModified(wchar_t letter, const UsnRecordView& record) {
  ZEM_FUNCTION_TAG(L"{1C919BE1-DD48-406A-B44C-A866AB424350}");
  if (engine_.ExitRequested().load()) return 0;
  return PushJournal(MakeJournalEntry(letter, kKindModified, 1, record));
}
int32_t rg_WenJianTongBuDuiLieLei::PushRenamed(wchar_t letter, const UsnRecordView& oldRecord,
                                               const UsnRecordView& newRecord) {
  ZEM_FUNCTION_TAG(L"{3B52A700-1B1F-4F9C-9797-1D3D53CF5767}");
  if (engine_.ExitRequested().load()) return 0;
  SyncEntryPtr e = MakeJournalEntry(letter, kKindRenamed, 1, newRecord);
  if (oldRecord.Valid()) e->oldRecord.assign(oldRecord.data(), oldRecord.data() + oldRecord.RecordLength());
  return PushJournal(std::move(e));
}
int32_t rg_WenJianTongBuDuiLieLei::PushHardLinkChanged(wchar_t letter, const UsnRecordView& record) {
  ZEM_FUNCTION_TAG(L"{5080D69A-8F97-4217-B48E-54B01E7ABAB5}");
  if (engine_.ExitRequested().load()) return 0;
  return PushJournal(MakeJournalEntry(letter, kKindHardLink, 1, record));
}

// Compares the new entry with the whole queue under one lock, then compacts, then appends.
// Removing a queued entry does not by itself drop the new one: a deletion that follows a queued
// creation takes the creation out and is still queued, so the call returns 1.
int32_t rg_WenJianTongBuDuiLieLei::PushJournal(SyncEntryPtr entry) {
  std::lock_guard<std::mutex> g(mutex_);
  bool dropNew = false;
  bool removed = false;
  if (entry->kind == kKindRenamed) {
    // A queued entry of the same file with refresh set will already re-read the values, so the
    // rename itself need only move the row.
    bool anyRefresh = false;
    for (int32_t i = 0; i < count_; ++i)
      if (SameFile(*storage_[i], *entry) && storage_[i]->refresh) anyRefresh = true;
    entry->refresh = anyRefresh ? 0 : 1;
  } else if (entry->kind != kKindHardLink) {
    for (int32_t i = 0; i < count_; ++i) {
      rg_WenJianDuiLieChengYuan* q = storage_[i];
      if (!SameFile(*q, *entry)) continue;
      bool removeQueued = false;
      switch (entry->kind) {
        case kKindCreated:
          if (q->kind == kKindCreated || q->kind == kKindModified) dropNew = true;
          else if (q->kind == kKindDeleted) removeQueued = true;
          break;
        case kKindDeleted:
          if (q->kind == kKindCreated || q->kind == kKindModified) removeQueued = true;
          break;
        case kKindModified:
          if (q->kind == kKindModified) removeQueued = true;
          else if (q->kind == kKindRenamed) {
            // The values read again must reach the row, not only the move.
            q->refresh = 1;
            q->alsoModified = 1;
            dropNew = true;
          } else {
            dropNew = true;
          }
          break;
      }
      if (removeQueued) {
        delete q;
        // The gap stays null until the loop has ended. The loop does not come back to a passed
        // slot, so it never meets the null, and a single compaction serves all removals.
        storage_[i] = nullptr;
        removed = true;
      }
    }
  }
  if (removed) CompactLocked();
  if (dropNew) return 0;
  // Stamped only for an entry that is really queued. PopReady ages journal entries by their
  // record's time stamp, not by this value.
  entry->queuedAt = clock_.OleNow();
  AppendLocked(std::move(entry));
  return 1;
}

// False means either that the path has no row or that no answer could be had: a drive scan is
// under way without the write lock, or the read lock was not granted within 100 ms. Call it before
// taking mutex_, since it takes the engine lock.
bool rg_WenJianTongBuDuiLieLei::InTable(const std::string& path) {
  auto& lock = engine_.EngineLock();
  if (lock.WriteDepth() <= 0 && engine_.ScanDriveLetter() != 0) return false;
  if (!lock.ReadLock(kInTableLockTimeoutMs, L"6D3C5E1A-0B2F-4C8E-9A47-3F1E2D5B7C90")) return false;
  const bool found = engine_.Database().FindIdByPath(path.c_str(), int32_t(path.size())) >= 0;
  lock.ReadUnlock();
  return found;
}

// Merges a watcher's path change into the queue in three steps: move the entries below a renamed
// folder aside, compare the new entry with those left, then append the new entry and the moved
// ones behind it. The new entry can change kind or path while the comparison runs. Returns 1 when
// it was queued and 0 otherwise.
int32_t rg_WenJianTongBuDuiLieLei::PushPathChange(int32_t kind, int32_t isFolder, const zem::Text& path,
                                                  const zem::Text& secondPath) {
  ZEM_FUNCTION_TAG(L"{CC7DD7B0-5439-4BB3-9B49-700052928C79}");
  if (engine_.ExitRequested().load()) return 0;
  if (kind < kKindCreated || kind > kKindRenamed) return 0;
  auto e = std::make_unique<rg_WenJianDuiLieChengYuan>();
  e->source = kSourcePath;
  e->kind = kind;
  // These are the Win32 attribute bits for a directory and for a normal file; the watcher supplies
  // only the folder flag.
  e->attributes = isFolder ? 16u : 128u;
  e->path = zem::Utf16ToUtf8(path);
  e->oldPath = zem::Utf16ToUtf8(secondPath);
  // Looked up before mutex_ is taken, to keep the lock order. Only creations and deletions read
  // the answer, so other kinds skip the lookup.
  const bool inTable = (kind == kKindCreated || kind == kKindDeleted) ? InTable(e->path) : false;

  std::lock_guard<std::mutex> g(mutex_);
  // Changes queued below a renamed folder name their old paths: they take
  // the new ones and go behind the rename, whose folder they need.
  std::vector<rg_WenJianDuiLieChengYuan*> below;
  if (e->kind == kKindRenamed && !e->oldPath.empty()) {
    // The trailing backslash limits the match to entries inside the folder. Renaming C:\a to C:\b
    // turns C:\a\x.txt into C:\b\x.txt but leaves C:\ab\x.txt alone. An entry for C:\a itself is
    // left for the merge loop.
    const std::string from = e->oldPath + "\\";
    const std::string to = e->path + "\\";
    auto move = [&](std::string& p) {
      if (p.compare(0, from.size(), from) != 0) return false;
      p = to + p.substr(from.size());
      return true;
    };
    for (int32_t i = 0; i < count_; ++i) {
      rg_WenJianDuiLieChengYuan* q = storage_[i];
      if (q->source != kSourcePath) continue;
      // The first result is stored so that both paths of a queued rename are rewritten; joining
      // the two calls directly with || would skip the second one after a hit.
      const bool moved = move(q->path);
      if (move(q->oldPath) || moved) {
        below.push_back(q);
        // From here until the final loop the pointer in below is the entry's only owner.
        storage_[i] = nullptr;
      }
    }
    // The merge loop dereferences each slot without a null test, so the gaps must be closed first.
    if (!below.empty()) CompactLocked();
  }
  bool dropNew = false;
  bool removed = false;
  for (int32_t i = 0; i < count_; ++i) {
    rg_WenJianDuiLieChengYuan* q = storage_[i];
    if (q->source != kSourcePath) continue;
    // Chosen anew for each queued entry, because a merge may have changed the kind or path. A
    // rename that has become a creation is compared by its new path from then on.
    const std::string& key = e->kind == kKindRenamed ? e->oldPath : e->path;
    if (q->path != key) continue;
    bool removeQueued = false;
    switch (e->kind) {
      case kKindCreated:
        if (q->kind == kKindCreated || q->kind == kKindModified) dropNew = true;
        else if (q->kind == kKindDeleted) {
          removeQueued = true;
          // The queued deletion was never applied, so the row is still there: deleting and
          // creating the file again amounts to a modification of that row.
          if (inTable) e->kind = kKindModified;
        }
        break;
      case kKindDeleted:
        if (q->kind == kKindCreated) {
          removeQueued = true;
          // A file created and deleted while waiting leaves nothing to apply if the table has no
          // row for it. With a row, the deletion must still be queued.
          if (!inTable) dropNew = true;
        } else if (q->kind == kKindModified) {
          removeQueued = true;
        } else if (q->kind == kKindRenamed) {
          removeQueued = true;
          // The rename has not been applied, so the table knows the file by its old name. With
          // C:\a to C:\b queued, deleting C:\b becomes deleting C:\a.
          e->path = q->oldPath;
        }
        break;
      case kKindModified:
        if (q->kind == kKindCreated || q->kind == kKindDeleted) dropNew = true;
        else if (q->kind == kKindModified) removeQueued = true;
        else if (q->kind == kKindRenamed) {
          q->alsoModified = 1;
          dropNew = true;
        }
        break;
      case kKindRenamed:
        if (q->kind == kKindCreated) {
          // The old name was never applied, so one creation under the new path covers both
          // changes.
          e->kind = kKindCreated;
          e->oldPath.clear();
          removeQueued = true;
        } else if (q->kind == kKindDeleted) {
          dropNew = true;
        } else if (q->kind == kKindModified) {
          e->alsoModified = 1;
          removeQueued = true;
        } else if (q->kind == kKindRenamed) {
          // Two renames become one: C:\a to C:\b followed by C:\b to C:\c is queued as C:\a to
          // C:\c. The modified mark moves along, because the entry that held it is deleted.
          e->oldPath = q->oldPath;
          e->alsoModified = q->alsoModified;
          removeQueued = true;
        }
        break;
    }
    if (removeQueued) {
      delete q;
      storage_[i] = nullptr;
      removed = true;
      // Later entries are compared against the (possibly changed) new entry.
      CompactLocked();
      // Compaction has shifted the next entry into this slot, so the index steps back to avoid
      // skipping it. After removing slot 2, the former slot 3 is examined as slot 2.
      --i;
    }
  }
  (void)removed;
  if (!dropNew) {
    e->queuedAt = clock_.OleNow();
    AppendLocked(std::move(e));
  }
  // These are appended even when the new entry was dropped, since they have already left the
  // storage. Their order among themselves is kept.
  for (rg_WenJianDuiLieChengYuan* q : below) AppendLocked(SyncEntryPtr(q));
  return dropNew ? 0 : 1;
}

// ---- Storage ----

void rg_WenJianTongBuDuiLieLei::AppendLocked(SyncEntryPtr entry) {
  // The vector's size serves as capacity and count_ as the fill level. Growing happens before
  // release(), so the entry still has its owner if the resize throws.
  if (count_ >= int32_t(storage_.size())) storage_.resize(size_t(count_) + kGrowStep, nullptr);
  storage_[size_t(count_++)] = entry.release();
}

// Keeps the order of the remaining entries and clears the tail, so no pointer appears twice: A,
// null, B becomes A, B, null with count_ 2.
void rg_WenJianTongBuDuiLieLei::CompactLocked() {
  int32_t out = 0;
  for (int32_t i = 0; i < count_; ++i)
    if (storage_[i]) storage_[size_t(out++)] = storage_[i];
  for (int32_t i = out; i < count_; ++i) storage_[i] = nullptr;
  count_ = out;
}

// Looks only at the head, so entries leave in queue order and a young head holds back older ones
// behind it. Ownership passes to the caller.
SyncEntryPtr rg_WenJianTongBuDuiLieLei::PopReady(int32_t delayMs) {
  ZEM_FUNCTION_TAG(L"{82ABC84D-FDC8-4455-9C8F-4934771DEBA6}");
  std::lock_guard<std::mutex> g(mutex_);
  if (count_ == 0) return nullptr;
  rg_WenJianDuiLieChengYuan* head = storage_[0];
  double when = 0;
  if (head->source == kSourceJournal) {
    const UsnRecordView r = head->Record();
    // A record that is not valid gets time 0, which makes its age huge, so the entry does not
    // block the queue.
    when = r.Valid() ? zem::FileTimeToOleDateLocal(r.TimeStamp()) : 0;
  } else if (head->source == kSourcePath) {
    when = head->queuedAt;
  }
  // OLE dates count days, so the difference is multiplied by the milliseconds in a day and
  // rounded. The test below is strict: with a delay of 500, an age of 500 still waits and 501 is
  // released.
  const double ageMs = std::round((ClampOle(clock_.OleNow()) - ClampOle(when)) * 86400000.0);
  if (!(ageMs > double(delayMs))) return nullptr;
  std::memmove(storage_.data(), storage_.data() + 1, sizeof(storage_[0]) * size_t(count_ - 1));
  storage_[size_t(--count_)] = nullptr;
  return SyncEntryPtr(head);
}

// Neither merges the entry nor stamps it again, so a popped entry that is put back keeps its age.
// The entry must not be null, because the other methods dereference each slot below count_.
int32_t rg_WenJianTongBuDuiLieLei::PushFront(SyncEntryPtr entry) {
  std::lock_guard<std::mutex> g(mutex_);
  if (count_ >= int32_t(storage_.size())) storage_.resize(size_t(count_) + kGrowStep + 1, nullptr);
  std::memmove(storage_.data() + 1, storage_.data(), sizeof(storage_[0]) * size_t(count_));
  storage_[0] = entry.release();
  ++count_;
  return 1;
}

void rg_WenJianTongBuDuiLieLei::Clear() {
  std::lock_guard<std::mutex> g(mutex_);
  for (int32_t i = 0; i < count_; ++i) delete storage_[i];
  // Clearing the vector also returns the capacity to 0; the next append allocates a fresh block of
  // slots.
  storage_.clear();
  storage_.shrink_to_fit();
  count_ = 0;
}

// Journal entries carry no path, so they are matched by the drive letter alone. For "c:\data" all
// journal entries of C: go, but only those path entries that start with that text. An empty path
// leaves the key empty and so keeps the journal entries.
int32_t rg_WenJianTongBuDuiLieLei::RemoveDrive(const std::string& path) {
  ZEM_FUNCTION_TAG(L"{B303E933-E26A-47A6-9C49-9CB98C589F5A}");
  std::string key;
  if (!path.empty()) {
    char c = path[0];
    if (c >= 'a' && c <= 'z') c = char(c - 32);
    key = std::string(1, c) + ":";
  }
  std::lock_guard<std::mutex> g(mutex_);
  int32_t removed = 0;
  for (int32_t i = 0; i < count_; ++i) {
    rg_WenJianDuiLieChengYuan* q = storage_[i];
    bool drop = false;
    if (q->source == kSourceJournal) drop = !key.empty() && q->drive == key;
    else if (q->source == kSourcePath) drop = StartsWithNoCase(q->path, path) || StartsWithNoCase(q->oldPath, path);
    if (drop) {
      delete q;
      storage_[i] = nullptr;
      ++removed;
    }
  }
  if (removed) CompactLocked();
  return removed;
}

int32_t rg_WenJianTongBuDuiLieLei::Count() {
  std::lock_guard<std::mutex> g(mutex_);
  return count_;
}
int32_t rg_WenJianTongBuDuiLieLei::Capacity() {
  std::lock_guard<std::mutex> g(mutex_);
  return int32_t(storage_.size());
}
std::vector<rg_WenJianDuiLieChengYuan> rg_WenJianTongBuDuiLieLei::Snapshot() {
  std::lock_guard<std::mutex> g(mutex_);
  std::vector<rg_WenJianDuiLieChengYuan> out;
  for (int32_t i = 0; i < count_; ++i) out.push_back(*storage_[i]);
  return out;
}

// ---- Information record ----

void rg_WenJianTongBuXinXi::Load(const rg_WenJianDuiLieChengYuan& entry, int32_t newSide, SyncEngineHost& engine,
                                 InvalidIdNotices* notices) {
  ZEM_FUNCTION_TAG(L"{4613E93E-8402-4AB9-B4B2-2515C0B68ACD}");
  fileIdKnown_ = parentIdKnown_ = currentKnown_ = newKnown_ = false;
  fileId_ = parentId_ = -1;
  current_.clear();
  new_.clear();
  engine_ = &engine;
  db_ = &engine.Database();
  notices_ = notices;
  kind = entry.kind;
  source = entry.source;
  drive = entry.drive;
  name.clear();
  parentNumber = fileNumber = 0;
  attributes = 0;
  if (source == kSourceJournal) {
    const UsnRecordView r = newSide ? entry.Record() : entry.OldRecord();
    if (r.Valid()) {
      attributes = r.FileAttributes();
      parentNumber = r.ParentReference();
      fileNumber = r.FileReference();
      name = rg_TolvarMoKuai_USN::UsnRecordFileNameUtf8(r);
    }
  } else if (source == kSourcePath) {
    // Only renames normally have an old path, so the old side of other path entries usually has an
    // empty name.
    name = newSide ? entry.path : entry.oldPath;
    attributes = entry.attributes;
    fileNumber = PathFileNumber(name);
    parentNumber = PathFileNumber(FolderPart(name));
  }
}

std::string rg_WenJianTongBuXinXi::FileName() {
  if (source == kSourceJournal) return name;
  if (source == kSourcePath) {
    const size_t cut = name.rfind('\\');
    return cut == std::string::npos ? std::string() : name.substr(cut + 1);
  }
  return std::string();
}

// Finds a journal file by its parent's number and its name, not by its own file number. The known
// flag is set before the lookup, so a miss is cached as well: -1 remains until the next Load, even
// if a row is added meanwhile.
zem::FileId rg_WenJianTongBuXinXi::FileId() {
  if (fileIdKnown_) return fileId_;
  fileIdKnown_ = true;
  fileId_ = -1;
  if (!db_) return fileId_;
  rg_Zemlok_WenJianGengXin::SyncStep step(*db_, rg_Zemlok_WenJianGengXin::RegisterSyncTimingNodes().fileId);
  if (source == kSourceJournal) {
    fileId_ = db_->FindChildOfDirByNumber(drive.c_str(), parentNumber,
                                          rg_Zemlok_WenJianMing::NameView{name.c_str(), int32_t(name.size())});
  } else if (source == kSourcePath) {
    fileId_ = db_->FindIdByPath(name.c_str(), int32_t(name.size()));
  }
  return fileId_;
}

zem::FileId rg_WenJianTongBuXinXi::ParentId() {
  if (parentIdKnown_) return parentId_;
  parentIdKnown_ = true;
  parentId_ = -1;
  if (!db_) return parentId_;
  rg_Zemlok_WenJianGengXin::SyncStep step(*db_, rg_Zemlok_WenJianGengXin::RegisterSyncTimingNodes().parentId);
  if (source == kSourceJournal) {
    parentId_ = db_->FindDirByNumber(drive.c_str(), parentNumber);
  } else if (source == kSourcePath) {
    const std::string folder = FolderPart(name);
    // A path without a folder part keeps -1 and costs no lookup.
    if (!folder.empty()) parentId_ = db_->FindIdByPath(folder.c_str(), int32_t(folder.size()));
  }
  return parentId_;
}

// For path entries the id is ignored and the loaded path returned. For journal entries an invalid
// id gives "" and a notice, shown once per drive when notices_ is set and each time when it is
// null.
std::string rg_WenJianTongBuXinXi::PathOfId(zem::FileId id) {
  if (source != kSourceJournal) return name;
  if (!db_ || id < 0 || id >= db_->RowCount() || !db_->IsIdValid(id)) {
    bool show = true;
    if (notices_) {
      std::lock_guard<std::mutex> g(notices_->mutex);
      auto& shown = notices_->shownDrives;
      if (std::find(shown.begin(), shown.end(), drive) != shown.end()) {
        show = false;
        ++notices_->counted;
      } else {
        shown.push_back(drive);
      }
    }
    // Shown after the notices mutex has been released, so other users of the notices do not wait
    // for the box.
    if (show) zem::ShowErrorOfferUpdate(L"ID无效:" + std::to_wstring(id), L"{F3C86E43-87E0-4C1F-AE2A-CC0A168EAAE2}");
    return std::string();
  }
  rg_Zemlok_WenJianGengXin::SyncStep step(*db_, rg_Zemlok_WenJianGengXin::RegisterSyncTimingNodes().pathOfId);
  static zem::ThreadScratch<std::vector<char>> tBufferSlot;
  std::vector<char>& buffer = tBufferSlot.Get([] { return new std::vector<char>(98302); });
  int32_t length = 0;
  uint64_t mask = 0;
  // The path is read from the returned pointer, not assumed to begin at the buffer's start. It is
  // copied into a string because the next call on this thread reuses the buffer.
  const char* start = db_->BuildPath(id, buffer.data(), int32_t(buffer.size()), &length, &mask);
  if (!start || length <= 0) return std::string();
  return std::string(start, size_t(length));
}

std::string rg_WenJianTongBuXinXi::CurrentPath() {
  if (currentKnown_) return current_;
  currentKnown_ = true;
  if (source == kSourceJournal) {
    const zem::FileId id = FileId();
    // The id is checked here first, so a file that simply has no row gives "" without raising the
    // invalid-id notice.
    current_ = (db_ && id >= 0 && db_->IsIdValid(id)) ? PathOfId(id) : std::string();
  } else {
    current_ = name;
  }
  return current_;
}

// Builds the path from the parent's row and the record's name, so the file itself needs no row
// yet: parent C:\b and name x.txt give C:\b\x.txt. If the parent is unknown the result is "", and
// that too is cached.
std::string rg_WenJianTongBuXinXi::NewPath() {
  if (newKnown_) return new_;
  newKnown_ = true;
  if (source == kSourceJournal) {
    const zem::FileId parent = ParentId();
    new_.clear();
    if (db_ && parent >= 0 && db_->IsIdValid(parent)) {
      const std::string folder = PathOfId(parent);
      if (!folder.empty()) new_ = folder + "\\" + name;
    }
  } else {
    new_ = name;
  }
  return new_;
}

}  // namespace rg_TolvarMoKuai_RongQiLei

// The directory-change watcher: follows changes in directory trees through
// the system's change notifications, one thread waiting on one I/O
// completion port for every watched directory, and reports each change to
// its owner through the OnChange event (kind, full path, old path of a
// rename, the entry's directories flag and context value).
//
// Directories are added before Start; Stop ends the thread and forgets every
// entry. Handlers run on the watch thread with the watcher's lock held: from
// a handler, Stop, AddDirectory and RemoveDirectory are refused (they return
// 0) instead of deadlocking or changing the list being walked.
//
// When changes are lost (the system's buffer overflowed, a read could not be
// re-armed, a read failed) the owner gets one OnChange of kind
// kChangesLost with the entry's own path, so it can rescan that folder;
// that one is raised with the watcher's lock given back (its handler may
// wait for a lock whose holder removes a watch), the entry perhaps removed
// meanwhile.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::Text;

// Size of each entry's notification buffer.
constexpr uint32_t kWatchBufferBytes = 100000;
// Size of each entry's request block (its overlapped record).
constexpr uint32_t kWatchRequestBytes = 1024;

// Notify filters: folder names only, or file names, sizes, last writes and
// creations (a rewrite that keeps the size changes only the last write).
constexpr uint32_t kWatchFilterDirectories = 0x2;
constexpr uint32_t kWatchFilterFiles = 0x59;

// Kinds delivered to OnChange.
constexpr int32_t kChangeAdded = 1;
constexpr int32_t kChangeRemoved = 2;
constexpr int32_t kChangeModified = 3;
constexpr int32_t kChangeRenamed = 4;       // path = new path, oldPath = previous path
constexpr int32_t kChangeNewNameAlone = 5;  // a new name whose old name did not come just before it
constexpr int32_t kChangesLost = 6;         // path = the watched directory: rescan it

// System action codes of notification records.
constexpr uint32_t kActionOldName = 4;
constexpr uint32_t kActionNewName = 5;

// One notification record kept from a batch: action code and full path.
struct ChangeRecord {
  int32_t action = 0;
  Text path;
};

// The records of one batch. Reused from batch to batch: Clear keeps the
// texts' storage, so parsing a batch allocates only for longer paths.
class ChangeList {
 public:
  void Clear() { count_ = 0; }
  ChangeRecord& Append();
  size_t Count() const { return count_; }
  const ChangeRecord& operator[](size_t i) const { return items_[i]; }

 private:
  std::vector<ChangeRecord> items_;
  size_t count_ = 0;
};

// Appends the records of a notification buffer (FILE_NOTIFY_INFORMATION
// chain, validBytes long) to list, each name joined to basePath. Records
// with action 0, and with skipRecycleBin names under "$RECYCLE.BIN\", are
// dropped; a record that runs past validBytes ends the parse.
void ParseNotifyBuffer(const uint8_t* buffer, size_t validBytes, const Text& basePath, bool skipRecycleBin,
                       Text& scratch, ChangeList& list);

// 1 when a relative name lies below "$RECYCLE.BIN\" (letter case and
// full-width forms ignored).
int IsUnderRecycleBin(const wchar_t* name, size_t length);

// Turns a batch into delivered changes: an old name directly followed by its
// new name is one rename; an old name alone is a removal.
template <typename Deliver>
void DeliverChangeList(const ChangeList& list, Deliver deliver) {
  static const Text kNoPath;
  for (size_t i = 0; i < list.Count(); ++i) {
    const ChangeRecord& r = list[i];
    if (r.action == static_cast<int32_t>(kActionOldName)) {
      if (i + 1 < list.Count() && list[i + 1].action == static_cast<int32_t>(kActionNewName)) {
        deliver(kChangeRenamed, list[i + 1].path, r.path);
        ++i;
      } else {
        deliver(kChangeRemoved, r.path, kNoPath);
      }
    } else if (r.action == 0) {
      deliver(kChangeAdded, r.path, kNoPath);
    } else {
      deliver(r.action, r.path, kNoPath);
    }
  }
}

// What the watch loop does with one completed read. A batch the system
// dropped (no bytes, or the "enumerate the folder" status) is re-armed and
// reported lost; a cancelled read (our own Stop or RemoveDirectory) ends
// quietly; any other failure ends the entry's watching and is reported lost
// once. A re-arm that fails is reported lost as well.
struct CompletionOutcome {
  bool parse;       // the buffer holds records
  bool rearm;       // issue the next read
  bool reportLost;  // tell the owner to rescan
};
constexpr uint32_t kErrorOperationAborted = 995;
constexpr uint32_t kErrorNotifyEnumDir = 1022;
CompletionOutcome ClassifyCompletion(bool ok, uint32_t error, uint32_t bytes);

// One watched directory.
struct rg__JianShiMuLuXinXi {
  Text path;               // as given to AddDirectory
  uint32_t filter = 0;     // notify filter of its reads
  int32_t directories = 0; // passed with every event of the entry
  int32_t subtree = 0;     // 1: the whole tree below is watched
  uint64_t handle = 0;     // directory handle
  void* requestBlock = nullptr;  // kWatchRequestBytes, the read's overlapped record
  void* buffer = nullptr;        // the watcher's buffer size (kWatchBufferBytes) of notifications
  int32_t skipRecycleBin = 0;
  int64_t contextValue = 0;
  // Run-time state of the watch loop.
  uint64_t completionKey = 0;  // unique per armed entry
  bool readPending = false;    // a read has been issued and not seen to end
};

class rg_w_WenJianJianShiLei {
 public:
  using ThreadStartHandler = int (*)(void* receiver, rg_w_WenJianJianShiLei* watcher, int32_t userValue);
  using ChangeHandler = int (*)(void* receiver, rg_w_WenJianJianShiLei* watcher, int32_t userValue,
                                int64_t contextValue, int32_t kind, int32_t directories, const Text& path,
                                const Text& oldPath);

  // bufferBytes other than kWatchBufferBytes only for tests that make the
  // system's batches overflow.
  explicit rg_w_WenJianJianShiLei(uint32_t bufferBytes = kWatchBufferBytes);
  ~rg_w_WenJianJianShiLei();  // Stop, then every handle is closed
  rg_w_WenJianJianShiLei(const rg_w_WenJianJianShiLei&) = delete;
  rg_w_WenJianJianShiLei& operator=(const rg_w_WenJianJianShiLei&) = delete;

  // Opens the directory (backup semantics, overlapped) and appends an entry:
  // 1. 0 while running or when it cannot be opened.
  int AddDirectory(const Text& path, int directories);
  // Removes the first entry whose path equals path exactly: its read is
  // cancelled and waited for before its blocks are freed. 1, or 0 if none.
  // A loss the watch thread took before the removal may still be delivered
  // after this returns.
  int RemoveDirectory(const Text& path);
  // Starts the watch thread: 1, or 0 when not stopped (or no thread).
  int Start();
  // Ends the watch thread and forgets every entry: 1, or 0 when not running.
  int Stop();

  // One handler each; a null function clears the slot. Setting or clearing
  // waits for a running call into the previous receiver to end (unless done
  // from inside a handler).
  void SetOnThreadStart(ThreadStartHandler handler, void* receiver, int32_t userValue);
  void SetOnChange(ChangeHandler handler, void* receiver, int32_t userValue);

  // 0 stopped, 1 running, 2 stop requested.
  int State() const { return state_.load(); }
  int Started() const { return started_; }
  // Copies of the entries' settings (path, filter, flags, armed state).
  struct EntryView {
    Text path;
    uint32_t filter;
    int32_t directories;
    int32_t subtree;
    int32_t skipRecycleBin;
    bool armed;
  };
  std::vector<EntryView> Entries();

 private:
  template <typename Fn>
  struct Slot {
    std::mutex guard;  // held only to copy or change the slot
    Fn handler = nullptr;
    void* receiver = nullptr;
    int32_t userValue = 0;
    int inCall = 0;  // calls running into the receiver
  };

  void WatchLoop();
  bool OnWatchThread() const;
  bool Arm(rg__JianShiMuLuXinXi& entry, void* port);
  void ReleaseEntry(rg__JianShiMuLuXinXi& entry);
  void RaiseThreadStart();
  void RaiseChange(const rg__JianShiMuLuXinXi& entry, int32_t kind, const Text& path, const Text& oldPath);
  template <typename Fn>
  void SetSlot(Slot<Fn>& slot, Fn handler, void* receiver, int32_t userValue);

  std::vector<std::unique_ptr<rg__JianShiMuLuXinXi>> entries_;
  std::atomic<int> state_{0};
  int started_ = 0;
  std::mutex portLock_;  // guards port_
  void* port_ = nullptr;  // the watch thread's completion port, posted to by Stop
  std::mutex lock_;  // guards entries_ and every entry
  std::thread thread_;
  std::atomic<uint32_t> watchThreadId_{0};
  bool watchHoldsLock_ = false;  // the watch thread's own: it holds lock_ now
  uint64_t nextKey_ = 1;
  uint32_t bufferBytes_;
  Slot<ThreadStartHandler> onThreadStart_;
  Slot<ChangeHandler> onChange_;
};

}  // namespace tolvar_file

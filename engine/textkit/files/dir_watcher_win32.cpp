// The watcher's methods and its system side: the handler slots and the
// entries, directory handles opened for backup semantics and overlapped
// reads, ReadDirectoryChangesW, one I/O completion port and the thread that
// waits on it. A read's blocks are freed only once the read is seen to have
// ended (cancelled and waited for), so the system never writes into freed
// memory; a read that will not end in time keeps its blocks for the rest of
// the process. Parsing and the handler calls are in dir_watcher.cpp.
#include "engine/foundation/win32.h"
// <windows.h> maps RemoveDirectory to RemoveDirectoryW; the watcher has a
// method of that name.
#undef RemoveDirectory
#include "engine/textkit/files/dir_watcher.h"

#include <cstdlib>
#include <cstring>
#include <system_error>

static_assert(tolvar_file::kErrorOperationAborted == ERROR_OPERATION_ABORTED);
static_assert(tolvar_file::kErrorNotifyEnumDir == ERROR_NOTIFY_ENUM_DIR);

namespace tolvar_file {

namespace {

// How long a cancelled read may take to end before its blocks are kept.
constexpr int kCancelWaitMs = 5000;

HANDLE AsHandle(uint64_t h) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(h)); }
OVERLAPPED* RequestOf(const rg__JianShiMuLuXinXi& e) { return static_cast<OVERLAPPED*>(e.requestBlock); }

// What a loss is delivered with once the entry lock is given back: the
// entry itself may be removed meanwhile.
rg__JianShiMuLuXinXi LostEntryOf(const rg__JianShiMuLuXinXi& e) {
  rg__JianShiMuLuXinXi lost;
  lost.path = e.path;
  lost.directories = e.directories;
  lost.contextValue = e.contextValue;
  return lost;
}

// Cancels an outstanding read and waits until the system has ended it.
// True when no read is running any more.
bool CancelAndWait(rg__JianShiMuLuXinXi& e) {
  if (!e.readPending || !e.requestBlock) return true;
  OVERLAPPED* request = RequestOf(e);
  CancelIoEx(AsHandle(e.handle), request);
  for (int waited = 0; waited < kCancelWaitMs && !HasOverlappedIoCompleted(request); ++waited) Sleep(1);
  if (!HasOverlappedIoCompleted(request)) return false;
  e.readPending = false;
  return true;
}

}  // namespace

rg_w_WenJianJianShiLei::rg_w_WenJianJianShiLei(uint32_t bufferBytes)
    : bufferBytes_(bufferBytes >= 64 ? (bufferBytes + 3) & ~3u : 64) {}

rg_w_WenJianJianShiLei::~rg_w_WenJianJianShiLei() {
  Stop();
  if (thread_.joinable()) thread_.join();
  // Entries that never ran still hold their directory handles.
  std::lock_guard<std::mutex> g(lock_);
  for (auto& e : entries_) ReleaseEntry(*e);
  entries_.clear();
}

bool rg_w_WenJianJianShiLei::OnWatchThread() const {
  const uint32_t id = watchThreadId_.load();
  return id != 0 && id == GetCurrentThreadId();
}

template <typename Fn>
void rg_w_WenJianJianShiLei::SetSlot(Slot<Fn>& slot, Fn handler, void* receiver, int32_t userValue) {
  const bool fromHandler = OnWatchThread();
  for (;;) {
    {
      std::lock_guard<std::mutex> g(slot.guard);
      if (slot.inCall == 0 || fromHandler) {
        slot.handler = handler;
        slot.receiver = receiver;
        slot.userValue = userValue;
        return;
      }
    }
    std::this_thread::yield();  // a call into the old receiver is running
  }
}

void rg_w_WenJianJianShiLei::SetOnThreadStart(ThreadStartHandler handler, void* receiver, int32_t userValue) {
  SetSlot(onThreadStart_, handler, receiver, userValue);
}

void rg_w_WenJianJianShiLei::SetOnChange(ChangeHandler handler, void* receiver, int32_t userValue) {
  SetSlot(onChange_, handler, receiver, userValue);
}

std::vector<rg_w_WenJianJianShiLei::EntryView> rg_w_WenJianJianShiLei::Entries() {
  std::vector<EntryView> out;
  std::unique_lock<std::mutex> g(lock_, std::defer_lock);
  if (!OnWatchThread() || !watchHoldsLock_) g.lock();  // a change's handler holds it already
  for (const auto& e : entries_)
    out.push_back({e->path, e->filter, e->directories, e->subtree, e->skipRecycleBin, e->buffer != nullptr});
  return out;
}

int rg_w_WenJianJianShiLei::AddDirectory(const Text& path, int directories) {
  if (OnWatchThread() || state_.load() != 0) return 0;
  HANDLE h = CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 0;
  auto e = std::make_unique<rg__JianShiMuLuXinXi>();
  e->path = path;
  e->directories = directories;
  e->filter = directories ? kWatchFilterDirectories : kWatchFilterFiles;
  e->subtree = 1;
  e->handle = reinterpret_cast<uintptr_t>(h);
  e->skipRecycleBin = 1;
  e->contextValue = 0;
  std::lock_guard<std::mutex> g(lock_);
  entries_.push_back(std::move(e));
  return 1;
}

void rg_w_WenJianJianShiLei::ReleaseEntry(rg__JianShiMuLuXinXi& e) {
  const bool idle = CancelAndWait(e);
  if (e.handle) {
    CloseHandle(AsHandle(e.handle));
    e.handle = 0;
  }
  if (idle) {
    std::free(e.requestBlock);
    std::free(e.buffer);
  }  // else: the read may still write into them; they are kept
  e.requestBlock = nullptr;
  e.buffer = nullptr;
}

int rg_w_WenJianJianShiLei::RemoveDirectory(const Text& path) {
  if (OnWatchThread()) return 0;
  std::lock_guard<std::mutex> g(lock_);
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if ((*it)->path != path) continue;
    ReleaseEntry(**it);
    entries_.erase(it);
    return 1;
  }
  return 0;
}

int rg_w_WenJianJianShiLei::Start() {
  if (OnWatchThread()) return 0;
  int expected = 0;
  if (!state_.compare_exchange_strong(expected, 1)) return 0;
  if (thread_.joinable()) thread_.join();  // the previous run's thread has ended
  started_ = 1;
  try {
    thread_ = std::thread([this] { WatchLoop(); });
  } catch (const std::system_error&) {
    state_.store(0);
    return 0;
  }
  return 1;
}

int rg_w_WenJianJianShiLei::Stop() {
  if (OnWatchThread()) return 0;  // would wait for itself
  int expected = 1;
  if (!state_.compare_exchange_strong(expected, 2)) return 0;
  {
    // Wakes the thread's wait for completions.
    std::lock_guard<std::mutex> g(portLock_);
    if (port_) PostQueuedCompletionStatus(static_cast<HANDLE>(port_), 0, 0, nullptr);
  }
  while (state_.load() != 0) Sleep(1);
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> g(lock_);
  for (auto& e : entries_) ReleaseEntry(*e);
  entries_.clear();
  return 1;
}

bool rg_w_WenJianJianShiLei::Arm(rg__JianShiMuLuXinXi& e, void* port) {
  if (!e.requestBlock) {
    e.requestBlock = std::calloc(1, kWatchRequestBytes);
    e.buffer = std::calloc(1, bufferBytes_);
    if (!e.requestBlock || !e.buffer) {
      std::free(e.requestBlock);
      std::free(e.buffer);
      e.requestBlock = e.buffer = nullptr;
      return false;
    }
    // Keys are never reused, so a late completion of a removed entry
    // cannot be taken for another entry's.
    e.completionKey = nextKey_++;
    if (!CreateIoCompletionPort(AsHandle(e.handle), static_cast<HANDLE>(port), e.completionKey, 0)) return false;
  }
  std::memset(e.requestBlock, 0, kWatchRequestBytes);
  DWORD unused = 0;
  e.readPending = ReadDirectoryChangesW(AsHandle(e.handle), e.buffer, bufferBytes_, e.subtree ? TRUE : FALSE,
                                        e.filter, &unused, RequestOf(e), nullptr) != FALSE;
  return e.readPending;
}

void rg_w_WenJianJianShiLei::WatchLoop() {
  watchThreadId_.store(GetCurrentThreadId());
  RaiseThreadStart();
  HANDLE port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 0);
  {
    // Published before the loop reads state_: a Stop either sees the port
    // and posts to it, or came first and the loop never waits.
    std::lock_guard<std::mutex> g(portLock_);
    port_ = port;
  }
  static const Text kNoPath;
  // Losses are delivered with no lock held: their handler may wait for a
  // lock whose holder is removing a watch, which takes lock_.
  std::vector<rg__JianShiMuLuXinXi> lost;
  auto deliverLost = [&] {
    for (const rg__JianShiMuLuXinXi& e : lost)
      if (state_.load() != 2) RaiseChange(e, kChangesLost, e.path, kNoPath);
    lost.clear();
  };
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& e : entries_) {
      if (state_.load() != 1) break;
      if (!port || !Arm(*e, port)) lost.push_back(LostEntryOf(*e));  // never watched
    }
  }
  deliverLost();
  ChangeList changes;
  Text scratch;
  while (state_.load() != 2) {
    if (!port) {
      Sleep(1);
      continue;
    }
    DWORD bytes = 0;
    ULONG_PTR key = 0;
    OVERLAPPED* done = nullptr;
    // No time-out: a completion or Stop's empty packet ends the wait.
    const BOOL ok = GetQueuedCompletionStatus(port, &bytes, &key, &done, INFINITE);
    if (!done) continue;  // Stop's packet
    const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
    std::unique_lock<std::mutex> g(lock_);
    watchHoldsLock_ = true;
    for (auto& entry : entries_) {
      rg__JianShiMuLuXinXi& e = *entry;
      if (e.completionKey != key || !e.readPending) continue;
      e.readPending = false;
      const CompletionOutcome outcome = ClassifyCompletion(ok != FALSE, error, bytes);
      changes.Clear();
      if (outcome.parse) {
        const size_t valid = bytes < bufferBytes_ ? bytes : bufferBytes_;
        ParseNotifyBuffer(static_cast<const uint8_t*>(e.buffer), valid, e.path, e.skipRecycleBin != 0, scratch,
                          changes);
        std::memset(e.buffer, 0, valid);
      }
      // Re-armed before delivery: the system collects the next changes
      // while the handlers run.
      const bool rearmFailed = outcome.rearm && !Arm(e, port);
      if (state_.load() != 2) {
        DeliverChangeList(changes, [&](int32_t kind, const Text& path, const Text& oldPath) {
          RaiseChange(e, kind, path, oldPath);
        });
        if (outcome.reportLost || rearmFailed) lost.push_back(LostEntryOf(e));
      }
      break;
    }
    watchHoldsLock_ = false;
    g.unlock();
    deliverLost();
  }
  // Leave no read running behind the loop: Stop frees the blocks next.
  {
    std::lock_guard<std::mutex> g(lock_);
    for (auto& e : entries_) CancelAndWait(*e);
  }
  {
    std::lock_guard<std::mutex> g(portLock_);
    port_ = nullptr;
  }
  if (port) CloseHandle(port);
  watchThreadId_.store(0);
  state_.exchange(0);
}

}  // namespace tolvar_file

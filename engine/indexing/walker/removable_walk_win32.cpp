// The removable walker's directory walk. A lister thread walks the drive
// with FindFirstFileExW / FindNextFileW at the basic information level, one
// listing per folder (a folder's files as they come, its subfolders once the
// listing ended and its handle is closed, each followed by its subtree),
// and hands the walk over in batches of events through a bounded ring; the
// walker's thread adds the rows meanwhile. The system calls go through the
// walk's FolderListing; the system's structures never leave this file and
// the listing.
#include "engine/foundation/win32.h"

#include <process.h>

#include "engine/indexing/local_time.h"
#include "engine/indexing/mft/utf16_to_utf8.h"
#include "engine/indexing/walker/folder_listing.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/indexing/walker/removable_walker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {

// One step of the walk: an entry of the current folder, or going down into
// the folder of the last entry, or back up, or the current folder's listing
// failed (size: the system's error code; attributes 1 when nothing of it
// was listed).
struct WalkEvent {
  enum Kind : uint8_t { kEntry, kDown, kUp, kUnlisted };
  Kind kind = kEntry;
  uint32_t attributes = 0;
  int64_t size = 0;
  double created = 0, accessed = 0, written = 0;
  uint32_t nameAt = 0, nameLength = 0;  // in the batch's names
};

struct WalkBatch {
  std::vector<WalkEvent> events;
  std::wstring names;
};

constexpr size_t kBatchEvents = 1024;
constexpr size_t kRingBatches = 16;  // how far the listing may run ahead

uint64_t TicksOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool IsDotEntry(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

// The lister thread's state, shared by the thread and the walk: a walk that
// stops leaves at once, and a lister held up in a system call (a share that
// does not answer) ends on its own once the call returns.
class ListerState {
 public:
  // The lister runs at the priority of the walk that starts it and reads the
  // engine's stop flags between its system calls until the walk leaves.
  ListerState(const zem::Text& root, int64_t biasTicks, const std::atomic<int32_t>& exitFlag,
              const std::atomic<int32_t>& stopFlag)
      : root_(root),
        bias_(biasTicks),
        priority_(GetThreadPriority(GetCurrentThread())),
        listing_(WalkListing()),
        exitFlag_(&exitFlag),
        stopFlag_(&stopFlag) {
    for (size_t i = 0; i < kRingBatches + 2; ++i) spare_.push_back(std::make_unique<WalkBatch>());
  }

  // Walk side. The next batch in walk order; null when the walk has ended
  // (*ended true) or a stop was asked for (*ended false), whatever the
  // lister is doing. The one given before goes back to the lister.
  WalkBatch* Next(bool* ended) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (taken_) spare_.push_back(std::move(taken_));
    wake_.notify_all();
    while (ready_.empty() && !done_) {
      if (StopAsked()) {
        *ended = false;
        return nullptr;
      }
      wake_.wait_for(hold, std::chrono::milliseconds(kStopPollMs));
    }
    *ended = ready_.empty();
    if (ready_.empty()) return nullptr;
    taken_ = std::move(ready_.front());
    ready_.erase(ready_.begin());
    return taken_.get();
  }
  // Walk side, last: asks the lister to stop and stops it reading the
  // engine's flags; true when the lister thread has ended (within a moment
  // unless a system call holds it).
  bool Leave() {
    stop_.store(true);
    left_.store(true);
    while (reading_.load()) std::this_thread::yield();
    std::unique_lock<std::mutex> hold(mutex_);
    wake_.notify_all();
    return wake_.wait_for(hold, std::chrono::milliseconds(kEndWaitMs), [&] { return ended_; });
  }
  // Ticks and calls of the lister's system calls and time conversions
  // (valid once Next gave null with *ended true).
  int64_t ListTicks() const { return listTicks_; }
  int64_t ListCalls() const { return listCalls_; }
  int64_t TimesTicks() const { return timesTicks_; }
  int64_t TimesCalls() const { return timesCalls_; }

  // The lister thread.
  void Run() {
    if (priority_ != THREAD_PRIORITY_ERROR_RETURN) SetThreadPriority(GetCurrentThread(), priority_);
    zem::Text folder = root_;
    Take();
    List(folder, 0);
    Hand();
    std::lock_guard<std::mutex> hold(mutex_);
    done_ = true;
    ended_ = true;
    wake_.notify_all();
  }

 private:
  static constexpr int kStopPollMs = 10;  // the walk's wait between batches looks at the stop flags
  static constexpr int kEndWaitMs = 20;   // how long a stopped walk waits for the lister to end

  bool StopAsked() const { return exitFlag_->load() != 0 || stopFlag_->load() != 0; }
  // Lister side, between system calls: the walk's stop or the engine's.
  // The engine's flags are read only while the walk has not left (Leave
  // waits out a read under way).
  bool Stopped() {
    if (stop_.load(std::memory_order_relaxed)) return true;
    reading_.store(true);
    const bool asked = !left_.load() && StopAsked();
    reading_.store(false);
    if (asked) stop_.store(true);
    return asked;
  }
  void Take() {
    std::unique_lock<std::mutex> hold(mutex_);
    wake_.wait(hold, [&] { return !spare_.empty() || stop_.load(); });
    if (stop_.load()) {
      batch_.reset();
      return;
    }
    batch_ = std::move(spare_.back());
    spare_.pop_back();
    batch_->events.clear();
    batch_->names.clear();
  }
  void Hand() {
    if (!batch_) return;
    std::lock_guard<std::mutex> hold(mutex_);
    if (!batch_->events.empty()) ready_.push_back(std::move(batch_));
    else spare_.push_back(std::move(batch_));
    wake_.notify_all();
  }
  bool Add(WalkEvent e, const wchar_t* name, size_t length) {
    if (!batch_) return false;
    e.nameAt = uint32_t(batch_->names.size());
    e.nameLength = uint32_t(length);
    batch_->names.append(name, length);
    batch_->events.push_back(e);
    if (batch_->events.size() >= kBatchEvents) {
      Hand();
      Take();
    }
    return batch_ != nullptr;
  }
  // An empty folder answers "no file" (a root has no dot entries).
  static bool IsEndOfListing(uint32_t error) { return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND; }
  bool AddUnlisted(uint32_t error, bool nothingListed) {
    WalkEvent e;
    e.kind = WalkEvent::kUnlisted;
    e.size = int64_t(error);
    e.attributes = nothingListed ? 1 : 0;
    return Add(e, nullptr, 0);
  }
  WalkEvent EntryOf(const WIN32_FIND_DATAW& d) {
    WalkEvent e;
    e.attributes = d.dwFileAttributes;
    if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      e.size = int64_t((uint64_t(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
    const int64_t start = BatchedStepTimes::Now();
    e.created = FileTimeToLocalOleDateFast(TicksOf(d.ftCreationTime), bias_);
    e.accessed = FileTimeToLocalOleDateFast(TicksOf(d.ftLastAccessTime), bias_);
    e.written = FileTimeToLocalOleDateFast(TicksOf(d.ftLastWriteTime), bias_);
    timesTicks_ += BatchedStepTimes::Now() - start;
    ++timesCalls_;
    return e;
  }
  // Lists folder (ending with a backslash) and walks its subfolders; false
  // when the walk is to stop.
  bool List(zem::Text& folder, size_t depth) {
    if (Stopped()) return false;
    if (pending_.size() <= depth) pending_.resize(depth + 1);
    // Taken out while the subtree is listed: deeper levels resize pending_.
    std::vector<std::pair<std::wstring, WalkEvent>> subfolders = std::move(pending_[depth]);
    subfolders.clear();
    const size_t length = folder.size();
    WIN32_FIND_DATAW data;
    folder.push_back(L'*');
    int64_t mark = BatchedStepTimes::Now();
    uint32_t error = 0;
    HANDLE h = listing_->First(folder.c_str(), &data, &error);
    folder.resize(length);
    bool going = true;
    if (h == INVALID_HANDLE_VALUE && !IsEndOfListing(error)) going = AddUnlisted(error, true);
    if (h != INVALID_HANDLE_VALUE) {
      for (;;) {
        listTicks_ += BatchedStepTimes::Now() - mark;
        ++listCalls_;
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
          going = Add(EntryOf(data), data.cFileName, std::wcslen(data.cFileName));
        } else if (!IsDotEntry(data.cFileName)) {
          subfolders.emplace_back(std::wstring(data.cFileName), EntryOf(data));
        }
        if (!going || Stopped()) {
          going = false;
          break;
        }
        mark = BatchedStepTimes::Now();
        if (!listing_->Next(h, &data, &error)) {
          if (!IsEndOfListing(error)) going = AddUnlisted(error, false);
          break;
        }
      }
      listing_->Close(h);
    }
    listTicks_ += BatchedStepTimes::Now() - mark;
    ++listCalls_;
    for (size_t k = 0; going && k < subfolders.size(); ++k) {
      const auto& [name, entry] = subfolders[k];
      going = Add(entry, name.data(), name.size());
      if (!going || (entry.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
      WalkEvent down;
      down.kind = WalkEvent::kDown;
      going = Add(down, nullptr, 0);
      folder.append(name);
      folder.push_back(L'\\');
      going = going && List(folder, depth + 1);
      folder.resize(length);
      WalkEvent up;
      up.kind = WalkEvent::kUp;
      going = going && Add(up, nullptr, 0);
    }
    subfolders.clear();
    pending_[depth] = std::move(subfolders);
    return going && !Stopped();
  }

  const zem::Text root_;
  const int64_t bias_;
  const int priority_;
  const std::shared_ptr<FolderListing> listing_;
  const std::atomic<int32_t>* const exitFlag_;
  const std::atomic<int32_t>* const stopFlag_;
  std::vector<std::vector<std::pair<std::wstring, WalkEvent>>> pending_;  // subfolders by depth, reused
  std::unique_ptr<WalkBatch> batch_;                                       // being filled
  int64_t listTicks_ = 0, listCalls_ = 0, timesTicks_ = 0, timesCalls_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::unique_ptr<WalkBatch>> ready_, spare_;
  std::unique_ptr<WalkBatch> taken_;  // the walk's current batch
  bool done_ = false;                 // every batch handed over
  bool ended_ = false;                // the thread is about to return
  std::atomic<bool> stop_{false};
  std::atomic<bool> left_{false}, reading_{false};
};

// The walk's handle on the lister thread: starts it, and when the walk ends
// waits for it, or leaves it to end on its own if a system call holds it. A
// system thread: a std::thread detached just after it ended would hand its
// run-time record on to a live thread.
class Lister {
 public:
  Lister(const zem::Text& root, int64_t biasTicks, const std::atomic<int32_t>& exitFlag,
         const std::atomic<int32_t>& stopFlag)
      : state_(std::make_shared<ListerState>(root, biasTicks, exitFlag, stopFlag)) {
    auto* held = new std::shared_ptr<ListerState>(state_);
    thread_ = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &Run, held, 0, nullptr));
    if (!thread_) {
      delete held;
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
  }
  ~Lister() {
    if (state_->Leave()) WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  ListerState& operator*() const { return *state_; }
  ListerState* operator->() const { return state_.get(); }

 private:
  static unsigned __stdcall Run(void* p) {
    const std::unique_ptr<std::shared_ptr<ListerState>> state(static_cast<std::shared_ptr<ListerState>*>(p));
    (*state)->Run();
    return 0;
  }

  std::shared_ptr<ListerState> state_;
  HANDLE thread_ = nullptr;
};

}  // namespace

void rg_UPanMeiJuQi::NoteUnlisted(FileId folder, const std::string& pathUtf8, uint32_t error, bool root) {
  if (folder < 0) return;
  if (root) rootUnlisted_ = true;
  unlisted_.push_back({folder, pathUtf8, error});
  char line[96];
  std::snprintf(line, sizeof line, "walk: listing failed (error %u), its rows kept: ", unsigned(error));
  OutputDebugStringA((line + pathUtf8 + "\n").c_str());
}

void rg_UPanMeiJuQi::WalkDrive(const zem::Text& root) {
  const zem::ScanTimingNodes& nodes = ScanTiming();
  struct Level {
    FileId id;
    size_t utf8Length;
    uint64_t crc;
  };
  std::string folderUtf8;
  AppendUtf8(root.data(), root.size(), folderUtf8);
  std::vector<Level> levels{{rootId_, folderUtf8.size(), PathCrc64(folderUtf8.data(), folderUtf8.size())}};
  FileId lastFolder = -1;  // the row of the last folder entry, for a step down
  std::string lastFolderUtf8;
  Lister lister(root, biasTicks_, engine_->ExitFlag(), engine_->StopScanFlag());
  Step(nodes.removableFolders);
  bool stopped = false;
  while (!stopped) {
    bool ended = false;
    WalkBatch* batch = lister->Next(&ended);
    Step(nodes.removableWait);
    if (!batch) {
      stopped = !ended;
      break;
    }
    for (const WalkEvent& e : batch->events) {
      if (e.kind == WalkEvent::kDown) {
        const Level& up = levels.back();
        folderUtf8.resize(up.utf8Length);
        uint64_t crc = up.crc;
        if (lastFolder >= 0) {
          folderUtf8 += lastFolderUtf8;
          folderUtf8 += '\\';
          crc = PathCrc64Continue(up.crc, folderUtf8.data() + up.utf8Length, folderUtf8.size() - up.utf8Length);
        }
        levels.push_back({lastFolder, folderUtf8.size(), crc});
        Step(nodes.removableFolders);
        continue;
      }
      if (e.kind == WalkEvent::kUnlisted) {
        NoteUnlisted(levels.back().id, folderUtf8, uint32_t(e.size), e.attributes != 0 && levels.size() == 1);
        continue;
      }
      if (e.kind == WalkEvent::kUp) {
        if (levels.size() > 1) levels.pop_back();
        folderUtf8.resize(levels.back().utf8Length);
        Step(nodes.removableFolders);
        continue;
      }
      if (!CountEntry()) {
        stopped = true;
        break;
      }
      Step(nodes.removableProgress);
      const Level& here = levels.back();
      const EntryFacts facts{e.attributes, e.size, e.created, e.written, e.accessed};
      const FileId id =
          here.id >= 0 ? AddEntry(here.id, batch->names.data() + e.nameAt, e.nameLength, facts, here.crc) : -1;
      if (e.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        lastFolder = id;
        if (id >= 0) lastFolderUtf8 = utf8_;
        Step(nodes.removableFolders);
      }
    }
  }
  if (!stopped && timed_) {
    steps_.AddRuns(nodes.removableList, lister->ListTicks(), lister->ListCalls());
    steps_.AddRuns(nodes.removableTimes, lister->TimesTicks(), lister->TimesCalls());
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

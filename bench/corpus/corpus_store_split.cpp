// See corpus_store_split.h.
#include "bench/corpus/corpus_store_split.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <thread>

namespace zem::bench {

namespace {

using Clock = std::chrono::steady_clock;

int64_t NsSince(Clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t0).count();
}

// Sorts a copy of one field over the runs, so the runs keep their order. An even number of values
// gives the mean of the middle two (10 and 20 give 15); no runs give -1.
template <class F>
double Median(const std::vector<SaveIoRun>& runs, F&& field) {
  std::vector<double> v;
  for (const SaveIoRun& r : runs) v.push_back(double(field(r)));
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string Ms(double ns) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", ns / 1e6);
  return b;
}

}  // namespace

// The record being filled plus the finished ones. The mutex guards run and writers because writes
// may arrive from several threads. The timed calls read t0 without the lock, so Begin has to
// finish before the first file operation starts.
struct TimedIndexFileSystem::State {
  std::mutex mutex;
  Clock::time_point t0;
  std::thread::id saveThread;
  std::set<std::thread::id> writers;
  SaveIoRun run;
  std::vector<SaveIoRun> runs;
  bool open = false;
};

namespace {

// Forwards each call to the real file and adds its time to the current run. It keeps a reference
// to the State, so it must be destroyed before the TimedIndexFileSystem that made it.
class TimedWriteFile final : public dbfile::IndexWriteFile {
 public:
  TimedWriteFile(std::unique_ptr<dbfile::IndexWriteFile> inner, TimedIndexFileSystem::State& s)
      : inner_(std::move(inner)), s_(s) {}
  bool Write(const uint8_t* data, size_t size) override {
    // Both times are taken outside the lock, so parallel writes stay parallel and waiting for the
    // mutex is not counted as writing.
    const int64_t at = NsSince(s_.t0);
    const bool ok = inner_->Write(data, size);
    const int64_t end = NsSince(s_.t0);
    std::lock_guard<std::mutex> lock(s_.mutex);
    SaveIoRun& r = s_.run;
    if (r.firstWriteAt < 0) r.firstWriteAt = at;
    // Threads can take the lock in another order than their writes ended, so the latest end is
    // kept by max.
    r.lastWriteEnd = std::max(r.lastWriteEnd, end);
    // Time is summed over threads: two overlapping writes of 10 ms add 20 ms, so the sum can
    // exceed the span from first to last byte.
    r.writeNs += end - at;
    ++r.writes;
    r.bytes += int64_t(size);
    s_.writers.insert(std::this_thread::get_id());
    if (std::this_thread::get_id() == s_.saveThread) r.writesOnSaveThread = true;
    return ok;
  }
  bool SetEndHere() override {
    const int64_t at = NsSince(s_.t0);
    const bool ok = inner_->SetEndHere();
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.run.setEndNs += NsSince(s_.t0) - at;
    return ok;
  }
  bool Flush() override {
    const int64_t at = NsSince(s_.t0);
    const bool ok = inner_->Flush();
    const int64_t took = NsSince(s_.t0) - at;
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.run.flushNs += took;
    // Overwritten by each flush while flushNs adds up, so at the end it holds the final flush
    // alone.
    s_.run.lastFlushNs = took;
    ++s_.run.flushes;
    return ok;
  }
  void Close() override {
    // An explicit Close is followed by the one from the destructor; the flag keeps the inner file
    // from being closed and timed twice.
    if (closed_) return;
    closed_ = true;
    const int64_t at = NsSince(s_.t0);
    inner_->Close();
    std::lock_guard<std::mutex> lock(s_.mutex);
    s_.run.closeNs += NsSince(s_.t0) - at;
  }
  ~TimedWriteFile() override { Close(); }

 private:
  std::unique_ptr<dbfile::IndexWriteFile> inner_;
  TimedIndexFileSystem::State& s_;
  bool closed_ = false;
};

}  // namespace

TimedIndexFileSystem::TimedIndexFileSystem(dbfile::IndexFileSystem& inner)
    : inner_(inner), state_(std::make_unique<State>()) {}
// Defined here because State is incomplete in the header, and unique_ptr needs the full type to
// delete it.
TimedIndexFileSystem::~TimedIndexFileSystem() = default;

// Call it on the thread that runs the save, since that thread's id decides writesOnSaveThread. The
// clock starts last, so the reset is not counted. A run begun but not ended is dropped.
void TimedIndexFileSystem::Begin() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->run = SaveIoRun{};
  state_->writers.clear();
  state_->saveThread = std::this_thread::get_id();
  state_->open = true;
  state_->t0 = Clock::now();
}

// Without an open run it does nothing, so a second End adds no duplicate record.
void TimedIndexFileSystem::End() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (!state_->open) return;
  state_->run.totalNs = NsSince(state_->t0);
  state_->run.threads = int(state_->writers.size());
  state_->runs.push_back(state_->run);
  state_->open = false;
}

// Handed out without the lock, so read it when no End can run at the same time; a later End may
// move the elements.
const std::vector<SaveIoRun>& TimedIndexFileSystem::Runs() const { return state_->runs; }

// Folder creation, deletion, existence checks and mapping pass straight through without a time of
// their own; they show up only within totalNs.
bool TimedIndexFileSystem::CreateParentFolders(const Text& path) { return inner_.CreateParentFolders(path); }

std::unique_ptr<dbfile::IndexWriteFile> TimedIndexFileSystem::CreateFresh(const Text& path) {
  const int64_t at = NsSince(state_->t0);
  std::unique_ptr<dbfile::IndexWriteFile> f = inner_.CreateFresh(path);
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->run.createNs += NsSince(state_->t0) - at;
  }
  // A failed creation has its time recorded too; the null goes on to the caller instead of a
  // wrapper around nothing.
  if (!f) return nullptr;
  return std::make_unique<TimedWriteFile>(std::move(f), *state_);
}

bool TimedIndexFileSystem::DeleteFile(const Text& path) { return inner_.DeleteFile(path); }

bool TimedIndexFileSystem::MoveReplace(const Text& from, const Text& to) {
  const int64_t at = NsSince(state_->t0);
  const bool ok = inner_.MoveReplace(from, to);
  std::lock_guard<std::mutex> lock(state_->mutex);
  // The end is kept as a point in time so that SaveIoNote can derive the rest of the save: a move
  // from 80 to 85 ms in a save of 90 ms gives 5 ms for the move and 5 ms after it.
  state_->run.moveEnd = NsSince(state_->t0);
  state_->run.moveNs += state_->run.moveEnd - at;
  return ok;
}

bool TimedIndexFileSystem::Exists(const Text& path) { return inner_.Exists(path); }

std::unique_ptr<dbfile::IndexMappedFile> TimedIndexFileSystem::MapReadOnly(const Text& path) {
  return inner_.MapReadOnly(path);
}

// Each figure is a median of its own, so the numbers may come from different runs and need not add
// up. One run with a write on the saving thread is enough for the note to say so.
std::string SaveIoNote(const std::vector<SaveIoRun>& runs) {
  if (runs.empty()) return "";
  char b[512];
  const double threads = Median(runs, [](const SaveIoRun& r) { return r.threads; });
  const bool onSave = std::any_of(runs.begin(), runs.end(), [](const SaveIoRun& r) { return r.writesOnSaveThread; });
  std::snprintf(
      b, sizeof b,
      "medians: %.1f MB in %.0f writes on %.0f thread(s)%s; first byte at %s ms, last at %s; write calls %s ms; "
      "flush %s ms (%.0f calls, the last %s); set end %s, close %s, move %s, after the move %s; create %s",
      Median(runs, [](const SaveIoRun& r) { return r.bytes; }) / 1e6,
      Median(runs, [](const SaveIoRun& r) { return r.writes; }), threads,
      onSave ? " (the saving thread among them)" : " (none the saving thread)",
      Ms(Median(runs, [](const SaveIoRun& r) { return r.firstWriteAt; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.lastWriteEnd; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.writeNs; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.flushNs; })).c_str(),
      Median(runs, [](const SaveIoRun& r) { return r.flushes; }),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.lastFlushNs; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.setEndNs; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.closeNs; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.moveNs; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.totalNs - r.moveEnd; })).c_str(),
      Ms(Median(runs, [](const SaveIoRun& r) { return r.createNs; })).c_str());
  return b;
}

// Goes through the same timing wrapper as a real save, so its figures compare directly with those
// of SaveIoNote. The first failed step skips the later writes, the flush and the move.
bool PlainWriteFlushMove(const std::vector<uint8_t>& bytes, const Text& path, size_t blockBytes, SaveIoRun& out) {
  dbfile::IndexFileSystem& fs = dbfile::WindowsIndexFileSystem();
  TimedIndexFileSystem timed(fs);
  timed.Begin();
  const Text tmp = path + L".tmp";
  std::unique_ptr<dbfile::IndexWriteFile> f = timed.CreateFresh(tmp);
  bool ok = f != nullptr;
  // Ten bytes in blocks of 4 go out as 4, 4 and 2. The lower bound of 1 keeps the step above zero
  // for empty input.
  const size_t block = blockBytes ? blockBytes : std::max<size_t>(bytes.size(), 1);
  for (size_t at = 0; ok && at < bytes.size(); at += block)
    ok = f->Write(bytes.data() + at, std::min(block, bytes.size() - at));
  ok = ok && f->SetEndHere() && f->Flush();
  // Closed after a failure too, and ahead of the move or deletion, because Windows refuses both
  // for an open file unless it was opened with delete sharing.
  if (f) f->Close();
  ok = ok && timed.MoveReplace(tmp, path);
  if (!ok) fs.DeleteFile(tmp);
  // Reached on failure as well, so Runs() holds exactly one record and back() is valid.
  timed.End();
  out = timed.Runs().back();
  return ok;
}

std::string PlainWriteNote(const std::vector<SaveIoRun>& runs) {
  if (runs.empty()) return "";
  char b[256];
  std::snprintf(b, sizeof b, "medians: %.1f MB in %.0f writes: write %s ms, flush %s, close %s, move %s; create %s",
                Median(runs, [](const SaveIoRun& r) { return r.bytes; }) / 1e6,
                Median(runs, [](const SaveIoRun& r) { return r.writes; }),
                Ms(Median(runs, [](const SaveIoRun& r) { return r.writeNs; })).c_str(),
                Ms(Median(runs, [](const SaveIoRun& r) { return r.flushNs; })).c_str(),
                Ms(Median(runs, [](const SaveIoRun& r) { return r.closeNs; })).c_str(),
                Ms(Median(runs, [](const SaveIoRun& r) { return r.moveNs; })).c_str(),
                Ms(Median(runs, [](const SaveIoRun& r) { return r.createNs; })).c_str());
  return b;
}

}  // namespace zem::bench

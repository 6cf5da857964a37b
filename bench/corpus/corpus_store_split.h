// The index file save's file operations timed from outside: a file system
// wrapper that records every call of a save (bytes and time of the writes,
// the threads they ran on, flushes, the close and the move over the old file),
// and the floor of the same bytes written by one plain write, a flush and a
// move.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/database/index_file/index_file_io.h"

namespace zem::bench {

// One save's file operations; times in ns from Begin().
struct SaveIoRun {
  int64_t totalNs = 0;         // Begin() to End()
  int64_t createNs = 0;        // creating the temporary file
  int64_t firstWriteAt = -1;   // start of the first write
  int64_t lastWriteEnd = -1;   // end of the last write
  int64_t writeNs = 0;         // inside Write calls
  int64_t writes = 0;
  int64_t bytes = 0;
  int threads = 0;             // distinct threads that wrote
  bool writesOnSaveThread = false;  // any write on the thread that called the save
  int64_t flushNs = 0;         // every Flush call
  int64_t flushes = 0;
  int64_t lastFlushNs = 0;     // the last flush alone (the one before the move)
  int64_t setEndNs = 0;
  int64_t closeNs = 0;
  int64_t moveNs = 0;
  int64_t moveEnd = -1;        // end of the move over the old file
};

class TimedIndexFileSystem final : public dbfile::IndexFileSystem {
 public:
  explicit TimedIndexFileSystem(dbfile::IndexFileSystem& inner);
  ~TimedIndexFileSystem() override;
  // Starts and ends the record of one save (call around SaveToFile).
  void Begin();
  void End();
  const std::vector<SaveIoRun>& Runs() const;

  bool CreateParentFolders(const Text& path) override;
  std::unique_ptr<dbfile::IndexWriteFile> CreateFresh(const Text& path) override;
  bool DeleteFile(const Text& path) override;
  bool MoveReplace(const Text& from, const Text& to) override;
  bool Exists(const Text& path) override;
  std::unique_ptr<dbfile::IndexMappedFile> MapReadOnly(const Text& path) override;

  struct State;

 private:
  dbfile::IndexFileSystem& inner_;
  std::unique_ptr<State> state_;
};

// The medians of the runs as a note: MB, writes, threads, the write calls
// against the span from the first to the last byte, flush, close and move.
std::string SaveIoNote(const std::vector<SaveIoRun>& runs);

// The floor of the file operations: `bytes` written to path + ".tmp" in
// blocks of `blockBytes` (0: one write), flushed, closed and moved over
// `path`, through the Windows file system. One record per call; false on a
// failed call.
bool PlainWriteFlushMove(const std::vector<uint8_t>& bytes, const Text& path, size_t blockBytes, SaveIoRun& out);
std::string PlainWriteNote(const std::vector<SaveIoRun>& runs);

}  // namespace zem::bench

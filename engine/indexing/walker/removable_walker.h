// The removable-drive walker: indexes a drive by walking its folders (no
// file reference numbers: a row's file number is PathFileNumber of its
// path). One root row, then one row per entry; a reparse point gets a row
// but is not entered. When the walk is stopped, the engine exits, or the
// drive's type changed meanwhile (it was removed), the drive's rows are
// taken back. Also used for fixed drives that are not NTFS.
//
// The walk lists each folder once (removable_walk_win32.cpp), on a thread
// of its own that runs ahead of the rows by a bounded number of batches:
// a folder's files as the listing gives them, then each subfolder followed
// by its subtree, the order the file module's directory walk reports them.
// The walker adds the rows as the batches come, carrying each folder's
// row, path and path checksum down, so an entry costs no path lookup; the
// per-folder state is the subfolders of the folders being listed. Each
// step is timed under 枚举_U盘 while the scan timing is on.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/database/database.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/scan_errors.h"
#include "engine/indexing/scan_timing.h"
#include "engine/textkit/files/dir_enum.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

class rg_UPanMeiJuQi {
 public:
  // 1 when the drive was walked to the end, its type unchanged, its root
  // listed and no stop asked for; else 0 and none of its rows remain. Rebuild thread, write
  // lock held.
  int32_t ScanDrive(wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, IndexingHost& engine,
                    rg_Zemlok_WenJianMing::NameIndexMap& names);

  // The walk's callback: kEntryStop, kEntrySkipFolder (a reparse point) or
  // kEntryNoList (go on; a folder is entered). folder ends with "\".
  int32_t OnEntry(const zem::Text& folder, const zem::Text& name, const tolvar_file::rg_WenJianJiBenXinXi& info);

  // The first step of ScanDrive on its own: keeps the inputs, adds the root
  // row and its map entry. The root id, or -1.
  FileId BeginScan(wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, IndexingHost& engine,
                   rg_Zemlok_WenJianMing::NameIndexMap& names);

  int64_t EntryCount() const { return entryCount_; }
  // A folder the last walk could not list, or not to the end (a share not
  // reconnected yet, access denied, a network error): its row in the walk's
  // table, its path (UTF-8, ending with "\") and the system's error code.
  // What was below it is not known, not gone.
  struct UnlistedFolder {
    FileId id = -1;
    std::string path;
    uint32_t error = 0;
  };
  const std::vector<UnlistedFolder>& UnlistedFolders() const { return unlisted_; }
  // True when the last walk could not list the drive's root while its type
  // stayed the same: ScanDrive gave 0.
  bool RootUnlisted() const { return rootUnlisted_; }
  const ScanErrorTally& LastErrors() const { return lastErrors_; }

 private:
  // An entry as the listing gives it (times as local OLE dates).
  struct EntryFacts {
    uint32_t attributes = 0;
    int64_t size = 0;
    double created = 0, written = 0, accessed = 0;
  };
  // The stop flags, the entry count and the progress of one entry; false
  // when the walk is to stop.
  bool CountEntry();
  // Adds the row of an entry of the folder whose row is parent, the folder's
  // path checksum given (PathCrc64 of its UTF-8 path, ending with "\");
  // the new id, or -1 (the error noted). utf8_ then holds the name's UTF-8.
  FileId AddEntry(FileId parent, const wchar_t* name, size_t length, const EntryFacts& facts, uint64_t folderCrc);
  // Walks the drive from its root folder (ending with a backslash), whose
  // row is rootId_; an entry below a folder without a row is counted, not
  // added.
  void WalkDrive(const zem::Text& root);
  // Notes a folder whose listing failed (and logs it); root: the drive's
  // root gave nothing.
  void NoteUnlisted(FileId folder, const std::string& pathUtf8, uint32_t error, bool root);
  // Adds the time since the last step to node (timing on).
  void Step(int32_t node) {
    if (!timed_) return;
    const int64_t now = BatchedStepTimes::Now();
    steps_.Add(node, now - mark_);
    mark_ = now;
  }

  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db_ = nullptr;
  IndexingHost* engine_ = nullptr;
  rg_Zemlok_WenJianMing::NameIndexMap* names_ = nullptr;
  std::unordered_map<zem::Text, FileId> folders_;  // "Y:\dir\" -> row id + 1
  int64_t entryCount_ = 0;
  FileId rootId_ = -1;
  FileId rowsBefore_ = 0;
  zem::Text path_;
  std::string utf8_;
  int64_t biasTicks_ = 0;  // local time bias of the drive's walk
  bool timed_ = false;
  int64_t mark_ = 0;
  BatchedStepTimes steps_;
  ScanErrorTally errors_;
  ScanErrorTally lastErrors_;
  std::vector<UnlistedFolder> unlisted_;
  bool rootUnlisted_ = false;
};

// The plain function handed to the walk; userValue is the walker.
int32_t OnEntryThunk(intptr_t userValue, const zem::Text& folder, const zem::Text& name,
                     const tolvar_file::rg_WenJianJiBenXinXi& info);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

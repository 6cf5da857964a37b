// The removable-drive walker.
#include "engine/indexing/walker/removable_walker.h"

#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/indexing/walker/new_row_passes.h"
#include "engine/indexing/local_time.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/indexing/scan_timing.h"
#include "engine/indexing/mft/utf16_to_utf8.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

using rg_Zemlok_WenJianMing::NameView;

namespace {
constexpr uint8_t kDirectoryType = 255;
constexpr wchar_t kCaption[] = L"{8E2D4A17-6C0B-4F39-A5D2-3B9E7C1F0A64}";
}  // namespace

// userValue is the walker's own address as an integer, so the walker must outlive the enumeration
// that calls back here.
int32_t OnEntryThunk(intptr_t userValue, const zem::Text& folder, const zem::Text& name,
                     const tolvar_file::rg_WenJianJiBenXinXi& info) {
  return reinterpret_cast<rg_UPanMeiJuQi*>(userValue)->OnEntry(folder, name, info);
}

// Resets the per-scan state and adds the drive's root row, named like "E:" with no backslash.
// Returns the root's row id, negative when the row could not be added.
FileId rg_UPanMeiJuQi::BeginScan(wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, IndexingHost& engine,
                                 rg_Zemlok_WenJianMing::NameIndexMap& names) {
  db_ = &db;
  engine_ = &engine;
  names_ = &names;
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - L'a' + L'A');
  folders_.clear();
  entryCount_ = 0;
  errors_ = ScanErrorTally();
  zem::Text root;
  if (letter) root += letter;
  root += L':';
  std::string rootUtf8;
  AppendUtf8(root.data(), root.size(), rootUtf8);
  // Read before the root row goes in, so that withdrawing a scan from this row on takes the root
  // away too.
  rowsBefore_ = db.RowCount();
  const int32_t nameIndex = db.NameStore().AddName(names, NameView{rootUtf8.data(), int32_t(rootUtf8.size())});
  rootId_ = rg_Zemlok_ShuJuKu::AddRow(db, nameIndex, -1, kRootReference, kDirectoryType, 0, -1.0, -1.0, -1.0,
                                      0x10, kPinnedRating);
  if (rootId_ < 0 && nameIndex >= 0) db.NameStore().ReleaseName(nameIndex, names);
  // Row ids are kept plus one: a failed root (-1) is stored as 0, and row 0 stays distinct from it
  // as 1.
  folders_[root + L"\\"] = rootId_ + 1;  // 0 when the root failed: every entry is skipped
  return rootId_;
}

// Returns 1 when the drive's rows stay and 0 when all of them were withdrawn: on a stop, on a
// drive type that changed during the walk, or on a root that could not be listed. A subfolder that
// could not be listed does not fail the scan.
int32_t rg_UPanMeiJuQi::ScanDrive(wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, IndexingHost& engine,
                                  rg_Zemlok_WenJianMing::NameIndexMap& names) {
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - L'a' + L'A');
  const bool timing = db.scanTiming != 0;
  zem::TimingTable& table = ScanTimingTable(db);
  const zem::ScanTimingNodes& nodes = ScanTiming();
  zem::ScopedTiming whole(table, nodes.removableTotal, timing);
  const uint32_t typeAtStart = engine.Drives().DriveType(letter);
  biasTicks_ = CurrentLocalBiasTicks();
  timed_ = timing;
  if (timed_) {
    steps_.Begin(table);
    mark_ = BatchedStepTimes::Now();
  }
  unlisted_.clear();
  rootUnlisted_ = false;
  BeginScan(letter, db, engine, names);
  folders_.clear();  // the walk carries each folder's row down
  zem::Text root;
  if (letter) root += letter;
  root += L":\\";
  WalkDrive(root);
  if (timed_) steps_.Flush();
  timed_ = false;

  int32_t result = 1;
  const bool asked = engine.ExitFlag().load() != 0 || engine.StopScanFlag().load() != 0;
  const bool gone = !asked && engine.Drives().DriveType(letter) != typeAtStart;
  if (gone) rootUnlisted_ = false;  // the drive went away: not a listing to try again
  if (asked || gone || rootUnlisted_) result = 0;
  engine.ScanProgress().store(100.0);
  folders_.clear();
  if (result == 1) {
    zem::ScopedTiming post(table, nodes.postProcess, timing);
    {
      zem::ScopedTiming t(table, nodes.recomputeDirSizes, timing);
      // Folder rows went in with size 0; their totals can only be formed now that every file row
      // is present.
      if (rootId_ >= 0) db.ComputeDirectorySizes(rootId_);
    }
    // The root row already carries its pinned rating, so the passes start one row after it; if the
    // root failed, no row was added for it and they start at rowsBefore_.
    RunNewRowPasses(db, engine, rowsBefore_ + (rootId_ >= 0 ? 1 : 0), names);
  } else {
    zem::ScopedTiming t(table, nodes.removableWithdraw, timing);
    std::vector<FileId> ids;
    // With 500 rows before the scan and 620 now, this collects ids 500 to 619.
    for (FileId id = rowsBefore_; id < db.RowCount(); ++id) ids.push_back(id);
    rg_Zemlok_ShuJuKu::RemoveRows(db, ids, names);
    // Its entries name rows that have just been removed.
    unlisted_.clear();
  }
  // Copied first, because the next call empties the tally.
  lastErrors_ = errors_;
  errors_.ShowAndClear(kCaption);
  return result;
}

// Both ways in, the walk and OnEntry, pass here once per entry before adding a row; false means a
// stop was asked for and the entry is not counted.
bool rg_UPanMeiJuQi::CountEntry() {
  IndexingHost& engine = *engine_;
  if (engine.ExitFlag().load() != 0 || engine.StopScanFlag().load() != 0) return false;
  ++entryCount_;
  if (entryCount_ % 8192 == 0) {
    // Integer division: the first report, at 8192 entries, gives 81; the next, at 16384, is past
    // 9900 and gives 99, which holds until ScanDrive stores 100.
    engine.ScanProgress().exchange(entryCount_ >= 9900 ? 99.0 : double(entryCount_ / 100));
    if (timed_) steps_.Flush();
  }
  return true;
}

// folderCrc is the unmasked checksum of the parent's path with its closing backslash. On return
// utf8_ still holds the entry's name, which WalkDrive copies for a step down into a folder.
// Returns a negative id when the row could not be added.
FileId rg_UPanMeiJuQi::AddEntry(FileId parent, const wchar_t* name, size_t length, const EntryFacts& facts,
                                uint64_t folderCrc) {
  const zem::ScanTimingNodes& nodes = ScanTiming();
  const bool isDirectory = (facts.attributes & tolvar_file::kAttributeDirectory) != 0;
  utf8_.clear();
  AppendUtf8(name, length, utf8_);
  Step(nodes.removableNameConvert);
  uint8_t type = kDirectoryType;
  if (!isDirectory) {
    const FileTypeSource* types = engine_->FileTypes();
    type = types ? types->TypeOfName(utf8_.data(), int32_t(utf8_.size())) : 0;
    Step(nodes.removableType);
  }
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db = *db_;
  const int32_t nameIndex = db.NameStore().AddName(*names_, NameView{utf8_.data(), int32_t(utf8_.size())});
  Step(nodes.removableNamePool);
  // Continuing the folder's checksum saves hashing the whole path again: the value for "E:\"
  // carried over "a.txt" equals PathFileNumber of "E:\a.txt". A folder's own number is likewise
  // taken without a closing backslash.
  const uint64_t number = PathCrc64Continue(folderCrc, utf8_.data(), utf8_.size()) & kPathFileNumberMask;
  Step(nodes.removableFileNumber);
  const FileId id = rg_Zemlok_ShuJuKu::AddRow(db, nameIndex, parent, number, type, isDirectory ? 0 : facts.size,
                                              facts.created, facts.written, facts.accessed, facts.attributes, 0);
  Step(nodes.removableInsertRow);
  if (id < 0) {
    // No row refers to the name now, so the reference AddName took is given back.
    if (nameIndex >= 0) db.NameStore().ReleaseName(nameIndex, *names_);
    errors_.Note(kTextWalkerAddRowFailed);
  }
  return id;
}

// The callback route to AddEntry. It finds the parent by path in folders_, so a folder must be
// reported before its contents, and folder must end with a backslash to match the stored keys.
int32_t rg_UPanMeiJuQi::OnEntry(const zem::Text& folder, const zem::Text& name,
                                const tolvar_file::rg_WenJianJiBenXinXi& info) {
  if (!CountEntry()) return tolvar_file::kEntryStop;
  auto it = folders_.find(folder);
  // A folder whose row failed never enters folders_, so everything reported beneath it is passed
  // over here as well.
  if (it == folders_.end() || it->second == 0) return tolvar_file::kEntryNoList;
  const FileId parent = it->second - 1;
  std::string folderUtf8;
  AppendUtf8(folder.data(), folder.size(), folderUtf8);
  const EntryFacts facts{info.attributes, info.size, info.creationTime, info.writeTime, info.accessTime};
  const FileId id = AddEntry(parent, name.data(), name.size(), facts, PathCrc64(folderUtf8.data(), folderUtf8.size()));
  if (id < 0) return tolvar_file::kEntryNoList;
  if (info.attributes & tolvar_file::kAttributeDirectory) {
    path_.assign(folder);
    path_ += name;
    path_ += L'\\';
    folders_[path_] = id + 1;
    // Checked after the row is added and registered, so a reparse folder itself stays in the
    // index.
    if (info.attributes & tolvar_file::kAttributeReparsePoint) return tolvar_file::kEntrySkipFolder;
  }
  return tolvar_file::kEntryNoList;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

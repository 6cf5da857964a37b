// The removable-drive walker: indexes a drive by walking its folders (no
// file reference numbers: a row's file number is PathFileNumber of its
// path). One root row, then one row per entry; a reparse point gets a row
// but is not entered. When the walk is stopped, the engine exits, or the
// drive's type changed meanwhile (it was removed), the drive's rows are
// taken back. Also used for fixed drives that are not NTFS.
#pragma once
#include <cstdint>
#include <unordered_map>

#include "engine/database/database.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/scan_errors.h"
#include "engine/textkit/files/dir_enum.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

class rg_UPanMeiJuQi {
 public:
  // 1 when the drive was walked to the end, its type unchanged and no stop
  // asked for; else 0 and none of its rows remain. Rebuild thread, write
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
  const ScanErrorTally& LastErrors() const { return lastErrors_; }

 private:
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db_ = nullptr;
  IndexingHost* engine_ = nullptr;
  rg_Zemlok_WenJianMing::NameIndexMap* names_ = nullptr;
  std::unordered_map<zem::Text, FileId> folders_;  // "Y:\dir\" -> row id + 1
  int64_t entryCount_ = 0;
  FileId rootId_ = -1;
  FileId rowsBefore_ = 0;
  zem::Text path_;
  std::string utf8_;
  ScanErrorTally errors_;
  ScanErrorTally lastErrors_;
};

// The plain function handed to the walk; userValue is the walker.
int32_t OnEntryThunk(intptr_t userValue, const zem::Text& folder, const zem::Text& name,
                     const tolvar_file::rg_WenJianJiBenXinXi& info);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

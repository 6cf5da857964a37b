// What a drive scan does with the rows it added once they are in: linking
// them to their parent folders (NTFS), rating them, and the system alias
// pass. Free functions over the database, run on the rebuild thread under
// the engine's write lock; the two parallel passes run in the engine arena
// on half the processors.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/database/database.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/walker/reference_map.h"
#include "engine/indexing/scan_errors.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// Error texts of the scans.
inline constexpr const wchar_t* kTextAddRowFailed = L"啊.添加文件索引到数据库失败?";
inline constexpr const wchar_t* kTextDirNumberTwice = L"目录编号已经存在,卧槽!";
inline constexpr const wchar_t* kTextNoSuchId = L"啊!ID不存在?";
inline constexpr const wchar_t* kTextParentNotDirectory = L"不是目录,但是有子文件?";
inline constexpr const wchar_t* kTextWalkerAddRowFailed = L"U盘枚举: 添加文件索引到数据库失败?";

struct LinkResult {
  int32_t orphans = 0;  // rows whose parent reference found no folder
  int32_t deleted = 0;  // rows removed as disconnected
};

// Links the rows from firstRow to the row count: each row's parent
// reference (parentReferences[id - firstRow]) is looked up in directories
// (all 64 bits). Rows whose chain does not reach a drive root are removed
// with their names released through names. parentSizeSync 0: every file row
// takes the size of the row files maps its file number to (its first base
// row); 1: each connected file's size is added to every ancestor up to the
// root. Unexpected states are counted in errors.
LinkResult LinkEnumeratedRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const ReferenceMap& directories,
                              const ReferenceMap& files, const std::vector<uint64_t>& parentReferences,
                              FileId firstRow, rg_Zemlok_WenJianMing::NameIndexMap& names, int32_t parentSizeSync,
                              ScanErrorTally& errors);

// The rating of every live row from firstRow on (when the table keeps
// ratings and a rater is given).
void RateNewRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const RowRater* rater, FileId firstRow);

// The system alias of every live row from firstRow on that a rule matches:
// the old alias name is released, the alias text added through names, and
// the rating raised by 5 (a pinned 0x7FFF stays). Nothing without alias
// rules or without the alias field. The number of rows given an alias.
int32_t ApplySystemAliasesToNewRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const SystemAliasSource* aliases,
                                    FileId firstRow, rg_Zemlok_WenJianMing::NameIndexMap& names);

// The three passes after a scan's rows are in and linked, each timed under
// its node while the scan timing switch is on: rating, desktop.ini names,
// system aliases.
void RunNewRowPasses(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, IndexingHost& host, FileId firstRow,
                     rg_Zemlok_WenJianMing::NameIndexMap& names);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu

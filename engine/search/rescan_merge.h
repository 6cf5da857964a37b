// Merging a drive walked again into the live table while keeping the ids of
// the rows still there: the walk goes into a table of its own (no engine
// lock held meanwhile), its rows are matched to the drive's live rows by
// folder and name, and the merge then updates the matched rows in place,
// adds the new ones and removes the rows that are gone.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/database/database.h"

namespace rg_Zemlok_WenJianSouSuo {

// A table laid out like live, for a walk of one drive.
std::unique_ptr<rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu> MakeStagingTable(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live);

// The root row of the drive (upper-case letter), or -1.
zem::FileId FindDriveRoot(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, wchar_t letter);

// Which live row each staged row is (-1: new), and the live rows of the
// drive with no staged row, each below its folder's place (removable in
// order). Made under the read level; holds while live's tree version does.
struct RescanMatch {
  zem::FileId liveRoot = -1;
  uint64_t treeVersion = 0;
  std::vector<zem::FileId> liveOfStaged;  // by staged id
  std::vector<zem::FileId> gone;          // children before their folders
};

// staged: a finished walk of the drive (its root the one row without a
// parent), or null when the drive is gone (every live row of it goes).
// unlisted: staged folders whose listing failed; the live rows below them
// that the walk did not see stay.
RescanMatch MatchStagedRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live, wchar_t letter,
                            const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* staged,
                            const std::vector<zem::FileId>& unlisted = {});

struct MergeCounts {
  int32_t kept = 0, added = 0, removed = 0;
};

// Under the write level: the matched rows take the staged fields (type, file
// number, size, times, attributes, rating, alias), the new rows are added
// below their folders (parents first), the gone rows are removed. Names go
// through names, the map of live's name store. Indexes, the default order
// and results are the caller's.
MergeCounts MergeStagedRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live, const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* staged,
                            RescanMatch& match, rg_Zemlok_WenJianMing::NameIndexMap& names);

// One drive walked aside while its live rows stay searchable.
struct StagedDrive {
  wchar_t letter = 0;
  bool walked = false;   // false: the drive went away meanwhile (its rows go)
  bool watched = false;  // its watch was armed for this rescan
  std::unique_ptr<rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu> rows;
  rg_Zemlok_WenJianMing::NameIndexMap names;  // of rows' name store
  std::vector<zem::FileId> unlisted;           // folders of rows whose listing failed
  RescanMatch match;
};

}  // namespace rg_Zemlok_WenJianSouSuo

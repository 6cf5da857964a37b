// Merging a drive walked again into the live table while keeping the ids of
// the rows still there: the walk goes into a table of its own (no engine
// lock held meanwhile), its rows are matched to the drive's live rows by
// folder and name, and the merge then updates the matched rows in place,
// adds the new ones and removes the rows that are gone.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/database/database.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/rating/display_names.h"
#include "engine/search/aliases/system_aliases.h"
#include "engine/search/query/file_type_filter.h"

namespace rg_Zemlok_WenJianSouSuo {

// A table laid out like live, for a walk of one drive.
std::unique_ptr<rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu> MakeStagingTable(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live);

// The root row of the drive (upper-case letter), or -1.
zem::FileId FindDriveRoot(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, wchar_t letter);

// Tree edits callers made to the live rows while drives were walked aside,
// noted under the write level before each edit: the match keeps them.
struct WalkEdits {
  // A row renamed meanwhile, by each name it had before.
  std::unordered_multimap<zem::FileId, std::string> renamed;
  // A row removed meanwhile (with what was below it), as (folder, name).
  std::set<std::pair<zem::FileId, std::string>> removed;
  bool empty() const { return renamed.empty() && removed.empty(); }
};

// A staged row whose live row was removed meanwhile: not added back.
constexpr zem::FileId kRemovedMeanwhile = -2;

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
// edits: a renamed row matches the walk's row of a name it had; a staged
// row where a row was removed is kRemovedMeanwhile (null: none).
// unlisted: staged folders whose listing failed; the live rows below them
// that the walk did not see stay.
RescanMatch MatchStagedRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live, wchar_t letter,
                            const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* staged, const WalkEdits* edits = nullptr,
                            const std::vector<zem::FileId>& unlisted = {});

struct MergeCounts {
  int32_t kept = 0, added = 0, removed = 0;
};

// Under the write level: the matched rows take the staged facts (type, file
// number, size, times, attributes) and keep what the user gave them: their
// alias (the walk's only where a row has none) and their share of the rating
// (the rules' rating, by rater, follows a changed modify time). The new rows
// are added below their folders (parents first) with the staged fields, the
// gone rows are removed. Names go through names, the map of live's name
// store. Indexes, the default order and results are the caller's.
MergeCounts MergeStagedRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& live, const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* staged,
                            RescanMatch& match, rg_Zemlok_WenJianMing::NameIndexMap& names,
                            const rg_Zemlok_WenJianSouSuoGongJu::RowRater* rater);

// The file-type table and the system alias rules a walk aside reads: copies
// taken under the write level at its start, so the engine's own may change
// meanwhile.
struct WalkTables {
  WalkTables(const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& t,
             const rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi& a)
      : types(t), aliases(a) {}
  const rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource* Aliases() const {
    return aliases.HasSystemAliasRules() ? &aliases : nullptr;
  }
  rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi types;
  rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi aliases;
  rg_Zemlok_MeiJuWenJian_PingFen::DesktopIniNamePass desktopIni{&aliases};
};

// Under the write level, before the match: when the tables changed since
// the walk read its copies, the walked rows take the types and the system
// aliases (with their +5 rating) of the tables now in force. Names go
// through names, the map of staged's name store.
void RetableStagedRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& staged, rg_Zemlok_WenJianMing::NameIndexMap& names,
                       const WalkTables& walked, const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& types,
                       const rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi& aliases);

// One drive walked aside while its live rows stay searchable.
struct StagedDrive {
  wchar_t letter = 0;
  bool walked = false;   // false: the walk failed (not merged: its rows and entry stay)
  bool watched = false;  // its watch was armed for this rescan
  bool hadEntry = false; // it had a drive entry before this rescan
  bool enumerated = false;  // read from its volume, not walked (a journal drive)
  int64_t savedJournal = 0, savedUsn = 0;  // its entry's position before this rescan
  std::unique_ptr<rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu> rows;
  rg_Zemlok_WenJianMing::NameIndexMap names;  // of rows' name store
  std::unique_ptr<WalkTables> tables;         // what the walk read
  std::vector<zem::FileId> unlisted;          // folders of rows whose listing failed
  RescanMatch match;
};

}  // namespace rg_Zemlok_WenJianSouSuo

// Merging a drive walked again into the live table, keeping row ids.
#include "engine/search/rescan_merge.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/database/changes/changes.h"
#include "engine/indexing/rating/table_passes.h"

namespace rg_Zemlok_WenJianSouSuo {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

namespace {

std::string_view ViewOf(const rg_WenJianShuJuKu& db, FileId id) {
  const rg_Zemlok_WenJianMing::NameView v = db.GetNameView(id);
  return v.bytes ? std::string_view(v.bytes, size_t(v.length)) : std::string_view();
}

// Appends id and every live row below it, each folder before its contents.
void AppendSubtree(const rg_WenJianShuJuKu& db, FileId id, std::vector<FileId>& out) {
  out.push_back(id);
  if (!db.IsDir(id)) return;
  std::vector<FileId> below;
  db.GetChildIds(below, id, 1);
  out.insert(out.end(), below.begin(), below.end());
}

}  // namespace

std::unique_ptr<rg_WenJianShuJuKu> MakeStagingTable(const rg_WenJianShuJuKu& live) {
  auto staged = std::make_unique<rg_WenJianShuJuKu>();
  for (const auto& [name, type] : live.EnabledFields()) staged->AddField(name, type);
  staged->ResetFieldTable();  // takes the alias switch
  staged->SetFieldDescriptors(live.Fields());
  staged->scanTiming = live.scanTiming;
  return staged;
}

void RetableStagedRows(rg_WenJianShuJuKu& staged, rg_Zemlok_WenJianMing::NameIndexMap& names, const WalkTables& walked,
                       const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi& types,
                       const rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi& aliases) {
  if (!(walked.types == types)) rg_Zemlok_MeiJuWenJian_PingFen::RetypeAllFiles(staged, types);
  const bool before = walked.aliases.HasSystemAliasRules(), now = aliases.HasSystemAliasRules();
  if (!staged.AliasFlag() || (!before && !now)) return;
  if (walked.aliases.EntryCount() == aliases.EntryCount() && walked.aliases.GetAliasJSON() == aliases.GetAliasJSON())
    return;
  auto& store = staged.NameStore();
  for (FileId id = 0; id < staged.RowCount(); ++id) {
    if (!staged.IsIdValid(id)) continue;
    std::string_view was, is;
    const bool had = before && walked.aliases.FindSystemAlias(staged, id, &was);
    const bool has = now && aliases.FindSystemAlias(staged, id, &is);
    if (!had && !has) continue;
    if (had && has && was == is) continue;
    const int32_t old = staged.GetAliasNameIndex(id);
    if (has) {
      const int32_t index = store.AddName(names, rg_Zemlok_WenJianMing::NameView{is.data(), int32_t(is.size())});
      if (index < 0) continue;
      if (!staged.SetAlias(id, index)) {
        store.ReleaseName(index, names);
        continue;
      }
    } else {
      staged.RemoveAliasEntry(id);
    }
    if (old >= 0) store.ReleaseName(old, names);
    if (had != has) staged.AddRating(id, has ? 5 : -5);
  }
}

FileId FindDriveRoot(const rg_WenJianShuJuKu& db, wchar_t letter) {
  const char name[2] = {char(letter), ':'};
  for (FileId id : db.RootList())
    if (db.IsIdValid(id) && ViewOf(db, id) == std::string_view(name, 2)) return id;
  return -1;
}

RescanMatch MatchStagedRows(const rg_WenJianShuJuKu& live, wchar_t letter, const rg_WenJianShuJuKu* staged,
                            const WalkEdits* edits) {
  RescanMatch m;
  m.treeVersion = live.TreeVersion();
  m.liveRoot = FindDriveRoot(live, letter);
  if (staged) m.liveOfStaged.assign(size_t(staged->RowCount()), -1);
  if (m.liveRoot < 0) return m;
  const bool edited = edits && !edits->empty();
  const FileId stagedRoot = staged ? FindDriveRoot(*staged, letter) : -1;
  if (stagedRoot < 0) {
    AppendSubtree(live, m.liveRoot, m.gone);
  } else {
    m.liveOfStaged[size_t(stagedRoot)] = m.liveRoot;
    std::deque<std::pair<FileId, FileId>> folders{{stagedRoot, m.liveRoot}};
    std::vector<FileId> liveChildren, stagedChildren;
    std::unordered_map<std::string_view, FileId> byName;
    // Only with edits: a renamed row is in byName under each of its names.
    std::unordered_set<FileId> matched, listed;
    while (!folders.empty()) {
      const auto [s, l] = folders.front();
      folders.pop_front();
      live.GetChildIds(liveChildren, l, 0);
      byName.clear();
      for (FileId c : liveChildren) {
        byName.emplace(ViewOf(live, c), c);
        if (!edited) continue;
        const auto [from, to] = edits->renamed.equal_range(c);
        for (auto it = from; it != to; ++it) byName.emplace(std::string_view(it->second), c);
      }
      staged->GetChildIds(stagedChildren, s, 0);
      matched.clear();
      for (FileId c : stagedChildren) {
        const std::string_view name = ViewOf(*staged, c);
        const auto it = byName.find(name);
        if (it == byName.end() || live.IsDir(it->second) != staged->IsDir(c) ||
            (edited && matched.count(it->second))) {
          if (edited && edits->removed.count({l, std::string(name)})) m.liveOfStaged[size_t(c)] = kRemovedMeanwhile;
          continue;
        }
        m.liveOfStaged[size_t(c)] = it->second;
        if (staged->IsDir(c)) folders.emplace_back(c, it->second);
        if (edited) matched.insert(it->second);
        byName.erase(it);
      }
      listed.clear();
      for (const auto& [name, c] : byName)
        if (!edited || (!matched.count(c) && listed.insert(c).second)) AppendSubtree(live, c, m.gone);
    }
  }
  std::reverse(m.gone.begin(), m.gone.end());
  return m;
}

MergeCounts MergeStagedRows(rg_WenJianShuJuKu& live, const rg_WenJianShuJuKu* staged, RescanMatch& match,
                            rg_Zemlok_WenJianMing::NameIndexMap& names,
                            const rg_Zemlok_WenJianSouSuoGongJu::RowRater* rater) {
  using rg_Zemlok_ShuJuKu::kKnownAccessTime;
  using rg_Zemlok_ShuJuKu::kKnownCreateTime;
  using rg_Zemlok_ShuJuKu::kKnownModifyTime;
  MergeCounts counts;
  auto& store = live.NameStore();
  const bool rated = rater && live.KnownFieldOffset(rg_Zemlok_ShuJuKu::kKnownRating) >= 0;
  std::vector<char> path;
  // The rules' rating of staged row s as it would be with modifyDate.
  auto ruleRating = [&](FileId s, double modifyDate) {
    if (path.empty()) path.resize(size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest));
    int32_t length = 0;
    uint64_t mask = 0;
    const char* p = staged->BuildPath(s, path.data(), int32_t(path.size()), &length, &mask);
    if (!p) return 0;
    int32_t nameStart = length;
    while (nameStart > 0 && p[nameStart - 1] != '\\') --nameStart;
    return int32_t(int16_t(rater->RateFile(p + nameStart, length - nameStart, p, length, staged->IsDir(s),
                                           modifyDate, mask)));
  };
  // The walk's alias, where the row has none of its own.
  auto takeWalkAlias = [&](FileId l, FileId s) {
    if (live.GetAliasNameIndex(l) >= 0) return false;
    const rg_Zemlok_WenJianMing::NameView alias = staged->GetAliasView(s);
    if (!alias.bytes || alias.length <= 0) return false;
    const int32_t index = store.AddName(names, alias);
    if (index < 0) return false;
    if (live.SetAlias(l, index)) return true;
    store.ReleaseName(index, names);
    return false;
  };
  auto copyFacts = [&](FileId l, FileId s) {
    live.SetFileType(l, staged->GetFileType(s));
    live.SetFileNumber(l, staged->GetFileNumber(s));
    live.SetSize(l, staged->GetSize(s));
    live.SetTime40(l, kKnownCreateTime, staged->GetCreateTime(s));
    live.SetTime40(l, kKnownModifyTime, staged->GetModifyTime(s));
    live.SetTime40(l, kKnownAccessTime, staged->GetAccessTime(s));
    live.SetAttributes(l, staged->GetAttributes(s));
  };
  // A kept row keeps what the user gave it: its alias, and its share of the
  // rating (the rules' rating follows the new facts, as across a move).
  auto keepRow = [&](FileId l, FileId s) {
    const bool pinned = live.GetRating(l) == rg_Zemlok_WenJianSouSuoGongJu::kPinnedRating;
    int32_t rating = int16_t(live.GetRating(l));
    // The stored times compare cheaply; dates are made only for a change.
    if (rated && !pinned && live.GetModifyTime(l) != staged->GetModifyTime(s))
      rating += ruleRating(s, staged->GetModifyDate(s)) - ruleRating(s, live.GetModifyDate(l));
    copyFacts(l, s);
    // An alias the walk gives a row that had none comes with the walk's
    // bonus for it (a system alias rule's).
    if (takeWalkAlias(l, s) && !pinned)
      rating += int16_t(staged->GetRating(s)) - (rater ? ruleRating(s, staged->GetModifyDate(s)) : 0);
    rating = std::clamp(rating, -32768, 32767);
    if (!pinned && rating != int16_t(live.GetRating(l))) live.SetRatingRaw(l, uint16_t(int16_t(rating)));
  };
  if (staged && match.liveRoot >= 0) {
    for (FileId s = 0; s < staged->RowCount(); ++s) {
      if (!staged->IsIdValid(s)) continue;
      FileId& l = match.liveOfStaged[size_t(s)];
      if (l == kRemovedMeanwhile) continue;
      if (l >= 0) {
        keepRow(l, s);
        ++counts.kept;
        continue;
      }
      // Staged rows follow their folders, so the folder is in by now.
      const FileId sp = staged->GetParent(s);
      const FileId parent = sp >= 0 ? match.liveOfStaged[size_t(sp)] : -1;
      if (parent < 0) continue;
      const int32_t name = store.AddName(names, staged->GetNameView(s));
      l = rg_Zemlok_ShuJuKu::AddRow(live, name, parent, staged->GetFileNumber(s), staged->GetFileType(s),
                                    int64_t(staged->GetSize(s)), staged->GetCreateDate(s), staged->GetModifyDate(s),
                                    staged->GetAccessDate(s), staged->GetAttributes(s), staged->GetRating(s));
      if (l < 0) {
        if (name >= 0) store.ReleaseName(name, names);
        continue;
      }
      copyFacts(l, s);
      takeWalkAlias(l, s);
      ++counts.added;
    }
  }
  counts.removed = rg_Zemlok_ShuJuKu::RemoveRows(live, match.gone, names);
  return counts;
}

}  // namespace rg_Zemlok_WenJianSouSuo

// Merging a drive walked again into the live table, keeping row ids.
#include "engine/search/rescan_merge.h"

#include <algorithm>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "engine/database/changes/changes.h"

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

FileId FindDriveRoot(const rg_WenJianShuJuKu& db, wchar_t letter) {
  const char name[2] = {char(letter), ':'};
  for (FileId id : db.RootList())
    if (db.IsIdValid(id) && ViewOf(db, id) == std::string_view(name, 2)) return id;
  return -1;
}

RescanMatch MatchStagedRows(const rg_WenJianShuJuKu& live, wchar_t letter, const rg_WenJianShuJuKu* staged,
                            const std::vector<FileId>& unlisted) {
  RescanMatch m;
  m.treeVersion = live.TreeVersion();
  m.liveRoot = FindDriveRoot(live, letter);
  if (staged) m.liveOfStaged.assign(size_t(staged->RowCount()), -1);
  if (m.liveRoot < 0) return m;
  const FileId stagedRoot = staged ? FindDriveRoot(*staged, letter) : -1;
  if (stagedRoot < 0) {
    AppendSubtree(live, m.liveRoot, m.gone);
  } else {
    m.liveOfStaged[size_t(stagedRoot)] = m.liveRoot;
    std::deque<std::pair<FileId, FileId>> folders{{stagedRoot, m.liveRoot}};
    std::vector<FileId> liveChildren, stagedChildren;
    std::unordered_map<std::string_view, FileId> byName;
    while (!folders.empty()) {
      const auto [s, l] = folders.front();
      folders.pop_front();
      live.GetChildIds(liveChildren, l, 0);
      byName.clear();
      for (FileId c : liveChildren) byName.emplace(ViewOf(live, c), c);
      staged->GetChildIds(stagedChildren, s, 0);
      for (FileId c : stagedChildren) {
        const auto it = byName.find(ViewOf(*staged, c));
        if (it == byName.end() || live.IsDir(it->second) != staged->IsDir(c)) continue;
        m.liveOfStaged[size_t(c)] = it->second;
        if (staged->IsDir(c)) folders.emplace_back(c, it->second);
        byName.erase(it);
      }
      // A folder not listed to the end keeps the live rows the walk did not see.
      if (std::find(unlisted.begin(), unlisted.end(), s) != unlisted.end()) continue;
      for (const auto& [name, c] : byName) AppendSubtree(live, c, m.gone);
    }
  }
  std::reverse(m.gone.begin(), m.gone.end());
  return m;
}

MergeCounts MergeStagedRows(rg_WenJianShuJuKu& live, const rg_WenJianShuJuKu* staged, RescanMatch& match,
                            rg_Zemlok_WenJianMing::NameIndexMap& names) {
  using rg_Zemlok_ShuJuKu::kKnownAccessTime;
  using rg_Zemlok_ShuJuKu::kKnownCreateTime;
  using rg_Zemlok_ShuJuKu::kKnownModifyTime;
  MergeCounts counts;
  auto& store = live.NameStore();
  auto setAlias = [&](FileId l, FileId s) {
    const rg_Zemlok_WenJianMing::NameView alias = staged->GetAliasView(s);
    const int32_t old = live.GetAliasNameIndex(l);
    const std::string_view now = alias.bytes ? std::string_view(alias.bytes, size_t(alias.length)) : std::string_view();
    if (old >= 0) {
      const rg_Zemlok_WenJianMing::NameView was = live.GetAliasView(l);
      if (!now.empty() && was.bytes && std::string_view(was.bytes, size_t(was.length)) == now) return;
      live.RemoveAliasEntry(l);
      store.ReleaseName(old, names);
    }
    if (now.empty()) return;
    const int32_t index = store.AddName(names, alias);
    if (index >= 0 && !live.SetAlias(l, index)) store.ReleaseName(index, names);
  };
  auto copyFields = [&](FileId l, FileId s) {
    live.SetFileType(l, staged->GetFileType(s));
    live.SetFileNumber(l, staged->GetFileNumber(s));
    live.SetSize(l, staged->GetSize(s));
    live.SetTime40(l, kKnownCreateTime, staged->GetCreateTime(s));
    live.SetTime40(l, kKnownModifyTime, staged->GetModifyTime(s));
    live.SetTime40(l, kKnownAccessTime, staged->GetAccessTime(s));
    live.SetAttributes(l, staged->GetAttributes(s));
    live.SetRatingRaw(l, staged->GetRating(s));
    setAlias(l, s);
  };
  if (staged && match.liveRoot >= 0) {
    for (FileId s = 0; s < staged->RowCount(); ++s) {
      if (!staged->IsIdValid(s)) continue;
      FileId& l = match.liveOfStaged[size_t(s)];
      if (l >= 0) {
        copyFields(l, s);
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
      copyFields(l, s);
      ++counts.added;
    }
  }
  counts.removed = rg_Zemlok_ShuJuKu::RemoveRows(live, match.gone, names);
  return counts;
}

}  // namespace rg_Zemlok_WenJianSouSuo

// Result maintenance on file changes: SyncFileChange and its per-type
// variants bring a live result's ids, SQL output rows and selection up to
// date with one changed file without running its search again.
//
// Runs on the thread that applies the change, which holds the engine write
// lock and the result-list lock. The result's own lock is taken inside each
// step and released before the next; event 10 is raised only with it
// released. Ids are inserted only while the published ids belong to the
// current query (finished fingerprint = current fingerprint).
#include <cstring>
#include <memory>
#include <thread>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/threads/detached_thread.h"
#include "engine/results/order_search.h"
#include "engine/results/result_maintenance.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::kChangeCreated;
using rg_Zemlok_ShuJuKu::kChangeDeleted;
using rg_Zemlok_ShuJuKu::kChangeModified;
using rg_Zemlok_ShuJuKu::kChangeMoved;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchLuaFilter;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchLuaProgram;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchRegex;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchSql;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchStages;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchWildcard;

namespace {

// A bad id met on the sync thread: the box must not hold the engine write
// lock while it waits for a person, so outside recording it is shown from a
// thread of its own.
void ReportBadId(const wchar_t* text, const wchar_t* caption) {
  if (zem::IsMessageBoxRecording()) {
    zem::ShowErrorOfferUpdate(text, caption);
    return;
  }
  std::wstring t(text), c(caption);
  zem::StartDetachedThread([t, c] { zem::ShowErrorOfferUpdate(t, c); });
}

}  // namespace

// The steps shared by the variants; every member they touch is the result's.
struct ResultMaintenance {
  using R = rg_WenJianSouSuoJieGuo;

  static ResyncState& State(R& r) {
    if (!r.resync) r.resync = std::make_shared<ResyncState>();
    return *r.resync;
  }
  static FileTypeSet Types(const R& r) {
    uint8_t bytes[32];
    r.selectedTypes.CopyValues(bytes);
    FileTypeSet set;
    std::memcpy(set.words, bytes, sizeof set.words);
    return set;
  }
  static bool PublishedIsCurrent(const R& r) {
    return r.input.completedFingerprint.load() == r.input.fingerprint.load();
  }
  // How the variants find a listed id.
  enum class Find { kSql, kStages, kLua };
  // Position of the id, caller holds a lock level; -1 absent.
  static int32_t FindLocked(R& r, zem::FileId id, Find how) {
    if (how != Find::kLua && r.queryOrdered.load() != 0) return r.ids.IndexOf(id);
    if (how == Find::kStages) {
      int32_t pos = -1;
      r.FindIdPosition(id, &pos, 0, r.HasBoostRules() ? 1 : 0);
      return pos;
    }
    return r.LocateLocked(id, how == Find::kLua && r.HasBoostRules());
  }
  // The presence test: under the read lock; not obtained counts as not listed.
  static bool Listed(R& r, zem::FileId id, Find how) {
    if (!r.lock.ReadLock(0, L"5A1C9E37-2B6D-4F80-A4E3-9D7B1F0C6E52")) return false;
    const bool listed = FindLocked(r, id, how) >= 0;
    r.lock.ReadUnlock();
    return listed;
  }
  // Kind 2 of the SQL and stage variants: the first position holding the
  // id (and its SQL output row), and its selection mark.
  static void RemoveDeleted(R& r, zem::FileId id, bool sqlRows) {
    if (!r.lock.WriteLock(0, L"C7E2A4F9-1D3B-4865-9B0E-6A8F2D5C3B14")) return;
    const int32_t pos = r.ids.IndexOf(id);
    if (pos >= 0) {
      if (sqlRows) r.RemoveEntryLocked(pos);
      else r.ids.RemoveAt(pos);
    }
    r.selection.Remove(id);
    r.lock.WriteUnlock();
    if (pos >= 0) r.FireChanged(1);
  }
  // Steps 7 to 9 of the variants once the file was tested and looked for.
  static void Apply(R& r, zem::FileId id, int32_t kind, int32_t wasListed, bool matches, bool listed, Find how) {
    if (matches && listed) {
      if (kind == kChangeModified) r.FireChanged(0);
      return;
    }
    if (!matches && !listed) {
      if (wasListed) {
        r.DropWithdrawn(id);
        r.FireChanged(1);
      }
      return;
    }
    const bool sqlRows = how != Find::kLua;
    if (listed) {
      // Listed but no longer matching.
      if (r.lock.WriteLock(0, L"E4B8D2A6-7F1C-4390-8E5D-B3A9C1F7D025")) {
        const int32_t pos = FindLocked(r, id, how);
        if (pos >= 0) {
          if (sqlRows) r.RemoveEntryLocked(pos);
          else r.ids.RemoveAt(pos);
        }
        r.selection.Remove(id);
        r.lock.WriteUnlock();
      }
      r.FireChanged(1);
      return;
    }
    // Matching but not listed.
    if (r.lock.WriteLock(0, L"2D6F0B8E-A4C1-4957-B2E8-7C3A5F9D1E46")) {
      if (PublishedIsCurrent(r) && r.database) {
        if (how != Find::kLua && r.queryOrdered.load() != 0) {
          r.InsertEntryLocked(r.ids.count(), id);
        } else {
          int32_t pos = order::FindIdOrInsertPosition(*r.database, r.ids.data(), r.ids.count(), id,
                                                      r.sortOrder.Field(), r.sortOrder.Direction());
          if (pos < 0) pos = 0;
          if (pos < r.ids.count() && r.ids[pos] == id) {
            r.lock.WriteUnlock();
            return;
          }
          r.InsertEntryLocked(pos, id);
        }
      }
      r.lock.WriteUnlock();
    }
    r.FireChanged(1);
  }
  // Steps 6 to 9 with one position search: in a list kept in its sort
  // order (no host order, no boosts, ids of its own), the place the id
  // would be inserted at holds the id exactly when it is listed. False when
  // the list is not of that kind or its lock was not had: the caller then
  // takes the presence test and Apply.
  static bool ApplySorted(R& r, zem::FileId id, int32_t kind, int32_t wasListed, bool matches, Find how) {
    if (r.queryOrdered.load() != 0 || r.defaultOrderMode.load() != 0 || r.HasBoostRules() || !r.database) return false;
    if (!r.lock.WriteLock(0, L"8C4E1A7F-3D92-4B60-A5E8-F1B7D3C9E024")) return false;
    int32_t pos = order::FindIdOrInsertPosition(*r.database, r.ids.data(), r.ids.count(), id, r.sortOrder.Field(),
                                                r.sortOrder.Direction());
    if (pos < 0) pos = 0;
    const bool listed = pos < r.ids.count() && r.ids[pos] == id;
    const bool sqlRows = how != Find::kLua;
    int32_t event = -1;
    if (matches && listed) {
      if (kind == kChangeModified) event = 0;
    } else if (!matches && !listed) {
      if (wasListed) {
        r.withdrawn.erase(id);
        event = 1;
      }
    } else if (listed) {
      if (sqlRows) r.RemoveEntryLocked(pos);
      else r.ids.RemoveAt(pos);
      r.selection.Remove(id);
      event = 1;
    } else {
      if (PublishedIsCurrent(r)) r.InsertEntryLocked(pos, id);
      event = 1;
    }
    r.lock.WriteUnlock();
    if (event >= 0) r.FireChanged(event);
    return true;
  }
  // Whether a created or moved file matches a wildcard or regex result:
  // 1, 0, or -1 when the change is not applied (the query submitted since
  // is not a name query).
  static int32_t NameQueryMatches(R& r, zem::FileId id, const zem::Text& keyword, int32_t kind) {
    rg_WenJianShuJuKu& db = *r.database;
    const FileTypeSet types = Types(r);
    bool matches = true;
    const bool showAll = r.engine && r.engine->showAllEnabled != 0;
    if (!showAll || !keyword.empty()) {
      const int32_t type = r.input.searchType.load();
      ResyncState& s = State(r);
      s.matcher.Update(r.engine, r, db, keyword, type, r.input.fingerprint.load(), true);
      PreparedMatcher* m = s.matcher.Get();
      if (!m || m->IsSql()) return -1;
      // A Lua or staged query submitted since: its own search replaces the
      // ids soon, and its script must not run here without a budget.
      if (type != kSearchWildcard && type != kSearchRegex) return -1;
      const bool bad = kind == kChangeMoved ? id < 0 || id >= db.RowCount() : !db.IsIdValid(id);
      if (bad) {
        if (kind == kChangeMoved) ReportBadId(L"重命名ID无效?", L"{6B3E9D15-C2A7-4F08-8D41-E5B0A7C3F962}");
        else ReportBadId(L"文件编号ID无效?", L"{A9D4F2C8-3E61-4B75-9A0D-1F8C6E2B5D37}");
        matches = false;
      } else {
        m->Refresh(r, db);
        matches = m->Test(db, types, id) == kRowMatch;
      }
    }
    if (matches && !types.PassesAll() && db.IsIdValid(id) && !types.Has(db.GetFileType(id))) matches = false;
    return matches ? 1 : 0;
  }
};

int rg_WenJianSouSuoJieGuo::SyncFileChange(zem::FileId id, int32_t kind, int32_t wasListed) {
  ZEM_FUNCTION_TAG(L"{5D9F3B7A-E1C4-4620-8A6D-2F0B4E8C1A97}");
  using M = ResultMaintenance;
  // A renamed listed file was taken out before the change (RemoveChangedId).
  // Whatever stops the re-test early (no event-10 callback, a plan or script
  // that cannot decide one file, a query of another kind submitted since),
  // what the result lists must not depend on it: the id goes back.
  struct PutBack {
    rg_WenJianSouSuoJieGuo& r;
    zem::FileId id;
    bool armed;
    ~PutBack() {
      if (armed) r.RestoreWithdrawn(id);
    }
  } putBack{*this, id, kind == kChangeMoved && wasListed != 0};
  // A deleted file leaves the list whether or not a host follows changes:
  // its id is free for the next file. Only event 10 needs the handler.
  if (kind == kChangeDeleted) return RemoveDeletedFile(id);
  // 1.
  if (syncFileChanges.load() == 0 || effective.load() == 0 || !GetCallback(kEventChanged).callback || !database)
    return 0;
  const int32_t type = searchKind.load();
  if (type == kSearchLuaProgram) return 0;
  // 2.
  if (type == kSearchLuaFilter) {
    SyncLuaFilterChange(id, kind, wasListed);
    return 0;
  }
  if (type == kSearchStages) {
    SyncStagesChange(id, kind, wasListed);
    return 0;
  }
  if (type == kSearchSql) {
    SyncSqlChange(id, kind, wasListed);
    return 0;
  }
  // 3.
  const zem::Text keyword = input.GetKeyword();
  if (settings.showAllWhenEmpty.load() == 0 && keyword.empty()) return 0;
  switch (kind) {
    case kChangeCreated:
    case kChangeMoved: {
      // 4 and 7.
      if (kind == kChangeCreated && noAdditions.load() != 0) return 0;
      const int32_t m = M::NameQueryMatches(*this, id, keyword, kind);
      if (m < 0) return 0;
      if (m == 1) {
        if (M::PublishedIsCurrent(*this)) InsertMatchingId(id);
        FireChanged(1);
        return 1;
      }
      if (kind == kChangeMoved && wasListed) {
        DropWithdrawn(id);
        FireChanged(1);
        return 1;
      }
      return 0;
    }
    case kChangeModified: {
      // 6. Ids out of sort order (host-given or boosted) need the scan.
      int32_t pos = -1;
      const int32_t linear = HasBoostRules() || queryOrdered.load() != 0 ? 1 : 0;
      if (FindIdPosition(id, &pos, 1, linear)) {
        FireChanged(0);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int rg_WenJianSouSuoJieGuo::RemoveDeletedFile(zem::FileId id) {
  using M = ResultMaintenance;
  if (effective.load() == 0 || !database) return 0;
  switch (searchKind.load()) {
    case kSearchSql:
    case kSearchStages:
      if (aggregate.load() == 0) M::RemoveDeleted(*this, id, true);
      return 0;
    case kSearchLuaFilter:
      SyncLuaFilterChange(id, kChangeDeleted, 0);
      return 0;
    default:
      // 5.
      if (!RemoveDeletedId(id)) return 0;
      FireChanged(1);
      return 1;
  }
}

void rg_WenJianSouSuoJieGuo::SyncSqlChange(zem::FileId id, int32_t kind, int32_t wasListed) {
  ZEM_FUNCTION_TAG(L"{0F7C3A92-6E1D-4B58-A9C4-D2E8B5F1A073}");
  using M = ResultMaintenance;
  // 1.
  if (effective.load() == 0 || !database) return;
  // 2.
  if (kind == kChangeDeleted) {
    if (aggregate.load() == 0) M::RemoveDeleted(*this, id, true);
    return;
  }
  // 3.
  if (kind == kChangeCreated && noAdditions.load() != 0) return;
  // 4.
  if (input.searchType.load() != kSearchSql) return;
  ResyncState& s = M::State(*this);
  s.matcher.Update(engine, *this, *database, input.GetKeyword(), kSearchSql, input.fingerprint.load(), false);
  PreparedMatcher* m = s.matcher.Get();
  if (!m || !m->IsSql() || !m->SqlTestable()) return;
  // 5.
  if (!database->IsIdValid(id)) return;
  m->Refresh(*this, *database);
  const int32_t answer = m->Test(*database, M::Types(*this), id);
  if (answer == kRowUntestable) return;
  // 6-9.
  if (M::ApplySorted(*this, id, kind, wasListed, answer == kRowMatch, M::Find::kSql)) return;
  const bool listed = M::Listed(*this, id, M::Find::kSql);
  M::Apply(*this, id, kind, wasListed, answer == kRowMatch, listed, M::Find::kSql);
}

void rg_WenJianSouSuoJieGuo::SyncStagesChange(zem::FileId id, int32_t kind, int32_t wasListed) {
  ZEM_FUNCTION_TAG(L"{B8E41D6C-3A9F-4072-95D1-C6F0A2E8B347}");
  using M = ResultMaintenance;
  if (effective.load() == 0 || !database) return;
  if (kind == kChangeDeleted) {
    if (aggregate.load() == 0) M::RemoveDeleted(*this, id, true);
    return;
  }
  if (kind == kChangeCreated && noAdditions.load() != 0) return;
  const int32_t current = input.fingerprint.load();
  if (input.searchType.load() != kSearchStages) return;
  if (M::State(*this).stages.Fingerprint() != current) PrepareStageCache(input.GetKeyword(), current);
  if (M::State(*this).stages.Fingerprint() != current) return;
  const int32_t answer = TestStages(id, current);
  if (answer == kRowUntestable) return;
  if (M::ApplySorted(*this, id, kind, wasListed, answer == kRowMatch, M::Find::kStages)) return;
  const bool listed = M::Listed(*this, id, M::Find::kStages);
  M::Apply(*this, id, kind, wasListed, answer == kRowMatch, listed, M::Find::kStages);
}

void rg_WenJianSouSuoJieGuo::SyncLuaFilterChange(zem::FileId id, int32_t kind, int32_t wasListed) {
  ZEM_FUNCTION_TAG(L"{7A2D9F41-E5C3-4B86-8F0A-1D6B4E9C2A58}");
  using M = ResultMaintenance;
  // 1.
  if (effective.load() == 0 || !database) return;
  // 2. No SQL output row belongs to a Lua filter's ids.
  if (kind == kChangeDeleted) {
    if (!lock.WriteLock(0, L"9E3B7C15-A2D8-4F60-B4E1-5C8A0D2F7E93")) return;
    const int32_t pos = ids.IndexOf(id);
    if (pos >= 0) ids.RemoveAt(pos);
    selection.Remove(id);
    lock.WriteUnlock();
    if (pos >= 0) FireChanged(1);
    return;
  }
  // 3.
  if (kind == kChangeCreated && noAdditions.load() != 0) return;
  // A query of another type submitted since replaces these ids soon; its
  // keyword is no script to re-test with.
  if (input.searchType.load() != kSearchLuaFilter) return;
  // 4. A script out of its budget leaves the result as it is.
  const int32_t answer = TestLuaFilter(id);
  if (answer == kRowUntestable) return;
  // 5.
  if (M::ApplySorted(*this, id, kind, wasListed, answer == kRowMatch, M::Find::kLua)) return;
  const bool listed = M::Listed(*this, id, M::Find::kLua);
  M::Apply(*this, id, kind, wasListed, answer == kRowMatch, listed, M::Find::kLua);
}

int32_t rg_WenJianSouSuoJieGuo::TestLuaFilter(zem::FileId id) {
  ZEM_FUNCTION_TAG(L"{D3F6A08B-4C2E-4197-A5B9-E7C1D4F2A806}");
  if (!database || !database->IsIdValid(id)) return kRowNoMatch;
  return TestLuaScript(engine, *database, this, input.GetKeyword(), input.fingerprint.load(),
                       ResyncLuaBudgetMs(input.GetLuaBudget()), id);
}

int32_t rg_WenJianSouSuoJieGuo::TestStages(zem::FileId id, int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{1C8E5B3A-F7D2-4960-B3A4-8E2D6F0C9B71}");
  if (!database || !database->IsIdValid(id)) return kRowNoMatch;
  return ResultMaintenance::State(*this).stages.Test(engine, *this, *database, id, fingerprint,
                                                     ResyncLuaBudgetMs(input.GetLuaBudget()));
}

void rg_WenJianSouSuoJieGuo::PrepareStageCache(const zem::Text& keyword, int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{6E0A4D9C-2B7F-4513-9C8E-A1F5D3B7E024}");
  if (!database) return;
  ResultMaintenance::State(*this).stages.Prepare(engine, *this, *database, keyword, fingerprint);
}

void rg_WenJianSouSuoJieGuo::ClearStageCache() {
  ZEM_FUNCTION_TAG(L"{F4B2C8E6-9A1D-4735-8B0F-3D6E2A9C5F18}");
  if (resync) resync->stages.Clear();
}

}  // namespace rg_Zemlok_SouSuoJieGuo1

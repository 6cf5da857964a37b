// Change tracking and engine settings: which drives are watched, starting,
// stopping and pausing tracking, its timing; directory sizes, default-order
// saving, excluded folders, the file-type table and the content-read rules.
#include <cstring>
#include <string>

#include "engine/api/api_frame.h"
#include "engine/database/changes/changes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/tree/excluded_dirs.h"
#include "engine/foundation/json/json.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/indexing/rating/table_passes.h"
#include "engine/include/zemlok.h"
#include "engine/results/result_object.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;

namespace {

constexpr int32_t kErrorSyncFailed = 61;

wchar_t DriveLetterOf(int value) {
  int c = value & 0xFF;
  if (c >= 'a' && c <= 'z') c -= 32;
  return (c >= 'A' && c <= 'Z') ? wchar_t(c) : 0;
}

// Busy, then the write level (30 when it may not be taken, 35 when taking fails).
template <class F>
int WithWriteLevel(zem_engine* engine, const wchar_t* tag, const char* family, F&& work) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(tag, family);
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorInvalidArgument, tag);
    if (!w.ok()) return 0;
    return work(e);
  });
}

// Busy, then the read level taken unconditionally (re-entrant).
template <class F>
const char* WithReadLevelText(zem_engine* engine, const wchar_t* tag, const char* family, F&& work) {
  return WithEngine<const char*>(engine, kEmptyText, [&](Engine& e) -> const char* {
    ApiTag t(tag, family);
    if (ZemFailIfBusy(e)) return kEmptyText;
    if (!e.lock.ReadLock(0, tag, zem::LockPriority::Priority)) return kEmptyText;
    struct Release {
      Engine& e;
      ~Release() { e.lock.ReadUnlock(); }
    } release{e};
    return work(e);
  });
}

// The normalised folder of an argument; "" (code 30 stored) when unusable.
std::string NormalizedArgument(Engine& e, const char* path) {
  std::string dir = (path && *path) ? rg_Zemlok_ShuJuKu::NormalizeDirPath(zem::Utf8ToUtf16(path)) : std::string();
  if (dir.empty()) e.SetLastError(kErrorInvalidArgument);
  return dir;
}

// Whether the text parses as a JSON object or array (the table setters
// would otherwise fall back to their built-in tables).
bool ParsesAsJson(const zem::Text& text) {
  rg_TolvarMoKuai_json::rg_HaXiBiao7 object;
  if (object.Parse(text, 0, nullptr)) return true;
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
  return array.Parse(text, 0, nullptr) != 0;
}

}  // namespace

ZEM_API int ZEM_CALL zem_sync_AddPath(zem_engine* engine, int driveLetter) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_sync_AddPath", "sync");
    const wchar_t letter = DriveLetterOf(driveLetter);
    if (!letter || e.Tracker().ResumePath(letter) != kWatchStarted) {
      e.SetLastError(kErrorSyncFailed);
      return 0;
    }
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_sync_RemovePath(zem_engine* engine, int driveLetter) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_sync_RemovePath", "sync");
    const wchar_t letter = DriveLetterOf(driveLetter);
    if (!letter || !e.Tracker().RemovePath(letter)) {
      e.SetLastError(kErrorSyncFailed);
      return 0;
    }
    // The next load must not resume the drive.
    if (!rg_Zemlok_ShuJuKu::RemoveDriveEntry(e.database, zem::Text(1, letter) + L":"))
      rg_Zemlok_ShuJuKu::RemoveDriveEntry(e.database, zem::Text(1, letter));
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_sync_GetPerformanceText(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) -> const char* {
    ApiTag t(L"zem_sync_GetPerformanceText", "sync");
    if (!ReadChecks(e)) return kEmptyText;
    ReadScope r(e, L"zem_sync_GetPerformanceText");
    if (!r.ok()) return kEmptyText;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(
        zem::FormatTimingTree(rg_Zemlok_ShuJuKu::ChangeTimingTable(e.database), zem::kStandardTimingLine));
  });
}

ZEM_API void ZEM_CALL zem_sync_ClearPerformanceText(zem_engine* engine) {
  WithEngineVoid(engine, [](Engine& e) {
    ApiTag t(L"zem_sync_ClearPerformanceText", "sync");
    if (ZemFailIfBusy(e)) return;
    zem::ResetTimingCounters(rg_Zemlok_ShuJuKu::ChangeTimingTable(e.database));
  });
}

ZEM_API int ZEM_CALL zem_sync_SetPerformanceSwitch(zem_engine* engine, int on) {
  return WithWriteLevel(engine, L"zem_sync_SetPerformanceSwitch", "sync", [&](Engine& e) {
    e.database.changeTiming = on ? 1 : 0;
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_sync_IsPerformanceSwitch(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_sync_IsPerformanceSwitch", "sync");
    return e.database.changeTiming ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_sync_Start(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_sync_Start", "sync");
    if (e.Tracker().Start()) return 1;
    e.SetLastError(kErrorThreadStart);
    return 0;
  });
}

ZEM_API void ZEM_CALL zem_sync_AllStop(zem_engine* engine) {
  WithEngineVoid(engine, [](Engine& e) {
    ApiTag t(L"zem_sync_AllStop", "sync");
    e.StopChangeTracking();
  });
}

ZEM_API void ZEM_CALL zem_sync_Pause(zem_engine* engine, int pause) {
  WithEngineVoid(engine, [&](Engine& e) {
    ApiTag t(L"zem_sync_Pause", "sync");
    e.Tracker().SetPaused(pause ? 1 : 0);
  });
}

ZEM_API int ZEM_CALL zem_sync_IsRunning(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_sync_IsRunning", "sync");
    return e.Tracker().IsRunning() ? 1 : 0;
  });
}

// The two counts are read under their queues' own locks, without the engine lock.
ZEM_API int ZEM_CALL zem_sync_GetPendingCount(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_sync_GetPendingCount", "sync");
    return int(e.SyncPendingCount());
  });
}

ZEM_API int ZEM_CALL zem_icon_GetPendingCount(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_icon_GetPendingCount", "icon");
    return int(e.IconPendingCount());
  });
}

ZEM_API const char* ZEM_CALL zem_sync_GetMonitoredDrives(zem_engine* engine) {
  static const char kEmptyArray[] = "[]";
  return WithEngine<const char*>(engine, kEmptyArray, [](Engine& e) -> const char* {
    ApiTag t(L"zem_sync_GetMonitoredDrives", "sync");
    rg_TolvarMoKuai_json::rg_ShuZuLei3 out;
    out.EnsureStorage();
    {
      rg_Zemlok_ShuJuKu::MetaDocumentLock lock(e.database);
      auto& meta = e.database.MetaDocument();
      meta.EnsureStorage();
      if (meta.HasMember(rg_Zemlok_ShuJuKu::kMetaDriveArray)) {
        auto drives = meta.GetArray(rg_Zemlok_ShuJuKu::kMetaDriveArray);
        for (int32_t i = 0; i < drives.Count(); ++i) {
          // An object entry as its compact JSON text.
          auto entry = drives.GetObject(i);
          out.AppendText(entry.Members() ? entry.ToText(0) : drives.GetText(i));
        }
      }
    }
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(out.ToText(0));
  });
}

ZEM_API int ZEM_CALL zem_db_SetParentSizeSync(zem_engine* engine, int on) {
  return WithWriteLevel(engine, L"zem_db_SetParentSizeSync", "db", [&](Engine& e) {
    e.parentSizeSync.store(on ? 1 : 0);
    if (on && e.database.RowCount() > 0) e.database.ComputeDirectorySizes(0);
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_db_IsParentSizeSync(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_IsParentSizeSync", "db");
    return e.parentSizeSync.load() ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_db_SetDefaultQuerySave(zem_engine* engine, int on) {
  return WithWriteLevel(engine, L"zem_db_SetDefaultQuerySave", "db", [&](Engine& e) {
    e.database.defaultOrderSaved = on ? 1 : 0;
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_db_IsDefaultQuerySave(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_IsDefaultQuerySave", "db");
    return e.database.defaultOrderSaved ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_db_AddExcludedDir(zem_engine* engine, const char* directoryPath) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_AddExcludedDir", "db");
    const std::string dir = NormalizedArgument(e, directoryPath);
    if (dir.empty()) return 0;
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorInvalidArgument, L"zem_db_AddExcludedDir");
    if (!w.ok()) return 0;
    for (const std::string& d : e.excludedDirs)
      if (rg_Zemlok_ShuJuKu::PathEqualsNoCase(d, dir)) return 1;
    e.excludedDirs.push_back(dir);
    rg_Zemlok_ShuJuKu::AppendExcludedDir(e.database, dir);
    rg_Zemlok_ShuJuKu::RemovePath(e.database, dir.c_str(), int32_t(dir.size()), 1, 1);
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_db_RemoveExcludedDir(zem_engine* engine, const char* directoryPath) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_RemoveExcludedDir", "db");
    const std::string dir = NormalizedArgument(e, directoryPath);
    if (dir.empty()) return 0;
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorInvalidArgument, L"zem_db_RemoveExcludedDir");
    if (!w.ok()) return 0;
    for (auto it = e.excludedDirs.begin(); it != e.excludedDirs.end(); ++it) {
      if (!rg_Zemlok_ShuJuKu::PathEqualsNoCase(*it, dir)) continue;
      e.excludedDirs.erase(it);
      rg_Zemlok_ShuJuKu::StoreExcludedDirs(e.database, e.excludedDirs);
      return 1;
    }
    return 0;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetExcludedDirs(zem_engine* engine) {
  return WithReadLevelText(engine, L"zem_db_GetExcludedDirs", "db", [](Engine& e) {
    rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
    list.EnsureStorage();
    for (const std::string& d : e.excludedDirs) list.AppendText(zem::Utf8ToUtf16(d));
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(list.ToText(0));
  });
}

ZEM_API int ZEM_CALL zem_alias_SetAliasJSON(zem_engine* engine, const char* aliasTableJson, int applyToDatabase,
                                            int reSortResults) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_alias_SetAliasJSON", "alias");
    if (!aliasTableJson || !*aliasTableJson) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorInvalidArgument, L"zem_alias_SetAliasJSON");
    if (!w.ok()) return 0;
    // A refused text stores 30 and keeps the old table.
    return int(e.SetAliasRules(aliasTableJson, applyToDatabase ? 1 : 0, reSortResults ? 1 : 0));
  });
}

ZEM_API const char* ZEM_CALL zem_alias_GetAliasJSON(zem_engine* engine) {
  return WithReadLevelText(engine, L"zem_alias_GetAliasJSON", "alias", [](Engine& e) {
    const std::string json = e.AliasRulesJson();
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view(json));
  });
}

ZEM_API int ZEM_CALL zem_filter_SetFilterJSON(zem_engine* engine, const char* filterTableJson, int reTypeFiles,
                                              int refreshResults) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_filter_SetFilterJSON", "filter");
    if (!filterTableJson || !*filterTableJson) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorInvalidArgument, L"zem_filter_SetFilterJSON");
    if (!w.ok()) return 0;
    const zem::Text json = zem::Utf8ToUtf16(filterTableJson);
    if (!ParsesAsJson(json) || !e.fileTypeFilter.SetFilterJson(json)) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (!reTypeFiles) return 1;
    const int32_t changed = rg_Zemlok_MeiJuWenJian_PingFen::RetypeAllFiles(e.database, e.fileTypeFilter);
    if (changed && refreshResults) {
      std::lock_guard<std::recursive_mutex> g(e.registryMutex);
      for (EngineResult* r : e.results) {
        if (!r || !r->IsInEffect()) continue;
        // First the ids the result's categories no longer admit, then the order.
        if (auto* full = dynamic_cast<rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo*>(r)) full->ApplySelectedFilter();
        r->SetSortField(r->SortField(), r->SortAscending());
      }
    }
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_filter_GetFilterJSON(zem_engine* engine) {
  return WithReadLevelText(engine, L"zem_filter_GetFilterJSON", "filter", [](Engine& e) {
    const std::string json = e.fileTypeFilter.GetFilterJson();
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view(json));
  });
}

ZEM_API int ZEM_CALL zem_db_SetFileReadLimitJSON(zem_engine* engine, const char* contentReadRules) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_SetFileReadLimitJSON", "db");
    if (!contentReadRules || !*contentReadRules || !e.database.contentRules.SetJSON(zem::Utf8ToUtf16(contentReadRules))) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetFileReadLimitJSON(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) {
    ApiTag t(L"zem_db_GetFileReadLimitJSON", "db");
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(e.database.contentRules.GetJSON());
  });
}

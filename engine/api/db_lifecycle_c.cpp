// Database lifecycle functions: fields, scans, clearing, loading and saving
// the index file, timing texts, meta entries, path removal and memory.
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "engine/api/api_frame.h"
#include "engine/database/changes/changes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/tree/excluded_dirs.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/database/index_file/memory_report.h"
#include "engine/foundation/json/json.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/threads/detached_thread.h"
#include "engine/include/zemlok.h"
#include "engine/indexing/scan_timing.h"
#include "engine/textkit/files/paths.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/perf_tree.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;
using rg_XianChengLuJingHuanChongGuanLi = rg_Zemlok_API::rg_XianChengLuJingHuanChongGuanLi;

namespace {

// A null argument becomes an empty text, so the optional parameters treat null and "" alike from
// here on.
zem::Text FromUtf8(const char* s) { return s ? zem::Utf8ToUtf16(s) : zem::Text(); }

// The first two characters decide: "\\server\share" and "C:\data" pass, while "data" and "\data"
// do not. Load and save complete a path that fails this test through ToAbsolutePath.
bool IsAbsolute(const zem::Text& p) {
  if (p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\') return true;
  return p.size() >= 2 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) && p[1] == L':';
}

// The formatted text is a temporary. The caller receives its UTF-8 copy in the thread's buffer, so
// the pointer outlives this call but not a later reuse of that buffer.
const char* TimingText(const zem::TimingTable& table) {
  return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::FormatTimingTree(table, zem::kStandardTimingLine));
}

// A switch setter: busy, then the write level (30 when it may not be taken).
template <class F>
int SetSwitch(zem_engine* engine, const wchar_t* tag, F&& set) {
  // The setter runs with the write level held, so a switch does not change under a thread that is
  // reading the database. The answer 1 says that the value was stored, not what it is.
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(tag, "db");
    if (ZemFailIfBusy(e)) return 0;
    // A refused write level is told as an invalid argument here, while the field, removal and
    // rename functions of this file tell it as a busy database.
    WriteScope w(e, kErrorInvalidArgument, tag);
    if (!w.ok()) return 0;
    set(e);
    return 1;
  });
}

// The meta functions: busy, then the meta document's own lock.
template <class R, class F>
R MetaCall(zem_engine* engine, R failure, const char* key, const wchar_t* tag, F&& work) {
  return WithEngine<R>(engine, failure, [&](Engine& e) -> R {
    ApiTag t(tag, "db");
    if (ZemFailIfBusy(e)) return failure;
    if (!key) {
      e.SetLastError(kErrorInvalidArgument);
      return failure;
    }
    // The lock lasts until the work has returned. Work that hands out a text must therefore copy
    // it before returning, as zem_db_GetMetaText does into the thread's buffer.
    rg_Zemlok_ShuJuKu::MetaDocumentLock lock(e.database);
    return work(e, e.database.MetaDocument(), zem::Utf8ToUtf16(key));
  });
}

// What the loading thread needs after zem_db_Load has returned. The path is a copy of its own, and
// the engine pointer stays good because pendingLoadCount is raised for as long as the thread uses
// it.
struct LoadRequest {
  Engine* engine;
  zem::Text path;
};

// Body of the thread started by zem_db_Load; it owns the request and deletes it. The engine
// pointer is copied out first, because it is still needed after the request is gone.
void LoadThreadMain(LoadRequest* request) {
  Engine* engine = request->engine;
  // An exception skips the assignment below, so a load that throws is reported as -1 like any
  // other nonzero result.
  int32_t result = -1;
  // No exception may leave this function: the steps below have to run, above all the decrement of
  // pendingLoadCount.
  try {
    rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(L"数据库加载线程");
    result = request->engine->LoadDatabase(request->path);
  } catch (...) {
  }
  // Every exit leaves the state idle and the busy marker clear (a refused
  // write lock returns before the load sets them itself).
  int32_t loading = kStateLoading;
  // Exchanged rather than stored: a state other than Loading belongs to someone else by now and is
  // left as it is.
  request->engine->state.compare_exchange_strong(loading, kStateIdle);
  // The marker is cleared only while it still says "preparing", with no write level held and the
  // engine idle. A marker that names a drive being scanned stays.
  if (request->engine->lock.WriteDepth() <= 0 && request->engine->state.load() == kStateIdle &&
      request->engine->scanDriveLetter.load() == kScanPreparing)
    request->engine->scanDriveLetter.store(0);
  // From here on only the local engine pointer may be used.
  delete request;
  // Nobody waits for this load: its failure is told, once the engine is idle again.
  if (result != 0) engine->FireLoadFailed(result);
  engine->pendingLoadCount.fetch_sub(1);  // the last touch: the engine may go now
}

}  // namespace

ZEM_API int64_t ZEM_CALL zem_db_GetMemorySize(zem_engine* engine) {
  return WithEngine<int64_t>(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_GetMemorySize", "db");
    return e.database.GetMemorySize();
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetMemorySizeString(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) {
    ApiTag t(L"zem_db_GetMemorySizeString", "db");
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(
        rg_Zemlok_ShuJuKu::FormatMemoryReport(e.CollectMemoryFigures()));
  });
}

ZEM_API int ZEM_CALL zem_db_AddField(zem_engine* engine, const char* fieldName, const char* parameterOrNull) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_AddField", "db");
    if (!fieldName) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    // The cheap refusals come first; the write level is requested only when the engine is neither
    // busy nor unusable.
    if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
    WriteScope w(e, kErrorDatabaseBusy, L"zem_db_AddField");
    if (!w.ok()) return 0;
    return e.database.AddField(zem::Utf8ToUtf16(fieldName), FromUtf8(parameterOrNull));
  });
}

ZEM_API int ZEM_CALL zem_db_ScanPath(zem_engine* engine, const char* drivesJsonOrNull, int asynchronous) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_ScanPath", "db");
    if (!IsAdministrator()) {
      zem::ShowMessageBox(L"此功能需要管理员权限.", 0x10, L"错误:");
      e.SetLastError(kErrorNeedsAdmin);
      return 0;
    }
    if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
    if (e.exitRequested.load()) {
      e.SetLastError(kErrorExiting);
      return 0;
    }
    // Null or an empty string means a full scan with an empty path list. A list such as
    // ["C:","D:"] fills two paths and turns the flag to 0.
    int32_t full = 1;
    zem::TextArray paths;
    if (drivesJsonOrNull && *drivesJsonOrNull) {
      rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
      // An empty array is refused together with unreadable JSON, so "[]" does not turn into a full
      // scan by accident.
      if (!list.Parse(zem::Utf8ToUtf16(drivesJsonOrNull), 0, nullptr) || list.Count() <= 0) {
        e.SetLastError(kErrorInvalidArgument);
        return 0;
      }
      for (int32_t i = 0; i < list.Count(); ++i) paths.push_back(list.GetText(i));
      full = 0;
    }
    // A refusal (a rebuild running) leaves the queue and the stop flag to it.
    zem::Text error;
    return e.RequestRebuildOf(paths, true, &error, full, asynchronous) ? 1 : 0;
  });
}

// Leaves a request and returns at once; the answer 1 does not mean that the scan has ended. A
// drive walked aside does not need to show as busy, so its letter is tested as well.
ZEM_API int ZEM_CALL zem_db_StopScan(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_StopScan", "db");
    if (!e.IsBusyFor() && e.walkingDriveLetter.load() == 0) {
      e.SetLastError(kErrorNotScanning);
      return 0;
    }
    e.stopScanRequested.store(1);
    return 1;
  });
}

// The answer -1 stands for "no scan", which keeps 0 free as the progress of a scan that has just
// begun.
ZEM_API double ZEM_CALL zem_db_GetScanProgress(zem_engine* engine) {
  return WithEngine(engine, -1.0, [](Engine& e) {
    ApiTag t(L"zem_db_GetScanProgress", "db");
    return e.IsBusyFor() ? e.scanProgress.load() : -1.0;
  });
}

ZEM_API int ZEM_CALL zem_db_Clear(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_Clear", "db");
    if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
    e.SetRebuildFlag(1);
    // Tracking stops before the rows go, so that it does not bring changes into a database being
    // emptied.
    e.StopChangeTracking();
    // Re-entrant: a held write level is used, otherwise taken here.
    const bool take = e.lock.WriteDepth() <= 0;
    if (take && !e.lock.WriteLock(0, L"zem_db_Clear", zem::LockPriority::Priority)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    e.database.Clear();
    // A level that was already held belongs to an outer call and must stay with it.
    if (take) e.lock.WriteUnlock();
    return 1;
  });
}

// Each refusal has its own negative code: -4 busy, -5 not usable, -2 no path, -3 path not found,
// -7 thread not started. A synchronous call returns the result of the load itself. With an
// asynchronous call 0 means only that the thread runs; a later failure is told through
// FireLoadFailed.
ZEM_API int ZEM_CALL zem_db_Load(zem_engine* engine, const char* indexFilePath, int asynchronous) {
  return WithEngine(engine, -1, [&](Engine& e) {
    ApiTag t(L"zem_db_Load", "db");
    if (ZemFailIfBusy(e)) return -4;
    if (!ZemIsDatabaseUsable(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return -5;
    }
    if (!indexFilePath || !*indexFilePath) {
      e.SetLastError(kErrorInvalidArgument);
      return -2;
    }
    zem::Text path = zem::Utf8ToUtf16(indexFilePath);
    if (!IsAbsolute(path)) path = tolvar_file::ToAbsolutePath(zem::Text(), path, 0);
    zem::Text probe = path;
    // The probe loses one trailing backslash, so "C:\data\" is looked up as "C:\data". The length
    // test keeps "C:\" whole, since "C:" alone names something else. The load still receives the
    // unshortened path.
    if (probe.size() > 3 && probe.back() == L'\\') probe.pop_back();
    if (!PathExists(probe)) {
      e.SetLastError(kErrorNoDatabaseFile);
      return -3;
    }
    if (!asynchronous) return int(e.LoadDatabase(path));
    // Set before the thread starts, so a caller that asks right after this function returns
    // already finds the engine loading.
    e.state.store(kStateLoading);
    auto* request = new LoadRequest{&e, path};
    // Counted before the start: the thread may finish first, and its decrement must find this
    // increment in place.
    e.pendingLoadCount.fetch_add(1);
    bool started = false;
    // A start that throws is handled like one that answers false.
    try {
      started = zem::StartDetachedThread([request] { LoadThreadMain(request); });
    } catch (...) {
    }
    if (!started) {
      e.pendingLoadCount.fetch_sub(1);
      // No thread took the request over, so it is freed here; after a successful start
      // LoadThreadMain does that.
      delete request;
      e.state.store(kStateIdle);
      e.SetLastError(kErrorThreadStart);
      return -7;
    }
    return 0;
  });
}

ZEM_API int ZEM_CALL zem_db_Save(zem_engine* engine, const char* indexFilePathOrNull) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_Save", "db");
    if (!ReadChecks(e, kErrorDatabaseBusy)) return 0;
    zem::Text path = FromUtf8(indexFilePathOrNull);
    if (!path.empty() && !IsAbsolute(path)) path = tolvar_file::ToAbsolutePath(zem::Text(), path, 0);
    // Without a path the save goes to the remembered one, so at least one of the two must exist.
    if (path.empty() && e.database.rememberedPath.empty()) {
      e.SetLastError(33);
      return 0;
    }
    if (!ZemMayTakeWriteLock(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    zem::dbfile::DatabaseIndexTables tables(e.database);
    tables.getExcludedDirs = [&e] { return rg_Zemlok_ShuJuKu::ExcludedDirTexts(e.excludedDirs); };
    tables.setExcludedDirs = [&e](const zem::TextArray& texts) {
      rg_Zemlok_ShuJuKu::SetExcludedDirsFromTexts(e.excludedDirs, texts);
    };
    zem::dbfile::IndexFileEnv env;
    bool took = false;
    // A drive walked aside is saved with the entry it had before its walk:
    // its rows are those of then until the merge.
    std::vector<Engine::SavedDriveEntry> putBack;
    bool swapped = false;
    // The write level is taken only when none is held, and "took" records that it must be given
    // back. The drive entries are swapped after that, because they are live data other threads may
    // read.
    env.lockWrite = [&] {
      if (e.lock.WriteDepth() == 0) {
        took = e.lock.WriteLock(0, L"zem_db_Save", zem::LockPriority::Priority) != 0;
        if (!took) return false;
      }
      putBack = e.PutSavedEntriesOfDrivesAside();
      swapped = true;
      return true;
    };
    // The reverse order of lockWrite: the live entries return while the level is still held, so no
    // reader meets the substituted ones. Clearing both flags makes a second run harmless.
    env.unlockWrite = [&] {
      if (swapped) e.PutBackDriveEntries(putBack);
      swapped = false;
      if (took) e.lock.WriteUnlock();
      took = false;
    };
    // The state to return to. Any state other than Saving that the saver reports is replaced by
    // this one.
    const int32_t before = e.state.load();
    env.setEngineState = [&](int s) { e.state.store(s == kStateSaving ? kStateSaving : before); };
    // Also when the save throws: the live entries back, the lock given back.
    // Once only; the state is restored while the lock is still held, so it
    // cannot undo the Saving state of a save that takes the lock next.
    struct GiveBack {
      std::function<void()> body;
      bool done = false;
      void run() {
        // Run once by hand after the save and again by the destructor; the flag turns the second
        // run into nothing. It is set before the body, so the body is not entered twice.
        if (done) return;
        done = true;
        body();
      }
      // This object is declared after the locals its body refers to, so it is destroyed before
      // them and still finds them alive when an exception unwinds.
      ~GiveBack() { run(); }
    } giveBack{[&] {
      if (swapped) e.PutBackDriveEntries(putBack);
      swapped = false;
      if (e.state.load() == kStateSaving) e.state.store(before);
      if (took) e.lock.WriteUnlock();
      took = false;
    }};
    int lastError = 0;
    const int ok = zem::dbfile::SaveToFile(tables, path, env, &lastError);
    // Called before the result is examined, so the level and the entries are back before an error
    // is recorded.
    giveBack.run();
    if (!ok) {
      e.SetLastError(33);
      return 0;
    }
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_db_SetPerformanceSwitch(zem_engine* engine, int on) {
  return SetSwitch(engine, L"zem_db_SetPerformanceSwitch", [&](Engine& e) { e.database.databaseTiming = on ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_db_IsPerformanceSwitch(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_IsPerformanceSwitch", "db");
    return e.database.databaseTiming ? 1 : 0;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetPerformanceText(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) {
    ApiTag t(L"zem_db_GetPerformanceText", "db");
    if (!ReadChecks(e)) return kEmptyText;
    ReadScope r(e, L"zem_db_GetPerformanceText");
    if (!r.ok()) return kEmptyText;
    return TimingText(e.database.databaseTimingTable);
  });
}

ZEM_API void ZEM_CALL zem_db_ClearPerformanceText(zem_engine* engine) {
  WithEngineVoid(engine, [](Engine& e) {
    ApiTag t(L"zem_db_ClearPerformanceText", "db");
    // Refused while the engine is busy, so counters are not reset in the middle of running work.
    if (ZemFailIfBusy(e)) return;
    zem::ResetTimingCounters(e.database.databaseTimingTable);
  });
}

ZEM_API int ZEM_CALL zem_db_SetScanPerformanceSwitch(zem_engine* engine, int on) {
  return SetSwitch(engine, L"zem_db_SetScanPerformanceSwitch", [&](Engine& e) { e.database.scanTiming = on ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_db_IsScanPerformanceSwitch(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ApiTag t(L"zem_db_IsScanPerformanceSwitch", "db");
    return e.database.scanTiming ? 1 : 0;
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetScanPerformanceText(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) {
    ApiTag t(L"zem_db_GetScanPerformanceText", "db");
    // A running scan is watched without any lock.
    if (e.IsBusyFor())
      return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::FormatScanPerformanceText(rg_Zemlok_WenJianSouSuoGongJu::ScanTimingTable(e.database)));
    // With no scan running the usual route applies: the database must be usable and the read level
    // is held while the table is formatted.
    if (!ZemIsDatabaseUsable(e)) return kEmptyText;
    ReadScope r(e, L"zem_db_GetScanPerformanceText");
    if (!r.ok()) return kEmptyText;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::FormatScanPerformanceText(rg_Zemlok_WenJianSouSuoGongJu::ScanTimingTable(e.database)));
  });
}

ZEM_API void ZEM_CALL zem_db_ClearScanPerformanceText(zem_engine* engine) {
  WithEngineVoid(engine, [](Engine& e) {
    ApiTag t(L"zem_db_ClearScanPerformanceText", "db");
    if (ZemFailIfBusy(e)) return;
    zem::ResetTimingCounters(rg_Zemlok_WenJianSouSuoGongJu::ScanTimingTable(e.database));
  });
}

ZEM_API int ZEM_CALL zem_db_SetMetaText(zem_engine* engine, const char* key, const char* text) {
  return WithEngine(engine, 0, [&](Engine& e) {
    // A null text is an error and does not delete the entry; zem_db_DelMeta does that. A null key
    // is left to MetaCall, which reports it with the same code.
    if (key && !text) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    return MetaCall(engine, 0, key, L"zem_db_SetMetaText", [&](Engine&, auto& meta, const zem::Text& k) {
      meta.EnsureStorage();
      return meta.SetText(k, zem::Utf8ToUtf16(text)) ? 1 : 0;
    });
  });
}

ZEM_API const char* ZEM_CALL zem_db_GetMetaText(zem_engine* engine, const char* key) {
  return MetaCall<const char*>(engine, kEmptyText, key, L"zem_db_GetMetaText",
                               [&](Engine&, auto& meta, const zem::Text& k) -> const char* {
                                 meta.EnsureStorage();
                                 // A missing key and a stored empty text look the same to the
                                 // caller; zem_db_HasMeta tells them apart.
                                 if (!meta.HasMember(k)) return kEmptyText;
                                 return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(meta.GetText(k));
                               });
}

ZEM_API int ZEM_CALL zem_db_HasMeta(zem_engine* engine, const char* key) {
  return MetaCall(engine, 0, key, L"zem_db_HasMeta", [&](Engine&, auto& meta, const zem::Text& k) {
    meta.EnsureStorage();
    return meta.HasMember(k) ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_db_DelMeta(zem_engine* engine, const char* key) {
  return MetaCall(engine, 0, key, L"zem_db_DelMeta", [&](Engine&, auto& meta, const zem::Text& k) {
    meta.EnsureStorage();
    if (!meta.HasMember(k)) return 0;
    return meta.RemoveMember(k) ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_db_RemovePathEx(zem_engine* engine, const char* path, int updateOrders, int updateResults) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_RemovePathEx", "db");
    if (!path) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    WriteScope w(e, kErrorDatabaseBusy, L"zem_db_RemovePathEx");
    if (!w.ok()) return 0;
    // Noted under the same write level and before the rows go, so a drive walk running aside
    // learns of the removal.
    e.NoteRemovalDuringWalk(path, int32_t(std::strlen(path)));
    return int(rg_Zemlok_ShuJuKu::RemovePath(e.database, path, int32_t(std::strlen(path)), updateOrders ? 1 : 0,
                                             updateResults ? 1 : 0));
  });
}

ZEM_API int ZEM_CALL zem_db_RemovePath(zem_engine* engine, const char* path) {
  return zem_db_RemovePathEx(engine, path, 1, 1);
}

namespace {
// A name a folder can hold: not empty, "." or "..", no separator, control
// character or character the file system refuses.
bool IsPlainName(const char* name) {
  // The bytes are compared as unsigned below: in a UTF-8 name the bytes of a Chinese character are
  // 0x80 and above, and as signed chars they would count as control characters.
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* c = name; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || std::strchr("\\/<>:\"|?*", *c)) return false;
  return true;
}
}  // namespace

// Changes the last part of a path: "C:\docs\old" with "new" becomes "C:\docs\new". The new name
// must be a single plain name, so a record cannot be moved to another folder this way.
ZEM_API int ZEM_CALL zem_db_RenamePath(zem_engine* engine, const char* path, const char* newName) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ApiTag t(L"zem_db_RenamePath", "db");
    if (!path || !IsPlainName(newName)) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    if (!ZemIsDatabaseUsable(e)) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    WriteScope w(e, kErrorDatabaseBusy, L"zem_db_RenamePath");
    if (!w.ok()) return 0;
    const std::string from = path;
    const size_t cut = from.rfind('\\');
    // Also refuses any path that ends in a backslash, since no last part is left to replace.
    if (cut == std::string::npos || cut + 1 == from.size()) return 0;  // a drive root keeps its name
    const std::string to = from.substr(0, cut + 1) + newName;
    const zem::FileId id = e.database.FindIdByPath(from.c_str(), int32_t(from.size()));
    if (id < 0) return 0;
    const zem::FileId holder = e.database.FindIdByPath(to.c_str(), int32_t(to.size()));
    // The target must be free. Renaming a record to the name it already has finds the record
    // itself and goes on.
    if (holder >= 0 && holder != id) return 0;
    e.NoteRenameDuringWalk(id);
    // Success means that the record kept its id; any other answer from the tracker counts as
    // failure.
    return e.Tracker().ApplyRename(from, to) == id ? 1 : 0;
  });
}

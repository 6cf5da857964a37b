#include "app/core/index_file.h"

#include "app/config/user_data.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/base/message_box.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/activity.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {
bool g_saved = false;
bool g_fullBuild = false;
// The full build follows a load that did not complete: the file stays until it has.
bool g_fileStays = false;
const ZemIndexBuildCalls* g_buildCalls = nullptr;

int EngineAddField(const char* name) { return zem_db_AddField(ZemEngine(), name, nullptr); }
int EngineScan(const char* selection) { return zem_db_ScanPath(ZemEngine(), selection, 1); }
int EngineLastError() { return zem_GetLastError(ZemEngine()); }
int EngineLock() { return zem_Lock(ZemEngine(), 0); }
void EngineUnlock() { zem_Unlock(ZemEngine(), 0); }
int EngineClear() { return zem_db_Clear(ZemEngine()); }
void EngineStopTracking() { zem_sync_AllStop(ZemEngine()); }
constexpr ZemIndexBuildCalls kEngineBuildCalls = {&EngineAddField, &EngineScan,  &EngineLastError,   &EngineLock,
                                                  &EngineUnlock,   &EngineClear, &EngineStopTracking};
const ZemIndexBuildCalls& BuildCalls() { return g_buildCalls ? *g_buildCalls : kEngineBuildCalls; }

// Switches: 文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性, 别名.
void AddFields(const bool fields[7]) {
  static const char* const kFields[7] = {"文件评分", "文件大小", "修改时间", "创建时间", "访问时间", "文件属性", "别名"};
  for (int i = 0; i < 7; ++i)
    if (fields[i]) BuildCalls().addField(kFields[i]);
}

// Starts the scan of the selection (empty: every drive); a scan the engine
// refuses (not elevated, busy, exiting) says so in the status instead.
void StartScan(ZemSearchWindow* cur, const std::wstring& selection, const wchar_t* statusKey) {
  const std::string sel = ZemWideToUtf8(selection);
  if (BuildCalls().scan(sel.empty() ? nullptr : sel.c_str())) {
    if (cur) ZemSetStatusKey(cur, statusKey);
    return;
  }
  const int code = BuildCalls().lastError();
  ZemDebugLog("index-scan refused code=%d", code);
  if (cur) ZemSetStatusKey(cur, L"状态栏.建立索引被拒绝", std::to_wstring(code));
}
}  // namespace

void ZemSetIndexBuildCallsForTests(const ZemIndexBuildCalls* calls) { g_buildCalls = calls; }

std::wstring ZemIndexPath() { return ZemExeDir() + L"\\zem_db.dat"; }

void ZemResetSaveOnceForTests() { g_saved = false; }

void ZemNoteFullBuild(bool fileStays) {
  g_fullBuild = true;
  g_fileStays = fileStays;
}

bool ZemSaveIndexFile(const std::wstring& path, const ZemIndexSaveOps& ops, bool showError) {
  // The engine reports a load as scanning too; the file it reads is kept.
  if (ops.loading && ops.loading()) {
    ZemDebugLog("index-save skipped: loading");
    return false;
  }
  if (ops.scanning && ops.scanning()) {
    const bool aside = ops.walkingAside && ops.walkingAside();
    if (ops.stop) ops.stop(true);
    if (!aside) {
      // An index still being built is never saved. A rescan of some drives
      // in place after a load leaves the loaded file: its drives keep their old rows.
      const bool full = ops.fullBuild && ops.fullBuild();
      const bool stays = full && ops.fileStays && ops.fileStays();
      if (full && !stays) DeleteFileW(path.c_str());
      // A first start has no file to keep.
      const bool fileThere = stays && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
      ZemDebugLog("index-save skipped: %s", fileThere ? "building, the file that did not load stays"
                                            : stays   ? "building, no file yet"
                                            : full    ? "scanning"
                                                      : "rescanning");
      return false;
    }
    // A walk aside that stops leaves the live rows as they were (one that
    // already ended has merged): once it has ended they are saved.
    unsigned waited = 0;
    while (ops.scanning() && waited < kZemIndexSaveStopWaitMs) {
      if (ops.pause) ops.pause(50);
      waited += 50;
    }
    if (ops.scanning()) {
      ZemDebugLog("index-save skipped: the walk aside did not stop");
      return false;
    }
    ZemDebugLog("index-save after the walk aside stopped (%u ms)", waited);
  }
  if (ops.stop) ops.stop(false);
  // Until a load or a build has completed the table holds no index of the
  // drives (a load that failed left it empty): the file stays as it is.
  if (ops.completed && !ops.completed()) {
    ZemDebugLog("index-save skipped: no index loaded or built");
    return false;
  }
  const std::wstring temp = path + L".tmp";
  const std::string tempUtf8 = ZemWideToUtf8(temp);
  bool saved = false;
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (ops.save && ops.save(tempUtf8)) {
      saved = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
      break;
    }
    if (ops.pause) ops.pause(100);
  }
  ZemDebugLog("index-save %s", saved ? "ok" : "failed");
  if (saved) return true;
  DeleteFileW(temp.c_str());
  if (showError) {
    ZemSearchWindow* w = ZemSearchWindow::Cur();
    ZemMessageBox(w ? w->hwnd : nullptr, ZemTr(L"状态栏.数据库保存失败"), ZemTr(L"通用词.警告"),
                  MB_OK | MB_ICONWARNING);
  }
  return false;
}

void ZemSaveDatabase(bool showError) {
  if (!ZemEngine() || g_saved) return;
  g_saved = true;
  ZemIndexSaveOps ops;
  ops.loading = [] { return zem_db_GetEngineState(ZemEngine()) == 1; };
  ops.scanning = [] { return ZemEngineIsScanning(); };
  ops.fullBuild = [] { return g_fullBuild; };
  ops.fileStays = [] { return g_fileStays; };
  ops.walkingAside = [] { return ZemEngineIsWalkingAside(); };
  ops.completed = [] { return ZemIndexReady().load(); };
  ops.stop = [](bool scanRunning) {
    if (scanRunning) zem_db_StopScan(ZemEngine());
    zem_sync_AllStop(ZemEngine());
  };
  ops.save = [](const std::string& temp) { return zem_db_Save(ZemEngine(), temp.c_str()) != 0; };
  ops.pause = [](unsigned ms) { Sleep(ms); };
  ZemSaveIndexFile(ZemIndexPath(), ops, showError);
}

void ZemBuildIndex(ZemSearchWindow* cur, const wchar_t* statusKey, const bool fields[7],
                   const std::wstring& selection) {
  if (!ZemEngine()) return;
  ZemSetActivityMarker(L"post-create:add-fields");
  AddFields(fields);
  ZemLoadUserData();
  ZemSetActivityMarker(L"post-create:scan-start");
  ZemNoteFullBuild(true);
  StartScan(cur, selection, statusKey);
}

bool ZemRebuildDatabase(const bool switches[7], const std::wstring& selection) {
  zem_engine* engine = ZemEngine();
  if (!engine) return false;
  ZemSearchWindow* cur = ZemSearchWindow::Cur();
  if (ZemEngineIsScanning()) {
    if (cur) {
      cur->statusText = ZemTr(L"状态栏.扫描中禁止重建");
      cur->Invalidate();
    }
    return false;
  }
  // The scan is asked for first, with the write level held: a refusal leaves
  // the file, the table, the results and the change tracking as they were,
  // and an accepted scan's thread waits for the level until the old index
  // has gone.
  const ZemIndexBuildCalls& calls = BuildCalls();
  const std::string sel = ZemWideToUtf8(selection);
  const bool locked = calls.lock() != 0;
  if (!locked || !calls.scan(sel.empty() ? nullptr : sel.c_str())) {
    const int code = calls.lastError();
    if (locked) calls.unlock();
    ZemDebugLog("index-scan refused code=%d", code);
    if (cur) {
      ZemSetStatusKey(cur, L"状态栏.建立索引被拒绝", std::to_wstring(code));
      cur->Invalidate();
    }
    return false;
  }
  // Stopped under the level: the tracker's threads wait for it in bounded
  // steps and give up when asked to stop.
  calls.stopTracking();
  ZemNoteFullBuild();
  DeleteFileW(ZemIndexPath().c_str());
  ZemIndexReady().store(false);
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) {
    if (!w->result) return;
    ZemReleaseResult(w);
    w->rowCount = 0;
    w->lastCount = -1;
    w->shared->searchId.exchange(-1);
    // The rebuild destroys the results: no search runs afterwards.
    w->shared->searching.store(false);
    w->listAnchorRow = -1;
    w->listFocusedRow = -1;
    w->searchStatusShown = false;
    if (w->hwnd) KillTimer(w->hwnd, 5);
    w->Invalidate();
  });
  ZemClearRowCaches();
  calls.clear();
  AddFields(switches);
  ZemLoadUserData();
  calls.unlock();
  if (cur) {
    ZemSetStatusKey(cur, L"状态栏.正在重建");
    cur->Invalidate();
  }
  return true;
}

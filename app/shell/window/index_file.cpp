#include "app/shell/window/index_file.h"

#include "app/interim/neighbours.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/localisation.h"
#include "app/shell/message_box.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/debug_switches.h"
#include "app/shell/win32.h"
#include "zemlok.h"

namespace {
bool g_saved = false;
}

std::wstring ZemIndexPath() { return ZemExeDir() + L"\\zem_db.dat"; }

void ZemResetSaveOnceForTests() { g_saved = false; }

void ZemSaveDatabase(bool showError) {
  zem_engine* engine = ZemEngine();
  if (!engine || g_saved) return;
  g_saved = true;
  std::wstring path = ZemIndexPath();
  if (zem_IsScanning(engine)) {
    // An index still being built is never saved.
    zem_db_StopScan(engine);
    zem_sync_AllStop(engine);
    DeleteFileW(path.c_str());
    ZemDebugLog("index-save skipped: scanning");
    return;
  }
  zem_sync_AllStop(engine);
  std::wstring temp = path + L".tmp";
  std::string tempUtf8 = ZemWideToUtf8(temp);
  bool saved = false;
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (zem_db_Save(engine, tempUtf8.c_str())) {
      saved = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
      break;
    }
    Sleep(100);
  }
  ZemDebugLog("index-save %s", saved ? "ok" : "failed");
  if (saved) return;
  DeleteFileW(temp.c_str());
  if (showError) {
    ZemSearchWindow* w = ZemSearchWindow::Cur();
    ZemMessageBox(w ? w->hwnd : nullptr, ZemTr(L"状态栏.数据库保存失败"), ZemTr(L"通用词.警告"),
                  MB_OK | MB_ICONWARNING);
  }
}

void ZemRebuildDatabase(const bool switches[7], const std::wstring& selection) {
  zem_engine* engine = ZemEngine();
  if (!engine) return;
  ZemSearchWindow* cur = ZemSearchWindow::Cur();
  if (zem_IsScanning(engine)) {
    if (cur) {
      cur->statusText = ZemTr(L"状态栏.扫描中禁止重建");
      cur->Invalidate();
    }
    return;
  }
  zem_sync_AllStop(engine);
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
  zem_db_Clear(engine);
  static const char* const kFields[7] = {"文件评分", "文件大小", "修改时间", "创建时间", "访问时间", "文件属性", "别名"};
  for (int i = 0; i < 7; ++i)
    if (switches[i]) zem_db_AddField(engine, kFields[i], nullptr);
  ZemLoadUserData();
  if (cur) cur->statusText = ZemTr(L"状态栏.正在重建");
  std::string sel = ZemWideToUtf8(selection);
  zem_db_ScanPath(engine, sel.empty() ? nullptr : sel.c_str(), 1);
  if (cur) cur->Invalidate();
}

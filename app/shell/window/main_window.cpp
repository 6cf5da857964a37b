#include "app/shell/window/main_window.h"

#include "app/shell/window/backdrop.h"

#include "app/base/win32.h"
#include <windowsx.h>


#include <algorithm>
#include <initializer_list>
#include <memory>
#include <vector>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/pluginhost/pluginhost.h"
#include "app/preview/paint/pane_paint.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/settings/settings.h"
#include "app/shell/commands/commands.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/notices.h"
#include "app/views/frame/frame.h"
#include "app/views/paint/list_paint.h"
#include "app/views/views.h"
#include "app/core/bridge/bridge.h"
#include "app/core/bridge/job_queue.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/message_box.h"
#include "app/core/model/search_window.h"
#include "app/core/model/window_config_host.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/activity.h"
#include "app/base/debug_switches.h"
#include "app/core/index_file.h"
#include "app/shell/window/input_routing.h"
#include "app/windowing/placement.h"
#include "app/shell/window/snapshot.h"
#include "app/core/tray_hotkeys.h"
#include "app/shell/window/tray_menu.h"
#include "app/ui/render/call_timing.h"
#include "app/ui/render/device_resources.h"
#include "zemlok.h"

namespace {

// The window's timers. Those it does not run itself have their owners in the
// program's window hooks: 4 the caret, 8 the hover trail, 13 the history
// commit, 6 the notices, 9 the capsule source menu, 12 the media, 14 and 15
// the guide, 19 the chart or the preview's hover.
enum Timer : UINT {
  kTimerEngineState = 1,
  kTimerBusy = 3,
  kTimerCaret = 4,
  kTimerSearchStatus = 5,
  kTimerNotices = 6,
  kTimerRefresh = 7,
  kTimerHoverTrail = 8,
  kTimerScrollRepeat = 11,
  kTimerMedia = 12,
  kTimerHistory = 13,
  kTimerGuideStart = 15,
  kTimerEngineJobs = 17,
  kTimerPreviewHover = 19,
};

std::atomic<bool> g_engineBusy{false};
std::wstring g_scanLabel;
int32_t g_scanProcessed = 0, g_scanTotal = 0;
std::wstring g_indexStatus;

// The count of the index: the engine's unless a test serves it; -1 when the
// engine refused it (a 0 read while it was loading, saving or scanning, a
// walk aside included). A 0 from an idle engine is an index without files.
int (*g_fileCountForTests)() = nullptr;
bool EngineRefusesReads(zem_engine* e) {
  const int state = zem_db_GetEngineState(e);
  return zem_IsScanning(e) != 0 || state == 1 || state == 2 || state == 3;
}
int IndexFileCount() {
  if (g_fileCountForTests) return g_fileCountForTests();
  zem_engine* e = ZemEngine();
  if (!e) return 0;
  const bool busyBefore = EngineRefusesReads(e);
  const int files = zem_db_GetFileCount(e);
  if (files == 0 && (busyBefore || EngineRefusesReads(e))) return -1;
  return files;
}

// A loaded index whose count the engine did not answer yet (it answers 0
// while a rescan is prepared or runs in place): the window and the status
// it kept, which the count replaces once answered unless another came since.
struct ReadyWait {
  HWND hwnd = nullptr;
  std::wstring key, args[2];
};
ReadyWait g_readyWait;

// ---- Creation and destruction ----

std::vector<ZemWindowHooks>& WindowHooks();

void OnCreate(HWND hwnd, ZemSearchWindow* w) {
  ZemSetActivityMarker(L"wm-create:init");
  // A further window's profile first: the zoom, view and skin below are its own.
  if (!w->isMain) w->LoadProfile();
  int dpi = ZemGetDpi(hwnd);
  w->dpiScale = static_cast<float>(dpi) / 96.0f;
  w->shared->dpiScale.store(w->dpiScale);
  w->shared->zoomTenths.store(w->zoomTenths);
  w->shared->view.store(w->view);
  int height = static_cast<int>(static_cast<float>(w->zoomTenths) / 10.0f * 12.0f + 0.5f);
  w->font = CreateFontW(-MulDiv(height, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  ZemSetActivityMarker(L"wm-create:layout");
  ZemLayoutWindow();
  if (!w->isMain) {
    ZemSetStatusKey(w, L"状态栏.就绪");
  } else {
    ZemSetActivityMarker(L"wm-create:engine");
    zem_engine* engine = ZemDebugSwitch("ZEM_DEBUG_NO_ENGINE") ? nullptr : zem_Create();
    if (!engine) {
      ZemMessageBox(hwnd, ZemTr(L"错误.创建引擎失败"), ZemTr(L"通用词.错误"), MB_OK | MB_ICONERROR);
      PostQuitMessage(0);
      return;
    }
    ZemDebugLog("step engine-created");
    ZemSetEngine(engine);
    ZemSetConfigEngineFor(engine);
    zem_SetDefaultEngine(engine);
    zem_db_SetParentSizeSync(engine, 1);
    ZemApplyReadLimitRules();
    ZemApplyPerfSwitches();
    // ZEM_DEBUG_SCAN_TIMING with the debug log: the walk's step times are logged at its end.
    if (ZemDebugLogEnabled() && ZemDebugSwitch("ZEM_DEBUG_SCAN_TIMING")) zem_db_SetScanPerformanceSwitch(engine, 1);
    ZemRegisterEngineCallbacks(engine);
    ZemRefreshFilterNames();
  }
  ZemSetActivityMarker(L"wm-create:device");
  ZemEnsureResultCur();
  ZemApplyStartupSearch(w);
  w->lastCount = w->result ? (zem_result_IsSQLAggregate(w->result) ? zem_result_GetSQLGroupCount(w->result)
                                                                   : zem_result_GetCount(w->result))
                           : -1;
  SetTimer(hwnd, kTimerRefresh, 100, nullptr);
  ZemSetActivityMarker(L"wm-create:timer");
  SetTimer(hwnd, kTimerEngineState, 500, nullptr);
  if (w->isMain) {
    ZemSetActivityMarker(L"wm-create:hotkey");
    if (!ZemRegisterHotKeys()) PostMessageW(hwnd, kZemWmHotkeyFailed, 0, 0);
    ZemSetActivityMarker(L"wm-create:tray");
    ZemTrayIconUpdate(hwnd);
    SetTimer(hwnd, kTimerGuideStart, 800, nullptr);
  }
  if (w->topmost) SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(ZemAppIconLarge()));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(ZemAppIconSmall()));
  ZemApplyTaskbarIcon(w);
  ChangeWindowMessageFilterEx(hwnd, kZemWmActivate, MSGFLT_ALLOW, nullptr);
  ChangeWindowMessageFilterEx(hwnd, WM_COPYDATA, MSGFLT_ALLOW, nullptr);
  AddClipboardFormatListener(hwnd);
  ZemSetActivityMarker(L"wm-create:focus");
  w->searchBoxFocused = true;
  ZemSearchBoxCaretAttach();
  ZemSetActivityMarker(L"wm-create:dwm");
  using DwmSetFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
  if (HMODULE dwm = LoadLibraryW(L"dwmapi.dll")) {
    if (auto set = reinterpret_cast<DwmSetFn>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")))) {
      BOOL dark = TRUE;
      int corners = 2;
      set(hwnd, 20, &dark, sizeof dark);
      set(hwnd, 33, &corners, sizeof corners);
    }
  }
  for (const ZemWindowHooks& h : WindowHooks())
    if (h.created) h.created(hwnd);
}

std::vector<ZemWindowHooks>& WindowHooks() {
  static auto* h = new std::vector<ZemWindowHooks>;
  return *h;
}

void OnDestroy(HWND hwnd, ZemSearchWindow* w) {
  ZemSearchWindow* prev = ZemSearchWindow::Cur();
  ZemSearchWindow::SetCur(w);
  ZemForgetWindowMessages(w);
  ZemForgetInputState(hwnd);
  for (const ZemWindowHooks& h : WindowHooks())
    if (h.destroyed) h.destroyed(hwnd);
  ZemCaretDetachWindow(hwnd);
  for (UINT id : {1u, 3u, 4u, 5u, 6u, 7u, 8u, 11u, 19u, 12u, 13u}) KillTimer(hwnd, id);
  RemoveClipboardFormatListener(hwnd);
  if (!w->isMain) {
    ZemSaveConfig();
    w->Remove();
    ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) && prev != w ? prev : nullptr);
    return;
  }
  ZemSetActivityMarker(L"shutdown:windows");
  for (int i = ZemSearchWindow::Count() - 1; i >= 0; --i) {
    ZemSearchWindow* other = ZemSearchWindow::At(i);
    if (other && other != w && other->hwnd) DestroyWindow(other->hwnd);
  }
  ZemSearchWindow::BindHwnd(hwnd);
  ZemSetActivityMarker(L"shutdown:hotkeys");
  ZemUnregisterHotKeys();
  ZemSetActivityMarker(L"shutdown:tray");
  ZemTrayIconRemove();
  ZemSetActivityMarker(L"shutdown:hook");
  ZemDoubleCtrlHookStop();
  ZemSetActivityMarker(L"shutdown:config");
  ZemSaveConfig();
  ZemSetActivityMarker(L"plugin-shutdown");
  ZemPluginsShutdown();
  ZemSetActivityMarker(L"shutdown:index");
  KillTimer(hwnd, kTimerEngineJobs);
  ZemFlushEngineJobsAtExit();
  ZemSaveDatabase(true);
  ZemSetActivityMarker(L"shutdown:result");
  ZemReleaseResult(w);
  ZemSetActivityMarker(L"shutdown:resources");
  if (w->font) {
    DeleteObject(w->font);
    w->font = nullptr;
  }
  ZemSetActivityMarker(L"shutdown:engine");
  if (zem_engine* engine = ZemEngine()) {
    ZemSetEngine(nullptr);
    ZemSetConfigEngineFor(nullptr);
    zem_Destroy(engine);
  }
  w->hwnd = nullptr;
  w->shared->hwnd.store(nullptr);
  PostQuitMessage(0);
}

// ---- Painting ----

// Milliseconds each part of the last frame took (kept only with the debug log on).
struct FrameTimes {
  double top = 0, sidebar = 0, list = 0, preview = 0, status = 0, suggest = 0, over = 0;
};
FrameTimes g_frameTimes;

double Now() {
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

// Runs one painter, adding its time to the slot when the log is on.
template <typename F>
void Timed(bool timing, double* slot, F paint) {
  const double start = timing ? Now() : 0;
  paint();
  if (timing) *slot += Now() - start;
}

ZemFrameSurfaceHooks g_surface;

// One frame on the window's surface around every painter: success resets the
// failure count; a lost device (or a second failure) releases the window's
// drawing resources and asks for a full repaint, which makes them again. With
// a DC, the frame's pixels are copied into it (WM_PRINTCLIENT, snapshots).
// With an area (the update region's box) and a surface that holds the last
// frame, only that area is painted and presented. Without a surface nothing
// is drawn and the next paint tries again.
int32_t PaintFrame(HWND hwnd, ZemSearchWindow* w, HDC copyTo, const RECT* area = nullptr) {
  const double started = ZemDebugLogEnabled() ? Now() : 0;
  if (ZemDrawCallTimingInstalled()) ZemDrawCallTimingTake();
  RECT client{};
  GetClientRect(hwnd, &client);
  RECT part{};
  if (area && (copyTo || !IntersectRect(&part, area, &client) || EqualRect(&part, &client))) area = nullptr;
  int32_t code = -1;
  if (g_surface.presents && g_surface.presents()) {
    if (g_surface.begin && !g_surface.begin(hwnd)) return -1;
    if (area && !(g_surface.presentOnly && g_surface.presentOnly(hwnd, part))) area = nullptr;
    ZemPaintAreas(hwnd, area ? &part : nullptr);
    code = g_surface.end ? g_surface.end(hwnd) : 0;
    if (code == 0 && copyTo && g_surface.copy) g_surface.copy(hwnd, copyTo);
  } else {
    // No surface hooks (tests of the window procedure): the painters run, nothing presents.
    ZemPaintAreas(hwnd, area ? &part : nullptr);
    code = 0;
  }
  if (code != 0) ZemBackdropRelease();
  if (ZemFrameEndNeedsRecreate(w, code)) {
    if (g_surface.recreate) g_surface.recreate(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  if (ZemDebugLogEnabled()) {
    const FrameTimes& t = g_frameTimes;
    const RECT& a = area ? part : client;
    ZemDebugLog("frame-time %.2f ms top %.2f sidebar %.2f list %.2f preview %.2f status %.2f suggest %.2f over %.2f"
                " area %ld %ld %ld %ld",
                Now() - started, t.top, t.sidebar, t.list, t.preview, t.status, t.suggest, t.over, a.left, a.top,
                a.right, a.bottom);
    if (ZemDrawCallTimingInstalled()) ZemDebugLog("frame-calls %s", ZemDrawCallTimingTake().c_str());
  }
  return code;
}

void OnPaint(HWND hwnd, ZemSearchWindow* w) {
  PAINTSTRUCT ps;
  BeginPaint(hwnd, &ps);
  ZemSetActivityMarker(L"paint:device");
  ZemSyncWindowDpi(hwnd);
  ZemSetActivityMarker(L"paint:layout");
  ZemLayoutWindow();
  ZemSetActivityMarker(L"paint:draw");
  ZemBackdropDecide(hwnd);
  const int32_t code = PaintFrame(hwnd, w, nullptr, &ps.rcPaint);
  ZemDebugLog("frame %s", code == 0 ? "ok" : "failed");
  EndPaint(hwnd, &ps);
  ZemSnapshotMaybe(hwnd);
}

// ---- Bridge and program messages ----

void OnScanProgress(ZemSearchWindow* w, const ZemScanProgressMsg& m) {
  g_scanLabel.assign(1, static_cast<wchar_t>(m.driveLetter));
  g_scanProcessed = m.processed;
  g_scanTotal = m.total;
  int64_t percent = m.total <= 0 ? 0 : static_cast<int64_t>(m.processed) * 100 / m.total;
  if (percent > 100) percent = 100;
  if (percent < 0) percent = 0;
  ZemSetStatusKey(w, L"状态栏.正在扫描", g_scanLabel, ZemFormatThousands(percent));
  g_indexStatus = w->statusText;
}

void OnScanDone(ZemSearchWindow* w, const ZemScanDoneMsg& m) {
  ZemIndexReady().store(true);
  ZemEnsureResultAll();
  // The engine refuses match options while it scans: a window's options
  // changed meanwhile reach it now.
  ZemSearchWindow::ForEach([](ZemSearchWindow* each) { ZemApplySearchSettings(each); });
  ZemSetStatusKey(w, L"状态栏.索引完成", ZemFormatLargeCount(m.fileCount), ZemFormatThousands(m.elapsedMs) + L" ms");
  g_indexStatus = w->statusText;
  if (zem_engine* e = ZemEngine(); e && ZemDebugLogEnabled() && zem_db_IsScanPerformanceSwitch(e) == 1) {
    // A line of the log for each step of the tree (a whole tree is longer than a log line).
    const std::string text = zem_db_GetScanPerformanceText(e);
    for (size_t at = 0; at < text.size();) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) ZemDebugLog("scan-performance %s", line.c_str());
      at = end + 1;
    }
  }
  ZemDebugLog("index-ready scan files=%d ms=%d", m.fileCount, m.elapsedMs);
  ZemRefreshFilterNames();
  ZemRequeryAll();
}

void ShowReadyCount(ZemSearchWindow* w, int files) {
  ZemSetStatusKey(w, L"状态栏.就绪索引", ZemFormatLargeCount(files));
  // After a scan the engine reports the loaded index too: the scan's text stays.
  if (g_indexStatus.empty()) g_indexStatus = w->statusText;
}

void OnDbLoaded(HWND hwnd, ZemSearchWindow* w, int32_t rowSlots) {
  ZemIndexReady().store(true);
  ZemEnsureResultAll();
  ZemLoadUserData();
  const int files = IndexFileCount();
  g_readyWait = ReadyWait();
  if (files < 0) {
    // No count: the engine is busy. The status stays until the engine-state
    // timer reads the count.
    g_readyWait = ReadyWait{hwnd, w->statusKey, {w->statusArgs[0], w->statusArgs[1]}};
    ZemDebugLog("index-count busy slots=%d", rowSlots);
  } else {
    ShowReadyCount(w, files);
    ZemDebugLog("index-ready loaded files=%d", files);
  }
  ZemRefreshFilterNames();
  ZemRequeryAll();
}

// The engine-state tick of a window waiting for the loaded index's count.
void RetryReadyCount(HWND hwnd, ZemSearchWindow* w) {
  if (g_readyWait.hwnd != hwnd) return;
  const int files = IndexFileCount();
  if (files < 0) return;
  // The status kept at the load, unless another replaced it (the rescan's
  // progress or end, a search's count).
  const bool kept = w->statusKey == g_readyWait.key && w->statusArgs[0] == g_readyWait.args[0] &&
                    w->statusArgs[1] == g_readyWait.args[1] && w->statusText == w->statusMade;
  g_readyWait = ReadyWait();
  if (kept) {
    ShowReadyCount(w, files);
    w->InvalidateStatusBar();
  }
  ZemDebugLog("index-ready loaded files=%d", files);
}

// The saved index did not load (refused, damaged, another machine's, a
// journal that cannot be resumed): the engine's table is empty and the index
// is built again as the user last chose to rebuild it; the file stays until
// that build has completed.
void OnDbLoadFailed(ZemSearchWindow* w, int code) {
  ZemDebugLog("index-load failed code=%d", code);
  bool fields[7];
  std::wstring selection;
  ZemRememberedRebuild(fields, &selection);
  ZemBuildIndex(w, L"状态栏.加载失败正在建立索引", fields, selection);
  ZemDebugLog("status %s", ZemWideToUtf8(w->statusText).c_str());
  w->Invalidate();
}

void OnTray(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  if (wParam != 2) return;
  if (lParam == WM_LBUTTONUP) ZemForceForeground(hwnd);
  else if (lParam == WM_RBUTTONUP) ZemShowTrayMenu(hwnd);
}

bool OnBridgeMessage(HWND hwnd, ZemSearchWindow* w, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kZemWmScanProgress: {
      std::unique_ptr<ZemScanProgressMsg> m(reinterpret_cast<ZemScanProgressMsg*>(wParam));
      if (m) OnScanProgress(w, *m);
      break;
    }
    case kZemWmScanDone: {
      std::unique_ptr<ZemScanDoneMsg> m(reinterpret_cast<ZemScanDoneMsg*>(wParam));
      if (m) OnScanDone(w, *m);
      break;
    }
    case kZemWmSearchDone:
      ZemEngineMsgDone();
      ZemHandleSearchDone(w, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam));
      ZemDebugLog("msg search-done count=%d id=%d", static_cast<int>(wParam), static_cast<int>(lParam));
      return true;
    case kZemWmScanDrive: {
      std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(wParam));
      if (text) g_scanLabel = text.get();
      ZemDebugLog("scan-drive %s", ZemWideToUtf8(g_scanLabel).c_str());
      break;
    }
    case kZemWmResultRepaint:
      ZemListIconArrived(static_cast<int32_t>(static_cast<uint32_t>(wParam)), static_cast<int32_t>(lParam));
      ZemEngineMsgDone();
      return true;
    case kZemWmDbLoaded:
      OnDbLoaded(hwnd, w, static_cast<int32_t>(wParam));
      break;
    case kZemWmDbLoadFailed:
      OnDbLoadFailed(w, static_cast<int>(static_cast<int32_t>(wParam)));
      break;
    case kZemWmSearchFailed: {
      std::unique_ptr<std::string> text(ZemPendingTextRemove(reinterpret_cast<std::string*>(wParam)));
      if (text) ZemHandleSearchFailed(w, *text, static_cast<int32_t>(lParam));
      break;
    }
    case kZemWmSearchProgress:
      ZemEngineMsgDone();
      if (w->shared->progressId.load() == w->shared->searchId.load()) {
        w->statusText = ZemStatusSearchText(w);
        ZemClearRowCache(w);
        w->rowCount = w->shared->progressFound.load();
        ZemListClampScroll();
        w->InvalidateList();
        w->InvalidateStatusBar();
        if (!w->showStatusBar && w->searchStatusShown) ZemSearchBoxInvalidate();
      }
      return true;
    default:
      return false;
  }
  ZemDebugLog("msg 0x%X", message);
  ZemEngineMsgDone();
  InvalidateRect(hwnd, nullptr, FALSE);
  return true;
}

// True when an owner took the timer.
bool OnTimer(HWND hwnd, ZemSearchWindow* w, UINT_PTR id) {
  switch (id) {
    case kTimerEngineState: {
      zem_engine* e = ZemEngine();
      if (!e) return true;
      bool busy = zem_db_GetEngineState(e) != 0;
      g_engineBusy.store(busy);
      if (busy) SetTimer(hwnd, kTimerBusy, 30, nullptr);
      else KillTimer(hwnd, kTimerBusy);
      RetryReadyCount(hwnd, w);
      break;
    }
    case kTimerBusy:
      // A progress tick: the status strip, and the empty list's scan progress while the walk has no rows.
      if (ZemEngineIsScanning() && !ZemEngineIsLoading() && w->rowCount == 0) w->InvalidateList();
      w->InvalidateStatusBar();
      break;
    case kTimerSearchStatus:
      KillTimer(hwnd, kTimerSearchStatus);
      if (w->shared->searching.load()) {
        w->statusText = ZemStatusSearchText(w);
        w->searchStatusShown = true;
        w->InvalidateStatusBar();
        if (!w->showStatusBar) ZemSearchBoxInvalidate();
      }
      break;
    case kTimerRefresh:
      ZemRefreshTick();
      break;
    case kTimerGuideStart:
      // Once: the guide's hook decides whether it starts.
      KillTimer(hwnd, kTimerGuideStart);
      for (const ZemWindowHooks& h : WindowHooks())
        if (h.timer && h.timer(hwnd, id)) return true;
      return false;
    case kTimerEngineJobs:
      ZemRunQueuedEngineJobs();
      break;
    case kTimerScrollRepeat: {
      const ZemInputRoutes& routes = ZemInputRoutesInstalled();
      if (!routes.scrollBarRepeat || !routes.scrollBarRepeat()) KillTimer(hwnd, kTimerScrollRepeat);
      break;
    }
    default:
      for (const ZemWindowHooks& h : WindowHooks())
        if (h.timer && h.timer(hwnd, id)) return true;
      return false;
  }
  return true;
}

LRESULT OnCopyData(HWND hwnd, ZemSearchWindow*, WPARAM wParam, LPARAM lParam) {
  std::wstring link;
  if (!ZemLinkFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam), &link))
    return DefWindowProcW(hwnd, WM_COPYDATA, wParam, lParam);
  ZemDebugLog("copydata %s", ZemWideToUtf8(link).c_str());
  std::wstring message = ZemUrlExecute(link);
  if (!message.empty()) ZemShowNotice(hwnd, message, 2, ZemScale(1));
  return 1;
}

LRESULT OnNcHitTest(HWND hwnd, ZemSearchWindow* w, LPARAM lParam) {
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ScreenToClient(hwnd, &pt);
  RECT rc;
  GetClientRect(hwnd, &rc);
  bool overControl = false;
  if (pt.y < ZemScale(40)) {
    ZemMouseMoveHover(pt.x, pt.y);
    overControl = ZemWindowHitTest(pt.x, pt.y) != 0 || ZemTopBarHoverActive();
  }
  return ZemFrameHitTest(w, pt.x, pt.y, rc.right, rc.bottom, IsZoomed(hwnd) != 0, overControl);
}

}  // namespace

const std::wstring& ZemIndexStatusText() { return g_indexStatus; }

void ZemSetFileCountForTests(int (*count)()) {
  g_fileCountForTests = count;
  g_readyWait = ReadyWait();
}

bool ZemLinkFromCopyData(const COPYDATASTRUCT* cds, std::wstring* link) {
  if (!cds || cds->dwData != kZemCopyDataTag || cds->cbData < 1 || cds->cbData > kZemMaxHandOffBytes ||
      !cds->lpData)
    return false;
  std::string bytes(static_cast<const char*>(cds->lpData), cds->cbData);
  while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  // An embedded NUL ends the link.
  *link = ZemUtf8ToWide(bytes.c_str());
  return true;
}

void ZemApplyStartupSearch(ZemSearchWindow* w) {
  const ZemWindowProfile* profile = ZemProfileAt(w->profileIndex);
  if (w->result && profile && !profile->sortField.empty())
    ZemSetSortField(w->result, ZemWideToUtf8(profile->sortField).c_str(), profile->sortAscending);
  if (w->createFillMode == 1 && !w->createKeyword.empty()) ZemSetSearchText(w->createKeyword);
  if (w->createFillMode == 2) {
    // The profile's last search; a further window without one takes the main window's box.
    std::wstring text = profile ? profile->lastSearchText : std::wstring();
    const ZemSearchWindow* main = ZemSearchWindow::Main();
    if (text.empty() && !w->isMain && main && main != w) text = main->boxText;
    if (!text.empty()) ZemSetSearchText(text);
  }
  ZemStartSearch(false);
}

void ZemHandleSearchDone(ZemSearchWindow* w, int32_t count, int32_t fingerprint) {
  if (fingerprint != w->shared->searchId.load()) return;
  if (w->hwnd) KillTimer(w->hwnd, kTimerSearchStatus);
  ZemPluginWindowEvent(1, w->hwnd, w->result);
  ZemAggregateRefresh();
  ZemStatusCountText(count);
  w->lastCount = count;
  w->rowCount = count;
  w->shared->searching.store(false);
  w->searchStatusShown = false;
  ZemClearRowCache(w);
  ZemClearRowCaches();
  ZemListClampScroll();
  ZemStatsColumnRefresh();
  if (w->defaultSelect == 1 || w->selectFirstPending) {
    w->selectFirstPending = false;
    if (count > 0) {
      ZemListSelectOnly(0);
      ZemListScrollToRow(0);
    }
  }
  w->selectFirstPending = false;
  w->Invalidate();
}

void ZemHandleSearchFailed(ZemSearchWindow* w, const std::string& text, int32_t fingerprint) {
  if (fingerprint != w->shared->searchId.load()) return;
  if (w->hwnd) KillTimer(w->hwnd, kTimerSearchStatus);
  std::string error;
  picojson::value v = ZemParseJson(text, &error);
  std::wstring message = ZemUtf8ToWide(text);
  if (error.empty() && v.is<picojson::object>()) {
    const auto& o = v.get<picojson::object>();
    auto it = o.find("错误信息");
    if (it != o.end() && it->second.is<std::string>()) message = ZemUtf8ToWide(it->second.get<std::string>());
  }
  const wchar_t* key = L"错误.搜索失败前缀";
  switch (w->searchMode) {
    case 3: case 4: key = L"错误.Lua前缀"; break;
    case 2: key = L"错误.SQL前缀"; break;
    case 1: key = L"错误.正则前缀"; break;
    default: break;
  }
  w->errorText = ZemFormat(ZemTr(key), message);
  w->shared->searching.store(false);
  w->searchStatusShown = false;
  ZemClearRowCache(w);
  ZemClearRowCaches();
  ZemStatsColumnRefresh();
  w->selectFirstPending = false;
  w->Invalidate();
}


namespace {

// Whether a painter's part of the window meets the frame's area (each
// painter keeps to its part); every part meets a whole frame.
bool Meets(const RECT* area, std::initializer_list<ZemRectF> parts) {
  if (!area) return true;
  for (const ZemRectF& r : parts) {
    if (!(r.right > r.left) || !(r.bottom > r.top)) continue;
    if (r.left < area->right && r.right > area->left && r.top < area->bottom && r.bottom > area->top) return true;
  }
  return false;
}

}  // namespace

void ZemPaintAreas(HWND hwnd, const RECT* area) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  if (area) rc = *area;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  ZemRenderTarget* target = ZemCurrentDrawWindow(&dw) && ZemActiveOps ? dw.resources->drawingSurface : nullptr;
  const ZemRect clip{static_cast<float>(rc.left), static_cast<float>(rc.top), static_cast<float>(rc.right),
                     static_cast<float>(rc.bottom)};
  const bool timing = ZemDebugLogEnabled();
  g_frameTimes = FrameTimes{};
  FrameTimes& t = g_frameTimes;
  if (!w) area = nullptr;
  const ZemWindowLayout* l = w ? &w->layout : nullptr;
  if (target) ZemActiveOps->PushClip(target, &clip, 0);
  float bar = ZemScale(40);
  if (bar > 0) {
    Timed(timing, &t.top, [area, l] {
      // The window's background first, wherever the frame paints.
      ZemTopBarButtonsPaint();
      if (Meets(area, {l ? l->titleBarRect : ZemRectF{}})) ZemTopBarPaint();
    });
  }
  if (Meets(area, {l ? l->sidebarRect : ZemRectF{}, l ? l->sidebarButtonRect : ZemRectF{}}))
    Timed(timing, &t.sidebar, [] { ZemSidebarPaint(); });
  if (Meets(area, {l ? l->listHeaderRect : ZemRectF{}, l ? l->listRect : ZemRectF{},
                   l ? l->listScrollBarRect : ZemRectF{}}))
    Timed(timing, &t.list, [] { ZemListPaint(); });
  if (w && !w->layout.previewRect.Empty()) {
    ZemRectF pane = w->layout.previewRect;
    pane.left = std::min(pane.left, w->layout.listRect.right);
    if (Meets(area, {pane})) Timed(timing, &t.preview, [] { ZemPreviewPaint(); });
  }
  if (Meets(area, {l ? l->statusBarRect : ZemRectF{}})) Timed(timing, &t.status, [] { ZemStatusBarPaint(); });
  Timed(timing, &t.suggest, [] { ZemSuggestPaint(); });
  if (target) ZemActiveOps->PopClip(target);
  // Over everything, under the area's clip too (outside it the last frame already has them).
  if (target && area) ZemActiveOps->PushClip(target, &clip, 0);
  Timed(timing, &t.over, [hwnd] {
    for (const ZemWindowHooks& h : WindowHooks())
      if (h.paintOver) h.paintOver(hwnd);
  });
  if (target && area) ZemActiveOps->PopClip(target);
}

bool ZemPaintWindow(HWND hwnd, HDC dc) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && PaintFrame(hwnd, w, dc) == 0;
}

LRESULT CALLBACK ZemMainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ZemSearchWindow::BindHwnd(hwnd);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return DefWindowProcW(hwnd, message, wParam, lParam);
  unsigned taskbar = ZemTaskbarCreatedMessage();
  if (taskbar && message == taskbar) {
    if (w->isMain) {
      ZemTrayIconForget();
      ZemTrayIconUpdate(hwnd);
    }
    return 0;
  }
  if (message >= kZemWmScanProgress && message <= kZemWmDbLoadFailed && message != kZemWmTray &&
      message != kZemWmInputResult) {
    if (OnBridgeMessage(hwnd, w, message, wParam, lParam)) return 0;
  }
  LRESULT routed = 0;
  if (ZemRouteInput(hwnd, message, wParam, lParam, &routed)) return routed;
  switch (message) {
    case WM_CREATE:
      OnCreate(hwnd, w);
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd, w);
      return 0;
    case WM_CLOSE:
      ZemCloseWindow(hwnd, false);
      return 0;
    case WM_QUERYENDSESSION:
      return 1;
    case WM_ENDSESSION:
      if (wParam && w->isMain) {
        ZemDebugLog("end-session");
        ZemSaveConfig();
        // The process ends without the window's destruction: the plug-ins' exit calls now.
        ZemPluginsShutdown();
        ZemSaveDatabase(false);
      }
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        ZemLayoutWindow();
        ZemListClampScroll();
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_ACTIVATE:
      if (const ZemInputRoutes& routes = ZemInputRoutesInstalled(); routes.activation)
        routes.activation(hwnd, LOWORD(wParam) != WA_INACTIVE);
      if (LOWORD(wParam) == WA_INACTIVE) {
        const ZemInputRoutes& routes = ZemInputRoutesInstalled();
        if (routes.deactivated) routes.deactivated(hwnd);
        if (w->focusLossBehaviour == 1 && !(routes.keepOnFocusLoss && routes.keepOnFocusLoss(hwnd)))
          ZemDismissWindow(hwnd);
      } else if (w->appearPosition != 0 && !IsIconic(hwnd) && !IsZoomed(hwnd)) {
        ZemApplyAppearPosition(w);
      }
      return 0;
    case WM_PAINT:
      OnPaint(hwnd, w);
      return 0;
    case WM_PRINTCLIENT:
      // Wine's PrintWindow sends only WM_PRINT(CLIENT): a frame, then its pixels into the given DC.
      ZemLayoutWindow();
      ZemPaintWindow(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_DPICHANGED: {
      w->dpiScale = static_cast<float>(HIWORD(wParam)) / 96.0f;
      w->shared->dpiScale.store(w->dpiScale);
      ZemRebuildScaledResources();
      if (auto* r = reinterpret_cast<const RECT*>(lParam))
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      ZemListClampScroll();
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_GETMINMAXINFO: {
      DefWindowProcW(hwnd, message, wParam, lParam);
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      int dpi = ZemGetDpi(hwnd);
      mm->ptMinTrackSize.x = static_cast<LONG>(380.0 * dpi / 96 + 0.5);
      mm->ptMinTrackSize.y = static_cast<LONG>(260.0 * dpi / 96 + 0.5);
      MONITORINFO mi{sizeof mi};
      if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        mm->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
        mm->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
        mm->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
        mm->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
      }
      return 0;
    }
    case WM_NCCALCSIZE:
      if (!wParam) return DefWindowProcW(hwnd, message, wParam, lParam);
      if (!IsZoomed(hwnd)) {
        auto* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        RECT& r = p->rgrc[0];
        r.left += 1;
        r.top += 1;
        r.right -= 1;
        r.bottom -= 1;
      }
      return 0;
    case WM_NCHITTEST:
      return OnNcHitTest(hwnd, w, lParam);
    case WM_NCPAINT:
      return 0;
    case WM_NCACTIVATE:
      return DefWindowProcW(hwnd, message, wParam, -1);
    case WM_TIMER:
      OnTimer(hwnd, w, wParam);
      return 0;
    case WM_HOTKEY:
      ZemToggleProfileWindow(static_cast<int>(wParam) - 1, true);
      return 0;
    case WM_SETCURSOR:
      if (ZemRouteSetCursor(hwnd, wParam, lParam)) return 1;
      break;
    case WM_COPYDATA:
      return OnCopyData(hwnd, w, wParam, lParam);
    case kZemWmTray:
      OnTray(hwnd, wParam, lParam);
      return 0;
    case kZemWmMenuCommand:
      ZemCommand(static_cast<int>(wParam));
      return 0;
    case kZemWmHotkeyFailed:
      if (IsWindowVisible(hwnd) && ZemSearchWindow::Main() && ZemSearchWindow::Main()->hotKeyVirtualKey != 0)
        ZemShowNotice(hwnd, ZemTr(L"错误.快捷键注册失败"), 2, ZemScale(1));
      return 0;
    case kZemWmActivate:
      ZemDebugLog("activate");
      ZemForceForeground(hwnd);
      return 0;
    default: {
      for (const ZemWindowHooks& h : WindowHooks())
        if (h.message && h.message(hwnd, message, wParam, lParam)) return 0;
      // Application messages of the other areas (the preview's loader results).
      const ZemInputRoutes& routes = ZemInputRoutesInstalled();
      if (message >= 0x8000 && message <= 0xBFFF && routes.programMessage &&
          routes.programMessage(hwnd, message, wParam, lParam))
        return 0;
      break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT ZemFrameHitTest(const ZemSearchWindow* w, int x, int y, int W, int H, bool maximised, bool overControl) {
  if (!maximised) {
    const int b = static_cast<int>(ZemScale(6));
    if (x < b && y < b) return HTTOPLEFT;
    if (x > W - b && y < b) return HTTOPRIGHT;
    if (x < b && y > H - b) return HTBOTTOMLEFT;
    if (x > W - b && y > H - b) return HTBOTTOMRIGHT;
    if (x < b) return HTLEFT;
    if (x > W - b) return HTRIGHT;
    if (y < b) return HTTOP;
    if (y > H - b) return HTBOTTOM;
  }
  if (y < ZemScale(40)) {
    auto inside = [&](const ZemRectF& r) { return !r.Empty() && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; };
    if (!overControl && !(w && (inside(w->layout.searchBoxRect) || inside(w->layout.filterButtonRect)))) return HTCAPTION;
  }
  return HTCLIENT;
}

void ZemSetFrameSurfaceHooks(const ZemFrameSurfaceHooks& hooks) { g_surface = hooks; }
const ZemFrameSurfaceHooks& ZemFrameSurfaceHooksInstalled() { return g_surface; }

bool ZemWindowTimer(HWND hwnd, UINT_PTR id) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return false;
  ZemSearchWindow::SetCur(w);
  return OnTimer(hwnd, w, id);
}

bool ZemFrameEndNeedsRecreate(ZemSearchWindow* w, int32_t code) {
  if (!w) return false;
  if (code == 0) {
    w->failedFrames = 0;
    return false;
  }
  if (code == kZemRecreateTargetCode || ++w->failedFrames > 1) {
    w->failedFrames = 0;
    return true;
  }
  return false;
}

void ZemAddWindowHooks(const ZemWindowHooks& hooks) { WindowHooks().push_back(hooks); }
void ZemClearWindowHooksForTests() { WindowHooks().clear(); }

void ZemLastScanProgress(std::wstring* drive, int32_t* done, int32_t* total) {
  *drive = g_scanLabel;
  *done = g_scanProcessed;
  *total = g_scanTotal;
}

// Opening, retargeting and closing the settings window, and the frame of its
// window procedure: every message runs with the target as the current search
// window. Mouse, keyboard, timers and the dialogs' answers go to the input
// handlers (input/).
#include <algorithm>
#include <cmath>

#include "app/settings/input/input.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/paint/paint.h"
#include "app/settings/pages/pages.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/base/window_class.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"

namespace {
// Null means the real DPI is used; ZemSetSettingsDpiSourceForTests puts a substitute here and
// takes it away again with null.
int (*g_dpiSource)(HWND) = nullptr;
}  // namespace

int ZemSettingsWindowDpi(HWND hwnd) { return g_dpiSource ? g_dpiSource(hwnd) : ZemGetDpi(hwnd); }
void ZemSetSettingsDpiSourceForTests(int (*source)(HWND hwnd)) { g_dpiSource = source; }

namespace {

constexpr wchar_t kClass[] = L"ZEM_SettingsWnd";
constexpr UINT_PTR kTimerNotices = 6, kTimerPerf = 10, kTimerTooltip = 16, kTimerRepaint = 20;

// Runs only when a new window is about to be created; reopening a live window leaves these flags
// alone.
void ResetPerDocumentState() {
  ZemSettingsState& s = ZemSettings();
  for (bool& f : s.documentNeedsLayout) f = false;
}

void SetTitle() {
  wchar_t title[64];
  ZemSettingsTitle(title);
  if (ZemSettings().hwnd) SetWindowTextW(ZemSettings().hwnd, title);
}

// Runs inside WM_DESTROY, while hwnd is still a valid handle for KillTimer and the detach calls.
// The state record outlives the window, so hover, press, drag and selection values are reset here,
// or the next window would start with them.
void OnClose(HWND hwnd) {
  ZemSettingsState& s = ZemSettings();
  ZemSetReleaseDeviceResources();
  ZemSetFreeDocuments();
  for (UINT_PTR id : {kTimerNotices, kTimerPerf, kTimerTooltip}) KillTimer(hwnd, id);
  ZemEditBoxDetachWindow(hwnd);
  ZemCaretDetachWindow(hwnd);
  ZemCategoryEditBoxes().clear();
  ZemAliasEditBoxes().clear();
  ZemFavoriteEditBoxes().clear();
  // This box is a member of the state and not an element of a cleared vector, so its focus, caret
  // and rectangle are reset by hand. Its text is not touched here.
  s.excludeEdit.focused = false;
  s.excludeEdit.caretState.active = false;
  s.excludeEdit.rect = ZemRect{0, 0, 0, 0};
  // From here on ZemSettingsOpen takes the path that creates a window.
  s.hwnd = nullptr;
  s.hoverWidget = s.hoverCategory = s.hoverListRow = -1;
  s.hoverRowButton = false;
  s.hoverPart = 0;
  s.hoverScrollbar = 0;
  s.scrollY = 0;
  s.recordingHotkey = false;
  s.rebuildDialog.open = false;
  s.rebuildDialog.pressedId = 0;
  s.pressedCommand = 0;
  s.pressedGalleryRow = -1;
  s.pressedCategory = -1;
  s.pressedLink = false;
  s.selectedRules.clear();
  s.selectionAnchor = s.armedDelete = s.contextRow = ZemChipRef{};
  s.draggingPageThumb = s.draggingSidebarThumb = false;
  s.trackingMouseLeave = false;
  s.tooltipShown = false;
  s.sections.clear();
  s.layoutDirty = true;
}

// Device resources are built for one scale, so they are released together with the scale change,
// and the layout is marked for a rebuild.
void NewScale(HWND hwnd, float scale) {
  ZemSettingsState& s = ZemSettings();
  s.scale = scale;
  ZemSetReleaseDeviceResources();
  s.layoutDirty = true;
  InvalidateRect(hwnd, nullptr, FALSE);
}

LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ZemSettingsState& s = ZemSettings();
  switch (message) {
    case WM_DESTROY:
      OnClose(hwnd);
      return 0;
    case WM_SIZE:
      // A minimised window reports 0 x 0; the clamp makes that 1 x 1 for the render target.
      if (s.renderTarget)
        ZemActiveOps->Resize(s.renderTarget, std::max(1, static_cast<int>(LOWORD(lParam))),
                             std::max(1, static_cast<int>(HIWORD(lParam))));
      s.layoutDirty = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT: {
      ZemSearchWindowApplySkin(ZemSettingsTargetWindow());
      // The update region has to be copied before BeginPaint, which validates it and leaves
      // nothing to read. An empty region or an error gives null instead of a region.
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      const bool some = update && GetUpdateRgn(hwnd, update, FALSE) > NULLREGION;
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      ZemSetPaintUpdate(hwnd, some ? update : nullptr);
      EndPaint(hwnd, &ps);
      if (update) DeleteObject(update);
      return 0;
    }
    // Nonzero tells Windows the background is done, so nothing is filled in ahead of WM_PAINT.
    case WM_ERASEBKGND:
      return 1;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = static_cast<LONG>(ZemSetScale(520));
      info->ptMinTrackSize.y = static_cast<LONG>(ZemSetScale(400));
      return 0;
    }
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE: {
      const int dpi = ZemSettingsWindowDpi(hwnd);
      // Rounding turns the stored scale back into a whole DPI: 1.25 x 96 = 120, so an unchanged
      // 120 DPI rebuilds nothing. A DPI of 0 or less is ignored.
      if (dpi > 0 && dpi != static_cast<int>(std::lround(s.scale * 96))) NewScale(hwnd, dpi / 96.0f);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_DPICHANGED: {
      // Set before SetWindowPos, which sends size messages back into this procedure at once; those
      // already need the new scale. 144 DPI gives 1.5.
      s.scale = HIWORD(wParam) / 96.0f;
      ZemSetReleaseDeviceResources();
      s.layoutDirty = true;
      if (const RECT* r = reinterpret_cast<const RECT*>(lParam))
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOACTIVATE | SWP_NOZORDER);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    default: {
      LRESULT result = 0;
      if (ZemSetHandleInput(hwnd, message, wParam, lParam, &result)) return result;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }
}

}  // namespace

LRESULT CALLBACK ZemSetWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // ZemSetScale depends on the current window's zoom factor, so the target is made current for the
  // whole message. Nested messages save and restore their own previous window, which unwinds in
  // order.
  ZemSearchWindow* previous = ZemSwitchCur(ZemSettingsTargetWindow());
  const LRESULT result = Handle(hwnd, message, wParam, lParam);
  ZemRestoreCur(previous);
  return result;
}

// Opens the single settings window or brings the existing one forward. A negative page keeps the
// page shown in a live window and means page 0 for a new one.
void ZemSettingsOpen(int page) {
  ZemSettingsState& s = ZemSettings();
  ZemSearchWindow* target = ZemSearchWindow::Cur();
  ZemSettingsSetTarget(target);
  ZemSearchWindowApplySkin(target);
  // Set on both paths, so the editable tables are flagged for reload even when the window is
  // already open.
  for (int i = 0; i < 4; ++i) ZemSettingsReloadFlag(i) = true;
  if (s.hwnd) {
    SetTitle();
    s.layoutDirty = true;
    if (page >= 0) ZemSetSwitchPage(s.hwnd, page);
    InvalidateRect(s.hwnd, nullptr, FALSE);
    if (IsIconic(s.hwnd)) ShowWindow(s.hwnd, SW_RESTORE);
    SetForegroundWindow(s.hwnd);
    // The same window and id replace the running timer, so no second one is added.
    SetTimer(s.hwnd, kTimerPerf, 1000, nullptr);
    ZemDebugLog("settings-open page=%d", s.pageId);
    return;
  }
  // Without a current window the scale is the main window's, else 1.
  const ZemSearchWindow* scaleSource = target ? target : ZemSearchWindow::Main();
  s.scale = scaleSource && scaleSource->dpiScale > 0 ? scaleSource->dpiScale : 1.0f;
  s.layoutDirty = true;
  s.pageId = page >= 0 ? page : 0;
  ResetPerDocumentState();
  s.scrollY = 0;
  if (!ZemEnsureToolWindowClass(kClass, ZemSetWndProc)) return;
  wchar_t title[64];
  ZemSettingsTitle(title);
  // No message is being handled for the settings window here, so the target is switched in by hand
  // to size the window with its zoom. At scale 1.25 and zoom 1 the size is 1225 x 925.
  ZemSearchWindow* previous = ZemSwitchCur(ZemSettingsTargetWindow());
  const int width = static_cast<int>(ZemSetScale(980)), height = static_cast<int>(ZemSetScale(740));
  ZemRestoreCur(previous);
  HWND hwnd = ZemCreateToolWindow(kClass, title, width, height);
  if (!hwnd) return;
  // The class may have been registered with the default procedure.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) != ZemSetWndProc)
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ZemSetWndProc));
  // Messages sent during creation arrive before this assignment, which is why the handlers work
  // with their hwnd argument.
  s.hwnd = hwnd;
  SetTimer(hwnd, kTimerPerf, 1000, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  SetForegroundWindow(hwnd);
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
  // With a callback given, DispatchMessage calls it directly and these ticks do not pass through
  // ZemSetWndProc.
  SetTimer(hwnd, kTimerRepaint, 100, reinterpret_cast<TIMERPROC>(ZemRepaintTimerProc));
  ZemDebugLog("settings-open page=%d", s.pageId);
}

void ZemSetFreeDocuments() { ZemSetReleaseDocumentResources(); }

#include "app/ui/dialogs/dialog_window.h"

#include <algorithm>

#include <dwmapi.h>

#include "app/base/message_loop.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialogs.h"

namespace {

void CALLBACK RepaintOnce(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  InvalidateRect(hwnd, nullptr, FALSE);
}

}  // namespace

void ZemDialogTakePalette(ZemDialogSurface* s, HWND owner) {
  const ZemControlsHost& host = ZemControlsHostHooks();
  if (host.applyOwnerSkin) host.applyOwnerSkin(owner);
  s->owner = owner;
  s->palette = ZemCurrentPalette;
}

bool ZemDialogRegisterClass(const wchar_t* name, WNDPROC proc) {
  WNDCLASSW existing{};
  if (GetClassInfoW(GetModuleHandleW(nullptr), name, &existing)) return true;
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

RECT ZemDialogOwnerRect(HWND owner) {
  RECT o{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner && IsWindow(owner)) GetWindowRect(owner, &o);
  return o;
}

RECT ZemDialogWorkArea() {
  RECT r{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

POINT ZemDialogCentre(const RECT& on, int w, int h) {
  return POINT{on.left + (on.right - on.left - w) / 2, on.top + (on.bottom - on.top - h) / 2};
}

HWND ZemDialogCreate(ZemDialogSurface* s, const wchar_t* className, POINT at, int w, int h) {
  s->hwnd = CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", WS_POPUP, at.x, at.y, w, h, s->owner, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (s->hwnd) {
    const DWORD round = 2;  // DWMWCP_ROUND
    DwmSetWindowAttribute(s->hwnd, 33, &round, sizeof round);
  }
  return s->hwnd;
}

void ZemDialogShow(ZemDialogSurface* s) {
  HWND h = s->hwnd;
  if (!h) return;
  ShowWindow(h, SW_SHOW);
  SetForegroundWindow(h);
  SetFocus(h);
  InvalidateRect(h, nullptr, FALSE);
  SetTimer(h, kZemDialogRepaintTimer, 100, RepaintOnce);
  ZemInvalidateOwner(s->owner);
}

void ZemDialogFreeTarget(ZemDialogSurface* s) {
  for (ZemBrush*& b : s->brushes) ZemReleaseBrush(b);
  s->brushes.clear();
  ZemReleaseTarget(s->target);
  s->target = nullptr;
}

void ZemDialogPaint(ZemDialogSurface* s, const std::vector<ZemColor>& colours,
                    const std::function<void(ZemRenderTarget*, ZemBrush* const*)>& draw) {
  const ZemControlsHost& host = ZemControlsHostHooks();
  void* token = host.enterOwner ? host.enterOwner(s->owner) : nullptr;
  HWND hwnd = s->hwnd;
  if (!s->target && ZemActiveOps && hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    ZemActiveOps->CreateTarget(hwnd, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom), &s->target);
    if (s->target) {
      s->brushes.assign(colours.size(), nullptr);
      for (size_t i = 0; i < colours.size(); ++i) ZemActiveOps->CreateSolidBrush(s->target, &colours[i], &s->brushes[i]);
    }
  }
  if (s->target) {
    ZemActiveOps->BeginDraw(s->target);
    draw(s->target, s->brushes.data());
    if (ZemActiveOps->EndDraw(s->target) == kZemRecreateTarget) {
      ZemDialogFreeTarget(s);
      if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
    }
  }
  if (host.leaveOwner) host.leaveOwner(token);
}

void ZemDialogModalLoop(const bool* running) {
  const ZemControlsHost& host = ZemControlsHostHooks();
  void* before = host.enterOwner ? host.enterOwner(nullptr) : nullptr;
  MSG msg;
  while (*running) {
    const BOOL got = ZemGetLoopMessage(&msg);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    if (ZemPopupMenuWindow() && msg.message >= WM_KEYDOWN && msg.message <= WM_SYSDEADCHAR &&
        ZemPopupMenuPreTranslate(&msg))
      continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (host.leaveOwner) host.leaveOwner(before);
}

void ZemEditField::Paint(ZemEditBox* box, ZemRenderTarget* target, const ZemRect& r, ZemTextFormat* format,
                         ZemBrush* text, ZemBrush* selection, ZemBrush* caret, const wchar_t* placeholder,
                         ZemBrush* placeholderBrush, ZemBrush* thumb, ZemBrush* thumbHot) {
  if (!box) return;
  box->rect = r;
  box->format = format;
  box->Draw(target, r, format, text, selection, caret, placeholder, placeholderBrush,
            box->focused && box->caretState.Shown(), thumb, thumbHot);
}

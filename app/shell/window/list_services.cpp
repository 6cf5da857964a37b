// What the result list asks of the window: the content-search flag, the last
// scan progress, dismissing the window and the status message. Alone in its
// file, so a test program that answers them itself does not link this one.
#include "app/shell/window/list_services.h"

#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/placement.h"

bool ZemIsContentSearch() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->contentSearch;
}

void ZemScanProgress(std::wstring* drive, int32_t* done, int32_t* total) { ZemLastScanProgress(drive, done, total); }

void ZemDismissCurrentWindow() {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) ZemDismissWindow(w->hwnd);
}

void ZemSetStatusMessage(const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->statusText = text;
  w->InvalidateStatusBar();
}

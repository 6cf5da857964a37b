// What the views ask of the main window, in a few lines each: the content
// search flag, the last scan progress, dismissing the window and the status
// message.
#include "app/interim/neighbours.h"
#include "app/shell/win32.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/placement.h"
#include "app/views/neighbours.h"
#include "app/views/views.h"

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

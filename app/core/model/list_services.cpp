// What the result list asks of the current window: the content-search flag
// and the status message. Alone in its file, so a test program that answers
// them itself does not link this one.
#include "app/core/model/list_services.h"

#include "app/core/model/search_window.h"

bool ZemIsContentSearch() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->contentSearch;
}

void ZemSetStatusMessage(const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->statusText = text;
  w->InvalidateStatusBar();
}

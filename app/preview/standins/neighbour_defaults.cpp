// The program's answers for the preview's neighbours until they land (the
// plug-in host answers its own): no box selection. The pane's media calls
// reach the current window's player.
#include "app/preview/media/player.h"
#include "app/preview/neighbours.h"
#include "app/shell/model/search_window.h"

bool ZemListBoxSelecting() { return false; }

// ---- The media player of the current window ----
void ZemPreviewMediaOpen(ZemSearchWindow* window, int32_t fileId, const std::wstring& path) {
  ZemMediaOpen(window, fileId, path);
}
void ZemMediaStop() { ZemMediaStop(ZemSearchWindow::Cur()); }
bool ZemMediaHolds(ZemSearchWindow* window, int32_t fileId) {
  const ZemMediaPlayer* p = ZemMediaPlayerOf(window);
  return p && fileId >= 0 && p->fileId == fileId;
}

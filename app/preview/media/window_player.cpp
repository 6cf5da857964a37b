// The pane's media calls reach the given (or the current) window's player.
// Alone in its file: the preview's tests answer these three themselves.
#include "app/preview/media/player.h"
#include "app/core/model/search_window.h"

void ZemPreviewMediaOpen(ZemSearchWindow* window, int32_t fileId, const std::wstring& path) {
  ZemMediaOpen(window, fileId, path);
}
void ZemMediaStop() { ZemMediaStop(ZemSearchWindow::Cur()); }
bool ZemMediaHolds(ZemSearchWindow* window, int32_t fileId) {
  const ZemMediaPlayer* p = ZemMediaPlayerOf(window);
  return p && fileId >= 0 && p->fileId == fileId;
}

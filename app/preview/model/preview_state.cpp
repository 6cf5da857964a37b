#include "app/preview/model/preview_state.h"

#include <memory>
#include <unordered_map>

#include "app/preview/markdown/md_view.h"
#include "app/preview/media/player.h"
#include "app/core/model/search_window.h"

namespace {

std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemPreviewState>>& Blocks() {
  static auto* blocks = new std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemPreviewState>>;
  return *blocks;
}

}  // namespace

// Plug-in threads look blocks up under the panel lock: the table changes only under it.
ZemPreviewState* ZemPreviewOf(const ZemSearchWindow* w) {
  if (!w) return nullptr;
  auto it = Blocks().find(w);
  if (it != Blocks().end()) return it->second.get();
  auto block = std::make_unique<ZemPreviewState>();
  ZemPreviewState* p = block.get();
  ZemPanelLock();
  Blocks()[w] = std::move(block);
  ZemPanelUnlock();
  return p;
}

ZemPreviewState* ZemPreviewFind(const ZemSearchWindow* w) {
  if (!w) return nullptr;
  auto it = Blocks().find(w);
  return it == Blocks().end() ? nullptr : it->second.get();
}

ZemPreviewState* ZemPreviewCur() { return ZemPreviewOf(ZemSearchWindow::Cur()); }

void ZemPreviewForget(const ZemSearchWindow* w) {
  auto it = Blocks().find(w);
  if (it == Blocks().end()) return;
  ZemPreviewState* p = it->second.get();
  for (ZemPageSlot& s : p->pages) ZemBitmapRelease(s.bitmap);
  ZemBitmapRelease(p->pluginPictureBitmap);
  ZemBitmapRelease(p->panelFrameBitmap);
  ZemMdViewDestroy(p->markdownView);
  ZemMediaPlayerFree(p->mediaPlayer);
  std::unique_ptr<ZemPreviewState> gone;
  ZemPanelLock();
  gone = std::move(it->second);
  Blocks().erase(it);
  ZemPanelUnlock();
}

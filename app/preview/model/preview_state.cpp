#include "app/preview/model/preview_state.h"

#include <memory>
#include <unordered_map>

#include "app/preview/markdown/md_view.h"
#include "app/preview/media/player.h"
#include "app/shell/model/search_window.h"

namespace {

std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemPreviewState>>& Blocks() {
  static auto* blocks = new std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemPreviewState>>;
  return *blocks;
}

}  // namespace

ZemPreviewState* ZemPreviewOf(const ZemSearchWindow* w) {
  if (!w) return nullptr;
  auto& slot = Blocks()[w];
  if (!slot) slot = std::make_unique<ZemPreviewState>();
  return slot.get();
}

ZemPreviewState* ZemPreviewCur() { return ZemPreviewOf(ZemSearchWindow::Cur()); }

void ZemPreviewForget(const ZemSearchWindow* w) {
  auto it = Blocks().find(w);
  if (it == Blocks().end()) return;
  ZemPreviewState* p = it->second.get();
  for (ZemPageSlot& s : p->pages) ZemBitmapRelease(s.bitmap);
  ZemBitmapRelease(p->pluginPictureBitmap);
  ZemMdViewDestroy(p->markdownView);
  ZemMediaPlayerFree(p->mediaPlayer);
  Blocks().erase(it);
}

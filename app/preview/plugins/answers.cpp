#include "app/preview/plugins/answers.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "app/links/split_lines.h"
#include "app/preview/model/preview_state.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

bool Expecting(ZemSearchWindow* w, int32_t requestNo) {
  ZemPreviewState* p = ZemPreviewOf(w);
  return p && p->previewRequestNo == requestNo && p->pluginPreviewTarget >= 0;
}

void InvalidatePane(ZemSearchWindow* w) {
  if (!w->hwnd) return;
  const ZemRectF& r = w->layout.previewRect;
  RECT rc{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right + 1),
          static_cast<LONG>(r.bottom + 1)};
  InvalidateRect(w->hwnd, &rc, FALSE);
}

// The window current for the length of one answer.
class AsCurrent {
 public:
  explicit AsCurrent(ZemSearchWindow* w) : saved_(ZemSearchWindow::Cur()) { ZemSearchWindow::SetCur(w); }
  ~AsCurrent() { ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved_) ? saved_ : nullptr); }

 private:
  ZemSearchWindow* saved_;
};

ZemRenderTarget* CurrentTarget() {
  ZemDrawWindow d;
  return ZemCurrentDrawWindow(&d) && d.resources ? d.resources->drawingSurface : nullptr;
}

}  // namespace

ZemSearchWindow* ZemPluginAnswerWindow(int32_t requestNo) {
  ZemSearchWindow* cur = ZemSearchWindow::Cur();
  if (cur && ZemSearchWindow::IsAlive(cur) && Expecting(cur, requestNo)) return cur;
  for (int i = 0; i < ZemSearchWindow::Count(); ++i) {
    ZemSearchWindow* w = ZemSearchWindow::At(i);
    if (w && w != cur && Expecting(w, requestNo)) return w;
  }
  return nullptr;
}

bool ZemPluginAnswerPicture(int32_t requestNo, int32_t width, int32_t height, const void* pixels, int32_t stride) {
  ZemSearchWindow* w = ZemPluginAnswerWindow(requestNo);
  if (!w) return false;
  AsCurrent scope(w);
  ZemPreviewState* p = ZemPreviewOf(w);
  const int64_t minStride = static_cast<int64_t>(width) * 4;
  if (p->pluginPreviewTarget < 0 || !pixels || width < 1 || width > kZemAnswerMaxSide || height < 1 ||
      height > kZemAnswerMaxSide || stride < minStride || stride > minStride + 4096 ||
      static_cast<int64_t>(height) * stride > kZemAnswerMaxBytes)
    return false;
  const size_t bytes = static_cast<size_t>(height) * static_cast<size_t>(stride);
  p->pluginPicture.resize(bytes);
  memcpy(p->pluginPicture.data(), pixels, bytes);
  p->pluginPictureWidth = width;
  p->pluginPictureHeight = height;
  p->pluginPictureStride = stride;
  ZemPluginPictureRelease(w);
  InvalidatePane(w);
  return true;
}

bool ZemPluginAnswerText(int32_t requestNo, const char* utf8) {
  ZemSearchWindow* w = ZemPluginAnswerWindow(requestNo);
  if (!w || !utf8) return false;
  AsCurrent scope(w);
  ZemPreviewState* p = ZemPreviewOf(w);
  const std::wstring text = ZemUtf8ToWide(utf8);
  if (text.size() > kZemAnswerMaxTextUnits) return false;
  p->textLines = ZemSplitLinesTruncated(text);
  p->textLinesTarget = p->pluginPreviewTarget;
  p->textScroll = 0;
  InvalidatePane(w);
  return true;
}

void ZemPluginAnswerClear() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  p->pluginPreviewTarget = -1;
  p->pluginPicture.clear();
  p->pluginPicture.shrink_to_fit();
  p->pluginPictureWidth = p->pluginPictureHeight = p->pluginPictureStride = 0;
  ZemPluginPictureRelease(w);
}

ZemBitmap* ZemPluginPictureBitmap(int32_t fileId) {
  ZemPreviewState* p = ZemPreviewCur();
  if (!p || fileId < 0 || fileId != p->pluginPreviewTarget || p->pluginPicture.empty()) return nullptr;
  ZemRenderTarget* target = CurrentTarget();
  if (p->pluginPictureBitmap && p->pluginPictureBitmapTarget == target) return p->pluginPictureBitmap;
  ZemPluginPictureRelease(ZemSearchWindow::Cur());
  p->pluginPictureBitmap = ZemBitmapFromPixels(p->pluginPicture.data(), p->pluginPictureWidth,
                                               p->pluginPictureHeight, p->pluginPictureStride);
  p->pluginPictureBitmapTarget = p->pluginPictureBitmap ? target : nullptr;
  return p->pluginPictureBitmap;
}

void ZemPluginPictureRelease(ZemSearchWindow* w) {
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  ZemBitmapRelease(p->pluginPictureBitmap);
  p->pluginPictureBitmap = nullptr;
  p->pluginPictureBitmapTarget = nullptr;
}

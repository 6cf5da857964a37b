// The lightbox's painter: a veil over the window, the picture at the fit
// scale or the chosen zoom inside a view above a 30-pixel toolbar, the page
// rendered again at the drawn size in page mode, the pan clamped to what
// overhangs, and the toolbar centred under it.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/preview/input/lightbox.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/paint/paint_kit.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/plugins/answers.h"
#include "app/preview/preview.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"

namespace {

// Draws the open lightbox and leaves the fit scale, the clamped pan and the rectangles of the
// picture and buttons in ZemPreviewState. ZemLightboxPaintOver goes through ZemPaneOverWindow,
// which binds the canvas the ZemPane helpers draw on and then runs ZemLightboxPaint. The paint
// settles the source size first, because scale, page request, pan and toolbar all derive from it.
// In page mode it may ask for a new page bitmap, and it draws what it already holds until a later
// paint finds the new one.
float S(float n) { return ZemScaleF(n); }

// Clamped before the cast so that an extreme size stays within int32_t; halves round away from
// zero, so 47.5 gives 48.
int32_t Round(float v) { return static_cast<int32_t>(std::lround(std::clamp(v, -1e9f, 1e9f))); }

std::wstring InfoText(bool full, int32_t width, int32_t height, float scale) {
  wchar_t text[64];
  const int percent = Round(scale * 100);
  if (full) swprintf(text, 64, L"%d\u00d7%d \u00b7 %d%%", width, height, percent);
  else swprintf(text, 64, L"%d%%", percent);
  return text;
}

}  // namespace

void ZemLightboxPaint(ZemRenderTarget* target, float W, float H) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !ZemLightboxIsOpen() || !target || !ZemActiveOps) return;

  // 1. The source.
  ZemBitmap* plugin = ZemPluginPictureBitmap(p->previewTarget);
  const bool pageMode = !plugin && p->imageNaturalWidth > 0;
  float w0 = 0, h0 = 0;
  if (plugin) {
    const ZemSize size = ZemActiveOps->GetBitmapSize(plugin);
    w0 = size.width, h0 = size.height;
  } else if (pageMode) {
    w0 = static_cast<float>(p->imageNaturalWidth), h0 = static_cast<float>(p->imageNaturalHeight);
    // An odd number of quarter turns swaps the sides: 800 by 600 with rotation 1 is laid out as
    // 600 by 800.
    if (p->imageRotation & 1) std::swap(w0, h0);
  }
  if (!(w0 > 0) || !(h0 > 0)) {
    // The fit below divides by both sides, so a source without a usable size closes the lightbox
    // instead of being drawn.
    p->lightboxOpen = false;
    return;
  }

  // 2. The veil.
  ZemColor veil = ZemCurrentPalette[kZemBg1];
  ZemPaneFill(ZemRect{0, 0, W, H}, ZemPaneColor(veil, 0.6f));

  // 3. Scale.
  const float m = S(24), t = S(30), vh = H - t;
  // At scale 1, a 1000 by 730 window gives a 2000 by 1000 picture min(952/2000, 652/1000) = 0.476;
  // a 100 by 100 picture stops at the cap of 4.
  const float fit = std::min(4.0f, std::min((W - 2 * m) / w0, std::max(S(60), H - 2 * m - t) / h0));
  p->lightboxFitScale = fit;
  const float scale = p->lightboxZoom > 0 ? p->lightboxZoom : fit;
  const float dw = w0 * scale, dh = h0 * scale;

  // 4. The bitmap: slot 1 at the drawn size, else what is held meanwhile.
  ZemBitmap* bitmap = plugin;
  float bw = dw, bh = dh;
  if (pageMode) {
    const int32_t ww = std::max<int32_t>(1, Round(dw)), wh = std::max<int32_t>(1, Round(dh));
    const int32_t id = p->previewTarget;
    // A slot may hold another file's page or another rotation, and neither may be shown here.
    auto ours = [&](const ZemPageSlot& s) { return s.bitmap && s.file == id && s.rotation == p->imageRotation; };
    ZemPageSlot& box = p->pages[1];
    ZemSize held{};
    if (ours(box)) held = ZemActiveOps->GetBitmapSize(box.bitmap);
    if (ours(box) && ZemPageSizeClose(ww, wh, static_cast<int32_t>(held.width), static_cast<int32_t>(held.height))) {
      bitmap = box.bitmap;
      // A page of nearly the right size is drawn at its own size, so its pixels are not stretched
      // by a few percent.
      bw = held.width, bh = held.height;
    } else {
      // This runs at every paint, so a request goes out only when none is pending and the slot has
      // not failed. Past kZemPageMaxSide none is made, and a held page is stretched to the drawn
      // size instead.
      if (!box.failed && !ZemPageRequestPending(1, id) && ww <= kZemPageMaxSide && wh <= kZemPageMaxSide)
        ZemPageRequest(1, id, ww, wh, p->imageRotation);
      bitmap = ours(box) ? box.bitmap : ours(p->pages[0]) ? p->pages[0].bitmap : nullptr;
    }
  }

  // 5. Pan limits.
  const float px = std::max(0.0f, (dw - W) / 2), py = std::max(0.0f, (dh - vh) / 2);
  // The limit is half the overhang: a 2000-wide picture in a 1000-wide window pans from -500 to
  // 500, where its edge meets the window's. A picture that fits gets 0 and stays centred.
  p->lightboxPanX = std::clamp(p->lightboxPanX, -px, px);
  p->lightboxPanY = std::clamp(p->lightboxPanY, -py, py);
  p->lightboxPannable = px > 0 || py > 0;

  // 6. The picture.
  const float left = std::floor((W - dw) / 2 + p->lightboxPanX + 0.5f);
  const float top = std::floor((vh - dh) / 2 + p->lightboxPanY + 0.5f);
  p->lightboxImageRect = ZemRect{left, top, left + dw, top + dh};
  const ZemRect view{0, 0, W, vh};
  ZemActiveOps->PushClip(target, &view, 0);
  ZemPaneFill(p->lightboxImageRect, ZemPaneColor(ZemColor{0, 0, 0, 1}, 0.35f));
  if (bitmap) {
    const ZemRect dest{left, top, left + bw, top + bh};
    ZemActiveOps->DrawBitmap(target, bitmap, &dest, 1, 1, nullptr);
  }
  ZemPaneStrokeRect(p->lightboxImageRect, ZemPanePal(kZemBrushBorder), 1);
  ZemActiveOps->PopClip(target);

  // 7. Toolbar.
  ZemPaneFill(ZemRect{0, vh, W, vh + 1}, ZemPanePal(kZemBrushBorder));
  const float ty = vh + S(3);
  const std::wstring fitText = ZemTr(L"预览.适应");
  const float fw = ZemMeasureTextWidth(fitText.c_str(), ZemFmtSmall) + S(16);
  const int32_t nw = p->imageNaturalWidth, nh = p->imageNaturalHeight;
  const int32_t iw0 = plugin ? static_cast<int32_t>(w0) : nw, ih0 = plugin ? static_cast<int32_t>(h0) : nh;
  std::wstring info = InfoText(true, iw0, ih0, scale);
  float iw = ZemMeasureTextWidth(info.c_str(), ZemFmtSmall);
  // Reads iw by reference, so once the short text is chosen the same sum gives the new width for
  // centring.
  auto total = [&] { return (pageMode ? S(62) : 0) + S(40) + fw + S(16) + iw; };
  if (total() > W - S(16)) {
    info = InfoText(false, 0, 0, scale);
    iw = ZemMeasureTextWidth(info.c_str(), ZemFmtSmall);
  }
  float x = std::floor((W - total()) / 2 + 0.5f);

  // 8. Rotation in page mode.
  if (pageMode) {
    p->rotateLeftRect = ZemRect{x, ty, x + S(24), ty + S(24)};
    p->rotateRightRect = ZemRect{x + S(30), ty, x + S(54), ty + S(24)};
    ZemDrawIconButton(p->rotateLeftRect, 3, false, ZemLightboxHot == kZemLightboxRotateLeft);
    ZemDrawIconButton(p->rotateRightRect, 4, false, ZemLightboxHot == kZemLightboxRotateRight);
    x += S(62);
  } else {
    // Emptied so that rectangles from an earlier page-mode paint cannot be hit.
    p->rotateLeftRect = p->rotateRightRect = ZemRect{};
  }

  // 9. Actual size, fit and the info text.
  p->oneToOneRect = ZemRect{x, ty, x + S(34), ty + S(24)};
  p->fitRect = ZemRect{x + S(40), ty, x + S(40) + fw, ty + S(24)};
  ZemDrawTextButton(p->oneToOneRect, L"1:1", ZemLightboxHot == kZemLightboxOneToOne);
  ZemDrawTextButton(p->fitRect, fitText, ZemLightboxHot == kZemLightboxFit);
  const float ix = x + S(40) + fw + S(16);
  ZemPaneText(info, ZemFmtSmall, ZemRect{ix, ty + S(3), ix + S(4) + iw, ty + S(21)}, ZemPanePal(kZemBrushTextFaint));
}

void ZemLightboxPaintOver(HWND) {
  if (ZemLightboxIsOpen()) ZemPaneOverWindow(ZemLightboxPaint);
}

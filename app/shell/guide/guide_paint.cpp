// Painting the first-run guide over everything else in the frame.
#include <algorithm>
#include <cmath>

#include "app/shell/guide/guide.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

namespace {

// Paints the guide's current step over a finished frame, reading the guide state of the current
// search window and changing none of it. ZemGuideComputeLayout supplies the rectangles, and the
// time since the step began drives the ring, the pointer and the ripple. The drawing order is the
// stacking order: dim, ring, card, text, buttons, pointer. The decoded pointer bitmap is the one
// thing kept between paints, in the window's drawing resources.
constexpr double kPi = 3.14159265358979323846;
const wchar_t kPointerKey[] = L"guide:pointer";

// Multiplies the alpha instead of replacing it, so a colour at 0.8 asked for 0.5 ends at 0.4. The
// colour comes by value, so a palette entry passed in stays unchanged.
ZemColor WithAlpha(ZemColor c, float a) {
  c.a *= a;
  return c;
}

// Decoded once per window's drawing resources; tried again at the next paint
// when it fails.
ZemBitmap* PointerImage(ZemWindowDeviceResources* res, ZemRenderTarget* target) {
  auto it = res->bitmapCache.find(kPointerKey);
  if (it != res->bitmapCache.end()) return it->second;
  // Each step passes null on when the one before it failed, so a missing resource ends as a null
  // bitmap. Locked resource memory belongs to the module and needs no release.
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(kZemGuidePointerResource), RT_RCDATA);
  HGLOBAL data = info ? LoadResource(nullptr, info) : nullptr;
  const DWORD size = info ? SizeofResource(nullptr, info) : 0;
  const void* bytes = data ? LockResource(data) : nullptr;
  ZemBitmap* bmp = bytes && size > 0 ? ZemDecodeImage(target, bytes, static_cast<int32_t>(size)) : nullptr;
  // Only a success is stored: a null in the cache would be found by the lookup above and end the
  // retries.
  if (bmp) res->bitmapCache[kPointerKey] = bmp;
  return bmp;
}

}  // namespace

void ZemGuidePaint(ZemRenderTarget* target, float W, float H) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  // The order matters: ZemCurrentDrawWindow fills dw before dw.resources is read. The test for an
  // empty count also protects the clamp below, whose upper bound would otherwise be -1, under its
  // lower bound.
  if (!w || !w->guide.active || w->guide.count <= 0 || !target || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) ||
      !dw.resources)
    return;
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemBrush* const* pal = dw.resources->paletteBrushes;
  const ZemGuideState& g = w->guide;
  const int position = std::clamp(g.position, 0, g.count - 1);
  // The guide's steps hold indices into the step table, not the steps themselves, because hidden
  // targets are left out of the walk.
  const ZemGuideStep& step = ZEM_GUIDE_STEPS[g.steps[position]];
  const bool last = position >= g.count - 1;
  const ZemGuideLayout l = ZemGuideComputeLayout(W, H);
  const ZemRect& t = l.target;
  // A clock reading earlier than the step's start counts as 0, so the animations never run on a
  // negative time.
  const float dt = static_cast<float>(std::max(0.0, ZemGuideNow() - g.stepStart));

  // 1. The dim, and once more around the target.
  if (ZemBrush* dim = ZemBrushForColor(ZemColor{0, 0, 0, 0.45f})) {
    const ZemRect all{0, 0, W, H};
    ops.FillRect(target, &all, dim);
  }
  if (ZemBrush* band = ZemBrushForColor(ZemColor{0, 0, 0, 0.55f})) {
    // The left and right bands span only the target's height, so no corner is darkened twice.
    // Outside the target 0.55 * 0.45, about a quarter of the light, comes through; over the target
    // 0.55 does.
    const ZemRect bands[4] = {{0, 0, W, t.top}, {0, t.bottom, W, H}, {0, t.top, t.left, t.bottom},
                              {t.right, t.top, W, t.bottom}};
    // A target at the window's edge leaves empty bands. For 0,670 to 1000,700 in a 1000 x 700
    // window only the top band is filled.
    for (const ZemRect& b : bands)
      if (b.right > b.left && b.bottom > b.top) ops.FillRect(target, &b, band);
  }
  // 2. The pulsing ring.
  const float ring = ZemScaleF(static_cast<float>((0.5 - 0.5 * std::cos(dt * kPi / 900.0)) * 4 + 2));
  {
    // The stroke is centred on its path, so moving the path out by half the width keeps the inner
    // edge on the target while the ring swells. Unscaled, the width goes from 2 at time 0 to 6 at
    // 900 and back by 1800.
    const float g2 = ring / 2;
    const ZemRoundRect rr{{t.left - g2, t.top - g2, t.right + g2, t.bottom + g2}, 8 + g2, 8 + g2};
    ops.DrawRoundRect(target, &rr, pal[kZemBrushAccent], ring, nullptr);
  }
  // 3. The card, its bar and title.
  const ZemRect& c = l.card;
  const float x = c.left, y = c.top;
  auto S = [](float v) { return ZemScaleF(v); };
  {
    const ZemRoundRect card{c, S(10), S(10)};
    ops.FillRoundRect(target, &card, pal[kZemBrushPanel]);
    ops.DrawRoundRect(target, &card, pal[kZemBrushBorder], 1, nullptr);
    const ZemRect bar{x + S(16), y + S(16), x + S(19), y + S(28)};
    ops.FillRect(target, &bar, pal[kZemBrushAccent]);
    const std::wstring title = ZemTr(step.titleKey);
    const ZemRect titleRect{x + S(27), y + S(14), x + S(304), y + S(34)};
    if (ZemFmtGuideTitle)
      ZemDrawText(title.c_str(), static_cast<uint32_t>(title.size()), ZemFmtGuideTitle, &titleRect,
                  pal[kZemBrushText], 0);
  }
  // 4. The body, line by line.
  {
    std::vector<std::wstring> lines;
    // The card's 320 less 16 on both sides.
    const float width = S(288);
    ZemGuideMeasureBody(step.bodyKey, width, &lines);
    float top = l.bodyTop;
    for (const std::wstring& line : lines) {
      float h = 0;
      if (!line.empty() && ZemFmtGuideBody) h = ZemMeasureTextHeight(line.c_str(), ZemFmtGuideBody, width, 0);
      // An empty line, a missing format or a failed measurement still takes one row, so blank
      // lines keep their gap.
      if (h <= 0) h = S(20.4f);
      const ZemRect box{x + S(16), top, x + S(16) + width, top + h};
      if (!line.empty() && ZemFmtGuideBody)
        ZemDrawText(line.c_str(), static_cast<uint32_t>(line.size()), ZemFmtGuideBody, &box, pal[kZemBrushTextDim],
                    0);
      top += h;
    }
  }
  auto label = [&](const wchar_t* key, const ZemRect& r, ZemBrush* brush) {
    const std::wstring s = ZemTr(key);
    if (ZemFmtCenter && brush) ZemDrawText(s.c_str(), static_cast<uint32_t>(s.size()), ZemFmtCenter, &r, brush, 0);
  };
  // Button numbers are one above their index in the layout's buttons, which leaves 0 for none. A
  // pressed button stays lit when the mouse moves off it.
  auto lit = [&](int button) { return g.hovered == button || g.pressed == button; };
  auto plainButton = [&](int button, const wchar_t* key, const ZemRect& r) {
    const ZemRoundRect rr{r, S(7), S(7)};
    ops.FillRoundRect(target, &rr, pal[kZemBrushPanel2]);
    ops.DrawRoundRect(target, &rr, pal[lit(button) ? kZemBrushBorderStrong : kZemBrushBorder], 1, nullptr);
    label(key, r, pal[lit(button) ? kZemBrushText : kZemBrushTextDim]);
  };
  // 5. Don't show again: text only.
  label(L"引导.不再提示", l.buttons[0],
        lit(1) ? ZemBrushForColor(ZemColor{0.878f, 0.267f, 0.180f, 1}) : pal[kZemBrushTextFaint]);
  // 6. Skip.
  plainButton(2, L"引导.跳过引导", l.buttons[1]);
  // 7. The step counter, right-aligned against the card's inner edge.
  if (ZemFmtSmall) {
    const std::wstring counter = ZemFormat(ZemTr(L"引导.第N步"), ZemFormatThousands(position + 1),
                                           ZemFormatThousands(g.count));
    const float cw = ZemMeasureTextWidth(counter.c_str(), ZemFmtSmall);
    const float right = x + S(320) - S(16);
    // The box reaches 4 past the measured text at both ends, leaving room for rounding in the
    // measurement.
    const ZemRect r{right - cw - 4, l.bottomRowTop, right + 4, l.bottomRowTop + l.buttonHeight};
    ZemDrawText(counter.c_str(), static_cast<uint32_t>(counter.size()), ZemFmtSmall, &r, pal[kZemBrushTextFaint], 0);
  }
  // 8. Next or finish.
  {
    const ZemRoundRect rr{l.buttons[3], S(7), S(7)};
    // The brush for the lit colour may be null. The fill is then skipped and the label still
    // drawn.
    ZemBrush* fill = lit(4) ? ZemBrushForColor(WithAlpha(ZemCurrentPalette[kZemAccent], 0.9f)) : pal[kZemBrushAccent];
    if (fill) ops.FillRoundRect(target, &rr, fill);
    label(last ? L"引导.完成" : L"引导.下一步", l.buttons[3], dw.resources->whiteBrush);
  }
  // 9. Previous.
  if (position > 0) plainButton(3, L"引导.上一步", l.buttons[2]);
  // 10. The pointer with its press and the click ripple.
  if (step.pointer == 1 || step.pointer == 2) {
    const float tw = t.right - t.left;
    // Kind 1 points near the target's left end: at scale 1, 60 in for a target 100 wide, but 90
    // for one 580 wide. Kind 2 points at the middle.
    const float ax = step.pointer == 1 ? t.left + std::min(static_cast<float>(ZemScale(90)), 0.6f * tw)
                                       : (t.left + t.right) / 2;
    const float ay = (t.top + t.bottom) / 2;
    float d = 1;
    // The pointer drops to 0.85 of its size at 400, holds until 790 and is back at full size at
    // 1050. At 920, u is 0.8 and d is 0.925.
    if (dt >= 400) {
      const float u = std::min(dt - 400, 650.0f) / 650;
      d = u < 0.6f ? 0.85f : 0.85f + 0.15f * (u - 0.6f) / 0.4f;
    }
    if (ZemBitmap* bmp = PointerImage(dw.resources, target)) {
      const float o = ZemScale(2);
      // Only the right and bottom edges move with d; the top left corner stays put during the
      // press.
      const ZemRect dest{ax - o, ay - o, ax - o + ZemScale(26) * d, ay - o + ZemScale(32) * d};
      ops.DrawBitmap(target, bmp, &dest, 1, 1, nullptr);
    }
    // The ripple grows from 0.4 towards 2.2 times its base of 11 while it fades out. At 700, k is
    // 0.5 and the unscaled radius 14.3. It doesn't depend on the bitmap having been decoded.
    if (dt >= 400 && dt < 1000) {
      const float k = (dt - 400) / 600;
      const float radius = ZemScale(11) * (1.8f * k + 0.4f);
      const ZemEllipse e{{ax + ZemScale(12), ay + ZemScale(12)}, radius, radius};
      if (ZemBrush* b = ZemBrushForColor(WithAlpha(ZemCurrentPalette[kZemAccent], (1 - k) * 0.9f)))
        ops.DrawEllipse(target, &e, b, ZemScale(2), nullptr);
    }
  }
}

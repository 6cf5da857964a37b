// The settings window's render target, 25 brushes, round stroke and seven
// text formats: made again only when the palette generation or the
// effective scale changed, or after a release.
#include <algorithm>
#include <array>

#include "app/settings/settings_internal.h"
#include "app/settings/paint/paint.h"
#include "app/settings/shell/state.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

namespace {

// Yields null on failure, and the caller stores that as it is, so a brush slot may be null even
// while the render target exists.
ZemBrush* Solid(ZemRenderTarget* t, ZemColor c) {
  ZemBrush* b = nullptr;
  if (ZemActiveOps->CreateSolidBrush(t, &c, &b) < 0) return nullptr;
  return b;
}

ZemColor Opaque(ZemColor c) {
  c.a = 1;
  return c;
}

ZemTextFormat* Format(float size, int32_t weight, int32_t alignment, int32_t wrapping) {
  ZemTextFormat* f = nullptr;
  const float scaled = size * ZemSettings().scale * ZemZoomFactor();
  if (ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, weight, 0, 5, scaled, L"zh-cn", &f) < 0 || !f)
    return nullptr;
  ZemActiveOps->SetTextAlignment(f, alignment);
  ZemActiveOps->SetParagraphAlignment(f, kZemParagraphCentre);
  ZemActiveOps->SetFormatWrapping(f, wrapping);
  return f;
}

// The 25 brush slots of the record, in creation order.
std::array<ZemBrush**, 25> BrushSlots(ZemSettingsState& s) {
  // Position is the only link between a slot and its colour: entry i here receives colours[i] in
  // ZemSetCreateDeviceResources, so index 8, brushShade, gets the black of alpha 0.45. Insert or
  // move an entry in both lists together.
  return {&s.brushBg,      &s.brushBorder,     &s.brushRowHover,   &s.brushText,       &s.brushTextDim,
          &s.brushTextFaint, &s.brushAccent,   &s.brushAccentSoft, &s.brushShade,      &s.brushDanger,
          &s.brushDangerDark, &s.brushWarn,    &s.brushErr,        &s.brushPanel,      &s.brushPanel2,
          &s.brushBorderStrong, &s.brushRedAlt, &s.brushWhite,     &s.brushMenuBg,     &s.brushBadge,
          &s.brushBadge55, &s.brushBadge25,    &s.brushDriveTrack, &s.brushViolet,     &s.brushRose};
}

// The edit boxes of the window hold plain pointers to formats owned by the record. Clearing them
// before the formats are released keeps a box from using a dead one.
void FormatsForgotten(HWND window) {
  for (ZemEditBox* box : ZemEditBoxesOf(window)) box->format = nullptr;
}

}  // namespace

void ZemSetCreateDeviceResources(HWND window) {
  ZemSettingsState& s = ZemSettings();
  if (!ZemActiveOps) return;
  const float effective = s.scale * ZemZoomFactor();
  // Only the product of scale and zoom is compared, so scale 2 at zoom 1 and scale 1 at zoom 2
  // count as the same build. A change of window size alone does not rebuild anything here.
  if (s.renderTarget && s.builtSkinGeneration == ZemPaletteGeneration && s.builtScale == effective) return;
  // Releasing first also clears the render target pointer, so the ZemSetClientSize call below
  // measures the window itself and not the old target's pixels.
  ZemSetReleaseDeviceResources();
  float width = 0, height = 0;
  ZemSetClientSize(&width, &height);
  ZemRenderTarget* t = nullptr;
  // A window without client area would ask for a 0 by 0 target, so each side is at least 1. On
  // failure the record stays released, and the next call tries again.
  if (ZemActiveOps->CreateTarget(window, std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)),
                                 &t) < 0 ||
      !t)
    return;
  s.renderTarget = t;
  const ZemPalette& p = ZemCurrentPalette;
  s.clearColor = Opaque(p[kZemBg2]);
  // The two variants scale the palette's own alpha instead of replacing it: a badge colour of
  // alpha 0.8 gives 0.44 and 0.2.
  ZemColor badge55 = p[kZemTimeBadge], badge25 = p[kZemTimeBadge];
  badge55.a *= 0.55f;
  badge25.a *= 0.25f;
  const ZemColor colours[25] = {
      Opaque(p[kZemBg1]), p[kZemBorder], p[kZemRowHover], p[kZemText], p[kZemTextDim], p[kZemTextFaint],
      p[kZemAccent], p[kZemAccentSoft], {0, 0, 0, 0.45f}, {0.8784314f, 0.26666668f, 0.18039216f, 1},
      {0.7882353f, 0.22745098f, 0.14901961f, 1}, p[kZemWarn], p[kZemErr], p[kZemPanel], p[kZemPanel2],
      p[kZemBorderStrong], {0.8784314f, 0.26666668f, 0.18039216f, 1}, {1, 1, 1, 1}, Opaque(p[kZemMenuBg]),
      p[kZemTimeBadge], badge55, badge25, Opaque(p[kZemDriveTrack]), {0.4572549f, 0.432f, 0.74133337f, 1},
      {0.7819608f, 0.32015687f, 0.4202353f, 1}};
  const auto slots = BrushSlots(s);
  for (size_t i = 0; i < slots.size(); ++i) *slots[i] = Solid(t, colours[i]);
  ZemStrokeStyle* stroke = nullptr;
  if (ZemActiveOps->CreateRoundStroke(&stroke) >= 0) s.roundStroke = stroke;
  s.fmtLabel = Format(13, kZemWeightNormal, kZemAlignLeading, kZemNoWrap);
  s.fmtHint = Format(11, kZemWeightNormal, kZemAlignLeading, kZemWrap);
  s.fmtTitle = Format(12, kZemWeightSemibold, kZemAlignLeading, kZemNoWrap);
  s.fmtCategory = Format(12, kZemWeightNormal, kZemAlignLeading, kZemNoWrap);
  s.fmtControl = Format(12, kZemWeightNormal, kZemAlignLeading, kZemNoWrap);
  s.fmtCentered = Format(13, kZemWeightNormal, kZemAlignCentre, kZemNoWrap);
  s.fmtSmallCentered = Format(11, kZemWeightNormal, kZemAlignCentre, kZemWrap);
  // The stamps compared by the early return above are written only once a target exists; until
  // then the release has left the generation at -1.
  s.builtSkinGeneration = ZemPaletteGeneration;
  s.builtScale = effective;
  if (window) ZemApplyDwmDarkMode(window);
}

void ZemSetReleaseDeviceResources() {
  ZemSettingsState& s = ZemSettings();
  // The hook is optional and takes the target as its key, so it has to run while the target still
  // exists.
  if (s.renderTarget && ZemActiveBackEndHooks.forgetTargetLayer) ZemActiveBackEndHooks.forgetTargetLayer(s.renderTarget);
  ZemSkinBrushSetsFree();
  ZemReleaseStroke(s.roundStroke);
  s.roundStroke = nullptr;
  ZemReleaseTarget(s.renderTarget);
  s.renderTarget = nullptr;
  for (ZemBrush** slot : BrushSlots(s)) {
    ZemReleaseBrush(*slot);
    *slot = nullptr;
  }
  ZemReleaseBrush(s.backgroundBrush);
  s.backgroundBrush = nullptr;
  s.backgroundBrushHeight = -1;
  // Has to come before the loop below, which releases the formats that the edit boxes point to.
  if (s.hwnd) FormatsForgotten(s.hwnd);
  for (ZemTextFormat** f : {&s.fmtLabel, &s.fmtHint, &s.fmtTitle, &s.fmtCategory, &s.fmtControl, &s.fmtCentered,
                            &s.fmtSmallCentered}) {
    ZemReleaseTextFormat(*f);
    *f = nullptr;
  }
  s.builtSkinGeneration = -1;
}

// Per-window device resources, the shared text formats and the colour brush
// cache. Everything here works for the window ZemCurrentDrawWindow names.
#include "app/ui/render/device_resources.h"

#include <vector>

#include "app/base/win32.h"
#include "app/ui/skin/palette.h"

// Builds, recolours and releases the drawing objects of whichever window the installed source
// reports, and keeps one program-wide set of text formats sized for that window. Creating device
// resources makes the target first, then the brushes and gradients from the palette, then rebuilds
// the formats; releasing drops what the given record holds and finally runs the registered hooks.
// The formats are globals outside the window's record, so the scale and zoom they were built with
// are remembered and compared when a window is checked. A palette change recolours the palette
// brushes in place and remakes the gradients.
ZemBackEndHooks ZemActiveBackEndHooks;

ZemTextFormat* ZemFmtLabelMedium = nullptr;
ZemTextFormat* ZemFmtUi = nullptr;
ZemTextFormat* ZemFmtHeader = nullptr;
ZemTextFormat* ZemFmtHeaderRight = nullptr;
ZemTextFormat* ZemFmtRow = nullptr;
ZemTextFormat* ZemFmtRowBold = nullptr;
ZemTextFormat* ZemFmtText = nullptr;
ZemTextFormat* ZemFmtSmall = nullptr;
ZemTextFormat* ZemFmtStatus = nullptr;
ZemTextFormat* ZemFmtHeadingCenter = nullptr;
ZemTextFormat* ZemFmtCenter = nullptr;
ZemTextFormat* ZemFmtFigure = nullptr;
ZemTextFormat* ZemFmtTitle = nullptr;
ZemTextFormat* ZemFmtSearchBox = nullptr;
ZemTextFormat* ZemFmtNotice = nullptr;
ZemTextFormat* ZemFmtCapsule = nullptr;
ZemTextFormat* ZemFmtGuideTitle = nullptr;
ZemTextFormat* ZemFmtGuideBody = nullptr;

namespace {

// Null until a source is installed; ZemCurrentDrawWindow answers false until then.
bool (*g_windowSource)(ZemDrawWindow*) = nullptr;
std::vector<void (*)()> g_releaseAllHooks;
std::vector<void (*)()> g_formatsFreedHooks;

// ZemCheckTextFormats compares these with the current window. Freeing the formats does not reset
// them.
float g_formatsDpiScale = 1.0f;
int g_formatsZoomTenths = 10;
int64_t g_formatsBuilt = 0;

// slot is the address of the shared global, so one loop can fill them all; size is the value
// before DPI and zoom are applied.
struct FormatSpec {
  ZemTextFormat** slot;
  float size;
  int32_t weight;
  int32_t alignment;
  bool ellipsis;
};

// Every shared format except the two wrapping ones, which are made by hand.
const FormatSpec kFormats[] = {
    {&ZemFmtLabelMedium, 12, 500, kZemAlignLeading, false},
    {&ZemFmtUi, 12, 400, kZemAlignLeading, true},
    {&ZemFmtHeader, 12, 500, kZemAlignLeading, true},
    {&ZemFmtHeaderRight, 12, 500, kZemAlignTrailing, true},
    {&ZemFmtRow, 12.5f, 400, kZemAlignLeading, true},
    {&ZemFmtRowBold, 12.5f, 600, kZemAlignLeading, true},
    {&ZemFmtText, 12, 400, kZemAlignLeading, true},
    {&ZemFmtSmall, 11, 400, kZemAlignLeading, true},
    {&ZemFmtStatus, 12, 400, kZemAlignLeading, true},
    {&ZemFmtHeadingCenter, 14, 500, kZemAlignCentre, false},
    {&ZemFmtCenter, 12, 400, kZemAlignCentre, true},
    {&ZemFmtFigure, 22, 600, kZemAlignTrailing, false},
    {&ZemFmtTitle, 13, 600, kZemAlignLeading, true},
    {&ZemFmtSearchBox, 12, 400, kZemAlignLeading, false},
    {&ZemFmtCapsule, 11.5f, 500, kZemAlignLeading, false},
    {&ZemFmtGuideTitle, 14, 600, kZemAlignLeading, false},
};

// Must name every shared format, the wrapping ones included. With too few entries the array ends
// in null addresses, which ZemFreeTextFormats would dereference.
ZemTextFormat** const kAllFormats[kZemSharedFormatCount] = {
    &ZemFmtLabelMedium, &ZemFmtUi, &ZemFmtHeader, &ZemFmtHeaderRight, &ZemFmtRow, &ZemFmtRowBold,
    &ZemFmtText, &ZemFmtSmall, &ZemFmtStatus, &ZemFmtHeadingCenter, &ZemFmtCenter, &ZemFmtFigure,
    &ZemFmtTitle, &ZemFmtSearchBox, &ZemFmtNotice, &ZemFmtCapsule, &ZemFmtGuideTitle, &ZemFmtGuideBody,
};

// Zoom is held in tenths: a DPI scale of 1.5 with zoomTenths 12 gives 1.5 * 1.2 = 1.8, so a size
// 12 format is made at 21.6.
float WindowScale(const ZemDrawWindow& w) { return w.dpiScale * (w.zoomTenths / 10.0f); }

// The return code is dropped, so a failure shows only as a null brush; ZemRebuildBrushes tests for
// that before recolouring.
ZemBrush* MakeSolid(ZemRenderTarget* target, const ZemColor& c) {
  ZemBrush* b = nullptr;
  ZemActiveOps->CreateSolidBrush(target, &c, &b);
  return b;
}

// Clearing the field keeps a second release from reaching the same brush again.
void ReleaseBrushField(ZemBrush** field) {
  ZemReleaseBrush(*field);
  *field = nullptr;
}

// A wrapping format made with its own line spacing.
ZemTextFormat* MakeWrappingFormat(float size, float scale, int32_t wrapping, float spacing, float baseline) {
  ZemTextFormat* f = nullptr;
  ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, size * scale, L"zh-cn", &f);
  if (f) {
    ZemActiveOps->SetFormatWrapping(f, wrapping);
    // Spacing and baseline must grow with the font or zoomed lines would crowd: at scale 1.5, 19.4
    // and 14.6 become 29.1 and 21.9.
    ZemActiveOps->SetFormatLineSpacing(f, kZemLineSpacingUniform, spacing * scale, baseline * scale);
  }
  return f;
}

}  // namespace

void ZemSetDrawWindowSource(bool (*current)(ZemDrawWindow*)) { g_windowSource = current; }

bool ZemCurrentDrawWindow(ZemDrawWindow* out) {
  *out = ZemDrawWindow{};
  // A window without a resources record counts as no window, so callers may dereference resources
  // after a true answer.
  return g_windowSource && g_windowSource(out) && out->resources;
}

// Hooks are not checked for duplicates and cannot be removed here: one added twice runs twice, and
// it must stay callable as long as resources are released.
void ZemAddReleaseAllDeviceResourcesHook(void (*hook)()) { g_releaseAllHooks.push_back(hook); }
void ZemAddTextFormatsFreedHook(void (*hook)()) { g_formatsFreedHooks.push_back(hook); }

void ZemPaletteBrushColors(ZemColor out[kZemPaletteBrushCount]) {
  const ZemPalette& p = ZemCurrentPalette;
  for (int i = 0; i <= 8; ++i) out[i] = p[i];
  // Palette entry 9 has no brush in this range: brush 9 takes p[10] and brush 14 takes p[15]. A
  // change in palette order must be matched here or painters get wrong colours.
  for (int i = 9; i <= 14; ++i) out[i] = p[i + 1];
  out[15] = p[kZemSnippet];
}

void ZemCreateGradientBrushes() {
  ZemDrawWindow w;
  if (!ZemCurrentDrawWindow(&w) || !ZemActiveOps) return;
  ZemWindowDeviceResources& r = *w.resources;
  // The old gradients go even when there is no surface to make new ones on, so none from a former
  // palette stays behind.
  ReleaseBrushField(&r.fadeGradient);
  ReleaseBrushField(&r.verticalAccentGradient);
  ReleaseBrushField(&r.horizontalAccentGradient);
  if (!r.drawingSurface) return;
  const ZemPalette& p = ZemCurrentPalette;
  // On the 100-unit axis used below, the fade is fully clear at 88.
  const ZemGradientStop fade[2] = {{0, p[kZemAccentSoft]}, {0.88f, {0, 0, 0, 0}}};
  const ZemGradientStop accent[2] = {{0, p[kZemAccent]}, {1, p[kZemAccent2]}};
  ZemActiveOps->CreateLinearBrush(r.drawingSurface, {0, 0}, {100, 0}, fade, 2, &r.fadeGradient);
  ZemActiveOps->CreateLinearBrush(r.drawingSurface, {0, 0}, {0, 100}, accent, 2, &r.verticalAccentGradient);
  ZemActiveOps->CreateLinearBrush(r.drawingSurface, {0, 0}, {260, 0}, accent, 2, &r.horizontalAccentGradient);
}

// Overwrites the record's fields without releasing what they held, so the record must be new or
// already released. If no target can be made it stops there, with no brushes made and the shared
// formats left as they were.
void ZemCreateDeviceResources() {
  ZemDrawWindow w;
  if (!ZemCurrentDrawWindow(&w) || !w.hwnd || !ZemActiveOps) return;
  ZemWindowDeviceResources& r = *w.resources;
  RECT rc{};
  GetClientRect(w.hwnd, &rc);
  r.drawingSurface = nullptr;
  // The client area can be empty, for instance while the window is minimised, so each side is
  // raised to at least 1.
  ZemActiveOps->CreateTarget(w.hwnd, rc.right < 1 ? 1 : rc.right, rc.bottom < 1 ? 1 : rc.bottom, &r.drawingSurface);
  if (!r.drawingSurface) return;
  // The hook hands over a new reference; the ZemHandle carries it until the release function gives
  // it back.
  if (!ZemGdiPlusActive && ZemActiveBackEndHooks.deviceContextOf) {
    if (void* dc = ZemActiveBackEndHooks.deviceContextOf(r.drawingSurface)) r.drawingContext = new ZemHandle(dc);
  }
  ZemColor colors[kZemPaletteBrushCount];
  ZemPaletteBrushColors(colors);
  for (int i = 0; i < kZemPaletteBrushCount; ++i) r.paletteBrushes[i] = MakeSolid(r.drawingSurface, colors[i]);
  r.whiteBrush = MakeSolid(r.drawingSurface, {1, 1, 1, 1});
  // RGB 224, 68, 46. Unlike errorBrush, it does not follow the palette.
  r.redBrush = MakeSolid(r.drawingSurface, {0.878431f, 0.266667f, 0.180392f, 1});
  r.errorBrush = MakeSolid(r.drawingSurface, ZemCurrentPalette[kZemErr]);
  ZemCreateGradientBrushes();
  ZemCreateTextFormats();
}

void ZemSearchWindowReleaseDeviceResources(ZemWindowDeviceResources* resources) {
  if (!resources) return;
  ZemWindowDeviceResources& r = *resources;
  // The context reference is given back before its target goes, and the cached layer is forgotten
  // while the target pointer can still identify it.
  if (r.drawingContext) {
    if (r.drawingContext->native && ZemActiveBackEndHooks.releaseDeviceContext) {
      ZemActiveBackEndHooks.releaseDeviceContext(r.drawingContext->native);
    }
    delete r.drawingContext;
    r.drawingContext = nullptr;
  }
  if (r.drawingSurface && ZemActiveBackEndHooks.forgetTargetLayer) {
    ZemActiveBackEndHooks.forgetTargetLayer(r.drawingSurface);
  }
  ZemReleaseTarget(r.drawingSurface);
  r.drawingSurface = nullptr;
  for (ZemBrush*& b : r.paletteBrushes) ReleaseBrushField(&b);
  for (ZemBrush** b : {&r.whiteBrush, &r.redBrush, &r.errorBrush, &r.fadeGradient, &r.verticalAccentGradient,
                       &r.horizontalAccentGradient}) {
    ReleaseBrushField(b);
  }
  for (ZemBitmap*& b : r.logoBitmaps) {
    ZemBitmapRelease(b);
    b = nullptr;
  }
  // The map holds plain pointers, so clear() alone would lose the brushes without releasing them.
  for (auto& [key, brush] : r.colorBrushes) ZemReleaseBrush(brush);
  r.colorBrushes.clear();
  for (auto& [key, bitmap] : r.bitmapCache) ZemBitmapRelease(bitmap);
  r.bitmapCache.clear();
  // Hooks are not told which window was released; they run for each non-null record, even one that
  // held nothing.
  for (auto hook : g_releaseAllHooks) hook();
}

void ZemResizeTarget(int32_t width, int32_t height) {
  ZemDrawWindow w;
  if (!ZemCurrentDrawWindow(&w) || !ZemActiveOps || !w.resources->drawingSurface) return;
  ZemActiveOps->Resize(w.resources->drawingSurface, width < 1 ? 1 : width, height < 1 ? 1 : height);
}

// Components are expected in 0..1. {1, 0.5, 0, 1} gives 0xffff7f00, since 127.5 is cut to 127.
// Colours that fall in the same step share a key, and so share the brush made for the first of
// them.
uint32_t ZemColorKey(const ZemColor& c) {
  auto byte = [](float v) { return static_cast<uint32_t>(static_cast<int>(v * 255.0f)) & 0xff; };
  return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// The cache owns the result: callers must not release it, nor keep it past the release of the
// window's device resources. A failure is not stored, so the next call tries again.
ZemBrush* ZemBrushForColor(const ZemColor& color) {
  ZemDrawWindow w;
  if (!ZemCurrentDrawWindow(&w) || !ZemActiveOps || !w.resources->drawingSurface) return nullptr;
  const uint32_t key = ZemColorKey(color);
  auto it = w.resources->colorBrushes.find(key);
  if (it != w.resources->colorBrushes.end()) return it->second;
  ZemBrush* b = nullptr;
  if (ZemActiveOps->CreateSolidBrush(w.resources->drawingSurface, &color, &b) < 0 || !b) {
    ZemReleaseBrush(b);
    return nullptr;
  }
  w.resources->colorBrushes[key] = b;
  return b;
}

// Overwrites *out without releasing an earlier format, so the caller frees that first. *out stays
// null if creation fails.
void ZemMakeTextFormat(ZemTextFormat** out, float size, float scale, int32_t weight, int32_t textAlignment,
                       int32_t paragraphAlignment, int32_t wrapping, bool ellipsis) {
  *out = nullptr;
  if (!ZemActiveOps) return;
  ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, weight, 0, 5, size * scale, L"zh-cn", out);
  if (!*out) return;
  ZemActiveOps->SetTextAlignment(*out, textAlignment);
  ZemActiveOps->SetParagraphAlignment(*out, paragraphAlignment);
  ZemActiveOps->SetFormatWrapping(*out, wrapping);
  if (ellipsis) ZemActiveOps->SetFormatEllipsis(*out);
}

void ZemMakeScaledTextFormat(ZemTextFormat** out, float size, int32_t weight, int32_t textAlignment,
                             bool ellipsis) {
  ZemDrawWindow w;
  // With no source installed, w keeps its defaults and the scale is 1.0 * 10 / 10 = 1.
  ZemCurrentDrawWindow(&w);
  ZemMakeTextFormat(out, size, WindowScale(w), weight, textAlignment, kZemParagraphCentre, kZemNoWrap, ellipsis);
}

void ZemCreateTextFormats() {
  // The slots are about to be overwritten, so the old formats must go first. Without a back end
  // the slots are then left null.
  ZemFreeTextFormats();
  if (!ZemActiveOps) return;
  ZemDrawWindow w;
  ZemCurrentDrawWindow(&w);
  const float scale = WindowScale(w);
  for (const FormatSpec& f : kFormats) ZemMakeScaledTextFormat(f.slot, f.size, f.weight, f.alignment, f.ellipsis);
  ZemFmtNotice = MakeWrappingFormat(12.5f, scale, kZemWrapCharacter, 19.4f, 14.6f);
  ZemFmtGuideBody = MakeWrappingFormat(12, scale, kZemWrap, 20.4f, 15.2f);
  g_formatsDpiScale = w.dpiScale;
  g_formatsZoomTenths = w.zoomTenths;
  ++g_formatsBuilt;
}

void ZemFreeTextFormats() {
  for (ZemTextFormat** f : kAllFormats) {
    ZemReleaseTextFormat(*f);
    *f = nullptr;
  }
  if (ZemActiveBackEndHooks.forgetAllTrimmingSigns) ZemActiveBackEndHooks.forgetAllTrimmingSigns();
  // Runs once the slots are null, so a hook that reads a shared format does not find a released
  // one. Rebuilding passes through here too.
  for (auto hook : g_formatsFreedHooks) hook();
}

// One format stands for the whole set, since they are built and freed together.
bool ZemTextFormatsExist() { return ZemFmtLabelMedium != nullptr; }
float ZemTextFormatsDpiScale() { return g_formatsDpiScale; }
int ZemTextFormatsZoomTenths() { return g_formatsZoomTenths; }
int64_t ZemTextFormatsBuildCount() { return g_formatsBuilt; }

void ZemCheckTextFormats() {
  // Formats that were never made are not created here; that is left to ZemCreateDeviceResources.
  if (!ZemTextFormatsExist()) return;
  ZemDrawWindow w;
  if (!ZemCurrentDrawWindow(&w)) return;
  // An unordered comparison (NaN) counts as different.
  if (!(w.dpiScale == g_formatsDpiScale) || w.zoomTenths != g_formatsZoomTenths) ZemCreateTextFormats();
}

void ZemRebuildBrushes() {
  // Counted before the window is looked up, so a palette change registers even when no window is
  // current.
  ++ZemPaletteGeneration;
  ZemDrawWindow w;
  const bool haveWindow = ZemCurrentDrawWindow(&w);
  if (haveWindow && ZemActiveOps && w.resources->drawingSurface) {
    ZemWindowDeviceResources& r = *w.resources;
    ZemColor colors[kZemPaletteBrushCount];
    ZemPaletteBrushColors(colors);
    for (int i = 0; i < kZemPaletteBrushCount; ++i) {
      // Recolouring in place keeps brush pointers valid. colorBrushes needs no update, because its
      // keys are colours and not palette entries.
      if (r.paletteBrushes[i]) ZemActiveOps->SetBrushColor(r.paletteBrushes[i], &colors[i]);
    }
    if (r.errorBrush) ZemActiveOps->SetBrushColor(r.errorBrush, &ZemCurrentPalette[kZemErr]);
    ZemCreateGradientBrushes();
  }
  if (haveWindow && w.hwnd) InvalidateRect(w.hwnd, nullptr, FALSE);
}

// Drawing resources the program shares: each search window's render target and
// fixed brushes, the 18 shared text formats sized for the current window, and
// the per-window brush cache keyed by colour. The window model owns the
// records and tells this file which window is current (ZemSetDrawWindowSource).
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "app/ui/render/render_ops.h"

// Palette brush indices; painters pick brushes by them.
enum ZemBrushIndex : int {
  kZemBrushBg1, kZemBrushBg2, kZemBrushPanel, kZemBrushPanel2, kZemBrushBorder, kZemBrushBorderStrong,
  kZemBrushText, kZemBrushTextDim, kZemBrushTextFaint, kZemBrushAccent, kZemBrushAccent2,
  kZemBrushAccentSoft, kZemBrushRowHover, kZemBrushHl, kZemBrushHlBg, kZemBrushSnippet,
};
constexpr int kZemPaletteBrushCount = 16;

// What a search window holds for drawing.
struct ZemWindowDeviceResources {
  ZemRenderTarget* drawingSurface = nullptr;
  // The target's Direct2D device context for colour fonts (Direct2D only; may be null).
  ZemHandle* drawingContext = nullptr;
  ZemBrush* paletteBrushes[kZemPaletteBrushCount] = {};
  ZemBrush* whiteBrush = nullptr;
  ZemBrush* redBrush = nullptr;
  ZemBrush* errorBrush = nullptr;
  ZemBrush* fadeGradient = nullptr;           // (0,0)->(100,0): accent-soft to clear at 0.88
  ZemBrush* verticalAccentGradient = nullptr;  // (0,0)->(0,100): accent to accent2
  ZemBrush* horizontalAccentGradient = nullptr;  // (0,0)->(260,0): accent to accent2
  ZemBitmap* logoBitmaps[2] = {};
  std::unordered_map<uint32_t, ZemBrush*> colorBrushes;
  // Row icons of the result views (they add and evict entries themselves).
  std::unordered_map<std::wstring, ZemBitmap*> bitmapCache;
};

// What the drawing layer needs of the current search window.
struct ZemDrawWindow {
  HWND hwnd = nullptr;
  float dpiScale = 1.0f;
  int zoomTenths = 10;
  ZemWindowDeviceResources* resources = nullptr;
};
// Installed by the window model: fills the current window; false when there is none.
void ZemSetDrawWindowSource(bool (*current)(ZemDrawWindow* out));
bool ZemCurrentDrawWindow(ZemDrawWindow* out);

// Hooks run by ZemSearchWindowReleaseDeviceResources after the window's own
// resources (the other painters' cached drawing objects), and by
// ZemFreeTextFormats (edit boxes drop the formats they refer to).
void ZemAddReleaseAllDeviceResourcesHook(void (*hook)());
void ZemAddTextFormatsFreedHook(void (*hook)());

// Makes the current window's target, brushes, gradients and the shared formats.
void ZemCreateDeviceResources();
// Releases all of a window's resources (context, cached layer, target, brushes,
// gradients, logos, colour cache, bitmap cache), then runs the release hooks.
void ZemSearchWindowReleaseDeviceResources(ZemWindowDeviceResources* resources);
// Each dimension below 1 becomes 1; nothing without a target.
void ZemResizeTarget(int32_t width, int32_t height);

// Cached solid brush of that colour for the current window (key: the bytes
// trunc(c * 255) as ARGB); null without a target or when it cannot be made.
ZemBrush* ZemBrushForColor(const ZemColor& color);
uint32_t ZemColorKey(const ZemColor& color);
void ZemPaletteBrushColors(ZemColor out[kZemPaletteBrushCount]);
void ZemCreateGradientBrushes();

// The shared text formats ("Segoe UI", zh-cn).
extern ZemTextFormat* ZemFmtLabelMedium;
extern ZemTextFormat* ZemFmtUi;
extern ZemTextFormat* ZemFmtHeader;
extern ZemTextFormat* ZemFmtHeaderRight;
extern ZemTextFormat* ZemFmtRow;
extern ZemTextFormat* ZemFmtRowBold;
extern ZemTextFormat* ZemFmtText;
extern ZemTextFormat* ZemFmtSmall;
extern ZemTextFormat* ZemFmtStatus;
extern ZemTextFormat* ZemFmtHeadingCenter;
extern ZemTextFormat* ZemFmtCenter;
extern ZemTextFormat* ZemFmtFigure;
extern ZemTextFormat* ZemFmtTitle;
extern ZemTextFormat* ZemFmtSearchBox;
extern ZemTextFormat* ZemFmtNotice;
extern ZemTextFormat* ZemFmtCapsule;
extern ZemTextFormat* ZemFmtGuideTitle;
extern ZemTextFormat* ZemFmtGuideBody;
constexpr int kZemSharedFormatCount = 18;

void ZemCreateTextFormats();
void ZemFreeTextFormats();
// The scale and zoom the formats were built for (meaningful while they exist).
bool ZemTextFormatsExist();
float ZemTextFormatsDpiScale();
int ZemTextFormatsZoomTenths();
// Rebuilds the formats when they exist and were built for another scale or zoom
// than the current window's (the window model calls this when a window becomes current).
void ZemCheckTextFormats();
// Times the formats were built (for tests and the formats bench).
int64_t ZemTextFormatsBuildCount();

void ZemMakeTextFormat(ZemTextFormat** out, float size, float scale, int32_t weight, int32_t textAlignment,
                       int32_t paragraphAlignment, int32_t wrapping, bool ellipsis);
// Scale of the current window, paragraph centre, no wrapping.
void ZemMakeScaledTextFormat(ZemTextFormat** out, float size, int32_t weight, int32_t textAlignment,
                             bool ellipsis);

// Back-end hooks: the Direct2D back end drops the cached layer of a target and
// the trimming signs of formats, and hands out a target's device context.
struct ZemBackEndHooks {
  void (*forgetTargetLayer)(ZemRenderTarget* target) = nullptr;
  void (*forgetAllTrimmingSigns)() = nullptr;
  // New reference to the target's device context, or null.
  void* (*deviceContextOf)(ZemRenderTarget* target) = nullptr;
  void (*releaseDeviceContext)(void* context) = nullptr;
  // Draws through the device context with colour fonts (text or layout).
  void (*drawTextWithContext)(void* context, const wchar_t* text, uint32_t length, ZemTextFormat* f,
                              const ZemRect* box, ZemBrush* b, uint32_t options) = nullptr;
  void (*drawLayoutWithContext)(void* context, ZemPoint origin, ZemTextLayout* l, ZemBrush* b,
                                uint32_t options) = nullptr;
};
extern ZemBackEndHooks ZemActiveBackEndHooks;

// The Direct2D/DirectWrite back end, the default one: HWND render targets at
// 96 DPI, DirectWrite text in the GDI-classic ClearType mode with the system's
// gamma and contrast, and WIC bitmaps. Most slots are one Direct2D or
// DirectWrite call on the handle's native object. The Direct2D factory is
// single-threaded: UI thread only.
#pragma once
#include <string>

#include "app/ui/render/render_ops.h"

extern const ZemRenderOps ZemD2DRenderOps;

// Makes the factories and rendering parameters; on success the Direct2D table
// is active. False (nothing kept) when a factory cannot be made.
bool ZemInitDirect2D();
void ZemShutdownDirect2D();

// After a start: false when DirectWrite has no font to draw text with (no
// system collection, or no installed family); the reason for the log. A format
// whose family is not installed is made with an installed fallback family.
bool ZemD2DDrawsText();
std::string ZemD2DTextProblem();

// Drops the cached layer of a target (its entry is also dropped by FreeTarget).
void ZemForgetTargetLayer(ZemRenderTarget* target);
// Drops the cached ellipsis sign of a format (also dropped by FreeTextFormat).
void ZemForgetTrimmingSign(ZemTextFormat* format);

// For tests: the shared round stroke's use count and native object, and the
// sizes of the two caches.
int ZemD2DRoundStrokeUses();
const void* ZemD2DRoundStrokeNative();
size_t ZemD2DLayerCacheSize();
size_t ZemD2DTrimmingCacheSize();
// The interpolation mode the last DrawBitmap used: 0 nearest, 1 linear,
// 5 high-quality cubic through the device context.
int ZemD2DLastInterpolation();

// The GDI+ table and the back end's start and shutdown.
#include <wincodec.h>

#include "app/ui/render/gdiplus/gdiplus_internal.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"

namespace zemgdisurface {
// These are declared by hand, so the parameter types have to match the definitions exactly. A
// changed parameter would declare another overload, and the table below would then ask the linker
// for a function that nobody defines.
int32_t CreateTarget(HWND, int32_t, int32_t, ZemRenderTarget**);
void FreeTarget(void*);
void BeginDraw(ZemRenderTarget*);
int32_t EndDraw(ZemRenderTarget*);
void Clear(ZemRenderTarget*, const ZemColor*);
void Resize(ZemRenderTarget*, int32_t, int32_t);
ZemSize GetPixelSize(ZemRenderTarget*);
void PushClip(ZemRenderTarget*, const ZemRect*, int32_t);
void PopClip(ZemRenderTarget*);
void SetRotation(ZemRenderTarget*, float, ZemPoint);
void ResetTransform(ZemRenderTarget*);
void PushLayer(ZemRenderTarget*, const ZemRect*, float);
void PopLayer(ZemRenderTarget*);
}  // namespace zemgdisurface

namespace zemgdishapes {
void FillRect(ZemRenderTarget*, const ZemRect*, ZemBrush*);
void FillRoundRect(ZemRenderTarget*, const ZemRoundRect*, ZemBrush*);
void DrawRect(ZemRenderTarget*, const ZemRect*, ZemBrush*, float, ZemStrokeStyle*);
void DrawRoundRect(ZemRenderTarget*, const ZemRoundRect*, ZemBrush*, float, ZemStrokeStyle*);
void DrawLine(ZemRenderTarget*, ZemPoint, ZemPoint, ZemBrush*, float, ZemStrokeStyle*);
void DrawEllipse(ZemRenderTarget*, const ZemEllipse*, ZemBrush*, float, ZemStrokeStyle*);
void FillEllipse(ZemRenderTarget*, const ZemEllipse*, ZemBrush*);
int32_t CreateBitmapFromWic(ZemRenderTarget*, IWICBitmapSource*, ZemBitmap**);
int32_t CreateBitmapFromPixels(ZemRenderTarget*, int32_t, int32_t, uint32_t, const void*, ZemBitmap**);
void DrawBitmap(ZemRenderTarget*, ZemBitmap*, const ZemRect*, float, int32_t, const ZemRect*);
ZemSize GetBitmapSize(ZemBitmap*);
void FreeBitmap(void*);
int32_t UpdateBitmapPixels(ZemBitmap*, int32_t, int32_t, uint32_t, const void*);
int32_t CreateSolidBrush(ZemRenderTarget*, const ZemColor*, ZemBrush**);
int32_t CreateLinearBrush(ZemRenderTarget*, ZemPoint, ZemPoint, const ZemGradientStop*, uint32_t, ZemBrush**);
int32_t CreateRadialBrush(ZemRenderTarget*, ZemPoint, ZemPoint, float, float, const ZemGradientStop*, uint32_t, ZemBrush**);
void SetBrushColor(ZemBrush*, const ZemColor*);
ZemColor GetBrushColor(ZemBrush*);
void FreeBrush(void*);
void SetLinearStart(ZemBrush*, ZemPoint);
void SetLinearEnd(ZemBrush*, ZemPoint);
int32_t CreateRoundStroke(ZemStrokeStyle**);
void FreeStroke(void*);
int32_t CreateRoundRectGeometry(const ZemRoundRect*, ZemGeometry**);
int32_t CreateRingGeometry(const ZemRoundRect*, const ZemRoundRect*, ZemGeometry**);
void CreatePolygonGeometry(const ZemPoint*, int32_t, ZemGeometry**);
void FillGeometry(ZemRenderTarget*, ZemGeometry*, ZemBrush*);
void FillGeometryClipped(ZemRenderTarget*, ZemGeometry*, const ZemRect*, ZemBrush*);
void FreeGeometry(void*);
}  // namespace zemgdishapes

using namespace zemgdisurface;
using namespace zemgdishapes;
namespace t = zemgditext;

// Entries are matched to the fields of ZemRenderOps by position alone. Neighbours with one
// signature, such as SetLinearStart and SetLinearEnd, can change places without a compile error,
// and an entry left off the end becomes null instead of failing to compile. A new field needs its
// entry at the same place here.
const ZemRenderOps ZemGdiPlusRenderOps = {
    CreateTarget, FreeTarget, BeginDraw, EndDraw, Clear, Resize, GetPixelSize, FillRect, FillRoundRect, DrawRect,
    DrawRoundRect, zemgdishapes::DrawLine, DrawEllipse, FillEllipse, t::DrawText, t::DrawTextLayout, PushClip,
    PopClip, SetRotation, ResetTransform, PushLayer, PopLayer, CreateBitmapFromWic, CreateBitmapFromPixels,
    DrawBitmap, GetBitmapSize, FreeBitmap, CreateSolidBrush, CreateLinearBrush, CreateRadialBrush, SetBrushColor,
    GetBrushColor, FreeBrush, SetLinearStart, SetLinearEnd, t::SetRangeWeight, t::SetRangeStyle,
    t::SetRangeFamily, t::SetRangeSize, t::SetRangeBrush, t::SetRangeUnderline, t::HitTestRange, t::HitTestPoint,
    t::SetFormatEllipsis, t::SetLayoutEllipsis, CreateRoundStroke, FreeStroke, CreateRoundRectGeometry,
    CreateRingGeometry, CreatePolygonGeometry, FillGeometry, FillGeometryClipped, FreeGeometry,
    t::CreateTextFormat, t::SetTextAlignment, t::SetParagraphAlignment, t::SetFormatWrapping,
    t::SetFormatLineSpacing, t::GetFontSize, t::FreeTextFormat, t::CreateTextLayout, t::GetLayoutMetrics,
    t::SetLayoutWrapping, t::SetLayoutLineSpacing, t::HitTestPosition, t::FreeTextLayout, UpdateBitmapPixels,
};

namespace {
// Zero means GDI+ is not started; shutdown tests this before it calls GdiplusShutdown.
ULONG_PTR g_gdiplusToken = 0;
// True only while a successful CoInitializeEx made here still waits for its CoUninitialize.
bool g_comStarted = false;
}  // namespace

// Starts GDI+, COM and the imaging factory in that order and makes the table active only once the
// factory exists. On failure it returns false, with whatever it had started taken down again.
bool ZemInitGdiPlus() {
  Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&g_gdiplusToken, &input, nullptr) != Gdiplus::Ok) return false;
  // S_FALSE, which means COM was already up on this thread, is a success too and has to be
  // balanced. If the thread is in another apartment mode the call fails, COM stays usable, and the
  // flag stays false so that shutdown does not undo another caller's start.
  g_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  // A factory that already exists is kept and used, and shutdown releases it all the same.
  if (!ZemImagingFactory &&
      FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                              reinterpret_cast<void**>(&ZemImagingFactory)))) {
    ZemImagingFactory = nullptr;
    // This works on a half-made state, because handles that are still null or zero are skipped.
    ZemShutdownGdiPlus();
    return false;
  }
  zemgdi::g_measureDc = CreateCompatibleDC(nullptr);
  ZemActiveOps = &ZemGdiPlusRenderOps;
  ZemGdiPlusActive = true;
  // No native text factory stands behind this handle: the object is non-null, its native pointer
  // is null.
  if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
  return true;
}

// Resets each global after freeing it, so a second call finds nothing left to free and a later
// ZemInitGdiPlus starts afresh.
void ZemShutdownGdiPlus() {
  // If another back end's table is active, it stays active.
  if (ZemActiveOps == &ZemGdiPlusRenderOps) ZemActiveOps = nullptr;
  ZemGdiMemoClear();
  ZemGdiPlusActive = false;
  delete ZemTextFactory;
  ZemTextFactory = nullptr;
  if (zemgdi::g_measureDc) DeleteDC(zemgdi::g_measureDc);
  zemgdi::g_measureDc = nullptr;
  // The factory is a COM object, so it has to be released before CoUninitialize.
  if (ZemImagingFactory) ZemImagingFactory->Release();
  ZemImagingFactory = nullptr;
  if (g_comStarted) CoUninitialize();
  g_comStarted = false;
  // GDI+ stops last, since its objects must not be used or deleted after GdiplusShutdown.
  if (g_gdiplusToken) Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;
}

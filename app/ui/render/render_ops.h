// The drawing interface: one table of 67 operations that every painter calls
// through `ZemActiveOps`, so no painter knows which back end draws. The table
// exists for Direct2D/DirectWrite (d2d/), for GDI+ with a GDI text engine
// (gdiplus/) and for tests (recording/). Coordinates are pixels of the
// window's client area; every target is made at 96 DPI, so one unit is one
// physical pixel. Enumeration arguments take the values of the published
// Direct2D and DirectWrite enumerations in every back end.
//
// Handles: each Create slot stores a small heap object holding the back end's
// native object. Deleting a handle does not free its native object: the Free
// slots take the native object itself (and accept null). Release a handle with
// ZemReleaseTarget/Brush/TextFormat/Layout or, for bitmaps, ZemBitmapRelease.
// Callers set an out handle to null before a Create slot and treat a null
// handle after it as failure. UI thread only.
#pragma once
#include <cstdint>

struct HWND__;
typedef HWND__* HWND;
struct IWICBitmapSource;

struct ZemPoint { float x, y; };
struct ZemRect { float left, top, right, bottom; };
struct ZemRoundRect { ZemRect rect; float radiusX, radiusY; };
struct ZemEllipse { ZemPoint centre; float radiusX, radiusY; };
// Each channel 0..1, straight (not premultiplied) alpha.
struct ZemColor { float r, g, b, a; };
struct ZemGradientStop { float position; ZemColor color; };
// UTF-16 code units.
struct ZemTextRange { uint32_t start, length; };
struct ZemTextMetrics {
  float left, top, width, widthIncludingTrailingWhitespace, height;
};
struct ZemHitTestMetrics {
  uint32_t textPosition, length;
  float left, top, width, height;
  uint32_t bidiLevel;
  int32_t isText, isTrimmed;
};
// GetPixelSize / GetBitmapSize.
struct ZemSize { uint32_t width, height; };

// A native object of the active back end.
class ZemHandle {
 public:
  explicit ZemHandle(void* native = nullptr) : native(native) {}
  virtual ~ZemHandle() = default;
  void* native;
};
using ZemRenderTarget = ZemHandle;
using ZemGeometry = ZemHandle;
using ZemStrokeStyle = ZemHandle;
using ZemTextFormat = ZemHandle;
using ZemTextLayout = ZemHandle;

class ZemBrush : public ZemHandle {
 public:
  using ZemHandle::ZemHandle;
  // 1 solid, 2 gradient.
  virtual int Kind() const { return 0; }
};
class ZemSolidBrush : public ZemBrush {
 public:
  using ZemBrush::ZemBrush;
  int Kind() const override { return 1; }
};
class ZemGradientBrush : public ZemBrush {
 public:
  using ZemBrush::ZemBrush;
  int Kind() const override { return 2; }
};

// Shared by its holders: each holder drops one reference (ZemBitmapRelease);
// the one that brings the count to 0 frees the native bitmap.
class ZemBitmap : public ZemHandle {
 public:
  using ZemHandle::ZemHandle;
  int32_t refCount = 1;
};

// Values passed by the program (DirectWrite/Direct2D numbering).
enum : int32_t {
  kZemAlignLeading = 0, kZemAlignTrailing = 1, kZemAlignCentre = 2,
  kZemParagraphNear = 0, kZemParagraphFar = 1, kZemParagraphCentre = 2,
  kZemWrap = 0, kZemNoWrap = 1, kZemWrapCharacter = 4,
  kZemLineSpacingUniform = 1,
  kZemWeightNormal = 400, kZemWeightMedium = 500, kZemWeightSemibold = 600,
};
enum : uint32_t { kZemTextClip = 0x2, kZemTextColorFonts = 0x4 };
// EndDraw: the device was lost; the target and everything made on it must be made again.
constexpr int32_t kZemRecreateTarget = static_cast<int32_t>(0x8899000Cu);
constexpr int32_t kZemEFail = static_cast<int32_t>(0x80004005u);
constexpr int32_t kZemEInvalidArg = static_cast<int32_t>(0x80070057u);

// 67 slots, in this order. "code" results are 32-bit statuses, negative on failure.
struct ZemRenderOps {
  // Surface.
  int32_t (*CreateTarget)(HWND hwnd, int32_t width, int32_t height, ZemRenderTarget** out);  // 0
  void (*FreeTarget)(void* native);                                                           // 1
  void (*BeginDraw)(ZemRenderTarget* t);                                                       // 2
  int32_t (*EndDraw)(ZemRenderTarget* t);        // 3: 0, kZemRecreateTarget or another failure
  void (*Clear)(ZemRenderTarget* t, const ZemColor* c);                                        // 4
  void (*Resize)(ZemRenderTarget* t, int32_t width, int32_t height);                           // 5
  ZemSize (*GetPixelSize)(ZemRenderTarget* t);                                                 // 6
  // Shapes.
  void (*FillRect)(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b);                         // 7
  void (*FillRoundRect)(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b);               // 8
  void (*DrawRect)(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b, float width, ZemStrokeStyle* s);   // 9
  void (*DrawRoundRect)(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b, float width,
                        ZemStrokeStyle* s);                                                    // 10
  void (*DrawLine)(ZemRenderTarget* t, ZemPoint from, ZemPoint to, ZemBrush* b, float width,
                   ZemStrokeStyle* s);                                                         // 11
  void (*DrawEllipse)(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b, float width,
                      ZemStrokeStyle* s);                                                      // 12
  void (*FillEllipse)(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b);                   // 13
  // Text in a box, and a prepared layout at an origin.
  void (*DrawText)(ZemRenderTarget* t, const wchar_t* text, uint32_t length, ZemTextFormat* f,
                   const ZemRect* box, ZemBrush* b, uint32_t options, uint32_t measuringMode);  // 14
  void (*DrawTextLayout)(ZemRenderTarget* t, ZemPoint origin, ZemTextLayout* l, ZemBrush* b,
                         uint32_t options);                                                    // 15
  // Clip, transform, layers: pushes are balanced within a frame.
  void (*PushClip)(ZemRenderTarget* t, const ZemRect* r, int32_t antialiasMode);               // 16
  void (*PopClip)(ZemRenderTarget* t);                                                         // 17
  // Rotates what follows about the centre until ResetTransform.
  void (*SetRotation)(ZemRenderTarget* t, float degrees, ZemPoint centre);                     // 18
  void (*ResetTransform)(ZemRenderTarget* t);                                                  // 19
  void (*PushLayer)(ZemRenderTarget* t, const ZemRect* bounds, float opacity);                 // 20
  void (*PopLayer)(ZemRenderTarget* t);                                                        // 21
  // Bitmaps. A WIC source is 32-bit premultiplied BGRA.
  int32_t (*CreateBitmapFromWic)(ZemRenderTarget* t, IWICBitmapSource* source, ZemBitmap** out);  // 22
  int32_t (*CreateBitmapFromPixels)(ZemRenderTarget* t, int32_t width, int32_t height, uint32_t stride,
                                    const void* pixels, ZemBitmap** out);  // 23: alpha not used
  // Interpolation 0 (or less) nearest, 1 linear, 2 or more high quality; source null = whole.
  void (*DrawBitmap)(ZemRenderTarget* t, ZemBitmap* bmp, const ZemRect* dest, float opacity,
                     int32_t interpolation, const ZemRect* source);                            // 24
  ZemSize (*GetBitmapSize)(ZemBitmap* bmp);                                                    // 25
  void (*FreeBitmap)(void* native);                                                            // 26
  // Brushes.
  int32_t (*CreateSolidBrush)(ZemRenderTarget* t, const ZemColor* c, ZemBrush** out);          // 27
  int32_t (*CreateLinearBrush)(ZemRenderTarget* t, ZemPoint start, ZemPoint end,
                               const ZemGradientStop* stops, uint32_t count, ZemBrush** out);  // 28
  int32_t (*CreateRadialBrush)(ZemRenderTarget* t, ZemPoint centre, ZemPoint originOffset, float radiusX,
                               float radiusY, const ZemGradientStop* stops, uint32_t count,
                               ZemBrush** out);                                                // 29
  void (*SetBrushColor)(ZemBrush* solid, const ZemColor* c);                                   // 30
  ZemColor (*GetBrushColor)(ZemBrush* solid);                                                  // 31
  void (*FreeBrush)(void* native);                                                             // 32
  void (*SetLinearStart)(ZemBrush* linear, ZemPoint p);                                        // 33
  void (*SetLinearEnd)(ZemBrush* linear, ZemPoint p);                                          // 34
  // Ranges of a layout.
  int32_t (*SetRangeWeight)(ZemTextLayout* l, float weight, ZemTextRange r);                   // 35
  int32_t (*SetRangeStyle)(ZemTextLayout* l, int32_t style, ZemTextRange r);                   // 36
  int32_t (*SetRangeFamily)(ZemTextLayout* l, const wchar_t* family, ZemTextRange r);          // 37
  int32_t (*SetRangeSize)(ZemTextLayout* l, float size, ZemTextRange r);                       // 38
  int32_t (*SetRangeBrush)(ZemTextLayout* l, ZemBrush* b, ZemTextRange r);  // 39: null = drawing brush
  int32_t (*SetRangeUnderline)(ZemTextLayout* l, bool underline, ZemTextRange r);              // 40
  // Hit tests. HitTestRange: when capacity is too small the code is negative
  // and *count holds the number of entries needed.
  int32_t (*HitTestRange)(ZemTextLayout* l, uint32_t position, uint32_t length, float originX,
                          float originY, ZemHitTestMetrics* buffer, uint32_t capacity, uint32_t* count);  // 41
  bool (*HitTestPoint)(ZemTextLayout* l, float x, float y, int32_t* trailing, int32_t* inside,
                       ZemHitTestMetrics* m);                                                  // 42
  // Text that does not fit ends in an ellipsis at a character boundary.
  void (*SetFormatEllipsis)(ZemTextFormat* f);                                                 // 43
  void (*SetLayoutEllipsis)(ZemTextLayout* l);                                                 // 44
  // Strokes and geometries.
  int32_t (*CreateRoundStroke)(ZemStrokeStyle** out);  // 45: round caps and joins
  void (*FreeStroke)(void* native);                                                            // 46
  int32_t (*CreateRoundRectGeometry)(const ZemRoundRect* r, ZemGeometry** out);                // 47
  // The band between two rounded rectangles.
  int32_t (*CreateRingGeometry)(const ZemRoundRect* outer, const ZemRoundRect* inner, ZemGeometry** out);  // 48
  // One closed, filled figure; nothing for fewer than 3 points.
  void (*CreatePolygonGeometry)(const ZemPoint* points, int32_t count, ZemGeometry** out);     // 49
  void (*FillGeometry)(ZemRenderTarget* t, ZemGeometry* g, ZemBrush* b);                       // 50
  void (*FillGeometryClipped)(ZemRenderTarget* t, ZemGeometry* g, const ZemRect* clip, ZemBrush* b);  // 51
  void (*FreeGeometry)(void* native);                                                          // 52
  // Text formats and layouts (a layout is also a format for the setters).
  int32_t (*CreateTextFormat)(const wchar_t* family, void* collection, int32_t weight, int32_t style,
                              int32_t stretch, float size, const wchar_t* locale, ZemTextFormat** out);  // 53
  int32_t (*SetTextAlignment)(ZemTextFormat* f, int32_t alignment);                            // 54
  int32_t (*SetParagraphAlignment)(ZemTextFormat* f, int32_t alignment);                       // 55
  int32_t (*SetFormatWrapping)(ZemTextFormat* f, int32_t wrapping);                            // 56
  int32_t (*SetFormatLineSpacing)(ZemTextFormat* f, int32_t method, float spacing, float baseline);  // 57
  float (*GetFontSize)(ZemTextFormat* f);                                                      // 58
  void (*FreeTextFormat)(void* native);                                                        // 59
  int32_t (*CreateTextLayout)(const wchar_t* text, uint32_t length, ZemTextFormat* f, float maxWidth,
                              float maxHeight, ZemTextLayout** out);                           // 60
  int32_t (*GetLayoutMetrics)(ZemTextLayout* l, ZemTextMetrics* out);                          // 61
  int32_t (*SetLayoutWrapping)(ZemTextLayout* l, int32_t wrapping);                            // 62
  int32_t (*SetLayoutLineSpacing)(ZemTextLayout* l, int32_t method, float spacing, float baseline);  // 63
  bool (*HitTestPosition)(ZemTextLayout* l, uint32_t position, bool trailing, float* x, float* y,
                          ZemHitTestMetrics* m);                                               // 64
  void (*FreeTextLayout)(void* native);                                                        // 65
  // New pixels for a bitmap, in place: the bitmap's own size and format (from
  // pixels: alpha not used; from WIC: premultiplied). What is drawn after it
  // shows the new pixels; the bitmap is unchanged on failure (another size).
  int32_t (*UpdateBitmapPixels)(ZemBitmap* bmp, int32_t width, int32_t height, uint32_t stride,
                                const void* pixels);                                           // 66
};
constexpr int kZemRenderSlotCount = 67;
static_assert(sizeof(ZemRenderOps) == kZemRenderSlotCount * sizeof(void*), "67 slots");

// The active table; null before start-up chooses a back end.
extern const ZemRenderOps* ZemActiveOps;
// True with the GDI+ back end: no colour-font context is made.
extern bool ZemGdiPlusActive;
// Holds the DirectWrite factory (Direct2D back end) or nothing (GDI+).
extern ZemHandle* ZemTextFactory;
// One imaging factory for the process, made at start by either back end.
struct IWICImagingFactory;
extern IWICImagingFactory* ZemImagingFactory;

// Releases: Free slot on the native object when not null, then the handle is deleted.
void ZemReleaseTarget(ZemRenderTarget* target);
void ZemReleaseBrush(ZemBrush* brush);
void ZemReleaseTextFormat(ZemTextFormat* format);
void ZemCachedLayoutFree(ZemTextLayout* layout);
void ZemReleaseGeometry(ZemGeometry* geometry);
void ZemReleaseStroke(ZemStrokeStyle* stroke);
// Takes one more reference.
ZemBitmap* ZemBitmapAddRef(ZemBitmap* bitmap);
// Drops one reference; the last frees the native bitmap and deletes the handle.
void ZemBitmapRelease(ZemBitmap* bitmap);

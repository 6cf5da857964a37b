// Direct2D/DirectWrite back end. The layer cache and the trimming-sign cache
// are keyed by the native target and format, and FreeTarget/FreeTextFormat
// drop their entries, so an object made later at the same address never
// inherits a dead one's layer or sign.
//
// MinGW: COM methods that return structures (GetPixelSize, GetColor, ...) need
// the explicit hidden-pointer declarations to match the real ABI.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include "app/base/win32.h"
#include <d2d1.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/base/debug_switches.h"
#include "app/base/program_utils.h"

#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/device_resources.h"

// HitTestRange hands the caller's buffer straight to DirectWrite, so the layouts must agree. Only
// the size is checked here; a change of field order would pass unnoticed.
static_assert(sizeof(ZemHitTestMetrics) == sizeof(DWRITE_HIT_TEST_METRICS), "hit-test records match");

namespace {

ID2D1Factory* g_factory = nullptr;
IDWriteFactory* g_dwrite = nullptr;
// Given to each target that CreateTarget makes. Null when it could not be created, and targets
// then keep the system's text settings.
IDWriteRenderingParams* g_params = nullptr;
// One round stroke is shared by all handles. This pointer owns one reference and each handle
// another; g_roundStrokeUses counts the handles.
ID2D1StrokeStyle* g_roundStroke = nullptr;
int g_roundStrokeUses = 0;
// Set only when CoInitializeEx succeeded here, so that CoUninitialize is called just when it is
// owed.
bool g_comStarted = false;
// How the last bitmap was drawn: -1 before any drawing, 0 nearest neighbour, 1 linear, 5
// high-quality cubic through a device context.
int g_lastInterpolation = -1;
// In both maps the value owns a reference while the key is a bare address that keeps nothing
// alive. An entry therefore has to go before its target or format is released.
std::unordered_map<ID2D1RenderTarget*, ID2D1Layer*> g_layers;
std::unordered_map<IDWriteTextFormat*, IDWriteInlineObject*> g_signs;
// The system font collection and, by asked name, the family a format gets.
IDWriteFontCollection* g_fonts = nullptr;
// Holds answers for the system collection only, empty ones included, so a missing family is
// searched for and logged once. Names are compared exactly, so another spelling is another entry.
std::unordered_map<std::wstring, std::wstring> g_families;
// Not cleared at shutdown, so a given call and result are logged once in the life of the process.
std::set<std::pair<std::string, HRESULT>> g_reported;
// Empty while text can be drawn, otherwise the reason why it cannot.
std::string g_textProblem;

// Families tried, in order, when a format's own is not installed.
const wchar_t* const kFallbackFamilies[] = {L"Segoe UI", L"Microsoft YaHei UI", L"Noto Sans CJK SC", L"Tahoma",
                                             L"Arial", L"DejaVu Sans"};

// A failed call is written to the debug log once per call and result, with
// what is done instead when something is.
void ReportOnce(const char* call, HRESULT hr, const char* instead = nullptr) {
  if (!g_reported.insert({call, hr}).second) return;
  if (instead) ZemDebugLog("d2d %s failed 0x%08lx: %s", call, static_cast<unsigned long>(hr), instead);
  else ZemDebugLog("d2d %s failed 0x%08lx", call, static_cast<unsigned long>(hr));
}

template <typename T>
void SafeRelease(T** p) {
  // The pointer is cleared after the release, so a second call on it does nothing.
  if (*p) (*p)->Release();
  *p = nullptr;
}

// These accessors turn a handle into its native object, and a null handle into null, which lets
// callers test both at once. The cast from void is right only if the handle was made from a
// pointer of the same base type, which is why creators cast to ID2D1RenderTarget, ID2D1Brush or
// ID2D1Geometry first. TF also serves layouts, since a DirectWrite layout is a format by single
// inheritance.
ID2D1RenderTarget* RT(const ZemHandle* h) { return h ? static_cast<ID2D1RenderTarget*>(h->native) : nullptr; }
ID2D1Brush* BR(const ZemHandle* h) { return h ? static_cast<ID2D1Brush*>(h->native) : nullptr; }
IDWriteTextFormat* TF(const ZemHandle* h) { return h ? static_cast<IDWriteTextFormat*>(h->native) : nullptr; }
IDWriteTextLayout* TL(const ZemHandle* h) { return h ? static_cast<IDWriteTextLayout*>(h->native) : nullptr; }
ID2D1StrokeStyle* SS(const ZemHandle* h) { return h ? static_cast<ID2D1StrokeStyle*>(h->native) : nullptr; }
ID2D1Geometry* GE(const ZemHandle* h) { return h ? static_cast<ID2D1Geometry*>(h->native) : nullptr; }
ID2D1Bitmap* BM(const ZemHandle* h) { return h ? static_cast<ID2D1Bitmap*>(h->native) : nullptr; }

// Reads through its pointer without a test, so callers check the rectangle first.
D2D1_RECT_F R(const ZemRect* r) { return D2D1::RectF(r->left, r->top, r->right, r->bottom); }
D2D1_POINT_2F P(ZemPoint p) { return D2D1::Point2F(p.x, p.y); }
D2D1_COLOR_F C(const ZemColor* c) { return D2D1::ColorF(c->r, c->g, c->b, c->a); }
D2D1_ROUNDED_RECT RR(const ZemRoundRect* r) { return D2D1::RoundedRect(R(&r->rect), r->radiusX, r->radiusY); }
DWRITE_TEXT_RANGE TR(ZemTextRange r) { return DWRITE_TEXT_RANGE{r.start, r.length}; }
int32_t Code(HRESULT hr) { return static_cast<int32_t>(hr); }

void ForgetLayer(ID2D1RenderTarget* rt) {
  auto it = g_layers.find(rt);
  if (it == g_layers.end()) return;
  if (it->second) it->second->Release();
  g_layers.erase(it);
}

void ForgetSign(IDWriteTextFormat* f) {
  auto it = g_signs.find(f);
  if (it == g_signs.end()) return;
  if (it->second) it->second->Release();
  g_signs.erase(it);
}

void ForgetAllSigns() {
  for (auto& [format, sign] : g_signs) {
    if (sign) sign->Release();
  }
  g_signs.clear();
}

// A successful query adds a reference that the caller must release. The result is null when the
// target does not offer the Direct2D 1.1 interface.
ID2D1DeviceContext* ContextOf(ID2D1RenderTarget* rt) {
  ID2D1DeviceContext* dc = nullptr;
  if (!rt || FAILED(rt->QueryInterface(IID_ID2D1DeviceContext, reinterpret_cast<void**>(&dc)))) return nullptr;
  return dc;
}

// A family is usable when the collection holds it and its first font opens.
bool FamilyUsable(IDWriteFontCollection* fonts, const wchar_t* name) {
  if (!fonts || !name || !*name) return false;
  UINT32 index = 0;
  BOOL exists = FALSE;
  if (FAILED(fonts->FindFamilyName(name, &index, &exists)) || !exists) return false;
  IDWriteFontFamily* family = nullptr;
  IDWriteFont* font = nullptr;
  IDWriteFontFace* face = nullptr;
  // The chain stops at the first failure and leaves the later pointers null, which the releases
  // below accept.
  bool ok = SUCCEEDED(fonts->GetFontFamily(index, &family)) && family &&
            SUCCEEDED(family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL,
                                                   DWRITE_FONT_STYLE_NORMAL, &font)) &&
            font && SUCCEEDED(font->CreateFontFace(&face)) && face;
  SafeRelease(&face);
  SafeRelease(&font);
  SafeRelease(&family);
  return ok;
}

// Last resort: walks the collection in its own order and returns the first family whose font
// really opens, or an empty name.
std::wstring FirstFamilyOf(IDWriteFontCollection* fonts) {
  const UINT32 n = fonts ? fonts->GetFontFamilyCount() : 0;
  for (UINT32 i = 0; i < n; ++i) {
    IDWriteFontFamily* family = nullptr;
    IDWriteLocalizedStrings* names = nullptr;
    std::wstring name;
    if (SUCCEEDED(fonts->GetFontFamily(i, &family)) && family && SUCCEEDED(family->GetFamilyNames(&names)) && names) {
      UINT32 length = 0;
      if (SUCCEEDED(names->GetStringLength(0, &length))) {
        // The reported length leaves out the terminating null that GetString writes, so the buffer
        // is one longer and is cut back afterwards.
        name.resize(length + 1);
        if (FAILED(names->GetString(0, &name[0], length + 1))) name.clear();
        else name.resize(length);
      }
    }
    SafeRelease(&names);
    SafeRelease(&family);
    if (!name.empty() && FamilyUsable(fonts, name.c_str())) return name;
  }
  return L"";
}

// The family a format asked for as `asked` is made with: the asked one when it
// is installed, else the first installed fallback, else any installed family;
// empty when the collection has none. The system collection's answers are kept.
std::wstring FamilyFor(const wchar_t* asked, IDWriteFontCollection* collection) {
  // A missing or empty name is treated as a request for Segoe UI.
  const std::wstring name = asked && *asked ? asked : L"Segoe UI";
  IDWriteFontCollection* fonts = collection ? collection : g_fonts;
  // A private collection skips the cache in both directions, since the same name may resolve
  // differently there.
  if (!collection) {
    auto it = g_families.find(name);
    if (it != g_families.end()) return it->second;
  }
  std::wstring chosen;
  if (FamilyUsable(fonts, name.c_str())) {
    chosen = name;
  } else {
    for (const wchar_t* f : kFallbackFamilies) {
      if (FamilyUsable(fonts, f)) {
        chosen = f;
        break;
      }
    }
    // Reached with chosen still empty only when no listed fallback is usable.
    if (chosen.empty()) chosen = FirstFamilyOf(fonts);
    ZemDebugLog("d2d font family \"%s\" is not installed: \"%s\"", ZemWideToUtf8(name).c_str(),
                chosen.empty() ? "(none)" : ZemWideToUtf8(chosen).c_str());
  }
  // An empty answer is stored too, so an empty system collection is not searched again for the
  // same name.
  if (!collection) g_families[name] = chosen;
  return chosen;
}

// Surface.
int32_t CreateTarget(HWND hwnd, int32_t w, int32_t h, ZemRenderTarget** out) {
  // Makes a window target at 96 DPI, so one drawing unit is one pixel and any scaling is up to the
  // callers. Sizes below 1 are raised to 1, because a window may have no client area yet.
  if (!g_factory || !out) return Code(E_INVALIDARG);
  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_UNKNOWN, D2D1_ALPHA_MODE_UNKNOWN), 96, 96);
  const D2D1_HWND_RENDER_TARGET_PROPERTIES hp = D2D1::HwndRenderTargetProperties(
      hwnd, D2D1::SizeU(w < 1 ? 1 : w, h < 1 ? 1 : h), D2D1_PRESENT_OPTIONS_NONE);
  ID2D1HwndRenderTarget* rt = nullptr;
  const HRESULT hr = g_factory->CreateHwndRenderTarget(&props, &hp, &rt);
  // Success without an object is turned into E_FAIL, so a caller that sees 0 can rely on the
  // handle. The other creators do the same.
  if (FAILED(hr) || !rt) return Code(FAILED(hr) ? hr : E_FAIL);
  if (g_params) rt->SetTextRenderingParams(g_params);
  *out = new ZemHandle(static_cast<ID2D1RenderTarget*>(rt));
  return 0;
}
void FreeTarget(void* native) {
  auto* rt = static_cast<ID2D1RenderTarget*>(native);
  if (!rt) return;
  // The layer goes first, while the address still identifies this target.
  ForgetLayer(rt);
  rt->Release();
}
void BeginDraw(ZemRenderTarget* t) {
  if (auto* rt = RT(t)) rt->BeginDraw();
}
// Drawing calls return nothing themselves; an error in the batch shows up here. Direct2D also
// reports a lost target this way, after which the target and its resources must be made again.
int32_t EndDraw(ZemRenderTarget* t) {
  auto* rt = RT(t);
  return rt ? Code(rt->EndDraw(nullptr, nullptr)) : Code(E_INVALIDARG);
}
void Clear(ZemRenderTarget* t, const ZemColor* c) {
  if (auto* rt = RT(t)) {
    if (c) {
      const D2D1_COLOR_F col = C(c);
      rt->Clear(&col);
    } else {
      rt->Clear(nullptr);
    }
  }
}
void Resize(ZemRenderTarget* t, int32_t w, int32_t h) {
  if (auto* rt = RT(t)) {
    const D2D1_SIZE_U size = D2D1::SizeU(static_cast<UINT32>(w), static_cast<UINT32>(h < 1 ? 1 : h));
    // The cast holds only for window targets, the kind CreateTarget makes. Resizing keeps the
    // target, so brushes and bitmaps made on it stay usable.
    static_cast<ID2D1HwndRenderTarget*>(rt)->Resize(&size);
  }
}
ZemSize GetPixelSize(ZemRenderTarget* t) {
  auto* rt = RT(t);
  if (!rt) return ZemSize{0, 0};
  const D2D1_SIZE_U s = rt->GetPixelSize();
  return ZemSize{s.width, s.height};
}

// Shapes, text, clip, transform.
void FillRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b) {
  if (RT(t) && r && BR(b)) RT(t)->FillRectangle(R(r), BR(b));
}
void FillRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b) {
  if (RT(t) && r && BR(b)) RT(t)->FillRoundedRectangle(RR(r), BR(b));
}
void DrawRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b, float w, ZemStrokeStyle* s) {
  if (RT(t) && r && BR(b)) RT(t)->DrawRectangle(R(r), BR(b), w, SS(s));
}
void DrawRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b, float w, ZemStrokeStyle* s) {
  if (RT(t) && r && BR(b)) RT(t)->DrawRoundedRectangle(RR(r), BR(b), w, SS(s));
}
void DrawLine(ZemRenderTarget* t, ZemPoint a, ZemPoint z, ZemBrush* b, float w, ZemStrokeStyle* s) {
  if (RT(t) && BR(b)) RT(t)->DrawLine(P(a), P(z), BR(b), w, SS(s));
}
void DrawEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b, float w, ZemStrokeStyle* s) {
  if (RT(t) && e && BR(b)) RT(t)->DrawEllipse(D2D1::Ellipse(P(e->centre), e->radiusX, e->radiusY), BR(b), w, SS(s));
}
void FillEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b) {
  if (RT(t) && e && BR(b)) RT(t)->FillEllipse(D2D1::Ellipse(P(e->centre), e->radiusX, e->radiusY), BR(b));
}
void DrawText(ZemRenderTarget* t, const wchar_t* s, uint32_t n, ZemTextFormat* f, const ZemRect* box, ZemBrush* b,
              uint32_t options, uint32_t mode) {
  // Real text that cannot be drawn for lack of a format or brush is logged once, since it would
  // otherwise just be absent from the window. Empty text is not reported.
  if (RT(t) && s && n && box && (!TF(f) || !BR(b))) {
    ReportOnce(TF(f) ? "DrawText without a brush" : "DrawText without a format", E_INVALIDARG);
  }
  if (RT(t) && s && TF(f) && box && BR(b)) {
    RT(t)->DrawText(s, n, TF(f), R(box), BR(b), static_cast<D2D1_DRAW_TEXT_OPTIONS>(options),
                    static_cast<DWRITE_MEASURING_MODE>(mode));
  }
}
void DrawTextLayout(ZemRenderTarget* t, ZemPoint o, ZemTextLayout* l, ZemBrush* b, uint32_t options) {
  if (RT(t) && (!TL(l) || !BR(b))) {
    ReportOnce(TL(l) ? "DrawTextLayout without a brush" : "DrawTextLayout without a layout", E_INVALIDARG);
  }
  if (RT(t) && TL(l) && BR(b)) RT(t)->DrawTextLayout(P(o), TL(l), BR(b), static_cast<D2D1_DRAW_TEXT_OPTIONS>(options));
}
// Each clip pushed needs a PopClip before EndDraw, in the reverse order of the pushes.
void PushClip(ZemRenderTarget* t, const ZemRect* r, int32_t aa) {
  if (RT(t) && r) RT(t)->PushAxisAlignedClip(R(r), static_cast<D2D1_ANTIALIAS_MODE>(aa));
}
void PopClip(ZemRenderTarget* t) {
  if (RT(t)) RT(t)->PopAxisAlignedClip();
}
void SetRotation(ZemRenderTarget* t, float degrees, ZemPoint c) {
  // Replaces the current transform instead of adding to it, so two calls do not accumulate. The
  // angle is in degrees, clockwise, about c.
  if (RT(t)) RT(t)->SetTransform(D2D1::Matrix3x2F::Rotation(degrees, P(c)));
}
void ResetTransform(ZemRenderTarget* t) {
  if (RT(t)) RT(t)->SetTransform(D2D1::Matrix3x2F::Identity());
}

// Layers: one layer object per target, kept for later frames.
void PushLayer(ZemRenderTarget* t, const ZemRect* r, float opacity) {
  ID2D1RenderTarget* rt = RT(t);
  if (!rt || !r) return;
  // The reference points into the map, so CreateLayer stores its result there directly. The null
  // size lets Direct2D grow the layer as needed. As there is one layer per target and a layer in
  // use cannot be pushed again, pushes on a target must not nest.
  ID2D1Layer*& layer = g_layers[rt];
  if (!layer && (FAILED(rt->CreateLayer(nullptr, &layer)) || !layer)) {
    // Without an entry the matching PopLayer does nothing, so a failed first push and its pop
    // still balance.
    g_layers.erase(rt);
    return;
  }
  const D2D1_LAYER_PARAMETERS p = D2D1::LayerParameters(R(r), nullptr, D2D1_ANTIALIAS_MODE_PER_PRIMITIVE,
                                                        D2D1::IdentityMatrix(), opacity, nullptr,
                                                        D2D1_LAYER_OPTIONS_NONE);
  rt->PushLayer(&p, layer);
}
void PopLayer(ZemRenderTarget* t) {
  ID2D1RenderTarget* rt = RT(t);
  if (rt && g_layers.count(rt)) rt->PopLayer();
}

// Bitmaps.
int32_t CreateBitmapFromWic(ZemRenderTarget* t, IWICBitmapSource* src, ZemBitmap** out) {
  if (!RT(t) || !src || !out) return Code(E_INVALIDARG);
  ID2D1Bitmap* b = nullptr;
  const HRESULT hr = RT(t)->CreateBitmapFromWicBitmap(src, nullptr, &b);
  if (FAILED(hr) || !b) return Code(FAILED(hr) ? hr : E_FAIL);
  *out = new ZemBitmap(b);
  return 0;
}
int32_t CreateBitmapFromPixels(ZemRenderTarget* t, int32_t w, int32_t h, uint32_t stride, const void* px,
                               ZemBitmap** out) {
  // The comparison is made in 64 bits, so a large width cannot wrap past it; a width of 100 needs
  // a stride of at least 400.
  if (!RT(t) || !px || !out || w <= 0 || stride < static_cast<uint64_t>(w) * 4) return Code(E_INVALIDARG);
  const D2D1_BITMAP_PROPERTIES props =
      D2D1::BitmapProperties(D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96, 96);
  ID2D1Bitmap* b = nullptr;
  const HRESULT hr = RT(t)->CreateBitmap(D2D1::SizeU(w, h < 1 ? 1 : h), px, stride, &props, &b);
  if (FAILED(hr) || !b) return Code(FAILED(hr) ? hr : E_FAIL);
  *out = new ZemBitmap(b);
  return 0;
}
void DrawBitmap(ZemRenderTarget* t, ZemBitmap* bmp, const ZemRect* dest, float opacity, int32_t interp,
                const ZemRect* src) {
  ID2D1RenderTarget* rt = RT(t);
  if (!rt || !BM(bmp) || !dest) return;
  D2D1_RECT_F s{};
  if (src) s = R(src);
  // Asks for the best quality, which only a device context offers. Without one the call falls
  // through and draws linearly, so 2 can end as mode 1.
  if (interp >= 2) {
    if (ID2D1DeviceContext* dc = ContextOf(rt)) {
      const D2D1_RECT_F d = R(dest);
      dc->DrawBitmap(BM(bmp), &d, opacity, D2D1_INTERPOLATION_MODE_HIGH_QUALITY_CUBIC, src ? &s : nullptr, nullptr);
      // Gives back the reference that ContextOf took; the context draws to the same target.
      dc->Release();
      g_lastInterpolation = 5;
      return;
    }
  }
  // Zero and negative values select nearest neighbour, any positive value linear.
  const auto mode = interp > 0 ? D2D1_BITMAP_INTERPOLATION_MODE_LINEAR : D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR;
  g_lastInterpolation = interp > 0 ? 1 : 0;
  const D2D1_RECT_F d = R(dest);
  rt->DrawBitmap(BM(bmp), &d, opacity, mode, src ? &s : nullptr);
}
ZemSize GetBitmapSize(ZemBitmap* bmp) {
  if (!BM(bmp)) return ZemSize{0, 0};
  const D2D1_SIZE_U s = BM(bmp)->GetPixelSize();
  return ZemSize{s.width, s.height};
}
void FreeBitmap(void* native) {
  if (native) static_cast<ID2D1Bitmap*>(native)->Release();
}
int32_t UpdateBitmapPixels(ZemBitmap* bmp, int32_t w, int32_t h, uint32_t stride, const void* px) {
  ID2D1Bitmap* b = BM(bmp);
  if (!b || !px || w <= 0 || h <= 0 || stride < static_cast<uint64_t>(w) * 4) return Code(E_INVALIDARG);
  const D2D1_SIZE_U s = b->GetPixelSize();
  // The copy has no destination rectangle and so covers the whole bitmap. The sizes must match
  // exactly: a 64 x 64 bitmap refuses 64 x 32 pixels instead of being updated in part.
  if (s.width != static_cast<uint32_t>(w) || s.height != static_cast<uint32_t>(h)) return Code(E_INVALIDARG);
  return Code(b->CopyFromMemory(nullptr, px, stride));
}

// Brushes.
int32_t CreateSolidBrush(ZemRenderTarget* t, const ZemColor* c, ZemBrush** out) {
  if (!RT(t) || !c || !out) return Code(E_INVALIDARG);
  ID2D1SolidColorBrush* b = nullptr;
  const D2D1_COLOR_F col = C(c);
  const HRESULT hr = RT(t)->CreateSolidColorBrush(&col, nullptr, &b);
  if (FAILED(hr) || !b) {
    ReportOnce("CreateSolidColorBrush", FAILED(hr) ? hr : E_FAIL);
    return Code(FAILED(hr) ? hr : E_FAIL);
  }
  *out = new ZemSolidBrush(static_cast<ID2D1Brush*>(b));
  return 0;
}
// Copies the stops into Direct2D's form and returns a collection with one reference, which the
// caller releases. Clamping extends the first and last colours beyond the gradient's ends.
ID2D1GradientStopCollection* Stops(ID2D1RenderTarget* rt, const ZemGradientStop* stops, uint32_t n) {
  std::vector<D2D1_GRADIENT_STOP> s(n);
  for (uint32_t i = 0; i < n; ++i) s[i] = D2D1_GRADIENT_STOP{stops[i].position, C(&stops[i].color)};
  ID2D1GradientStopCollection* coll = nullptr;
  const HRESULT hr = rt->CreateGradientStopCollection(s.data(), n, D2D1_GAMMA_2_2, D2D1_EXTEND_MODE_CLAMP, &coll);
  if (FAILED(hr)) {
    ReportOnce("CreateGradientStopCollection", hr);
    return nullptr;
  }
  return coll;
}
int32_t CreateLinearBrush(ZemRenderTarget* t, ZemPoint a, ZemPoint z, const ZemGradientStop* stops, uint32_t n,
                          ZemBrush** out) {
  if (!RT(t) || !stops || n == 0 || !out) return Code(E_INVALIDARG);
  ID2D1GradientStopCollection* coll = Stops(RT(t), stops, n);
  if (!coll) return Code(E_FAIL);
  ID2D1LinearGradientBrush* b = nullptr;
  const D2D1_LINEAR_GRADIENT_BRUSH_PROPERTIES lp = D2D1::LinearGradientBrushProperties(P(a), P(z));
  const HRESULT hr = RT(t)->CreateLinearGradientBrush(&lp, nullptr, coll, &b);
  // A brush holds its own reference to the stops, so this one is released at once, whether or not
  // the brush was made.
  coll->Release();
  if (FAILED(hr) || !b) {
    ReportOnce("CreateLinearGradientBrush", FAILED(hr) ? hr : E_FAIL);
    return Code(FAILED(hr) ? hr : E_FAIL);
  }
  *out = new ZemGradientBrush(static_cast<ID2D1Brush*>(b));
  return 0;
}
int32_t CreateRadialBrush(ZemRenderTarget* t, ZemPoint c, ZemPoint off, float rx, float ry, const ZemGradientStop* stops,
                          uint32_t n, ZemBrush** out) {
  if (!RT(t) || !stops || n == 0 || !out) return Code(E_INVALIDARG);
  ID2D1GradientStopCollection* coll = Stops(RT(t), stops, n);
  if (!coll) return Code(E_FAIL);
  ID2D1RadialGradientBrush* b = nullptr;
  // The second point is an offset from the centre, not a position: (0, 0) puts the gradient's
  // origin in the middle of the ellipse.
  const D2D1_RADIAL_GRADIENT_BRUSH_PROPERTIES rp = D2D1::RadialGradientBrushProperties(P(c), P(off), rx, ry);
  const HRESULT hr = RT(t)->CreateRadialGradientBrush(&rp, nullptr, coll, &b);
  coll->Release();
  if (FAILED(hr) || !b) {
    ReportOnce("CreateRadialGradientBrush", FAILED(hr) ? hr : E_FAIL);
    return Code(FAILED(hr) ? hr : E_FAIL);
  }
  *out = new ZemGradientBrush(static_cast<ID2D1Brush*>(b));
  return 0;
}
// Each setter asks the brush for its own interface, so a slot used on the wrong kind does nothing.
template <typename I>
I* As(ZemBrush* b, REFIID iid) {
  // The query adds a reference, so each user of As releases the result after its one call.
  I* p = nullptr;
  if (!BR(b) || FAILED(BR(b)->QueryInterface(iid, reinterpret_cast<void**>(&p)))) return nullptr;
  return p;
}
void SetBrushColor(ZemBrush* b, const ZemColor* c) {
  if (!c) return;
  if (auto* s = As<ID2D1SolidColorBrush>(b, IID_ID2D1SolidColorBrush)) {
    const D2D1_COLOR_F col = C(c);
    s->SetColor(&col);
    s->Release();
  }
}
ZemColor GetBrushColor(ZemBrush* b) {
  // Opaque black is the answer for a null brush and for a gradient, which has no single colour.
  ZemColor out{0, 0, 0, 1};
  if (auto* s = As<ID2D1SolidColorBrush>(b, IID_ID2D1SolidColorBrush)) {
    const D2D1_COLOR_F c = s->GetColor();
    out = ZemColor{c.r, c.g, c.b, c.a};
    s->Release();
  }
  return out;
}
void FreeBrush(void* native) {
  if (native) static_cast<ID2D1Brush*>(native)->Release();
}
void SetLinearStart(ZemBrush* b, ZemPoint p) {
  // The comma keeps the release inside the if, so it runs only when the query succeeded.
  if (auto* l = As<ID2D1LinearGradientBrush>(b, IID_ID2D1LinearGradientBrush)) l->SetStartPoint(P(p)), l->Release();
}
void SetLinearEnd(ZemBrush* b, ZemPoint p) {
  if (auto* l = As<ID2D1LinearGradientBrush>(b, IID_ID2D1LinearGradientBrush)) l->SetEndPoint(P(p)), l->Release();
}

// Text ranges and hit tests.
int32_t SetRangeWeight(ZemTextLayout* l, float w, ZemTextRange r) {
  // The weight is cut to a whole number, so 600.7 becomes 600.
  return TL(l) ? Code(TL(l)->SetFontWeight(static_cast<DWRITE_FONT_WEIGHT>(static_cast<int>(w)), TR(r))) : Code(E_INVALIDARG);
}
int32_t SetRangeStyle(ZemTextLayout* l, int32_t s, ZemTextRange r) {
  return TL(l) ? Code(TL(l)->SetFontStyle(static_cast<DWRITE_FONT_STYLE>(s), TR(r))) : Code(E_INVALIDARG);
}
int32_t SetRangeFamily(ZemTextLayout* l, const wchar_t* f, ZemTextRange r) {
  if (!TL(l) || !f) return Code(E_INVALIDARG);
  // Uses the same fallback search as new formats, always in the system collection. When that finds
  // nothing, the asked name is passed on unchanged.
  const std::wstring family = FamilyFor(f, nullptr);
  const HRESULT hr = TL(l)->SetFontFamilyName(family.empty() ? f : family.c_str(), TR(r));
  if (FAILED(hr)) ReportOnce("SetFontFamilyName", hr);
  return Code(hr);
}
int32_t SetRangeSize(ZemTextLayout* l, float s, ZemTextRange r) {
  return TL(l) ? Code(TL(l)->SetFontSize(s, TR(r))) : Code(E_INVALIDARG);
}
int32_t SetRangeBrush(ZemTextLayout* l, ZemBrush* b, ZemTextRange r) {
  // The brush travels as the range's drawing effect, which Direct2D uses in place of the brush
  // given to DrawTextLayout. A null brush removes the effect, and the range returns to the default
  // one.
  return TL(l) ? Code(TL(l)->SetDrawingEffect(BR(b), TR(r))) : Code(E_INVALIDARG);
}
int32_t SetRangeUnderline(ZemTextLayout* l, bool u, ZemTextRange r) {
  return TL(l) ? Code(TL(l)->SetUnderline(u ? TRUE : FALSE, TR(r))) : Code(E_INVALIDARG);
}
// A layout measured from its cluster and line metrics, for a DirectWrite
// without hit tests (Wine 8's answer E_NOTIMPL): lines placed by the layout's
// text alignment, each cluster at the sum of the advances before it on its
// line, a run of right-to-left clusters mirrored in its span (as Wine draws
// it). Used after any failed hit test.
struct MeasuredCluster {
  // Positions count UTF-16 units of the text; left is relative to the layout's origin.
  uint32_t start, length;
  float left, width;
  bool newline, rtl;
};
struct MeasuredLine {
  // end is exclusive and takes in trailing spaces and the newline, so one line's end is the next
  // line's start.
  uint32_t start, end;
  float top, height;
  float left, right;   // where its first cluster starts and its last one ends
  size_t first, last;  // its clusters, [first, last)
};
struct MeasuredLayout {
  std::vector<MeasuredCluster> clusters;
  std::vector<MeasuredLine> lines;
};

constexpr const char* kMeasured = "measured from the layout's cluster metrics";

template <typename T, typename Get>
bool ReadAll(std::vector<T>* out, const char* call, Get get) {
  UINT32 n = 0;
  // The first call has no buffer and only asks for the count, so "not sufficient" is the expected
  // answer here. Success with a count of 0 skips the second call and gives an empty vector.
  HRESULT hr = get(nullptr, 0, &n);
  if (hr == E_NOT_SUFFICIENT_BUFFER || (SUCCEEDED(hr) && n > 0)) {
    out->resize(n);
    hr = get(out->data(), n, &n);
  }
  if (FAILED(hr)) {
    ReportOnce(call, hr);
    return false;
  }
  out->resize(n);
  return true;
}

// Builds the lines and clusters in one pass, with position and k carried from line to line. It
// appends to out, which must therefore start empty. True guarantees at least one line, which
// LineOf and HitTestPoint rely on.
bool Measure(IDWriteTextLayout* tl, MeasuredLayout* out) {
  std::vector<DWRITE_CLUSTER_METRICS> clusters;
  std::vector<DWRITE_LINE_METRICS> lines;
  DWRITE_TEXT_METRICS tm{};
  if (!ReadAll(&clusters, "GetClusterMetrics",
               [&](DWRITE_CLUSTER_METRICS* b, UINT32 c, UINT32* n) { return tl->GetClusterMetrics(b, c, n); }) ||
      !ReadAll(&lines, "GetLineMetrics",
               [&](DWRITE_LINE_METRICS* b, UINT32 c, UINT32* n) { return tl->GetLineMetrics(b, c, n); }))
    return false;
  if (const HRESULT hr = tl->GetMetrics(&tm); FAILED(hr)) {
    ReportOnce("GetMetrics", hr);
    return false;
  }
  const DWRITE_TEXT_ALIGNMENT align = tl->GetTextAlignment();
  const float layoutWidth = tl->GetMaxWidth();
  uint32_t position = 0;
  size_t k = 0;
  // Starting from the measured top takes the paragraph alignment into account, so centred or
  // bottom-aligned text gets the right y.
  float top = tm.top;
  for (const DWRITE_LINE_METRICS& lm : lines) {
    MeasuredLine line{position, position + lm.length, top, lm.height, 0, 0, k, k};
    // The alignment places the line without its trailing whitespace.
    const uint32_t contentEnd = line.end - std::min(lm.trailingWhitespaceLength, lm.length);
    float content = 0;
    for (; k < clusters.size() && position < line.end; ++k) {
      const DWRITE_CLUSTER_METRICS& c = clusters[k];
      out->clusters.push_back({position, c.length, 0, c.width, c.isNewline != 0, c.isRightToLeft != 0});
      if (position < contentEnd) content += c.width;
      position += c.length;
    }
    line.last = k;
    // In a layout 200 wide, content 80 wide starts at 60 when centred and at 120 when trailing.
    // Leading text keeps the 0 it was given.
    if (align == DWRITE_TEXT_ALIGNMENT_CENTER) line.left = (layoutWidth - content) / 2;
    else if (align == DWRITE_TEXT_ALIGNMENT_TRAILING) line.left = layoutWidth - content;
    line.right = line.left;
    // Handles one left-to-right cluster or one whole right-to-left run at a time. Two
    // right-to-left clusters of widths 10 and 6 that begin at 50 span 16: x starts at 66, the
    // first lands at 56 and the second at 50, and the line goes on from 66.
    for (size_t i = line.first; i < line.last;) {
      size_t j = i + 1;
      while (out->clusters[i].rtl && j < line.last && out->clusters[j].rtl) ++j;
      float span = 0;
      for (size_t q = i; q < j; ++q) span += out->clusters[q].width;
      // Left to right from the span's left edge, right to left from its right one.
      float x = out->clusters[i].rtl ? line.right + span : line.right;
      for (size_t q = i; q < j; ++q) {
        MeasuredCluster& mc = out->clusters[q];
        if (mc.rtl) x -= mc.width;
        mc.left = x;
        if (!mc.rtl) x += mc.width;
      }
      line.right += span;
      i = j;
    }
    out->lines.push_back(line);
    top += lm.height;
  }
  return !out->lines.empty();
}

// After a hit test that gave no answer (a too-small buffer is an answer):
// the layout measured instead, and the failed call logged once.
bool MeasureInstead(IDWriteTextLayout* tl, const char* call, HRESULT hr, MeasuredLayout* out) {
  // False tells the caller to pass on the native result, either because it was an answer or
  // because measuring failed as well. The fallback is logged only once it has worked.
  if (!FAILED(hr) || hr == E_NOT_SUFFICIENT_BUFFER || !Measure(tl, out)) return false;
  ReportOnce(call, hr, kMeasured);
  return true;
}

// The line holding a position (the last one for a position past the text).
const MeasuredLine& LineOf(const MeasuredLayout& m, uint32_t position) {
  // As ends are exclusive, a position on a border belongs to the later line.
  for (const MeasuredLine& line : m.lines)
    if (position < line.end) return line;
  return m.lines.back();
}

ZemHitTestMetrics HitOf(const MeasuredCluster& c, const MeasuredLine& line) {
  // The level is 1 for right-to-left and 0 otherwise. Later steps use it to pick a leading edge,
  // and two of the callers clear it before returning.
  return ZemHitTestMetrics{c.start, c.length, c.left, line.top, c.width, line.height, c.rtl ? 1u : 0u, 0, 0};
}

// A cluster's leading edge (its right one when right-to-left) or trailing edge.
float EdgeOf(const MeasuredCluster& c, bool trailing) { return trailing != c.rtl ? c.left + c.width : c.left; }

// The cluster at a position, or an empty hit at the end of its line, on the
// trailing edge of the line's last cluster.
ZemHitTestMetrics MeasuredHit(const MeasuredLayout& m, uint32_t position) {
  const MeasuredLine& line = LineOf(m, position);
  for (size_t i = line.first; i < line.last; ++i) {
    const MeasuredCluster& c = m.clusters[i];
    if (position >= c.start && position < c.start + c.length) return HitOf(c, line);
  }
  // A line without clusters has no last one to measure from, so its aligned left edge is used.
  const float x = line.last > line.first ? EdgeOf(m.clusters[line.last - 1], true) : line.left;
  return ZemHitTestMetrics{position < line.end ? position : line.end, 0, x, line.top, 0, line.height, 0, 0, 0};
}

int32_t HitTestRange(ZemTextLayout* l, uint32_t pos, uint32_t len, float ox, float oy, ZemHitTestMetrics* buf,
                     uint32_t cap, uint32_t* count) {
  if (!TL(l)) return Code(E_INVALIDARG);
  UINT32 n = 0;
  const HRESULT hr = TL(l)->HitTestTextRange(pos, len, ox, oy, reinterpret_cast<DWRITE_HIT_TEST_METRICS*>(buf), cap, &n);
  MeasuredLayout m;
  if (!MeasureInstead(TL(l), "HitTestTextRange", hr, &m)) {
    // The count is passed on even when the call failed, because a caller with a small buffer needs
    // it to size the next one.
    if (count) *count = n;
    return Code(hr);
  }
  // One piece per side-by-side stretch of the range's clusters on each line
  // (a line of one direction: one piece); an empty range is an empty piece at its position.
  std::vector<ZemHitTestMetrics> pieces;
  const uint32_t end = pos + len;
  for (const MeasuredLine& line : m.lines) {
    std::vector<const MeasuredCluster*> in;
    for (size_t i = line.first; i < line.last; ++i) {
      const MeasuredCluster& c = m.clusters[i];
      // Any overlap takes the whole cluster: for positions 2 to 4, a cluster covering 1 and 2 is
      // included in full.
      if (c.start < end && c.start + c.length > pos) in.push_back(&c);
    }
    // The clusters are put in visual order, because text of mixed direction can place neighbours
    // in the string far apart on the line.
    std::stable_sort(in.begin(), in.end(), [](auto* a, auto* b) { return a->left < b->left; });
    for (size_t i = 0; i < in.size(); ++i) {
      const MeasuredCluster& c = *in[i];
      // The first cluster of a line opens a piece, so pieces.back() exists for the later ones.
      // Edges within 0.01 count as touching, which absorbs rounding in the summed widths.
      if (i == 0 || std::fabs(pieces.back().left + pieces.back().width - c.left) >= 0.01f) {
        pieces.push_back(HitOf(c, line));
        continue;
      }
      ZemHitTestMetrics& piece = pieces.back();
      // Going from left to right through right-to-left text meets the later positions first, so
      // the lowest start is kept. Clusters at 0 and 10, of widths 10 and 8, become one piece of
      // width 18.
      piece.textPosition = std::min(piece.textPosition, c.start);
      piece.length += c.length;
      piece.width = c.left + c.width - piece.left;
    }
  }
  if (len == 0) {
    ZemHitTestMetrics at = MeasuredHit(m, pos);
    if (at.bidiLevel) at.left += at.width;  // a right-to-left cluster's leading edge
    at.length = 0;
    at.width = 0;
    // Replaces whatever the loop found, so a position inside a cluster also gives one empty piece.
    pieces.assign(1, at);
  }
  // The pieces were computed from the layout's origin and are moved by the caller's offset only
  // now, after the edges were compared.
  for (ZemHitTestMetrics& piece : pieces) {
    piece.left += ox;
    piece.top += oy;
  }
  // Written before the capacity test, so a call that is refused still tells how many records are
  // needed. No records are copied in that case.
  if (count) *count = static_cast<uint32_t>(pieces.size());
  if (pieces.size() > cap || (!buf && !pieces.empty())) return Code(E_NOT_SUFFICIENT_BUFFER);
  for (size_t i = 0; i < pieces.size(); ++i) buf[i] = pieces[i];
  return 0;
}
void CopyHit(const DWRITE_HIT_TEST_METRICS& in, ZemHitTestMetrics* out) {
  // The last three fields, the direction level among them, are always zero in what callers
  // receive.
  if (!out) return;
  *out = ZemHitTestMetrics{in.textPosition, in.length, in.left, in.top, in.width, in.height, 0, 0, 0};
}
bool HitTestPoint(ZemTextLayout* l, float x, float y, int32_t* trailing, int32_t* inside, ZemHitTestMetrics* m) {
  if (!TL(l)) return false;
  BOOL t = FALSE, i = FALSE;
  DWRITE_HIT_TEST_METRICS hm{};
  const HRESULT hr = TL(l)->HitTestPoint(x, y, &t, &i, &hm);
  if (SUCCEEDED(hr)) {
    if (trailing) *trailing = t;
    if (inside) *inside = i;
    CopyHit(hm, m);
    return true;
  }
  MeasuredLayout ml;
  if (!MeasureInstead(TL(l), "HitTestPoint", hr, &ml)) return false;
  // The line under y (the nearest at either end), then its cluster under x:
  // trailing past the cluster's middle in its direction; left and right of
  // all clusters (a line's newline is not hit) the point is outside, on the
  // nearest cluster's edge.
  const MeasuredLine* line = &ml.lines.back();
  for (const MeasuredLine& candidate : ml.lines) {
    if (y < candidate.top + candidate.height) {
      line = &candidate;
      break;
    }
  }
  bool in = y >= ml.lines.front().top && y < ml.lines.back().top + ml.lines.back().height;
  size_t last = line->last;
  while (last > line->first && ml.clusters[last - 1].newline) --last;
  // Stays in force for an empty line: a zero-width hit at the line's start.
  ZemHitTestMetrics hit{line->start, 0, line->left, line->top, 0, line->height, 0, 0, 0};
  bool trail = false;
  const MeasuredCluster *under = nullptr, *leftmost = nullptr, *rightmost = nullptr;
  for (size_t k = line->first; k < last; ++k) {
    const MeasuredCluster& c = ml.clusters[k];
    if (x >= c.left && x < c.left + c.width) under = &c;
    if (!leftmost || c.left < leftmost->left) leftmost = &c;
    // With equal right edges the later cluster wins, so one of zero width at the end can still be
    // the rightmost.
    if (!rightmost || c.left + c.width >= rightmost->left + rightmost->width) rightmost = &c;
  }
  if (under) {
    hit = HitOf(*under, *line);
    // For a cluster at 20 of width 10, x 26 is trailing and x 23 leading in left-to-right text; in
    // right-to-left text it is the other way round.
    trail = (x >= under->left + under->width / 2) != under->rtl;
  } else if (leftmost) {
    const MeasuredCluster& c = x < leftmost->left ? *leftmost : *rightmost;
    hit = HitOf(c, *line);
    // Beyond the right end gives the trailing side of a left-to-right cluster, and beyond the left
    // end its leading side; right-to-left reverses both. The test on x tells the two ends apart
    // when the line has a single cluster.
    trail = (&c == rightmost && x >= c.left) != c.rtl;
  }
  in = in && under;
  if (trailing) *trailing = trail ? 1 : 0;
  if (inside) *inside = in ? 1 : 0;
  hit.bidiLevel = 0;  // as the native path's
  if (m) *m = hit;
  return true;
}
bool HitTestPosition(ZemTextLayout* l, uint32_t pos, bool trailing, float* x, float* y, ZemHitTestMetrics* m) {
  if (!TL(l)) return false;
  FLOAT px = 0, py = 0;
  DWRITE_HIT_TEST_METRICS hm{};
  const HRESULT hr = TL(l)->HitTestTextPosition(pos, trailing ? TRUE : FALSE, &px, &py, &hm);
  if (SUCCEEDED(hr)) {
    if (x) *x = px;
    if (y) *y = py;
    CopyHit(hm, m);
    return true;
  }
  MeasuredLayout ml;
  if (!MeasureInstead(TL(l), "HitTestTextPosition", hr, &ml)) return false;
  ZemHitTestMetrics hit = MeasuredHit(ml, pos);
  // A cluster at 20 of width 10 gives 20 for leading and 30 for trailing, swapped when
  // right-to-left. At the end of a line the hit has no width, so both give the same x.
  if (x) *x = trailing != (hit.bidiLevel != 0) ? hit.left + hit.width : hit.left;
  if (y) *y = hit.top;
  hit.bidiLevel = 0;  // as the native path's
  if (m) *m = hit;
  return true;
}

// Ellipsis trimming at a character, delimiter U+2026.
const DWRITE_TRIMMING kTrimming = {DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0x2026, 1};
void SetFormatEllipsis(ZemTextFormat* f) {
  IDWriteTextFormat* tf = TF(f);
  if (!tf || !g_dwrite) return;
  IDWriteInlineObject* sign = nullptr;
  auto it = g_signs.find(tf);
  // The sign is cached because one format serves many texts. The map keeps the reference, and the
  // format's release or a shutdown gives it up.
  if (it != g_signs.end()) {
    sign = it->second;
  } else if (const HRESULT hr = g_dwrite->CreateEllipsisTrimmingSign(tf, &sign); SUCCEEDED(hr) && sign) {
    g_signs[tf] = sign;
  } else {
    ReportOnce("CreateEllipsisTrimmingSign", FAILED(hr) ? hr : E_FAIL);
    sign = nullptr;
  }
  // If no sign could be made, trimming is still set, and text that is too long is cut without a
  // mark.
  tf->SetTrimming(&kTrimming, sign);
}
// Unlike a format's sign, this one is made for the single layout and not cached. On failure the
// layout keeps the trimming it had.
void SetLayoutEllipsis(ZemTextLayout* l) {
  IDWriteTextLayout* tl = TL(l);
  IDWriteInlineObject* sign = nullptr;
  if (!tl || !g_dwrite) return;
  if (const HRESULT hr = g_dwrite->CreateEllipsisTrimmingSign(tl, &sign); FAILED(hr) || !sign) {
    ReportOnce("CreateEllipsisTrimmingSign", FAILED(hr) ? hr : E_FAIL);
    return;
  }
  tl->SetTrimming(&kTrimming, sign);
  // The layout holds its own reference after SetTrimming.
  sign->Release();
}

// Strokes and geometries.
int32_t CreateRoundStroke(ZemStrokeStyle** out) {
  if (!g_factory || !out) return Code(E_INVALIDARG);
  if (!g_roundStroke) {
    const D2D1_STROKE_STYLE_PROPERTIES p = D2D1::StrokeStyleProperties(
        D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_CAP_STYLE_ROUND, D2D1_LINE_JOIN_ROUND, 0,
        D2D1_DASH_STYLE_SOLID, 0);
    const HRESULT hr = g_factory->CreateStrokeStyle(&p, nullptr, 0, &g_roundStroke);
    if (FAILED(hr) || !g_roundStroke) {
      g_roundStroke = nullptr;
      return Code(FAILED(hr) ? hr : E_FAIL);
    }
  }
  // The creating call left one reference for g_roundStroke; this adds the one that the new handle
  // owns.
  g_roundStroke->AddRef();
  ++g_roundStrokeUses;
  *out = new ZemHandle(g_roundStroke);
  return 0;
}
void FreeStroke(void* native) {
  auto* s = static_cast<ID2D1StrokeStyle*>(native);
  if (!s) return;
  if (s == g_roundStroke) {
    // With two handles out there are three references. The first free drops one; the second brings
    // the uses to 0 and drops both the handle's and the shared one, so the next CreateRoundStroke
    // starts afresh.
    if (--g_roundStrokeUses <= 0) {
      g_roundStrokeUses = 0;
      s->Release();
      s->Release();
      g_roundStroke = nullptr;
      return;
    }
  }
  // Also reached by handles that outlive a shutdown, where g_roundStroke is already null and only
  // their own reference is left.
  s->Release();
}
int32_t CreateRoundRectGeometry(const ZemRoundRect* r, ZemGeometry** out) {
  if (!g_factory || !r || !out) return Code(E_INVALIDARG);
  ID2D1RoundedRectangleGeometry* g = nullptr;
  const D2D1_ROUNDED_RECT rr = RR(r);
  const HRESULT hr = g_factory->CreateRoundedRectangleGeometry(&rr, &g);
  if (FAILED(hr) || !g) return Code(FAILED(hr) ? hr : E_FAIL);
  *out = new ZemHandle(static_cast<ID2D1Geometry*>(g));
  return 0;
}
int32_t CreateRingGeometry(const ZemRoundRect* outer, const ZemRoundRect* inner, ZemGeometry** out) {
  if (!g_factory || !outer || !inner || !out) return Code(E_INVALIDARG);
  ID2D1RoundedRectangleGeometry* a = nullptr;
  ID2D1RoundedRectangleGeometry* b = nullptr;
  const D2D1_ROUNDED_RECT ra = RR(outer), rb = RR(inner);
  HRESULT hr = g_factory->CreateRoundedRectangleGeometry(&ra, &a);
  if (SUCCEEDED(hr)) hr = g_factory->CreateRoundedRectangleGeometry(&rb, &b);
  ID2D1GeometryGroup* group = nullptr;
  if (SUCCEEDED(hr)) {
    ID2D1Geometry* both[2] = {a, b};
    // With the alternate rule, a point inside both outlines counts as outside, which cuts the hole
    // and leaves the ring.
    hr = g_factory->CreateGeometryGroup(D2D1_FILL_MODE_ALTERNATE, both, 2, &group);
  }
  // The group holds its own references, so both outlines are released whether or not it was made.
  SafeRelease(&a);
  SafeRelease(&b);
  if (FAILED(hr) || !group) return Code(FAILED(hr) ? hr : E_FAIL);
  *out = new ZemHandle(static_cast<ID2D1Geometry*>(group));
  return 0;
}
// Reports nothing: on bad input or a failure out is left untouched, so the caller must set it to
// null beforehand to tell. Fewer than 3 points do not make an area.
void CreatePolygonGeometry(const ZemPoint* pts, int32_t n, ZemGeometry** out) {
  if (!out || !pts || n < 3 || !g_factory) return;
  ID2D1PathGeometry* g = nullptr;
  if (FAILED(g_factory->CreatePathGeometry(&g)) || !g) return;
  ID2D1GeometrySink* sink = nullptr;
  bool ok = SUCCEEDED(g->Open(&sink)) && sink;
  if (ok) {
    sink->BeginFigure(P(pts[0]), D2D1_FIGURE_BEGIN_FILLED);
    for (int32_t i = 1; i < n; ++i) sink->AddLine(P(pts[i]));
    // The closing edge back to the first point is added here, so the points need not repeat it.
    sink->EndFigure(D2D1_FIGURE_END_CLOSED);
    // A path can be used only after its sink closed without error, so this result decides whether
    // the geometry is kept.
    ok = SUCCEEDED(sink->Close());
    sink->Release();
  }
  if (!ok) {
    g->Release();
    return;
  }
  *out = new ZemHandle(static_cast<ID2D1Geometry*>(g));
}
void FillGeometry(ZemRenderTarget* t, ZemGeometry* g, ZemBrush* b) {
  if (RT(t) && GE(g) && BR(b)) RT(t)->FillGeometry(GE(g), BR(b), nullptr);
}
void FillGeometryClipped(ZemRenderTarget* t, ZemGeometry* g, const ZemRect* clip, ZemBrush* b) {
  if (!RT(t) || !GE(g) || !BR(b) || !clip) return;
  RT(t)->PushAxisAlignedClip(R(clip), D2D1_ANTIALIAS_MODE_PER_PRIMITIVE);
  RT(t)->FillGeometry(GE(g), BR(b), nullptr);
  RT(t)->PopAxisAlignedClip();
}
void FreeGeometry(void* native) {
  if (native) static_cast<ID2D1Geometry*>(native)->Release();
}

// Formats and layouts (a layout is also a format).
int32_t CreateTextFormat(const wchar_t* family, void* collection, int32_t weight, int32_t style, int32_t stretch,
                         float size, const wchar_t* locale, ZemTextFormat** out) {
  if (!g_dwrite || !out) return Code(E_INVALIDARG);
  auto* fonts = static_cast<IDWriteFontCollection*>(collection);
  const std::wstring chosen = FamilyFor(family, fonts);
  // Checked up front, because no name at all would give DirectWrite nothing to load.
  if (chosen.empty()) {
    ReportOnce("CreateTextFormat: no installed font family", DWRITE_E_NOFONT);
    return Code(DWRITE_E_NOFONT);
  }
  IDWriteTextFormat* f = nullptr;
  auto make = [&](const std::wstring& name) {
    return g_dwrite->CreateTextFormat(name.c_str(), fonts, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                      static_cast<DWRITE_FONT_STYLE>(style), static_cast<DWRITE_FONT_STRETCH>(stretch),
                                      size, locale ? locale : L"", &f);
  };
  HRESULT hr = make(chosen);
  if (FAILED(hr) || !f) {
    // Once more with the first fallback that differs (another family may load).
    ReportOnce("CreateTextFormat", FAILED(hr) ? hr : E_FAIL);
    // The helper writes to this same variable, so it is cleared before the second attempt.
    f = nullptr;
    for (const wchar_t* other : kFallbackFamilies) {
      // Compares the text of the names. Only one other family is tried; if none qualifies, hr
      // still holds the first failure.
      if (chosen != other && FamilyUsable(fonts ? fonts : g_fonts, other)) {
        hr = make(other);
        break;
      }
    }
    if (FAILED(hr) || !f) return Code(FAILED(hr) ? hr : E_FAIL);
  }
  *out = new ZemHandle(f);
  return 0;
}
int32_t SetTextAlignment(ZemTextFormat* f, int32_t v) {
  return TF(f) ? Code(TF(f)->SetTextAlignment(static_cast<DWRITE_TEXT_ALIGNMENT>(v))) : Code(E_INVALIDARG);
}
int32_t SetParagraphAlignment(ZemTextFormat* f, int32_t v) {
  return TF(f) ? Code(TF(f)->SetParagraphAlignment(static_cast<DWRITE_PARAGRAPH_ALIGNMENT>(v))) : Code(E_INVALIDARG);
}
// This and SetLineSpacing each fill two slots of the table, one for formats and one for layouts.
int32_t SetWrapping(ZemHandle* f, int32_t v) {
  return TF(f) ? Code(TF(f)->SetWordWrapping(static_cast<DWRITE_WORD_WRAPPING>(v))) : Code(E_INVALIDARG);
}
int32_t SetLineSpacing(ZemHandle* f, int32_t method, float spacing, float baseline) {
  return TF(f) ? Code(TF(f)->SetLineSpacing(static_cast<DWRITE_LINE_SPACING_METHOD>(method), spacing, baseline))
               : Code(E_INVALIDARG);
}
float GetFontSize(ZemTextFormat* f) { return TF(f) ? TF(f)->GetFontSize() : 0; }
void FreeTextFormat(void* native) {
  auto* f = static_cast<IDWriteTextFormat*>(native);
  if (!f) return;
  // The cached sign goes before the format, while the address still identifies it.
  ForgetSign(f);
  f->Release();
}
int32_t CreateTextLayout(const wchar_t* s, uint32_t n, ZemTextFormat* f, float mw, float mh, ZemTextLayout** out) {
  if (!g_dwrite || !TF(f) || !out) return Code(E_INVALIDARG);
  IDWriteTextLayout* l = nullptr;
  // A null text becomes an empty layout whatever n says. DirectWrite copies the characters, so the
  // caller's buffer may go afterwards.
  const HRESULT hr = g_dwrite->CreateTextLayout(s ? s : L"", s ? n : 0, TF(f), mw, mh, &l);
  if (FAILED(hr) || !l) {
    ReportOnce("CreateTextLayout", FAILED(hr) ? hr : E_FAIL);
    return Code(FAILED(hr) ? hr : E_FAIL);
  }
  *out = new ZemHandle(l);
  return 0;
}
int32_t GetLayoutMetrics(ZemTextLayout* l, ZemTextMetrics* out) {
  if (!TL(l) || !out) return Code(E_INVALIDARG);
  DWRITE_TEXT_METRICS m{};
  const HRESULT hr = TL(l)->GetMetrics(&m);
  if (FAILED(hr)) {
    ReportOnce("GetMetrics", hr);
    return Code(hr);
  }
  *out = ZemTextMetrics{m.left, m.top, m.width, m.widthIncludingTrailingWhitespace, m.height};
  return 0;
}
void FreeTextLayout(void* native) {
  if (native) static_cast<IDWriteTextLayout*>(native)->Release();
}

// Colour-font drawing through a target's device context (the drawing helpers use it).
void* DeviceContextOf(ZemRenderTarget* t) { return ContextOf(RT(t)); }
// Gives back the reference taken by DeviceContextOf; each context obtained there needs one such
// call.
void ReleaseDeviceContext(void* dc) {
  if (dc) static_cast<ID2D1DeviceContext*>(dc)->Release();
}
void DrawTextWithContext(void* ctx, const wchar_t* s, uint32_t n, ZemTextFormat* f, const ZemRect* box, ZemBrush* b,
                         uint32_t options) {
  auto* dc = static_cast<ID2D1DeviceContext*>(ctx);
  if (dc && s && TF(f) && box && BR(b)) {
    // The colour-font option is added whatever the caller passed, which is the point of drawing
    // through the context.
    dc->DrawText(s, n, TF(f), R(box), BR(b), static_cast<D2D1_DRAW_TEXT_OPTIONS>(options | kZemTextColorFonts),
                 DWRITE_MEASURING_MODE_NATURAL);
  }
}
void DrawLayoutWithContext(void* ctx, ZemPoint o, ZemTextLayout* l, ZemBrush* b, uint32_t options) {
  auto* dc = static_cast<ID2D1DeviceContext*>(ctx);
  if (dc && TL(l) && BR(b)) dc->DrawTextLayout(P(o), TL(l), BR(b), static_cast<D2D1_DRAW_TEXT_OPTIONS>(options | kZemTextColorFonts));
}

}  // namespace

// The initialisers are matched by position only, so their order must follow the fields of
// ZemRenderOps; two neighbours with the same signature could be swapped without a compile error.
const ZemRenderOps ZemD2DRenderOps = {
    CreateTarget, FreeTarget, BeginDraw, EndDraw, Clear, Resize, GetPixelSize, FillRect, FillRoundRect, DrawRect,
    DrawRoundRect, DrawLine, DrawEllipse, FillEllipse, DrawText, DrawTextLayout, PushClip, PopClip, SetRotation,
    ResetTransform, PushLayer, PopLayer, CreateBitmapFromWic, CreateBitmapFromPixels, DrawBitmap, GetBitmapSize,
    FreeBitmap, CreateSolidBrush, CreateLinearBrush, CreateRadialBrush, SetBrushColor, GetBrushColor, FreeBrush,
    SetLinearStart, SetLinearEnd, SetRangeWeight, SetRangeStyle, SetRangeFamily, SetRangeSize, SetRangeBrush,
    SetRangeUnderline, HitTestRange, HitTestPoint, SetFormatEllipsis, SetLayoutEllipsis, CreateRoundStroke,
    FreeStroke, CreateRoundRectGeometry, CreateRingGeometry, CreatePolygonGeometry, FillGeometry,
    FillGeometryClipped, FreeGeometry, CreateTextFormat, SetTextAlignment, SetParagraphAlignment, SetWrapping,
    SetLineSpacing, GetFontSize, FreeTextFormat, CreateTextLayout, GetLayoutMetrics, SetWrapping, SetLineSpacing,
    HitTestPosition, FreeTextLayout, UpdateBitmapPixels,
};

// Creates the factories, picks up the fonts and text settings, and only then publishes the hooks
// and the table, so a false return leaves ZemActiveOps as it was. Missing fonts are not a failure:
// the result is still true, and g_textProblem records the reason.
bool ZemInitDirect2D() {
  // A thread already set up for another COM model makes this fail, and start-up goes on without
  // owing a CoUninitialize.
  g_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  D2D1_FACTORY_OPTIONS options{D2D1_DEBUG_LEVEL_NONE};
  HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, IID_ID2D1Factory, &options,
                                 reinterpret_cast<void**>(&g_factory));
  if (SUCCEEDED(hr)) {
    hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory), reinterpret_cast<IUnknown**>(&g_dwrite));
  }
  // An imaging factory that already exists is reused, so one is created only when needed.
  IWICImagingFactory* wic = ZemImagingFactory;
  if (SUCCEEDED(hr) && !wic) {
    hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(&wic));
  }
  if (FAILED(hr) || !g_factory || !g_dwrite || !wic) {
    SafeRelease(&g_factory);
    SafeRelease(&g_dwrite);
    // Only a factory made in this call is released; one that was there before stays in use.
    if (wic && wic != ZemImagingFactory) wic->Release();
    if (g_comStarted) CoUninitialize();
    g_comStarted = false;
    return false;
  }
  ZemImagingFactory = wic;
  // Old answers belong to an earlier collection and must be gone before FamilyFor is called below.
  g_families.clear();
  g_textProblem.clear();
  if (const HRESULT fonts = g_dwrite->GetSystemFontCollection(&g_fonts, FALSE); FAILED(fonts) || !g_fonts) {
    g_fonts = nullptr;
    ReportOnce("GetSystemFontCollection", FAILED(fonts) ? fonts : E_FAIL);
    g_textProblem = "no system font collection";
  } else if (g_fonts->GetFontFamilyCount() == 0 || FamilyFor(L"Segoe UI", nullptr).empty()) {
    g_textProblem = "no font family installed";
  }
  delete ZemTextFactory;
  // The handle wraps the pointer without adding a reference here, so shutdown deletes it before
  // g_dwrite is released.
  ZemTextFactory = new ZemHandle(g_dwrite);
  FLOAT gamma = 1, contrast = 1, clearType = 1;
  DWRITE_PIXEL_GEOMETRY geometry = DWRITE_PIXEL_GEOMETRY_FLAT;
  IDWriteRenderingParams* defaults = nullptr;
  if (SUCCEEDED(g_dwrite->CreateRenderingParams(&defaults)) && defaults) {
    gamma = defaults->GetGamma();
    contrast = defaults->GetEnhancedContrast();
    clearType = defaults->GetClearTypeLevel();
    geometry = defaults->GetPixelGeometry();
    defaults->Release();
  }
  // Keeps the system's gamma, contrast and pixel geometry and changes only the rendering mode. The
  // values of 1 above serve when the defaults cannot be read.
  if (FAILED(g_dwrite->CreateCustomRenderingParams(gamma, contrast, clearType, geometry,
                                                   DWRITE_RENDERING_MODE_CLEARTYPE_GDI_CLASSIC, &g_params))) {
    g_params = nullptr;
  }
  ZemActiveBackEndHooks.forgetTargetLayer = ZemForgetTargetLayer;
  ZemActiveBackEndHooks.forgetAllTrimmingSigns = ForgetAllSigns;
  ZemActiveBackEndHooks.deviceContextOf = DeviceContextOf;
  ZemActiveBackEndHooks.releaseDeviceContext = ReleaseDeviceContext;
  ZemActiveBackEndHooks.drawTextWithContext = DrawTextWithContext;
  ZemActiveBackEndHooks.drawLayoutWithContext = DrawLayoutWithContext;
  ZemActiveOps = &ZemD2DRenderOps;
  ZemGdiPlusActive = false;
  return true;
}

// Takes the table and hooks out of use first, then releases the cached objects, then the factories
// that made them, and leaves COM last, since no COM object may be released after that.
void ZemShutdownDirect2D() {
  // Clears the table only when it is this very one, so a timing table in front of it has to be
  // removed before shutdown.
  if (ZemActiveOps == &ZemD2DRenderOps) ZemActiveOps = nullptr;
  ZemActiveBackEndHooks = ZemBackEndHooks{};
  for (auto& [rt, layer] : g_layers) {
    if (layer) layer->Release();
  }
  g_layers.clear();
  ForgetAllSigns();
  if (g_roundStroke) {
    // Drops the shared reference only; handles still out keep theirs and give it back through
    // FreeStroke.
    g_roundStroke->Release();
    g_roundStroke = nullptr;
    g_roundStrokeUses = 0;
  }
  SafeRelease(&g_params);
  SafeRelease(&g_fonts);
  g_families.clear();
  delete ZemTextFactory;
  ZemTextFactory = nullptr;
  SafeRelease(&g_dwrite);
  SafeRelease(&g_factory);
  if (ZemImagingFactory) ZemImagingFactory->Release();
  ZemImagingFactory = nullptr;
  if (g_comStarted) CoUninitialize();
  g_comStarted = false;
}

void ZemForgetTargetLayer(ZemRenderTarget* target) { ForgetLayer(RT(target)); }
void ZemForgetTrimmingSign(ZemTextFormat* format) { ForgetSign(TF(format)); }
int ZemD2DRoundStrokeUses() { return g_roundStrokeUses; }
const void* ZemD2DRoundStrokeNative() { return g_roundStroke; }
size_t ZemD2DLayerCacheSize() { return g_layers.size(); }
size_t ZemD2DTrimmingCacheSize() { return g_signs.size(); }
int ZemD2DLastInterpolation() { return g_lastInterpolation; }
// Has a meaning only after ZemInitDirect2D, which clears the reason and sets it again if fonts are
// missing.
bool ZemD2DDrawsText() { return g_textProblem.empty(); }
std::string ZemD2DTextProblem() { return g_textProblem; }

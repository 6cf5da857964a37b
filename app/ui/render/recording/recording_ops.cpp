// Recording table: every slot appends one line to the log; native objects are
// small records with an id, so tests can follow a handle through the log.
#include "app/ui/render/recording/recording_ops.h"

#include <wincodec.h>

#include <cmath>
#include <cstdio>

#include "app/base/program_utils.h"
#include "app/ui/render/text_model.h"

namespace {

// Stands in for a real renderer: a slot formats its arguments into a line of g_calls, and a Create
// slot also allocates a small record that the returned handle points to. Create slots build the
// call text, ask CreateFails whether this one must fail, then log the outcome after an arrow.
// Setters and queries reach the record through As, and text queries hand the stored text and a
// Measurer to the model functions. Free slots log the id and delete the record. Log, counters and
// fault switches are shared by the whole process without locking.
std::vector<std::string> g_calls;
// Starts at 1 so that ZemRecordingId can use 0 for null. A reset leaves it alone, so a test should
// compare ids with the objects it holds, not with fixed numbers.
int g_nextId = 1;
// Changed only by Obj's constructor and destructor and not cleared by a reset, so an object left
// over from one test still counts in the next. Compare it with the value read at the start of the
// test.
int g_live = 0;
// Position of the Create call that must fail, in the count kept by g_createCalls. 0 means none,
// because the count is already at least 1 when the two are compared.
int g_failCreateAt = 0;
int g_createCalls = 0;
bool g_failEndDraw = false;

// Handles keep a record as void*, and Id and Free read it back as Obj*, so a new record type must
// have Obj as its first base, at the same address. The virtual destructor lets Free delete a
// record without knowing its type.
struct Obj {
  Obj() : id(g_nextId++) { ++g_live; }
  virtual ~Obj() { --g_live; }
  int id;
};
struct Target : Obj {
  uint32_t width = 1, height = 1;
};
// For a gradient, color holds the colour of the first stop. A radial brush keeps its centre in
// start and its origin offset in end.
struct Brush : Obj {
  ZemColor color{0, 0, 0, 1};
  ZemPoint start{}, end{};
};
struct Bitmap : Obj {
  uint32_t width = 0, height = 0;
};
struct Simple : Obj {};
struct Format : Obj {
  std::wstring family;
  int32_t weight = 400, style = 0;
  float size = 0;
  int32_t textAlignment = 0, paragraphAlignment = 0, wrapping = 0, spacingMethod = 0;
  float spacing = 0, baseline = 0;
  bool ellipsis = false;
};
// Derives from Format so that setters using As<Format> also work on a layout handle, and so that
// Measurer can measure with the layout's own settings.
struct Layout : Format {
  std::wstring text;
  float maxWidth = 0, maxHeight = 0;
};

// Keeps a reference, not a copy, so the format must outlive it. The slots build it as a temporary
// that lasts for one model call.
class Measurer : public ZemTextMeasurer {
 public:
  explicit Measurer(const Format& f) : f_(f) {}
  float Width(const wchar_t* s, uint32_t n) const override {
    float w = 0;
    // At size 20, two narrow units and one wide unit give 10 + 10 + 20 = 40.
    for (uint32_t i = 0; i < n; ++i) w += ZemIsWideChar(s[i]) ? f_.size : f_.size * 0.5f;
    return w;
  }
  float LineHeight() const override {
    // Size 16 gives a line of 20, and uniform spacing of 24 gives 24. Uniform spacing of 0 or less
    // falls back to 1.25 em.
    return f_.spacingMethod == kZemLineSpacingUniform && f_.spacing > 0 ? f_.spacing : f_.size * 1.25f;
  }
  float SingleLineHeight() const override { return LineHeight(); }
  bool WideRunIsOneToken() const override { return false; }

 private:
  const Format& f_;
};

// The cast is unchecked: the template type must be the record's own type or a base of it. A null
// handle and a handle without a native object both give null, which callers test before they touch
// the record.
template <typename T>
T* As(const ZemHandle* h) {
  return h ? static_cast<T*>(h->native) : nullptr;
}

// Gives numbers one short spelling so that log lines can be compared as text. Rounding first sends
// halves away from zero: 0.125 becomes 13 / 100 and prints as 0.13. The buffer fits the largest
// float: sign, 39 digits, point, two decimals and terminator make 44.
std::string Num(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(v * 100) / 100);
  // 2.50 is cut to 2.5. 100.00 loses its decimals and then its point, and the point stops the loop
  // before it reaches the zeros of 100.
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  // -0.001 rounds to negative zero, prints as -0.00 and is cut to -0. Logging it as 0 keeps equal
  // positions equal in the log.
  return s == "-0" ? "0" : s;
}
std::string Id(const void* native) { return native ? "#" + std::to_string(static_cast<const Obj*>(native)->id) : "null"; }
std::string H(const ZemHandle* h) { return h ? Id(h->native) : "null"; }
std::string P(ZemPoint p) { return "(" + Num(p.x) + "," + Num(p.y) + ")"; }
std::string R(const ZemRect* r) {
  return r ? "[" + Num(r->left) + "," + Num(r->top) + "," + Num(r->right) + "," + Num(r->bottom) + "]" : "null";
}
std::string RR(const ZemRoundRect* r) { return r ? R(&r->rect) + " r" + Num(r->radiusX) + "," + Num(r->radiusY) : "null"; }
std::string C(const ZemColor* c) {
  return c ? "rgba(" + Num(c->r) + "," + Num(c->g) + "," + Num(c->b) + "," + Num(c->a) + ")" : "null";
}
// The length decides, not a terminator, so the text may be a slice of a longer buffer but must
// hold at least n units. A null pointer is logged without quotes, which tells it apart from empty
// text.
std::string T(const wchar_t* s, uint32_t n) { return s ? "\"" + ZemWideToUtf8(std::wstring(s, n)) + "\"" : "null"; }
// Two stops print as {0:rgba(1,0,0,1) 1:rgba(0,0,1,1)}. Null stops print as {} whatever the count
// says.
std::string Stops(const ZemGradientStop* s, uint32_t n) {
  std::string out = "{";
  for (uint32_t i = 0; s && i < n; ++i) out += (i ? " " : "") + Num(s[i].position) + ":" + C(&s[i].color);
  return out + "}";
}
// Start and length, not start and end: 3+5 covers units 3 to 7.
std::string Rg(ZemTextRange r) { return std::to_string(r.start) + "+" + std::to_string(r.length); }

void Log(std::string line) { g_calls.push_back(std::move(line)); }

// Counts a Create call; true when this one is told to fail.
bool CreateFails() { return ++g_createCalls == g_failCreateAt; }

// Takes ownership of obj. With a null out nobody could free the record, so it is deleted at once
// and g_live drops back, yet the call still reports success. Otherwise the record lives until a
// Free slot receives it, since deleting the handle alone does not delete the record.
template <typename HandleT, typename ObjT>
int32_t Made(const std::string& call, ObjT* obj, HandleT** out) {
  if (!out) {
    delete obj;
    Log(call + " -> null");
    return 0;
  }
  *out = new HandleT(obj);
  Log(call + " -> " + Id(obj));
  return 0;
}
// Does not touch the caller's out pointer, so a caller that judges by the handle must have set it
// to null beforehand.
int32_t Failed(const std::string& call) {
  Log(call + " -> fail");
  return kZemEFail;
}

// The id is read from the record, so the line must be logged before the delete. A null object is
// logged as null, and deleting it does nothing.
void Free(const char* name, void* native) {
  Log(std::string(name) + "(" + Id(native) + ")");
  delete static_cast<Obj*>(native);
}

int32_t CreateTarget(HWND hwnd, int32_t w, int32_t h, ZemRenderTarget** out) {
  const std::string call = "CreateTarget(" + std::string(hwnd ? "hwnd" : "null") + "," + std::to_string(w) + "," +
                           std::to_string(h) + ")";
  if (CreateFails()) return Failed(call);
  auto* t = new Target;
  // Sizes below 1 are stored as 1, while the log keeps the numbers as passed: a request for 0 by
  // -5 logs 0,-5 and stores 1 by 1.
  t->width = w < 1 ? 1 : w, t->height = h < 1 ? 1 : h;
  return Made(call, t, out);
}
void FreeTarget(void* n) { Free("FreeTarget", n); }
void BeginDraw(ZemRenderTarget* t) { Log("BeginDraw(" + H(t) + ")"); }
// The log line is the same with the fault on; only the return value differs. The fault is not used
// up by one frame but lasts until it is switched off or reset.
int32_t EndDraw(ZemRenderTarget* t) {
  Log("EndDraw(" + H(t) + ")");
  return g_failEndDraw ? kZemRecreateTarget : 0;
}
void Clear(ZemRenderTarget* t, const ZemColor* c) { Log("Clear(" + H(t) + "," + C(c) + ")"); }
void Resize(ZemRenderTarget* t, int32_t w, int32_t h) {
  Log("Resize(" + H(t) + "," + std::to_string(w) + "," + std::to_string(h) + ")");
  // Keeps the lower bound of CreateTarget. The comma puts both assignments under the one if, so a
  // null target is logged and otherwise ignored.
  if (Target* x = As<Target>(t)) x->width = w < 1 ? 1 : w, x->height = h < 1 ? 1 : h;
}
ZemSize GetPixelSize(ZemRenderTarget* t) {
  Log("GetPixelSize(" + H(t) + ")");
  Target* x = As<Target>(t);
  return x ? ZemSize{x->width, x->height} : ZemSize{0, 0};
}
void FillRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b) { Log("FillRect(" + H(t) + "," + R(r) + "," + H(b) + ")"); }
void FillRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b) {
  Log("FillRoundRect(" + H(t) + "," + RR(r) + "," + H(b) + ")");
}
void DrawRect(ZemRenderTarget* t, const ZemRect* r, ZemBrush* b, float w, ZemStrokeStyle* s) {
  Log("DrawRect(" + H(t) + "," + R(r) + "," + H(b) + "," + Num(w) + "," + H(s) + ")");
}
void DrawRoundRect(ZemRenderTarget* t, const ZemRoundRect* r, ZemBrush* b, float w, ZemStrokeStyle* s) {
  Log("DrawRoundRect(" + H(t) + "," + RR(r) + "," + H(b) + "," + Num(w) + "," + H(s) + ")");
}
void DrawLine(ZemRenderTarget* t, ZemPoint a, ZemPoint z, ZemBrush* b, float w, ZemStrokeStyle* s) {
  Log("DrawLine(" + H(t) + "," + P(a) + "," + P(z) + "," + H(b) + "," + Num(w) + "," + H(s) + ")");
}
std::string E(const ZemEllipse* e) { return e ? P(e->centre) + " r" + Num(e->radiusX) + "," + Num(e->radiusY) : "null"; }
void DrawEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b, float w, ZemStrokeStyle* s) {
  Log("DrawEllipse(" + H(t) + "," + E(e) + "," + H(b) + "," + Num(w) + "," + H(s) + ")");
}
void FillEllipse(ZemRenderTarget* t, const ZemEllipse* e, ZemBrush* b) { Log("FillEllipse(" + H(t) + "," + E(e) + "," + H(b) + ")"); }
void DrawText(ZemRenderTarget* t, const wchar_t* s, uint32_t n, ZemTextFormat* f, const ZemRect* box, ZemBrush* b,
              uint32_t options, uint32_t mode) {
  Log("DrawText(" + H(t) + "," + T(s, n) + "," + H(f) + "," + R(box) + "," + H(b) + "," + std::to_string(options) +
      "," + std::to_string(mode) + ")");
}
void DrawTextLayout(ZemRenderTarget* t, ZemPoint o, ZemTextLayout* l, ZemBrush* b, uint32_t options) {
  Log("DrawTextLayout(" + H(t) + "," + P(o) + "," + H(l) + "," + H(b) + "," + std::to_string(options) + ")");
}
void PushClip(ZemRenderTarget* t, const ZemRect* r, int32_t aa) { Log("PushClip(" + H(t) + "," + R(r) + "," + std::to_string(aa) + ")"); }
void PopClip(ZemRenderTarget* t) { Log("PopClip(" + H(t) + ")"); }
void SetRotation(ZemRenderTarget* t, float deg, ZemPoint c) { Log("SetRotation(" + H(t) + "," + Num(deg) + "," + P(c) + ")"); }
void ResetTransform(ZemRenderTarget* t) { Log("ResetTransform(" + H(t) + ")"); }
void PushLayer(ZemRenderTarget* t, const ZemRect* r, float o) { Log("PushLayer(" + H(t) + "," + R(r) + "," + Num(o) + ")"); }
void PopLayer(ZemRenderTarget* t) { Log("PopLayer(" + H(t) + ")"); }
int32_t CreateBitmapFromWic(ZemRenderTarget* t, IWICBitmapSource* src, ZemBitmap** out) {
  // Both start at 0 so that a null source is logged as 0x0.
  UINT w = 0, h = 0;
  if (src) src->GetSize(&w, &h);
  const std::string call = "CreateBitmapFromWic(" + H(t) + "," + std::to_string(w) + "x" + std::to_string(h) + ")";
  // CreateFails stands first so that the call is counted even when the source is null. With the
  // operands swapped, a rejected call would not count and the nth failure would hit a later one.
  if (CreateFails() || !src) return Failed(call);
  auto* b = new Bitmap;
  b->width = w, b->height = h;
  return Made(call, b, out);
}
// The pixels are neither read nor kept; the pointer is only tested for null.
int32_t CreateBitmapFromPixels(ZemRenderTarget* t, int32_t w, int32_t h, uint32_t stride, const void* px, ZemBitmap** out) {
  const std::string call = "CreateBitmapFromPixels(" + H(t) + "," + std::to_string(w) + "," + std::to_string(h) + "," +
                           std::to_string(stride) + ")";
  if (CreateFails() || !px) return Failed(call);
  auto* b = new Bitmap;
  b->width = w < 0 ? 0 : w, b->height = h < 1 ? 1 : h;
  return Made(call, b, out);
}
void DrawBitmap(ZemRenderTarget* t, ZemBitmap* b, const ZemRect* d, float o, int32_t interp, const ZemRect* s) {
  Log("DrawBitmap(" + H(t) + "," + H(b) + "," + R(d) + "," + Num(o) + "," + std::to_string(interp) + "," + R(s) + ")");
}
ZemSize GetBitmapSize(ZemBitmap* b) {
  Log("GetBitmapSize(" + H(b) + ")");
  Bitmap* x = As<Bitmap>(b);
  return x ? ZemSize{x->width, x->height} : ZemSize{0, 0};
}
void FreeBitmap(void* n) { Free("FreeBitmap", n); }
int32_t UpdateBitmapPixels(ZemBitmap* b, int32_t w, int32_t h, uint32_t stride, const void* px) {
  Log("UpdateBitmapPixels(" + H(b) + "," + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(stride) +
      ")");
  const Bitmap* x = As<Bitmap>(b);
  // The width is checked for sign before it is cast. Width 100 needs a stride of at least 400
  // bytes, and the product is taken in 64 bits because four times a large width does not fit in
  // 32. Success changes nothing in the record, as it holds no pixels.
  if (!x || !px || w <= 0 || static_cast<uint32_t>(w) != x->width || static_cast<uint32_t>(h) != x->height ||
      stride < static_cast<uint64_t>(w) * 4)
    return kZemEInvalidArg;
  return 0;
}
int32_t CreateSolidBrush(ZemRenderTarget* t, const ZemColor* c, ZemBrush** out) {
  const std::string call = "CreateSolidBrush(" + H(t) + "," + C(c) + ")";
  if (CreateFails()) return Failed(call);
  auto* b = new Brush;
  if (c) b->color = *c;
  // A null out gives nothing to deduce the handle type from, so it is named here. The normal path
  // builds the handle itself because out is a ZemBrush**: Made would create a plain ZemBrush,
  // whose Kind is 0 instead of 1.
  if (!out) return Made<ZemSolidBrush>(call, b, nullptr);
  *out = new ZemSolidBrush(b);
  Log(call + " -> " + Id(b));
  return 0;
}
// Shared by the linear and radial slots, which pass in their own call text. An empty stop list is
// refused before stops[0] is read.
int32_t MakeGradient(const std::string& call, ZemPoint a, ZemPoint z, const ZemGradientStop* stops, uint32_t n, ZemBrush** out) {
  if (CreateFails() || !stops || n == 0) return Failed(call);
  auto* b = new Brush;
  b->color = stops[0].color, b->start = a, b->end = z;
  if (!out) return Made<ZemGradientBrush>(call, b, nullptr);
  *out = new ZemGradientBrush(b);
  Log(call + " -> " + Id(b));
  return 0;
}
int32_t CreateLinearBrush(ZemRenderTarget* t, ZemPoint a, ZemPoint z, const ZemGradientStop* s, uint32_t n, ZemBrush** out) {
  return MakeGradient("CreateLinearBrush(" + H(t) + "," + P(a) + "," + P(z) + "," + Stops(s, n) + ")", a, z, s, n, out);
}
int32_t CreateRadialBrush(ZemRenderTarget* t, ZemPoint c, ZemPoint off, float rx, float ry, const ZemGradientStop* s,
                          uint32_t n, ZemBrush** out) {
  return MakeGradient("CreateRadialBrush(" + H(t) + "," + P(c) + "," + P(off) + "," + Num(rx) + "," + Num(ry) + "," +
                          Stops(s, n) + ")",
                      c, off, s, n, out);
}
void SetBrushColor(ZemBrush* b, const ZemColor* c) {
  Log("SetBrushColor(" + H(b) + "," + C(c) + ")");
  if (Brush* x = As<Brush>(b); x && c) x->color = *c;
}
ZemColor GetBrushColor(ZemBrush* b) {
  Log("GetBrushColor(" + H(b) + ")");
  Brush* x = As<Brush>(b);
  // The fallback is opaque black, the same colour a new Brush record starts with.
  return x ? x->color : ZemColor{0, 0, 0, 1};
}
void FreeBrush(void* n) { Free("FreeBrush", n); }
void SetLinearStart(ZemBrush* b, ZemPoint p) {
  Log("SetLinearStart(" + H(b) + "," + P(p) + ")");
  if (Brush* x = As<Brush>(b)) x->start = p;
}
void SetLinearEnd(ZemBrush* b, ZemPoint p) {
  Log("SetLinearEnd(" + H(b) + "," + P(p) + ")");
  if (Brush* x = As<Brush>(b)) x->end = p;
}
// The SetRange slots only log and return 0, even for a null layout. The record stays as it was, so
// doubling the size of range 0+5 does not change later metrics or hit tests.
int32_t SetRangeWeight(ZemTextLayout* l, float w, ZemTextRange r) { Log("SetRangeWeight(" + H(l) + "," + Num(w) + "," + Rg(r) + ")"); return 0; }
int32_t SetRangeStyle(ZemTextLayout* l, int32_t s, ZemTextRange r) { Log("SetRangeStyle(" + H(l) + "," + std::to_string(s) + "," + Rg(r) + ")"); return 0; }
int32_t SetRangeFamily(ZemTextLayout* l, const wchar_t* f, ZemTextRange r) {
  Log("SetRangeFamily(" + H(l) + "," + T(f, f ? static_cast<uint32_t>(wcslen(f)) : 0) + "," + Rg(r) + ")");
  return 0;
}
int32_t SetRangeSize(ZemTextLayout* l, float s, ZemTextRange r) { Log("SetRangeSize(" + H(l) + "," + Num(s) + "," + Rg(r) + ")"); return 0; }
int32_t SetRangeBrush(ZemTextLayout* l, ZemBrush* b, ZemTextRange r) { Log("SetRangeBrush(" + H(l) + "," + H(b) + "," + Rg(r) + ")"); return 0; }
int32_t SetRangeUnderline(ZemTextLayout* l, bool u, ZemTextRange r) {
  Log("SetRangeUnderline(" + H(l) + "," + (u ? "1" : "0") + "," + Rg(r) + ")");
  return 0;
}
int32_t HitTestRange(ZemTextLayout* l, uint32_t pos, uint32_t len, float ox, float oy, ZemHitTestMetrics* buf,
                     uint32_t cap, uint32_t* count) {
  Log("HitTestRange(" + H(l) + "," + std::to_string(pos) + "," + std::to_string(len) + "," + Num(ox) + "," + Num(oy) +
      "," + std::to_string(cap) + ")");
  Layout* x = As<Layout>(l);
  // Returns without writing count, so the caller must not take a needed capacity from it after
  // this failure.
  if (!x) return kZemEFail;
  // Any wrapping value other than kZemNoWrap counts as wrapping, so kZemWrapCharacter and kZemWrap
  // give the same result here.
  return ZemModelHitTestRange(x->text, x->wrapping != kZemNoWrap, x->maxWidth, Measurer(*x), pos, len, ox, oy, buf,
                              cap, count);
}
bool HitTestPoint(ZemTextLayout* l, float px, float py, int32_t* trailing, int32_t* inside, ZemHitTestMetrics* m) {
  Log("HitTestPoint(" + H(l) + "," + Num(px) + "," + Num(py) + ")");
  Layout* x = As<Layout>(l);
  // The output arguments are left as they were, so read them only after a true result.
  if (!x) return false;
  ZemModelHitTestPoint(x->text, Measurer(*x), px, trailing, inside, m);
  return true;
}
void SetFormatEllipsis(ZemTextFormat* f) {
  Log("SetFormatEllipsis(" + H(f) + ")");
  if (Format* x = As<Format>(f)) x->ellipsis = true;
}
void SetLayoutEllipsis(ZemTextLayout* l) {
  Log("SetLayoutEllipsis(" + H(l) + ")");
  if (Layout* x = As<Layout>(l)) x->ellipsis = true;
}
int32_t CreateRoundStroke(ZemStrokeStyle** out) {
  if (CreateFails()) return Failed("CreateRoundStroke()");
  return Made("CreateRoundStroke()", new Simple, out);
}
void FreeStroke(void* n) { Free("FreeStroke", n); }
int32_t CreateRoundRectGeometry(const ZemRoundRect* r, ZemGeometry** out) {
  const std::string call = "CreateRoundRectGeometry(" + RR(r) + ")";
  if (CreateFails()) return Failed(call);
  return Made(call, new Simple, out);
}
int32_t CreateRingGeometry(const ZemRoundRect* a, const ZemRoundRect* b, ZemGeometry** out) {
  const std::string call = "CreateRingGeometry(" + RR(a) + "," + RR(b) + ")";
  if (CreateFails()) return Failed(call);
  return Made(call, new Simple, out);
}
// Has no status, so the caller learns the outcome from the handle alone. The log tells the cases
// apart: fail is a requested failure, none means null points, fewer than 3 points or a null out.
void CreatePolygonGeometry(const ZemPoint* pts, int32_t n, ZemGeometry** out) {
  std::string call = "CreatePolygonGeometry(";
  for (int32_t i = 0; pts && i < n; ++i) call += (i ? "," : "") + P(pts[i]);
  call += ")";
  // Asked before the points are checked, so a polygon with too few points still uses up one Create
  // count.
  if (CreateFails()) { Failed(call); return; }
  if (!pts || n < 3 || !out) { Log(call + " -> none"); return; }
  Made(call, new Simple, out);
}
void FillGeometry(ZemRenderTarget* t, ZemGeometry* g, ZemBrush* b) { Log("FillGeometry(" + H(t) + "," + H(g) + "," + H(b) + ")"); }
void FillGeometryClipped(ZemRenderTarget* t, ZemGeometry* g, const ZemRect* c, ZemBrush* b) {
  Log("FillGeometryClipped(" + H(t) + "," + H(g) + "," + R(c) + "," + H(b) + ")");
}
void FreeGeometry(void* n) { Free("FreeGeometry", n); }
// The unnamed collection argument is ignored and does not appear in the log. Stretch and locale
// are logged but not stored.
int32_t CreateTextFormat(const wchar_t* family, void*, int32_t weight, int32_t style, int32_t stretch, float size,
                         const wchar_t* locale, ZemTextFormat** out) {
  const std::string call = "CreateTextFormat(" + T(family, family ? static_cast<uint32_t>(wcslen(family)) : 0) + "," +
                           std::to_string(weight) + "," + std::to_string(style) + "," + std::to_string(stretch) + "," +
                           Num(size) + "," + T(locale, locale ? static_cast<uint32_t>(wcslen(locale)) : 0) + ")";
  if (CreateFails()) return Failed(call);
  auto* f = new Format;
  f->family = family ? family : L"";
  f->weight = weight, f->style = style, f->size = size;
  return Made(call, f, out);
}
int32_t SetTextAlignment(ZemTextFormat* f, int32_t v) {
  Log("SetTextAlignment(" + H(f) + "," + std::to_string(v) + ")");
  if (Format* x = As<Format>(f)) x->textAlignment = v;
  return 0;
}
int32_t SetParagraphAlignment(ZemTextFormat* f, int32_t v) {
  Log("SetParagraphAlignment(" + H(f) + "," + std::to_string(v) + ")");
  if (Format* x = As<Format>(f)) x->paragraphAlignment = v;
  return 0;
}
// Serves formats and layouts alike; the name is passed in so that the log shows which slot was
// called. A null handle still returns 0.
int32_t SetWrapping(const char* name, ZemHandle* f, int32_t v) {
  Log(std::string(name) + "(" + H(f) + "," + std::to_string(v) + ")");
  if (Format* x = As<Format>(f)) x->wrapping = v;
  return 0;
}
int32_t SetFormatWrapping(ZemTextFormat* f, int32_t v) { return SetWrapping("SetFormatWrapping", f, v); }
int32_t SetLayoutWrapping(ZemTextLayout* l, int32_t v) { return SetWrapping("SetLayoutWrapping", l, v); }
// The new spacing counts from the next measurement, because Measurer reads the record at that
// time. Changing a format does not reach layouts already made from it, since they hold their own
// copy of the settings.
int32_t SetSpacing(const char* name, ZemHandle* f, int32_t method, float spacing, float baseline) {
  Log(std::string(name) + "(" + H(f) + "," + std::to_string(method) + "," + Num(spacing) + "," + Num(baseline) + ")");
  if (Format* x = As<Format>(f)) x->spacingMethod = method, x->spacing = spacing, x->baseline = baseline;
  return 0;
}
int32_t SetFormatLineSpacing(ZemTextFormat* f, int32_t m, float s, float b) { return SetSpacing("SetFormatLineSpacing", f, m, s, b); }
int32_t SetLayoutLineSpacing(ZemTextLayout* l, int32_t m, float s, float b) { return SetSpacing("SetLayoutLineSpacing", l, m, s, b); }
float GetFontSize(ZemTextFormat* f) {
  Log("GetFontSize(" + H(f) + ")");
  Format* x = As<Format>(f);
  return x ? x->size : 0;
}
void FreeTextFormat(void* n) { Free("FreeTextFormat", n); }
int32_t CreateTextLayout(const wchar_t* s, uint32_t n, ZemTextFormat* f, float mw, float mh, ZemTextLayout** out) {
  const std::string call = "CreateTextLayout(" + T(s, n) + "," + H(f) + "," + Num(mw) + "," + Num(mh) + ")";
  Format* fmt = As<Format>(f);
  // A missing format is a failure too, but the call is counted first, as in the other Create
  // slots.
  if (CreateFails() || !fmt) return Failed(call);
  auto* l = new Layout;
  static_cast<Format&>(*l) = *fmt;  // the layout keeps the format's settings, as DirectWrite does
  // Copies exactly n units, so the caller's buffer may go away afterwards. Null text gives an
  // empty layout whatever n says.
  l->text.assign(s ? s : L"", s ? n : 0);
  l->maxWidth = mw, l->maxHeight = mh;
  return Made(call, l, out);
}
int32_t GetLayoutMetrics(ZemTextLayout* l, ZemTextMetrics* out) {
  Log("GetLayoutMetrics(" + H(l) + ")");
  Layout* x = As<Layout>(l);
  if (!x || !out) return kZemEFail;
  *out = ZemModelMetrics(x->text, x->wrapping != kZemNoWrap, x->maxWidth, Measurer(*x), *out);
  return 0;
}
bool HitTestPosition(ZemTextLayout* l, uint32_t pos, bool trailing, float* px, float* py, ZemHitTestMetrics* m) {
  Log("HitTestPosition(" + H(l) + "," + std::to_string(pos) + "," + (trailing ? "1" : "0") + ")");
  Layout* x = As<Layout>(l);
  if (!x) return false;
  ZemModelHitTestPosition(x->text, Measurer(*x), pos, px, py, m);
  return true;
}
void FreeTextLayout(void* n) { Free("FreeTextLayout", n); }

}  // namespace

// Obj's id counter starts again per process only; ids never repeat within one.
int ZemRecordingId(const void* native) { return native ? static_cast<const Obj*>(native)->id : 0; }

// Filled by position, so the order must follow ZemRenderOps. Slots with equal signatures, such as
// BeginDraw and PopClip, can be swapped without a compile error, and an entry left off the end
// would silently be null.
const ZemRenderOps ZemRecordingRenderOps = {
    CreateTarget, FreeTarget, BeginDraw, EndDraw, Clear, Resize, GetPixelSize, FillRect, FillRoundRect, DrawRect,
    DrawRoundRect, DrawLine, DrawEllipse, FillEllipse, DrawText, DrawTextLayout, PushClip, PopClip, SetRotation,
    ResetTransform, PushLayer, PopLayer, CreateBitmapFromWic, CreateBitmapFromPixels, DrawBitmap, GetBitmapSize,
    FreeBitmap, CreateSolidBrush, CreateLinearBrush, CreateRadialBrush, SetBrushColor, GetBrushColor, FreeBrush,
    SetLinearStart, SetLinearEnd, SetRangeWeight, SetRangeStyle, SetRangeFamily, SetRangeSize, SetRangeBrush,
    SetRangeUnderline, HitTestRange, HitTestPoint, SetFormatEllipsis, SetLayoutEllipsis, CreateRoundStroke,
    FreeStroke, CreateRoundRectGeometry, CreateRingGeometry, CreatePolygonGeometry, FillGeometry,
    FillGeometryClipped, FreeGeometry, CreateTextFormat, SetTextAlignment, SetParagraphAlignment,
    SetFormatWrapping, SetFormatLineSpacing, GetFontSize, FreeTextFormat, CreateTextLayout, GetLayoutMetrics,
    SetLayoutWrapping, SetLayoutLineSpacing, HitTestPosition, FreeTextLayout, UpdateBitmapPixels,
};

// Release handles of another back end before calling this: the releases use whichever table is
// active, and this one would treat a foreign native object as an Obj.
void ZemUseRecordingBackEnd() {
  ZemActiveOps = &ZemRecordingRenderOps;
  ZemGdiPlusActive = false;
  ZemRecordingReset();
}
// Leaves g_nextId and g_live alone, because objects made earlier may still be in use and be freed
// later.
void ZemRecordingReset() {
  g_calls.clear();
  g_failCreateAt = 0;
  g_createCalls = 0;
  g_failEndDraw = false;
}
// Refers to the live log, so later slot calls add to it and a reset empties it. Copy it to keep a
// snapshot.
const std::vector<std::string>& ZemRecordingCalls() { return g_calls; }
// Swapping empties the log but keeps the counters and faults, so a failure that is still pending
// stays set between two steps of a test.
std::vector<std::string> ZemRecordingTakeCalls() {
  std::vector<std::string> out;
  out.swap(g_calls);
  return out;
}
// Pass the opening parenthesis as well: FillGeometry alone also matches the lines of
// FillGeometryClipped.
std::vector<std::string> ZemRecordingCallsStartingWith(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& c : g_calls) {
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  }
  return out;
}
// Restarting the count makes nth relative to this call. With 2, the next Create succeeds, the
// second fails and the third succeeds again, because the count has moved past the mark.
void ZemRecordingFailCreate(int nth) {
  g_failCreateAt = nth > 0 ? nth : 0;
  g_createCalls = 0;
}
void ZemRecordingFailEndDraw(bool on) { g_failEndDraw = on; }
// Counts records, not handles: a handle deleted without its Free slot leaves its record in this
// number.
int ZemRecordingLiveObjects() { return g_live; }

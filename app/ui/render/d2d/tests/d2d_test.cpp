// The Direct2D back end on a real top-level window. A Direct2D process starts
// slowly under Wine (GL), so all cases run in one process (one ctest test).
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include <dwrite.h>

#include "app/base/debug_switches.h"
#include "app/base/program_utils.h"
#include "app/testing/screenshot.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"
#include "app/ui/tests/sampler/sampler_checks.h"

namespace {

HWND MakeWindow(int w, int h) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemD2DTest";
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 700, 500, w, h, nullptr, nullptr, wc.hInstance, nullptr);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ZemPumpMessages(150);  // mapped before the first frame
  return hwnd;
}

bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

class Direct2D : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(ZemInitDirect2D()); }
  static void TearDownTestSuite() { ZemShutdownDirect2D(); }
  void SetUp() override {
    hwnd = MakeWindow(120, 60);
    ops().CreateTarget(hwnd, 120, 60, &target);
    ASSERT_NE(target, nullptr);
  }
  void TearDown() override {
    for (ZemBrush* b : brushes) ZemReleaseBrush(b);
    ZemReleaseTarget(target);
    DestroyWindow(hwnd);
  }
  const ZemRenderOps& ops() { return *ZemActiveOps; }
  ZemBrush* Solid(ZemColor c) {
    ZemBrush* b = nullptr;
    ops().CreateSolidBrush(target, &c, &b);
    brushes.push_back(b);
    return b;
  }
  // Draws the frame a few times, then reads the screen: under Wine a new
  // window shows its first frames late.
  template <typename F>
  ZemImage Frame(F draw) {
    for (int i = 0; i < 3; ++i) {
      ops().BeginDraw(target);
      draw();
      EXPECT_EQ(ops().EndDraw(target), 0);
      ZemPumpMessages(60);
    }
    ZemPumpMessages(100);
    ZemImage img;
    EXPECT_TRUE(ZemCaptureWindowFromScreen(hwnd, &img));
    return img;
  }
  HWND hwnd = nullptr;
  ZemRenderTarget* target = nullptr;
  std::vector<ZemBrush*> brushes;
};

TEST_F(Direct2D, TableIsCompleteAndActive) {
  const void* const* slots = reinterpret_cast<const void* const*>(&ZemD2DRenderOps);
  for (int i = 0; i < kZemRenderSlotCount; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
  EXPECT_EQ(ZemActiveOps, &ZemD2DRenderOps);
  EXPECT_FALSE(ZemGdiPlusActive);
  ASSERT_NE(ZemTextFactory, nullptr);
  EXPECT_NE(ZemTextFactory->native, nullptr);
  EXPECT_NE(ZemImagingFactory, nullptr);
}

// A failed text call is written to the debug log once per call and result,
// with its HRESULT, and stores no handle. (Before any other case logs: the
// process opens its log at the first line.)
TEST_F(Direct2D, FailedTextCallsAreLoggedOnceWithTheirResult) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"zem-d2d-text-log.txt";
  DeleteFileW(path.c_str());
  SetEnvironmentVariableW(L"ZEM_DEBUG_LOG", path.c_str());
  ASSERT_TRUE(ZemDebugLogEnabled()) << "a line was logged before this case";
  ZemBrush* white = Solid({1, 1, 1, 1});
  ZemTextFormat* good = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"en-us", &good);
  ASSERT_NE(good, nullptr);
  ZemTextLayout* layout = nullptr;
  ops().CreateTextLayout(L"abc", 3, good, 200, 40, &layout);
  ASSERT_NE(layout, nullptr);
  FLOAT nx, ny;
  DWRITE_HIT_TEST_METRICS raw{};
  const HRESULT hit = static_cast<IDWriteTextLayout*>(layout->native)->HitTestTextPosition(2, FALSE, &nx, &ny, &raw);
  for (int i = 0; i < 2; ++i) {
    float x = 0, y = 0;
    EXPECT_TRUE(ops().HitTestPosition(layout, 2, false, &x, &y, nullptr));
    ZemTextFormat* f = nullptr;
    EXPECT_LT(ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, -1, L"zh-cn", &f), 0);
    EXPECT_EQ(f, nullptr);
    ops().BeginDraw(target);
    const ZemRect box{0, 0, 100, 20};
    ops().DrawText(target, L"abc", 3, nullptr, &box, white, 0, 0);
    ops().EndDraw(target);
  }
  std::string log;
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buf[4096];
  DWORD got = 0;
  while (ReadFile(file, buf, sizeof buf, &got, nullptr) && got) log.append(buf, got);
  CloseHandle(file);
  auto count = [&](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("d2d CreateTextFormat failed 0x80070057"), 1) << log;
  EXPECT_EQ(count("d2d DrawText without a format failed 0x80070057"), 1) << log;
  // Wine 8 has no hit tests: the position is measured, and said once.
  if (UnderWine()) EXPECT_EQ(hit, E_NOTIMPL);
  if (FAILED(hit)) {
    EXPECT_EQ(count("d2d HitTestTextPosition failed 0x80004001: measured from the layout's cluster metrics"), 1) << log;
  }
  ZemCachedLayoutFree(layout);
  ZemReleaseTextFormat(good);
}

TEST_F(Direct2D, TargetsAndFills) {
  ZemRenderTarget* tiny = nullptr;
  ops().CreateTarget(hwnd, 0, 0, &tiny);
  ASSERT_NE(tiny, nullptr);
  EXPECT_EQ(ops().GetPixelSize(tiny).width, 1u);
  EXPECT_EQ(ops().GetPixelSize(tiny).height, 1u);
  ZemReleaseTarget(tiny);
  EXPECT_EQ(ops().GetPixelSize(target).width, 120u);

  const uint32_t px[4] = {0x0000ff00u, 0x0000ff00u, 0x0000ff00u, 0x0000ff00u};
  ZemBitmap* bmp = nullptr;
  ASSERT_EQ(ops().CreateBitmapFromPixels(target, 2, 2, 8, px, &bmp), 0);
  EXPECT_EQ(ops().GetBitmapSize(bmp).width, 2u);
  ZemBrush* red = Solid({1, 0, 0, 1});
  const ZemImage img = Frame([&] {
    const ZemColor blue{0, 0, 1, 1};
    ops().Clear(target, &blue);
    const ZemRect r{10, 10, 30, 30};
    ops().FillRect(target, &r, red);
    // Alpha 0 in the pixels of a bitmap is ignored: drawn opaque.
    const ZemRect dest{40, 10, 60, 30};
    ops().DrawBitmap(target, bmp, &dest, 1, 0, nullptr);
  });
  EXPECT_EQ(img.At(5, 5), 0xff0000ffu);
  EXPECT_EQ(img.At(20, 20), 0xffff0000u);
  EXPECT_EQ(img.At(50, 20), 0xff00ff00u);
  ZemBitmapRelease(bmp);
}

// New pixels in place, from a stride of their own: the next frame shows
// them; another size or a short stride is refused and the pixels stay.
TEST_F(Direct2D, BitmapPixelsUpdatedInPlace) {
  const uint32_t green[4] = {0x0000ff00u, 0x0000ff00u, 0x0000ff00u, 0x0000ff00u};
  const uint32_t red[6] = {0x00ff0000u, 0x00ff0000u, 0xff0000ffu, 0x00ff0000u, 0x00ff0000u, 0xff0000ffu};
  const uint32_t blue[9] = {0xffu, 0xffu, 0xffu, 0xffu, 0xffu, 0xffu, 0xffu, 0xffu, 0xffu};
  ZemBitmap* bmp = nullptr;
  ASSERT_EQ(ops().CreateBitmapFromPixels(target, 2, 2, 8, green, &bmp), 0);
  auto frame = [&] {
    return Frame([&] {
      const ZemColor white{1, 1, 1, 1};
      ops().Clear(target, &white);
      const ZemRect dest{40, 10, 60, 30};
      ops().DrawBitmap(target, bmp, &dest, 1, 0, nullptr);
    });
  };
  EXPECT_EQ(frame().At(50, 20), 0xff00ff00u);
  EXPECT_EQ(ops().UpdateBitmapPixels(bmp, 2, 2, 12, red), 0);
  EXPECT_LT(ops().UpdateBitmapPixels(bmp, 3, 3, 12, blue), 0);
  EXPECT_LT(ops().UpdateBitmapPixels(bmp, 2, 2, 4, blue), 0);
  EXPECT_LT(ops().UpdateBitmapPixels(bmp, 2, 2, 8, nullptr), 0);
  const ZemImage img = frame();
  EXPECT_EQ(img.At(45, 15), 0xffff0000u);
  EXPECT_EQ(img.At(55, 25), 0xffff0000u);
  EXPECT_EQ(ops().GetBitmapSize(bmp).width, 2u);
  ZemBitmapRelease(bmp);
}

TEST_F(Direct2D, BitmapInterpolationModes) {
  const uint32_t px[1] = {0xff808080u};
  ZemBitmap* bmp = nullptr;
  ops().CreateBitmapFromPixels(target, 1, 1, 4, px, &bmp);
  ASSERT_NE(bmp, nullptr);
  const ZemRect dest{0, 0, 10, 10};
  ops().BeginDraw(target);
  const struct { int32_t arg, mode; } cases[] = {{0, 0}, {-1, 0}, {1, 1}};
  for (const auto& c : cases) {
    ops().DrawBitmap(target, bmp, &dest, 1, c.arg, nullptr);
    EXPECT_EQ(ZemD2DLastInterpolation(), c.mode) << c.arg;
  }
  ops().DrawBitmap(target, bmp, &dest, 1, 2, nullptr);
  const int high = ZemD2DLastInterpolation();
  EXPECT_TRUE(high == 5 || high == 1) << "high quality through the device context, else linear";
  ops().EndDraw(target);
  ZemBitmapRelease(bmp);
}

TEST_F(Direct2D, SharedRoundStroke) {
  ZemStrokeStyle* a = nullptr;
  ZemStrokeStyle* b = nullptr;
  ops().CreateRoundStroke(&a);
  ops().CreateRoundStroke(&b);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->native, b->native);
  EXPECT_EQ(ZemD2DRoundStrokeUses(), 2);
  ZemReleaseStroke(a);
  EXPECT_NE(ZemD2DRoundStrokeNative(), nullptr);
  ZemReleaseStroke(b);
  EXPECT_EQ(ZemD2DRoundStrokeNative(), nullptr) << "freed after the second free";
  EXPECT_EQ(ZemD2DRoundStrokeUses(), 0);
  ZemStrokeStyle* c = nullptr;
  ops().CreateRoundStroke(&c);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(ZemD2DRoundStrokeUses(), 1);
  ZemReleaseStroke(c);
}

TEST_F(Direct2D, GeometriesAndLayers) {
  const ZemPoint pts[3] = {{0, 0}, {10, 0}, {0, 10}};
  ZemGeometry* g = nullptr;
  ops().CreatePolygonGeometry(pts, 2, &g);
  EXPECT_EQ(g, nullptr);
  ops().CreatePolygonGeometry(pts, 3, &g);
  ASSERT_NE(g, nullptr);
  const ZemRoundRect outer{{60, 5, 110, 55}, 6, 6}, inner{{70, 15, 100, 45}, 4, 4};
  ZemGeometry* ring = nullptr;
  ASSERT_EQ(ops().CreateRingGeometry(&outer, &inner, &ring), 0);
  ZemBrush* white = Solid({1, 1, 1, 1});
  const ZemImage img = Frame([&] {
    const ZemColor black{0, 0, 0, 1};
    ops().Clear(target, &black);
    ops().FillGeometry(target, g, white);
    ops().FillGeometry(target, ring, white);
    const ZemRect layerRect{20, 20, 50, 50};
    ops().PushLayer(target, &layerRect, 0.5f);
    ops().FillRect(target, &layerRect, white);
    ops().PopLayer(target);
  });
  EXPECT_EQ(ZemD2DLayerCacheSize(), 1u);
  EXPECT_EQ(img.At(2, 2), 0xffffffffu);
  EXPECT_EQ(img.At(12, 12), 0xff000000u);
  EXPECT_EQ(img.At(85, 30), 0xff000000u) << "the hole";
  // Wine 8's Direct2D fills no geometry groups and pushes layers without opacity.
  if (!UnderWine()) {
    EXPECT_EQ(img.At(62, 30), 0xffffffffu) << "the band";
    const uint32_t half = img.At(35, 35) & 0xff;
    EXPECT_GT(half, 0x60u);
    EXPECT_LT(half, 0xa0u);
  }
  ZemReleaseGeometry(g);
  ZemReleaseGeometry(ring);
  // FreeTarget drops the target's cached layer.
  ZemReleaseTarget(target);
  target = nullptr;
  EXPECT_EQ(ZemD2DLayerCacheSize(), 0u);
  ops().CreateTarget(hwnd, 120, 60, &target);
}

TEST_F(Direct2D, HitTestsReportNoBidiOrTrimming) {
  ZemTextFormat* f = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"zh-cn", &f);
  ASSERT_NE(f, nullptr);
  ZemTextLayout* l = nullptr;
  const std::wstring text = L"abc";
  ops().CreateTextLayout(text.data(), 3, f, 200, 40, &l);
  ASSERT_NE(l, nullptr);
  // With or without DirectWrite's own hit tests (Wine's answer E_NOTIMPL: the
  // slots then measure, Direct2D.FailedHitTestsMeasureTheLayout).
  int32_t trailing = 5, inside = 5;
  ZemHitTestMetrics m;
  memset(&m, 0x7f, sizeof m);
  ASSERT_TRUE(ops().HitTestPoint(l, 1, 1, &trailing, &inside, &m));
  EXPECT_EQ(m.bidiLevel, 0u);
  EXPECT_EQ(m.isText, 0);
  EXPECT_EQ(m.isTrimmed, 0);
  EXPECT_EQ(m.textPosition, 0u);
  float x = -1, y = -1;
  memset(&m, 0x7f, sizeof m);
  ASSERT_TRUE(ops().HitTestPosition(l, 3, false, &x, &y, &m));
  EXPECT_GT(x, 5);
  EXPECT_EQ(m.bidiLevel, 0u);
  EXPECT_EQ(m.isText, 0);
  EXPECT_EQ(m.isTrimmed, 0);
  ZemTextMetrics tm{};
  EXPECT_EQ(ops().GetLayoutMetrics(l, &tm), 0);
  EXPECT_GT(tm.width, 5);
  ZemCachedLayoutFree(l);
  ZemReleaseTextFormat(f);
}

// Makes a real layout's three hit tests answer E_NOTIMPL, as Wine 8's do, on
// any system: the object's method table is swapped for a copy with those
// slots replaced, and put back before the layout is freed. (A virtual
// method's slot is read from its member pointer: 1 + its byte offset.)
class FailingHitTests {
 public:
  explicit FailingHitTests(IDWriteTextLayout* layout) : vptr_(*reinterpret_cast<void***>(layout)) {
    original_ = vptr_;
    const size_t point = Slot(&IDWriteTextLayout::HitTestPoint);
    const size_t position = Slot(&IDWriteTextLayout::HitTestTextPosition);
    const size_t range = Slot(&IDWriteTextLayout::HitTestTextRange);
    table_.assign(original_, original_ + std::max({point, position, range}) + 1);
    table_[point] = table_[position] = table_[range] = reinterpret_cast<void*>(&NotImplemented);
    vptr_ = table_.data();
  }
  ~FailingHitTests() { vptr_ = original_; }

 private:
  template <typename M>
  static size_t Slot(M method) {
    ptrdiff_t raw[2];
    static_assert(sizeof(method) == sizeof raw);
    memcpy(raw, &method, sizeof raw);
    return static_cast<size_t>(raw[0] - 1) / sizeof(void*);
  }
  // The x64 caller cleans its arguments: one function fits all three slots.
  static HRESULT STDMETHODCALLTYPE NotImplemented() { return E_NOTIMPL; }
  void**& vptr_;
  void** original_;
  std::vector<void*> table_;
};

// With no hit test from DirectWrite, the slots answer from the layout's
// cluster metrics: a position's x is the width of the text before it, a point
// gives the cluster under it, a range one piece per line, each line placed by
// its alignment. Checked against the widths of layouts of the leading text.
TEST_F(Direct2D, FailedHitTestsMeasureTheLayout) {
  ZemTextFormat* f = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"en-us", &f);
  ASSERT_NE(f, nullptr);
  auto width = [&](const std::wstring& text) {
    ZemTextLayout* l = nullptr;
    ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, 200, 40, &l);
    ZemTextMetrics tm{};
    EXPECT_EQ(ops().GetLayoutMetrics(l, &tm), 0);
    ZemCachedLayoutFree(l);
    return tm.widthIncludingTrailingWhitespace;
  };
  const struct {
    const wchar_t* text;
    int32_t alignment;  // DWRITE_TEXT_ALIGNMENT
  } cases[] = {{L"link_?.dat", 0}, {L"a b  ", 1}, {L"ab cd\nefgh", 2}, {L"xy\n\nzz", 1}, {L"", 0}, {L"", 2}};
  for (const auto& c : cases) {
    const std::wstring text = c.text;
    SCOPED_TRACE(ZemWideToUtf8(text));
    ZemTextLayout* l = nullptr;
    ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, 200, 80, &l);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(ops().SetTextAlignment(l, c.alignment), 0);
    auto* native = static_cast<IDWriteTextLayout*>(l->native);
    {
      const FailingHitTests failing(native);
      FLOAT nx, ny;
      DWRITE_HIT_TEST_METRICS raw{};
      ASSERT_EQ(native->HitTestTextPosition(0, FALSE, &nx, &ny, &raw), E_NOTIMPL);
      ZemTextMetrics tm{};
      ASSERT_EQ(ops().GetLayoutMetrics(l, &tm), 0);
      const float lineHeight = text.empty() ? tm.height : tm.height / (1 + std::count(text.begin(), text.end(), L'\n'));
      // Where each position's line starts and its x and y.
      std::vector<float> xs, ys;
      size_t lineStart = 0, row = 0;
      for (size_t k = 0; k <= text.size(); ++k) {
        if (k > 0 && text[k - 1] == L'\n') lineStart = k, ++row;
        size_t lineEnd = text.find(L'\n', lineStart);
        if (lineEnd == std::wstring::npos) lineEnd = text.size();
        std::wstring shown = text.substr(lineStart, lineEnd - lineStart);
        while (!shown.empty() && shown.back() == L' ') shown.pop_back();
        const float content = width(shown);
        const float left = c.alignment == 2 ? (200 - content) / 2 : c.alignment == 1 ? 200 - content : 0;
        xs.push_back(left + width(text.substr(lineStart, k - lineStart)));
        ys.push_back(row * lineHeight);
      }
      for (size_t k = 0; k <= text.size(); ++k) {
        float x = -1, y = -1;
        ZemHitTestMetrics m{};
        ASSERT_TRUE(ops().HitTestPosition(l, static_cast<uint32_t>(k), false, &x, &y, &m)) << k;
        EXPECT_NEAR(x, xs[k], 0.5) << k;
        EXPECT_NEAR(y, ys[k], 0.5) << k;
        if (k < text.size() && text[k] != L'\n') {
          float tx = -1, ty = -1;
          ASSERT_TRUE(ops().HitTestPosition(l, static_cast<uint32_t>(k), true, &tx, &ty, &m));
          EXPECT_NEAR(tx, xs[k + 1], 0.5) << k << " trailing";
          // A point in the cluster's first and last quarter: its leading and trailing side.
          const float w = xs[k + 1] - xs[k];
          int32_t trailing = -1, inside = -1;
          ASSERT_TRUE(ops().HitTestPoint(l, xs[k] + w / 4, ys[k] + 2, &trailing, &inside, &m));
          EXPECT_EQ(m.textPosition, k);
          EXPECT_EQ(trailing, 0) << k;
          EXPECT_EQ(inside, 1) << k;
          ASSERT_TRUE(ops().HitTestPoint(l, xs[k] + 3 * w / 4, ys[k] + 2, &trailing, &inside, &m));
          EXPECT_EQ(m.textPosition + (trailing ? m.length : 0), k + 1);
        }
      }
      // Past a line's end and before its start: outside, at the line's last and first position.
      int32_t trailing = -1, inside = -1;
      ZemHitTestMetrics m{};
      ASSERT_TRUE(ops().HitTestPoint(l, 400, 2, &trailing, &inside, &m));
      EXPECT_EQ(inside, 0);
      const size_t firstEnd = std::min(text.find(L'\n'), text.size());
      EXPECT_EQ(m.textPosition + (trailing ? m.length : 0), firstEnd);
      ASSERT_TRUE(ops().HitTestPoint(l, -50, 2, &trailing, &inside, &m));
      EXPECT_EQ(inside, 0);
      EXPECT_EQ(m.textPosition + (trailing ? m.length : 0), 0u);
      // A range from position 1 to the end: one piece per line.
      if (text.size() > 1) {
        std::vector<ZemHitTestMetrics> pieces;
        ASSERT_TRUE(ZemHitTestRange(l, 1, static_cast<uint32_t>(text.size() - 1), &pieces));
        ASSERT_EQ(pieces.size(), row + 1);
        EXPECT_NEAR(pieces[0].left, xs[1], 0.5);
        EXPECT_NEAR(pieces.back().left + pieces.back().width, xs.back(), 0.5);
        EXPECT_NEAR(pieces.back().top, ys.back(), 0.5);
        if (row > 0) {
          ZemHitTestMetrics one{};
          uint32_t count = 0;
          EXPECT_LT(ops().HitTestRange(l, 1, static_cast<uint32_t>(text.size() - 1), 0, 0, &one, 1, &count), 0);
          EXPECT_EQ(count, row + 1) << "too small a buffer: the count needed";
        }
      }
    }
    ZemCachedLayoutFree(l);
  }
  ZemReleaseTextFormat(f);
}

// Counts what a layout draws: glyph runs (their characters) and inline objects (the ellipsis sign).
class CountingRenderer : public IDWriteTextRenderer {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IDWritePixelSnapping) || iid == __uuidof(IDWriteTextRenderer)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE IsPixelSnappingDisabled(void*, BOOL* d) override { *d = FALSE; return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurrentTransform(void*, DWRITE_MATRIX* m) override {
    *m = DWRITE_MATRIX{1, 0, 0, 1, 0, 0};
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPixelsPerDip(void*, FLOAT* p) override { *p = 1; return S_OK; }
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                         const DWRITE_GLYPH_RUN_DESCRIPTION* desc, IUnknown*) override {
    glyphs += run->glyphCount;
    if (desc && desc->string) drawn.append(desc->string, desc->stringLength);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DrawUnderline(void*, FLOAT, FLOAT, const DWRITE_UNDERLINE*, IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DrawStrikethrough(void*, FLOAT, FLOAT, const DWRITE_STRIKETHROUGH*, IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE DrawInlineObject(void*, FLOAT, FLOAT, IDWriteInlineObject*, BOOL, BOOL, IUnknown*) override {
    ++inlineObjects;
    return S_OK;
  }
  int glyphs = 0, inlineObjects = 0;
  std::wstring drawn;
};

// Where a layout draws each character: the leading and trailing x of its
// glyph run's glyphs, right to left from the run's origin at an odd level.
class EdgeRecorder : public CountingRenderer {
 public:
  explicit EdgeRecorder(size_t n) : leading(n, -1), trailing(n, -1) {}
  HRESULT STDMETHODCALLTYPE DrawGlyphRun(void*, FLOAT x, FLOAT, DWRITE_MEASURING_MODE, const DWRITE_GLYPH_RUN* run,
                                         const DWRITE_GLYPH_RUN_DESCRIPTION* desc, IUnknown*) override {
    const float dir = run->bidiLevel % 2 ? -1.0f : 1.0f;
    for (UINT32 i = 0; i < desc->stringLength; ++i) {
      const UINT16 g = desc->clusterMap[i];
      UINT16 next = static_cast<UINT16>(run->glyphCount);
      for (UINT32 j = i + 1; j < desc->stringLength; ++j)
        if (desc->clusterMap[j] != g) {
          next = desc->clusterMap[j];
          break;
        }
      float before = 0, own = 0;
      for (UINT16 k = 0; k < g; ++k) before += run->glyphAdvances[k];
      for (UINT16 k = g; k < next; ++k) own += run->glyphAdvances[k];
      leading[desc->textPosition + i] = x + dir * before;
      trailing[desc->textPosition + i] = x + dir * (before + own);
    }
    return S_OK;
  }
  std::vector<float> leading, trailing;
};

// With no hit test from DirectWrite, positions are measured where the layout
// draws their glyphs: a position inside a cluster (a surrogate pair, a
// combining mark) at its cluster's edges, in a right-to-left run its leading
// edge the glyph's right side, the text's end the last glyph's trailing side,
// a point on a glyph's leading quarter its leading side, a range one piece per run.
TEST_F(Direct2D, FailedHitTestsStandWhereTheLayoutDrawsTheGlyphs) {
  ZemTextFormat* f = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"en-us", &f);
  ASSERT_NE(f, nullptr);
  const struct {
    const wchar_t* text;
    uint32_t rangeStart, rangeLength;
    size_t pieces;
  } cases[] = {
      {L"ab \u05D0\u05D1\u05D2 cd", 1, 4, 2},  // "b", the space, the first two letters of the word
      {L"\u05D0\u05D1\u05D2", 0, 3, 1},
      {L"\u05D0\u05D1 \u05D2\u05D3", 1, 3, 1},
      {L"a\U0001F600b", 1, 2, 1},
      {L"e\u0301x", 0, 2, 1},
  };
  for (const auto& c : cases) {
    const std::wstring text = c.text;
    SCOPED_TRACE(ZemWideToUtf8(text));
    ZemTextLayout* l = nullptr;
    ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, 200, 40, &l);
    ASSERT_NE(l, nullptr);
    auto* native = static_cast<IDWriteTextLayout*>(l->native);
    EdgeRecorder drawn(text.size());
    ASSERT_EQ(native->Draw(nullptr, &drawn, 0, 0), S_OK);
    {
      const FailingHitTests failing(native);
      for (size_t k = 0; k < text.size(); ++k) {
        float x = -1, y = -1;
        ASSERT_TRUE(ops().HitTestPosition(l, static_cast<uint32_t>(k), false, &x, &y, nullptr));
        EXPECT_NEAR(x, drawn.leading[k], 0.5) << k;
        ASSERT_TRUE(ops().HitTestPosition(l, static_cast<uint32_t>(k), true, &x, &y, nullptr));
        EXPECT_NEAR(x, drawn.trailing[k], 0.5) << k << " trailing";
        int32_t trailing = -1, inside = -1;
        ZemHitTestMetrics m{};
        const float quarter = (drawn.trailing[k] - drawn.leading[k]) / 4;
        ASSERT_TRUE(ops().HitTestPoint(l, drawn.leading[k] + quarter, 2, &trailing, &inside, &m));
        EXPECT_LE(m.textPosition, k);
        EXPECT_GT(m.textPosition + m.length, k) << "the cluster holding " << k;
        EXPECT_EQ(trailing, 0) << k;
        EXPECT_EQ(inside, 1) << k;
        EXPECT_EQ(m.bidiLevel, 0u) << k << " as the native path's";
        // An empty range: an empty piece on the position's leading edge.
        std::vector<ZemHitTestMetrics> at;
        ASSERT_TRUE(ZemHitTestRange(l, static_cast<uint32_t>(k), 0, &at));
        ASSERT_EQ(at.size(), 1u);
        EXPECT_NEAR(at[0].left, drawn.leading[k], 0.5) << k << " empty range";
        EXPECT_EQ(at[0].width, 0) << k;
      }
      float x = -1, y = -1;
      ASSERT_TRUE(ops().HitTestPosition(l, static_cast<uint32_t>(text.size()), false, &x, &y, nullptr));
      EXPECT_NEAR(x, drawn.trailing.back(), 0.5) << "the text's end";
      // A click left or right of the text: the position whose caret stands at that end of it.
      float leftmost = 1e9f, rightmost = -1e9f;
      for (size_t k = 0; k < text.size(); ++k) {
        leftmost = std::min({leftmost, drawn.leading[k], drawn.trailing[k]});
        rightmost = std::max({rightmost, drawn.leading[k], drawn.trailing[k]});
      }
      for (const float end : {leftmost, rightmost}) {
        int32_t trailing = -1, inside = -1;
        ZemHitTestMetrics m{};
        ASSERT_TRUE(ops().HitTestPoint(l, end == leftmost ? -50.0f : 400.0f, 2, &trailing, &inside, &m));
        EXPECT_EQ(inside, 0);
        ASSERT_TRUE(ops().HitTestPosition(l, m.textPosition + (trailing ? m.length : 0), false, &x, &y, nullptr));
        EXPECT_NEAR(x, end, 0.5) << (end == leftmost ? "left" : "right") << " of the text";
      }
      std::vector<ZemHitTestMetrics> pieces;
      ASSERT_TRUE(ZemHitTestRange(l, c.rangeStart, c.rangeLength, &pieces));
      ASSERT_EQ(pieces.size(), c.pieces);
      float covered = 0;
      for (const ZemHitTestMetrics& p : pieces) {
        EXPECT_GT(p.width, 0);
        EXPECT_EQ(p.bidiLevel, drawn.trailing[p.textPosition] < drawn.leading[p.textPosition] ? 1u : 0u);
        covered += p.width;
      }
      float expected = 0;
      for (uint32_t k = c.rangeStart; k < c.rangeStart + c.rangeLength; ++k)
        if (k == c.rangeStart || drawn.leading[k] != drawn.leading[k - 1])  // a cluster's units once
          expected += std::fabs(drawn.trailing[k] - drawn.leading[k]);
      EXPECT_NEAR(covered, expected, 0.5);
      for (uint32_t k = c.rangeStart; k < c.rangeStart + c.rangeLength; ++k) {
        const float middle = (drawn.leading[k] + drawn.trailing[k]) / 2;
        EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(),
                                [&](const ZemHitTestMetrics& p) { return middle > p.left && middle < p.left + p.width; }))
            << k << " is in a piece";
      }
    }
    ZemCachedLayoutFree(l);
  }
  ZemReleaseTextFormat(f);
}

TEST_F(Direct2D, FormatEllipsisDrawsTheTrimmingSign) {
  ZemTextFormat* f = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"zh-cn", &f);
  ops().SetFormatWrapping(f, kZemNoWrap);
  ops().SetFormatEllipsis(f);
  ops().SetFormatEllipsis(f);
  EXPECT_EQ(ZemD2DTrimmingCacheSize(), 1u) << "one sign per format";
  const std::wstring text = L"a long line that does not fit in its box";
  ZemTextLayout* l = nullptr;
  ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, 60, 30, &l);
  ASSERT_NE(l, nullptr);
  CountingRenderer r;
  ASSERT_EQ(static_cast<IDWriteTextLayout*>(l->native)->Draw(nullptr, &r, 0, 0), S_OK);
  EXPECT_EQ(r.inlineObjects, 1) << "the U+2026 sign";
  EXPECT_LT(r.drawn.size(), text.size());
  ZemCachedLayoutFree(l);
  // A layout's own ellipsis is not cached.
  ZemTextFormat* plain = nullptr;
  ops().CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 14, L"zh-cn", &plain);
  ops().SetFormatWrapping(plain, kZemNoWrap);
  ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), plain, 60, 30, &l);
  ops().SetLayoutEllipsis(l);
  EXPECT_EQ(ZemD2DTrimmingCacheSize(), 1u);
  CountingRenderer r2;
  static_cast<IDWriteTextLayout*>(l->native)->Draw(nullptr, &r2, 0, 0);
  EXPECT_EQ(r2.inlineObjects, 1);
  ZemCachedLayoutFree(l);
  ZemReleaseTextFormat(plain);
  // Freeing the format drops its sign.
  ZemReleaseTextFormat(f);
  EXPECT_EQ(ZemD2DTrimmingCacheSize(), 0u);
}

// A format or range whose family is not installed is made with an installed
// one (DirectWrite would find no font for it); an installed family is kept.
TEST_F(Direct2D, FamiliesThatAreNotInstalledGetAnInstalledOne) {
  EXPECT_TRUE(ZemD2DDrawsText()) << ZemD2DTextProblem();
  IDWriteFontCollection* fonts = nullptr;
  ASSERT_EQ(static_cast<IDWriteFactory*>(ZemTextFactory->native)->GetSystemFontCollection(&fonts, FALSE), S_OK);
  auto installed = [&](const std::wstring& name) {
    UINT32 index = 0;
    BOOL exists = FALSE;
    return SUCCEEDED(fonts->FindFamilyName(name.c_str(), &index, &exists)) && exists;
  };
  auto familyOf = [](IDWriteTextFormat* f, UINT32 at = 0) {
    wchar_t name[100] = {};
    if (auto* l = at ? static_cast<IDWriteTextLayout*>(f) : nullptr) {
      l->GetFontFamilyName(at, name, 100, nullptr);
    } else {
      f->GetFontFamilyName(name, 100);
    }
    return std::wstring(name);
  };
  const std::wstring text = L"Tolvar 文件";
  const struct {
    const wchar_t* family;
    bool kept;
  } cases[] = {{L"Segoe UI", true}, {L"Zem No Such Family", false}, {L"", false}};
  for (const auto& c : cases) {
    ZemTextFormat* f = nullptr;
    ASSERT_EQ(ops().CreateTextFormat(c.family, nullptr, 400, 0, 5, 14, L"zh-cn", &f), 0) << c.family;
    const std::wstring family = familyOf(static_cast<IDWriteTextFormat*>(f->native));
    EXPECT_TRUE(installed(family)) << c.family << " -> " << ZemWideToUtf8(family);
    if (c.kept) EXPECT_EQ(family, c.family);
    ZemTextLayout* l = nullptr;
    ASSERT_EQ(ops().CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, 200, 30, &l), 0);
    // A range set to a missing family gets one that is installed too.
    EXPECT_EQ(ops().SetRangeFamily(l, L"Zem No Such Family", ZemTextRange{2, 3}), 0);
    EXPECT_TRUE(installed(familyOf(static_cast<IDWriteTextFormat*>(l->native), 3)));
    CountingRenderer r;
    ASSERT_EQ(static_cast<IDWriteTextLayout*>(l->native)->Draw(nullptr, &r, 0, 0), S_OK);
    EXPECT_EQ(r.drawn, text) << c.family;
    ZemCachedLayoutFree(l);
    ZemReleaseTextFormat(f);
  }
  fonts->Release();
}

}  // namespace

namespace {

// The sampler scene on Direct2D, checked by sampled pixels (the golden is the GDI+ one).
TEST_F(Direct2D, SamplerScenePixels) {
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemFakeDrawWindow record;
  HWND hwnd = ZemCreateSamplerWindow(&record, 600, 300);
  ASSERT_NE(hwnd, nullptr);
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  ZemImage img;
  for (int i = 0; i < 4; ++i) {  // a new window shows its first frames late under Wine
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ZemPumpMessages(80);
  }
  ASSERT_TRUE(ZemCaptureWindowFromScreen(hwnd, &img));
  ZemExpectSamplerPixels(img);
  EXPECT_NE(record.res.drawingContext, nullptr) << "the colour-font context of a Direct2D window";
  DestroyWindow(hwnd);
  ZemSearchWindowReleaseDeviceResources(&record.res);
  ZemFreeTextFormats();
  EXPECT_EQ(ZemD2DTrimmingCacheSize(), 0u) << "freeing the shared formats drops their signs";
}

}  // namespace

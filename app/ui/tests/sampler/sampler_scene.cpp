/*
 * Paints one fixed scene through the active drawing table and supplies the window that shows it.
 * On WM_PAINT the window procedure takes the record from the window's user data, makes it the
 * current draw window, creates device resources if it has none, and runs the scene between
 * BeginDraw and EndDraw. The scene finds its target and most of its brushes in that record, so it
 * depends on this order. When EndDraw asks for a new target, the resources are dropped and a later
 * paint builds them again. Painter and pixel checks share one table of boxes.
 */
#include "app/ui/tests/sampler/sampler_scene.h"

#include <cmath>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"

namespace {

// The entries follow the field order of ZemSamplerBoxes. Anything added to the scene must stay
// clear of textFree and background, which are checked to hold nothing but the clear colour.
const ZemSamplerBoxes kBoxes = {
    {10, 10, 60, 40},      // solidRed
    {70, 10, 120, 40},     // solidAccent
    {130, 10, 170, 40},    // bitmapGreen
    {10, 60, 230, 84},     // textBox
    {240, 60, 470, 84},    // textFree
    {10, 92, 230, 116},    // cjkBox
    {440, 290, 470, 310},  // background
};

}  // namespace

ZemSamplerBoxes ZemSamplerLayout() { return kBoxes; }

void ZemPaintSamplerScene() {
  ZemDrawWindow w;
  // Without a window, a table or a target nothing is painted, and nothing is reported to the
  // caller.
  if (!ZemCurrentDrawWindow(&w) || !ZemActiveOps || !w.resources->drawingSurface) return;
  const ZemRenderOps& o = *ZemActiveOps;
  ZemWindowDeviceResources& r = *w.resources;
  ZemRenderTarget* t = r.drawingSurface;
  const ZemColor bg = ZemCurrentPalette[kZemBg1];
  o.Clear(t, &bg);

  // Exact fills: a cached colour brush, a palette brush, a bitmap of opaque pixels.
  o.FillRect(t, &kBoxes.solidRed, ZemBrushForColor({1, 0, 0, 1}));
  o.FillRect(t, &kBoxes.solidAccent, r.paletteBrushes[kZemBrushAccent]);
  // Green with an alpha of 0. The checks expect 0xff00ff00 on screen, so the bitmap has to be
  // drawn with its alpha ignored.
  std::vector<uint32_t> green(16 * 16, 0x0000ff00u);
  ZemBitmap* bmp = nullptr;
  // 64 is the length of a row in bytes: 16 pixels of 4 bytes.
  o.CreateBitmapFromPixels(t, 16, 16, 64, green.data(), &bmp);
  o.DrawBitmap(t, bmp, &kBoxes.bitmapGreen, 1, 0, nullptr);
  const ZemSize bs = o.GetBitmapSize(bmp);
  ZemBitmapRelease(bmp);
  (void)bs;

  // Text: a layout-free line, a CJK line (colour-font path through the helper).
  const std::wstring line = L"Tolvar sampler";
  // Clipped to textBox, which ends at x 230; textFree begins at 240 on the same rows.
  o.DrawText(t, line.data(), static_cast<uint32_t>(line.size()), ZemFmtUi, &kBoxes.textBox, r.whiteBrush, kZemTextClip, 0);
  const std::wstring cjk = L"文件搜索 中文";
  ZemDrawText(cjk.data(), static_cast<uint32_t>(cjk.size()), ZemFmtRow, &kBoxes.cjkBox,
              r.paletteBrushes[kZemBrushText], kZemTextClip);

  // Outlines, ellipses and a rounded rectangle, with and without the round stroke.
  ZemStrokeStyle* round = nullptr;
  // Used by several outlines and lines further down, so it is released only after the last of
  // them.
  o.CreateRoundStroke(&round);
  const ZemRect outline{180, 10, 230, 40};
  o.DrawRect(t, &outline, r.paletteBrushes[kZemBrushBorderStrong], 2, nullptr);
  const ZemRoundRect rr{{240, 10, 300, 40}, 8, 8};
  o.FillRoundRect(t, &rr, r.paletteBrushes[kZemBrushPanel2]);
  o.DrawRoundRect(t, &rr, r.paletteBrushes[kZemBrushAccent2], 1.5f, round);
  const ZemEllipse ring{{330, 25}, 14, 14}, dot{{370, 25}, 10, 10};
  o.DrawEllipse(t, &ring, r.paletteBrushes[kZemBrushHl], 2, nullptr);
  o.FillEllipse(t, &dot, r.paletteBrushes[kZemBrushAccentSoft]);
  o.DrawLine(t, {400, 12}, {460, 38}, r.redBrush, 3, round);

  // Gradients (one moved after it was made) and a radial brush.
  const ZemRect grad{10, 130, 230, 150};
  // This gradient belongs to the window's device resources: it is not released here, and the new
  // end points stay set after the frame. They match the left and right edges of grad, so the whole
  // run of colours shows.
  o.SetLinearStart(r.horizontalAccentGradient, {10, 0});
  o.SetLinearEnd(r.horizontalAccentGradient, {230, 0});
  o.FillRect(t, &grad, r.horizontalAccentGradient);
  const ZemGradientStop stops[2] = {{0, {1, 1, 1, 1}}, {1, ZemCurrentPalette[kZemAccent]}};
  ZemBrush* radial = nullptr;
  // Centre and radii equal those of the glow ellipse, so the last stop falls on its rim.
  o.CreateRadialBrush(t, {270, 140}, {0, 0}, 25, 12, stops, 2, &radial);
  const ZemEllipse glow{{270, 140}, 25, 12};
  o.FillEllipse(t, &glow, radial);
  ZemReleaseBrush(radial);

  // Geometries: rounded rectangle, ring, polygon, a clipped fill.
  ZemGeometry* g = nullptr;
  const ZemRoundRect gr{{310, 130, 350, 160}, 6, 6};
  o.CreateRoundRectGeometry(&gr, &g);
  o.FillGeometry(t, g, r.paletteBrushes[kZemBrushAccent]);
  ZemReleaseGeometry(g);
  // Cleared before the pointer is used again, so a failed create can't leave the released geometry
  // in it.
  g = nullptr;
  const ZemRoundRect outer{{360, 125, 400, 165}, 10, 10}, inner{{368, 133, 392, 157}, 5, 5};
  o.CreateRingGeometry(&outer, &inner, &g);
  o.FillGeometry(t, g, r.paletteBrushes[kZemBrushAccent2]);
  ZemReleaseGeometry(g);
  g = nullptr;
  const ZemPoint tri[3] = {{410, 160}, {440, 125}, {470, 160}};
  o.CreatePolygonGeometry(tri, 3, &g);
  // The triangle reaches from y 125 to 160; the clip starts at 140 and cuts off its tip.
  const ZemRect clipTri{410, 140, 470, 165};
  o.FillGeometryClipped(t, g, &clipTri, r.errorBrush);
  ZemReleaseGeometry(g);

  // Clip, rotation and a layer.
  const ZemRect clip{10, 170, 60, 190};
  o.PushClip(t, &clip, 0);
  // Larger than the clip on all sides, so only 10 to 60 by 170 to 190 may change colour.
  const ZemRect wide{0, 165, 120, 200};
  o.FillRect(t, &wide, r.paletteBrushes[kZemBrushRowHover]);
  o.PopClip(t);
  // Turns about (100, 180), the middle of the line. Without the reset, everything drawn later
  // would be turned too.
  o.SetRotation(t, 30, {100, 180});
  o.DrawLine(t, {80, 180}, {120, 180}, r.paletteBrushes[kZemBrushText], 2, round);
  o.ResetTransform(t);
  const ZemRect layer{140, 170, 230, 195};
  // White drawn in a layer of opacity 0.5 ends up halfway between white and the background. Each
  // push needs its pop before the frame ends.
  o.PushLayer(t, &layer, 0.5f);
  o.FillRect(t, &layer, r.whiteBrush);
  o.PopLayer(t);
  ZemReleaseStroke(round);

  // A layout with ranges, an underline and the hit tests.
  const std::wstring text = L"match here and more";
  ZemTextLayout* l = nullptr;
  o.CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), ZemFmtText, 220, 22, &l);
  if (l) {
    // Ranges are a start and a length: {0, 5} is "match" and {6, 4} is "here".
    o.SetRangeBrush(l, r.paletteBrushes[kZemBrushHl], {0, 5});
    o.SetRangeUnderline(l, true, {0, 5});
    o.SetRangeWeight(l, 600, {6, 4});
    o.SetRangeStyle(l, 0, {6, 4});
    o.SetRangeFamily(l, L"Segoe UI", {6, 4});
    o.SetRangeSize(l, 12, {6, 4});
    o.SetLayoutWrapping(l, kZemNoWrap);
    o.SetLayoutLineSpacing(l, 0, 0, 0);
    ZemTextMetrics m{};
    o.GetLayoutMetrics(l, &m);
    // The results of the metrics and hit-test calls are not looked at; the calls are there to run
    // those slots on a real layout.
    int32_t trailing = 0, inside = 0;
    ZemHitTestMetrics hm{};
    o.HitTestPoint(l, 3, 3, &trailing, &inside, &hm);
    float hx = 0, hy = 0;
    o.HitTestPosition(l, 2, false, &hx, &hy, &hm);
    std::vector<ZemHitTestMetrics> hits;
    ZemHitTestRange(l, 0, 5, &hits);
    o.DrawTextLayout(t, {250, 92}, l, r.paletteBrushes[kZemBrushTextDim], 0);
    ZemCachedLayoutFree(l);
  }

  // Helpers: ellipsis line, highlighted texts, spinner, check mark, switch, checkbox.
  const ZemRect ell{10, 205, 120, 225};
  ZemDrawTextEllipsis(L"an ellipsis line that is far too long", &ell, ZemFmtSmall, r.paletteBrushes[kZemBrushTextDim]);
  const ZemRect hl{130, 205, 330, 225};
  // The flag marks the pieces to highlight, here "this" and, in the next call, "match".
  ZemDrawHighlightedText({{L"find ", false}, {L"this", true}, {L" word", false}}, 130, &hl, ZemFmtRow, kZemBrushText);
  const ZemRect hl2{130, 230, 330, 250};
  ZemDrawHighlightedText2({{L"snippet ", false}, {L"match", true}}, 130, &hl2, ZemFmtSmall);
  const ZemPoint origin{340, 205};
  ZemTextLayout* small = nullptr;
  const std::wstring s2 = L"layout";
  o.CreateTextLayout(s2.data(), static_cast<uint32_t>(s2.size()), ZemFmtCapsule, 80, 20, &small);
  ZemDrawLayout(&origin, small, r.paletteBrushes[kZemBrushAccent], 0);
  ZemCachedLayoutFree(small);
  ZemDrawSpinner({30, 270}, 12, 0.5f);
  ZemCheckMarkSpec mark{70, 270, 7, 5, 6, r.paletteBrushes[kZemBrushText], 2, nullptr};
  ZemDrawCheckMark(t, &mark);
  ZemToggleBrushes tb{r.paletteBrushes[kZemBrushAccent], r.paletteBrushes[kZemBrushBorderStrong], r.whiteBrush,
                      r.paletteBrushes[kZemBrushAccent2]};
  const ZemRect on{100, 258, 140, 280}, off{150, 258, 190, 280};
  // Switch and checkbox are each drawn twice, with both flags set and with both clear, so the
  // picture holds the two opposite states.
  ZemDrawToggle(t, w.dpiScale, &on, &tb, true, true);
  ZemDrawToggle(t, w.dpiScale, &off, &tb, false, false);
  ZemCheckboxBrushes cb{r.paletteBrushes[kZemBrushAccent], r.paletteBrushes[kZemBrushPanel],
                        r.paletteBrushes[kZemBrushBorderStrong], r.whiteBrush, r.paletteBrushes[kZemBrushAccent2]};
  const ZemRect c1{210, 260, 228, 278}, c2{240, 260, 258, 278};
  ZemDrawCheckbox(t, w.dpiScale, &c1, &cb, true, true);
  ZemDrawCheckbox(t, w.dpiScale, &c2, &cb, false, false);

  // The size slots, and a brush colour read back.
  const ZemSize ps = o.GetPixelSize(t);
  const ZemColor back = o.GetBrushColor(r.whiteBrush);
  // Writes back the colour just read, which leaves the shared brush as it was for the next frame.
  o.SetBrushColor(r.whiteBrush, &back);
  // Changes a shared format, so the setting outlasts this frame; the line that uses ZemFmtUi has
  // been drawn by now.
  o.SetFormatEllipsis(ZemFmtUi);
  (void)ps;
}

namespace {

LRESULT CALLBACK SamplerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when there is no record: they validate the window, and
    // without them Windows would keep sending WM_PAINT.
    BeginPaint(hwnd, &ps);
    auto* record = reinterpret_cast<ZemFakeDrawWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (record) {
      // Has to precede the creation of device resources, which takes no argument and works on the
      // current draw window.
      ZemUseFakeDrawWindow(record);
      if (!record->res.drawingSurface) ZemCreateDeviceResources();
      if (record->res.drawingSurface) {
        ZemActiveOps->BeginDraw(record->res.drawingSurface);
        ZemPaintSamplerScene();
        if (ZemActiveOps->EndDraw(record->res.drawingSurface) == kZemRecreateTarget) {
          // The target is lost; with drawingSurface gone, the next WM_PAINT creates everything
          // anew. This frame is not repeated.
          ZemSearchWindowReleaseDeviceResources(&record->res);
        }
      }
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Claims the background as erased, which avoids a flash, since the scene clears the whole target
  // itself.
  if (msg == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

HWND ZemCreateSamplerWindow(ZemFakeDrawWindow* record, int x, int y) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = SamplerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSampler";
  // A second call finds the class already registered and fails; the result is ignored because the
  // existing class serves as well.
  RegisterClassW(&wc);
  // A popup without a frame has a client area equal to its window size, 480 by 320, as the checks
  // demand. It is created hidden, so no paint comes before the record is stored below.
  HWND hwnd = CreateWindowExW(0, wc.lpszClassName, L"sampler", WS_POPUP, x, y, kZemSamplerWidth, kZemSamplerHeight,
                              nullptr, nullptr, wc.hInstance, nullptr);
  record->hwnd = hwnd;
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
  return hwnd;
}

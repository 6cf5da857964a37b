// The lightbox: its fit, the page rendered again at the drawn size, the pan
// clamp, the toolbar's layout, wheel zoom, toolbar clicks on release, panning
// against closing clicks, Esc, and the double click that follows a closing click.
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "app/preview/input/lightbox.h"
#include "app/preview/input/pane_mouse.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/plugins/answers.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

uint64_t g_now = 0;
uint64_t Now() { return g_now; }

std::vector<std::string> g_rec;
const ZemPreviewActions kRecording{
    [](const std::wstring&) {},
    [](HWND, const std::wstring&, int32_t) {},
    [](const std::wstring&) {},
    [](const std::wstring&) {},
    [](const std::wstring&, const std::wstring&) {},
    [](HWND) { g_rec.push_back("capture"); },
    [] { g_rec.push_back("release"); },
    [] { return 500u; },
    [](int* w, int* h) { *w = 4, *h = 4; },
    [](bool hand) { g_rec.push_back(hand ? "hand" : "arrow"); },
};

LPARAM Pt(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

class Lightbox : public RecordingPaintTest {
 protected:
  void SetUp() override {
    RecordingPaintTest::SetUp();
    g_rec.clear();
    g_now = 10000;
    ZemSetPreviewTicksForTests(Now);
    ZemSetPreviewActions(&kRecording);
    Pane(600, 0, 1000, 600);
    ZemLightboxHot = 0;
  }
  void TearDown() override {
    ZemSetPreviewActions(nullptr);
    ZemSetPreviewTicksForTests(nullptr);
    RecordingPaintTest::TearDown();
  }
  // A picture of natural size w x h shown in the pane, the lightbox open on it.
  void Picture(int32_t id, int32_t width, int32_t height) {
    AddFile(id, "photo.png");
    Focus(id);
    ZemPreviewRequest();
    P()->imageNaturalWidth = width;
    P()->imageNaturalHeight = height;
    ZemPreviewClick(kZemPartPicture);
    ASSERT_TRUE(ZemLightboxIsOpen());
  }
  std::vector<std::string> PaintBox() {
    return Paint([] {
      ZemDrawWindow dw;
      ASSERT_TRUE(ZemCurrentDrawWindow(&dw));
      ZemLightboxPaintOver(dw.hwnd);
    });
  }
  void Send(UINT message, int x = 0, int y = 0, WPARAM wParam = 0) { ZemLightboxInput(hwnd_, message, wParam, Pt(x, y)); }
  ZemBitmap* Bitmap(int width, int height) {
    std::vector<uint32_t> px(static_cast<size_t>(width) * height, 0xff336699u);
    ZemDrawWindow dw;
    ZemBitmap* b = nullptr;
    if (ZemCurrentDrawWindow(&dw))
      ZemActiveOps->CreateBitmapFromPixels(dw.resources->drawingSurface, width, height, width * 4, px.data(), &b);
    return b;
  }
};

TEST_F(Lightbox, FitsTheViewAndAsksForThePageAtTheDrawnSize) {
  Picture(1, 400, 300);
  PaintBox();
  ZemPreviewState* p = P();
  // min((1000 - 48) / 400, max(60, 640 - 48 - 30) / 300) = 562 / 300; 749.33 x 562 in a view 610 high.
  EXPECT_NEAR(p->lightboxFitScale, 562.0f / 300, 1e-5);
  EXPECT_EQ(Rect(p->lightboxImageRect), "125,24,874.333,586");
  EXPECT_FALSE(p->lightboxPannable);
  // The request's record; the page thread may already have finished with it.
  EXPECT_EQ(p->pages[1].file, 1);
  EXPECT_EQ(p->pages[1].width, 749);
  EXPECT_EQ(p->pages[1].height, 562);
  // Page mode: two turns, then 1:1 and fit, the info text after them.
  EXPECT_FLOAT_EQ(p->rotateLeftRect.top, 613);
  EXPECT_FLOAT_EQ(p->rotateRightRect.left - p->rotateLeftRect.left, 30);
  EXPECT_FLOAT_EQ(p->oneToOneRect.left - p->rotateLeftRect.left, 62);
  EXPECT_FLOAT_EQ(p->oneToOneRect.right - p->oneToOneRect.left, 34);
  EXPECT_FLOAT_EQ(p->fitRect.left - p->oneToOneRect.left, 40);

  // A slot-1 bitmap within 5 % is drawn at its own size; until then the pane's page stretched.
  p->pages[1].pending = false;
  p->pages[0] = ZemPageSlot{Bitmap(200, 150), 1, 200, 150, 0, false, false};
  auto calls = PaintBox();
  EXPECT_EQ(Count(calls, "DrawBitmap("), 1);
  EXPECT_EQ(Count(calls, "[125,24,874.33,586],1,1,"), 1) << "the pane's page stretched over the picture";
  p->pages[1] = ZemPageSlot{Bitmap(760, 570), 1, 760, 570, 0, false, false};
  calls = PaintBox();
  EXPECT_EQ(Count(calls, "[125,24,885,594],1,1,"), 1) << "drawn at 760 x 570";
}

TEST_F(Lightbox, PanIsClampedToWhatOverhangs) {
  Picture(1, 400, 300);
  ZemPreviewState* p = P();
  p->lightboxZoom = 4;  // 1600 x 1200 in 1000 x 610: overhangs 300 and 295
  p->lightboxPanX = 1000;
  p->lightboxPanY = -1000;
  PaintBox();
  EXPECT_TRUE(p->lightboxPannable);
  EXPECT_FLOAT_EQ(p->lightboxPanX, 300);
  EXPECT_FLOAT_EQ(p->lightboxPanY, -295);
  EXPECT_EQ(Rect(p->lightboxImageRect), "0,-590,1600,610");
  EXPECT_EQ(p->pages[1].file, 1);
  EXPECT_EQ(p->pages[1].width, 1600);
  EXPECT_EQ(p->pages[1].height, 1200);

  // Sides above 4096 are never asked for.
  Picture(2, 1100, 1000);
  P()->lightboxZoom = 4;
  PaintBox();
  EXPECT_FALSE(ZemPageRequestPending(1, 2));
  EXPECT_NE(P()->pages[1].file, 2);
}

TEST_F(Lightbox, WheelZoomStepsFromTheFitAndStopsAtItsLimits) {
  Picture(1, 400, 300);
  ZemPreviewState* p = P();
  p->lightboxFitScale = 0.8f;
  Send(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, WHEEL_DELTA));
  EXPECT_FLOAT_EQ(p->lightboxZoom, 1.0f);
  for (int i = 0; i < 20; ++i) Send(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, WHEEL_DELTA));
  EXPECT_FLOAT_EQ(p->lightboxZoom, 4.0f);
  for (int i = 0; i < 40; ++i) Send(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
  EXPECT_FLOAT_EQ(p->lightboxZoom, 0.05f);
}

TEST_F(Lightbox, ToolbarButtonsActOnReleaseOverThePressedButton) {
  Picture(1, 400, 300);
  PaintBox();
  ZemPreviewState* p = P();
  auto centre = [](const ZemRect& r) { return std::pair<int, int>((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
  struct Case {
    const ZemRect* down;
    const ZemRect* up;
    int rotation;
    float zoom;
  } cases[] = {
      {&p->rotateLeftRect, &p->rotateLeftRect, 3, 0},     // 0 - 1 mod 4
      {&p->rotateRightRect, &p->rotateRightRect, 0, 0},   // back
      {&p->oneToOneRect, &p->oneToOneRect, 0, 1},
      {&p->rotateLeftRect, &p->fitRect, 0, 1},            // released on another button: nothing
      {&p->fitRect, &p->fitRect, 0, 0},
  };
  for (const Case& c : cases) {
    p->lightboxPanX = 12;
    const auto [dx, dy] = centre(*c.down);
    const auto [ux, uy] = centre(*c.up);
    Send(WM_LBUTTONDOWN, dx, dy);
    EXPECT_NE(p->lightboxPressed, 0);
    Send(WM_LBUTTONUP, ux, uy);
    EXPECT_EQ(p->lightboxPressed, 0);
    EXPECT_EQ(p->imageRotation, c.rotation);
    EXPECT_FLOAT_EQ(p->lightboxZoom, c.zoom);
    EXPECT_FLOAT_EQ(p->lightboxPanX, c.down == c.up ? 0 : 12) << "an action resets the pan";
    PaintBox();
  }
  EXPECT_TRUE(ZemLightboxIsOpen());
  // Hover marks the button and sets the cursor.
  const auto [hx, hy] = centre(p->fitRect);
  Send(WM_MOUSEMOVE, hx, hy);
  EXPECT_EQ(ZemLightboxHot, kZemLightboxFit);
  EXPECT_EQ(g_rec.back(), "arrow");
}

TEST_F(Lightbox, PressesOffThePictureOrShortClicksOnItClose) {
  Picture(1, 400, 300);
  ZemPreviewState* p = P();
  // Not pannable: a press on the picture closes.
  PaintBox();
  Send(WM_LBUTTONDOWN, 500, 300);
  EXPECT_FALSE(ZemLightboxIsOpen());

  // Pannable: a drag of 40 px pans, with the hand over the picture.
  ZemPreviewClick(kZemPartPicture);
  p->lightboxZoom = 4;
  PaintBox();
  Send(WM_MOUSEMOVE, 500, 300);
  EXPECT_EQ(g_rec.back(), "hand");
  Send(WM_LBUTTONDOWN, 500, 300);
  EXPECT_TRUE(p->lightboxPanning);
  Send(WM_MOUSEMOVE, 540, 300);
  EXPECT_FLOAT_EQ(p->lightboxPanX, 40);
  Send(WM_LBUTTONUP, 540, 300);
  EXPECT_FALSE(p->lightboxPanning);
  EXPECT_TRUE(ZemLightboxIsOpen());
  // A release within 5 px of the press closes, releasing the mouse.
  Send(WM_LBUTTONDOWN, 500, 300);
  Send(WM_LBUTTONUP, 503, 302);
  EXPECT_FALSE(ZemLightboxIsOpen());
  EXPECT_EQ(g_rec, (std::vector<std::string>{"hand", "capture", "hand", "release", "capture", "release"}));
  EXPECT_EQ(p->pages[0].bitmap, nullptr);

  // Esc closes; keys and the wheel never reach the pane.
  ZemPreviewClick(kZemPartPicture);
  Send(WM_KEYDOWN, 0, 0, 'A');
  EXPECT_TRUE(ZemLightboxIsOpen());
  Send(WM_KEYDOWN, 0, 0, VK_ESCAPE);
  EXPECT_FALSE(ZemLightboxIsOpen());
}

TEST_F(Lightbox, TheDoubleClickOfAClosingClickIsDropped) {
  Picture(1, 400, 300);
  // The double-click time is 500 ms and its rectangle 4 x 4 around the closing click.
  struct Case {
    uint64_t after;
    int x, y;
    bool dropped;
  } cases[] = {{501, 10, 10, false}, {200, 13, 10, false}, {500, 10, 10, true}, {200, 12, 8, true}};
  for (const Case& c : cases) {
    if (!ZemLightboxIsOpen()) ZemPreviewClick(kZemPartPicture);
    PaintBox();
    g_now = 10000;
    Send(WM_LBUTTONDOWN, 10, 10);  // off the picture
    ASSERT_FALSE(ZemLightboxIsOpen());
    g_now = 10000 + c.after;
    EXPECT_EQ(ZemLightboxClosingClickPair(c.x, c.y), c.dropped) << c.after << " ms at " << c.x << "," << c.y;
  }
  EXPECT_FALSE(ZemLightboxClosingClickPair(10, 10)) << "one double click only";
}

TEST_F(Lightbox, InfoTextAndSourcesWithoutAPage) {
  Picture(1, 400, 300);
  auto calls = PaintBox();
  EXPECT_EQ(Drawn(calls, "\"400\u00d7300 \u00b7 187%\""), 1);
  // Too narrow for the whole text: the percentage alone.
  w_->layout.clientWidth = 200;
  calls = PaintBox();
  EXPECT_EQ(Drawn(calls, "\u00d7"), 0);
  EXPECT_EQ(Drawn(calls, "%\""), 1);
  w_->layout.clientWidth = 1000;

  // No picture left: the lightbox closes itself and draws nothing.
  P()->imageNaturalWidth = 0;
  calls = PaintBox();
  EXPECT_FALSE(ZemLightboxIsOpen());
  EXPECT_EQ(Count(calls, "FillRect("), 0);
}

TEST_F(Lightbox, APlugInPictureHasNoTurns) {
  // The plug-in's pixels become a bitmap through the imaging factory.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* factory = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)), S_OK);
  ZemImagingFactory = factory;
  AddFile(2, "scan.raw");
  Fakes().pluginAvailable = Fakes().pluginTakes = true;
  Focus(2);
  ZemPreviewRequest();
  std::vector<uint32_t> px(100 * 50, 0xff00ff00u);
  ASSERT_TRUE(ZemPluginAnswerPicture(P()->previewRequestNo, 100, 50, px.data(), 400));
  ZemPreviewClick(kZemPartPicture);
  const auto calls = PaintBox();
  ASSERT_TRUE(ZemLightboxIsOpen());
  EXPECT_EQ(Rect(P()->rotateLeftRect), "0,0,0,0");
  EXPECT_FLOAT_EQ(P()->lightboxFitScale, 4.0f) << "capped at 4";
  EXPECT_EQ(Drawn(calls, "\"100\u00d750 \u00b7 400%\""), 1);
  EXPECT_FALSE(ZemPageRequestPending(1, 2));
  ZemPreviewForget(w_);
  ZemImagingFactory = nullptr;
  factory->Release();
}

}  // namespace

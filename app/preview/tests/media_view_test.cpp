// The media views on the recording back end: time texts, the control row's
// geometry and its seek bar, the pane's picture box and wanted size, the frame's render image,
// the full view's layout and input, and the pane's media clicks and seek drag.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/preview/input/pane_mouse.h"
#include "app/preview/testing/media_backend_fake.h"
#include "app/preview/media/media_view.h"
#include "app/preview/media/player.h"
#include "app/preview/paint/paint_kit.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

uint64_t g_now = 0;
uint64_t Now() { return g_now; }

std::vector<std::string> g_rec;
const ZemPreviewActions kRecording{
    [](const std::wstring&) {},  [](HWND, const std::wstring&, int32_t) {}, [](const std::wstring&) {},
    [](const std::wstring&) {},  [](const std::wstring&, const std::wstring&) {},
    [](HWND) { g_rec.push_back("capture"); }, [] { g_rec.push_back("release"); },
};

LPARAM Pt(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

ZemMediaPlayer* g_player = nullptr;
float g_x0 = 0, g_x1 = 0, g_y = 0;
ZemRect g_rects[4];

class MediaView : public RecordingPaintTest {
 protected:
  void SetUp() override {
    RecordingPaintTest::SetUp();
    g_rec.clear();
    g_now = 50000;
    ZemSetPreviewTicksForTests(Now);
    ZemSetPreviewActions(&kRecording);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_)), S_OK);
    ZemImagingFactory = factory_;
    ZemSetMediaBackendMakerForTests(ZemMediaBackendFakeNew);
    ZemMediaFakeClearScripts();
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    GetTempFileNameW(dir, L"zmv", 0, file);
    path_ = file;
    Pane(600, 0, 1000, 600);
    ZemMediaViewHot = ZemMediaViewPressed = 0;
    ZemMediaViewDragging = false;
  }
  void TearDown() override {
    ZemPreviewForget(w_);
    ZemMediaFakeClearScripts();
    ZemSetMediaBackendMakerForTests(nullptr);
    ZemImagingFactory = nullptr;
    factory_->Release();
    DeleteFileW(path_.c_str());
    ZemSetPreviewActions(nullptr);
    ZemSetPreviewTicksForTests(nullptr);
    RecordingPaintTest::TearDown();
  }
  // A ready player on the scripted engine.
  ZemMediaPlayer* Player(double duration, int32_t width = 0, int32_t height = 0) {
    ZemMediaFakeScript s;
    s.duration = duration;
    s.width = width, s.height = height;
    ZemMediaFakeSetScript(path_, s);
    ZemMediaOpen(w_, 1, path_);
    for (int i = 0; i < 5; ++i) {
      g_now += 40;
      ZemMediaTick(w_);
    }
    ZemMediaPlayer* p = ZemMediaPlayerOf(w_);
    EXPECT_FALSE(p->loading);
    P()->previewTarget = 1;
    P()->previewPainted = true;
    return p;
  }
  std::vector<std::string> Controls(ZemMediaPlayer* p, float x0, float x1, float y) {
    g_player = p, g_x0 = x0, g_x1 = x1, g_y = y;
    return Paint([] {
      ZemDrawWindow dw;
      ZemCurrentDrawWindow(&dw);
      const ZemPaneCanvas before = ZemPaneBind(ZemPaneCanvas{dw.resources->drawingSurface, dw.resources});
      ZemDrawMediaControls(g_player, g_y, g_x0, g_x1, false, false, false, &g_rects[0], &g_rects[1], &g_rects[2],
                           &g_rects[3]);
      ZemPaneBind(before);
    });
  }
  std::vector<std::string> FullView() {
    return Paint([] {
      ZemDrawWindow dw;
      ZemCurrentDrawWindow(&dw);
      ZemMediaFullViewPaintOver(dw.hwnd);
    });
  }
  void Send(UINT message, int x, int y, WPARAM wParam = 0) { ZemMediaFullViewInput(message, wParam, Pt(x, y)); }
  IWICImagingFactory* factory_ = nullptr;
  ZemPreviewState* s_ = nullptr;
  std::wstring path_;
};

TEST(MediaTime, Texts) {
  const std::pair<double, const wchar_t*> cases[] = {
      {-1, L"0:00"},      {std::nan(""), L"0:00"}, {59.6, L"1:00"},    {3599.4, L"59:59"},
      {3600, L"1:00:00"}, {245, L"4:05"},          {3723, L"1:02:03"}, {std::numeric_limits<double>::infinity(), L"0:00"},
  };
  for (const auto& [seconds, text] : cases) {
    wchar_t out[16];
    ZemFormatMediaTime(seconds, out);
    EXPECT_STREQ(out, text) << seconds;
  }
  wchar_t out[16];
  ZemFormatMediaTime(1e300, out);  // more hours than 16 characters hold: bounded
  EXPECT_LT(wcsnlen(out, 16), 16u);
}

TEST_F(MediaView, ControlRowGeometryAndTheSeekBar) {
  ZemMediaPlayer* p = Player(245);
  p->position = 62;
  auto calls = Controls(p, 600, 984, 100);
  EXPECT_EQ(Rect(g_rects[0]), "600,103,630,133");
  EXPECT_EQ(Rect(g_rects[3]), "958,105,984,131");
  EXPECT_EQ(Rect(g_rects[2]), "926,105,952,131");
  // "1:02 / 4:05" is 11 x 5.5 wide: the seek bar runs from 640 to 10 before it.
  EXPECT_EQ(Drawn(calls, "\"1:02 / 4:05\""), 1);
  EXPECT_EQ(Rect(g_rects[1]), "640,112,849.5,124");
  EXPECT_EQ(Count(calls, "FillEllipse("), 2) << "the button's circle and the knob";
  // No duration yet: the track alone.
  p->duration = 0;
  calls = Controls(p, 600, 984, 100);
  EXPECT_EQ(Drawn(calls, "\"1:02 / 0:00\""), 1);
  EXPECT_EQ(Count(calls, "FillEllipse("), 1);
  // A span of 40 or less: no seek bar, never hit (x1 = 640 + span + 10 + 60.5 + 6 + 58).
  const std::pair<float, const char*> spans[] = {{40, "0,0,0,0"}, {40.5f, "640,112,680.5,124"}};
  for (const auto& [span, rect] : spans) {
    Controls(p, 600, 640 + span + 10 + 60.5f + 6 + 58, 100);
    EXPECT_EQ(Rect(g_rects[1]), rect) << span;
  }
  // The bubble while the volume was changed: the percentage, 0 % when muted.
  w_->previewVolume = 0.3f;
  ZemMediaStepVolume(w_, 1);
  calls = Controls(p, 600, 984, 100);
  EXPECT_EQ(Drawn(calls, "\"35%\""), 1);
  ZemMediaToggleMute(w_);
  calls = Controls(p, 600, 984, 100);
  EXPECT_EQ(Drawn(calls, "\"0%\""), 1);
  g_now += 1200;
  calls = Controls(p, 600, 984, 100);
  EXPECT_EQ(Drawn(calls, "%\""), 0) << "after 1.2 s";
}

TEST_F(MediaView, PanePictureBoxAndWantedSize) {
  ZemMediaPlayer* p = Player(200, 1920, 1080);
  Paint([] {
    ZemDrawWindow dw;
    ZemCurrentDrawWindow(&dw);
    const ZemPaneCanvas before = ZemPaneBind(ZemPaneCanvas{dw.resources->drawingSurface, dw.resources});
    ZemPaintMediaPreview(ZemSearchWindow::Cur(), 617, 383, 54, ZemRect{603, 54, 1000, 548});
    ZemPaneBind(before);
  });
  // Usable 369 x 458 (bottom 600 - 80 - 8): scale 369 / 1920.
  EXPECT_NEAR(P()->mediaPictureRect.right - P()->mediaPictureRect.left, 369, 0.01);
  EXPECT_NEAR(P()->mediaPictureRect.bottom - P()->mediaPictureRect.top, 207.56, 0.01);
  EXPECT_EQ(p->wantedWidth, 369);
  EXPECT_EQ(p->wantedHeight, 208);
  EXPECT_NEAR(P()->mediaPlayRect.top, 54 + 207.56 + 8 + 3, 0.01);
  EXPECT_FLOAT_EQ(P()->mediaExpandRect.right, 984);
}

TEST_F(MediaView, TheRenderImageIsRemadeOnlyForANewFrameOrANewTarget) {
  ZemMediaPlayer* p = Player(200, 640, 360);
  p->wantedWidth = 640, p->wantedHeight = 360;
  p->frameWanted = true;
  g_now += 40;
  ZemMediaTick(w_);
  ASSERT_FALSE(p->pixels.empty());
  auto made = [] { return ZemRecordingCallsStartingWith("CreateBitmapFromPixels(").size(); };
  ZemRecordingReset();
  ZemBitmap* first = ZemMediaFrameImage(p);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(made(), 1u);
  // Paints of the same frame on the same target reuse it.
  EXPECT_EQ(ZemMediaFrameImage(p), first);
  EXPECT_EQ(ZemMediaFrameImage(p), first);
  EXPECT_EQ(made(), 1u);
  // A tick that brings no frame keeps it too.
  g_now += 40;
  ZemMediaTick(w_);
  EXPECT_NE(ZemMediaFrameImage(p), nullptr);
  EXPECT_EQ(made(), 1u);
  // A new frame.
  p->frameWanted = true;
  g_now += 40;
  ZemMediaTick(w_);
  ASSERT_NE(ZemMediaFrameImage(p), nullptr);
  EXPECT_EQ(made(), 2u);
  EXPECT_EQ(ZemMediaFrameImage(p), ZemMediaFrameImage(p));
  EXPECT_EQ(made(), 2u);
  // A new render target (the old one still alive, so its address is not reused).
  ZemDrawWindow dw;
  ASSERT_TRUE(ZemCurrentDrawWindow(&dw));
  ZemRenderTarget* old = dw.resources->drawingSurface;
  ZemRenderTarget* other = nullptr;
  ZemActiveOps->CreateTarget(dw.hwnd, 100, 100, &other);
  ASSERT_NE(other, nullptr);
  dw.resources->drawingSurface = other;
  ZemBitmap* onOther = ZemMediaFrameImage(p);
  EXPECT_NE(onOther, nullptr);
  EXPECT_EQ(made(), 3u);
  EXPECT_EQ(ZemMediaFrameImage(p), onOther);
  EXPECT_EQ(made(), 3u);
  const std::vector<std::string> creates = ZemRecordingCallsStartingWith("CreateBitmapFromPixels(");
  EXPECT_EQ(creates.back().find("CreateBitmapFromPixels(#" + std::to_string(ZemRecordingId(other->native)) + ","), 0u)
      << creates.back();
  dw.resources->drawingSurface = old;
  ZemMediaFrameImage(p);  // made again on the window's own target
  EXPECT_EQ(made(), 4u);
  ZemReleaseTarget(other);
}

TEST_F(MediaView, FullViewLayoutAndInput) {
  ZemMediaPlayer* p = Player(200, 1920, 1080);
  EXPECT_TRUE(FullView().empty()) << "not shown";
  ZemMediaFullViewToggle();
  ASSERT_TRUE(ZemMediaFullViewShown());
  FullView();
  ZemPreviewState* s = P();
  EXPECT_EQ(Rect(s->fullVideoRect), "20,24,980,564");
  EXPECT_EQ(Rect(s->fullPlayRect), "180,601,210,631");
  EXPECT_FLOAT_EQ(s->fullCloseRect.right, 820);
  EXPECT_EQ(p->wantedWidth, 960);
  // A press on play, moved off and released: nothing. Keys but Esc: nothing.
  Send(WM_LBUTTONDOWN, 195, 616);
  Send(WM_LBUTTONUP, 300, 300);
  EXPECT_FALSE(p->playing);
  Send(WM_KEYDOWN, 0, 0, 'A');
  EXPECT_TRUE(ZemMediaFullViewShown());
  // A press on the video plays at once; on play pauses on release.
  Send(WM_LBUTTONDOWN, 500, 300);
  EXPECT_TRUE(p->playing);
  Send(WM_LBUTTONDOWN, 195, 616);
  Send(WM_LBUTTONUP, 195, 616);
  EXPECT_FALSE(p->playing);
  // The seek bar drags with the mouse captured.
  const ZemRect bar = s->fullSeekRect;
  Send(WM_LBUTTONDOWN, static_cast<int>((bar.left + bar.right) / 2), static_cast<int>(bar.top) + 2);
  EXPECT_TRUE(ZemMediaViewDragging);
  EXPECT_NEAR(p->position, 100, 1);
  Send(WM_MOUSEMOVE, static_cast<int>(bar.right) + 50, 0);
  EXPECT_DOUBLE_EQ(p->position, 200);
  Send(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(g_rec, (std::vector<std::string>{"capture", "release"}));
  // The wheel steps the volume; Esc leaves; a press outside every zone leaves.
  w_->previewVolume = 0.5f;
  Send(WM_MOUSEWHEEL, 0, 0, MAKEWPARAM(0, WHEEL_DELTA));
  EXPECT_NEAR(w_->previewVolume, 0.55f, 1e-6);
  Send(WM_KEYDOWN, 0, 0, VK_ESCAPE);
  EXPECT_FALSE(ZemMediaFullViewShown());
  ZemMediaFullViewToggle();
  Send(WM_LBUTTONDOWN, 5, 5);
  EXPECT_FALSE(ZemMediaFullViewShown());
}

TEST_F(MediaView, PaneMediaClicksAndTheSeekDrag) {
  ZemMediaPlayer* p = Player(100);
  s_ = P();
  s_->mediaPlayRect = ZemRect{617, 300, 647, 330};
  s_->mediaMuteRect = ZemRect{926, 302, 952, 328};
  s_->mediaExpandRect = ZemRect{958, 302, 984, 328};
  s_->mediaSeekRect = ZemRect{657, 309, 857, 321};
  auto click = [](int x, int y) {
    ZemPreviewMouseDown(x, y);
    ZemPreviewMouseUp(x, y);
  };
  click(630, 315);
  EXPECT_TRUE(p->playing);
  click(940, 315);
  EXPECT_TRUE(w_->previewMute);
  click(970, 315);
  EXPECT_TRUE(ZemMediaFullViewShown());
  ZemMediaFullViewClose();
  // The seek bar: a press seeks, a drag follows, the release lets the mouse go.
  ZemPreviewMouseDown(707, 315);
  EXPECT_DOUBLE_EQ(p->position, 25);
  EXPECT_TRUE(ZemPreviewMouseDrag(807, 315));
  EXPECT_DOUBLE_EQ(p->position, 75);
  EXPECT_TRUE(ZemPreviewMouseUp(807, 315));
  EXPECT_FALSE(ZemPreviewMouseDrag(657, 315));
  EXPECT_EQ(g_rec, (std::vector<std::string>{"capture", "release"}));
  EXPECT_DOUBLE_EQ(ZemPreviewSeekFraction(1000), 1);
  s_->mediaSeekRect = ZemRect{657, 309, 658, 321};
  EXPECT_DOUBLE_EQ(ZemPreviewSeekFraction(700), 0) << "a bar 1 px wide";
}

}  // namespace

TEST(MediaFrameScale, BilinearOnPixelCentres) {
  struct Case {
    const char* what;
    std::vector<uint8_t> from;  // one channel value per pixel, repeated into B, G, R and A
    int32_t fromWidth, width;
    std::vector<uint8_t> expected;
  };
  const Case cases[] = {
      {"same size: unchanged", {0, 10, 200, 255}, 4, 4, {0, 10, 200, 255}},
      {"up 2 to 4: quarters, edges held", {0, 255}, 2, 4, {0, 64, 191, 255}},
      {"down 4 to 2: between the pairs' centres", {0, 0, 255, 255}, 4, 2, {0, 255}},
      {"down 3 to 1: the middle one", {0, 100, 255}, 3, 1, {100}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> src;
    for (uint8_t v : c.from) src.insert(src.end(), {v, v, v, v});
    std::vector<uint8_t> out(static_cast<size_t>(c.width) * 4, 7);
    ZemScalePixels(src.data(), c.fromWidth, 1, out.data(), c.width, 1);
    std::vector<uint8_t> got;
    for (size_t i = 0; i < out.size(); i += 4) {
      EXPECT_TRUE(out[i] == out[i + 1] && out[i] == out[i + 2] && out[i] == out[i + 3]) << c.what;
      got.push_back(out[i]);
    }
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // One colour stays that colour at any size, in both directions.
  const uint32_t colour = 0xff2a6f4du;
  std::vector<uint32_t> frame(64u * 36, colour), scaled(23u * 13, 0);
  ZemScalePixels(reinterpret_cast<const uint8_t*>(frame.data()), 64, 36, reinterpret_cast<uint8_t*>(scaled.data()), 23, 13);
  EXPECT_EQ(std::count(scaled.begin(), scaled.end(), colour), 23 * 13);
}

TEST_F(MediaView, TheFrameIsScaledOncePerFrameAndDrawnOnWholePixels) {
  ZemMediaPlayer* p = Player(200, 1920, 1080);
  auto pane = [this](float width) {
    g_x1 = width;
    return Paint([] {
      ZemDrawWindow dw;
      ZemCurrentDrawWindow(&dw);
      const ZemPaneCanvas before = ZemPaneBind(ZemPaneCanvas{dw.resources->drawingSurface, dw.resources});
      ZemPaintMediaPreview(ZemSearchWindow::Cur(), 617, g_x1, 54, ZemRect{603, 54, 1000, 548});
      ZemPaneBind(before);
    });
  };
  // The box's grounds: its rounded panel fill and the dark fill behind a video.
  auto grounds = [](const std::vector<std::string>& calls) {
    int n = 0;
    for (const std::string& c : calls)
      n += (c.rfind("FillRoundRect(", 0) == 0 || c.rfind("FillRect(", 0) == 0) &&
           c.find(",[617,54,986,261.56]") != std::string::npos;
    return n;
  };
  EXPECT_EQ(grounds(pane(383)), 2) << "no frame yet";  // asks for 369 x 208
  p->frameWanted = true;
  g_now += 40;
  ZemMediaTick(w_);
  ASSERT_EQ(p->bitmapWidth, 369);
  auto calls = pane(383);
  EXPECT_EQ(Count(calls, "DrawBitmap("), 1);
  EXPECT_EQ(Count(calls, ",[617,54,986,262],1,0,null)"), 1) << "the frame's own size, 1:1";
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels("), 1);
  EXPECT_EQ(grounds(calls), 0) << "the opaque frame covers the box";
  // Two pixels narrower: the frame is kept (within 3 px) and scaled by our code, once.
  calls = pane(381);
  EXPECT_EQ(p->bitmapWidth, 369);
  ZemDrawWindow dw;
  ASSERT_TRUE(ZemCurrentDrawWindow(&dw));
  const std::string target = std::to_string(ZemRecordingId(dw.resources->drawingSurface->native));
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels(#" + target + ",367,206,"), 1);
  EXPECT_EQ(Count(calls, ",[617,54,984,260],1,0,null)"), 1);
  calls = pane(381);
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels("), 0) << "the same frame at the same size";
  EXPECT_EQ(Count(calls, ",[617,54,984,260],1,0,null)"), 1);
  // A new frame is scaled again.
  ++p->frameCounter;
  calls = pane(381);
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels("), 1);
}

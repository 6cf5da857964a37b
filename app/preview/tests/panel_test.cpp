// A plug-in panel in the pane: its geometry and surface token, the frame's
// bitmap and the re-layout the painter posts, closing with and without
// giving the pane back, and the mouse, keyboard, IME and activation events
// (a recording ZemPluginPanelEvent), on the recording back end.
#include <windows.h>
#include <imm.h>
#include <wincodec.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/preview/input/pane_mouse.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/plugins/answers.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/scale.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// Opens a panel in the pane without a real plug-in and checks what the painter, the input
// functions and the close path do with the shared panel state. Frames are written into that state
// under the panel lock, a paint turns them into a bitmap, and a change of size goes from the paint
// through a posted message to the handler that sends the new geometry. Events meant for the
// plug-in land in a list of the fakes, while mouse capture and release go into the vector below.
// Opening empties the fakes' lists, so checks see only what happened after it.
std::vector<std::string> g_mouse;

// Only capture and release are recorded; the other entries are empty but must be there, because
// the table is filled by position.
const ZemPreviewActions kRecording{
    [](const std::wstring&) {}, [](HWND, const std::wstring&, int32_t) {}, [](const std::wstring&) {},
    [](const std::wstring&) {}, [](const std::wstring&, const std::wstring&) {},
    [](HWND) { g_mouse.push_back("capture"); }, [] { g_mouse.push_back("release"); },
};

// The WIC factory is a real one although the drawing is only recorded, because frames with alpha
// are turned into bitmaps through WIC.
class Panel : public RecordingPaintTest {
 protected:
  void SetUp() override {
    RecordingPaintTest::SetUp();
    // COM has to be initialised on this thread before the factory is created, or CoCreateInstance
    // fails.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory_)), S_OK);
    ZemImagingFactory = factory_;
    g_mouse.clear();
    ZemSetPreviewActions(&kRecording);
    w_->hwnd = hwnd_;
    // The handle is kept twice, and both copies are set here and cleared in TearDown; the shared
    // one is accessed through store.
    w_->shared->hwnd.store(hwnd_);
    w_->previewWidth = 400;
    Pane(597, 0, 1000, 600);
  }
  void TearDown() override {
    ZemSetPreviewActions(nullptr);
    ZemSetPanelImeReaderForTests(nullptr);
    // The frame bitmap goes before the base fixture is torn down, and the factory only after it.
    ZemPanelBitmapRelease(w_);
    w_->hwnd = nullptr;
    w_->shared->hwnd.store(nullptr);
    RecordingPaintTest::TearDown();
    ZemImagingFactory = nullptr;
    // TearDown runs even when the assertion in SetUp failed, and then there may be no factory to
    // release.
    if (factory_) factory_->Release();
  }
  IWICImagingFactory* factory_ = nullptr;
  // What the host's PanelOpen does to the pane, in its order.
  void Open() {
    ZemPanelOpenPrepare(w_);
    ZemPanelLock();
    P()->panel.panelOpen = true;
    P()->panel.panelPluginId = L"probe";
    ZemPanelUnlock();
    ZemPanelShowPane(w_);
    // With false the rectangle is measured and stored but no event goes out; the geometry tests
    // pass true to get the event.
    ZemPanelResizeNotify(w_, false);
    // Whatever opening itself logged is dropped, so tests can compare complete event lists and
    // count calls from zero.
    Fakes().panelEvents.clear();
    Fakes().calls.clear();
  }
  // A frame of the panel's current size (or of the one given), as PanelPresent stores it.
  void Present(uint32_t bgra, int32_t width = 0, int32_t height = 0) {
    ZemPanelLock();
    ZemPanelState& s = P()->panel;
    // A width or height of 0 takes the panel's current one, so a frame fits the panel unless a
    // test asks for another size.
    const int32_t w = width ? width : s.panelWidth, h = height ? height : s.panelHeight;
    s.panelFrame.assign(static_cast<size_t>(w) * h * 4, 0);
    // The value is copied as it lies in memory, lowest byte first: 0xFF336699 becomes 99 66 33 FF,
    // which is blue, green, red, alpha.
    for (size_t i = 0; i < s.panelFrame.size(); i += 4) memcpy(&s.panelFrame[i], &bgra, 4);
    s.panelFrameWidth = w;
    s.panelFrameHeight = h;
    s.panelFrameStride = w * 4;
    // The counter tells the painter that the pixels are new; a paint with an unchanged counter
    // keeps the bitmap it has.
    ++s.panelFrameGeneration;
    ZemPanelUnlock();
  }
  // The events sent, as "type a1,a2,a3,a4,a5".
  static std::vector<std::string> Events() {
    // Only the type and the five arguments are written out. Size, surface and scale are left out
    // and have to be checked on the event itself.
    std::vector<std::string> out;
    for (const auto& e : Fakes().panelEvents) {
      std::string line = std::to_string(e.type) + " ";
      for (int i = 0; i < 5; ++i) line += (i ? "," : "") + std::to_string(e.a[i]);
      out.push_back(line);
    }
    return out;
  }
  // The message is removed but not dispatched, so each post is reported once and the layout
  // handler does not run by itself; tests call it directly.
  static bool LayoutPosted(HWND hwnd) {
    MSG m;
    return PeekMessageW(&m, hwnd, kZemWmPreviewLayout, kZemWmPreviewLayout, PM_REMOVE) != 0;
  }
};

TEST_F(Panel, OpeningSavesThePaneStateAndMeasuresTheRectangleWithoutAnEvent) {
  w_->previewVisible = false;
  P()->previewTarget = 4;
  // A capture left from before is planted to show that opening lets go of the mouse, seen below as
  // a single release.
  P()->panelCapture = true;
  Open();
  EXPECT_TRUE(w_->previewVisible);
  EXPECT_FALSE(P()->previewOpenBeforePanel);
  EXPECT_EQ(P()->previewTarget, -1);
  EXPECT_EQ(g_mouse, std::vector<std::string>{"release"});
  const ZemPanelState& s = P()->panel;
  // The pane without its 3-pixel edge, rounded.
  EXPECT_EQ(s.panelX, 600);
  EXPECT_EQ(s.panelY, 0);
  EXPECT_EQ(s.panelWidth, 400);
  EXPECT_EQ(s.panelHeight, 600);
  // The first measurement counts as a change, so the token already stands at 1 when the panel is
  // open.
  EXPECT_EQ(s.panelSurfaceToken, 1u);
  EXPECT_FLOAT_EQ(s.panelScale, 1.0f);
}

TEST_F(Panel, GeometryChangesRaiseTheTokenAndSendEventThreeOnlyWhenSomethingChanged) {
  Open();
  // Tokens and event counts run on from row to row, as nothing is cleared in between. A new scale
  // alone raises both even though the pane's rectangle stays the same, since the panel's part of
  // it and its scale change.
  struct Case {
    const char* what;
    float left, scale;
    uint64_t token;
    int events;
  } cases[] = {
      {"same rectangle", 597, 1.0f, 1, 0},
      {"pane wider", 497.4f, 1.0f, 2, 1},
      {"zoom only", 497.4f, 1.25f, 3, 2},
      {"same again", 497.4f, 1.25f, 3, 2},
  };
  for (const Case& c : cases) {
    SetScale(c.scale);
    Pane(c.left, 0, 1000, 600);
    ZemPanelResizeNotify(w_, true);
    EXPECT_EQ(P()->panel.panelSurfaceToken, c.token) << c.what;
    ASSERT_EQ(static_cast<int>(Fakes().panelEvents.size()), c.events) << c.what;
  }
  const auto& e = Fakes().panelEvents.back();
  EXPECT_EQ(e.type, 3);
  EXPECT_EQ(e.surface, 3u);
  EXPECT_FLOAT_EQ(e.scale, 1.25f);
  // At scale 1.25 the edge strip is 3.75, so the width is 1000 - 501.15 = 498.85, and adding 0.5
  // before the cast rounds it to 499.
  EXPECT_EQ(e.width, static_cast<int>(1000 - (497.4f + ZemScale(3)) + 0.5f));
}

TEST_F(Panel, APaintAfterAResizePostsTheRelayoutAndItsHandlerSendsTheNewGeometry) {
  Open();
  Present(0xFF336699u);
  Paint();
  EXPECT_FALSE(LayoutPosted(hwnd_)) << "the rectangle did not change";
  // The pane is now 503 wide, which leaves 500 for the panel after the edge strip.
  Pane(497, 0, 1000, 600);
  Paint();
  // The second paint finds the re-layout still pending and must not post it again.
  Paint();
  EXPECT_TRUE(LayoutPosted(hwnd_));
  EXPECT_FALSE(LayoutPosted(hwnd_)) << "one post until it is handled";
  EXPECT_EQ(P()->panel.panelSurfaceToken, 1u) << "painting never changes the geometry";
  EXPECT_TRUE(Fakes().panelEvents.empty());
  ZemPanelLayoutMessage(hwnd_);
  // The handler clears the flag; if it stayed set, no later resize could post.
  EXPECT_FALSE(P()->panelRelayoutPending);
  EXPECT_EQ(P()->panel.panelSurfaceToken, 2u);
  EXPECT_EQ(P()->panel.panelWidth, 500);
  ASSERT_EQ(Events(), std::vector<std::string>{"3 0,0,0,0,0"});
  EXPECT_EQ(Fakes().panelEvents[0].width, 500);
}

TEST_F(Panel, TheFrameBitmapIsMadeAgainOnlyForANewFrameOrTarget) {
  Open();
  // A new frame is made into a bitmap, or written into the held one in place.
  auto made = [&] {
    const auto calls = Paint();
    // The first count matches by prefix and so covers bitmaps made from pixels as well as through
    // WIC.
    return Count(calls, "CreateBitmap") + Count(calls, "UpdateBitmapPixels(");
  };
  EXPECT_EQ(made(), 0) << "no frame yet: the area stays empty";
  Present(0xFF0000FFu);
  EXPECT_EQ(made(), 1);
  EXPECT_EQ(made(), 0);
  const auto calls = Paint();
  EXPECT_EQ(Count(calls, "DrawBitmap"), 1);
  Present(0xFF00FF00u);
  EXPECT_EQ(made(), 1);
  // The held bitmap remembers the target it was made for, and a mismatch makes it unusable even
  // though the frame is the same.
  P()->panelFrameBitmapTarget = nullptr;  // as if the render target had been made again
  EXPECT_EQ(made(), 1);
}

// The held bitmap takes a frame of its size and format in place: opaque
// frames go into a bitmap made from pixels, any frame into a premultiplied
// one; another size, a frame with alpha for an opaque bitmap, a new target
// or a second holder of the bitmap make a new one.
TEST_F(Panel, AFrameOfTheHeldBitmapsSizeAndFormatIsWrittenIntoItInPlace) {
  Open();
  const int32_t w = P()->panel.panelWidth, h = P()->panel.panelHeight;
  const std::string update = "UpdateBitmapPixels(", pixels = "CreateBitmapFromPixels(", wic = "CreateBitmapFromWic(";
  // Each row starts from the bitmap the row before it left, so the order matters. The alpha frame
  // cannot go into the opaque bitmap and makes a premultiplied one; the opaque frame after it fits
  // into that, because full alpha leaves its colours as they are. The next row is 10 pixels
  // narrower and needs a new bitmap again.
  const struct {
    const char* name;
    uint32_t bgra;
    int32_t width, height;
    // Runs before the frame is stored and spoils the held bitmap for that row; null leaves it as
    // it is.
    void (*before)(ZemPreviewState* p);
    const std::string& made;
  } steps[] = {
      {"an opaque first frame", 0xFF0000FFu, w, h, nullptr, pixels},
      {"another opaque frame", 0xFF00FF00u, w, h, nullptr, update},
      {"a frame with alpha for the opaque bitmap", 0x80000080u, w, h, nullptr, wic},
      {"another frame with alpha", 0x40004000u, w, h, nullptr, update},
      {"an opaque frame for the premultiplied bitmap", 0xFF102030u, w, h, nullptr, update},
      {"a frame of another size", 0xFF102030u, w - 10, h, nullptr, pixels},
      {"a new render target", 0xFF203040u, w - 10, h, [](ZemPreviewState* p) { p->panelFrameBitmapTarget = nullptr; },
       pixels},
      {"the bitmap held twice", 0xFF304050u, w - 10, h, [](ZemPreviewState* p) { ZemBitmapAddRef(p->panelFrameBitmap); },
       pixels},
  };
  ZemBitmap* second = nullptr;
  for (const auto& step : steps) {
    if (step.before) step.before(P());
    // The pointer is kept only once a second reference exists. The painter drops its own reference
    // when it makes a new bitmap, and without this one the object would be gone.
    if (P()->panelFrameBitmap && P()->panelFrameBitmap->refCount > 1) second = P()->panelFrameBitmap;
    // The id is read before the paint, as the painter may free the object; 0 stands for no bitmap
    // held.
    const int held = P()->panelFrameBitmap ? ZemRecordingId(P()->panelFrameBitmap->native) : 0;
    Present(step.bgra, step.width, step.height);
    const auto calls = Paint();
    EXPECT_EQ(Count(calls, update) + Count(calls, pixels) + Count(calls, wic), 1) << step.name;
    EXPECT_EQ(Count(calls, step.made), 1) << step.name;
    ASSERT_NE(P()->panelFrameBitmap, nullptr) << step.name;
    const std::string id = "#" + std::to_string(ZemRecordingId(P()->panelFrameBitmap->native));
    // Both sides must agree: writing in place keeps the same native object, and every other way
    // has to give another one.
    EXPECT_EQ(ZemRecordingId(P()->panelFrameBitmap->native) == held, step.made == update) << step.name;
    if (step.made == update)
      EXPECT_EQ(Count(calls, update + id + "," + std::to_string(step.width) + "," + std::to_string(step.height) + "," +
                                 std::to_string(step.width * 4) + ")"),
                1)
          << step.name;
    int drawn = 0;
    // The id is searched with a comma on each side, so that #1 is not found inside #12.
    for (const std::string& c : calls) drawn += c.rfind("DrawBitmap(", 0) == 0 && c.find("," + id + ",") != std::string::npos;
    EXPECT_EQ(drawn, 1) << step.name << ": the new picture is drawn";
    const auto again = Paint();
    EXPECT_EQ(Count(again, "CreateBitmap") + Count(again, update), 0) << step.name << ": a repaint only draws it";
  }
  ASSERT_NE(second, nullptr);
  // One reference is left, the one the last row added, and the test has to give it back itself.
  EXPECT_EQ(second->refCount, 1) << "the other holder keeps its bitmap";
  ZemBitmapRelease(second);
}

TEST_F(Panel, CloseWithGiveBackRestoresThePaneAndLoadsTheFocusedRow) {
  AddFile(3, "a.txt");
  Focus(3);
  // Giving back restores the visibility saved on opening, and the focused row is loaded only when
  // the pane stays visible. Without giving back, the pane stays open as the panel had it, with no
  // row loaded and nothing saved.
  struct Case {
    bool before, giveBack, visibleAfter;
    int loads;
  } cases[] = {{false, true, false, 0}, {true, true, true, 1}, {false, false, true, 0}};
  for (const Case& c : cases) {
    // Has to be set before Open, which saves it as the state to return to and then shows the pane.
    w_->previewVisible = c.before;
    Open();
    // A frame and the keyboard focus are put in place so that the checks after closing can see
    // them go.
    Present(0xFF000000u);
    P()->panel.panelKeyFocus = true;
    ZemPanelClose(w_, c.giveBack);
    EXPECT_EQ(Events(), std::vector<std::string>{"2 0,0,0,0,0"});
    EXPECT_FALSE(P()->panel.panelOpen);
    EXPECT_TRUE(P()->panel.panelPluginId.empty());
    EXPECT_FALSE(P()->panel.panelKeyFocus);
    EXPECT_TRUE(P()->panel.panelFrame.empty());
    EXPECT_EQ(P()->panel.panelFrameWidth, 0);
    EXPECT_EQ(w_->previewVisible, c.visibleAfter) << c.before << c.giveBack;
    // Open emptied the list of calls, so this counts the current row only.
    EXPECT_EQ(Fakes().Count("ZemSaveConfig"), c.giveBack ? 1 : 0);
    EXPECT_EQ(P()->previewTarget, c.loads ? 3 : -1);
    // Puts the target back, so that a load in one row is not taken for one in the next.
    P()->previewTarget = -1;
  }
  Fakes().panelEvents.clear();
  ZemPanelClose(w_, true);
  EXPECT_TRUE(Fakes().panelEvents.empty()) << "nothing to close";
}

TEST_F(Panel, F4AndTheCloseButtonCloseThePanelWithoutGivingThePaneBack) {
  w_->previewVisible = false;
  Open();
  // The click names the part and not a point, so it works although the button's rectangle is
  // empty.
  P()->closeButtonRect = ZemRect{};
  ZemPreviewClick(kZemPartClose);
  EXPECT_EQ(Events(), std::vector<std::string>{"2 0,0,0,0,0"});
  EXPECT_TRUE(w_->previewVisible) << "the close button leaves the pane open";
  // This time the pane is already visible when the panel opens, and the toggle closes both: first
  // the panel, then the pane.
  Open();
  ZemPreviewToggle();
  EXPECT_EQ(Events(), std::vector<std::string>{"2 0,0,0,0,0"});
  EXPECT_FALSE(P()->panel.panelOpen);
  EXPECT_FALSE(w_->previewVisible) << "then the pane closes";
}

TEST_F(Panel, ALeftPressHeldInThePanelFollowsTheMouseOutAndReleasesIt) {
  Open();
  P()->previewPainted = true;
  // Events carry positions relative to the panel, whose corner is at 600,0, so 650,120 is sent as
  // 50,120.
  ASSERT_TRUE(ZemPreviewMouseDown(650, 120));
  EXPECT_TRUE(P()->panelCapture);
  EXPECT_TRUE(ZemPanelMouseMove(660, 130));
  // The point lies left of the panel. While the capture lasts the move still goes to the plug-in,
  // but with -1,-1 instead of a position.
  EXPECT_TRUE(ZemPanelMouseMove(300, 130));
  EXPECT_TRUE(ZemPreviewMouseUp(300, 130));
  EXPECT_FALSE(P()->panelCapture);
  EXPECT_FALSE(ZemPanelMouseMove(300, 130)) << "outside without capture: not the panel's";
  // Type 5 is the press, 4 a move and 6 the release. The last move is missing because the capture
  // had ended.
  EXPECT_EQ(Events(), (std::vector<std::string>{"5 50,120,0,0,0", "4 60,130,0,0,0", "4 -1,-1,0,0,0",
                                                "6 -1,-1,0,0,0"}));
  EXPECT_EQ(g_mouse, (std::vector<std::string>{"capture", "release"}));
  Fakes().panelEvents.clear();
  ZemPreviewMouseDown(700, 200);
  ZemPreviewMouseUp(701, 201);
  EXPECT_EQ(Events(), (std::vector<std::string>{"5 100,200,0,0,0", "6 101,201,0,0,0"}));
}

TEST_F(Panel, ButtonsOutsideThePanelSendOnlyTheRightRelease) {
  Open();
  // Type 8 is the right release. Outside the panel it is still sent, with -1,-1, so a plug-in that
  // saw the press also learns of its end; 7 and 9 are dropped there. The row at 999,600 shows that
  // the bottom edge still counts as inside.
  struct Case {
    int type, x, y;
    const char* sent;
  } cases[] = {{7, 610, 10, "7 10,10,0,0,0"}, {8, 610, 10, "8 10,10,0,0,0"}, {9, 999, 600, "9 399,600,0,0,0"},
               {7, 100, 10, ""},               {9, 100, 10, ""},               {8, 100, 10, "8 -1,-1,0,0,0"}};
  for (const Case& c : cases) {
    Fakes().panelEvents.clear();
    ZemPanelMouseButton(c.type, c.x, c.y);
    const auto events = Events();
    // Only the first event is compared, and an empty string stands for no event at all.
    EXPECT_EQ(events.empty() ? std::string() : events[0], c.sent) << c.type << " at " << c.x;
  }
}

TEST_F(Panel, AClickOutsideTakesTheKeyboardBackBeforeTheClickAndInsideKeepsIt) {
  Open();
  P()->panel.panelKeyFocus = true;
  // A point inside the panel changes nothing, so the focus set above is kept and no event is sent.
  ZemPanelFocusCheck(700, 100);
  EXPECT_TRUE(Fakes().panelEvents.empty());
  EXPECT_TRUE(ZemPanelHasKeyboard());
  ZemPanelFocusCheck(200, 100);
  EXPECT_EQ(Events(), std::vector<std::string>{"15 0,0,0,0,0"});
  EXPECT_FALSE(ZemPanelHasKeyboard());
  // The first click outside already took the focus away, so this one has nothing to take and sends
  // nothing.
  ZemPanelFocusCheck(200, 100);
  EXPECT_EQ(Events().size(), 1u) << "once";
}

TEST_F(Panel, CharactersImeResultsAndActivationReachThePanel) {
  ZemPanelChar(L'a');
  EXPECT_TRUE(Fakes().panelEvents.empty()) << "no panel";
  Open();
  // The reader replaces the input context as the source of the text, so no IME has to be running;
  // TearDown takes it out again.
  ZemSetPanelImeReaderForTests([](HWND, std::wstring* text) {
    *text = L"中\U0001F600";
    return true;
  });
  // A message with only the composition string is still being typed, so it is refused and sends
  // nothing. As soon as the result flag is present the text is taken, whatever other flags come
  // with it.
  EXPECT_FALSE(ZemPanelImeResult(hwnd_, GCS_COMPSTR));
  EXPECT_TRUE(ZemPanelImeResult(hwnd_, GCS_RESULTSTR | GCS_COMPSTR));
  ZemPanelChar(L'x');
  ZemPanelActivation(hwnd_, false);
  ZemPanelActivation(hwnd_, true);
  // Characters go out one UTF-16 unit per event: the first is 20013, and U+1F600 becomes the
  // surrogates 55357 and 56832. For type 13 the third argument is 1 on activation and 0 on
  // deactivation.
  EXPECT_EQ(Events(), (std::vector<std::string>{"12 0,0,0,0,20013", "12 0,0,0,0,55357", "12 0,0,0,0,56832",
                                                "12 0,0,0,0,120", "13 0,0,0,0,0", "13 0,0,1,0,0"}));
}

// Under Wine: the IME windows go to the plug-in's point inside the panel.
TEST_F(Panel, TheImeIsPlacedAtThePluginsPointInsideThePanel) {
  // Shows the window without activating it.
  ShowWindow(hwnd_, SW_SHOWNA);
  Open();
  P()->panel.panelImeX = 12;
  P()->panel.panelImeY = 34;
  ZemPanelImePlace(w_);
  HIMC imc = ImmGetContext(hwnd_);
  if (!imc) GTEST_SKIP() << "no input context for the window";
  COMPOSITIONFORM form{};
  ASSERT_TRUE(ImmGetCompositionWindow(imc, &form));
  CANDIDATEFORM candidate{};
  const bool gotCandidate = ImmGetCandidateWindow(imc, 0, &candidate);
  ImmReleaseContext(hwnd_, imc);
  EXPECT_EQ(form.dwStyle, static_cast<DWORD>(CFS_POINT));
  // The plug-in's point counts from the panel's corner, while the IME wants window coordinates, so
  // the panel's 600 is added across and 0 down.
  EXPECT_EQ(form.ptCurrentPos.x, 600 + 12);
  EXPECT_EQ(form.ptCurrentPos.y, 34);
  // The candidate position is checked only when it could be read; the composition position above
  // is required.
  if (gotCandidate) EXPECT_EQ(candidate.ptCurrentPos.x, 612);
}

// The host's frame copy from a render thread runs under the panel lock
// while the UI thread forgets and remakes the window's block: the thread
// never writes into a freed block.
TEST_F(Panel, FramesFromAnotherThreadWhileTheBlockGoesAreSafe) {
  Open();
  std::atomic<bool> stop{false};
  std::atomic<int> written{0};
  ZemSearchWindow* w = w_;
  std::thread render([&] {
    // One frame of 400 x 600 pixels is 960000 bytes, so the copy holds the lock for a while and
    // the other thread runs into it.
    const std::vector<uint8_t> frame(400 * 600 * 4, 0x7F);
    while (!stop.load()) {
      ZemPanelLock();
      // The state is looked up again under the lock in every round, because the block may have
      // been replaced since the last one. A pointer kept past the unlock could lead into freed
      // memory, and a null result means there is no block at the moment.
      if (ZemPanelState* s = ZemPanelStateOf(w); s && s->panelOpen) {
        s->panelFrame = frame;
        ++s->panelFrameGeneration;
        ++written;
      }
      ZemPanelUnlock();
      // Called after the lock has been given back, so the repaint request does not extend the time
      // it is held.
      ZemPanelInvalidate(w);
    }
  });
  // Runs at least 200 rounds and then goes on until 20 frames were written, but no further than
  // 200000, so a render thread that starts late still gets its turn and a stuck one ends the loop.
  for (int i = 0; i < 200 || (written.load() < 20 && i < 200000); ++i) {
    ZemPreviewForget(w_);
    ZemPanelLock();
    // The block made again starts without an open panel, and the render thread skips it until this
    // is set. The write is under the lock because that thread reads the flag.
    P()->panel.panelOpen = true;
    ZemPanelUnlock();
    Sleep(0);
  }
  stop = true;
  // The thread uses locals of this test by reference, so it has to end before they do.
  render.join();
  EXPECT_GT(written.load(), 0);
}

}  // namespace

TEST_F(Panel, AnOpaqueFrameGoesStraightFromItsPixelsOnWholePixelsATranslucentOneThroughWic) {
  Open();
  const ZemPanelState& s = P()->panel;
  // This is the end of a recorded draw call: the target rectangle, here 600,0 to 1000,600, and the
  // arguments after it. Whole numbers and a frame of the same size mean that no pixel is stretched
  // or shifted.
  const std::string whole = "[" + std::to_string(s.panelX) + "," + std::to_string(s.panelY) + "," +
                            std::to_string(s.panelX + s.panelWidth) + "," + std::to_string(s.panelY + s.panelHeight) +
                            "],1,0,null)";
  Present(0xFF0000FFu);
  auto calls = Paint();
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels("), 1);
  EXPECT_EQ(Count(calls, "CreateBitmapFromWic("), 0);
  EXPECT_EQ(Count(calls, whole), 1) << "the frame is the panel's size: 1:1";
  // Premultiplied pixels with alpha below 255 keep the blending path.
  Present(0x80000080u);
  calls = Paint();
  EXPECT_EQ(Count(calls, "CreateBitmapFromPixels("), 0);
  EXPECT_EQ(Count(calls, "CreateBitmapFromWic("), 1);
  EXPECT_EQ(Count(calls, whole), 1);
}

// A lost surface takes the plug-in's picture and the panel's frame with it:
// releasing the pane's device objects frees them, and the next paint makes
// each again from the pixels the pane still holds, on the same number of
// live objects.
TEST_F(Panel, ALostSurfaceFreesThePluginPictureAndThePanelFrameAndTheNextPaintMakesThemAgain) {
  AddFile(7, "scan.raw", 800000);
  Focus(7);
  const struct {
    const char* name;
    std::function<void()> show;
    // A pointer to the member lets one loop check both bitmaps, which lie in different fields of
    // the pane's state.
    ZemBitmap* ZemPreviewState::*held;
  } cases[] = {
      {"a plug-in's picture",
       [this] {
         ZemPreviewState* p = P();
         // Both ids have to name the focused row for the picture to count as this file's preview.
         p->previewTarget = p->pluginPreviewTarget = 7;
         p->pluginPicture.assign(static_cast<size_t>(40) * 30 * 4, 0xC0);
         p->pluginPictureWidth = 40;
         p->pluginPictureHeight = 30;
         p->pluginPictureStride = 40 * 4;
       },
       &ZemPreviewState::pluginPictureBitmap},
      {"a panel's frame",
       [this] {
         // The first case's picture is removed along with its bitmap, so that the object counts
         // below concern the panel's frame alone.
         P()->pluginPreviewTarget = -1;
         P()->pluginPicture.clear();
         ZemPluginPictureRelease(w_);
         Open();
         Present(0xFF336699u);
       },
       &ZemPreviewState::panelFrameBitmap},
  };
  for (const auto& c : cases) {
    c.show();
    Paint();
    ZemBitmap* const first = P()->*c.held;
    ASSERT_NE(first, nullptr) << c.name << ": the paint made no bitmap";
    const int firstId = ZemRecordingId(first->native);
    // Counted after the first paint, when everything the picture needs exists, so the same number
    // after the second paint shows that nothing was left behind or made twice.
    const int live = ZemRecordingLiveObjects();
    ZemPreviewReleaseDeviceObjects(w_);
    EXPECT_EQ(P()->*c.held, nullptr) << c.name << ": kept after the surface went";
    EXPECT_LT(ZemRecordingLiveObjects(), live) << c.name << ": nothing was freed";
    const std::vector<std::string> calls = Paint();
    ZemBitmap* const again = P()->*c.held;
    ASSERT_NE(again, nullptr) << c.name << ": the next paint did not make it again";
    const std::string id = "#" + std::to_string(ZemRecordingId(again->native));
    // A different id shows that the bitmap really was made anew and the old one was not picked up
    // again.
    EXPECT_NE(ZemRecordingId(again->native), firstId) << c.name;
    int drawn = 0;
    for (const std::string& call : calls)
      drawn += call.rfind("DrawBitmap(", 0) == 0 && call.find("," + id + ",") != std::string::npos;
    EXPECT_EQ(drawn, 1) << c.name << ": the new bitmap is drawn";
    EXPECT_EQ(ZemRecordingLiveObjects(), live) << c.name;
  }
}

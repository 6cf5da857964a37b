// Plug-in panels in a window's preview pane: opening, handing over, closing,
// the surface and frames from any thread, key focus, the IME position and
// the rectangle, against a recording pane with one panel block per window.
#include <functional>
#include <thread>

#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/tests/plugin_fixture.h"

namespace {

// Drives the host's panel calls against fake plug-ins and two made-up windows, and compares return
// codes, window calls and panel events with exact text. SetUp adds the plug-ins before the host
// starts, then makes window 1 current, so a call on window 0 has to switch the current window and
// put it back. Calls and Events join and empty their logs, so an expectation covers just what
// happened since the last drain. OnWorker runs a call on a second thread and hands the result back
// to the test thread.
class Panels : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    FakeModule panel;
    panel.panel = true;
    panel.onPanel = [this](ZemPluginHandle* h, uint64_t token, const ZemPanelEvent* e) {
      // A braced list is evaluated left to right, so the refused close comes before the refused
      // open in nestedResults_.
      if (nested_ && e->type == 1) nestedResults_ = {ZemHostPanelClose(h, token), ZemHostPanelOpen(h, token)};
    };
    AddFake("pan", panel, true, R"("能力":["preview-panel"])");
    AddFake("pan2", panel, true, R"("能力":["preview-panel"])");
    // Exports the panel event but its manifest lacks the capability; noexp below is the reverse.
    // Both must be refused with -2.
    AddFake("nocap", panel);
    AddFake("noexp", {}, true, R"("能力":["preview-panel"])");
    StartOnThisThread();
    // The base SetUp replaced the window model with an empty one, so the windows can be filled in
    // only after it.
    FakeWindows& w = Windows();
    for (int i = 0; i < 2; ++i) {
      w.slots.push_back(FakeWindow(i));
      w.byHwnd[reinterpret_cast<HWND>(static_cast<uintptr_t>(100 + i))] = FakeWindow(i);
    }
    w.main = FakeWindow(0);
    w.cur = FakeWindow(1);
    // Drops the lines logged while the plug-ins were loaded and initialised, so Events starts with
    // the first panel event.
    CallLog().clear();
  }
  // Dereferences the record unchecked, so the id must be one the host has found.
  ZemPluginHandle* H(const wchar_t* id) { return Record(id)->handle; }
  std::string Calls() {
    std::string out;
    for (const std::string& c : FakeWindowCalls()) out += (out.empty() ? "" : "; ") + c;
    FakeWindowCalls().clear();
    return out;
  }
  std::string Events() {
    std::string out;
    for (const std::string& c : CallLog()) out += (out.empty() ? "" : "; ") + c;
    CallLog().clear();
    return out;
  }
  int32_t OnWorker(const std::function<int32_t()>& call) {
    int32_t r = 0;
    // The join comes before the return, so a lambda may capture the test's locals by reference.
    std::thread([&] { r = call(); }).join();
    return r;
  }
  bool nested_ = false;
  std::vector<int32_t> nestedResults_;
};

TEST_F(Panels, OpeningHandingOverAndClosing) {
  // Slot 1 in the low half, 5 in the high half. The fake windows' generations start at 0, so the
  // token matches no window.
  const uint64_t stale = 1ull | (5ull << 32);
  EXPECT_EQ(ZemHostPanelOpen(H(L"nocap"), 0), -2);
  EXPECT_EQ(ZemHostPanelOpen(H(L"noexp"), 0), -2);
  EXPECT_EQ(ZemHostPanelOpen(H(L"pan"), stale), -5);
  // Token 1 is a live window, slot 1 with generation 0, but it has no panel block: -4 rather than
  // the -5 of a stale token.
  FakeNoPanel(1) = true;
  EXPECT_EQ(ZemHostPanelOpen(H(L"pan"), 1), -4);
  EXPECT_EQ(OnWorker([&] { return ZemHostPanelOpen(H(L"pan"), 0); }), -3);
  // None of the refusals above may have touched a window, not even to switch the current one.
  EXPECT_EQ(Calls(), "");

  EXPECT_EQ(ZemHostPanelOpen(H(L"pan"), 0), 0);
  EXPECT_EQ(Calls(), "cur w0; prepare w0; show w0; measure w0; paint w0; cur w1");
  // Type 1 is the opening event. The size comes from the default fake geometry, and the first
  // surface is number 1.
  EXPECT_EQ(Events(), "pan:OnPanelEvent 1 1 300x200 size=48 token=0");
  const ZemPanelState& p = FakePanel(0);
  EXPECT_TRUE(p.panelOpen);
  EXPECT_EQ(p.panelPluginId, L"pan");
  // Opening resets the frame, and that reset already counts as one generation.
  EXPECT_EQ(p.panelFrameGeneration, 1u);
  // Open again: measured, no event.
  EXPECT_EQ(ZemHostPanelOpen(H(L"pan"), 0), 0);
  EXPECT_EQ(Calls(), "cur w0; measure w0; paint w0; cur w1");
  EXPECT_EQ(Events(), "");
  // Another plug-in takes the pane over: the first is told it closed.
  EXPECT_EQ(ZemHostPanelOpen(H(L"pan2"), 0), 0);
  // The hand-over closes without the "back" that a plain close logs further down, and it does both
  // halves within one switch of the current window.
  EXPECT_EQ(Calls(), "cur w0; close w0; prepare w0; show w0; measure w0; paint w0; cur w1");
  EXPECT_EQ(Events(), "pan:OnPanelEvent 2 1 300x200 size=48 token=0; pan2:OnPanelEvent 1 1 300x200 size=48 token=0");
  EXPECT_EQ(p.panelPluginId, L"pan2");
  // Opening again left the count at 1; the hand-over's reset makes it 2.
  EXPECT_EQ(p.panelFrameGeneration, 2u);

  // The pane now belongs to pan2, so its former owner can no longer close it.
  EXPECT_EQ(ZemHostPanelClose(H(L"pan"), 0), -4);
  EXPECT_EQ(ZemHostPanelClose(H(L"pan2"), stale), -5);
  EXPECT_EQ(ZemHostPanelClose(H(L"pan2"), 0), 0);
  EXPECT_EQ(Calls(), "cur w0; close w0 back; cur w1");
  EXPECT_EQ(Events(), "pan2:OnPanelEvent 2 1 300x200 size=48 token=0");
  // Nothing is open any more, so a second close is refused and not treated as done.
  EXPECT_EQ(ZemHostPanelClose(H(L"pan2"), 0), -4);
}

TEST_F(Panels, OpenAndCloseAreRefusedInsideTheEventsTheySend) {
  nested_ = true;
  EXPECT_EQ(ZemHostPanelOpen(H(L"pan"), 0), 0);
  EXPECT_EQ(nestedResults_, (std::vector<int32_t>{-4, -4}));
  // The close refused inside the event must not have undone the open that sent it.
  EXPECT_TRUE(FakePanel(0).panelOpen);
  nested_ = false;
  EXPECT_EQ(ZemHostPanelClose(H(L"pan"), 0), 0);
}

TEST_F(Panels, SurfaceAndFramesFromAnyThread) {
  ASSERT_EQ(ZemHostPanelOpen(H(L"pan"), 0), 0);
  // Values that no call returns, so outputs left alone can be told from outputs cleared to null, 0
  // and 1.0.
  void* surface = reinterpret_cast<void*>(77);
  int32_t w = 7, h = 7;
  float s = 7;
  // A missing window leaves the outputs alone; another owner's panel clears them.
  EXPECT_EQ(ZemHostPanelGetSurface(H(L"pan"), 1ull | (9ull << 32), &surface, &w, &h, &s), -4);
  EXPECT_EQ(surface, reinterpret_cast<void*>(77));
  EXPECT_EQ(ZemHostPanelGetSurface(H(L"pan2"), 0, &surface, &w, &h, &s), -4);
  EXPECT_EQ(surface, nullptr);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(OnWorker([&] { return ZemHostPanelGetSurface(H(L"pan"), 0, &surface, &w, &h, &s); }), 0);
  EXPECT_EQ(surface, reinterpret_cast<void*>(1));
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 200);
  EXPECT_EQ(s, 1.5f);
  EXPECT_EQ(ZemHostPanelGetSurface(H(L"pan"), 0, nullptr, nullptr, nullptr, nullptr), 0);

  // Room for 200 rows of 1200 + 4096 bytes, the largest frame accepted below. A stride one byte
  // longer would run past the end, so that row also relies on being refused before the pixels are
  // read.
  std::vector<uint8_t> pixels(4 * 300 * 200 + 4096 * 200, 0xAB);
  Calls();
  // The surface is 300 pixels wide at 4 bytes each, so a stride must lie between 1200 and 1200 +
  // 4096. Each row is presented from a worker thread, and the two that fit come first.
  const struct {
    const char* what;
    ZemPluginHandle* h;
    uintptr_t surface;
    int32_t width, height, stride;
    bool pixels;
    int32_t result;
  } frames[] = {
      {"fits", H(L"pan"), 1, 300, 200, 1200, true, 0},
      {"padded rows", H(L"pan"), 1, 300, 200, 1200 + 4096, true, 0},
      {"too much padding", H(L"pan"), 1, 300, 200, 1200 + 4097, true, -4},
      {"short rows", H(L"pan"), 1, 300, 200, 1196, true, -4},
      {"no pixels", H(L"pan"), 1, 300, 200, 1200, false, -4},
      {"another size", H(L"pan"), 1, 299, 200, 1200, true, -4},
      {"another surface", H(L"pan"), 2, 300, 200, 1200, true, -4},
      {"another plug-in", H(L"pan2"), 1, 300, 200, 1200, true, -4},
      {"too wide", H(L"pan"), 1, 16385, 1, 4 * 16385, true, -4},
  };
  for (const auto& f : frames) {
    SCOPED_TRACE(f.what);
    EXPECT_EQ(OnWorker([&] {
                return ZemHostPanelPresent(f.h, 0, reinterpret_cast<void*>(f.surface), f.width, f.height,
                                           f.pixels ? pixels.data() : nullptr, f.stride);
              }),
              f.result);
  }
  const ZemPanelState& p = FakePanel(0);
  EXPECT_EQ(p.panelFrameGeneration, 3u);  // the reset at open, then two frames
  // The padded frame was the last one accepted, and the refused ones after it must leave it in
  // place. Its rows are kept with their padding.
  EXPECT_EQ(p.panelFrameStride, 1200 + 4096);
  EXPECT_EQ(p.panelFrame.size(), static_cast<size_t>(200 * (1200 + 4096)));
  // One paint for each accepted frame, and no switch of the current window.
  EXPECT_EQ(Calls(), "paint w0; paint w0");
  // The pane grew: a frame drawn for the old surface is refused.
  FakeGeometry().width = 320;
  // The new width gives the pane a new surface, number 2, so the next frames differ in surface as
  // well as size: 320 pixels make a stride of 1280.
  ZemPanelResizeNotify(FakeWindow(0), true);
  Calls();
  EXPECT_EQ(ZemHostPanelPresent(H(L"pan"), 0, reinterpret_cast<void*>(1), 300, 200, pixels.data(), 1200), -4);
  EXPECT_EQ(ZemHostPanelPresent(H(L"pan"), 0, reinterpret_cast<void*>(2), 320, 200, pixels.data(), 1280), 0);
}

TEST_F(Panels, KeyFocusImePositionAndRectangle) {
  ASSERT_EQ(ZemHostPanelOpen(H(L"pan"), 0), 0);
  Calls();
  const uint64_t stale = 1ull | (9ull << 32);
  // Not the caller's panel, or no window: -4 (not -5) for these three.
  EXPECT_EQ(ZemHostPanelSetKeyFocus(H(L"pan2"), 0, 1), -4);
  EXPECT_EQ(ZemHostPanelSetKeyFocus(H(L"pan"), stale, 1), -4);
  EXPECT_EQ(ZemHostPanelSetImePos(H(L"pan"), 1, 1, 1), -4);
  EXPECT_EQ(ZemHostPanelGetRect(H(L"pan2"), 0, nullptr, nullptr, nullptr, nullptr, nullptr), -4);
  for (auto slot : std::vector<std::function<int32_t()>>{
           [&] { return ZemHostPanelSetKeyFocus(H(L"pan"), 0, 1); },
           [&] { return ZemHostPanelSetImePos(H(L"pan"), 0, 1, 1); },
           [&] { return ZemHostPanelGetRect(H(L"pan"), 0, nullptr, nullptr, nullptr, nullptr, nullptr); },
           [&] { return ZemHostPanelClose(H(L"pan"), 0); }})
    EXPECT_EQ(OnWorker(slot), -3);
  // Calls from the wrong thread are turned away before any window work.
  EXPECT_EQ(Calls(), "");

  EXPECT_EQ(ZemHostPanelSetKeyFocus(H(L"pan"), 0, 1), 0);
  // Taking the focus blurs the window's own control while that window is current; the paint
  // follows once window 1 is current again.
  EXPECT_EQ(Calls(), "cur w0; blur w0; cur w1; paint w0");
  // Any non-zero value means on, so 5 changes nothing and there is no second blur, only the paint.
  EXPECT_EQ(ZemHostPanelSetKeyFocus(H(L"pan"), 0, 5), 0);  // already on
  EXPECT_EQ(Calls(), "paint w0");
  EXPECT_EQ(ZemHostPanelSetKeyFocus(H(L"pan"), 0, 0), 0);
  EXPECT_FALSE(FakePanel(0).panelKeyFocus);
  Calls();
  EXPECT_EQ(ZemHostPanelSetImePos(H(L"pan"), 0, 5, -6), 0);
  EXPECT_EQ(Calls(), "ime w0 5,-6");

  void* hwnd = nullptr;
  int32_t x = 0, y = 0, w = 0, h = 0;
  EXPECT_EQ(ZemHostPanelGetRect(H(L"pan"), 0, &hwnd, &x, &y, &w, &h), 0);
  // The rectangle is read after a fresh layout, which needs the panel's window to be current.
  EXPECT_EQ(Calls(), "cur w0; layout w0; cur w1");
  // The handle SetUp mapped to window 0.
  EXPECT_EQ(hwnd, reinterpret_cast<void*>(100));
  EXPECT_EQ(x, 13);
  EXPECT_EQ(y, 21);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 1);  // 0.2 pixels high: at least 1
  EXPECT_EQ(ZemHostPanelGetRect(H(L"pan"), 0, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace

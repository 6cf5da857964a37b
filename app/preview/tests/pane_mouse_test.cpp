// The pane's mouse over the rectangles of a paint: the edge drag and its
// limits, clicks pressed and released on one part, and what the header,
// drive and action buttons do.
#include <string>
#include <vector>

#include "app/preview/input/pane_mouse.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/tests/preview_fixture.h"

namespace {

// Feeds the pane's mouse functions points inside button rectangles set by hand and compares the
// pane's state, the fakes' call counts and the recorded actions with what is expected. The fixture
// installs a table of recording callbacks before each test and takes it out afterwards, so
// requests to copy, open or capture end up in the one global record. That record grows through a
// whole test, so tests that check several steps empty it in between.
struct Recorded {
  std::vector<std::string> calls;
  std::wstring text;
} g_rec;

// The text is overwritten on each call, with an empty string when none is given, so it belongs to
// the last call only: after a copy and its notice it holds the notice's text.
void Rec(const std::string& what, const std::wstring& text = L"") {
  g_rec.calls.push_back(what);
  g_rec.text = text;
}

// The lambdas fill the table by position, so their order has to match the fields. Open and explore
// have the same signature, and swapping them would still compile.
const ZemPreviewActions kRecording{
    [](const std::wstring& t) { Rec("copy", t); },
    [](HWND, const std::wstring& t, int32_t kind) { Rec("notice " + std::to_string(kind), t); },
    [](const std::wstring& p) { Rec("open", p); },
    [](const std::wstring& p) { Rec("explore", p); },
    [](const std::wstring& verb, const std::wstring& p) { Rec(verb == L"explore" ? "verb explore" : "verb", p); },
    [](HWND) { Rec("capture"); },
    [] { Rec("release"); },
};

class PaneMouse : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    g_rec = Recorded();
    ZemSetPreviewActions(&kRecording);
    w_->layout.clientWidth = 1000;
    w_->layout.clientHeight = 640;
    // The pane is 403 wide, 3 more than previewWidth; the extra strip at its left is the edge that
    // is dragged.
    w_->layout.previewRect = ZemRectF{597, 0, 1000, 600};
    w_->previewWidth = 400;
    ZemPreviewState* p = P();
    // Set by hand because no paint runs here, and a pane not yet painted takes no press.
    p->previewPainted = true;
    p->lockButtonRect = ZemRect{904, 8, 928, 32};
    p->widenButtonRect = ZemRect{932, 8, 956, 32};
    p->closeButtonRect = ZemRect{960, 8, 984, 32};
    p->copySerialRect = ZemRect{940, 300, 984, 320};
    p->locateRect = ZemRect{614, 556, 803, 590};
    p->openRect = ZemRect{811, 556, 1000, 590};
    ZemPreviewHot = 0;
  }
  void TearDown() override {
    ZemSetPreviewActions(nullptr);
    PreviewTest::TearDown();
  }
  // Press on a point and release on another.
  bool Click(int x, int y, int upX = -1, int upY = -1) {
    // A negative release coordinate stands for the pressed one, so a release at a negative
    // position cannot be expressed.
    ZemPreviewMouseDown(x, y);
    return ZemPreviewMouseUp(upX < 0 ? x : upX, upY < 0 ? y : upY);
  }
  void Drive(uint32_t serial) {
    AddFile(7, "C:");
    ZemRowDetails d;
    d.fileId = 7;
    d.isDriveRoot = true;
    d.name = L"C:";
    d.volumeSerial = serial;
    Fakes().rowDetails[7] = d;
    P()->previewTarget = 7;
  }
};

TEST_F(PaneMouse, EdgeDragIsClampedAndSavedOnceAtButtonUp) {
  ASSERT_TRUE(ZemPreviewSplitterHit(598, 100));
  EXPECT_FALSE(ZemPreviewSplitterHit(601, 100));
  ASSERT_TRUE(ZemPreviewMouseDown(598, 100));
  EXPECT_TRUE(P()->previewDragging);
  // The width stays within 280 and 600 however far the mouse goes: 1000 and 30000 stop at 280, 0
  // and -30000 at 600, and only 494 lands between the limits.
  struct Case {
    int x, width;
  } cases[] = {{1000, 280}, {0, 600}, {494, 500}, {-30000, 600}, {30000, 280}};
  for (const Case& c : cases) {
    EXPECT_TRUE(ZemPreviewMouseDrag(c.x, 100));
    EXPECT_EQ(w_->previewWidth, c.width) << c.x;
  }
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 0) << "not while dragging";
  EXPECT_TRUE(ZemPreviewMouseUp(0, 100));
  EXPECT_FALSE(P()->previewDragging);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 1);
  EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"capture", "release"})) << "the drag releases the mouse";
  EXPECT_FALSE(ZemPreviewMouseDrag(10, 100)) << "no drag after the release";
}

TEST_F(PaneMouse, ClicksCountOnlyOnThePressedPart) {
  struct Case {
    int downX, upX;
    bool locked, open;
  } cases[] = {
      {916, 972, false, true},  // press on lock, release on close: nothing
      {916, 916, true, true},   // lock
      {916, 916, false, true},  // and unlock
      {916, 700, false, true},  // released off every part
  };
  // The rows share one pane and depend on their order: the second leaves it locked and the third
  // undoes that.
  for (const Case& c : cases) {
    Click(c.downX, 20, c.upX, 20);
    EXPECT_EQ(P()->previewLocked, c.locked) << c.downX << " " << c.upX;
    EXPECT_EQ(w_->previewVisible, c.open);
  }
  // Not painted yet: the pane takes no press.
  P()->previewPainted = false;
  EXPECT_FALSE(ZemPreviewMouseDown(916, 20));
  P()->previewPainted = true;
  // Closing saves and clamps the list.
  Click(972, 20);
  EXPECT_FALSE(w_->previewVisible);
  // The count covers the whole test, so it also shows that the lock clicks above saved nothing.
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 1);
  EXPECT_EQ(Fakes().Count("ZemListClampScroll"), 1);
  EXPECT_EQ(Fakes().Count("ZemMediaStop"), 1);
}

TEST_F(PaneMouse, WidenAlternatesBetweenTheMostAndFourHundred) {
  Fakes().widthMax = 600;
  w_->previewWidth = 600;
  Click(944, 20);
  EXPECT_EQ(w_->previewWidth, 400);
  Click(944, 20);
  EXPECT_EQ(w_->previewWidth, 600);
  // Only a width already at the maximum drops to 400; 300 goes up to 600 just as 400 does.
  w_->previewWidth = 300;
  Click(944, 20);
  EXPECT_EQ(w_->previewWidth, 600);
  EXPECT_EQ(Fakes().Count("ZemSaveConfig"), 3);
}

TEST_F(PaneMouse, CloseWithAPanelClosesOnlyThePanel) {
  P()->panel.panelOpen = true;
  ZemPreviewClick(kZemPartClose);
  EXPECT_EQ(Fakes().Count("panel-event 2"), 1);
  EXPECT_FALSE(P()->panel.panelOpen);
  EXPECT_TRUE(w_->previewVisible);
}

TEST_F(PaneMouse, DriveAndFileButtons) {
  Drive(0x1A2B3C4D);
  Click(960, 310);
  ASSERT_EQ(g_rec.calls.size(), 2u);
  EXPECT_EQ(g_rec.calls[0], "copy");
  EXPECT_EQ(g_rec.calls[1], "notice 1");
  EXPECT_EQ(g_rec.text, L"状态栏.已复制");
  g_rec = Recorded();
  ZemPreviewClick(kZemPartCopySerial);
  EXPECT_EQ(g_rec.calls.size(), 2u);

  // For x, 700 falls in the locate button and 900 in the open button. A drive is located through
  // the verb call with its root path, a file through the plain explore call.
  struct Case {
    int32_t target;
    int x;
    const char* call;
    const wchar_t* path;
  } cases[] = {
      {7, 700, "verb explore", L"C:\\"},
      {7, 900, "open", L"C:\\"},
      {8, 700, "explore", L"C:\\fixture\\a.txt"},
      {8, 900, "open", L"C:\\fixture\\a.txt"},
  };
  AddFile(8, "a.txt");
  for (const Case& c : cases) {
    g_rec = Recorded();
    P()->previewTarget = c.target;
    Click(c.x, 570);
    ASSERT_EQ(g_rec.calls.size(), 1u) << c.call;
    EXPECT_EQ(g_rec.calls[0], c.call);
    EXPECT_EQ(g_rec.text, c.path);
  }
  // Copying the serial of a file does nothing.
  g_rec = Recorded();
  // The loop's last row left file 8 as the target, which makes this a copy on a file.
  ZemPreviewClick(kZemPartCopySerial);
  EXPECT_TRUE(g_rec.calls.empty());
}

TEST_F(PaneMouse, HoverFollowsThePaintedParts) {
  const struct {
    int x, y;
    int32_t hot;
  } cases[] = {{916, 20, kZemPartLock}, {944, 20, kZemPartWiden}, {700, 570, kZemPartLocate}, {700, 200, 0},
               {100, 20, 0}};
  for (const auto& c : cases) {
    ZemPreviewMouseHover(c.x, c.y);
    EXPECT_EQ(ZemPreviewHot, c.hot) << c.x << "," << c.y;
  }
  // The table ended with nothing hot, so the lock is made hot again first; otherwise the 0 below
  // would prove no reset.
  ZemPreviewMouseHover(916, 20);
  P()->panel.panelOpen = true;
  ZemPreviewMouseHover(916, 20);
  EXPECT_EQ(ZemPreviewHot, 0) << "a panel takes the pane";
}

}  // namespace

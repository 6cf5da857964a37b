// Notices: easing, layout, stacking, timing, pointer handling, painting and toasts.
#include "app/base/localisation.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/tests/test_support.h"
#include "app/ui/controls/toast.h"
#include "app/ui/skin/palette.h"

namespace {

// Tests notices and toasts without real time, real windows' sizes or a real notification service.
// The fixture installs hooks that read a clock the tests move by hand, record repaint requests,
// report a fixed client size and take visibility from a flag. A shown notice joins the window's
// list, or goes to the toast sink when the window is hidden; ticks then age it, and layout,
// pointer handling and painting read the same list. A recording sink and a scripted runtime stand
// in at two levels of the toast path. Setup resets the clock, log and flag, since they outlive a
// single test.
struct Clock {
  static double& Now() {
    static double t = 100;
    return t;
  }
  static double Get() { return Now(); }
};
// Logs repaint requests in order. A null rectangle becomes an empty vector, so it stays distinct
// from a request with four coordinates.
struct Invalidations {
  static std::vector<std::vector<int32_t>>& Log() {
    static std::vector<std::vector<int32_t>> log;
    return log;
  }
  static void Record(HWND, const int32_t* r) {
    Log().push_back(r ? std::vector<int32_t>(r, r + 4) : std::vector<int32_t>{});
  }
};
bool g_hidden = false;

// Returns true from each Show, which tells the caller that the toast was delivered and that no
// card is needed in the window.
class RecordingSink : public ZemToastSink {
 public:
  struct Toast { std::wstring aumid, title, body; bool reminder; };
  bool Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body,
            bool reminder) override {
    toasts.push_back({aumid, title, body, reminder});
    return true;
  }
  std::vector<Toast> toasts;
};

class Notices : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 12.5f, L"zh-cn", &noticeFormat);
    ZemActiveOps->SetFormatWrapping(noticeFormat, kZemWrapCharacter);
    // The fixed spacing of 19.4 makes card heights predictable: one line gives 19.4 + 25 and four
    // lines give 77.6 + 25.
    ZemActiveOps->SetFormatLineSpacing(noticeFormat, kZemLineSpacingUniform, 19.4f, 14.6f);
    ZemFmtNotice = noticeFormat;
    ZemNoticeHooks hooks;
    hooks.now = &Clock::Get;
    hooks.invalidate = &Invalidations::Record;
    // The tests pass the same 1000 by 640 to layout and pointer calls, so both ways of learning
    // the size agree.
    hooks.clientSize = [](HWND, float* w, float* h) {
      *w = 1000;
      *h = 640;
      return true;
    };
    hooks.hidden = [](HWND) { return g_hidden; };
    ZemSetNoticeHooksForTests(hooks);
    ZemDefaultPalette(&ZemCurrentPalette);
    Clock::Now() = 100;
    Invalidations::Log().clear();
    g_hidden = false;
  }
  void TearDown() override {
    // The notices go first, while the hooks and the text format they were shown with are still in
    // place.
    ZemNoticesDropWindow(window);
    ZemSetNoticeHooksForTests({});
    ZemSetToastSinkForTests(nullptr);
    // The global is cleared before the format is released, so that it never points at a freed one.
    ZemFmtNotice = nullptr;
    ZemReleaseTextFormat(noticeFormat);
    ControlsTest::TearDown();
  }
  // Notices are in the order shown, oldest first. Closing or pushing one out shifts the later
  // indices down.
  std::vector<ZemNotice>& List() { return ZemNoticesOf(window)->notices; }
  ZemTextFormat* noticeFormat = nullptr;
};

TEST_F(Notices, Easing) {
  // The first argument is the x of the curve, not its parameter. Parameter 0.5 would give a y of
  // 0.5375; the parameter whose x is 0.5 has to be found first, and its y is 0.8024.
  EXPECT_NEAR(ZemCubicBezierEase(0.5, 0.25, 0.1, 0.25, 1.0), 0.8024, 0.0001);
  EXPECT_EQ(ZemCubicBezierEase(-1, 0.25, 0.1, 0.25, 1.0), 0);
  EXPECT_EQ(ZemCubicBezierEase(1.5, 0.25, 0.1, 0.25, 1.0), 1);
}

TEST_F(Notices, DurationsAndClosing) {
  ZemShowNotice(window, L"error", 3, 1);
  ZemShowNotice(window, L"info", 0, 1);
  // The last argument sets the duration in seconds, overriding the one that goes with the kind.
  ZemShowNotice(window, L"long", 2, 1, nullptr, 12);
  ASSERT_EQ(List().size(), 3u);
  EXPECT_FLOAT_EQ(List()[0].duration, 6);
  EXPECT_FLOAT_EQ(List()[1].duration, 4);
  EXPECT_FLOAT_EQ(List()[2].duration, 12);
  Clock::Now() = 104;
  EXPECT_TRUE(ZemNoticeTick(window, 1));
  EXPECT_TRUE(List()[1].closing);
  EXPECT_FALSE(List()[0].closing);
  // Closing began at the tick at 104. The notice is still listed 0.18 s later and gone after 0.191
  // s.
  Clock::Now() = 104.18;
  ZemNoticeTick(window, 1);
  EXPECT_EQ(List().size(), 3u);  // still animating out
  Clock::Now() = 104.191;
  ZemNoticeTick(window, 1);
  EXPECT_EQ(List().size(), 2u);
  Clock::Now() = 112.5;
  // The error has been due since 106 and the long notice since 112, but no tick ran in between.
  // The tick is evaluated first, so the list is read after it: if notices remain and ticking goes
  // on, the first must be closing.
  EXPECT_FALSE(ZemNoticeTick(window, 1) && List().size() > 0 && !List()[0].closing);
  Clock::Now() = 113;
  EXPECT_FALSE(ZemNoticeTick(window, 1));
  EXPECT_TRUE(List().empty());
}

TEST_F(Notices, BadInput) {
  // A null window, an empty text and a null text are each ignored, without even a repaint request.
  ZemShowNotice(nullptr, L"x", 0, 1);
  ZemShowNotice(window, L"", 0, 1);
  ZemShowNotice(window, nullptr, 0, 1);
  EXPECT_TRUE(List().empty());
  EXPECT_TRUE(Invalidations::Log().empty());
  ZemShowNotice(window, std::wstring(10000, L'字').c_str(), 7, 1);
  ASSERT_EQ(List().size(), 1u);
  const auto layout = ZemLayoutNotices(*ZemNoticesOf(window), 1000, 640, 1);
  EXPECT_FLOAT_EQ(layout[0].card.right - layout[0].card.left, 360);
  // A megabyte of text is cut to what a card can show, never inside a pair.
  EXPECT_EQ(List()[0].text, std::wstring(kZemNoticeMaxChars, L'字') + L"\u2026");
  // The emoji's high unit is the last one within the limit and its low unit the first beyond it. A
  // plain cut would keep half a pair, so the clip drops one unit more.
  const std::wstring pairs = std::wstring(kZemNoticeMaxChars - 1, L'a') + L"\U0001F600" + std::wstring(1 << 20, L'b');
  EXPECT_EQ(ZemNoticeClip(pairs.c_str()), std::wstring(kZemNoticeMaxChars - 1, L'a') + L"\u2026");
  EXPECT_EQ(ZemNoticeClip(L"short"), L"short");
}

TEST_F(Notices, LayoutOfTwoCards) {
  ZemShowNotice(window, L"older", 0, 1);
  ZemShowNotice(window, std::wstring(16, L'a').c_str(), 0, 1);  // 16 x 6.25 = 100 px
  const auto l = ZemLayoutNotices(*ZemNoticesOf(window), 1000, 640, 1);
  ASSERT_EQ(l.size(), 2u);
  // The newest card is lowest, 46 px above the bottom edge of 640; older ones stack upwards.
  EXPECT_FLOAT_EQ(l[1].card.bottom, 594);
  // A 360 px card has 248 px for text, leaving 112 for the rest. Here 100 + 112 is 212, so the
  // minimum width of 220 applies.
  EXPECT_FLOAT_EQ(l[1].card.right - l[1].card.left, 220);
  EXPECT_NEAR(l[1].card.bottom - l[1].card.top, 19.4f + 25, 0.001);
  // The lower card's top is 594 - 44.4 = 549.6, so the older card ends at 539.6.
  EXPECT_FLOAT_EQ(l[0].card.bottom, l[1].card.top - 10);
  EXPECT_FLOAT_EQ(l[0].card.left, 984 - 220);
  EXPECT_FLOAT_EQ(l[1].close.left, l[1].card.right - 30);
  // The copy button ends 40 px from the card's right edge and the close button starts 30 px from
  // it, leaving 10 px between them.
  EXPECT_FLOAT_EQ(l[1].copy.right, l[1].card.right - 40);
  // A long text: 360 wide, lines of 19.4.
  ZemShowNotice(window, std::wstring(120, L'b').c_str(), 0, 1);  // 750 px in 248 px lines: 4 lines
  const auto m = ZemLayoutNotices(*ZemNoticesOf(window), 1000, 640, 1);
  EXPECT_FLOAT_EQ(m[2].card.right - m[2].card.left, 360);
  EXPECT_NEAR(m[2].card.bottom - m[2].card.top, 4 * 19.4f + 25, 0.01);
  // Scale 2 doubles the geometry.
  const auto d = ZemLayoutNotices(*ZemNoticesOf(window), 1000, 640, 2);
  // The bottom margin grows from 46 to 92, while the client size passed in is not scaled.
  EXPECT_FLOAT_EQ(d[2].card.bottom, 640 - 92);
}

TEST_F(Notices, AFifthNoticeRemovesTheOldestAtOnce) {
  for (int i = 0; i < 4; ++i) ZemShowNotice(window, (L"n" + std::to_wstring(i)).c_str(), 0, 1);
  ZemWindowNotices* st = ZemNoticesOf(window);
  st->hoverIndex = 0;
  ZemShowNotice(window, L"n4", 0, 1);
  ASSERT_EQ(List().size(), 4u);
  EXPECT_EQ(List()[0].text, L"n1");
  // The hovered notice was the one removed, so the hover is cleared; otherwise index 0 would now
  // mean its neighbour.
  EXPECT_EQ(st->hoverIndex, -1);
  st->hoverIndex = 2;
  ZemShowNotice(window, L"n5", 0, 1);
  // Removing the oldest moves the others down by one, and the hover index follows the same notice
  // from 2 to 1.
  EXPECT_EQ(st->hoverIndex, 1);
}

TEST_F(Notices, PointerHandling) {
  ZemShowNotice(window, L"copy me", 1, 1);
  Clock::Now() = 101;
  const auto l = ZemLayoutNotices(*ZemNoticesOf(window), 1000, 640, 1);
  const ZemRect card = l[0].card;
  auto centre = [](const ZemRect& r) { return ZemPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
  int32_t dirty[4];
  ASSERT_TRUE(ZemNoticeDirtyRect(*ZemNoticesOf(window), 1000, 640, 1, dirty));
  // The rectangle reaches past the card, by 4 px on the left and 30 on the right. The card spans
  // 764 to 984, giving 760 and 1015; the extra 1 on the right covers a fraction lost by the cast.
  EXPECT_EQ(dirty[0], static_cast<int32_t>(card.left - 4));
  EXPECT_EQ(dirty[2], static_cast<int32_t>(card.right + 30) + 1);
  // Hover: only the dirty rectangle is repainted, once per change.
  Invalidations::Log().clear();
  EXPECT_TRUE(ZemNoticeHover(window, 1, 1000, 640, {card.left + 5, card.top + 5}));
  EXPECT_TRUE(ZemNoticeHover(window, 1, 1000, 640, {card.left + 6, card.top + 5}));
  // The second move stays in the same part of the card, so it adds no request. Moving off the card
  // then adds the second.
  ASSERT_EQ(Invalidations::Log().size(), 1u);
  EXPECT_EQ(Invalidations::Log()[0], std::vector<int32_t>(dirty, dirty + 4));
  EXPECT_FALSE(ZemNoticeHover(window, 1, 1000, 640, {10, 10}));
  EXPECT_EQ(Invalidations::Log().size(), 2u);
  ZemNoticeHover(window, 1, 1000, 640, centre(l[0].copy));
  EXPECT_EQ(ZemNoticesOf(window)->hoverPart, 1);
  Invalidations::Log().clear();
  ZemNoticeMouseLeave(window);
  EXPECT_EQ(ZemNoticesOf(window)->hoverIndex, -1);
  // Leaving the window resets the hover state without asking for a repaint itself.
  EXPECT_TRUE(Invalidations::Log().empty());
  EXPECT_TRUE(ZemNoticeHitTest(window, 1, 1000, 640, {card.left, card.top}));  // edges included
  EXPECT_FALSE(ZemNoticeHitTest(window, 1, 1000, 640, {card.left - 1, card.top}));
  // Body: nothing. Copy: once.
  ZemNoticeClick(window, 1, 1000, 640, {card.left + 5, card.top + 5});
  EXPECT_FALSE(List()[0].closing);
  EXPECT_FALSE(List()[0].copied);
  ZemNoticeClick(window, 1, 1000, 640, centre(l[0].copy));
  EXPECT_TRUE(List()[0].copied);
  std::wstring got;
  ASSERT_TRUE(ZemClipboardGetText(&got));
  EXPECT_EQ(got, L"copy me");
  const unsigned long seq = ZemClipboardOwnSequence();
  Clock::Now() = 102;
  ZemNoticeClick(window, 1, 1000, 640, centre(l[0].copy));
  // An unchanged sequence number shows that the second click did not write to the clipboard again;
  // the copy time stays at 101 as well.
  EXPECT_EQ(ZemClipboardOwnSequence(), seq);
  EXPECT_DOUBLE_EQ(List()[0].copiedAt, 101);
  // Close: fades at once.
  ZemNoticeClick(window, 1, 1000, 640, centre(l[0].close));
  EXPECT_TRUE(List()[0].closing);
  EXPECT_DOUBLE_EQ(List()[0].closeStart, 102);
}

TEST_F(Notices, HiddenWindowsGetToasts) {
  RecordingSink sink;
  ZemSetToastSinkForTests(&sink);
  g_hidden = true;
  ZemShowNotice(window, L"plain", 0, 1);
  ZemShowNotice(window, L"bad", 3, 1);
  EXPECT_TRUE(List().empty());
  ASSERT_EQ(sink.toasts.size(), 2u);
  EXPECT_FALSE(sink.toasts[0].reminder);
  EXPECT_TRUE(sink.toasts[1].reminder);
  EXPECT_EQ(sink.toasts[0].title, ZemTr(L"应用.名称"));
  EXPECT_EQ(sink.toasts[1].title, ZemTr(L"应用.名称"));
  EXPECT_EQ(sink.toasts[0].aumid, L"Tolvar");
  // 250 characters with tabs and line breaks: 200, each break one space.
  std::wstring text = L"a\tb\r\nc";
  while (text.size() < 250) text += L'x';
  ZemShowNotice(window, text.c_str(), 1, 1);
  const std::wstring body = sink.toasts.back().body;
  // The tab becomes one space and CR LF together another, so 250 units shrink to 249 before the
  // cut to 200.
  EXPECT_EQ(body.size(), 200u);
  EXPECT_EQ(body.substr(0, 6), L"a b cx");
  EXPECT_EQ(ZemToastCleanText(L" \x01\x7f\t\n"), L"");  // control characters dropped, trailing blanks removed
  EXPECT_EQ(ZemToastCleanText(L"\t\tx \t"), L"x");
  // Nothing is left after the control characters are dropped, and an empty toast is refused.
  EXPECT_FALSE(ZemShowToast(L"\x01\x02", false));
  EXPECT_FALSE(ZemShowToast(L"", false));
}

// The runtime's steps, failing at a chosen one; it counts the objects it
// hands out and gets back.
class ScriptedRuntime : public ZemToastRuntime {
 public:
  int failAt = 0;  // 1 document, 2 load, 3 toast, 4 notifier, 5 show; 0 none
  // Rises with each object handed out and falls with each release, so 0 at the end means that
  // nothing leaked.
  int live = 0;
  std::vector<std::string> steps;
  std::wstring xml, aumid;
  void* NewXmlDocument() override { return Hand("document", 1); }
  bool LoadXml(void*, const std::wstring& text) override {
    xml = text;
    return Step("load", 2);
  }
  void* NewToast(void*) override { return Hand("toast", 3); }
  void* NotifierFor(const std::wstring& id) override {
    aumid = id;
    return Hand("notifier", 4);
  }
  bool Show(void*, void*) override { return Step("show", 5); }
  void Release(void* object) override {
    if (object) --live;
  }

 private:
  // Its address serves as every object handed out; callers need only a pointer that is not null.
  int token_ = 0;
  // Logs the step before deciding its outcome, so a failing step is counted too.
  bool Step(const char* name, int index) {
    steps.push_back(name);
    return failAt != index;
  }
  // A failed step returns null and leaves the live count alone, which is why Release ignores null.
  void* Hand(const char* name, int index) {
    if (!Step(name, index)) return nullptr;
    ++live;
    return &token_;
  }
};

TEST_F(Notices, TheRuntimeSinkRunsEveryStepAndReleasesWhatItMade) {
  struct Case {
    int failAt;
    bool shown;
    size_t steps;
  } cases[] = {{0, true, 5}, {1, false, 1}, {2, false, 2}, {3, false, 3}, {4, false, 4}, {5, false, 5}};
  for (const Case& c : cases) {
    ScriptedRuntime rt;
    rt.failAt = c.failAt;
    EXPECT_EQ(ZemRuntimeToastSink(&rt).Show(L"Tolvar", L"T & <b>", L"it's \"x\"", true), c.shown) << c.failAt;
    EXPECT_EQ(rt.steps.size(), c.steps) << c.failAt;
    EXPECT_EQ(rt.live, 0) << c.failAt;
    if (c.failAt == 0) {
      EXPECT_EQ(rt.aumid, L"Tolvar");
      EXPECT_EQ(rt.xml,
                L"<toast scenario=\"reminder\"><visual><binding template=\"ToastGeneric\"><text>T &amp; &lt;b&gt;</text>"
                L"<text>it&apos;s &quot;x&quot;</text></binding></visual></toast>");
    }
  }
  // Without a runtime or an AUMID nothing is tried.
  EXPECT_FALSE(ZemRuntimeToastSink(nullptr).Show(L"Tolvar", L"t", L"b", false));
  ScriptedRuntime rt;
  EXPECT_FALSE(ZemRuntimeToastSink(&rt).Show(L"", L"t", L"b", false));
  EXPECT_TRUE(rt.steps.empty());
  // The scenario attribute appears only for reminders.
  EXPECT_EQ(ZemToastXml(L"a", L"b", false),
            L"<toast><visual><binding template=\"ToastGeneric\"><text>a</text><text>b</text></binding></visual></toast>");
}

TEST_F(Notices, WithoutToastsTheNoticeWaitsInTheHiddenWindow) {
  EXPECT_EQ(ZemSystemToastRuntime(), nullptr);  // Wine: no runtime toast classes
  g_hidden = true;
  EXPECT_FALSE(ZemShowToast(L"hello", false));  // Wine: no runtime toast classes
  ZemShowNotice(window, L"hello", 0, 1);
  // The toast could not be shown, so the notice is kept in the list although the window is hidden.
  ASSERT_EQ(List().size(), 1u);
  Clock::Now() = 104.2;
  ZemNoticeTick(window, 1);
  Clock::Now() = 104.4;
  // Hidden notices still expire: the tick at 104.2 starts the closing, and 0.2 s later the notice
  // is gone and no more ticks are wanted.
  EXPECT_FALSE(ZemNoticeTick(window, 1));
}

TEST_F(Notices, PaintsFourKindsWithCachedBrushes) {
  ZemRenderTarget* target = nullptr;
  ZemActiveOps->CreateTarget(nullptr, 1000, 640, &target);
  for (int k = 0; k < 4; ++k) ZemShowNotice(window, L"notice", k, 1);
  ZemRecordingReset();
  Clock::Now() = 100.1;  // opening: layers
  ZemPaintNotices(window, target, 1000, 640, 1);
  EXPECT_EQ(ZemRecordingCallsStartingWith("PushLayer(").size(), 4u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("PopLayer(").size(), 4u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawText(").size(), 4u);
  // Each card fills three clipped shapes, so four cards make twelve.
  EXPECT_EQ(ZemRecordingCallsStartingWith("FillGeometryClipped(").size(), 12u);
  const size_t brushes = ZemRecordingCallsStartingWith("CreateSolidBrush(").size();
  EXPECT_GE(brushes, 7u);
  ZemRecordingReset();
  Clock::Now() = 101;  // at rest: no layers, no new brushes
  ZemPaintNotices(window, target, 1000, 640, 1);
  EXPECT_TRUE(ZemRecordingCallsStartingWith("PushLayer(").empty());
  EXPECT_TRUE(ZemRecordingCallsStartingWith("CreateSolidBrush(").empty());
  // Kind 7 is drawn as info: no colour beyond the four kinds is made.
  ZemShowNotice(window, L"seven", 7, 1);
  ZemRecordingReset();
  ZemPaintNotices(window, target, 1000, 640, 1);
  EXPECT_TRUE(ZemRecordingCallsStartingWith("CreateSolidBrush(").empty());
  // A new palette generation renews the cache; window destruction frees it.
  ++ZemPaletteGeneration;
  ZemRecordingReset();
  ZemPaintNotices(window, target, 1000, 640, 1);
  EXPECT_FALSE(ZemRecordingCallsStartingWith("FreeBrush(").empty());
  ZemRecordingReset();
  // Detaching the window also frees the notices' brushes, here while their target still exists.
  ZemEditBoxDetachWindow(window);
  EXPECT_FALSE(ZemRecordingCallsStartingWith("FreeBrush(").empty());
  ZemReleaseTarget(target);
}

}  // namespace

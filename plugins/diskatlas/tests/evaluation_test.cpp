// The path evaluation in the window against a scripted service (started by
// evaluation-service, which names its host and port in the environment and
// checks the requests it recorded); without it the PathEvaluation cases are
// skipped. The service's host reaches the map as its setting.
#include <chrono>
#include <cstdlib>
#include <functional>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/tests/map_window.h"

namespace diskatlas {
namespace {

uint64_t g_now = 1000000;
std::string g_config;

int32_t ConfigGet(ZemPluginHandle*, char* buf, int32_t len) {
  const int32_t n = static_cast<int32_t>(g_config.size());
  if (!buf || len <= 0) return n;
  const int32_t m = std::min(n, len);
  memcpy(buf, g_config.data(), static_cast<size_t>(m));
  return m;
}

int64_t MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
}

class PathEvaluation : public MapWindow {
 protected:
  void SetUp() override {
    const char* service = getenv("ZEM_TEST_DISKATLAS_SERVICE");
    if (!service) GTEST_SKIP() << "run by evaluation-service";
    MapWindow::SetUp();
    g_config = std::string("{\"评估服务主机\":\"") + service + "\",\"评估服务备用主机\":\"" + service + "\"}";
    State().configGet = ConfigGet;
    ReadServiceHosts();
    State().sideBarCollapsed = false;
    State().privacyConsented = true;
    State().consentedHosts = ConsentHostsRecord();
    SetTickSource([] { return g_now; });
  }
  void TearDown() override {
    if (!getenv("ZEM_TEST_DISKATLAS_SERVICE")) return;
    ShutdownEvaluation();
    SetTickSource(nullptr);
    SetEvaluationDeadline(0);
    MapWindow::TearDown();
  }
  // Until the reply is in (at most 30 s).
  static void AwaitReply() {
    for (int i = 0; i < 600 && (Evaluation().state == kEvaluating || Evaluation().busy); ++i) {
      Sleep(50);
      Pump();
    }
    Pump();
  }
  static void Evaluate(const wchar_t* path, bool folder) {
    StartPathEvaluation(path, folder);
    AwaitReply();
  }
};

// No host set (the settings' default): the side bar says so and offers no
// consent; a click sends nothing, agreed or not.
TEST_F(MapWindow, WithoutAServiceHostTheSideBarSaysSoAndNothingIsSent) {
  State().sideBarCollapsed = false;
  for (bool agreed : {false, true}) {
    State().privacyConsented = agreed;
    Open(L"M:\\nested");
    if (!agreed) ExpectPicture("evaluation_unconfigured");
    ComputeViewGeometry();
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    PaintScene scene;
    FillPaintScene(&scene);
    PaintedImage(&scene, rc.right, rc.bottom);
    EXPECT_EQ(View().geometry.agree.w, 0) << "no consent button";
    const int32_t before = Evaluation().state;
    POINT p = Centre(Tile(L"M:\\nested\\top.bin"));
    Click(p.x, p.y);
    EXPECT_EQ(Evaluation().state, before) << agreed;
    EXPECT_FALSE(Evaluation().busy) << agreed;
    DestroySpaceMapWindow();
    Pump();
  }
}

// The progress card shown without a request (nothing is clicked, so nothing
// is sent): a host set, the state pinned to evaluating, one whole paint.
void ShowProgressCard() {
  State().sideBarCollapsed = false;
  State().serviceHosts[0] = L"127.0.0.1:9";
  Evaluation().evaluatedPath = L"M:\\nested\\a";
  Evaluation().state = kEvaluating;
  Repaint();
  UpdateWindow(Win().hwnd);
}

// Pixels of `within` where the kept picture differs from every layer drawn
// anew.
int DifferingPixels(const RECT& within) {
  RECT client;
  GetClientRect(Win().hwnd, &client);
  const Surface& kept = PaintedSurface();
  if (kept.Width() != client.right || kept.Height() != client.bottom) return -1;
  ComputeViewGeometry();
  PaintScene scene;
  FillPaintScene(&scene);
  Gdiplus::Bitmap fresh(client.right, client.bottom, PixelFormat32bppPARGB);
  {
    Gdiplus::Graphics g(&fresh);
    PaintLayers(&g, client.right, client.bottom, &scene);
  }
  Gdiplus::BitmapData data;
  Gdiplus::Rect all(0, 0, client.right, client.bottom);
  if (fresh.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppPARGB, &data) != Gdiplus::Ok) return -1;
  int wrong = 0;
  for (int y = std::max(0L, within.top); y < std::min(client.bottom, within.bottom); ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
    for (int x = std::max(0L, within.left); x < std::min(client.right, within.right); ++x)
      if (row[x] != kept.Pixels()[static_cast<size_t>(y) * client.right + x]) ++wrong;
  }
  fresh.UnlockBits(&data);
  return wrong;
}

// A paint that misses the side bar (a moved pointer, the caret's blink) does
// not stop the arc: the next tick still asks for its rectangle.
TEST_F(MapWindow, TheProgressArcTurnsOnAfterPaintsThatMissTheSideBar) {
  Open(L"M:\\nested");
  ShowProgressCard();
  const Rect4 body = View().geometry.sideBody;
  const POINT side{static_cast<LONG>(body.x + body.w / 2), static_cast<LONG>(body.y + body.h - 20)};
  const MapTile* leftmost = &View().tiles.front();
  for (const MapTile& t : View().tiles)
    if (t.rect.x < leftmost->rect.x || (t.rect.x == leftmost->rect.x && t.rect.y < leftmost->rect.y)) leftmost = &t;
  const MapTile* another = Tile(L"M:\\nested\\top.bin");
  ASSERT_TRUE(leftmost && another && leftmost != another);
  const POINT pf = Centre(leftmost), po = Centre(another);
  const Rect4 box = View().geometry.pathBox;
  const struct {
    const char* name;
    std::function<void()> first, then;
  } cases[] = {
      {"a far tile, then the side bar", [&] { Send(WM_MOUSEMOVE, pf.x, pf.y); }, [&] { Send(WM_MOUSEMOVE, side.x, side.y); }},
      {"a tile, then another tile", [&] { Send(WM_MOUSEMOVE, pf.x, pf.y); }, [&] { Send(WM_MOUSEMOVE, po.x, po.y); }},
      {"the caret's blink while the path is edited",
       [&] { Click(static_cast<int>(box.x + box.w - 4), static_cast<int>(box.y + box.h / 2)); }, [&] { Timer(6); }},
  };
  for (const auto& c : cases) {
    Send(WM_MOUSEMOVE, side.x, side.y);
    ShowProgressCard();
    const Rect4 arc = View().geometry.spinner;
    ASSERT_GT(arc.w, 0) << c.name;
    c.first();
    UpdateWindow(Hwnd());
    c.then();
    UpdateWindow(Hwnd());
    Timer(3);
    RECT dirty{};
    const bool asked = GetUpdateRect(Hwnd(), &dirty, FALSE);
    EXPECT_TRUE(asked) << c.name << ": the tick repaints nothing";
    if (asked) {
      EXPECT_GE(dirty.left, arc.x - 3) << c.name;
      EXPECT_GE(dirty.top, arc.y - 3) << c.name;
      EXPECT_LE(dirty.right, arc.x + arc.w + 3) << c.name;
      EXPECT_LE(dirty.bottom, arc.y + arc.h + 3) << c.name;
    }
    UpdateWindow(Hwnd());
    SendMessageW(Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  }
  Evaluation().state = kIdle;
}

// A tick draws the arc's rectangle, not the window, and the kept picture
// then shows the new frame as a whole new picture would.
TEST_F(MapWindow, ASpinnerTickRepaintsTheArcsRectangleOnly) {
  Open(L"M:\\nested");
  ShowProgressCard();
  const Rect4 arc = View().geometry.spinner;
  ASSERT_GT(arc.w, 0);
  for (int tick = 1; tick <= 3; ++tick) {
    const uint64_t paints = LastPaint().paints;
    Timer(3);
    UpdateWindow(Hwnd());
    EXPECT_EQ(LastPaint().paints, paints + 1) << tick;
    ASSERT_EQ(LastPaint().areas.size(), 1u) << tick;
    const RECT a = LastPaint().areas[0];
    EXPECT_GE(a.left, arc.x - 3) << tick;
    EXPECT_GE(a.top, arc.y - 3) << tick;
    EXPECT_LE(a.right, arc.x + arc.w + 3) << tick << ": " << a.right - a.left << " px wide";
    EXPECT_LE(a.bottom, arc.y + arc.h + 3) << tick << ": " << a.bottom - a.top << " px high";
    EXPECT_EQ(DifferingPixels(a), 0) << tick << ": the new frame";
  }
  Evaluation().state = kIdle;
}

TEST_F(PathEvaluation, NothingIsSentBeforeConsentAndAgreeingOrDecliningActs) {
  State().privacyConsented = false;
  Open(L"M:\\nested");
  ASSERT_EQ(Evaluation().state, kConsent);
  POINT p = Centre(Tile(L"M:\\nested\\top.bin"));
  Click(p.x, p.y);
  EXPECT_EQ(Evaluation().state, kConsent);
  EXPECT_FALSE(Evaluation().busy) << "nothing sent";
  {
    // The card names the hosts: pictured with fixed ones (the service's port varies).
    const std::wstring hosts[2] = {State().serviceHosts[0], State().serviceHosts[1]};
    State().serviceHosts[0] = State().serviceHosts[1] = L"127.0.0.1:50000";
    ExpectPicture("consent_card");
    State().serviceHosts[0] = hosts[0];
    State().serviceHosts[1] = hosts[1];
    Repaint();
    UpdateWindow(Hwnd());
  }
  const Rect4 agree = View().geometry.agree;
  ASSERT_GT(agree.w, 0);
  Click(static_cast<int>(agree.x + agree.w / 2), static_cast<int>(agree.y + agree.h / 2));
  EXPECT_EQ(Host().data["已同意隐私条款"], "1");
  EXPECT_EQ(Evaluation().state, kIdle);
  ExpectPicture("evaluation_hint");
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  EXPECT_EQ(Evaluation().state, kIdle) << "the next window starts agreed";
  DestroySpaceMapWindow();
  Pump();
  // Declining collapses the side bar and keeps the card.
  State().privacyConsented = false;
  Open(L"M:\\nested");
  const Rect4 decline = View().geometry.decline;
  Click(static_cast<int>(decline.x + decline.w / 2), static_cast<int>(decline.y + decline.h / 2));
  EXPECT_TRUE(State().sideBarCollapsed);
  EXPECT_EQ(Evaluation().state, kConsent);
}

TEST_F(PathEvaluation, AClickedFolderIsEvaluatedAndTheResultCached) {
  Open(L"M:\\nested");
  POINT p{static_cast<LONG>(Tile(L"M:\\nested\\a")->rect.x + 300), static_cast<LONG>(Tile(L"M:\\nested\\a")->rect.y + 8)};
  Click(p.x, p.y);
  ASSERT_EQ(Evaluation().state, kEvaluating);
  EXPECT_EQ(Evaluation().evaluatedPath, L"M:\\nested\\a");
  ExpectPicture("evaluation_progress");
  // Each frame repaints the turning arc only.
  ValidateRect(Hwnd(), nullptr);
  Timer(3);
  RECT dirty{};
  ASSERT_TRUE(GetUpdateRect(Hwnd(), &dirty, FALSE));
  EXPECT_LE(dirty.right - dirty.left, 24);
  EXPECT_LE(dirty.bottom - dirty.top, 24);
  AwaitReply();
  ASSERT_EQ(Evaluation().state, kResult);
  EXPECT_EQ(Evaluation().result.name, L"Windows");
  EXPECT_EQ(Evaluation().result.reliability, L"85%");
  Win().hoveredControl = 0;
  ExpectPicture("evaluation_result");
  // The web address is control 14.
  const Rect4 link = View().geometry.link;
  ASSERT_GT(link.w, 0);
  std::vector<std::wstring> opened;
  static std::vector<std::wstring>* sink = nullptr;
  sink = &opened;
  SetOpenUrl([](const std::wstring& url) { sink->push_back(url); });
  Click(static_cast<int>(link.x + 3), static_cast<int>(link.y + link.h / 2));
  EXPECT_EQ(opened, std::vector<std::wstring>{L"https://example.invalid/"});
  SetOpenUrl(nullptr);
  // Served from the cache in a later window: no request (the driver counts).
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  StartPathEvaluation(L"M:\\nested\\a", true);
  EXPECT_EQ(Evaluation().state, kResult);
  EXPECT_FALSE(Evaluation().busy);
}

TEST_F(PathEvaluation, TheFallbackHostFailuresAndOversizedReplies) {
  Open(L"M:\\nested");
  const size_t cached = CachedReplies();
  Evaluate(L"M:\\refuse-once", true);
  EXPECT_EQ(Evaluation().state, kResult) << "the fallback answered";
  Evaluate(L"M:\\refuse-all", false);
  EXPECT_EQ(Evaluation().state, kFailed);
  ExpectPicture("evaluation_failed");
  Evaluate(L"M:\\big", false);
  EXPECT_EQ(Evaluation().state, kFailed) << "2 MiB is no reply";
  EXPECT_EQ(CachedReplies(), cached + 1) << "failures are not cached";
}

// A 2xx reply that was not read whole, or that points elsewhere, is no
// reply: the failure line, nothing cached, the next click asks again.
TEST_F(PathEvaluation, CutResetAndRedirectedRepliesFailAndAreNotCached) {
  Open(L"M:\\nested");
  for (const wchar_t* path : {L"M:\\truncated", L"M:\\reset", L"M:\\redirect"}) {
    for (int click = 0; click < (wcscmp(path, L"M:\\redirect") ? 2 : 1); ++click) {
      Evaluate(path, false);
      EXPECT_EQ(Evaluation().state, kFailed) << WideToUtf8(path);
      EXPECT_FALSE(HasCachedReply(path)) << WideToUtf8(path);
    }
  }
}

// A consent holds for the hosts it was given for: once the host setting
// changes, the card asks again and names the new host, and nothing goes
// there until the user agrees; going back to the first host asks again.
TEST_F(PathEvaluation, AChangedHostAsksForConsentAgainAndNothingIsSentBefore) {
  const char* other = getenv("ZEM_TEST_DISKATLAS_OTHER_SERVICE");
  ASSERT_NE(other, nullptr);
  const std::string first = g_config;
  Open(L"M:\\nested");
  ASSERT_EQ(Evaluation().state, kIdle) << "agreed for the first host";
  g_config = std::string("{\"评估服务主机\":\"") + other + "\"}";
  ASSERT_TRUE(ChangedServiceHosts("[\"评估服务主机\",\"评估服务备用主机\"]"));
  OnServiceHostsChanged();
  EXPECT_EQ(Evaluation().state, kConsent);
  EXPECT_EQ(ConsentHostsText(), L"路径将以明文 HTTP 发送至 " + Utf8ToWide(other));
  StartPathEvaluation(L"M:\\before-agreeing-again", false);
  EXPECT_EQ(Evaluation().state, kConsent);
  EXPECT_FALSE(Evaluation().busy) << "nothing sent";
  UpdateWindow(Hwnd());
  const Rect4 agree = View().geometry.agree;
  ASSERT_GT(agree.w, 0);
  Click(static_cast<int>(agree.x + agree.w / 2), static_cast<int>(agree.y + agree.h / 2));
  EXPECT_EQ(Host().data["已同意的评估服务主机"], std::string(other) + "\n");
  ASSERT_EQ(Evaluation().state, kIdle);
  Evaluate(L"M:\\after-agreeing-again", false);
  EXPECT_EQ(Evaluation().state, kResult);
  // Back to the first host: asked again (one consent, for the hosts set last).
  g_config = first;
  ASSERT_TRUE(ChangedServiceHosts("[\"评估服务主机\"]"));
  OnServiceHostsChanged();
  EXPECT_EQ(Evaluation().state, kConsent);
  // A window opened with a consent stored for other hosts starts on the card.
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  EXPECT_EQ(Evaluation().state, kConsent);
}

// A 2xx reply that is not one JSON object (a portal's page, nothing, an
// array, a bare string) is no evaluation: the failure line says the service
// answered something else, nothing is cached, the next click asks again.
// An object without any of the fields is a result.
TEST_F(PathEvaluation, AReplyThatIsNoJsonObjectFailsAndIsAskedAgain) {
  Open(L"M:\\nested");
  for (const wchar_t* path : {L"M:\\html", L"M:\\empty", L"M:\\array", L"M:\\text", L"M:\\nocontent"}) {
    for (int click = 0; click < 2; ++click) {
      Evaluate(path, false);
      EXPECT_EQ(Evaluation().state, kFailed) << WideToUtf8(path);
      EXPECT_FALSE(HasCachedReply(path)) << WideToUtf8(path);
      EXPECT_NE(EvaluationFailureText().find(L"服务返回的不是评估结果"), std::wstring::npos) << WideToUtf8(path);
    }
  }
  Evaluate(L"M:\\again-refuse-all", false);
  EXPECT_EQ(EvaluationFailureText().find(L"不是评估结果"), std::wstring::npos) << "a failed request says so";
  Evaluate(L"M:\\object", false);
  EXPECT_EQ(Evaluation().state, kResult);
  EXPECT_TRUE(HasCachedReply(L"M:\\object"));
}

// One deadline for the whole exchange, both hosts together: a service that
// trickles its body, or stops sending, ends in the failure line in time.
TEST_F(PathEvaluation, ATricklingOrStalledReplyEndsAtTheDeadline) {
  SetEvaluationDeadline(2000);
  Open(L"M:\\nested");
  for (const wchar_t* path : {L"M:\\trickle", L"M:\\stall"}) {
    const auto t0 = std::chrono::steady_clock::now();
    Evaluate(path, false);
    EXPECT_EQ(Evaluation().state, kFailed) << WideToUtf8(path);
    EXPECT_LT(MsSince(t0), 3500) << WideToUtf8(path);
  }
  StartPathEvaluation(L"M:\\nested\\b-after-deadline", true);
  EXPECT_EQ(Evaluation().state, kEvaluating) << "the next click asks again";
  AwaitReply();
}

// The deadline runs from the send to the reply's last byte: a service that
// reads the request and says nothing, or sends its headers a byte at a
// time, shows the failure line at the deadline, and once the request is
// over a click asks again.
TEST_F(PathEvaluation, ASilentServiceOrATrickleOfHeadersEndsAtTheDeadline) {
  SetEvaluationDeadline(2000);
  Open(L"M:\\nested");
  for (const wchar_t* path : {L"M:\\silent", L"M:\\slow-headers"}) {
    const auto t0 = std::chrono::steady_clock::now();
    StartPathEvaluation(path, false);
    ASSERT_EQ(Evaluation().state, kEvaluating) << WideToUtf8(path);
    while (Evaluation().state == kEvaluating && MsSince(t0) < 10000) {
      Sleep(20);
      Pump();
    }
    const int64_t ms = MsSince(t0);
    EXPECT_EQ(Evaluation().state, kFailed) << WideToUtf8(path);
    EXPECT_GE(ms, 1900) << WideToUtf8(path);
    EXPECT_LE(ms, 3000) << WideToUtf8(path) << ": the deadline is 2 s";
    EXPECT_FALSE(HasCachedReply(path));
    for (int i = 0; i < 200 && Evaluation().busy; ++i) Sleep(50);
    Pump();
    EXPECT_EQ(Evaluation().state, kFailed) << WideToUtf8(path) << ": the late end changes nothing";
  }
  Evaluate(L"M:\\nested\\after-the-deadline", true);
  EXPECT_EQ(Evaluation().state, kResult) << "the next click asks again";
}

// The window closed while a request runs: its reply is dropped and freed,
// and a new window starts idle and evaluates once the old request is over.
TEST_F(PathEvaluation, AWindowClosedWhileARequestRunsAndTheNextWindow) {
  Open(L"M:\\nested");
  StartPathEvaluation(L"M:\\hold", true);
  ASSERT_TRUE(Evaluation().busy);
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  EXPECT_EQ(Evaluation().state, kIdle);
  StartPathEvaluation(L"M:\\while-busy", true);
  EXPECT_EQ(Evaluation().state, kIdle) << "one request at a time";
  for (int i = 0; i < 200 && Evaluation().busy; ++i) Sleep(50);
  ASSERT_FALSE(Evaluation().busy);
  Pump();
  EXPECT_EQ(Evaluation().state, kIdle) << "the old window's reply is not shown";
  EXPECT_FALSE(HasCachedReply(L"M:\\hold")) << "dropped with its window";
  Evaluate(L"M:\\after-close", true);
  EXPECT_EQ(Evaluation().state, kResult);
}

TEST_F(PathEvaluation, AnErrorReplyStopsThisWindowAndIsKeptFiveMinutes) {
  Open(L"M:\\nested");
  Evaluate(L"M:\\error", true);
  ASSERT_EQ(Evaluation().state, kServiceError);
  EXPECT_EQ(Evaluation().result.error, L"x");
  ExpectPicture("evaluation_error");
  StartPathEvaluation(L"M:\\other", true);
  EXPECT_EQ(Evaluation().state, kServiceError) << "no further evaluation in this window";
  EXPECT_FALSE(Evaluation().busy);
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  g_now += 299000;
  StartPathEvaluation(L"M:\\error", true);
  EXPECT_EQ(Evaluation().state, kServiceError) << "the cached error, no request";
  DestroySpaceMapWindow();
  Pump();
  Open(L"M:\\nested");
  g_now += 2000;
  Evaluate(L"M:\\error", true);
  EXPECT_EQ(Evaluation().state, kServiceError) << "asked again after five minutes";
}

TEST_F(PathEvaluation, ShutdownDoesNotWaitForARequestTheServerHolds) {
  Open(L"M:\\nested");
  StartPathEvaluation(L"M:\\slow", true);
  ASSERT_TRUE(Evaluation().busy);
  Sleep(500);
  auto t0 = std::chrono::steady_clock::now();
  ShutdownEvaluation();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(ms, 1000);
  // The left worker ends when the server answers; its reply is dropped.
  for (int i = 0; i < 300 && Evaluation().busy; ++i) Sleep(50);
  EXPECT_FALSE(Evaluation().busy);
  Pump();
}

}  // namespace
}  // namespace diskatlas

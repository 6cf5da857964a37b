// The path evaluation in the window against a scripted service (started by
// evaluation-service, which points the debug switch at it and checks the
// requests it recorded). Without the switch these cases are skipped.
#include <chrono>
#include <cstdlib>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/tests/map_window.h"

namespace diskatlas {
namespace {

uint64_t g_now = 1000000;

class PathEvaluation : public MapWindow {
 protected:
  void SetUp() override {
    if (!getenv("ZEM_DEBUG_DISKATLAS_SERVICE")) GTEST_SKIP() << "run by evaluation-service";
    MapWindow::SetUp();
    State().sideBarCollapsed = false;
    State().privacyConsented = true;
    SetTickSource([] { return g_now; });
  }
  void TearDown() override {
    if (!getenv("ZEM_DEBUG_DISKATLAS_SERVICE")) return;
    ShutdownEvaluation();
    SetTickSource(nullptr);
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

TEST_F(PathEvaluation, NothingIsSentBeforeConsentAndAgreeingOrDecliningActs) {
  State().privacyConsented = false;
  Open(L"M:\\nested");
  ASSERT_EQ(Evaluation().state, kConsent);
  POINT p = Centre(Tile(L"M:\\nested\\top.bin"));
  Click(p.x, p.y);
  EXPECT_EQ(Evaluation().state, kConsent);
  EXPECT_FALSE(Evaluation().busy) << "nothing sent";
  ExpectPicture("consent_card");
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

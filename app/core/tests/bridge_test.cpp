#include <string>
#include <thread>
#include <vector>

#include "app/base/program_utils.h"
#include "app/config/settings_files.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/tests/core_fixture.h"

namespace {

using Bridge = CoreTest;

TEST_F(Bridge, PostingStopsAtTheCapAndFreesNothingTwice) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemInFlightMessages().store(kZemMaxInFlight);
  EXPECT_FALSE(ZemPostToWindow(w->shared.get(), kZemWmResultRepaint, 0, 0));
  EXPECT_EQ(ZemInFlightMessages().load(), kZemMaxInFlight);
  EXPECT_EQ(w->shared->inFlight.load(), 0);
  ZemInFlightMessages().store(0);
  EXPECT_TRUE(ZemPostToWindow(w->shared.get(), kZemWmResultRepaint, 0, 0));
  EXPECT_EQ(ZemInFlightMessages().load(), 1);
  EXPECT_EQ(w->shared->inFlight.load(), 1);
  EXPECT_EQ(Drain(w->hwnd, kZemWmResultRepaint), 1);
  ZemEngineMsgDone();
  EXPECT_EQ(ZemInFlightMessages().load(), 0);
  EXPECT_EQ(w->shared->inFlight.load(), 0);
  // A failed post (the window is gone) restores both counts.
  HWND h = w->hwnd;
  DestroyWindow(h);
  windows_.erase(std::find(windows_.begin(), windows_.end(), h));
  EXPECT_FALSE(ZemPostToWindow(w->shared.get(), kZemWmResultRepaint, 0, 0));
  EXPECT_EQ(ZemInFlightMessages().load(), 0);
  EXPECT_EQ(w->shared->inFlight.load(), 0);
}

TEST_F(Bridge, ProgressIsThrottledButTheFirstEventOfASearchPosts) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemBeginSearchId(7);
  ZemOnSearchProgress(nullptr, engine_, w->result, 7, 1, 10, 20, 100);
  ZemOnSearchProgress(nullptr, engine_, w->result, 7, 1, 11, 21, 100);
  EXPECT_EQ(Drain(w->hwnd, kZemWmSearchProgress), 1);
  EXPECT_EQ(w->shared->progressFound.load(), 11);
  Sleep(120);
  ZemOnSearchProgress(nullptr, engine_, w->result, 7, 1, 12, 22, 100);
  EXPECT_EQ(Drain(w->hwnd, kZemWmSearchProgress), 1);
  // Another search id: ignored; a new search posts at once.
  ZemOnSearchProgress(nullptr, engine_, w->result, 6, 1, 99, 99, 100);
  EXPECT_EQ(w->shared->progressFound.load(), 12);
  ZemBeginSearchId(8);
  ZemOnSearchProgress(nullptr, engine_, w->result, 8, 1, 1, 1, 100);
  EXPECT_EQ(Drain(w->hwnd, kZemWmSearchProgress), 1);
}

TEST_F(Bridge, SupersededCompletionsPostNothing) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemOnSearchDone(nullptr, engine_, w->result, 3, "x", 1);
  EXPECT_EQ(Drain(w->hwnd, kZemWmSearchDone), 0);
  ZemOnSearchDone(nullptr, engine_, w->result, 3, "x", 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, w->hwnd, kZemWmSearchDone, kZemWmSearchDone, PM_REMOVE));
  EXPECT_EQ(m.lParam, 3);
}

TEST_F(Bridge, SnippetsAreCappedAndTheFirstOneOfAFileWins) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemBeginSearchId(4);
  ZemOnSnippet(nullptr, engine_, w->result, 4, 1, "abcdef", 3, 0, 1, 2);
  ZemOnSnippet(nullptr, engine_, w->result, 4, 1, "xyz", 3, 0, 1, 2);
  ZemOnSnippet(nullptr, engine_, w->result, 4, 2, "zero", 0, 0, 1, 2);
  ZemOnSnippet(nullptr, engine_, w->result, 4, 3, nullptr, 3, 0, 1, 2);
  ZemOnSnippet(nullptr, engine_, w->result, 9, 4, "old", 3, 0, 1, 2);
  {
    std::lock_guard<std::mutex> g(w->shared->snippetLock);
    ASSERT_EQ(w->shared->snippets.size(), 1u);
    EXPECT_EQ(w->shared->snippets.at(1)->text, "abc");
  }
  for (int id = 10; id < 10 + kZemMaxSnippets + 5; ++id) ZemOnSnippet(nullptr, engine_, w->result, 4, id, "t", 1, 0, 1, 1);
  {
    std::lock_guard<std::mutex> g(w->shared->snippetLock);
    EXPECT_EQ(w->shared->snippets.size(), static_cast<size_t>(kZemMaxSnippets));
  }
  // The next search starts with an empty map that takes snippets again.
  ZemBeginSearchId(6);
  ZemOnSnippet(w->ResultToken(), engine_, w->result, 6, 7, "new", 3, 0, 1, 1);
  std::lock_guard<std::mutex> g(w->shared->snippetLock);
  ASSERT_EQ(w->shared->snippets.size(), 1u);
  EXPECT_EQ(w->shared->snippets.at(7)->text, "new");
}

TEST_F(Bridge, MatchOptionsReachTheResult) {
  ZemSearchWindow* w = BoundRecord(true);
  w->matchOptions.homophones = 2;
  ZemApplySearchSettings(w);
  std::string settings = zem_result_GetSearchSettings(w->result);
  EXPECT_NE(settings.find("\"同音别字容错\": 2"), std::string::npos) << settings;
  ZemApplySearchSettings(nullptr);
  EXPECT_EQ(zem_result_GetSearchSettings(w->result), settings);
}

TEST_F(Bridge, IconSizes) {
  const struct {
    int view;
    float dpi;
    int zoom;
    int px;
    bool wanted;
  } cases[] = {
      {4, 1.5f, 12, 230, true},  {4, 1.5f, 12, 130, true}, {4, 1.5f, 12, 231, false},
      {1, 1.0f, 10, 16, true},   {2, 1.0f, 10, 32, true},  {3, 1.25f, 10, 80, true},
      {3, 1.25f, 10, 60, true},  {0, 2.0f, 5, 16, true},   {0, 2.0f, 5, 32, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ZemIconSizeWanted(c.view, c.dpi, c.zoom, c.px), c.wanted) << c.view << " " << c.px;
}

TEST_F(Bridge, IconAndPreviewQuestions) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemBeginSearchId(2);
  w->shared->firstVisibleRow.store(0);
  w->shared->lastVisibleRow.store(20);
  w->shared->view.store(1);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 2, 5, 10, 16, "icon"), 1);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 2, 5, 30, 16, "icon"), 0);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 1, 5, 10, 16, "icon"), 0);
  w->shared->previewFileId.store(5);
  w->shared->previewVisible.store(false);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 2, 5, 0, 400, "preview"), 0);
  w->shared->previewVisible.store(true);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 2, 5, 0, 400, "big preview"), 1);
  EXPECT_EQ(ZemIsIconWanted(nullptr, engine_, w->result, 2, 6, 0, 400, "preview"), 0);
}

// An icon-ready that brings no bytes (the drawing failed) posts nothing; one
// with bytes goes to the result's own window with its row and file.
TEST_F(Bridge, AnIconReadyPostsOnlyNewBytesToItsOwnWindow) {
  ZemSearchWindow* main = BoundRecord(true);
  ZemSearchWindow* other = BoundRecord(false);
  const uint8_t png[4] = {0x89, 'P', 'N', 'G'};
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ZemOnIconReady(other->ResultToken(), engine_, other->result, 1, 7, 3, nullptr, 0, "row:16"), 0);
    ZemOnIconReady(other->ResultToken(), engine_, other->result, 1, 7, 3, png, 0, "row:16");
  }
  EXPECT_EQ(Drain(main->hwnd, kZemWmResultRepaint), 0);
  EXPECT_EQ(Drain(other->hwnd, kZemWmResultRepaint), 0);
  EXPECT_EQ(ZemInFlightMessages().load(), 0);
  ZemOnIconReady(other->ResultToken(), engine_, other->result, 1, 7, 3, png, 4, "row:16");
  MSG m{};
  ASSERT_TRUE(PeekMessageW(&m, other->hwnd, kZemWmResultRepaint, kZemWmResultRepaint, PM_REMOVE));
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_EQ(m.lParam, 7);
  EXPECT_EQ(Drain(main->hwnd, kZemWmResultRepaint), 0);
  // The result's window is gone (the result outlives its record, as one in
  // the engine's deletion queue does): nothing, not even to the main window.
  void* token = other->ResultToken();
  zem_result* r = other->result;
  other->result = nullptr;
  other->Remove();
  const int flying = ZemInFlightMessages().load();
  ZemOnIconReady(token, engine_, r, 1, 7, 3, png, 4, "row:16");
  ZemOnIconReady(nullptr, engine_, r, 1, 7, 3, png, 4, "row:16");
  EXPECT_EQ(Drain(main->hwnd, kZemWmResultRepaint), 0);
  EXPECT_EQ(ZemInFlightMessages().load(), flying);
  zem_result_Destroy(r);
}

TEST_F(Bridge, ADestroyedWindowFreesItsQueuedErrorTexts) {
  ZemSearchWindow* main = BoundRecord(true);
  ZemSearchWindow* w = BoundRecord(false);
  ZemBeginSearchId(3);
  ZemOnSearchFailed(nullptr, engine_, w->result, 3, "{\"错误信息\":\"x\"}");
  ZemOnSearchFailed(nullptr, engine_, w->result, 3, "plain");
  EXPECT_EQ(ZemPendingTextCount(), 2u);
  EXPECT_EQ(ZemInFlightMessages().load(), 2);
  ZemForgetWindowMessages(w);
  EXPECT_EQ(ZemPendingTextCount(), 0u);
  EXPECT_EQ(ZemInFlightMessages().load(), 0);
  EXPECT_EQ(w->shared->inFlight.load(), 0);
  Drain(w->hwnd, kZemWmSearchFailed);
  (void)main;
}

TEST_F(Bridge, ARecordDestroyedUnderRunningCallbacksIsNeverReadFreed) {
  BoundRecord(true);
  for (int round = 0; round < 20; ++round) {
    ZemSearchWindow* w = BoundRecord(false);
    zem_result* r = w->result;
    // The result outlives the record here, as one in the engine's deletion queue does.
    w->result = nullptr;
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    // Half the threads pass the token as the engine does, half only the result.
    void* token = w->ResultToken();
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&, t] {
        void* u = t % 2 ? token : nullptr;
        while (!stop.load()) {
          ZemOnSearchProgress(u, engine_, r, -1, 1, t, t, 10);
          ZemOnSnippet(u, engine_, r, -1, t, "abc", 3, 0, 1, 1);
          ZemIsIconWanted(u, engine_, r, -1, 1, 0, 16, "icon");
          ZemOnSearchDone(u, engine_, r, -1, "", 0);
        }
      });
    }
    Sleep(2);
    HWND h = w->hwnd;
    w->Remove();
    stop.store(true);
    for (auto& t : threads) t.join();
    EXPECT_EQ(ZemSearchWindow::OfResult(r), nullptr);
    EXPECT_EQ(ZemSearchWindow::OfToken(token), nullptr);
    zem_result_Destroy(r);
    Drain(h, kZemWmSearchDone);
    Drain(h, kZemWmSearchProgress);
  }
}

}  // namespace

namespace {
// The end of a load reaches the main window even with the in-flight count at
// its cap: nothing polls for it, and a window left at "Loading the index…"
// never builds or saves.
using BridgeLoadEnd = CoreTest;
TEST_F(BridgeLoadEnd, TheEndOfALoadIsPostedPastTheCap) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemRegisterEngineCallbacks(engine_);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring good = std::wstring(temp) + L"zem_bridge_load_end.dat";
  const std::wstring bad = std::wstring(temp) + L"zem_bridge_load_end_bad.dat";
  ASSERT_NE(zem_db_Save(engine_, ZemWideToUtf8(good).c_str()), 0);
  std::string bytes;
  ASSERT_TRUE(ZemReadFile(good, &bytes, 0));
  ASSERT_TRUE(ZemWriteFileAtomic(bad, bytes.substr(0, bytes.size() / 2)));
  const struct {
    const wchar_t* path;
    unsigned message;
  } cases[] = {{good.c_str(), kZemWmDbLoaded}, {bad.c_str(), kZemWmDbLoadFailed}};
  for (const auto& c : cases) {
    ZemInFlightMessages().store(kZemMaxInFlight);
    ASSERT_EQ(zem_db_Load(engine_, ZemWideToUtf8(c.path).c_str(), 1), 0);
    int got = 0;
    for (int waited = 0; waited < 10000 && !got; waited += 20) {
      Sleep(20);
      got = Drain(w->hwnd, c.message);
    }
    EXPECT_EQ(got, 1) << c.message;
    EXPECT_EQ(ZemInFlightMessages().load(), kZemMaxInFlight + 1) << c.message;
    for (int waited = 0; waited < 10000 && zem_db_GetEngineState(engine_) != 0; waited += 20) Sleep(20);
  }
  ZemInFlightMessages().store(0);
  for (int type : {2, 8, 3, 4, 5, 6}) zem_SetCallback(engine_, type, nullptr, nullptr);
  DeleteFileW(good.c_str());
  DeleteFileW(bad.c_str());
}
}  // namespace

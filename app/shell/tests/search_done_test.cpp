// The main window's handlers of the bridge's completions, installed in the
// bridge's table as the program installs them.
#include <algorithm>

#include "app/searchbox/compile/submission.h"
#include "app/shell/tests/shell_fixture.h"
#include "app/shell/window/main_window.h"

namespace {

using Bridge = ShellTest;

TEST_F(Bridge, ADroppedCompletionArrivesWithTheRefreshTick) {
  // The main window's handlers take it, as the program installs them.
  ZemBridgeRoutes routes;
  routes.searchDone = ZemHandleSearchDone;
  routes.searchFailed = ZemHandleSearchFailed;
  ZemSetBridgeRoutes(routes);
  ZemSearchWindow* w = BoundRecord(true);
  w->shared->searching.store(true);
  ZemBeginSearchId(5);
  ZemInFlightMessages().store(kZemMaxInFlight);
  ZemOnSearchDone(nullptr, engine_, w->result, 5, "x", 0);
  EXPECT_EQ(Drain(w->hwnd, kZemWmSearchDone), 0);
  ZemInFlightMessages().store(0);
  ZemRefreshTick();
  EXPECT_FALSE(w->shared->searching.load());
  EXPECT_EQ(std::count(FakeCalls().begin(), FakeCalls().end(), "ZemStatusCountText"), 1);
}

}  // namespace

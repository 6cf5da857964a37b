/*
 * Puts the views' global state back to a known start around each test and makes one current window
 * at scale 1 and zoom 10 with a list area. CountingEngineCalls hands out a table of forwarders
 * that count a call under its function name, then pass it on through a default-built table.
 */
#include "app/views/tests/views_fixture.h"

namespace {

ZemViewsEngineCalls& Original() {
  static ZemViewsEngineCalls calls;
  return calls;
}

template <typename T, T ZemViewsEngineCalls::*M>
struct Counted;
// The member pointer is a template argument, so two entries with the same signature still get
// separate names. Call needs name set first; CountingEngineCalls does that before it stores the
// address.
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct Counted<R (*)(A...), M> {
  static inline const char* name = nullptr;
  static R Call(A... a) {
    ++EngineCallCounts()[name];
    return (Original().*M)(a...);
  }
};

}  // namespace

std::map<std::string, int>& EngineCallCounts() {
  static auto* counts = new std::map<std::string, int>;
  return *counts;
}

ZemViewsEngineCalls CountingEngineCalls() {
  ZemViewsEngineCalls t;
#define ZEM_COUNTED(fn)                                                  \
  Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::name = #fn;         \
  t.fn = &Counted<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_COUNTED)
#undef ZEM_COUNTED
  return t;
}

void ViewsTest::SetUp() {
  ZemTempProgramDir::SetUp();
  ZemResetWindowsForTests();
  ZemSetUiThreadId(GetCurrentThreadId());
  FakesReset();
  EngineCallCounts().clear();
  ZemSetViewsEngine(nullptr);
  w_ = ZemSearchWindow::Create(true, 0);
  ASSERT_NE(w_, nullptr);
  ZemSearchWindow::SetCur(w_);
  w_->dpiScale = 1.0f;
  w_->zoomTenths = 10;
  w_->previewVisible = false;
  SetListArea(0, 68, 1000, 600);
}

void ViewsTest::TearDown() {
  // Cleared before the reset below, so the reset finds no result on this window.
  if (w_) w_->result = nullptr;
  ZemSetViewsEngine(nullptr);
  ZemResetWindowsForTests();
  w_ = nullptr;
  ZemTempProgramDir::TearDown();
}

void ViewsTest::SetListArea(float left, float top, float right, float bottom, float header) {
  ZemWindowLayout& l = w_->layout;
  l.listHeaderRect = {left, top - header, right, top};
  l.listRect = {left, top, right, bottom};
  // A 14 pixel track, 3 from the right edge: for (0, 68, 1000, 600) it is 983..997 by 70..594.
  l.listScrollBarRect = {right - 3 - 14, top + 2, right - 3, bottom - 6};
}

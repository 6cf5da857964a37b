/*
 * Checks the host through which the configuration code reaches the window records and the engine.
 * The host hands out records as plain window states and takes such pointers back, so it has to
 * find a pointer among the live records before it uses it. The last test covers the engine calls,
 * which exist only while an engine is set for them.
 */
#include "app/config/config_host.h"
#include "app/core/model/window_config_host.h"
#include "app/core/tests/core_fixture.h"

namespace {

using ConfigHost = ConfigHostTest;

TEST_F(ConfigHost, AnswersForLiveRecordsOnly) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemConfigHost& host = ZemHost();
  EXPECT_EQ(host.MainWindow(), main);
  EXPECT_EQ(host.CurrentWindow(), main);
  EXPECT_FALSE(host.HasHwnd(main));
  ZemSearchWindow::BindHwnd(MessageWindow());
  EXPECT_TRUE(host.HasHwnd(main));
  main->boxText = L"abc";
  EXPECT_EQ(host.SearchBoxText(main), L"abc");

  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  EXPECT_EQ(host.WindowOfProfile(1), nullptr);  // no HWND yet
  ZemSearchWindow::BindHwnd(MessageWindow());
  EXPECT_EQ(host.WindowOfProfile(1), other);
  EXPECT_EQ(host.WindowOfProfile(0), main);
  EXPECT_EQ(host.WindowOfProfile(2), nullptr);

  // A state that is no live record, and a removed record, answer nothing.
  ZemWindowState stray;
  // This state lies on the stack and belongs to no record, so the answers must be the empty ones.
  EXPECT_FALSE(host.HasHwnd(&stray));
  EXPECT_EQ(host.SearchBoxText(&stray), L"");
  ZemWindowRect rect;
  EXPECT_FALSE(host.NormalWindowRect(&stray, &rect));
  other->Remove();
  EXPECT_FALSE(host.HasHwnd(other));
  EXPECT_EQ(host.WindowOfProfile(1), nullptr);
}

TEST_F(ConfigHost, SwitchAndRestoreSkipARemovedWindow) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow::SetCur(main);
  ZemConfigHost& host = ZemHost();
  ZemWindowState* previous = host.SwitchCurrent(other);
  EXPECT_EQ(previous, main);
  EXPECT_EQ(ZemSearchWindow::Cur(), other);
  host.RestoreCurrent(previous);
  EXPECT_EQ(ZemSearchWindow::Cur(), main);

  ZemSearchWindow* third = ZemSearchWindow::Create(false, 2);
  ZemSearchWindow::SetCur(third);
  previous = host.SwitchCurrent(main);
  EXPECT_EQ(previous, third);
  // The remembered window is gone when it is to be restored, so main has to stay current instead
  // of a dead pointer.
  third->Remove();
  host.RestoreCurrent(previous);
  EXPECT_EQ(ZemSearchWindow::Cur(), main);
}

TEST_F(ConfigHost, TheRecordsLanguageIsTheOneTranslationsFollow) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemWindowState* state = ZemHost().MainWindow();
  // The state is the record itself seen through its base, so a write on one side shows on the
  // other.
  state->language = 1;
  EXPECT_EQ(main->language, 1);
  state->matchOptions.caseSensitive = true;
  EXPECT_TRUE(main->matchOptions.caseSensitive);
}

TEST_F(ConfigHost, EngineCallsComeAndGoWithTheEngine) {
  ASSERT_NE(engine_, nullptr);
  EXPECT_EQ(ZemEngineCalls(), nullptr);
  ZemSetConfigEngineFor(engine_);
  ASSERT_NE(ZemEngineCalls(), nullptr);
  ZemEngineCalls()->SetParentSizeSync(true);
  EXPECT_TRUE(ZemEngineCalls()->IsParentSizeSync());
  // The whole suite shares the engine, so the switch is left off for the tests that follow.
  ZemEngineCalls()->SetParentSizeSync(false);
  EXPECT_FALSE(ZemEngineCalls()->IsParentSizeSync());
  ZemSetConfigEngineFor(nullptr);
  EXPECT_EQ(ZemEngineCalls(), nullptr);
}

}  // namespace

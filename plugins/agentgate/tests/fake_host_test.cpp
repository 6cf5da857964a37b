// The fake host's extension functions: each of the 45 names hands out a
// function of its SDK type that records its arguments and answers from the
// test's script, by the host's output rule.
#include <gtest/gtest.h>

#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;
using testing::RunningPlugin;

TEST(FakeHost, ExtensionFunctionsAnswerFromTheirScript) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  for (const std::string& name : testing::FakeHost::ExtensionNames()) EXPECT_NE(FindExtension(name.c_str()), nullptr) << name;
  auto get = ExtAs<ZemExt_SettingsGet_Fn>(Ext::kSettingsGet);
  p.host().ClearCalls();
  EXPECT_EQ(get(p.host().Handle(), 3, nullptr, 0), -4);  // unscripted
  p.host().Script("settings.get", FakeAnswer::Text("{\"窗口名称\":\"主\"}"));
  EXPECT_EQ(get(p.host().Handle(), 3, nullptr, 0), 22);  // the full size
  char small[8];
  EXPECT_EQ(get(p.host().Handle(), 3, small, sizeof small), 8);  // what fits, no NUL
  char big[64];
  EXPECT_EQ(get(p.host().Handle(), 3, big, sizeof big), 22);
  EXPECT_STREQ(big, "{\"窗口名称\":\"主\"}");
  std::vector<testing::FakeCall> calls = p.host().Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].args, "3 unscripted");
  EXPECT_EQ(calls[1].name, "settings.get");
  EXPECT_EQ(calls[1].args, "3");

  FakeAnswer made = FakeAnswer::Code(0);
  made.out = 42;
  p.host().Script("window.create", made);
  ZemWindowToken created = 0;
  EXPECT_EQ(ExtAs<ZemExt_WindowCreate_Fn>(Ext::kWindowCreate)(p.host().Handle(), 0, "档案", &created), 0);
  EXPECT_EQ(created, 42u);
  FakeAnswer chosen = FakeAnswer::Code(1, 30);
  chosen.out = 2;
  p.host().Script("ui.confirm", chosen);
  int32_t choice = 0;
  DWORD start = GetTickCount();
  EXPECT_EQ(ExtAs<ZemExt_UiConfirm_Fn>(Ext::kUiConfirm)(p.host().Handle(), 0, "t", "x", "[]", &choice), 1);
  EXPECT_GE(GetTickCount() - start, 20u);  // the scripted delay
  EXPECT_EQ(choice, 2);
  p.host().Script("window.result", [] {
    FakeAnswer a;
    a.out = 0x1234;
    return a;
  }());
  EXPECT_EQ(ExtAs<ZemExt_WindowResult_Fn>(Ext::kWindowResult)(p.host().Handle(), 0), 0x1234u);
  p.host().Script("search.chainSet", FakeAnswer::Code(-5));
  EXPECT_EQ(ExtAs<ZemExt_SearchChainSet_Fn>(Ext::kSearchChainSet)(p.host().Handle(), 9, "报告", nullptr, 1), -5);
  EXPECT_EQ(p.host().Calls().back().args, "9 报告 (null) 1");
}

}  // namespace
}  // namespace agentgate

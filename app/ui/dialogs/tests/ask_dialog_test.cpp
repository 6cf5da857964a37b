// The question dialog: its buttons JSON, layout and hit tests on the
// recording back end, and its modal loop driven by input posted from a timer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

class AskDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemUseRecordingBackEnd();
    if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
    ZemMakeTextFormat(&title_, 16, 1, kZemWeightSemibold, kZemAlignLeading, kZemParagraphCentre, kZemWrapCharacter,
                      false);
    ZemMakeTextFormat(&message_, 12.5f, 1, kZemWeightNormal, kZemAlignLeading, kZemParagraphNear, kZemWrapCharacter,
                      false);
    ZemMakeTextFormat(&button_, 12, 1, kZemWeightMedium, kZemAlignCentre, kZemParagraphCentre, kZemNoWrap, false);
    ZemActiveOps->SetFormatLineSpacing(title_, kZemLineSpacingUniform, 22, 15);
    ZemActiveOps->SetFormatLineSpacing(message_, kZemLineSpacingUniform, 18.8f, 14.1f);
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    ZemReleaseTextFormat(title_);
    ZemReleaseTextFormat(message_);
    ZemReleaseTextFormat(button_);
    if (owner_) DestroyWindow(owner_);
  }
  ZemAskLayout Layout(const std::wstring& t, const std::wstring& m, const std::string& json) {
    ZemDialogButton b[4];
    const int n = ZemParseDialogButtons(json.c_str(), b);
    ZemAskLayout l;
    ZemAskDialogLayout(t, m, b, n, title_, message_, button_, &l);
    return l;
  }
  ZemTextFormat *title_ = nullptr, *message_ = nullptr, *button_ = nullptr;
  HWND owner_ = nullptr;
};

TEST_F(AskDialog, ButtonsJsonKeepsUpToFourUsableObjects) {
  const std::wstring ok = ZemTr(L"通用词.确定");
  struct Case {
    const char* json;
    std::vector<std::pair<std::wstring, int>> expected;
  } cases[] = {
      {R"([{"text":"A","style":"primary"},{"text":"B"}])", {{L"A", 1}, {L"B", 0}}},
      {R"([{"text":"1"},{"text":"2"},{"text":"3"},{"text":"4"},{"text":"5"}])",
       {{L"1", 0}, {L"2", 0}, {L"3", 0}, {L"4", 0}}},
      {R"([{"text":""},{"text":"X","style":"danger"}])", {{L"X", 2}}},
      {R"([{"text":"A","style":"odd"},{"text":3},{"style":"primary"}])", {{L"A", 0}}},
      {R"([{"text":"A"},7,{"text":"B"}])", {{L"A", 0}}},
      {R"([7,{"text":"B"}])", {{ok, 1}}},
      {"[]", {{ok, 1}}},
      {"not json", {{ok, 1}}},
      {R"({"text":"A"})", {{ok, 1}}},
      {nullptr, {{ok, 1}}},
  };
  for (const Case& c : cases) {
    ZemDialogButton b[4];
    const int n = ZemParseDialogButtons(c.json, b);
    std::vector<std::pair<std::wstring, int>> got;
    for (int i = 0; i < n; ++i) got.emplace_back(b[i].label, b[i].style);
    EXPECT_EQ(got, c.expected) << (c.json ? c.json : "null");
  }
}

TEST_F(AskDialog, LayoutReservesTheTitleAndPlacesButtonsFromTheRight) {
  const ZemAskLayout l = Layout(L"T", L"m", R"([{"text":"A","style":"primary"},{"text":"B"}])");
  EXPECT_FLOAT_EQ(l.width, 380);
  EXPECT_FLOAT_EQ(l.titleHeight, 22);
  EXPECT_FLOAT_EQ(l.messageHeight, 18.8f);
  EXPECT_FLOAT_EQ(l.buttonsTop, 90.8f);
  EXPECT_FLOAT_EQ(l.height, 144.8f);
  ASSERT_EQ(l.buttons.size(), 2u);
  // Labels 6 px wide plus 36: B rightmost at 356, A 8 px left of it.
  EXPECT_FLOAT_EQ(l.buttons[1].right, 356);
  EXPECT_FLOAT_EQ(l.buttons[1].left, 314);
  EXPECT_FLOAT_EQ(l.buttons[0].right, 306);
  EXPECT_FLOAT_EQ(l.buttons[0].left, 264);
  EXPECT_FLOAT_EQ(l.buttons[0].bottom - l.buttons[0].top, 30);
  // An empty title still takes 22, an empty message nothing; a long message wraps.
  const ZemAskLayout empty = Layout(L"", L"", "[]");
  EXPECT_FLOAT_EQ(empty.titleHeight, 22);
  EXPECT_FLOAT_EQ(empty.messageHeight, 0);
  EXPECT_FLOAT_EQ(empty.buttonsTop, 72);
  const ZemAskLayout wrapped = Layout(L"T", std::wstring(60, L'报'), "[]");
  EXPECT_GT(wrapped.messageHeight, 18.8f * 2);
  // Wide labels: left edges stop at 24.
  const std::string wide = "{\"text\":\"" + std::string(40, 'W') + "\"}";
  const ZemAskLayout many = Layout(L"T", L"", "[" + wide + "," + wide + "," + wide + "]");
  for (const ZemRect& r : many.buttons) EXPECT_GE(r.left, 24);
}

TEST_F(AskDialog, HoverTakesTheFirstButtonHoldingThePointAndPressTheLast) {
  ZemAskLayout l;
  l.buttons = {ZemRect{24, 90, 200, 120}, ZemRect{24, 90, 356, 120}};
  EXPECT_EQ(ZemAskButtonAt(l, 100, 100, false), 0);
  EXPECT_EQ(ZemAskButtonAt(l, 100, 100, true), 1);
  EXPECT_EQ(ZemAskButtonAt(l, 300, 120, false), 1);  // edges included
  EXPECT_EQ(ZemAskButtonAt(l, 100, 121, true), -1);
}

TEST(AskDialogText, JsonErrorTextIsTheMessageStringOrTheWholeText) {
  EXPECT_EQ(ZemJsonErrorText(R"({"错误信息":"x"})"), L"x");
  EXPECT_EQ(ZemJsonErrorText(R"({"错误信息":3})"), LR"({"错误信息":3})");
  EXPECT_EQ(ZemJsonErrorText("not json"), L"not json");
  EXPECT_EQ(ZemJsonErrorText(R"(["x"])"), LR"(["x"])");
}

// Input the modal loop receives: each tick posts the next message to the dialog.
struct Script {
  std::vector<std::pair<UINT, WPARAM>> steps;
  size_t next = 0;
  HWND owner = nullptr;
  bool sawModalOwner = false, sawDialogNotModal = false;
  int nested = 99;
  int idle = 0;
  bool timedOut = false;
};
Script g_script;

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ZemAskDialogWindow();
  if (!dialog) return;
  g_script.sawModalOwner = ZemIsModalDialogWindow(g_script.owner);
  g_script.sawDialogNotModal = !ZemIsModalDialogWindow(dialog);
  if (g_script.next >= g_script.steps.size()) {
    // A dialog the script did not close is cancelled, so the test fails instead of hanging.
    if (++g_script.idle == 60) {
      g_script.timedOut = true;
      PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
      KillTimer(nullptr, id);
    }
    return;
  }
  const auto [message, wParam] = g_script.steps[g_script.next++];
  if (message == WM_APP) {
    g_script.nested = ZemShowAskDialog(g_script.owner, L"again", L"", "[]");
  } else if (message == WM_QUIT) {
    PostQuitMessage(7);
  } else if (message == WM_ACTIVATE) {
    SetForegroundWindow(g_script.owner);
    SetActiveWindow(g_script.owner);
  } else {
    PostMessageW(dialog, message, wParam, 0);
  }
}

int RunQuestion(HWND owner, std::vector<std::pair<UINT, WPARAM>> steps) {
  g_script = Script();
  g_script.steps = std::move(steps);
  g_script.owner = owner;
  const UINT_PTR timer = SetTimer(nullptr, 0, 30, Tick);
  const int result = ZemShowAskDialog(owner, L"Title", L"Message",
                                      R"([{"text":"A","style":"primary"},{"text":"B"},{"text":"C","style":"danger"}])");
  KillTimer(nullptr, timer);
  return result;
}

TEST_F(AskDialog, KeysChooseTheFocusedButtonAndEscapeCancels) {
  struct Case {
    std::vector<std::pair<UINT, WPARAM>> steps;
    int expected;
  } cases[] = {
      {{{WM_KEYDOWN, VK_RETURN}}, 0},
      {{{WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_RETURN}}, 1},
      {{{WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_SPACE}}, 2},
      {{{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_RETURN}}, 0},
      {{{WM_KEYDOWN, VK_ESCAPE}}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunQuestion(owner_, c.steps), c.expected);
    EXPECT_FALSE(g_script.timedOut);
    EXPECT_EQ(ZemAskDialogWindow(), nullptr);
    EXPECT_FALSE(ZemAskDialogRunning());
  }
  EXPECT_TRUE(g_script.sawModalOwner);
  EXPECT_TRUE(g_script.sawDialogNotModal);
  EXPECT_FALSE(ZemIsModalDialogWindow(owner_));
}

TEST_F(AskDialog, ASecondQuestionIsRefusedAndQuitEndsTheLoop) {
  EXPECT_EQ(RunQuestion(owner_, {{WM_APP, 0}, {WM_KEYDOWN, VK_RETURN}}), 0);
  EXPECT_EQ(g_script.nested, -1);
  EXPECT_EQ(RunQuestion(owner_, {{WM_QUIT, 0}}), -1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 7u);
  // The dialog of the ended loop is still open; the next question replaces it.
  EXPECT_EQ(RunQuestion(owner_, {{WM_KEYDOWN, VK_ESCAPE}}), -1);
}

TEST_F(AskDialog, ActivatingAnotherWindowCancels) {
  EXPECT_EQ(RunQuestion(owner_, {{WM_ACTIVATE, 0}}), -1);
  EXPECT_FALSE(g_script.timedOut);
}

}  // namespace

// The content-read rule dialog: its layout and limit labels, and its modal
// loop driven by input posted from a timer (typing, OK with a blank or a
// padded wildcard, the limit menu, deactivation with and without the menu).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config/user_data.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

using Step = std::function<void(HWND dialog)>;

struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  int idle = 0;
  bool timedOut = false;
};
Script g_script;

void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ZemRuleDialogWindow();
  if (!dialog) return;
  if (g_script.next >= g_script.steps.size()) {
    // A dialog the script did not close is cancelled, so the test fails instead of hanging.
    if (++g_script.idle == 60) {
      g_script.timedOut = true;
      PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
      KillTimer(nullptr, id);
    }
    return;
  }
  g_script.steps[g_script.next++](dialog);
}

Step Key(WPARAM vk) {
  return [vk](HWND d) { PostMessageW(d, WM_KEYDOWN, vk, 0); };
}
Step Type(const std::wstring& text) {
  return [text](HWND d) {
    for (wchar_t c : text) PostMessageW(d, WM_CHAR, c, 0);
  };
}
Step Click(const ZemRect& r) {
  return [r](HWND d) {
    const LPARAM at = MAKELPARAM(static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
    PostMessageW(d, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(d, WM_LBUTTONUP, 0, at);
  };
}
Step Menu(int id) {
  return [id](HWND d) { PostMessageW(d, kZemWmMenuCommand, static_cast<WPARAM>(id), 0); };
}
Step Check(std::function<void(HWND)> f) { return f; }

class RuleDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemUseRecordingBackEnd();
    if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
    if (!ZemTextFormatsExist()) ZemCreateTextFormats();
    for (int i = 0; i < kZemLanguageCount; ++i) ZemLanguageTables()[i][L"设置.内容搜索限制.上限MB"] = L"Up to {0} MB";
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    if (ZemPopupMenuWindow()) ZemPopupMenuClose();
    DestroyWindow(owner_);
  }
  bool Run(ZemFileReadRule* rule, bool showLimit, std::vector<Step> steps) {
    g_script = Script();
    g_script.steps = std::move(steps);
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, Tick);
    const bool ok = ZemShowRuleEditDialog(owner_, L"Rule", rule, showLimit);
    KillTimer(nullptr, timer);
    EXPECT_FALSE(g_script.timedOut);
    EXPECT_EQ(ZemRuleDialogWindow(), nullptr);
    return ok;
  }
  ZemRect LimitBox() {
    ZemRuleLayout l;
    ZemRuleDialogLayout(true, &l);
    return l.limit;
  }
  HWND owner_ = nullptr;
};

std::vector<float> Box(const ZemRect& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(RuleDialog, LayoutWithAndWithoutTheLimitRow) {
  struct Case {
    bool limit;
    float height;
    std::vector<float> ok, cancel, limitBox;
  } cases[] = {
      {false, 234, {322, 188, 402, 220}, {234, 188, 314, 220}, {0, 0, 0, 0}},
      {true, 296, {322, 250, 402, 282}, {234, 250, 314, 282}, {18, 192, 402, 222}},
  };
  for (const Case& c : cases) {
    ZemRuleLayout l;
    ZemRuleDialogLayout(c.limit, &l);
    EXPECT_FLOAT_EQ(l.width, 420);
    EXPECT_FLOAT_EQ(l.height, c.height);
    EXPECT_EQ(Box(l.wildcard), (std::vector<float>{18, 68, 402, 98}));
    EXPECT_EQ(Box(l.description), (std::vector<float>{18, 130, 402, 160}));
    EXPECT_EQ(Box(l.ok), c.ok);
    EXPECT_EQ(Box(l.cancel), c.cancel);
    EXPECT_EQ(Box(l.limit), c.limitBox);
  }
  EXPECT_EQ(ZemRuleLimitText(0), ZemTr(L"设置.内容搜索限制.跟随全局"));
  EXPECT_EQ(ZemRuleLimitText(-3), ZemTr(L"设置.内容搜索限制.跟随全局"));
  EXPECT_EQ(ZemRuleLimitText(512), L"Up to 512 MB");
}

TEST_F(RuleDialog, OkTrimsAndStoresOrRefusesABlankWildcard) {
  struct Case {
    const char* name;
    ZemFileReadRule rule;
    bool showLimit;
    std::vector<Step> steps;
    bool result;
    ZemFileReadRule stored;
  } cases[] = {
      {"padded texts", {L"  *.log  ", L"  日志 ", 50}, false, {Key(VK_RETURN)}, true, {L"*.log", L"日志", 0}},
      {"limit row kept", {L"*.txt", L"", 50}, true, {Key(VK_RETURN)}, true, {L"*.txt", L"", 50}},
      {"typed", {L"", L"", 0}, false, {Type(L"\t *.md"), Key(VK_RETURN)}, true, {L"*.md", L"", 0}},
      {"cancel", {L"*.log", L"x", 5}, true, {Type(L"zz"), Key(VK_ESCAPE)}, false, {L"*.log", L"x", 5}},
      {"long wildcard", {std::wstring(10000, L'a'), L"", 0}, false, {Key(VK_RETURN)}, true,
       {std::wstring(10000, L'a'), L"", 0}},
  };
  for (const Case& c : cases) {
    ZemFileReadRule rule = c.rule;
    EXPECT_EQ(Run(&rule, c.showLimit, c.steps), c.result) << c.name;
    EXPECT_EQ(rule.wildcard, c.stored.wildcard) << c.name;
    EXPECT_EQ(rule.description, c.stored.description) << c.name;
    EXPECT_EQ(rule.sizeLimitMb, c.stored.sizeLimitMb) << c.name;
  }
}

TEST_F(RuleDialog, ABlankWildcardShowsTheErrorUntilTheDialogCloses) {
  const std::wstring error = ZemTr(L"对话框.规则通配符必填");
  bool openAfterOk = false, errorAfterTyping = false, errorPainted = false;
  ZemFileReadRule rule{L" \t ", L"d", 7};
  const bool ok = Run(&rule, false,
                      {Key(VK_RETURN), Check([&](HWND d) {
                         openAfterOk = IsWindow(d) && ZemRuleDialogError() == error;
                         ZemRecordingReset();
                         RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                         for (const std::string& call : ZemRecordingCallsStartingWith("DrawText("))
                           if (call.find(ZemWideToUtf8(error)) != std::string::npos) errorPainted = true;
                       }),
                       Type(L"x"), Check([&](HWND) { errorAfterTyping = ZemRuleDialogError() == error; }),
                       Key(VK_ESCAPE)});
  EXPECT_FALSE(ok);
  EXPECT_TRUE(openAfterOk);
  EXPECT_TRUE(errorPainted);
  EXPECT_TRUE(errorAfterTyping);
  EXPECT_EQ(rule.wildcard, L" \t ");
  EXPECT_EQ(rule.sizeLimitMb, 7);
}

TEST_F(RuleDialog, TheLimitMenuChoosesAndLabelsTheLimit) {
  struct Case {
    int item;
    int stored;
  } cases[] = {{9, 512}, {0, 0}, {10, 1024}, {11, 100}, {-1, 100}};
  for (const Case& c : cases) {
    bool menuOpened = false, labelPainted = false;
    ZemFileReadRule rule{L"*.log", L"", 100};
    const bool ok = Run(&rule, true,
                        {Click(LimitBox()), Check([&](HWND) { menuOpened = ZemPopupMenuWindow() != nullptr; }),
                         Menu(7000 + c.item), Check([&](HWND d) {
                           ZemPopupMenuClose();
                           ZemRecordingReset();
                           RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                           const std::string label = ZemWideToUtf8(ZemRuleLimitText(c.stored));
                           for (const std::string& call : ZemRecordingCallsStartingWith("DrawText("))
                             if (call.find(label) != std::string::npos) labelPainted = true;
                         }),
                         Key(VK_RETURN)});
    EXPECT_TRUE(ok) << c.item;
    EXPECT_TRUE(menuOpened) << c.item;
    EXPECT_TRUE(labelPainted) << c.item;
    EXPECT_EQ(rule.sizeLimitMb, c.stored) << c.item;
  }
}

TEST_F(RuleDialog, DeactivationClosesItUnlessTheLimitMenuIsOpen) {
  bool stayedWithMenu = false;
  ZemFileReadRule rule{L"*.log", L"", 20};
  const bool ok = Run(&rule, true,
                      {Click(LimitBox()), Check([&](HWND) { SetActiveWindow(owner_); }),
                       Check([&](HWND d) {
                         stayedWithMenu = IsWindow(d);
                         ZemPopupMenuClose();
                         SetActiveWindow(d);
                       }),
                       Menu(7003), Check([&](HWND) { SetActiveWindow(owner_); })});
  EXPECT_TRUE(stayedWithMenu);
  EXPECT_FALSE(ok);
  EXPECT_EQ(rule.sizeLimitMb, 20);
}

TEST_F(RuleDialog, ANullRuleConfirmsAndTheDialogSitsOnTheWorkArea) {
  RECT placed{}, area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  bool lostTargetRebuilt = false;
  const bool ok = Run(nullptr, false,
                      {Check([&](HWND d) {
                         GetWindowRect(d, &placed);
                         // A lost target is rebuilt at the next paint.
                         ZemRecordingFailEndDraw(true);
                         RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                         ZemRecordingFailEndDraw(false);
                         ZemRecordingReset();
                         RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                         lostTargetRebuilt = !ZemRecordingCallsStartingWith("CreateTarget(").empty();
                       }),
                       Type(L"*.tmp"), Click([] {
                         ZemRuleLayout l;
                         ZemRuleDialogLayout(false, &l);
                         return l.ok;
                       }())});
  EXPECT_TRUE(ok);
  EXPECT_TRUE(lostTargetRebuilt);
  EXPECT_EQ(placed.right - placed.left, 420);
  EXPECT_EQ(placed.bottom - placed.top, 234);
  EXPECT_EQ(placed.left, area.left + (area.right - area.left - 420) / 2);
  EXPECT_EQ(placed.top, area.top + (area.bottom - area.top - 234) / 2);
}

}  // namespace

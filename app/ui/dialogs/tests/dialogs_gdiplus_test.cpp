// GDI+ goldens of the program's dialogs, drawn with the Chinese language
// file: the question dialog with its three button styles, the input dialog
// with a prompt and a typed text, and the rule dialog with its limit row and
// the required-wildcard error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config/user_data.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"

namespace {

std::wstring ExeDir() {
  wchar_t buf[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH);
  const std::wstring p(buf, n);
  return p.substr(0, p.find_last_of(L"\\/"));
}

// The capture taken inside a modal loop, once the dialog has painted.
struct Capture {
  std::function<void(HWND)> before;
  ZemImage image;
  int ticks = 0;
  bool taken = false;
  WPARAM closeKey = VK_ESCAPE;
};
Capture g_capture;
HWND (*g_dialog)() = nullptr;

void CALLBACK CaptureTick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND d = g_dialog ? g_dialog() : nullptr;
  if (!d) return;
  ++g_capture.ticks;
  if (g_capture.ticks == 1 && g_capture.before) g_capture.before(d);
  // On a loaded machine the shown dialog can take seconds to reach the
  // screen (the rule dialog needs about 4 s even on a quiet one): from the
  // 8th tick on, tried again at every tick for about 15 s.
  if (g_capture.ticks >= 8) {
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    g_capture.taken = ZemCaptureWindow(d, &g_capture.image);
    if (!g_capture.taken && g_capture.ticks < 8 + 375) return;
    KillTimer(nullptr, id);
    PostMessageW(d, WM_KEYDOWN, g_capture.closeKey, 0);
  }
}

class DialogGoldens : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    for (int i = 0; i < kZemLanguageCount; ++i) ZemLanguageTables()[i].clear();
    for (int i = 0; i < kZemLanguageCount; ++i)
      ZemLoadLanguageFile(ExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[i]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                             nullptr);
    record_.hwnd = owner_;
    ZemUseFakeDrawWindow(&record_);
    ZemCreateTextFormats();
  }
  void TearDown() override {
    ZemFreeTextFormats();
    DestroyWindow(owner_);
    ZemShutdownGdiPlus();
  }
  ZemFakeDrawWindow record_;
  HWND owner_ = nullptr;
};

// Runs a modal dialog under the capture timer until the capture is taken. A
// dialog closes as declined when another window takes the activation, and
// other test processes on the shared display activate theirs: a dialog
// closed before its capture is shown again (at most five times).
template <typename Show>
void ShowUntilCaptured(HWND (*dialog)(), const std::function<void(HWND)>& before, Show show) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    g_capture = Capture();
    g_capture.before = before;
    g_dialog = dialog;
    const UINT_PTR timer = SetTimer(nullptr, 0, 40, CaptureTick);
    show();
    KillTimer(nullptr, timer);
    if (g_capture.taken) return;
  }
}

TEST_F(DialogGoldens, Question) {
  int answer = 0;
  ShowUntilCaptured(ZemAskDialogWindow, nullptr, [&] {
    answer = ZemShowAskDialog(
        owner_, L"删除 3 个文件？", L"这些文件将移到回收站。之后可以从回收站还原它们。",
        R"([{"text":"删除","style":"danger"},{"text":"稍后"},{"text":"确定","style":"primary"}])");
  });
  EXPECT_EQ(answer, -1);
  ASSERT_TRUE(g_capture.taken);
  EXPECT_TRUE(ZemMatchesGolden(g_capture.image, "dialog-question"));
}

TEST_F(DialogGoldens, Input) {
  ZemImage image;
  bool captured = false;
  RECT rc{};
  bool visible = false;
  // Shown again when another process's window took the activation and so
  // closed it (see ShowUntilCaptured).
  for (int attempt = 0; attempt < 5 && !captured; ++attempt) {
    ZemShowInputDialog(owner_, L"添加到一句话收藏", L"给这句话起一个名字，之后可以在收藏里找到它。", L"上周的报告",
                       14006, L"名字");
    HWND d = ZemInputDialogWindow();
    ASSERT_NE(d, nullptr);
    ZemShowAndSettle(d, 400);
    RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // On a loaded machine the shown dialog can take seconds to reach the screen.
    captured = ZemCaptureWindow(d, &image);
    for (int i = 0; i < 50 && !captured && IsWindow(d); ++i) {
      ZemPumpMessages(100);
      RedrawWindow(d, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      captured = ZemCaptureWindow(d, &image);
    }
    if (IsWindow(d)) GetClientRect(d, &rc), visible = IsWindowVisible(d) != 0;
  }
  ASSERT_TRUE(captured) << "client " << rc.right << " x " << rc.bottom << ", visible " << visible;
  ZemInputDialogClose(false);
  EXPECT_TRUE(ZemMatchesGolden(image, "dialog-input"));
}

TEST_F(DialogGoldens, RuleWithLimitRowAndError) {
  // OK with a blank wildcard shows the error; the limit row shows 512 MB.
  const auto before = [](HWND d) {
    PostMessageW(d, 0x8000 + 1, 7009, 0);
    PostMessageW(d, WM_KEYDOWN, VK_RETURN, 0);
  };
  bool ok = true;
  ShowUntilCaptured(ZemRuleDialogWindow, before, [&] {
    ZemFileReadRule rule{L"  ", L"大日志", 0};
    ok = ZemShowRuleEditDialog(owner_, L"添加白名单规则", &rule, true);
  });
  EXPECT_FALSE(ok);
  ASSERT_TRUE(g_capture.taken);
  EXPECT_TRUE(ZemMatchesGolden(g_capture.image, "dialog-rule"));
}

}  // namespace

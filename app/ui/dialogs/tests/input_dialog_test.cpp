// The input dialog: layout, the posted result (OK with an empty text, Cancel),
// replacement by a second dialog, and the waiter.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

constexpr UINT kResult = WM_USER + 108;

class InputDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ZemUseRecordingBackEnd();
    if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
    owner_ = CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    if (ZemInputDialogWindow()) DestroyWindow(ZemInputDialogWindow());
    Results();
    DestroyWindow(owner_);
  }
  // The results posted to the owner: (request, text or "<none>").
  std::vector<std::pair<int, std::wstring>> Results() {
    std::vector<std::pair<int, std::wstring>> out;
    MSG m;
    while (PeekMessageW(&m, owner_, kResult, kResult, PM_REMOVE)) {
      std::unique_ptr<wchar_t[]> text(reinterpret_cast<wchar_t*>(m.lParam));
      out.emplace_back(static_cast<int>(m.wParam), text ? std::wstring(text.get()) : L"<none>");
    }
    return out;
  }
  HWND owner_ = nullptr;
};

TEST_F(InputDialog, LayoutOfAnEmptyPromptAndAWrappedOne) {
  ZemInputLayout l;
  ZemInputDialogLayout(L"", nullptr, &l);
  EXPECT_FLOAT_EQ(l.width, 380);
  EXPECT_FLOAT_EQ(l.promptHeight, 18);
  EXPECT_FLOAT_EQ(l.height, 158);
  const ZemRect field = l.field, ok = l.ok, cancel = l.cancel;
  EXPECT_EQ((std::vector<float>{field.left, field.top, field.right, field.bottom}), (std::vector<float>{16, 60, 364, 90}));
  EXPECT_EQ((std::vector<float>{ok.left, ok.top, ok.right, ok.bottom}), (std::vector<float>{268, 116, 348, 146}));
  EXPECT_EQ((std::vector<float>{cancel.left, cancel.top, cancel.right, cancel.bottom}),
            (std::vector<float>{180, 116, 260, 146}));
  ZemTextFormat* f = nullptr;
  ZemMakeTextFormat(&f, 11, 1, kZemWeightNormal, kZemAlignLeading, kZemParagraphNear, kZemWrapCharacter, false);
  ZemActiveOps->SetFormatLineSpacing(f, kZemLineSpacingUniform, 16.5f, 11.2f);
  ZemInputLayout wrapped;
  // 40 CJK characters of 11 px do not fit in 348: three lines of 16.5.
  ZemInputDialogLayout(std::wstring(80, L'报'), f, &wrapped);
  EXPECT_FLOAT_EQ(wrapped.promptHeight, 16.5f * 3);
  EXPECT_FLOAT_EQ(wrapped.height, 158 - 18 + 16.5f * 3);
  ZemReleaseTextFormat(f);
}

TEST_F(InputDialog, OkPostsTheTextEvenWhenEmptyAndCancelPostsNothing) {
  ZemShowInputDialog(owner_, L"T", L"", L"", 14006, L"");
  ASSERT_NE(ZemInputDialogWindow(), nullptr);
  EXPECT_TRUE(ZemIsModalDialogWindow(owner_));
  ZemInputDialogClose(true);
  EXPECT_EQ(ZemInputDialogWindow(), nullptr);
  EXPECT_FALSE(ZemIsModalDialogWindow(owner_));
  ZemShowInputDialog(owner_, L"T", L"", L"alias", 1030, L"");
  EXPECT_EQ(ZemInputDialogBox().text, L"alias");
  EXPECT_EQ(ZemInputDialogBox().caret, 5);
  ZemInputDialogClose(false);
  EXPECT_EQ(Results(), (std::vector<std::pair<int, std::wstring>>{{14006, L""}, {1030, L"<none>"}}));
}

TEST_F(InputDialog, ASecondDialogReplacesTheFirstSilently) {
  ZemShowInputDialog(owner_, L"first", L"", L"a", 1, L"");
  HWND first = ZemInputDialogWindow();
  ZemShowInputDialog(owner_, L"second", L"", L"b", 2, L"");
  EXPECT_FALSE(IsWindow(first));
  // Keys reach the box; Enter confirms.
  SendMessageW(ZemInputDialogWindow(), WM_CHAR, L'c', 0);
  SendMessageW(ZemInputDialogWindow(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(Results(), (std::vector<std::pair<int, std::wstring>>{{2, L"bc"}}));
}

TEST_F(InputDialog, AWaiterGetsTheFlagAndTheTextOnlyOnOk) {
  std::wstring text = L"as left";
  bool done = false, confirmed = true;
  ZemShowInputDialog(owner_, L"T", L"", L"typed", 3, L"");
  ZemInputWaiter() = ZemInputDialogWaiter{&text, &done, &confirmed};
  SendMessageW(ZemInputDialogWindow(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_TRUE(done);
  EXPECT_FALSE(confirmed);
  EXPECT_EQ(text, L"as left");
  done = false;
  // Confirmed empty: told apart from the cancel above.
  ZemShowInputDialog(owner_, L"T", L"", L"", 3, L"");
  ZemInputWaiter() = ZemInputDialogWaiter{&text, &done, &confirmed};
  ZemInputDialogClose(true);
  EXPECT_TRUE(done);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(text, L"");
  done = false;
  ZemShowInputDialog(owner_, L"T", L"", L"typed", 3, L"");
  ZemInputWaiter() = ZemInputDialogWaiter{&text, &done};
  ZemInputDialogClose(true);
  EXPECT_TRUE(done);
  EXPECT_EQ(text, L"typed");
  EXPECT_TRUE(Results().empty());
}

TEST_F(InputDialog, AReplacedDialogTakesItsWaiterWithIt) {
  std::wstring text = L"as left";
  bool done = false;
  ZemShowInputDialog(owner_, L"first", L"", L"old", 1, L"");
  ZemInputWaiter() = ZemInputDialogWaiter{&text, &done};
  ZemShowInputDialog(owner_, L"second", L"", L"new", 2, L"");
  ZemInputDialogClose(true);
  // The first caller's string and flag are untouched; the second answers by message.
  EXPECT_FALSE(done);
  EXPECT_EQ(text, L"as left");
  EXPECT_EQ(Results(), (std::vector<std::pair<int, std::wstring>>{{2, L"new"}}));
}

}  // namespace

// Copy from the builder window through the real clipboard.
#include <windows.h>
#include <gtest/gtest.h>
#include <zemlok.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plugins/querysmith/tests/builder_window_fixture.h"

namespace querysmith {
namespace {

HWND Window() { return testing::BuilderWindow(); }

using Clipboard = testing::BuilderWindowTest;

// Copy through the real clipboard: the first Copy of a session places the
// text for the builder window; a clipboard that another thread holds open is
// reported, not passed off as copied.
TEST_F(Clipboard, CopyPlacesTheTextOnTheRealClipboardOrSaysItDidNot) {
  Open(3);
  auto press = [&] {
    const RectF copy = P().layout.copyRect;
    const LPARAM at = MAKELPARAM(static_cast<int>(copy.x + 10), static_cast<int>(copy.y + 10));
    SendMessageW(Window(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(Window(), WM_LBUTTONUP, 0, at);
  };
  auto clipboardText = [] {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
        text = p;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
    return text;
  };
  ASSERT_GT(P().layout.copyRect.w, 0);
  press();
  EXPECT_EQ(clipboardText(), L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'");
  EXPECT_EQ(S().statusText, L"SQL 已复制到剪贴板");

  S().statusText = L"before";
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr), release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool held = OpenClipboard(own) != FALSE;
    SetEvent(opened);
    WaitForSingleObject(release, 10000);
    if (held) CloseClipboard();
    DestroyWindow(own);
  });
  WaitForSingleObject(opened, 10000);
  press();
  EXPECT_EQ(S().statusText, L"复制失败: 剪贴板正被占用, 请稍后再试");
  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);
  EXPECT_EQ(clipboardText(), L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'");

  // Closed and opened again: the new window owns the next Copy.
  DestroySqlBuilderWindow();
  Open(3);
  S().conditions.clear();
  RegenerateSql(&Plugin().builder);
  press();
  EXPECT_EQ(clipboardText(), L"SELECT * FROM alltable\nWHERE FAttr !~ '[SH]'");
  EXPECT_EQ(S().statusText, L"SQL 已复制到剪贴板");
}

// Another thread holds the clipboard open until Release or the end of the
// scope.
class HeldClipboard {
 public:
  HeldClipboard() {
    holder_ = std::thread([this] {
      HWND own = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
      held_ = OpenClipboard(own) != FALSE;
      SetEvent(opened_);
      WaitForSingleObject(release_, 10000);
      if (held_) CloseClipboard();
      DestroyWindow(own);
    });
    WaitForSingleObject(opened_, 10000);
  }
  ~HeldClipboard() {
    Release();
    CloseHandle(opened_);
    CloseHandle(release_);
  }
  bool held() const { return held_; }
  void Release() {
    SetEvent(release_);
    if (holder_.joinable()) holder_.join();
  }

 private:
  HANDLE opened_ = CreateEventW(nullptr, TRUE, FALSE, nullptr), release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  bool held_ = false;
  std::thread holder_;
};

// Ctrl+X while another window holds the clipboard: the field's and the
// preview's text stay (nothing in the builder undoes a cut) and the status
// says the copy failed; once the clipboard is free the cut takes the text.
TEST_F(Clipboard, ACutTheClipboardDidNotTakeKeepsTheTextAndSaysSo) {
  Open(3);
  SqlCondition path;
  path.field = kFieldPath;
  path.value = L"D:\\Work";
  S().conditions[0] = path;
  RegenerateSql(&Plugin().builder);
  Relayout(&P());
  const std::vector<std::wstring> lines = S().preview.lines;
  auto cutField = [&] {
    FocusTextField(&P(), *P().layout.Find(kValueBox, 0), 0);
    FieldKeyDown(&P(), 'A', true, false);
    FieldKeyDown(&P(), 'X', true, false);
  };
  auto cutPreview = [&] {
    const RectF box = P().layout.previewBox;
    PressPreview(&P(), box.x + 20, box.y + 10);
    PreviewKeyDown(&P(), 'A', true, false);
    PreviewKeyDown(&P(), 'X', true, false);
  };
  {
    HeldClipboard held;
    ASSERT_TRUE(held.held());
    for (auto cut : {std::function<void()>(cutField), std::function<void()>(cutPreview)}) {
      S().statusText = L"before";
      cut();
      EXPECT_EQ(S().conditions[0].value, L"D:\\Work");
      EXPECT_EQ(S().preview.lines, lines);
      EXPECT_EQ(S().statusText, L"复制失败: 剪贴板正被占用, 请稍后再试");
    }
  }
  cutField();
  EXPECT_EQ(S().conditions[0].value, L"");
  std::wstring text;
  if (OpenClipboard(nullptr)) {
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT))
      if (const wchar_t* c = static_cast<const wchar_t*>(GlobalLock(h))) {
        text = c;
        GlobalUnlock(h);
      }
    CloseClipboard();
  }
  EXPECT_EQ(text, L"D:\\Work");
}

}  // namespace
}  // namespace querysmith

// Copy from the builder window through the real clipboard.
#include <windows.h>
#include <gtest/gtest.h>
#include <zemlok.h>

#include <string>
#include <thread>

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

}  // namespace
}  // namespace querysmith

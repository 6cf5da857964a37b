#include <gtest/gtest.h>

#include "app/base/window_class.h"

namespace {

LRESULT CALLBACK First(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
LRESULT CALLBACK Second(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

// Tool windows get double clicks; a second registration keeps the first procedure.
TEST(WindowClass, RegisteredOnceWithDoubleClicksAndTheArrow) {
  ASSERT_TRUE(ZemEnsureToolWindowClass(L"ZEM_ClassTest", First));
  EXPECT_TRUE(ZemEnsureToolWindowClass(L"ZEM_ClassTest", Second));
  WNDCLASSEXW wc{sizeof wc};
  ASSERT_TRUE(GetClassInfoExW(GetModuleHandleW(nullptr), L"ZEM_ClassTest", &wc));
  EXPECT_EQ(wc.lpfnWndProc, First);
  EXPECT_TRUE(wc.style & CS_DBLCLKS);
  EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace

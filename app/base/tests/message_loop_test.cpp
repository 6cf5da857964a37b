#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/base/message_loop.h"

namespace {

HWND MakeWindow(const wchar_t* className, WNDPROC procedure) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, className, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  if (h) ShowWindow(h, SW_SHOWNOACTIVATE);
  return h;
}

// Runs the loop until a quit, or 5 s (a quit posted to the thread).
void RunLoop() {
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const DWORD ui = GetCurrentThreadId();
  std::thread guard([done, ui] {
    if (WaitForSingleObject(done, 5000) == WAIT_TIMEOUT) PostThreadMessageW(ui, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (ZemGetLoopMessage(&msg) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  SetEvent(done);
  guard.join();
  CloseHandle(done);
}

// A window whose every paint asks for the next one still gets its timers
// from the UI loop: the 800 ms one fires near its time, and so does a
// 2 s one (on the old loop neither came before the end of the case).
namespace {
struct RepaintingWindow {
  int paints = 0;
  ULONGLONG started = 0, at800 = 0, at2000 = 0;
};
RepaintingWindow g_repainting;
LRESULT CALLBACK RepaintingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      ++g_repainting.paints;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_TIMER:
      KillTimer(hwnd, wParam);
      (wParam == 15 ? g_repainting.at800 : g_repainting.at2000) = GetTickCount64() - g_repainting.started;
      // Posted: the quit flag of PostQuitMessage waits behind the paints.
      if (g_repainting.at800 && g_repainting.at2000) PostThreadMessageW(GetCurrentThreadId(), WM_QUIT, 0, 0);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}
}  // namespace

TEST(MessageLoop, AWindowThatKeepsPaintingStillGetsItsTimers) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = RepaintingProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemRepaintingTest";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, L"ZemRepaintingTest", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  g_repainting = RepaintingWindow{};
  g_repainting.started = GetTickCount64();
  SetTimer(h, 15, 800, nullptr);
  SetTimer(h, 13, 2000, nullptr);
  // The end of the case when the timers never come: a posted quit passes paints.
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const DWORD ui = GetCurrentThreadId();
  std::thread guard([done, ui] {
    if (WaitForSingleObject(done, 5000) == WAIT_TIMEOUT) PostThreadMessageW(ui, WM_QUIT, 0, 0);
  });
  MSG msg;
  while (ZemGetLoopMessage(&msg) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  SetEvent(done);
  guard.join();
  CloseHandle(done);
  DestroyWindow(h);
  // A quit ends the loop, as GetMessageW's 0 does.
  PostQuitMessage(0);
  EXPECT_EQ(ZemGetLoopMessage(&msg), FALSE);
  EXPECT_GT(g_repainting.paints, 10);  // it did keep painting
  EXPECT_GE(g_repainting.at800, 790u);
  EXPECT_LT(g_repainting.at800, 1600u);
  EXPECT_GE(g_repainting.at2000, 1990u);
  EXPECT_LT(g_repainting.at2000, 3500u);
}


// The user types while the UI thread is busy and a timer falls due meanwhile
// (the first-run guide's 800 ms, which takes the keys): the keys queued before
// it fired come first, the timer then, ahead of the window's paint.
struct TypedDuringWork {
  HWND box = nullptr;
  ULONGLONG started = 0;
  std::string events;
};
TypedDuringWork g_typed;
constexpr UINT kBusy = WM_APP + 1;
LRESULT CALLBACK TypedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto at = [](ULONGLONG ms) {
    while (GetTickCount64() - g_typed.started < ms) Sleep(5);
  };
  switch (message) {
    case kBusy:
      g_typed.events += "busy,";
      at(700);
      PostMessageW(g_typed.box, WM_CHAR, 'a', 0);
      PostMessageW(g_typed.box, WM_CHAR, 'b', 0);
      at(900);
      return 0;
    case WM_CHAR:
      g_typed.events += static_cast<char>(wParam);
      g_typed.events += ',';
      return 0;
    case WM_TIMER:
      KillTimer(hwnd, wParam);
      g_typed.events += "timer,";
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      g_typed.events += "paint,";
      if (g_typed.events.find("timer,") != std::string::npos) PostQuitMessage(0);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

TEST(MessageLoop, KeysQueuedBeforeATimerFiresComeBeforeIt) {
  g_typed = TypedDuringWork{};
  HWND h = MakeWindow(L"ZemTypedDuringWorkTest", TypedProc);
  ASSERT_NE(h, nullptr);
  g_typed.box = h;
  g_typed.started = GetTickCount64();
  SetTimer(h, 15, 800, nullptr);
  PostMessageW(h, kBusy, 0, 0);
  InvalidateRect(h, nullptr, FALSE);
  RunLoop();
  DestroyWindow(h);
  const size_t busy = g_typed.events.find("busy,");
  ASSERT_NE(busy, std::string::npos) << g_typed.events;
  EXPECT_EQ(g_typed.events.substr(busy), "busy,a,b,timer,paint,");
}

// Timers that are always due (a handler longer than its period, two timers
// whose handlers fill their period) still let a paint and a posted message
// through soon after they were asked for.
struct AlwaysDue {
  int handlerMs = 0;
  ULONGLONG started = 0, askedAt = 0, paintAt = 0, postedAt = 0;
  std::vector<UINT_PTR> timers;
};
AlwaysDue g_due;
constexpr UINT kProbe = WM_APP + 2;
void EndWhenBothCame(HWND hwnd) {
  if (!g_due.paintAt || !g_due.postedAt) return;
  for (UINT_PTR id : g_due.timers) KillTimer(hwnd, id);
  PostQuitMessage(0);
}
LRESULT CALLBACK AlwaysDueProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const ULONGLONG now = GetTickCount64() - g_due.started;
  switch (message) {
    case WM_TIMER:
      Sleep(g_due.handlerMs);
      if (!g_due.askedAt && now >= 100) {
        g_due.askedAt = GetTickCount64() - g_due.started;
        InvalidateRect(hwnd, nullptr, FALSE);
        PostMessageW(hwnd, kProbe, 0, 0);
      }
      // Past this the timers go, so a loop that starves the rest still ends.
      if (now >= 1500)
        for (UINT_PTR id : g_due.timers) KillTimer(hwnd, id);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      if (g_due.askedAt && !g_due.paintAt) g_due.paintAt = now;
      EndWhenBothCame(hwnd);
      return 0;
    }
    case kProbe:
      g_due.postedAt = now;
      EndWhenBothCame(hwnd);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

TEST(MessageLoop, TimersThatAreAlwaysDueLeavePaintAndPostedMessagesTheirTurn) {
  const struct {
    const char* name;
    std::vector<UINT> periods;
    int handlerMs;
  } cases[] = {
      {"a 10 ms timer of 15 ms handlers", {10}, 15},
      {"two 30 ms timers of 16 ms handlers", {30, 30}, 16},
  };
  for (const auto& c : cases) {
    g_due = AlwaysDue{};
    g_due.handlerMs = c.handlerMs;
    HWND h = MakeWindow(L"ZemAlwaysDueTest", AlwaysDueProc);
    ASSERT_NE(h, nullptr);
    UpdateWindow(h);
    g_due.started = GetTickCount64();
    for (size_t i = 0; i < c.periods.size(); ++i) {
      g_due.timers.push_back(i + 1);
      SetTimer(h, i + 1, c.periods[i], nullptr);
    }
    RunLoop();
    DestroyWindow(h);
    ASSERT_GT(g_due.askedAt, 0u) << c.name;
    EXPECT_GT(g_due.paintAt, 0u) << c.name;
    EXPECT_LT(g_due.paintAt - g_due.askedAt, 300u) << c.name << ": asked at " << g_due.askedAt << ", painted at "
                                                   << g_due.paintAt;
    EXPECT_GT(g_due.postedAt, 0u) << c.name;
    EXPECT_LT(g_due.postedAt - g_due.askedAt, 300u) << c.name << ": posted at " << g_due.askedAt << ", handled at "
                                                    << g_due.postedAt;
  }
}

}  // namespace

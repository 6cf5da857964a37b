// A detached job's thread whose body has ended while its starter is still in
// the start call (a starter the system preempted): while its exit runs, a
// thread of the system asks for its C++ thread id, then starts and joins a
// std::thread. With a detached std::thread as the job's thread the run-time
// record the exit still holds goes to that thread, and on to the std::thread
// it starts: both have one id and the join throws.
#include "engine/foundation/threads/detached_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <system_error>
#include <thread>

#include "engine/foundation/win32.h"

extern "C" void(WINAPI* __imp_Sleep)(DWORD);

namespace {

HANDLE g_held = CreateEventW(nullptr, TRUE, FALSE, nullptr);     // the job's exit has begun
HANDLE g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // and may go on
std::atomic<DWORD> g_jobThread{0};
std::atomic<DWORD> g_starter{0};
void(WINAPI* g_sleep)(DWORD) = nullptr;

// Runs before the C++ run-time's own thread-exit hook (.CRT$XLF).
void NTAPI HoldJobExit(PVOID, DWORD reason, PVOID) {
  const DWORD job = g_jobThread.load();
  if (reason != DLL_THREAD_DETACH || job == 0 || GetCurrentThreadId() != job) return;
  SetEvent(g_held);
  WaitForSingleObject(g_release, 5000);
}
extern "C" __attribute__((section(".CRT$XLB"), used)) const PIMAGE_TLS_CALLBACK zem_test_hold_job_exit = HoldJobExit;

// The run-time's thread start ends with Sleep(0): the starter is held there
// until the job's body has ended.
void WINAPI HeldStarterSleep(DWORD ms) {
  if (ms == 0 && GetCurrentThreadId() == g_starter.load()) WaitForSingleObject(g_held, 5000);
  g_sleep(ms);
}

void SetSleep(void(WINAPI* to)(DWORD)) {
  DWORD was = 0;
  VirtualProtect(&__imp_Sleep, sizeof __imp_Sleep, PAGE_READWRITE, &was);
  __imp_Sleep = to;
  VirtualProtect(&__imp_Sleep, sizeof __imp_Sleep, was, &was);
}

// A system thread that has not asked for its C++ thread id yet.
struct Asker {
  HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE ask = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE asked = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE join = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE joined = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string outcome = "no answer";

  static DWORD WINAPI Main(void* p) {
    Asker& a = *static_cast<Asker*>(p);
    SetEvent(a.running);
    WaitForSingleObject(a.ask, 5000);
    (void)std::this_thread::get_id();
    SetEvent(a.asked);
    WaitForSingleObject(a.join, 5000);
    try {
      auto* t = new std::thread([] { Sleep(20); });  // left behind if its join throws
      t->join();
      delete t;
      a.outcome = "joined";
    } catch (const std::system_error& e) {
      a.outcome = std::string("the join threw: ") + e.what();
    }
    SetEvent(a.joined);
    return 0;
  }
};

TEST(DetachedThread, AJobEndedBeforeItsStarterWentOnLeavesNoThreadIdToShare) {
  Asker asker;
  HANDLE thread = CreateThread(nullptr, 0, &Asker::Main, &asker, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Its start is done before the job's exit holds the loader lock (a thread
  // still starting would wait for it there).
  ASSERT_EQ(WaitForSingleObject(asker.running, 5000), WAIT_OBJECT_0);
  g_sleep = __imp_Sleep;
  SetSleep(&HeldStarterSleep);
  g_starter.store(GetCurrentThreadId());
  const bool started = zem::StartDetachedThread([] { g_jobThread.store(GetCurrentThreadId()); });
  g_starter.store(0);
  SetSleep(g_sleep);
  ASSERT_TRUE(started);
  ASSERT_EQ(WaitForSingleObject(g_held, 5000), WAIT_OBJECT_0) << "the job's thread did not end";
  HANDLE job = OpenThread(SYNCHRONIZE, FALSE, g_jobThread.load());
  SetEvent(asker.ask);
  EXPECT_EQ(WaitForSingleObject(asker.asked, 5000), WAIT_OBJECT_0);
  SetEvent(g_release);
  if (job) {
    EXPECT_EQ(WaitForSingleObject(job, 5000), WAIT_OBJECT_0);
  }
  g_jobThread.store(0);
  SetEvent(asker.join);
  EXPECT_EQ(WaitForSingleObject(asker.joined, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(asker.outcome, "joined");
  WaitForSingleObject(thread, 5000);
  CloseHandle(thread);
  if (job) CloseHandle(job);
}

}  // namespace

// The job channel to the host's UI thread: request threads queue a job, wake
// the plug-in's message-only window with a posted message and wait with a
// time-out; the window procedure runs one job at a time, in order, never one
// inside another (a modal box inside a job pumps our wake-ups: they take
// nothing while it runs, and the re-post after it catches up).
//
// Stopping never waits for the UI thread: closing the channel fails new jobs
// and releases every waiter at once; the window and the queue go when no job
// runs, which for a stop from inside a job is right after that job.
#include <windows.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

constexpr UINT kWakeMessage = WM_APP + 21;
constexpr UINT kNoticeMessage = WM_APP + 22;
constexpr const wchar_t* kWindowClass = L"ZemDataApiMsg";

struct UiJob {
  std::string name;
  UiWork work;
  std::string out;
  std::string error;
  HANDLE event = nullptr;
  std::atomic<bool> done{false};
  std::atomic<bool> abandoned{false};
  ~UiJob() {
    if (event) CloseHandle(event);
  }
};

struct Channel {
  std::mutex lock;  // the queue, busy, tearDownPending
  std::deque<std::shared_ptr<UiJob>> queue;
  bool busy = false;
  bool tearDownPending = false;
  std::atomic<HWND> window{nullptr};
  std::atomic<bool> open{false};     // takes new jobs
  std::atomic<bool> closing{false};  // a stop is under way
  HANDLE closed = nullptr;           // manual-reset: set while closed
};

Channel g_ch;

void DestroyWindowNow() {
  HWND w = g_ch.window.exchange(nullptr);
  if (w) DestroyWindow(w);
  std::deque<std::shared_ptr<UiJob>> dropped;
  {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    dropped.swap(g_ch.queue);
    g_ch.tearDownPending = false;
  }
}

LRESULT CALLBACK UiMsgWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kNoticeMessage) {
    ShowPendingNotice();
    return 0;
  }
  if (msg != kWakeMessage) return DefWindowProcW(hwnd, msg, wp, lp);
  std::shared_ptr<UiJob> job;
  {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    if (!g_ch.busy) {
      while (!g_ch.queue.empty()) {
        std::shared_ptr<UiJob> head = std::move(g_ch.queue.front());
        g_ch.queue.pop_front();
        if (!head->abandoned.load()) {
          job = std::move(head);
          g_ch.busy = true;
          break;
        }
      }
    }
  }
  if (!job) return 0;
  if (!job->abandoned.load()) {
    int code = 0;
    try {
      code = job->work(&job->out, &job->error);
    } catch (...) {
      if (job->error.empty()) job->error = "插件内部错误";
      code = -1;
    }
    if (code != 0 && code != -99 && job->error.empty()) job->error = HostCodeText(code);
  }
  job->done = true;
  bool more = false, tearDown = false;
  {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    g_ch.busy = false;
    more = !g_ch.queue.empty();
    tearDown = g_ch.tearDownPending;
  }
  SetEvent(job->event);
  if (tearDown) {
    DestroyWindowNow();
  } else if (more) {
    PostMessageW(hwnd, kWakeMessage, 0, 0);
  }
  return 0;
}

}  // namespace

uint32_t UiTimeoutMs(uint32_t kind) {
  if (kind & 0x10) return 300000;
  if (kind & 2) return 20000;
  return 8000;
}

bool UiChannelAlive() { return g_ch.window.load() != nullptr && g_ch.open.load(); }
bool UiChannelClosing() { return g_ch.closing.load(); }

bool UiChannelOpen() {
  if (g_ch.window.load()) {
    // A stop from inside a job left the window for after that job: keep it.
    std::lock_guard<std::mutex> hold(g_ch.lock);
    g_ch.tearDownPending = false;
  } else {
    // The class belongs to this DLL, whose window procedure it names.
    HMODULE inst = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&UiMsgWndProc), &inst);
    WNDCLASSEXW existing{sizeof(existing)};
    if (!GetClassInfoExW(inst, kWindowClass, &existing)) {
      WNDCLASSEXW wc{sizeof(wc)};
      wc.lpfnWndProc = UiMsgWndProc;
      wc.hInstance = inst;
      wc.lpszClassName = kWindowClass;
      RegisterClassExW(&wc);
    }
    g_ch.window = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, nullptr);
  }
  if (!g_ch.closed) g_ch.closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_ch.closed) ResetEvent(g_ch.closed);
  g_ch.closing = false;
  g_ch.open = g_ch.window.load() != nullptr;
  return g_ch.open.load();
}

bool UiChannelPostNotice() {
  HWND window = g_ch.window.load();
  return window && g_ch.open.load() && PostMessageW(window, kNoticeMessage, 0, 0);
}

void UiChannelClose() {
  g_ch.closing = true;
  g_ch.open = false;
  if (g_ch.closed) SetEvent(g_ch.closed);
}

void UiChannelTearDown() {
  {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    if (g_ch.busy) {
      g_ch.tearDownPending = true;
      return;
    }
  }
  DestroyWindowNow();
}

bool RunOnUiThread(const std::string& name, UiWork work, uint32_t timeoutMs, std::string* out,
                   std::string* error) {
  auto fail = [error](const std::string& text) {
    if (error) *error = text;
    return false;
  };
  HWND window = g_ch.window.load();
  if (g_ch.closing.load()) return fail(kUiClosed);
  if (!window || !g_ch.open.load()) return fail(kUiNoChannel);
  auto job = std::make_shared<UiJob>();
  job->name = name;
  job->work = std::move(work);
  job->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!job->event) return fail("CreateEvent 失败");
  {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    g_ch.queue.push_back(job);
  }
  if (!PostMessageW(window, kWakeMessage, 0, 0)) {
    std::lock_guard<std::mutex> hold(g_ch.lock);
    for (auto it = g_ch.queue.begin(); it != g_ch.queue.end(); ++it) {
      if (*it == job) {
        g_ch.queue.erase(it);
        break;
      }
    }
    return fail("投递到 UI 线程失败");
  }
  HANDLE waits[2] = {job->event, g_ch.closed};
  DWORD n = g_ch.closed ? 2 : 1;
  DWORD rc = WaitForMultipleObjects(n, waits, FALSE, timeoutMs);
  if (rc == WAIT_OBJECT_0 || job->done.load()) {
    if (job->error.empty()) {
      if (out) *out = job->out;
      return true;
    }
    return fail(job->error);
  }
  job->abandoned = true;
  if (rc == WAIT_OBJECT_0 + 1) return fail(kUiClosed);
  return fail("等宿主 UI 线程执行超时 (" + name + ")");
}

}  // namespace agentgate

// The sidebar plug-ins' worker thread, its events and message-only window.
#include <windows.h>

#include "plugins/sidebarkit/sidebarkit.h"

// Runs one function on a background thread and lets it report back through a message-only window.
// Start builds the events, the window and the thread, and undoes everything if one is missing. The
// body can loop on WaitForWork and call Publish, whose posted message runs onPublish on the thread
// that called Start, once that thread pumps messages. Stop signals and waits for the thread; the
// destructor frees the rest.
struct SidebarWorker::State {
  CRITICAL_SECTION lock;
  HANDLE workEvent = nullptr, stopEvent = nullptr, thread = nullptr;
  HWND window = nullptr;
  HMODULE module = nullptr;
  std::function<void()> body, onPublish;
};

namespace {

constexpr UINT kPublish = WM_APP + 1;

LRESULT CALLBACK WorkerWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kPublish) {
    auto* onPublish = reinterpret_cast<std::function<void()>*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (onPublish && *onPublish) (*onPublish)();
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

DWORD WINAPI WorkerThread(void* param) {
  auto* s = static_cast<SidebarWorker::State*>(param);
  s->body();
  // The host may let the DLL go once Shutdown returned; this code stays
  // mapped until the thread is done with it.
  FreeLibraryAndExitThread(s->module, 0);
  return 0;
}

}  // namespace

namespace {

void Release(SidebarWorker::State* s) {
  if (!s) return;
  // Windows lets only the thread that created a window destroy it, so this must run on the thread
  // that called Start.
  if (s->window) DestroyWindow(s->window);
  if (s->workEvent) CloseHandle(s->workEvent);
  if (s->stopEvent) CloseHandle(s->stopEvent);
  if (s->thread) CloseHandle(s->thread);
  DeleteCriticalSection(&s->lock);
  delete s;
}

}  // namespace

SidebarWorker::~SidebarWorker() { Release(s_); }

bool SidebarWorker::Start(const wchar_t* windowClass, std::function<void()> body, std::function<void()> onPublish) {
  if (s_) return false;
  s_ = new State;
  InitializeCriticalSection(&s_->lock);
  s_->body = std::move(body);
  s_->onPublish = std::move(onPublish);
  // Auto-reset: one wait uses up the signal, and several requests made before that wait fold into
  // one.
  s_->workEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Manual reset: once set it stays set, so WaitForWork and Stopping both keep seeing it.
  s_->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  if (!GetClassInfoW(instance, windowClass, &wc)) {
    wc = WNDCLASSW{};
    wc.lpfnWndProc = WorkerWndProc;
    wc.hInstance = instance;
    wc.lpszClassName = windowClass;
    RegisterClassW(&wc);
  }
  if (s_->workEvent && s_->stopEvent)
    s_->window = CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (s_->window) {
    // The window keeps a pointer into the state, so Release destroys the window before deleting
    // the state. It is set before the thread starts, ready for a first Publish.
    SetWindowLongPtrW(s_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&s_->onPublish));
    // Takes a reference on the module holding this code before the thread exists. The thread gives
    // it back as it exits, or FreeLibrary does when no thread could be made.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&WorkerThread),
                           &s_->module)) {
      s_->thread = CreateThread(nullptr, 0, WorkerThread, s_, 0, nullptr);
      if (!s_->thread) FreeLibrary(s_->module);
    }
  }
  if (s_->thread) return true;
  Release(s_);
  s_ = nullptr;
  return false;
}

bool SidebarWorker::WaitForWork() {
  const HANDLE events[2] = {s_->stopEvent, s_->workEvent};
  // When both events are set the lower index wins, so a stop is seen before pending work.
  return WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool SidebarWorker::Stopping() const { return !s_ || WaitForSingleObject(s_->stopEvent, 0) == WAIT_OBJECT_0; }

void SidebarWorker::RequestWork() {
  if (s_) SetEvent(s_->workEvent);
}

void SidebarWorker::Publish() {
  HWND window = nullptr;
  {
    SidebarLocked l(*this);
    window = s_->window;
  }
  if (window) PostMessageW(window, kPublish, 0, 0);
}

void SidebarWorker::Lock() { EnterCriticalSection(&s_->lock); }
void SidebarWorker::Unlock() { LeaveCriticalSection(&s_->lock); }

bool SidebarWorker::Stop(uint32_t ms) {
  if (!s_) return true;
  SetEvent(s_->stopEvent);
  // The worker first, then its window.
  const bool ended = !s_->thread || WaitForSingleObject(s_->thread, ms) == WAIT_OBJECT_0;
  HWND window = nullptr;
  {
    SidebarLocked l(*this);
    window = s_->window;
    // Cleared under the lock, so a later Publish posts nothing and Release does not destroy the
    // window a second time.
    s_->window = nullptr;
  }
  if (window) DestroyWindow(window);
  return ended;
}

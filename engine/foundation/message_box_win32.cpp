// Message-box funnel: shows the box through MessageBoxW, or records it.
#include "message_box.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>

#include "win32.h"

namespace zem {
namespace {

// The mutex guards the three fields below it; every access after construction holds it.
struct Recorder {
  std::mutex mutex;
  bool on = false;
  int answer = IDOK;
  std::vector<RecordedMessageBox> boxes;
};

// The environment is read once, on the first call; later changes to it have no effect, while
// SetMessageBoxRecording still overrides the result. The object is never deleted, so boxes raised
// during static destruction still find it.
Recorder& TheRecorder() {
  static Recorder* recorder = [] {
    auto* r = new Recorder;
    const char* mode = std::getenv("ZEM_MESSAGEBOX");
    if (mode && std::string(mode) == "record") {
      r->on = true;
      if (const char* a = std::getenv("ZEM_MESSAGEBOX_ANSWER")) r->answer = std::atoi(a);
      // atoi gives 0 for text that is not a number, and that becomes IDOK too. An answer of "6"
      // means IDYES.
      if (r->answer == 0) r->answer = IDOK;
    }
    return r;
  }();
  return *recorder;
}

std::atomic<bool (*)()> g_mustNotBlock{nullptr};

// Texts of the detached boxes on screen now.
std::mutex g_detachedMutex;
// Callers hold g_detachedMutex. The set is never destroyed, because a detached thread may still
// erase its text while the process is ending.
std::set<std::wstring>& DetachedTexts() {
  static auto* texts = new std::set<std::wstring>();
  return *texts;
}

// Holds copies of the texts, since the caller returns before the box closes. ShowDetached owns it
// once its thread has started.
struct DetachedBox {
  std::wstring text;
  std::wstring caption;
  unsigned type;
};

DWORD WINAPI ShowDetached(void* p) {
  auto* box = static_cast<DetachedBox*>(p);
  // No owner: the box must not wait on a window of the blocked caller.
  MessageBoxW(nullptr, box->text.c_str(), box->caption.c_str(), box->type | MB_SETFOREGROUND);
  {
    std::lock_guard<std::mutex> g(g_detachedMutex);
    // Done only after the box has closed, which allows the same text to be shown again, and before
    // the delete, since the key is read from box.
    DetachedTexts().erase(box->text);
  }
  delete box;
  return 0;
}

// The text is registered before the thread starts, so two callers racing with the same text
// produce one box. Only the text counts: a different caption or type does not bring up a second
// box.
int ShowWithoutBlocking(const std::wstring& text, unsigned type, const std::wstring& caption) {
  {
    std::lock_guard<std::mutex> g(g_detachedMutex);
    if (!DetachedTexts().insert(text).second) return IDNO;  // the same text is on screen
  }
  auto* box = new DetachedBox{text, caption, type};
  HANDLE h = CreateThread(nullptr, 0, ShowDetached, box, 0, nullptr);
  if (h) {
    // Gives up only the handle; the thread runs on.
    CloseHandle(h);
  } else {
    // Without a thread nobody else would remove the text, and it would be suppressed for the rest
    // of the process.
    std::lock_guard<std::mutex> g(g_detachedMutex);
    DetachedTexts().erase(text);
    delete box;
  }
  return IDNO;
}

}  // namespace

void SetMessageBoxBlockingProbe(bool (*mustNotBlock)()) { g_mustNotBlock.store(mustNotBlock); }

bool InstallMessageBoxBlockingProbeIfNone(bool (*mustNotBlock)()) {
  bool (*none)() = nullptr;
  // The exchange is one atomic step, so of several threads installing a default only one succeeds.
  return g_mustNotBlock.compare_exchange_strong(none, mustNotBlock);
}

void SetMessageBoxRecording(bool on, int answer) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.on = on;
  r.answer = answer ? answer : IDOK;
}

bool IsMessageBoxRecording() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> lock(r.mutex);
  return r.on;
}

std::vector<RecordedMessageBox> TakeRecordedMessageBoxes() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<RecordedMessageBox> out;
  out.swap(r.boxes);
  return out;
}

int ShowMessageBox(const std::wstring& text, unsigned type, const std::wstring& caption) {
  Recorder& r = TheRecorder();
  auto probe = g_mustNotBlock.load();
  // The probe is called before the recorder's lock is taken, so it may take locks of its own
  // without nesting them inside that one.
  const bool detached = probe && probe();
  {
    // The lock covers only this block. Held across MessageBoxW, it would stall every other
    // thread's box until the user answers.
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.on) {
      r.boxes.push_back({text, caption, type, detached});
      return detached ? IDNO : r.answer;
    }
  }
  if (detached) return ShowWithoutBlocking(text, type, caption);
  HWND focus = GetFocus();
  HWND owner = GetActiveWindow();
  if (!owner) owner = GetDesktopWindow();
  int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  // The window may have been destroyed while the box was open, hence the IsWindow check.
  if (focus && IsWindow(focus)) SetFocus(focus);
  return result;
}

namespace {
std::mutex gHomePageMutex;
// Returns a reference to the shared text, so callers hold gHomePageMutex; GetProductHomePage hands
// out a copy made under the lock.
std::wstring& HomePage() {
  static std::wstring* url = new std::wstring(L"https://www.example.com/tolvar/download");
  return *url;
}
}  // namespace

void SetProductHomePage(const std::wstring& url) {
  std::lock_guard<std::mutex> lock(gHomePageMutex);
  HomePage() = url;
}

std::wstring GetProductHomePage() {
  std::lock_guard<std::mutex> lock(gHomePageMutex);
  return HomePage();
}

bool ShowErrorOfferUpdate(const std::wstring& text, const std::wstring& caption) {
  std::wstring full = text + L"\r\n\r\n要不要到官网上下载新版本看看这个问题解决了没?";
  int answer = ShowMessageBox(full, MB_YESNO | MB_ICONERROR, caption);
  // A detached box is answered IDNO at once, so such a caller gets false whatever the user clicks
  // later.
  if (answer != IDYES) return false;
  if (!IsMessageBoxRecording()) {
    // shell32 is loaded on demand so the base library links user32 only.
    using ShellExecuteFn = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    if (HMODULE shell = LoadLibraryW(L"shell32.dll")) {
      auto fn = reinterpret_cast<ShellExecuteFn>(reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
      std::wstring url = GetProductHomePage();
      if (fn) fn(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    }
  }
  return true;
}

}  // namespace zem

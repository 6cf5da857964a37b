// Message-box funnel: shows the box through MessageBoxW, or records it.
#include "message_box.h"

#include <cstdlib>
#include <mutex>

#include "win32.h"

namespace zem {
namespace {

struct Recorder {
  std::mutex mutex;
  bool on = false;
  int answer = IDOK;
  std::vector<RecordedMessageBox> boxes;
};

Recorder& TheRecorder() {
  static Recorder* recorder = [] {
    auto* r = new Recorder;
    const char* mode = std::getenv("ZEM_MESSAGEBOX");
    if (mode && std::string(mode) == "record") {
      r->on = true;
      if (const char* a = std::getenv("ZEM_MESSAGEBOX_ANSWER")) r->answer = std::atoi(a);
      if (r->answer == 0) r->answer = IDOK;
    }
    return r;
  }();
  return *recorder;
}

}  // namespace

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
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (r.on) {
      r.boxes.push_back({text, caption, type});
      return r.answer;
    }
  }
  HWND focus = GetFocus();
  HWND owner = GetActiveWindow();
  if (!owner) owner = GetDesktopWindow();
  int result = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  if (focus && IsWindow(focus)) SetFocus(focus);
  return result;
}

namespace {
std::mutex gHomePageMutex;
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

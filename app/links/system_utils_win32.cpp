// The autostart task, the double-Ctrl hook thread, clamped moves, the folder
// picker and the About facts.
#include "app/links/system_utils.h"

#include "app/base/win32.h"
#include <shobjidl.h>

#include <atomic>

#include "app/config/config_model.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"

namespace {

ZemProcessRunner g_runner;
int g_autostartCache = -1;

std::atomic<bool> g_hookActive{false};
HANDLE g_hookThread = nullptr;
DWORD g_hookThreadId = 0;
HHOOK g_keyboardHook = nullptr;
HHOOK g_mouseHook = nullptr;
ZemDoubleCtrlState g_gesture;  // hook thread only

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) ZemDoubleCtrlOnKeyEvent(static_cast<unsigned>(wParam), lParam);
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION) ZemDoubleCtrlOnMouseEvent(static_cast<unsigned>(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

HANDLE g_hookReady = nullptr;

DWORD WINAPI HookThread(void*) {
  // The queue exists before the starter goes on, so a WM_QUIT posted at once is not lost.
  MSG peek;
  PeekMessageW(&peek, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  if (g_hookReady) SetEvent(g_hookReady);
  HMODULE module = GetModuleHandleW(nullptr);
  g_gesture = ZemDoubleCtrlState();
  g_keyboardHook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyboardProc, module, 0);
  g_mouseHook = SetWindowsHookExW(WH_MOUSE_LL, MouseProc, module, 0);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
  }
  if (g_keyboardHook) UnhookWindowsHookEx(g_keyboardHook);
  if (g_mouseHook) UnhookWindowsHookEx(g_mouseHook);
  g_keyboardHook = g_mouseHook = nullptr;
  return 0;
}

// True when the thread ended (its handle closed and cleared).
bool WaitForHookThread(DWORD ms) {
  if (!g_hookThread) return true;
  if (WaitForSingleObject(g_hookThread, ms) != WAIT_OBJECT_0) return false;
  CloseHandle(g_hookThread);
  g_hookThread = nullptr;
  g_hookThreadId = 0;
  return true;
}

}  // namespace

void ZemDoubleCtrlOnKeyEvent(unsigned message, intptr_t event) {
  if (!g_hookActive.load(std::memory_order_relaxed)) return;
  const auto* k = reinterpret_cast<const KBDLLHOOKSTRUCT*>(event);
  const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  if (ZemDoubleCtrlKey(&g_gesture, k->vkCode, down, GetTickCount64()))
    if (ZemSearchWindow* main = ZemSearchWindow::Main()) PostMessageW(main->hwnd, kZemWmDoubleCtrl, 0, 0);
}

void ZemDoubleCtrlOnMouseEvent(unsigned message) {
  if (g_hookActive.load(std::memory_order_relaxed)) ZemDoubleCtrlMouse(&g_gesture, message);
}

void ZemDoubleCtrlSetActiveForBench(bool on) { g_hookActive.store(on); }

// ---- Autostart ----

void ZemSetProcessRunnerForTests(const ZemProcessRunner* runner) {
  g_runner = runner ? *runner : ZemProcessRunner();
  g_autostartCache = -1;
}

int ZemRunProcessWait(const std::wstring& program, const std::wstring& commandLine, unsigned waitMs) {
  std::wstring line = commandLine;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                      &si, &pi))
    return -1;
  DWORD code = 1;
  if (WaitForSingleObject(pi.hProcess, waitMs) != WAIT_OBJECT_0) code = STILL_ACTIVE;
  else if (!GetExitCodeProcess(pi.hProcess, &code)) code = 1;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int>(code);
}

int ZemRunSchtasks(const std::wstring& arguments) {
  wchar_t dir[260];
  const UINT n = GetWindowsDirectoryW(dir, 260);
  if (n == 0 || n > 235) return -1;
  const std::wstring program = std::wstring(dir, n) + L"\\System32\\schtasks.exe";
  return (g_runner.run ? g_runner.run : ZemRunProcessWait)(program, L"schtasks.exe " + arguments, g_runner.waitMs);
}

bool ZemAutostartQuery() {
  if (g_autostartCache >= 0) return g_autostartCache == 0;
  const int code = ZemRunSchtasks(std::wstring(L"/query /tn \"") + kZemAutostartTask + L"\"");
  g_autostartCache = code < 0 ? -2 : code;
  return code == 0;
}

bool ZemAutostartSet(bool enable) {
  g_autostartCache = -1;
  const std::wstring task = std::wstring(L"\"") + kZemAutostartTask + L"\"";
  if (!enable) {
    ZemRunSchtasks(L"/delete /tn " + task + L" /f");
    return true;
  }
  wchar_t self[260];
  const DWORD selfLength = GetModuleFileNameW(nullptr, self, 260);
  if (selfLength == 0 || selfLength >= 260) return false;
  const std::wstring xml = ZemAutostartTaskXml(std::wstring(self, selfLength));
  wchar_t temp[260];
  const DWORD tempLength = GetTempPathW(260, temp);
  if (tempLength == 0 || tempLength >= 260) return false;
  const std::wstring file = std::wstring(temp, tempLength) + L"zem_task.xml";
  // Never write through a file (or link) planted under that name: remove it, then create anew.
  DeleteFileW(file.c_str());
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  std::string bytes = "\xFF\xFE";
  bytes.append(reinterpret_cast<const char*>(xml.data()), xml.size() * sizeof(wchar_t));
  DWORD written = 0;
  const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  CloseHandle(h);
  if (!ok) {
    DeleteFileW(file.c_str());
    return false;
  }
  const int code = ZemRunSchtasks(L"/create /tn " + task + L" /xml \"" + file + L"\" /f");
  DeleteFileW(file.c_str());
  return code == 0;
}

// ---- Double-Ctrl ----

int ZemDoubleCtrlTargetIndex() {
  const std::wstring& target = ZemGlobals().doubleCtrlTarget;
  if (target.empty()) return -1;
  if (target == L"默认窗口") return 0;
  for (int i = 1; i < ZemProfileCount(); ++i)
    if (ZemWindowProfile* p = ZemProfileAt(i))
      if (p->windowName == target) return i;
  return -1;
}

void ZemDoubleCtrlHookStart() {
  const bool active = ZemDoubleCtrlTargetIndex() >= 0;
  g_hookActive.store(active);
  if (!active) {
    ZemDoubleCtrlHookStop();
    return;
  }
  if (g_hookThread) {
    // A running thread nobody told to end serves the new target as it is.
    if (WaitForSingleObject(g_hookThread, 0) == WAIT_TIMEOUT) return;
    WaitForHookThread(0);
  }
  if (!g_hookReady) g_hookReady = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_hookThread = CreateThread(nullptr, 0, HookThread, nullptr, 0, &g_hookThreadId);
  if (g_hookThread && g_hookReady) WaitForSingleObject(g_hookReady, 1000);
}

void ZemDoubleCtrlHookStop() {
  g_hookActive.store(false);
  if (!g_hookThread) return;
  PostThreadMessageW(g_hookThreadId, WM_QUIT, 0, 0);
  WaitForHookThread(3000);
}

bool ZemDoubleCtrlHookRunning() { return g_hookThread && WaitForSingleObject(g_hookThread, 0) == WAIT_TIMEOUT; }

// ---- Windows ----

void ZemMoveWindowClamped(HWND window, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (!window || !IsWindow(window)) return;
  if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
  RECT r;
  if (!GetWindowRect(window, &r)) return;
  const ZemClampBox b = ZemClampWindowBox(
      x, y, width, height, r.left, r.top, r.right - r.left, r.bottom - r.top, GetSystemMetrics(SM_XVIRTUALSCREEN),
      GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  SetWindowPos(window, nullptr, b.x, b.y, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool ZemPickFolderDialog(HWND owner, std::wstring* path) {
  IFileDialog* dialog = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                              reinterpret_cast<void**>(&dialog))))
    return false;
  bool ok = false;
  FILEOPENDIALOGOPTIONS options = 0;
  if (SUCCEEDED(dialog->GetOptions(&options)))
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM);
  IShellItem* item = nullptr;
  if (SUCCEEDED(dialog->Show(owner)) && SUCCEEDED(dialog->GetResult(&item)) && item) {
    wchar_t* name = nullptr;
    if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) && name) {
      *path = name;
      CoTaskMemFree(name);
      ok = true;
    }
    item->Release();
  }
  dialog->Release();
  return ok;
}

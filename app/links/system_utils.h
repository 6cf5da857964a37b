// The program's small bindings to the system: the autostart task, the
// double-Ctrl gesture and its hook thread, clamped window moves, the folder
// picker. (The About page's texts: system_texts.h.)
#pragma once
#include <cstdint>
#include <string>

struct HWND__;
typedef HWND__* HWND;

// ---- Autostart (a Task Scheduler task run at logon) ----
constexpr wchar_t kZemAutostartTask[] = L"Tolvar_autostart";
// Runs schtasks.exe with the arguments: its exit code, -1 when it cannot run,
// STILL_ACTIVE when it outlives the wait.
int ZemRunSchtasks(const std::wstring& arguments);
bool ZemAutostartQuery();
bool ZemAutostartSet(bool enable);
std::wstring ZemXmlEscape(const std::wstring& text);
// The task's XML (lines ended by CR LF) starting the program at that path.
std::wstring ZemAutostartTaskXml(const std::wstring& programPath);
// The runner: program, command line and wait in ms; tests record it.
struct ZemProcessRunner {
  int (*run)(const std::wstring& program, const std::wstring& commandLine, unsigned waitMs) = nullptr;
  // The wait ZemRunSchtasks uses (15000 unless a test shortens it).
  unsigned waitMs = 15000;
};
void ZemSetProcessRunnerForTests(const ZemProcessRunner* runner);
// The real runner (CreateProcessW without a window, the wait, the exit code).
int ZemRunProcessWait(const std::wstring& program, const std::wstring& commandLine, unsigned waitMs);

// ---- Double-Ctrl ----
// The gesture on the hook thread: Ctrl pressed and released with nothing
// between, then pressed again within 500 ms of the release.
struct ZemDoubleCtrlState {
  uint64_t lastCtrlUpTime = 0;
  bool ctrlDown = false;
  bool otherInputSeen = false;
  bool swallowNextUp = false;
};
// One key event; true when the gesture fires.
bool ZemDoubleCtrlKey(ZemDoubleCtrlState* s, unsigned vk, bool down, uint64_t now);
// One mouse message (WM_LBUTTONDOWN .. WM_XBUTTONUP); buttons disturb the gesture.
void ZemDoubleCtrlMouse(ZemDoubleCtrlState* s, unsigned message);
// What the hook procedures do with an event besides passing it on: a
// low-level keyboard message and its KBDLLHOOKSTRUCT, a mouse message. Hook
// thread only; no allocation, no lock.
void ZemDoubleCtrlOnKeyEvent(unsigned message, intptr_t event);
void ZemDoubleCtrlOnMouseEvent(unsigned message);
// Lets the two above act without a hook thread (the benchmark).
void ZemDoubleCtrlSetActiveForBench(bool on);
int ZemDoubleCtrlTargetIndex();
void ZemDoubleCtrlHookStart();
void ZemDoubleCtrlHookStop();
// True while the hook thread runs (tests).
bool ZemDoubleCtrlHookRunning();

// ---- Windows ----
constexpr int32_t kZemKeepPosition = -2147483647;
struct ZemClampBox {
  int32_t x, y, width, height;
};
// The clamp of a move on the virtual screen (left, top, width, height) from the current rectangle.
ZemClampBox ZemClampWindowBox(int32_t x, int32_t y, int32_t width, int32_t height, int32_t curLeft,
                              int32_t curTop, int32_t curWidth, int32_t curHeight, int32_t vx, int32_t vy,
                              int32_t vw, int32_t vh);
void ZemMoveWindowClamped(HWND window, int32_t x, int32_t y, int32_t width, int32_t height);
bool ZemPickFolderDialog(HWND owner, std::wstring* path);

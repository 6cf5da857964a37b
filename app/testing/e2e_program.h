// End-to-end cases of tolvar.exe (run through app/shell/tests/e2e/run-e2e.sh):
// a fresh copy of the program folder in ZEM_E2E_DIR, started with its debug
// log beside it; its window driven with posted messages; the log read back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

// The case's folder (empty when not run through run-e2e.sh), its program
// folder and the debug log.
std::wstring ZemE2eDir();
std::wstring ZemE2eFolder();
std::wstring ZemE2eLogPath();

std::string ZemE2eReadAll(const std::wstring& path);
bool ZemE2eWriteAll(const std::wstring& path, const std::string& bytes);

// tolvar.exe of the case's program folder; ended when still running at the end.
class ZemE2eProgram {
 public:
  // With extra environment entries ("NAME=value").
  bool Start(const std::wstring& args = L"", const std::vector<std::wstring>& env = {});
  ~ZemE2eProgram();
  // Exit code, or -1 while it still runs after `ms`.
  int Wait(int ms);
  unsigned long Id() const { return pid_; }

 private:
  void* process_ = nullptr;
  void* thread_ = nullptr;
  unsigned long pid_ = 0;
};

// Waits until the log holds the text; the log's text then (also on a time-out).
bool ZemE2eWaitForLog(const std::string& text, int ms, std::string* log = nullptr);
int ZemE2eCountInLog(const std::string& text);
// Waits until the last submitted search has finished; its row count (-1 on a time-out).
int ZemE2eWaitSearchesDone(int ms);
// The count of the latest search once no further search has been submitted for half a second.
int ZemE2eWaitSearchesSettled(int ms);
// The program's main window.
HWND ZemE2eFindMain(unsigned long pid);
// The first top-level window of the process with that class (visible ones only when asked).
HWND ZemE2eFindWindow(unsigned long pid, const wchar_t* className, bool visibleOnly = false);
// A visible search window of the process other than `main` (null when none).
HWND ZemE2eFindOtherSearchWindow(unsigned long pid, HWND main);
// Characters posted as WM_CHAR.
void ZemE2eType(HWND hwnd, const std::wstring& text);
// Opens the context menu of the result row at (x, y) and chooses the entry
// `ups` steps up from its end (headings are skipped); false when no menu showed.
bool ZemE2eChooseFromRowMenu(HWND hwnd, int ups, int x = 500, int y = 260);
// Ends the program through its tray menu's exit (the full shutdown); its exit code.
int ZemE2eExit(ZemE2eProgram& program, HWND hwnd);

// Every thread's stack of the process, as winedbg prints it, into `outPath`;
// winedbg is ended after `ms`. False when no stack came.
bool ZemE2eDumpStacks(unsigned long pid, const std::wstring& outPath, int ms = 20000);
// A wait for the log that timed out: the first failure of the case that
// follows, while the last started program still runs, dumps its stacks into
// the case's folder (stacks-<pid>.txt) and names the file in the output.
void ZemE2eNoteWaitTimedOut(const std::string& what);

// The program's entry: crash log, single instance (a second start hands its
// link to the running instance and exits), the named start-up phases, the
// main window and further windows, and the UI thread's message loop.
#pragma once
#include <string>

#include "app/shell/win32.h"

constexpr wchar_t kZemMutexName[] = L"Tolvar_D2D_SingleInstance";
// Added to the elevated relaunch's arguments: a process that has it but is
// still not elevated runs unelevated instead of relaunching again.
constexpr wchar_t kZemRelaunchedArg[] = L"--zem-relaunched";

int ZemProgramEntry(HINSTANCE instance, const wchar_t* commandLine, int show);
int ZemRun(HINSTANCE instance, const std::wstring& commandLine, int show);
void ZemCreateMainWindow(HINSTANCE instance, int show);
void ZemNewSearchWindow(int profileIndex);

// The arguments after the program token of a whole command line.
std::wstring ZemArgumentsAfterProgram(const std::wstring& commandLine);
// The command line without the relaunch marker; *had tells whether it was there.
std::wstring ZemStripRelaunchMarker(const std::wstring& commandLine, bool* had);
// The second instance's hand-off to the running window; returns the exit code.
int ZemHandOff(HWND window, const std::wstring& commandLine);
HWND ZemFindInstanceWindow();

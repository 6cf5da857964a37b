// The program's entry: crash log, single instance (a second start hands its
// link to the running instance and exits), the named start-up phases, the
// main window and further windows, and the UI thread's message loop.
#pragma once
#include <string>

#include "app/base/win32.h"

constexpr wchar_t kZemMutexName[] = L"Tolvar_D2D_SingleInstance";
// Added to the elevated relaunch's arguments: a process that has it but is
// still not elevated runs unelevated instead of relaunching again.
constexpr wchar_t kZemRelaunchedArg[] = L"--zem-relaunched";

int ZemProgramEntry(HINSTANCE instance, const wchar_t* commandLine, int show);
// The link a command line carries (installed by the links; without it only
// a tolvar:// link is taken).
void ZemSetCommandLineLinkRoute(std::wstring (*route)(const std::wstring& commandLine));
bool ZemCommandLineLinkRouteInstalled();
int ZemRun(HINSTANCE instance, const std::wstring& commandLine, int show);
void ZemCreateMainWindow(HINSTANCE instance, int show);
void ZemNewSearchWindow(int profileIndex);

// Starts the drawing back end the setting asks for (1 GDI+, else Direct2D).
// A GDI+ that fails falls back to Direct2D and turns the setting to it, so
// the next configuration save records the back end that runs. A Direct2D
// that cannot draw text is stopped and GDI+ draws for the session (the
// setting stays); when GDI+ does not start either, Direct2D is started again.
// Returns 1 for GDI+, 2 for Direct2D, 0 when neither started.
struct ZemBackEndStarters {
  bool (*gdiplus)() = nullptr;
  bool (*direct2d)() = nullptr;
  void (*settingToDirect2D)() = nullptr;
  bool (*direct2dDrawsText)() = nullptr;
  void (*stopDirect2D)() = nullptr;
};
int ZemStartDrawingBackEnd(int setting, const ZemBackEndStarters& starters);

// Where the main window opens: the saved rectangle (taken at savedDpi, shown
// at screenDpi) when it is at least 400 x 300; without one, or when it is
// too small or far off, CW_USEDEFAULT with 1250 x 780 at the screen's scale;
// a saved rectangle whose centre is on no monitor keeps its size and lets
// the system place it.
struct ZemStartRect {
  int x, y, width, height;
};
ZemStartRect ZemMainWindowStartRect(bool saved, int left, int top, int width, int height, int savedDpi,
                                    int screenDpi, bool (*onMonitor)(int x, int y));

// Where a further window opens. The profile's saved rectangle (at least
// 400 x 300, scaled from its DPI) when the window has a saved profile; else
// the current window's size (at least 400 x 300 scaled, 1250 x 780 without
// one) at the cascade origin, the main window's corner moved 28 pixels per
// record. A new profile's window that would pass its monitor's work area
// (less 8) opens at the main window's corner; a saved profile's window whose
// centre is on no monitor opens at the cascade origin.
struct ZemFurtherWindowFacts {
  bool mainKnown = false;
  RECT main{};
  int records = 0;
  bool newProfile = true;
  bool saved = false;
  int left = 0, top = 0, width = 0, height = 0, savedDpi = 96;
  bool currentKnown = false;  // a current window neither maximised nor minimised
  int currentWidth = 0, currentHeight = 0;
  int screenDpi = 96;
  // The work area of the monitor holding the point; false when none does.
  bool (*workArea)(int x, int y, RECT* area) = nullptr;
};
ZemStartRect ZemFurtherWindowStartRect(const ZemFurtherWindowFacts& facts);

// The arguments after the program token of a whole command line.
std::wstring ZemArgumentsAfterProgram(const std::wstring& commandLine);
// The command line without the relaunch marker; *had tells whether it was there.
std::wstring ZemStripRelaunchMarker(const std::wstring& commandLine, bool* had);
// The second instance's hand-off to the running window; returns the exit code.
int ZemHandOff(HWND window, const std::wstring& commandLine);
HWND ZemFindInstanceWindow();

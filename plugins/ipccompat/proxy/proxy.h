// The search-window proxy: a hidden window of the class "DEZAVOZARE" that
// takes menu commands and state questions for the host's main search window,
// and the command lines queued by the server window, which set the proxy's
// search state and put their text into the host's search box.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ipccompat {

bool CreateSearchProxyWindow();
void DestroySearchProxyWindow();
LRESULT CALLBACK SearchProxyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT HandleProxyCommand(WPARAM wParam);
LRESULT HandleProxyStateQuery(WPARAM wParam);

// The command-line queue (UI thread only): an entry per record, one taken
// per posted message. A line is at most kMaxCommandLineBytes of UTF-8 (as
// the program's own hand-off); a full queue refuses the record.
constexpr size_t kMaxCommandLineBytes = 32768;
constexpr size_t kMaxQueuedCommandLines = 16;
bool QueueCommandLine(uint32_t showCommand, const std::wstring& commandLine);
bool DropLastCommandLine();
void ClearCommandLines();
void RunQueuedCommandLines();

}  // namespace ipccompat

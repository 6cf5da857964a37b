// The window procedure of every search window (class TolvarWnd): creation
// (the main window's creates the engine), painting, timers, the bridge and
// program messages, the link hand-off, the custom frame, and the shutdown
// that the main window's destruction runs.
#pragma once
#include <cstdint>
#include <string>

#include "app/shell/win32.h"

struct ZemSearchWindow;

constexpr wchar_t kZemWindowClass[] = L"TolvarWnd";
// 'TVRU': the hand-off record's tag.
constexpr uint32_t kZemCopyDataTag = 0x54565255;
constexpr uint32_t kZemMaxHandOffBytes = 32768;

// The latest scan or load text of the index (the status strip keeps showing it).
const std::wstring& ZemIndexStatusText();

LRESULT CALLBACK ZemMainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ZemApplyStartupSearch(ZemSearchWindow* w);
// Paints the current window into a DC (WM_PAINT and WM_PRINTCLIENT); false when the frame failed.
bool ZemPaintWindow(HWND hwnd, HDC dc);
// The link of a WM_COPYDATA record: false when it is not taken (wrong tag, no data, size).
bool ZemLinkFromCopyData(const COPYDATASTRUCT* cds, std::wstring* link);
// What the program adds to every search window: a painter drawn over the
// window's areas (notices, overlays), timers of its own, and clean-up when a
// window is destroyed. Sets are kept in the order added; any slot may stay
// empty. UI thread only.
struct ZemWindowHooks {
  void (*paintOver)(HWND hwnd) = nullptr;
  // True when it took the timer.
  bool (*timer)(HWND hwnd, UINT_PTR id) = nullptr;
  void (*destroyed)(HWND hwnd) = nullptr;
};
void ZemAddWindowHooks(const ZemWindowHooks& hooks);
void ZemClearWindowHooksForTests();

// The scan progress reported last: the drive letter as text, done and total.
void ZemLastScanProgress(std::wstring* drive, int32_t* done, int32_t* total);

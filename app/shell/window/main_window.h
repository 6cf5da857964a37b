// The window procedure of every search window (class TolvarWnd): creation
// (the main window's creates the engine), painting, timers, the bridge and
// program messages, the link hand-off, the custom frame, and the shutdown
// that the main window's destruction runs.
#pragma once
#include <cstdint>
#include <string>

#include "app/base/win32.h"

struct ZemSearchWindow;

constexpr wchar_t kZemWindowClass[] = L"TolvarWnd";
// 'TVRU': the hand-off record's tag.
constexpr uint32_t kZemCopyDataTag = 0x54565255;
constexpr uint32_t kZemMaxHandOffBytes = 32768;

// The latest scan or load text of the index (the status strip keeps showing it).
const std::wstring& ZemIndexStatusText();
// The index's file count as the window reads it (a test's; null: the engine's).
void ZemSetFileCountForTests(int (*count)());

LRESULT CALLBACK ZemMainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ZemApplyStartupSearch(ZemSearchWindow* w);
// One frame of the current window on its drawing surface, its pixels then
// copied into the DC (WM_PRINTCLIENT, snapshots); false when the frame failed.
bool ZemPaintWindow(HWND hwnd, HDC dc);
// Every painter of the current window in order, inside an open frame; with
// an area, under its clip, and only the painters whose part of the window it
// meets (the others' pixels are the last frame's).
void ZemPaintAreas(HWND hwnd, const RECT* area = nullptr);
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
  // Run at the end of WM_CREATE.
  void (*created)(HWND hwnd) = nullptr;
  // A message the window procedure does not handle itself (the clipboard
  // listener's, an input dialog's result, application messages); true when taken.
  bool (*message)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
};
void ZemAddWindowHooks(const ZemWindowHooks& hooks);
// WM_TIMER of a search window: its own timers, then the hooks'; false when
// no owner took the id.
bool ZemWindowTimer(HWND hwnd, UINT_PTR id);
void ZemClearWindowHooksForTests();

// The drawing surface's frame around the painters (installed by the drawing
// start-up): begin makes the current window's surface when it has none and
// begins a frame on it, end ends and presents it with the back end's code,
// copy puts the last frame's pixels into a DC, recreate releases the
// window's drawing resources (the next paint makes them again). Without
// presents the painters run without a frame and every frame ends with 0.
struct ZemFrameSurfaceHooks {
  bool (*presents)() = nullptr;
  bool (*begin)(HWND hwnd) = nullptr;
  int32_t (*end)(HWND hwnd) = nullptr;
  void (*recreate)(HWND hwnd) = nullptr;
  void (*copy)(HWND hwnd, HDC dc) = nullptr;
  // In a frame begun: only that area of it goes to the window; false when the
  // surface does not hold the last frame (or cannot keep one): the frame is whole.
  bool (*presentOnly)(HWND hwnd, const RECT& area) = nullptr;
};
void ZemSetFrameSurfaceHooks(const ZemFrameSurfaceHooks& hooks);
const ZemFrameSurfaceHooks& ZemFrameSurfaceHooksInstalled();

// The end of a frame: success resets the window's failure count; a failure
// adds one; the lost-device code, or a second failure in a row, resets it and
// answers true: the drawing resources must be made again and the window repainted.
constexpr int32_t kZemRecreateTargetCode = static_cast<int32_t>(0x8899000C);
bool ZemFrameEndNeedsRecreate(ZemSearchWindow* w, int32_t code);

// The custom frame's hit code of a client point in a width x height client
// area: resize edges truncate(ZemScale(6)) wide unless maximised, corners
// first; in the top bar (y < ZemScale(40)) HTCAPTION outside the search box
// and the filter button unless a control is under the point; else HTCLIENT.
LRESULT ZemFrameHitTest(const ZemSearchWindow* w, int x, int y, int width, int height, bool maximised,
                        bool overControl);

// The scan progress reported last: the drive letter as text, done and total.
void ZemLastScanProgress(std::wstring* drive, int32_t* done, int32_t* total);

// Handles a search completion or failure on the UI thread (the bridge's
// message, or the refresh tick for a dropped one: the bridge's table).
void ZemHandleSearchDone(ZemSearchWindow* w, int32_t count, int32_t fingerprint);
void ZemHandleSearchFailed(ZemSearchWindow* w, const std::string& text, int32_t fingerprint);

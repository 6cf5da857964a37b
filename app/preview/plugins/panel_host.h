// A plug-in's interactive panel in a window's preview pane: its rectangle
// and surface token, the frames it presents (any thread, under the panel
// lock) and their cached bitmap, and the mouse, keyboard, IME and activation
// input forwarded to it as panel events. The host's panel slots reach the
// state through the functions of app/preview/model/panel_state.h, defined here.
// Everything but the panel lock, the state lookup and the invalidation is
// UI-thread only and acts on the current window unless a window is named.
#pragma once
#include <cstdint>
#include <string>

#include "app/preview/model/panel_state.h"
#include "app/ui/render/render_ops.h"

constexpr unsigned kZemWmPreviewLayout = 0x8000 + 5;

// The current window's panel is open (the pane may still be closed).
bool ZemPanelIsOpen();
// The current window's panel is open and holds the keyboard.
bool ZemPanelHasKeyboard();
// The panel rectangle of the current window: the pane without its 3-unit edge.
ZemRect ZemPanelRectCur();
// The panel is open, the pane is open and the point lies in the rectangle (edges included).
bool ZemPanelHitTest(int x, int y);
// The point relative to the panel's rounded top-left corner; false off the panel.
bool ZemPanelPointAt(int x, int y, int* px, int* py);
// One event to the panel's owner with the window's token, surface token, size and scale.
void ZemPanelEventSend(ZemSearchWindow* window, int32_t type, int32_t a1, int32_t a2, int32_t a3, int32_t a4,
                       int32_t a5);
// Ctrl 1 | Shift 2 | Alt 4 held now.
int32_t ZemModifierBits();

void ZemPanelCloseCur();
void ZemPanelPaint();
void ZemPanelBitmapRelease(ZemSearchWindow* window);

// Input: true when handled.
bool ZemPanelMouseMove(int x, int y);
// Types 7, 8 and 9: inside with the relative point; outside only type 8 at (-1, -1).
void ZemPanelMouseButton(int32_t type, int x, int y);
// A press outside the panel while it holds the keyboard takes the keyboard back (event 15).
void ZemPanelFocusCheck(int x, int y);
// Event 15 and the window's own focus back (the panel holds the keyboard).
void ZemPanelBlur();
void ZemPanelChar(wchar_t unit);
// WM_IME_COMPOSITION with a result string: each unit as a character; true when read.
bool ZemPanelImeResult(HWND window, long flags);
// WM_APP+5: the re-layout the painter asked for, then the new geometry (event 3).
void ZemPanelLayoutMessage(HWND window);
// WM_ACTIVATE: event 13 (a3 1 active, 0 inactive) for an open panel.
void ZemPanelActivation(HWND window, bool active);

// How the IME result string is read (ImmGetCompositionStringW); tests set their own.
void ZemSetPanelImeReaderForTests(bool (*read)(HWND window, std::wstring* text));

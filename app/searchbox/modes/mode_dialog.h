// The custom search-mode dialog: adds, edits and deletes a custom mode. No
// window of its own: it is drawn inside the current search window over a
// veil, and while it is open the window procedure hands it the keyboard,
// IME and mouse. UI thread only, on the current window.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

struct ZemModeDlgState;  // mode_dialog_state.h

// Client pixels.
struct ZemModeDlgRects {
  ZemRect dialog, title;
  ZemRect name, description, kinds[5], scopes[2], templ;
  ZemRect save, cancel, del;
  // Labels above name, description, kinds, scope and template.
  ZemRect labels[5];
};

void ZemModeDlgOpen(bool editExisting, const std::wstring& modeId);
bool ZemModeDlgIsOpen();
void ZemModeDlgClose();
void ZemModeDlgSave();
bool ZemModeDlgMouseDown(int x, int y);
bool ZemModeDlgMouseUp(int x, int y);
// Input while open; false when closed.
bool ZemModeDlgProc(HWND hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
void ZemModeDlgPaint(ZemRenderTarget* target, float clientWidth, float clientHeight);
void ZemModeDlgLayout(float clientWidth, float clientHeight, ZemModeDlgRects* out);
// The shown kind names, 0..4; empty outside.
std::wstring ZemModeKindName(int32_t index);
// The stored kind text of an index, and the index of a stored text (anything unknown is 0).
const wchar_t* ZemModeKindText(int32_t index);
int32_t ZemModeKindIndex(const std::wstring& kind);

// For the window's routing while open: the IME window moved to the focused
// box's caret, and whether a client point is on one of the edit boxes.
void ZemModeDlgImePlace();
bool ZemModeDlgEditHit(int x, int y);

// The current window's dialog state (null without a window).
ZemModeDlgState* ZemModeDlgCur();
// A new mode id: "m" and the 64-bit tick count in base 36, least significant
// digit first; on a clash with an existing id the next tick value is taken.
std::wstring ZemModeDlgNewId(uint64_t ticks);
void ZemSetModeDlgTicksForTests(uint64_t (*ticks)());

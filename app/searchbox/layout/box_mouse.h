// The mouse over the search box: caret placement and word selection in the
// words, capsule blocks by dragging, dragging capsules out as text, moving
// the frameless window by dragging the unfocused box, and the box's context
// menu. The press state is process-wide (one window has the mouse at a
// time). UI thread only.
#pragma once
#include <cstdint>

bool ZemSearchBoxMouseDown(int x, int y);
void ZemSearchBoxMouseMove(int x, int y);
// The left button's release (the window procedure's button-up).
void ZemSearchBoxMouseUp(int x, int y);
bool ZemSearchBoxDblClick(int x, int y);
void ZemSearchBoxContextMenu(int screenX, int screenY);
void ZemCapsuleDrag(int x, int y);
int32_t ZemCapsuleBoundaryAt(int x, bool before);
// True while moves belong to the box (selection, pressed or dragged capsule, pending window drag).
bool ZemSearchBoxTracksMouse();

// The strip's press handler: a press on a capsule records it and its part
// (0 label, 1 value, 2 list arrow, 3 delete part) and returns true; a press
// on the edited value is left to ZemSearchBoxMouseDown. Its release, on the
// same capsule and part, opens the value, the list or deletes the capsule
// (in ZemSearchBoxMouseUp).
bool ZemCapsuleStripMouseDown(int x, int y);
// Keeps the hovered capsule and part; relays the strip out when they change.
void ZemCapsuleStripHover(int x, int y);
// The capsule under a point (-1 none) and the part of capsule index under it.
int32_t ZemCapsuleAt(int x, int y);
int32_t ZemCapsulePartAt(int32_t index, int x, int y);
// Records a press directly (tests, and the strip's press handler).
void ZemCapsulePressRecord(int32_t index, int32_t part, int x, int y);
int32_t ZemCapsulePressedIndex();
int32_t ZemCapsulePressedPart();
bool ZemCapsuleDragActive();
// The last index at press while a capsule drag is under way, else -1.
int32_t ZemBoxDragLastIndex();

// Seams: the window drag (WM_NCLBUTTONDOWN with HTCAPTION) and the mouse capture.
struct ZemBoxMouseHooks {
  void (*windowDrag)(void* hwnd) = nullptr;
  void (*capture)(void* hwnd, bool on) = nullptr;
};
void ZemSetBoxMouseHooksForTests(const ZemBoxMouseHooks& hooks);

// The left mouse button in the result list: header presses (sorting, moving
// and resizing columns), the two scroll bars (thumb drags, paging with
// auto-repeat on timer 11), the rename box and row presses (focus, Ctrl and
// Shift selection, the rubber band, file drags, group rows). Client
// coordinates, current window, UI thread.
#pragma once
#include <cstdint>

#include "app/ui/render/render_ops.h"

// Key flags as the window message gives them.
constexpr uint32_t kZemMouseShift = 4;
constexpr uint32_t kZemMouseCtrl = 8;

bool ZemListMouseDown(int32_t x, int32_t y, uint32_t keyFlags);
bool ZemListMouseMove(int32_t x, int32_t y);
bool ZemListMouseUp(int32_t x, int32_t y);
// The left button is held in the current window's list and the rubber band
// has moved (the preview throttles its requests meanwhile).
bool ZemListBoxSelecting();
bool ZemScrollBarPress(int32_t x, int32_t y);
bool ZemScrollBarHit(int32_t x, int32_t y);
// Timer 11: false when paging has ended (the caller kills the timer).
bool ZemScrollBarRepeat();
void ZemScrollBarRelease();
// Moves the dragged column to the drop target in the set.
void ZemMoveColumn(bool listSet);
// The horizontal thumb of the dense and list views: false when the columns fit.
bool ZemListHThumb(float* thumbLeft, float* thumbLength, double* overflow, ZemRect* track);

// One mouse, one capture: the press state shared by the windows.
struct ZemListPress {
  int32_t pageDirection = 0;
  int32_t pageX = 0, pageY = 0;
  double resizeRemainder = 0;
  bool headerPressed = false, headerDragging = false;
  int32_t dragSource = -1, dropTarget = -1;
  float dragStartX = 0, dragX = 0, headerPressY = 0;
  bool pressedOnSelected = false;
  int32_t pressedRow = -1, pressedRowFileId = -1;
  int32_t pressPointX = 0, pressPointY = 0;
  int32_t pressedGroupRow = -1;
  int32_t lastToggledGroupRow = -1;
  uint64_t lastToggleTime = 0;
};
ZemListPress& ZemListPressState();

// Re-sorting an ordinary result by a field (default: the shell's sort field,
// then the search again); tests replace it.
void ZemSetViewsResort(void (*resort)(const char* field, bool ascending));

// The preview pane's mouse: the hit test over the rectangles of the last
// paint, hover, the left edge dragged to change the width (预览宽度), and
// clicks that count only when pressed and released on the same part. The
// window procedure calls these for the current window. UI thread.
#pragma once
#include <cstdint>
#include <string>

struct HWND__;
typedef HWND__* HWND;

// The pane is open and the point lies in the 3-pixel strip at its left edge.
bool ZemPreviewSplitterHit(int x, int y);
// The part under the point; false (part untouched) when none.
bool ZemPreviewHitTest(int x, int y, int32_t* part);
void ZemPreviewMouseHover(int x, int y);
bool ZemPreviewMouseDown(int x, int y);
// True while the edge is dragged.
bool ZemPreviewMouseDrag(int x, int y);
bool ZemPreviewMouseUp(int x, int y);
void ZemPreviewClick(int32_t part);

// The part pressed and the window it was pressed in (0 and null when none).
int32_t ZemPreviewPressedPart();
HWND ZemPreviewPressedWindow();

// What the clicks reach outside the pane; tests record them.
struct ZemPreviewActions {
  void (*copyText)(const std::wstring& text);
  void (*notice)(HWND window, const std::wstring& text, int32_t kind);
  void (*openFile)(const std::wstring& path);
  void (*exploreFile)(const std::wstring& path);
  void (*shellVerb)(const std::wstring& verb, const std::wstring& path);
  void (*capture)(HWND window);
  void (*releaseCapture)();
  // Left null: the system's.
  uint32_t (*doubleClickTime)() = nullptr;
  void (*doubleClickSize)(int* width, int* height) = nullptr;
  void (*setCursor)(bool hand) = nullptr;
};
// Null restores the program's own.
void ZemSetPreviewActions(const ZemPreviewActions* actions);

// Through the actions: the mouse captured and released, the arrow or the hand.
void ZemPreviewCapture(HWND window);
void ZemPreviewReleaseCapture();
void ZemPreviewSetCursor(bool hand);
struct ZemDoubleClickLimits {
  uint32_t time;
  int width, height;
};
ZemDoubleClickLimits ZemPreviewDoubleClickLimits();

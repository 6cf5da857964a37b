// The search window's layout: every rectangle of ZemWindowLayout computed from
// the client size, the window scale, the display settings, the two button
// captions and whether the box holds anything, then the capsule strip laid
// out inside the box. ZemComputeWindowLayout is the pure part; the rest reads
// the current window (ZemSearchWindow::Cur). UI thread only.
#pragma once
#include <string>
#include <vector>

#include "app/core/model/search_window.h"

// What the layout reads of the window.
struct ZemLayoutInputs {
  float width = 0, height = 0;  // client size
  float unit = 1;               // DPI scale times zoom factor
  bool showCaptionButtons = true;
  bool minimalControlMenu = false;
  bool showFilter = true;
  bool showStatusBar = true;
  bool showSidebar = true;
  int sidebarWidth = 208;
  bool previewOn = true;
  int previewWidth = 400;  // 96-DPI pixels
  bool iconView = false;
  float menuCaptionWidth = 0;    // measured in the shared UI format
  float filterCaptionWidth = 0;
  bool boxHasContent = false;
};

// Fills *out as a whole (the capsule strip excepted).
void ZemComputeWindowLayout(const ZemLayoutInputs& in, ZemWindowLayout* out);
// The largest preview width (96-DPI pixels) that leaves the list 320 and the
// two 3-pixel gaps; never below 280.
int ZemPreviewWidthMaxFor(float availableWidth, float unit);

// The current window's layout, then the capsule strip.
void ZemLayoutWindow();
// Whether a window's shown preview takes its width from the list (on by
// default; a program without a pane painter switches it off, and the
// window's preview setting is kept as it is).
void ZemSetPreviewPaneAvailable(bool available);
// ZemLayoutWindow, then the caret kept inside boxTextRect.
void ZemSearchBoxRelayout();
int ZemPreviewWidthMax(float availableWidth);
// The box holds text or at least one capsule.
bool ZemSearchBoxHasContent();
// searchBoxRect grown by 4 on every side, invalidated without erasing.
void ZemSearchBoxInvalidate();
// The filter button's caption: "全部" with no filters, else the selected one's name.
std::wstring ZemFilterCaption(const std::vector<std::wstring>& filters, int selected);

// Appends text unless it is empty or already there ignoring case.
void ZemAppendUniqueNoCase(std::vector<std::wstring>* list, const std::wstring& text);

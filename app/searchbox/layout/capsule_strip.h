// The capsule strip: pills at the left of the box's text area, each as wide
// as its label and display text (long values cut), the caret bar between
// capsules, scrolled so the capsule in focus stays visible, and the edited
// value's rectangle. Measured widths are kept in the capsule under a key of
// the display text and the scale. Painting goes through the drawing
// interface on the current window's target. UI thread only.
#pragma once
#include <string>

#include "app/core/model/capsule.h"
#include "app/core/model/search_window.h"

void ZemCapsuleStripLayout();
void ZemCapsuleStripPaint();
// The point lies in the strip rectangle (edges included).
bool ZemCapsuleStripHit(int x, int y);
bool ZemCapsuleShowsParts(int32_t index);
bool ZemCapsuleShowsArrow(int32_t index);
ZemRectF ZemCapsuleCloseRect(const ZemRectF& capsule);
ZemRectF ZemCapsuleArrowRect(const ZemRectF& capsule);
// Measures label and display widths when the key (display, scale) changed.
void ZemCapsuleMeasure(ZemCapsule* capsule, const std::wstring& display, const std::wstring& label);
// No rename box, no mode dialog, no plug-in panel holding the keyboard.
bool ZemCapsuleCaretAllowed();
// Times capsule texts were measured (tests and the bench).
long long ZemCapsuleMeasureCount();

// The blurred backdrop a search window shows behind its open question or
// input dialog: one snapshot at a time, taken from the window at the first
// paint that finds the dialog open, dropped at a later paint that finds it
// gone or when a frame fails. UI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"

// Two passes (rows, then columns) over the colour channels of 4-byte pixels:
// each value the integer average of the pixels at distance -2..+2 that lie
// inside the image. Alpha is left as it is.
void ZemBoxBlur(uint8_t* pixels, int width, int height);
// Each 2 x 2 block averaged per channel (sum >> 2), alpha 255; out is
// (width / 2) x (height / 2).
void ZemHalvePixels(const uint32_t* pixels, int width, int height, std::vector<uint32_t>* out);

// Whether the window owns an open question or input dialog; the program
// installs the dialogs' answer.
void ZemSetBackdropOwnerTest(bool (*ownsDialog)(HWND window));
bool ZemBackdropOwnerTestInstalled();

// Step one of a paint: drops a snapshot whose window is gone or no longer owns
// a dialog, takes one when this window owns a dialog and none exists, and
// answers whether this window shows it (its window and its current surface).
bool ZemBackdropDecide(HWND hwnd);
// What the last decision answered (false while a snapshot is being taken).
bool ZemBackdropShown();
// The window drawn with PrintWindow, halved, blurred and made a bitmap on the
// current window's surface; false (and nothing kept) when the client area is
// too small or a step fails.
bool ZemBackdropCapture(HWND hwnd, const RECT& client);
void ZemBackdropRelease();
bool ZemBackdropExists();
// The snapshot stretched over the client area, then the dim over it.
void ZemBackdropPaint(ZemRenderTarget* target, float width, float height);

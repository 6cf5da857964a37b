// A window's picture as PNG bytes: what the window paints when it is
// printed, or else what the screen shows of it (Wine prints only windows
// that answer WM_PRINTCLIENT), encoded by the imaging component. A hidden window is shown for the
// moment without activation and hidden again.
#pragma once
#include <cstdint>

struct HWND__;
typedef HWND__* HWND;

// 0 or the PNG's size; width and height are set before the size test.
// -5 not a window, -7 the buffer is smaller than the PNG (with a null
// buffer or len <= 0 the size is answered instead), -8 nothing could be
// captured or encoded, or the picture is black all over.
int32_t ZemCaptureWindowPng(HWND hwnd, int32_t* width, int32_t* height, char* buf, int32_t len);

// The input method's result string of a window.
#pragma once
#include <string>

struct HWND__;
typedef HWND__* HWND;

// The input method's result string of the window (ImmGetCompositionStringW,
// trailing NULs dropped); false when there is none.
bool ZemImeResultString(HWND hwnd, std::wstring* text);

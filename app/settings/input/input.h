// The settings window's input: hover, thumb drags, the wheel, press and
// release into one click, keys and the input method, the hot-key recorder,
// the timers and the results of the dialogs and menus the window opened.
// Every handler runs with the settings target as the current search window.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "app/base/win32.h"

// Handles the input messages; false for a message it leaves to the caller.
bool ZemSetHandleInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// A hot key's text: "Ctrl + ", "Alt + ", "Shift + ", "Win + " for modifier
// bits 2, 1, 4, 8, then the key (A..Z, 0..9, F1..F12, else the layout's name
// of it, "?" when it has none).
std::wstring ZemHotkeyText(int modifiers, int virtualKey);
// What the hot-key row shows while the recorder runs.
std::wstring ZemHotkeyRecordingText();

// Modifier bits (1 Alt, 2 Ctrl, 4 Shift, 8 Windows key) held now; tests
// replace where they are read.
int ZemSetHeldModifiers();
void ZemSetHeldModifiersSourceForTests(int (*source)());
// The key's name as the keyboard layout gives it (empty: none); tests replace it.
void ZemSetKeyNameSourceForTests(std::wstring (*source)(int virtualKey));

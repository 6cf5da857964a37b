// Window classes of the program's tool windows (settings, plug-in market).
#pragma once
#include "app/base/win32.h"

// Registers `name` once for this module with `procedure`, the double-click
// style and the arrow cursor. True when the class exists afterwards (a class
// already registered keeps its procedure).
bool ZemEnsureToolWindowClass(const wchar_t* name, WNDPROC procedure);

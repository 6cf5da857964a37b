// Entry point of zemlok.dll. Start-up work that must not run under the
// loader lock is done on first use, not here.
#include "engine/foundation/win32.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

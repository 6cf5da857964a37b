// The next message of a UI thread's loops (the program's, a modal dialog's,
// a plug-in's input dialog).
#pragma once
#include "app/base/win32.h"

// As GetMessageW for the whole thread (0 for WM_QUIT, -1 on error), in its
// order (sent, posted, input, paint, timers) except that a due timer comes
// ahead of paint: WM_TIMER otherwise comes only when no paint is due, so a
// window that keeps painting would hold back every timer. Never two timers in
// a row that way, so a timer that is always due still lets paint through.
BOOL ZemGetLoopMessage(MSG* msg);

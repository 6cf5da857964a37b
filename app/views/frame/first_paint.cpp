// First in the shell's paint order: the window background, which the top
// bar, the sidebar, the list and the status bar draw over (the top bar
// draws its own buttons). Alone in its file, so a test program that answers
// it itself does not link this one.
#include "app/views/frame/frame.h"

void ZemTopBarButtonsPaint() { ZemWindowBackgroundPaint(); }

// The activity marker: the text naming what the program is doing (start-up
// phase, window-creation step, paint stage, plug-in call), which the crash
// log prints. Alone in activity.cpp, so a test program that answers these
// itself does not link that file.
#pragma once

const wchar_t* ZemActivityMarker();
// The text must outlive its use as the marker (literals, or the one buffer below).
void ZemSetActivityMarker(const wchar_t* marker);
// The formatted marker "post-create:load-ret=%d".
void ZemSetLoadResultMarker(int result);

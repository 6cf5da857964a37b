// The recording back end: a third table of the drawing interface for tests.
// It draws nothing; it records every slot call with its arguments (floats
// rounded to 0.01, handles as "#<id>" of their native object) and the handle a
// Create slot returns. Its text measuring is exact and simple: a code unit
// below U+2E80 is 0.5 em wide, from U+2E80 1 em; a line is the format's
// uniform spacing high, else 1.25 em; text wraps at blanks and between wide
// characters. It can fail the Nth Create call and make EndDraw report a lost device.
#pragma once
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

extern const ZemRenderOps ZemRecordingRenderOps;

// Makes the recording table active (ZemActiveOps, not GDI+) and clears the log and faults.
void ZemUseRecordingBackEnd();
// Clears the log and the fault settings; objects already made stay valid.
void ZemRecordingReset();
const std::vector<std::string>& ZemRecordingCalls();
std::vector<std::string> ZemRecordingTakeCalls();
// Calls whose text starts with the prefix (for instance "FillRect(").
std::vector<std::string> ZemRecordingCallsStartingWith(const std::string& prefix);
// The nth Create call from now fails (1 = the next one); 0 turns it off.
void ZemRecordingFailCreate(int nth);
// EndDraw returns kZemRecreateTarget while on.
void ZemRecordingFailEndDraw(bool on);
// Native objects made and not yet freed.
int ZemRecordingLiveObjects();
// Id of a native object, as the log writes it (0 for null).
int ZemRecordingId(const void* native);

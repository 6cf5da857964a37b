// Counts and times of the drawing calls, slot by slot: a table placed in
// front of the active one while the debug log asks for it. UI thread only.
#pragma once
#include <string>

#include "app/ui/render/render_ops.h"

// Puts the counting table in front of `ZemActiveOps`; false when no table is
// active or the counting one already is.
bool ZemDrawCallTimingInstall();
// The table it was put in front of becomes active again.
void ZemDrawCallTimingRemove();
bool ZemDrawCallTimingInstalled();
// The slots called since the last take, busiest first, as
// "<total ms> <calls> | Name calls ms | Name calls ms ..."; the counts start again.
std::string ZemDrawCallTimingTake();
// The name of slot i (0..66) of the table.
const char* ZemDrawSlotName(int i);

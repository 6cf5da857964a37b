// The list's hover trail and hover strength (current window, UI thread).
#pragma once

// A row the mouse left, when it was over the list body (starts timer 8).
void ZemHoverTrailAdd(int row, bool wasInList);
// 0..1: 1 for the hovered row, else the afterimage in twelve steps over 280 ms.
float ZemRowHoverStrength(int row);
// Timer 8: drops entries 280 ms old; false when the trail is empty.
bool ZemHoverTrailTick();

// Lengths of a 96-DPI surface scaled by the current window's DPI scale and
// zoom. The window model installs the source of the factor; without one the
// factor is 1. UI thread only.
#pragma once

// The current window's DPI scale times its zoom factor.
void ZemSetScaleSource(float (*currentFactor)());
bool ZemScaleSourceInstalled();
float ZemScaleFactor();
float ZemScale(int n);
float ZemScaleF(float length);

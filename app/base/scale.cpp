/*
 * Multiplies lengths by a factor asked from the installed callback at each call, so a change
 * applies to the next length.
 */
#include "app/base/scale.h"

namespace {
float (*g_factor)() = nullptr;
}

void ZemSetScaleSource(float (*currentFactor)()) { g_factor = currentFactor; }
bool ZemScaleSourceInstalled() { return g_factor != nullptr; }

float ZemScaleFactor() {
  if (!g_factor) return 1.0f;
  float f = g_factor();
  // Zero, negative and NaN factors all fail this test and count as 1.
  return f > 0 ? f : 1.0f;
}

float ZemScale(int n) { return static_cast<float>(n) * ZemScaleFactor(); }
float ZemScaleF(float length) { return length * ZemScaleFactor(); }

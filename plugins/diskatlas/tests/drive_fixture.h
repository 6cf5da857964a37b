// Test support: a real engine that indexed the fixture drive M: (made the
// default engine, GDI+ started), and scenes painted into pictures for the
// goldens.
#pragma once
#include <string>

#include "app/testing/screenshot.h"
#include "plugins/diskatlas/paint/scene.h"

struct zem_engine;

namespace diskatlas {

// The goldens folder, reached through the build folder's drive T:.
extern const std::wstring kGoldens;

// Starts GDI+ and an engine over M:\ set as the default engine.
zem_engine* StartDriveEngine();
void StopDriveEngine(zem_engine* engine);

// The scene painted by the window's layers into a w x h picture, cut to
// (x, y, cw, ch) when cw > 0.
ZemImage PaintedImage(PaintScene* scene, int w, int h, int x = 0, int y = 0, int cw = 0, int ch = 0);

}  // namespace diskatlas

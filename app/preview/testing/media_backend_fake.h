// The scripted media engine of the tests: plays a script per path behind the
// player's engine interface (no file is decoded). Linked by the tests and the
// benchmark, and built into zem_media_double.dll for the end-to-end cases.
#pragma once
#include "app/preview/media/backend/media_backend.h"

ZemMediaBackend* ZemMediaBackendFakeNew();

struct ZemMediaFakeScript {
  int32_t metadataTick = 1;  // ready-state reads before the state is 1 (-1 never)
  int32_t dataTick = 2;      // ... before it is 2 (-1 never)
  double duration = 10;
  int32_t width = 0, height = 0;  // 0 x 0: audio
  bool hasVideo = true;           // with a size above 0 x 0
  int32_t failStep = 0;           // 1 engine creation, 2 the source
  bool failFirstStraightTransfer = false;
  bool noFrames = false;  // every transfer fails
  uint32_t colour = 0xff3366ccu;  // BGRA of every frame
};
// The script of a path (a path without one plays the default script).
void ZemMediaFakeSetScript(const std::wstring& path, const ZemMediaFakeScript& script);
void ZemMediaFakeClearScripts();
// Raises an engine event on the newest fake engine's callback from a worker thread (joined).
void ZemMediaFakeRaise(DWORD event);
// What the newest fake engine was asked (for tests).
struct ZemMediaFakeRecord {
  int32_t engines = 0, shutdowns = 0, plays = 0, pauses = 0, transfers = 0;
  double lastSetTime = -1;
  double volume = -1;
  bool muted = false;
  std::wstring source;
};
ZemMediaFakeRecord& ZemMediaFakeLog();

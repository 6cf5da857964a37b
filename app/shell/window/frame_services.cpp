// What the window frame asks of the shell: whether the engine is busy, and a
// profile's window from the window menu. Alone in its file, so a test
// program that answers them itself does not link this one.
#include "app/shell/bridge/bridge.h"
#include "app/shell/window/placement.h"
#include "app/views/frame/neighbours.h"
#include "zemlok.h"

bool ZemEngineBusy() {
  zem_engine* e = ZemEngine();
  return e && zem_db_GetEngineState(e) != 0;
}

void ZemToggleProfileWindow(int profile) { ZemToggleProfileWindow(profile, false); }

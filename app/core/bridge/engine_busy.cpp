// What the window frame asks of the bridge: whether the engine is busy. Alone
// in its file, so a test program that answers it itself does not link this one.
#include "app/core/bridge/bridge.h"
#include "zemlok.h"

bool ZemEngineBusy() {
  zem_engine* e = ZemEngine();
  return e && zem_db_GetEngineState(e) != 0;
}

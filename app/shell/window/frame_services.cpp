// What the window frame asks of the shell: whether the engine is busy. Alone
// in its file, so a test program that answers it itself does not link this one.
#include "app/shell/bridge/bridge.h"
#include "zemlok.h"

bool ZemEngineBusy() {
  zem_engine* e = ZemEngine();
  return e && zem_db_GetEngineState(e) != 0;
}

// The engine lock's waits: four 1-microsecond waits on the thread's
// high-resolution timer (Sleep(0) when it has none), then 1-millisecond
// precise sleeps. Also the calling thread's id.
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/win32.h"
#include "engine/textkit/time/timers.h"

namespace zem {

int32_t CurrentThreadId() { return int32_t(GetCurrentThreadId()); }

void LockBackoff(int32_t attempt) {
  if (attempt <= 4) {
    if (!WaitThreadTimer(10)) Sleep(0);
    return;
  }
  SleepPrecise(1.0);
}

}  // namespace zem

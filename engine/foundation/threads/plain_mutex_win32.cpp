// The waiting side of PlainMutex; CriticalSection on a Win32 critical section.
#include "engine/foundation/threads/plain_mutex.h"

#include "engine/foundation/win32.h"

namespace zem {

void PlainMutex::LockSlow() {
  for (int spin = 0;; ++spin) {
    if (TryLock()) return;
    if (spin < 64) {
      YieldProcessor();
    } else if (spin < 128) {
      SwitchToThread();
    } else {
      Sleep(spin & 1);  // a preempted holder needs the processor back
    }
  }
}

static_assert(sizeof(CRITICAL_SECTION) == 40, "CriticalSection storage size");
#define ZEM_CS reinterpret_cast<CRITICAL_SECTION*>(storage_)
CriticalSection::CriticalSection() { InitializeCriticalSection(ZEM_CS); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(ZEM_CS); }
void CriticalSection::Lock() { EnterCriticalSection(ZEM_CS); }
bool CriticalSection::TryLock() { return TryEnterCriticalSection(ZEM_CS) != 0; }
void CriticalSection::Unlock() { LeaveCriticalSection(ZEM_CS); }
#undef ZEM_CS

}  // namespace zem

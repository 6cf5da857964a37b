// PlainMutex on an SRW lock (exclusive mode only).
#include "engine/foundation/threads/plain_mutex.h"

#include "engine/foundation/win32.h"

namespace zem {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "PlainMutex stores an SRWLOCK in one pointer");

void PlainMutex::Lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
bool PlainMutex::TryLock() { return TryAcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)) != 0; }
void PlainMutex::Unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

}  // namespace zem

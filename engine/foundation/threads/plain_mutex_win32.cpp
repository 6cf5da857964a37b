// PlainMutex on an SRW lock (exclusive mode only); CriticalSection on a
// Win32 critical section.
#include "engine/foundation/threads/plain_mutex.h"

#include "engine/foundation/win32.h"

namespace zem {

static_assert(sizeof(SRWLOCK) == sizeof(void*), "PlainMutex stores an SRWLOCK in one pointer");

void PlainMutex::Lock() { AcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }
bool PlainMutex::TryLock() { return TryAcquireSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)) != 0; }
void PlainMutex::Unlock() { ReleaseSRWLockExclusive(reinterpret_cast<PSRWLOCK>(&srw_)); }

static_assert(sizeof(CRITICAL_SECTION) == 40, "CriticalSection storage size");
#define ZEM_CS reinterpret_cast<CRITICAL_SECTION*>(storage_)
CriticalSection::CriticalSection() { InitializeCriticalSection(ZEM_CS); }
CriticalSection::~CriticalSection() { DeleteCriticalSection(ZEM_CS); }
void CriticalSection::Lock() { EnterCriticalSection(ZEM_CS); }
bool CriticalSection::TryLock() { return TryEnterCriticalSection(ZEM_CS) != 0; }
void CriticalSection::Unlock() { LeaveCriticalSection(ZEM_CS); }
#undef ZEM_CS

}  // namespace zem

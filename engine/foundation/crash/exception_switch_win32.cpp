// The process-wide switch of crash capture. Enabling and disabling are
// serialised by one lock; traced functions read only the enabled marker.
#include "engine/foundation/crash/exception_switch.h"

#include "engine/foundation/crash/crash_report.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

SRWLOCK g_switchLock = SRWLOCK_INIT;
PVOID g_vectoredHandle = nullptr;

// Undoes an enabled capture; the switch lock is held.
void UndoCapture() {
  CrashCaptureMarker.store(0, std::memory_order_relaxed);
  if (g_vectoredHandle) {
    RemoveVectoredExceptionHandler(g_vectoredHandle);
    g_vectoredHandle = nullptr;
  }
  SetUnhandledExceptionFilter(RememberedPreviousFilter());
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER EnableCrashCapture(int addVectored, LPTOP_LEVEL_EXCEPTION_FILTER handler) {
  AcquireSRWLockExclusive(&g_switchLock);
  if (CrashCaptureMarker.load(std::memory_order_relaxed) != 0) UndoCapture();
  LPTOP_LEVEL_EXCEPTION_FILTER filter = handler ? handler : &WriteCrashReport;
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(filter);
  if (addVectored) g_vectoredHandle = AddVectoredExceptionHandler(1, filter);
  RememberPreviousFilter(previous);
  // Tracking runs while capture is enabled, also when no filter was in place
  // before (the marker would otherwise be the null previous filter).
  CrashCaptureMarker.store(previous ? reinterpret_cast<uintptr_t>(previous) : 1, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&g_switchLock);
  return previous;
}

void DisableCrashCapture() {
  AcquireSRWLockExclusive(&g_switchLock);
  if (CrashCaptureMarker.load(std::memory_order_relaxed) != 0) UndoCapture();
  ReleaseSRWLockExclusive(&g_switchLock);
}

}  // namespace rg_TolvarMoKuai_YiChangBuHuo

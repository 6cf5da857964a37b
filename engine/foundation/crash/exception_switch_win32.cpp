// zem_EnableException / zem_DisableException: the process-wide switch of
// crash capture. Enabling and disabling are serialised by one lock; traced
// functions read only the enabled marker.
#include "engine/foundation/crash/exception_switch.h"

#include "engine/foundation/crash/crash_report.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/include/zemlok.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

SRWLOCK g_switchLock = SRWLOCK_INIT;
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> g_previousFilter{nullptr};
PVOID g_vectoredHandle = nullptr;

// Undoes an enabled capture; the switch lock is held.
void UndoCapture() {
  CrashCaptureMarker.store(0, std::memory_order_relaxed);
  if (g_vectoredHandle) {
    RemoveVectoredExceptionHandler(g_vectoredHandle);
    g_vectoredHandle = nullptr;
  }
  SetUnhandledExceptionFilter(g_previousFilter.load());
}

}  // namespace

LPTOP_LEVEL_EXCEPTION_FILTER RememberedPreviousFilter() { return g_previousFilter.load(); }

}  // namespace rg_TolvarMoKuai_YiChangBuHuo

using namespace rg_TolvarMoKuai_YiChangBuHuo;

ZEM_API zem_exception_filter zem_EnableException(int addVectored, zem_exception_filter handler) {
  AcquireSRWLockExclusive(&g_switchLock);
  if (CrashCaptureMarker.load(std::memory_order_relaxed) != 0) UndoCapture();
  LPTOP_LEVEL_EXCEPTION_FILTER filter = handler ? handler : &WriteCrashReport;
  LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(filter);
  if (addVectored) g_vectoredHandle = AddVectoredExceptionHandler(1, filter);
  g_previousFilter = previous;
  // Tracking runs while capture is enabled, also when no filter was in place
  // before (the marker would otherwise be the null previous filter).
  CrashCaptureMarker.store(previous ? reinterpret_cast<uintptr_t>(previous) : 1, std::memory_order_relaxed);
  ReleaseSRWLockExclusive(&g_switchLock);
  return previous;
}

ZEM_API void zem_DisableException(void) {
  AcquireSRWLockExclusive(&g_switchLock);
  if (CrashCaptureMarker.load(std::memory_order_relaxed) != 0) UndoCapture();
  ReleaseSRWLockExclusive(&g_switchLock);
}

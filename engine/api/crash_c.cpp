// Crash capture: the C interface's switch over the foundation's exception
// switch.
#include "engine/foundation/crash/exception_switch.h"
#include "engine/include/zemlok.h"

ZEM_API zem_exception_filter zem_EnableException(int addVectored, zem_exception_filter handler) {
  return rg_TolvarMoKuai_YiChangBuHuo::EnableCrashCapture(addVectored, handler);
}

ZEM_API void zem_DisableException(void) { rg_TolvarMoKuai_YiChangBuHuo::DisableCrashCapture(); }

// Database lifecycle functions: memory, scan stop and progress.
#include "engine/api/api_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/include/zemlok.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;

ZEM_API int64_t ZEM_CALL zem_db_GetMemorySize(zem_engine* engine) {
  return WithEngine<int64_t>(engine, 0, [](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_db_GetMemorySize");
    ThrowIfInjected("db");
    return e.database.GetMemorySize();
  });
}

ZEM_API int ZEM_CALL zem_db_StopScan(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_db_StopScan");
    ThrowIfInjected("db");
    if (!e.IsBusyFor()) {
      e.SetLastError(kErrorNotScanning);
      return 0;
    }
    e.stopScanRequested.store(1);
    return 1;
  });
}

ZEM_API double ZEM_CALL zem_db_GetScanProgress(zem_engine* engine) {
  return WithEngine(engine, -1.0, [](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_db_GetScanProgress");
    ThrowIfInjected("db");
    return e.IsBusyFor() ? e.scanProgress.load() : -1.0;
  });
}

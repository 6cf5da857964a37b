// The process-wide switch of crash capture (behind the C interface's
// zem_EnableException / zem_DisableException): installs a handler as the
// process's unhandled-exception filter (and optionally as the first vectored
// handler), records the previous filter for WriteCrashReport
// (RememberPreviousFilter) and sets the enabled marker.
#pragma once
#include "engine/foundation/win32.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {

// Installs `handler` (WriteCrashReport when null), replacing an enabled
// capture first; with addVectored also as the first vectored handler. The
// filter that was in place before.
LPTOP_LEVEL_EXCEPTION_FILTER EnableCrashCapture(int addVectored, LPTOP_LEVEL_EXCEPTION_FILTER handler);
// Removes an enabled capture and reinstalls the previous filter; nothing when off.
void DisableCrashCapture();

}  // namespace rg_TolvarMoKuai_YiChangBuHuo

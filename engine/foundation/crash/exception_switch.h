// The exception switch behind zem_EnableException / zem_DisableException
// (declared in zemlok.h): installs a handler as the process's unhandled-
// exception filter (and optionally as the first vectored handler), keeps the
// previous filter for WriteCrashReport and sets the enabled marker.
#pragma once
#include "engine/foundation/win32.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {

// The filter that was in place before the last zem_EnableException (kept
// after zem_DisableException); null when there was none.
LPTOP_LEVEL_EXCEPTION_FILTER RememberedPreviousFilter();

}  // namespace rg_TolvarMoKuai_YiChangBuHuo

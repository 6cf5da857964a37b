// Shorthands the list and aggregate views share: the window being served and
// the engine table in use.
#pragma once
#include "app/core/model/search_window.h"
#include "app/views/list/engine_calls.h"

inline ZemSearchWindow* Win() { return ZemSearchWindow::Cur(); }
inline const ZemViewsEngineCalls& E() { return ZemViewsEngine(); }

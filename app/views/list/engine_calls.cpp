/*
 * Holds the engine table by value; installing another overwrites it in place, so references from
 * ZemViewsEngine stay valid.
 */
#include "app/views/list/engine_calls.h"

#include "app/core/bridge/bridge.h"

namespace {
ZemViewsEngineCalls g_calls;
}  // namespace

const ZemViewsEngineCalls& ZemViewsEngine() { return g_calls; }

void ZemSetViewsEngine(const ZemViewsEngineCalls* calls) { g_calls = calls ? *calls : ZemViewsEngineCalls(); }

zem_engine* ZemViewsEngineHandle() { return ZemEngine(); }

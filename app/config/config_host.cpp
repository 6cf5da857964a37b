/*
 * Holds the installed host and engine pointers without owning them; the host falls back to a
 * do-nothing object, the engine to null.
 */
#include "app/config/config_host.h"

namespace {

ZemConfigHost g_nullHost;
ZemConfigHost* g_host = &g_nullHost;
ZemConfigEngine* g_engine = nullptr;

}  // namespace

void ZemSetConfigHost(ZemConfigHost* host) { g_host = host ? host : &g_nullHost; }
ZemConfigHost& ZemHost() { return *g_host; }
void ZemSetConfigEngine(ZemConfigEngine* engine) { g_engine = engine; }
ZemConfigEngine* ZemEngineCalls() { return g_engine; }

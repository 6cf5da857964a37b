// The one host function table every plug-in gets in ZemPlugin_Init. It holds
// no slot yet: size 8 tells a plug-in that slot 0 is absent. The test host
// (tools/testing/plugin_host) puts a recording table in its place.
#include "app/pluginhost/pluginhost.h"

namespace {
const ZemHostApi kHostApi = {ZEM_PLUGIN_ABI_VERSION, 8};
const ZemHostApi* g_table = &kHostApi;
}  // namespace

const ZemHostApi* ZemPluginHostApi() { return g_table; }

void ZemPluginSetHostApiForTests(const ZemHostApi* table) { g_table = table ? table : &kHostApi; }

// The one host function table every plug-in gets in ZemPlugin_Init. It holds
// no slot yet: size 8 tells a plug-in that slot 0 is absent.
#include "app/pluginhost/pluginhost.h"

namespace {
const ZemHostApi kHostApi = {ZEM_PLUGIN_ABI_VERSION, 8};
}

const ZemHostApi* ZemPluginHostApi() { return &kHostApi; }

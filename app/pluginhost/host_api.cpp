// The one host function table every plug-in gets in ZemPlugin_Init: slots 0
// to 32 (size 272). The test host
// (tools/testing/plugin_host) puts a recording table in its place.
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/pluginhost.h"

namespace {
const ZemHostApi kHostApi = {
    ZEM_PLUGIN_ABI_VERSION,  16 + 8 * 32,           ZemHostStatJson,         ZemHostReadRange,
    ZemHostWriteAll,         ZemHostListDirJson,    ZemHostDeleteToRecycle,  ZemHostMoveCopyJson,
    ZemHostRenameTo,         ZemHostRunProcess,     ZemHostClipboardGetText, ZemHostClipboardSetText,
    ZemHostFileDialog,       ZemHostSetSearchText,  ZemHostOpenFile,         ZemHostShowMainWindow,
    ZemHostShowToast,        ZemHostActivateWindow, ZemHostThemeJson,        ZemHostPreviewSetBitmap,
    ZemHostPreviewSetText,   ZemHostSubscribeEvents, ZemHostDataRead,        ZemHostDataWrite,
    ZemHostDataDelete,       ZemHostLog,            ZemHostPanelOpen,        ZemHostPanelClose,
    ZemHostPanelGetSurface,  ZemHostPanelPresent,   ZemHostPanelSetKeyFocus, ZemHostPanelSetImePos,
    ZemHostThemeJsonOf,      ZemHostPanelGetRect,   ZemHostGetExtensionApi};
const ZemHostApi* g_table = &kHostApi;
}  // namespace

const ZemHostApi* ZemPluginHostApi() { return g_table; }

void ZemPluginSetHostApiForTests(const ZemHostApi* table) { g_table = table ? table : &kHostApi; }

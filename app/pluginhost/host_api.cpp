// The one host function table every plug-in gets in ZemPlugin_Init: slots 0
// to 31 (size 264); slot 32 is not offered yet. The test host
// (tools/testing/plugin_host) puts a recording table in its place.
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/pluginhost.h"

namespace {
const ZemHostApi kHostApi = {
    ZEM_PLUGIN_ABI_VERSION,  16 + 8 * 31,           ZemHostStatJson,         ZemHostReadRange,
    ZemHostWriteAll,         ZemHostListDirJson,    ZemHostDeleteToRecycle,  ZemHostMoveCopyJson,
    ZemHostRenameTo,         ZemHostRunProcess,     ZemHostClipboardGetText, ZemHostClipboardSetText,
    ZemHostFileDialog,       ZemHostSetSearchText,  ZemHostOpenFile,         ZemHostShowMainWindow,
    ZemHostShowToast,        ZemHostActivateWindow, ZemHostThemeJson,        ZemHostPreviewSetBitmap,
    ZemHostPreviewSetText,   ZemHostSubscribeEvents, ZemHostDataRead,        ZemHostDataWrite,
    ZemHostDataDelete,       ZemHostLog,            ZemHostPanelOpen,        ZemHostPanelClose,
    ZemHostPanelGetSurface,  ZemHostPanelPresent,   ZemHostPanelSetKeyFocus, ZemHostPanelSetImePos,
    ZemHostThemeJsonOf,      ZemHostPanelGetRect,   nullptr};
const ZemHostApi* g_table = &kHostApi;
}  // namespace

const ZemHostApi* ZemPluginHostApi() { return g_table; }

void ZemPluginSetHostApiForTests(const ZemHostApi* table) { g_table = table ? table : &kHostApi; }

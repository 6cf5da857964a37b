// querysmith.dll's exports, each checked against its type in the SDK.
#include <type_traits>

#include "plugins/querysmith/plugin/entry.h"

using namespace querysmith;

namespace {

// ZemPlugin_GetInfo hands out the address of this object, so it needs static storage: the pointer
// stays good for as long as the DLL is loaded.
const ZemPluginAbiInfo kInfo = {4, sizeof(ZemPluginAbiInfo), "querysmith", "1.0.0"};

}  // namespace

extern "C" {

// C linkage keeps the exported name plain, so the name carries no trace of the parameter types;
// the assertions at the end make up for that.
__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) { return PluginInit(h, api); }

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) { PluginShutdown(); }

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) { PluginOnDisabled(); }

__declspec(dllexport) void ZemPlugin_OnHostGone(ZemPluginHandle*) {}

// Of the two payload arguments the first travels on and the second is dropped here. Code that
// needs the second must widen PluginOnEvent too.
__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t arg1, uint64_t) {
  PluginOnEvent(event, arg1);
}

// The unnamed parameters go unread but must stay in the list, because they are part of the SDK's
// function type.
__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* place, ZemWindowToken token,
                                                  const uint32_t*, int32_t, const char*, char* out, int32_t outSize) {
  return PluginBuildMenu(place, token, out, outSize);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken token,
                                               const uint32_t*, int32_t, int32_t) {
  PluginOnCommand(command, token);
}

__declspec(dllexport) int32_t ZemPlugin_OnSearchMode(ZemPluginHandle*, const char* mode, ZemWindowToken token,
                                                     const char* text) {
  return PluginOnSearchMode(mode, token, text);
}

}  // extern "C"

// A changed parameter or return type stops the build here. Without the check the DLL would still
// export the same name, and the mismatch would show up when the host makes the call.
static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnDisabled), ZemPlugin_OnDisabled_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnHostGone), ZemPlugin_OnHostGone_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnEvent), ZemPlugin_OnEvent_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_BuildMenu), ZemPlugin_BuildMenu_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnSearchMode), ZemPlugin_OnSearchMode_Fn>);

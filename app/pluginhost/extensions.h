// Slot 32 of the host table: a named extension function's address, or null
// for a null handle or name and for a name the host does not offer (exact,
// case-sensitive match). Any thread; a stale handle still gets the address
// and the function refuses it.
#pragma once
#include "sdk/zemplugin.h"

void* ZemHostGetExtensionApi(ZemPluginHandle* h, const char* name);

// The 45 functions it hands out have the types ZemExt_*_Fn of the SDK, with
// their argument and answer rules; extensions.cpp checks each row against its
// type when it compiles. config.get and config.set live there too.

// ---- Modes, plug-ins and messages (extensions_modes.cpp) ----
// modes.apply: a user's or an active plug-in's mode applied in the window
// (its plug-in runs one without a template), with the text or the box's text.
// plugins.setEnable switches a plug-in on or off as the manager does.
int32_t ZemExtModesList(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len);
int32_t ZemExtModesAdd(ZemPluginHandle* h, uint64_t window, const char* json, char* buf, int32_t len);
int32_t ZemExtModesRemove(ZemPluginHandle* h, const char* id);
int32_t ZemExtModesApply(ZemPluginHandle* h, uint64_t window, const char* id, const char* text);
int32_t ZemExtPluginsList(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemExtPluginsState(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
int32_t ZemExtMsgSend(ZemPluginHandle* h, const char* target, const char* payload, char* reply, int32_t size);
int32_t ZemExtMsgBroadcast(ZemPluginHandle* h, const char* payload);
int32_t ZemExtPluginsSetEnable(ZemPluginHandle* h, const char* id, int32_t enable, char* buf, int32_t len);
int32_t ZemExtPluginsConfig(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
int32_t ZemExtPluginsConfigSet(ZemPluginHandle* h, const char* id, const char* json, char* buf, int32_t len);

// ---- Services (extensions_services.cpp) ----
// ui.input leaves the buffer untouched on a cancel and answers 0 for a second
// call while one waits; sidebar.set resets every sidebar.
int32_t ZemExtSkinsList(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemExtLangsList(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemExtWindowSelection(ZemPluginHandle* h, uint64_t window, int32_t max, char* buf, int32_t len);
uint64_t ZemExtWindowResult(ZemPluginHandle* h, uint64_t window);
uint32_t ZemExtDragLastPaths(ZemPluginHandle* h, const wchar_t* const** paths, int32_t* count);
int32_t ZemExtSidebarSet(ZemPluginHandle* h, const char* json);
int32_t ZemExtHostedFolders(ZemPluginHandle* h, uint64_t window, const char* json);
int32_t ZemExtHostedToggle(ZemPluginHandle* h, uint64_t window, const char* dimension, const char* value, int32_t op,
                           char* buf, int32_t len);
int32_t ZemExtHostedChain(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len);
int32_t ZemExtChainSentences(ZemPluginHandle* h, const char* text);
int32_t ZemExtUiInput(ZemPluginHandle* h, uint64_t window, const char* title, const char* prompt, const char* initial,
                      const char* placeholder, char* buf, int32_t len);
int32_t ZemExtUiConfirm(ZemPluginHandle* h, uint64_t window, const char* title, const char* text, const char* buttons,
                        int32_t* choice);
int32_t ZemExtUrlRun(ZemPluginHandle* h, uint64_t window, const char* link, char* buf, int32_t len);
int32_t ZemExtWindowCapture(ZemPluginHandle* h, uint64_t window, int32_t* width, int32_t* height, char* buf,
                            int32_t len);


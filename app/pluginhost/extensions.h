// Slot 32 of the host table: a named extension function's address, or null
// for a null handle or name and for a name the host does not offer (exact,
// case-sensitive match). Any thread; a stale handle still gets the address
// and the function refuses it.
#pragma once
#include "sdk/zemplugin.h"

void* ZemHostGetExtensionApi(ZemPluginHandle* h, const char* name);

// config.get: the caller's configuration JSON; config.set: an object of the
// caller's schema keys (strings, booleans as 1/0, whole numbers), all checked
// before any is written (-1 bad value, -5 unknown key, -6 write failed). Any
// thread.
typedef int32_t (*ZemExt_ConfigGet)(ZemPluginHandle* h, char* buf, int32_t len);
typedef int32_t (*ZemExt_ConfigSet)(ZemPluginHandle* h, const char* json);
typedef int32_t (*ZemExt_MsgSend)(ZemPluginHandle* h, const char* target, const char* payload, char* reply,
                                  int32_t size);
typedef int32_t (*ZemExt_MsgBroadcast)(ZemPluginHandle* h, const char* payload);
// plugins.list: every registry record; plugins.state: one by exact id
// ({"存在":false} for none). UI thread.
typedef int32_t (*ZemExt_PluginsList)(ZemPluginHandle* h, char* buf, int32_t len);
typedef int32_t (*ZemExt_PluginsState)(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
// modes.add: {"名称","简介","类型","模板"} as a mode of the caller (searchModes;
// 64 at most, -4 beyond), answering {"标识":"p:<id>:<n>"}, n from 10001 on;
// modes.remove: one of the caller's (-2 another's, -5 none). UI thread.
typedef int32_t (*ZemExt_ModesAdd)(ZemPluginHandle* h, uint64_t window, const char* json, char* buf, int32_t len);
typedef int32_t (*ZemExt_ModesRemove)(ZemPluginHandle* h, const char* id);
// sidebar.set: the caller's groups replaced by the array (the manifest's
// 侧栏 form; -1 for the whole text at the first bad group or item), also by
// none; every sidebar reset. UI thread, capability sidebar.
typedef int32_t (*ZemExt_SidebarSet)(ZemPluginHandle* h, const char* json);
// plugins.setEnable: a plug-in switched on or off as the manager does,
// answering {"ok","标识","名称","启用","错误","需重启生效"}. UI thread.
typedef int32_t (*ZemExt_PluginsSetEnable)(ZemPluginHandle* h, const char* id, int32_t enable, char* buf, int32_t len);

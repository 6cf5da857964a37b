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

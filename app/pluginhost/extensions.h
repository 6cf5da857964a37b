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

// ---- Modes, plug-ins and messages (extensions_modes.cpp) ----
// modes.list: the user's modes the window may use, then the plug-ins' modes,
// each {"标识","名称","简介","类型","模板","来源"}; modes.apply: a user's or an
// active plug-in's mode applied in the window (its plug-in runs one without
// a template), with the text or the box's text.
typedef int32_t (*ZemExt_ModesList)(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len);
typedef int32_t (*ZemExt_ModesApply)(ZemPluginHandle* h, uint64_t window, const char* id, const char* text);
// plugins.config: {"标识","名称","配置"} with protected values empty;
// plugins.configSet: every member checked before any is written, answering
// {"ok":true,"已写":[keys]} or {"ok":false,"错误键","原因"}.
typedef int32_t (*ZemExt_PluginsConfig)(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
typedef int32_t (*ZemExt_PluginsConfigSet)(ZemPluginHandle* h, const char* id, const char* json, char* buf,
                                           int32_t len);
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
typedef int32_t (*ZemExt_SkinsList)(ZemPluginHandle* h, char* buf, int32_t len);
typedef int32_t (*ZemExt_LangsList)(ZemPluginHandle* h, char* buf, int32_t len);
// window.selection: {"窗口名称","选中数","文件ID":[the first max selected ids]}.
typedef int32_t (*ZemExt_WindowSelection)(ZemPluginHandle* h, uint64_t window, int32_t max, char* buf, int32_t len);
// window.result: the window's result handle, 0 for none or a failed check.
typedef uint64_t (*ZemExt_WindowResult)(ZemPluginHandle* h, uint64_t window);
// drag.lastPaths: the tick the last file drag ended; the paths stay valid
// until the next call.
typedef uint32_t (*ZemExt_DragLastPaths)(ZemPluginHandle* h, const wchar_t* const** paths, int32_t* count);
// hosted.folders: the path capsule becomes the existing folders of the array
// (-5 when none exists); hosted.toggle: op 0 toggle, 1 add, 2 remove, 3
// replace, 4 query of a dimension's values, answering them; hosted.chain:
// {"文本":the chain as one line}.
typedef int32_t (*ZemExt_HostedFolders)(ZemPluginHandle* h, uint64_t window, const char* json);
typedef int32_t (*ZemExt_HostedToggle)(ZemPluginHandle* h, uint64_t window, const char* dimension, const char* value,
                                       int32_t op, char* buf, int32_t len);
typedef int32_t (*ZemExt_HostedChain)(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len);
// ui.input: 1 and the confirmed text (-7 when it does not fit), 0 for a
// cancel (the buffer untouched) or a second call while one waits; ui.confirm:
// 1 and the chosen button, 0 with choice -1 when none was chosen.
typedef int32_t (*ZemExt_UiInput)(ZemPluginHandle* h, uint64_t window, const char* title, const char* prompt,
                                  const char* initial, const char* placeholder, char* buf, int32_t len);
typedef int32_t (*ZemExt_UiConfirm)(ZemPluginHandle* h, uint64_t window, const char* title, const char* text,
                                    const char* buttons, int32_t* choice);
// url.run: 0 ran, -1 refused, the notice in buf either way (capability urlCommand).
typedef int32_t (*ZemExt_UrlRun)(ZemPluginHandle* h, uint64_t window, const char* link, char* buf, int32_t len);
// window.capture: the window as PNG (its size, or -4, -7, -8).
typedef int32_t (*ZemExt_WindowCapture)(ZemPluginHandle* h, uint64_t window, int32_t* width, int32_t* height,
                                        char* buf, int32_t len);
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
int32_t ZemExtUiInput(ZemPluginHandle* h, uint64_t window, const char* title, const char* prompt, const char* initial,
                      const char* placeholder, char* buf, int32_t len);
int32_t ZemExtUiConfirm(ZemPluginHandle* h, uint64_t window, const char* title, const char* text, const char* buttons,
                        int32_t* choice);
int32_t ZemExtUrlRun(ZemPluginHandle* h, uint64_t window, const char* link, char* buf, int32_t len);
int32_t ZemExtWindowCapture(ZemPluginHandle* h, uint64_t window, int32_t* width, int32_t* height, char* buf,
                            int32_t len);


/* The contract between tolvar and its plug-ins: the exports a plug-in DLL
 * may have, the records that cross the boundary, the host function table,
 * capability bits, event ids and result codes. Plain C, x64 default calling
 * convention; texts are UTF-8 and NUL-terminated; neither side frees memory
 * of the other. Compiles as C (C11) and as C++. */
#ifndef ZEMPLUGIN_H
#define ZEMPLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZEM_PLUGIN_ABI_VERSION 4
#define ZEM_PLUGIN_HANDLE_MAGIC 0x5A455047u /* 'ZEPG' */

/* ---- Result codes ---- */
#define ZEM_PLUGIN_OK 0
#define ZEM_PLUGIN_E_ARG (-1)        /* bad argument or invalid handle */
#define ZEM_PLUGIN_E_DISABLED (-2)   /* caller disabled or capability missing */
#define ZEM_PLUGIN_E_THREAD (-3)     /* not on the host's UI thread */
#define ZEM_PLUGIN_E_STATE (-4)      /* the current state does not allow it */
#define ZEM_PLUGIN_E_MISSING (-5)    /* window, plug-in, file or folder not found */
#define ZEM_PLUGIN_E_IO (-6)         /* file input/output failed */
#define ZEM_PLUGIN_E_TOO_LARGE (-7)  /* answer larger than the buffer, cannot be cut */
#define ZEM_PLUGIN_E_SYSTEM (-8)     /* creating a system object failed */

/* ---- Capability bits (manifest list 能力) ---- */
#define ZEM_CAP_FILE_CONTEXT_MENU 0x1u
#define ZEM_CAP_SEARCH_BOX_MENU 0x2u
#define ZEM_CAP_SEARCH_MODES 0x4u
#define ZEM_CAP_HOSTED_SEARCH 0x8u
#define ZEM_CAP_SEARCH_INPUT_INTERCEPT 0x10u
#define ZEM_CAP_STATUS_BAR 0x20u
#define ZEM_CAP_EVENTS 0x40u
#define ZEM_CAP_PREVIEW 0x80u
#define ZEM_CAP_BATCH_RENAME 0x100u
#define ZEM_CAP_PREVIEW_PANEL 0x200u
#define ZEM_CAP_SIDEBAR 0x400u
#define ZEM_CAP_TAG_MENU 0x800u
#define ZEM_CAP_URL_COMMAND 0x1000u

/* ---- Event ids of ZemPlugin_OnEvent (each equals its mask bit) ---- */
#define ZEM_EVENT_SEARCH_DONE 1
#define ZEM_EVENT_PREVIEW_TARGET 2
#define ZEM_EVENT_RESULTS_REFRESHED 4
#define ZEM_EVENT_SKIN_CHANGED 16
#define ZEM_EVENT_PLUGINS_CHANGED 32

/* ---- Panel event types ---- */
#define ZEM_PANEL_OPENED 1
#define ZEM_PANEL_CLOSED 2
#define ZEM_PANEL_RESIZED 3
#define ZEM_PANEL_MOUSE_MOVE 4
#define ZEM_PANEL_LBUTTON_DOWN 5
#define ZEM_PANEL_LBUTTON_UP 6
#define ZEM_PANEL_RBUTTON_UP_1 7
#define ZEM_PANEL_RBUTTON_UP_2 8
#define ZEM_PANEL_LBUTTON_DBLCLK 9
#define ZEM_PANEL_WHEEL 10
#define ZEM_PANEL_KEY_DOWN 11
#define ZEM_PANEL_CHAR 12
#define ZEM_PANEL_ACTIVATE 13
#define ZEM_PANEL_FOCUS_LOST 15

typedef uint64_t ZemWindowToken; /* 0 = the main window */

typedef struct ZemPluginAbiInfo {
  uint32_t abi;        /* ZEM_PLUGIN_ABI_VERSION */
  uint32_t size;       /* sizeof(ZemPluginAbiInfo); not tested by the host */
  const char* id;      /* equals the manifest's 标识 and the folder name */
  const char* version; /* informational */
} ZemPluginAbiInfo;

typedef struct ZemPluginHandle {
  uint32_t magic; /* ZEM_PLUGIN_HANDLE_MAGIC */
  int32_t index;  /* position in the host's registry */
} ZemPluginHandle;

typedef struct ZemPanelEvent {
  uint32_t size; /* 48 */
  int32_t type;
  uint64_t surface;
  int32_t width, height;
  float scale;
  int32_t a1, a2, a3, a4, a5;
} ZemPanelEvent;

/* The request of the extension function window.select; read, never written,
 * by the host. */
typedef struct ZemSelectRequest {
  uint32_t size;      /* as the caller knows it: below 52 refused; 56 makes idCap valid */
  uint32_t pad;
  const char* op;     /* operation word; null or empty: replace */
  const char* ids;    /* JSON array of file ids, or null */
  const char* paths;  /* JSON array of full paths, or null */
  int32_t row;        /* -1 none */
  int32_t rowTo;      /* below 0: the same as row */
  int32_t step;       /* rows to move the focus by */
  int32_t jump;       /* 1 first row, 2 last row */
  uint32_t flags;     /* 1 no scroll, 2 extend from the anchor, 4 keep the keyboard focus */
  int32_t idCap;      /* most file ids to return */
} ZemSelectRequest;

/* ---- Host function table (arguments after the caller's handle) ---- */
typedef int32_t (*ZemHost_StatJson)(ZemPluginHandle* h, const char* path, char* buf, int32_t len);
typedef int32_t (*ZemHost_ReadRange)(ZemPluginHandle* h, const char* path, uint64_t offset, int32_t count,
                                     void* buf, int32_t bufSize, int32_t* atEnd);
typedef int32_t (*ZemHost_WriteAll)(ZemPluginHandle* h, const char* path, const void* data, int32_t length);
typedef int32_t (*ZemHost_ListDirJson)(ZemPluginHandle* h, const char* folder, char* buf, int32_t len);
typedef int32_t (*ZemHost_DeleteToRecycle)(ZemPluginHandle* h, const char* pathsJson, char* buf, int32_t len);
typedef int32_t (*ZemHost_MoveCopyJson)(ZemPluginHandle* h, const char* pathsJson, const char* destination,
                                        int32_t copy, char* buf, int32_t len);
/* RenameTo: {"ok":true}; -1 a null or empty path, -5 something exists at newPath, -6 the move failed. */
typedef int32_t (*ZemHost_RenameTo)(ZemPluginHandle* h, const char* path, const char* newPath, char* buf,
                                    int32_t len);
typedef int32_t (*ZemHost_RunProcess)(ZemPluginHandle* h, const char* program, const char* argsJson,
                                      const char* workDir, int32_t timeoutMs, char* buf, int32_t len);
typedef int32_t (*ZemHost_ClipboardGetText)(ZemPluginHandle* h, char* buf, int32_t len);
typedef int32_t (*ZemHost_ClipboardSetText)(ZemPluginHandle* h, const char* text);
typedef int32_t (*ZemHost_FileDialog)(ZemPluginHandle* h, const char* kind, const char* optionsJson, char* buf,
                                      int32_t len);
typedef int32_t (*ZemHost_SetSearchText)(ZemPluginHandle* h, ZemWindowToken window, const char* text,
                                         const char* mode, int32_t run);
typedef int32_t (*ZemHost_OpenFile)(ZemPluginHandle* h, ZemWindowToken window, uint32_t fileId, int32_t locate);
typedef int32_t (*ZemHost_ShowMainWindow)(ZemPluginHandle* h);
typedef int32_t (*ZemHost_ShowToast)(ZemPluginHandle* h, ZemWindowToken window, const char* text, uint32_t kind);
typedef int32_t (*ZemHost_ActivateWindow)(ZemPluginHandle* h, void* hwnd);
typedef int32_t (*ZemHost_ThemeJson)(ZemPluginHandle* h, char* buf, int32_t len);
typedef int32_t (*ZemHost_PreviewSetBitmap)(ZemPluginHandle* h, int32_t request, int32_t width, int32_t height,
                                            const void* pixels, int32_t stride);
typedef int32_t (*ZemHost_PreviewSetText)(ZemPluginHandle* h, int32_t request, const char* text);
typedef int32_t (*ZemHost_SubscribeEvents)(ZemPluginHandle* h, int32_t mask);
/* DataRead: the whole file plugins\<id>\data\<name> (a null buf or len <= 0 answers its size; else at most len
   bytes, a NUL when there is room, and the count copied). -1 an invalid name; -5 (ZEM_PLUGIN_E_MISSING) only when
   the file or the data folder does not exist; -6 (ZEM_PLUGIN_E_IO) when the file is there but cannot be opened
   (held by another process, access denied, ...) or cannot be read to its end: nothing read is passed on then.
   So only -5 lets a caller replace the file with defaults. */
typedef int32_t (*ZemHost_DataRead)(ZemPluginHandle* h, const char* name, char* buf, int32_t len);
typedef int32_t (*ZemHost_DataWrite)(ZemPluginHandle* h, const char* name, const void* data, int32_t length);
typedef int32_t (*ZemHost_DataDelete)(ZemPluginHandle* h, const char* name);
typedef void (*ZemHost_Log)(ZemPluginHandle* h, int32_t level, const char* text);
typedef int32_t (*ZemHost_PanelOpen)(ZemPluginHandle* h, ZemWindowToken window);
typedef int32_t (*ZemHost_PanelClose)(ZemPluginHandle* h, ZemWindowToken window);
typedef int32_t (*ZemHost_PanelGetSurface)(ZemPluginHandle* h, ZemWindowToken window, void** surface,
                                           int32_t* width, int32_t* height, float* scale);
typedef int32_t (*ZemHost_PanelPresent)(ZemPluginHandle* h, ZemWindowToken window, void* surface, int32_t width,
                                        int32_t height, const void* pixels, int32_t stride);
typedef int32_t (*ZemHost_PanelSetKeyFocus)(ZemPluginHandle* h, ZemWindowToken window, int32_t on);
typedef int32_t (*ZemHost_PanelSetImePos)(ZemPluginHandle* h, ZemWindowToken window, int32_t x, int32_t y);
typedef int32_t (*ZemHost_ThemeJsonOf)(ZemPluginHandle* h, ZemWindowToken window, char* buf, int32_t len);
typedef int32_t (*ZemHost_PanelGetRect)(ZemPluginHandle* h, ZemWindowToken window, void** hwnd, int32_t* x,
                                        int32_t* y, int32_t* width, int32_t* height);
typedef void* (*ZemHost_GetExtensionApi)(ZemPluginHandle* h, const char* name);

typedef struct ZemHostApi {
  uint32_t abi;  /* 4 */
  uint32_t size; /* bytes of the table that hold slots; slot n exists when size >= 16 + 8n */
  ZemHost_StatJson StatJson;                 /* 0, any */
  ZemHost_ReadRange ReadRange;               /* 1, any */
  ZemHost_WriteAll WriteAll;                 /* 2, any */
  ZemHost_ListDirJson ListDirJson;           /* 3, any */
  ZemHost_DeleteToRecycle DeleteToRecycle;   /* 4, any */
  ZemHost_MoveCopyJson MoveCopyJson;         /* 5, any */
  ZemHost_RenameTo RenameTo;                 /* 6, any */
  ZemHost_RunProcess RunProcess;             /* 7, any */
  ZemHost_ClipboardGetText ClipboardGetText; /* 8, any */
  ZemHost_ClipboardSetText ClipboardSetText; /* 9, any */
  ZemHost_FileDialog FileDialog;             /* 10, UI */
  ZemHost_SetSearchText SetSearchText;       /* 11, UI */
  ZemHost_OpenFile OpenFile;                 /* 12, UI */
  ZemHost_ShowMainWindow ShowMainWindow;     /* 13, UI */
  ZemHost_ShowToast ShowToast;               /* 14, UI */
  ZemHost_ActivateWindow ActivateWindow;     /* 15, UI */
  ZemHost_ThemeJson ThemeJson;               /* 16, UI */
  ZemHost_PreviewSetBitmap PreviewSetBitmap; /* 17, UI */
  ZemHost_PreviewSetText PreviewSetText;     /* 18, UI */
  ZemHost_SubscribeEvents SubscribeEvents;   /* 19, any */
  ZemHost_DataRead DataRead;                 /* 20, any */
  ZemHost_DataWrite DataWrite;               /* 21, any */
  ZemHost_DataDelete DataDelete;             /* 22, any */
  ZemHost_Log Log;                           /* 23, any */
  ZemHost_PanelOpen PanelOpen;               /* 24, UI */
  ZemHost_PanelClose PanelClose;             /* 25, UI */
  ZemHost_PanelGetSurface PanelGetSurface;   /* 26, any */
  ZemHost_PanelPresent PanelPresent;         /* 27, any */
  ZemHost_PanelSetKeyFocus PanelSetKeyFocus; /* 28, UI */
  ZemHost_PanelSetImePos PanelSetImePos;     /* 29, UI */
  ZemHost_ThemeJsonOf ThemeJsonOf;           /* 30, UI */
  ZemHost_PanelGetRect PanelGetRect;         /* 31, UI */
  ZemHost_GetExtensionApi GetExtensionApi;   /* 32, any */
} ZemHostApi;

/* Whether the table holds slot n. */
#define ZEM_HOST_HAS_SLOT(api, n) ((api) != NULL && (api)->size >= 16u + 8u * (uint32_t)(n))

/* ---- Extension functions (GetExtensionApi, slot 32) ----
 * One type per name; cast the void* answer to the type of the name asked for.
 * Each takes the caller's handle first. Shared rules: -1 bad handle or
 * argument, -2 disabled or capability missing, -3 off the UI thread (all but
 * config.get, config.set and nl.sentence are UI only), -5 a stale window
 * token or a missing target (token 0 is the main window). A JSON answer is
 * copied by the output rule: a null buf or len < 1 copies nothing and answers
 * the full size, else min(len, size) bytes (a NUL when room is left) and that
 * count. Comment form: number "name": arguments -> answer; thread, token,
 * capability. */
/* 0 "settings.get": token, buf, len -> the window's 21 settings as JSON (窗口名称 first); UI, token. */
typedef int32_t (*ZemExt_SettingsGet_Fn)(ZemPluginHandle* h, ZemWindowToken token, char* buf, int32_t len);
/* 1 "settings.set": token, JSON object of settable window keys -> 0 when all applied; UI, token. */
typedef int32_t (*ZemExt_SettingsSet_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* json);
/* 2 "settings.global.get": buf, len -> {"双击Ctrl目标","绘制引擎"}; UI. */
typedef int32_t (*ZemExt_SettingsGlobalGet_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 3 "settings.global.set": JSON with "双击Ctrl目标" and/or "绘制引擎" -> 0; UI. */
typedef int32_t (*ZemExt_SettingsGlobalSet_Fn)(ZemPluginHandle* h, const char* json);
/* 4 "windows.enum": buf, len -> [{"令牌","名称","主窗","档案槽"}] of every live window, main first; UI. */
typedef int32_t (*ZemExt_WindowsEnum_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 5 "window.state": token, buf, len -> {"令牌","名称",...,"窗口矩形"} of the window; UI, token. */
typedef int32_t (*ZemExt_WindowState_Fn)(ZemPluginHandle* h, ZemWindowToken token, char* buf, int32_t len);
/* 6 "window.cmd": token, command word ("show","dismiss","minimize",...; -1 unknown) -> 0; UI, token. */
typedef int32_t (*ZemExt_WindowCmd_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* command);
/* 7 "window.create": token, profile name (null or empty: a new window; checked first), new token out or null -> 0, -4 none made; UI, token. */
typedef int32_t (*ZemExt_WindowCreate_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* profile,
                                          ZemWindowToken* created);
/* 8 "window.ensure": token, window name, its token out or null -> 0; UI, token. */
typedef int32_t (*ZemExt_WindowEnsure_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* name,
                                          ZemWindowToken* found);
/* 9 "window.move": token, x, y (0x80000001 keeps), w, h (below 1 keeps) -> 0, -4 no native window; UI, token. */
typedef int32_t (*ZemExt_WindowMove_Fn)(ZemPluginHandle* h, ZemWindowToken token, int32_t x, int32_t y, int32_t w,
                                        int32_t height);
/* 10 "modes.list": token, buf, len -> [{"标识","名称","简介","类型","模板","来源"}], the user's then the plug-ins'; UI, token. */
typedef int32_t (*ZemExt_ModesList_Fn)(ZemPluginHandle* h, ZemWindowToken token, char* buf, int32_t len);
/* 11 "modes.add": token (not read), {"名称","简介","类型","模板"}, buf, len -> {"标识":"p:<id>:<n>"}, -4 beyond 64; UI, searchModes. */
typedef int32_t (*ZemExt_ModesAdd_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* json, char* buf,
                                      int32_t len);
/* 12 "modes.remove": one of the caller's added mode ids -> 0, -2 another's, -5 none; UI. */
typedef int32_t (*ZemExt_ModesRemove_Fn)(ZemPluginHandle* h, const char* id);
/* 13 "modes.apply": token, mode id, text (null or empty: the box's text) -> 0, -5 unknown mode; UI, token. */
typedef int32_t (*ZemExt_ModesApply_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* id, const char* text);
/* 14 "plugins.list": buf, len -> [{"标识","名称","版本","作者","简介","类型","启用","已加载"}] in registry order; UI. */
typedef int32_t (*ZemExt_PluginsList_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 15 "plugins.state": exact id, buf, len -> {"存在":true,"启用",...} or {"存在":false}; UI. */
typedef int32_t (*ZemExt_PluginsState_Fn)(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
/* 16 "msg.send": target id, payload (at most 1 MiB), reply, reply len -> the target's answer, -4 nested beyond 16; UI. */
typedef int32_t (*ZemExt_MsgSend_Fn)(ZemPluginHandle* h, const char* target, const char* payload, char* reply,
                                     int32_t replyLen);
/* 17 "msg.broadcast": payload (at most 1 MiB) -> 0; UI. */
typedef int32_t (*ZemExt_MsgBroadcast_Fn)(ZemPluginHandle* h, const char* payload);
/* 18 "skins.list": buf, len -> ["<skin name>",...]; UI. */
typedef int32_t (*ZemExt_SkinsList_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 19 "window.selection": token, most ids (0 or less: all), buf, len -> {"窗口名称","选中数","文件ID":[...]}; UI, token. */
typedef int32_t (*ZemExt_WindowSelection_Fn)(ZemPluginHandle* h, ZemWindowToken token, int32_t maxIds, char* buf,
                                             int32_t len);
/* 20 "langs.list": buf, len -> [{"代码","名称"}] of the six languages; UI. */
typedef int32_t (*ZemExt_LangsList_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 21 "window.result": token -> the window's zem_result handle (the window keeps it), 0 for none or any failure; UI, token. */
typedef uint64_t (*ZemExt_WindowResult_Fn)(ZemPluginHandle* h, ZemWindowToken token);
/* 22 "drag.lastPaths": paths out, count out -> end tick of the last file drag, 0 before one or on a failed check; paths valid until the next call; UI. */
typedef uint32_t (*ZemExt_DragLastPaths_Fn)(ZemPluginHandle* h, const wchar_t* const** paths, int32_t* count);
/* 23 "config.get": buf, len -> the caller's own configuration as JSON, protected values in the clear, -6 the stored file is there but does not read; any thread. */
typedef int32_t (*ZemExt_ConfigGet_Fn)(ZemPluginHandle* h, char* buf, int32_t len);
/* 24 "config.set": JSON object of the caller's schema keys (strings, booleans, whole numbers), all checked first -> 0, -5 unknown key, -6 write failed; any thread. */
typedef int32_t (*ZemExt_ConfigSet_Fn)(ZemPluginHandle* h, const char* json);
/* 25 "sidebar.set": the caller's groups as a 侧栏 array (the whole text refused at a bad group or item) -> 0; UI, sidebar. */
typedef int32_t (*ZemExt_SidebarSet_Fn)(ZemPluginHandle* h, const char* json);
/* 26 "hosted.folders": token, JSON array of folders -> 0, the path capsule set and searched; -5 none exists; UI, token. */
typedef int32_t (*ZemExt_HostedFolders_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* json);
/* 27 "hosted.toggle": token, dimension, value, op (0 toggle, 1 add, 2 remove, 3 replace, 4 query), buf, len -> the values as a JSON array; UI, token. */
typedef int32_t (*ZemExt_HostedToggle_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* dimension,
                                          const char* value, int32_t op, char* buf, int32_t len);
/* 28 "hosted.chain": token, buf, len -> {"文本":the capsule chain and box text as one line}, with "一句话未读完":the
 * clauses left as text while the window's sentence capsule was read in part; "条件没有生效": conditions of the
 * program's last insertion held but not applied (a value not read, a field switched off); UI, token. */
typedef int32_t (*ZemExt_HostedChain_Fn)(ZemPluginHandle* h, ZemWindowToken token, char* buf, int32_t len);
/* 29 "ui.input": token, title, prompt, initial, placeholder, buf, len (buf required) -> 1 and the text, 0 not answered, -7 too long; UI, token. */
typedef int32_t (*ZemExt_UiInput_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* title, const char* prompt,
                                     const char* initial, const char* placeholder, char* buf, int32_t len);
/* 30 "url.run": token, tolvar:// link, buf, len -> 0 ran, -1 refused, the notice in buf either way; UI, token, urlCommand. */
typedef int32_t (*ZemExt_UrlRun_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* link, char* buf,
                                    int32_t len);
/* 31 "window.capture": token, width out, height out, buf, len -> PNG size, -4, -7 too small, -8 capture failed; UI, token. */
typedef int32_t (*ZemExt_WindowCapture_Fn)(ZemPluginHandle* h, ZemWindowToken token, int32_t* width, int32_t* height,
                                           char* buf, int32_t len);
/* 32 "window.select": token, request (size below 52 refused), buf, len -> {"操作","行号","焦点行","选中数",...}; UI, token. */
typedef int32_t (*ZemExt_WindowSelect_Fn)(ZemPluginHandle* h, ZemWindowToken token, const ZemSelectRequest* request,
                                          char* buf, int32_t len);
/* 33 "clipboard.files": token, cut, buf, len -> {"文件数","剪切"}, the selected files put on the clipboard; UI, token. */
typedef int32_t (*ZemExt_ClipboardFiles_Fn)(ZemPluginHandle* h, ZemWindowToken token, int32_t cut, char* buf,
                                            int32_t len);
/* 34 "search.chainSet": token, text, mode (null or empty: keep), run -> 0; UI, token. */
typedef int32_t (*ZemExt_SearchChainSet_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* text,
                                            const char* mode, int32_t run);
/* 35 "settings.window": action ("open","pages","close","state"), page, buf, len -> 0, or for "state" {"打开":false} when closed, else {"打开":true,"页","下标"}; UI. */
typedef int32_t (*ZemExt_SettingsWindow_Fn)(ZemPluginHandle* h, const char* action, const char* page, char* buf,
                                            int32_t len);
/* 36 "settings.capture": width out, height out, buf, len -> as window.capture, -5 when closed; UI. */
typedef int32_t (*ZemExt_SettingsCapture_Fn)(ZemPluginHandle* h, int32_t* width, int32_t* height, char* buf,
                                             int32_t len);
/* 37 "window.snippet": token, file id, buf, len -> {"文本","关键词偏移","关键词长度","行"}, {} for none; UI, token. */
typedef int32_t (*ZemExt_WindowSnippet_Fn)(ZemPluginHandle* h, ZemWindowToken token, int32_t fileId, char* buf,
                                           int32_t len);
/* 38 "ui.confirm": token, title, text, buttons JSON, choice out (-1 none) -> 1 chosen, 0 not; UI, token. */
typedef int32_t (*ZemExt_UiConfirm_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* title, const char* text,
                                       const char* buttons, int32_t* choice);
/* 39 "nl.sentence": UTF-8 sentence, buf, len -> the sentence read as search JSON; any thread. */
typedef int32_t (*ZemExt_NlSentence_Fn)(ZemPluginHandle* h, const char* sentence, char* buf, int32_t len);
/* 40 "plugins.setEnable": id, enable, buf, len -> {"ok","标识","名称","启用","错误","需重启生效"}; UI. */
typedef int32_t (*ZemExt_PluginsSetEnable_Fn)(ZemPluginHandle* h, const char* id, int32_t enable, char* buf,
                                              int32_t len);
/* 41 "plugins.config": id, buf, len -> {"标识","名称","配置"}, protected values empty; UI. */
typedef int32_t (*ZemExt_PluginsConfig_Fn)(ZemPluginHandle* h, const char* id, char* buf, int32_t len);
/* 42 "plugins.configSet": id, JSON object, buf, len -> {"ok":true,"已写":[keys]} or {"ok":false,"错误键","原因"}, all checked first; UI. */
typedef int32_t (*ZemExt_PluginsConfigSet_Fn)(ZemPluginHandle* h, const char* id, const char* json, char* buf,
                                              int32_t len);
/* 43 "market.window": action ("open","close","state"), id, buf, len -> 0, or for "state" {"打开":bool,"详情插件":id}, {"打开":false,"详情插件":""} when closed; UI. */
typedef int32_t (*ZemExt_MarketWindow_Fn)(ZemPluginHandle* h, const char* action, const char* id, char* buf,
                                          int32_t len);
/* 44 "market.capture": width out, height out, buf, len -> as window.capture, -5 when closed; UI. */
typedef int32_t (*ZemExt_MarketCapture_Fn)(ZemPluginHandle* h, int32_t* width, int32_t* height, char* buf,
                                           int32_t len);
/* 45 "chain.sentences": UTF-8 chain text -> the number of one-sentence tokens the search box reads in it; UI. */
typedef int32_t (*ZemExt_ChainSentences_Fn)(ZemPluginHandle* h, const char* text);

/* ---- The exports (the first three are required) ---- */
typedef const ZemPluginAbiInfo* (*ZemPlugin_GetInfo_Fn)(void);
typedef int32_t (*ZemPlugin_Init_Fn)(ZemPluginHandle* h, const ZemHostApi* api);
typedef void (*ZemPlugin_Shutdown_Fn)(ZemPluginHandle* h);
typedef void (*ZemPlugin_OnCommand_Fn)(ZemPluginHandle* h, const char* command, ZemWindowToken token,
                                       const uint32_t* fileIds, int32_t count, int32_t targetKind);
typedef int32_t (*ZemPlugin_BuildMenu_Fn)(ZemPluginHandle* h, const char* place, ZemWindowToken token,
                                          const uint32_t* fileIds, int32_t count, const char* text, char* out,
                                          int32_t outSize);
typedef int32_t (*ZemPlugin_OnSearchMode_Fn)(ZemPluginHandle* h, const char* modeId, ZemWindowToken token,
                                             const char* text);
typedef int32_t (*ZemPlugin_OnInput_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* text);
typedef int32_t (*ZemPlugin_OnPreview_Fn)(ZemPluginHandle* h, int32_t request, ZemWindowToken token,
                                          uint32_t fileId);
typedef void (*ZemPlugin_OnEvent_Fn)(ZemPluginHandle* h, int32_t event, uint64_t arg1, uint64_t arg2);
typedef void (*ZemPlugin_OnPanelEvent_Fn)(ZemPluginHandle* h, ZemWindowToken token, const ZemPanelEvent* ev);
typedef int32_t (*ZemPlugin_OnPluginMessage_Fn)(ZemPluginHandle* h, const char* senderId, const char* payload,
                                                char* reply, int32_t replySize);
typedef void (*ZemPlugin_OnConfigChanged_Fn)(ZemPluginHandle* h, const char* changedKeysJson);
typedef int32_t (*ZemPlugin_OnTagRequest_Fn)(ZemPluginHandle* h, const char* request, char* out, int32_t outSize);
typedef void (*ZemPlugin_OnHostGone_Fn)(ZemPluginHandle* h);
typedef void (*ZemPlugin_OnDisabled_Fn)(ZemPluginHandle* h);
typedef void (*ZemPlugin_OnDrop_Fn)(ZemPluginHandle* h, const char* target, ZemWindowToken token,
                                    const char* groupId, const char* dropJson);
typedef int32_t (*ZemPlugin_OnOpenRequest_Fn)(ZemPluginHandle* h, ZemWindowToken token, const char* request);

/* ---- Layout checks ---- */
#ifdef __cplusplus
#define ZEM_PLUGIN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define ZEM_PLUGIN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
ZEM_PLUGIN_STATIC_ASSERT(sizeof(void*) == 8, "64-bit only");
ZEM_PLUGIN_STATIC_ASSERT(sizeof(ZemPluginAbiInfo) == 24, "ZemPluginAbiInfo size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPluginAbiInfo, size) == 4, "ZemPluginAbiInfo.size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPluginAbiInfo, id) == 8, "ZemPluginAbiInfo.id");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPluginAbiInfo, version) == 16, "ZemPluginAbiInfo.version");
ZEM_PLUGIN_STATIC_ASSERT(sizeof(ZemPluginHandle) == 8, "ZemPluginHandle size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPluginHandle, index) == 4, "ZemPluginHandle.index");
ZEM_PLUGIN_STATIC_ASSERT(sizeof(ZemHostApi) == 272, "ZemHostApi size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, size) == 4, "ZemHostApi.size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, StatJson) == 8 + 8 * 0, "slot 0");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ReadRange) == 8 + 8 * 1, "slot 1");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, WriteAll) == 8 + 8 * 2, "slot 2");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ListDirJson) == 8 + 8 * 3, "slot 3");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, DeleteToRecycle) == 8 + 8 * 4, "slot 4");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, MoveCopyJson) == 8 + 8 * 5, "slot 5");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, RenameTo) == 8 + 8 * 6, "slot 6");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, RunProcess) == 8 + 8 * 7, "slot 7");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ClipboardGetText) == 8 + 8 * 8, "slot 8");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ClipboardSetText) == 8 + 8 * 9, "slot 9");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, FileDialog) == 8 + 8 * 10, "slot 10");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, SetSearchText) == 8 + 8 * 11, "slot 11");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, OpenFile) == 8 + 8 * 12, "slot 12");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ShowMainWindow) == 8 + 8 * 13, "slot 13");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ShowToast) == 8 + 8 * 14, "slot 14");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ActivateWindow) == 8 + 8 * 15, "slot 15");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ThemeJson) == 8 + 8 * 16, "slot 16");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PreviewSetBitmap) == 8 + 8 * 17, "slot 17");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PreviewSetText) == 8 + 8 * 18, "slot 18");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, SubscribeEvents) == 8 + 8 * 19, "slot 19");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, DataRead) == 8 + 8 * 20, "slot 20");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, DataWrite) == 8 + 8 * 21, "slot 21");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, DataDelete) == 8 + 8 * 22, "slot 22");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, Log) == 8 + 8 * 23, "slot 23");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelOpen) == 8 + 8 * 24, "slot 24");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelClose) == 8 + 8 * 25, "slot 25");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelGetSurface) == 8 + 8 * 26, "slot 26");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelPresent) == 8 + 8 * 27, "slot 27");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelSetKeyFocus) == 8 + 8 * 28, "slot 28");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelSetImePos) == 8 + 8 * 29, "slot 29");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, ThemeJsonOf) == 8 + 8 * 30, "slot 30");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, PanelGetRect) == 8 + 8 * 31, "slot 31");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemHostApi, GetExtensionApi) == 8 + 8 * 32, "slot 32");
ZEM_PLUGIN_STATIC_ASSERT(sizeof(ZemSelectRequest) == 56, "ZemSelectRequest size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, op) == 8, "ZemSelectRequest.op");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, ids) == 16, "ZemSelectRequest.ids");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, paths) == 24, "ZemSelectRequest.paths");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, row) == 32, "ZemSelectRequest.row");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, rowTo) == 36, "ZemSelectRequest.rowTo");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, step) == 40, "ZemSelectRequest.step");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, jump) == 44, "ZemSelectRequest.jump");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, flags) == 48, "ZemSelectRequest.flags");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemSelectRequest, idCap) == 52, "ZemSelectRequest.idCap");
ZEM_PLUGIN_STATIC_ASSERT(sizeof(ZemPanelEvent) == 48, "ZemPanelEvent size");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, type) == 4, "ZemPanelEvent.type");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, surface) == 8, "ZemPanelEvent.surface");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, width) == 16, "ZemPanelEvent.width");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, height) == 20, "ZemPanelEvent.height");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, scale) == 24, "ZemPanelEvent.scale");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, a1) == 28, "ZemPanelEvent.a1");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, a2) == 32, "ZemPanelEvent.a2");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, a3) == 36, "ZemPanelEvent.a3");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, a4) == 40, "ZemPanelEvent.a4");
ZEM_PLUGIN_STATIC_ASSERT(offsetof(ZemPanelEvent, a5) == 44, "ZemPanelEvent.a5");
#undef ZEM_PLUGIN_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* ZEMPLUGIN_H */

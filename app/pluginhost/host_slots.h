// The host table's slots 0 to 31, callable directly: file facts, ranges, writes,
// listings, recycle-bin delete, move and copy, renames (0 to 6), child
// processes (7), clipboard text (8, 9), file dialogs (10), search text,
// opening files, windows, notices and the theme (11 to 16, 30), preview
// answers (17, 18), the event mask (19), data files (20 to 22) and log lines
// (23). Every slot checks the handle first (-1, -2); those marked UI thread
// then refuse other threads (-3).
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sdk/zemplugin.h"

struct HWND__;
typedef HWND__* HWND;

int32_t ZemHostStatJson(ZemPluginHandle* h, const char* path, char* buf, int32_t len);
int32_t ZemHostReadRange(ZemPluginHandle* h, const char* path, uint64_t offset, int32_t count, void* buf,
                         int32_t bufSize, int32_t* atEnd);
int32_t ZemHostWriteAll(ZemPluginHandle* h, const char* path, const void* data, int32_t length);
int32_t ZemHostListDirJson(ZemPluginHandle* h, const char* folder, char* buf, int32_t len);
int32_t ZemHostDeleteToRecycle(ZemPluginHandle* h, const char* pathsJson, char* buf, int32_t len);
int32_t ZemHostMoveCopyJson(ZemPluginHandle* h, const char* pathsJson, const char* destination, int32_t copy,
                            char* buf, int32_t len);
// A child process with captured output; blocks until it ends or the time-out
// (below 1: 30 s on the UI thread, none elsewhere) ends its whole job.
int32_t ZemHostRunProcess(ZemPluginHandle* h, const char* program, const char* argsJson, const char* workDir,
                          int32_t timeoutMs, char* buf, int32_t len);
// The UI thread's limit for a time-out below 1 (0: back to 30 s).
void ZemSetUiThreadProcessLimitForTests(uint32_t ms);
// Invalid UTF-8 sequences replaced by U+FFFD, one per byte that starts none.
std::string ZemUtf8Repaired(const std::string& bytes);
// One command-line element: quotes removed, trailing backslashes doubled, in quotes.
std::wstring ZemQuoteArgument(const std::wstring& arg);
int32_t ZemHostClipboardGetText(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemHostClipboardSetText(ZemPluginHandle* h, const char* text);
int32_t ZemHostRenameTo(ZemPluginHandle* h, const char* path, const char* newPath, char* buf, int32_t len);
int32_t ZemHostSubscribeEvents(ZemPluginHandle* h, int32_t mask);
int32_t ZemHostDataRead(ZemPluginHandle* h, const char* name, char* buf, int32_t len);
int32_t ZemHostDataWrite(ZemPluginHandle* h, const char* name, const void* data, int32_t length);
int32_t ZemHostDataDelete(ZemPluginHandle* h, const char* name);
void ZemHostLog(ZemPluginHandle* h, int32_t level, const char* text);

// A bare data-file name: 1 to 128 bytes, no controls, no \ / : * ? " < > |,
// not "." or "..", no dot or space at the end, no device name before the
// first dot.
bool ZemPluginDataName(const char* name);
// Writes folder\name through folder\name.tmp under the process-wide write
// lock; the folder is made first (one level).
bool ZemAtomicWriteFile(const std::wstring& folder, const std::wstring& name, const void* data, int32_t length);

// The system's file dialogs (UI thread): kind "file", "files", "folder" or
// "save"; {} for a cancel, {"path":P} or for "files" {"paths":[...]}.
int32_t ZemHostFileDialog(ZemPluginHandle* h, const char* kind, const char* optionsJson, char* buf, int32_t len);
struct ZemFileDialogRequest {
  std::string kind;
  HWND owner = nullptr;
  std::wstring title, initialDir, initialName;
  std::vector<std::pair<std::wstring, std::wstring>> filters;  // display name, patterns
};
// title, initialDir, initialName and filter rows from the options' JSON;
// anything else leaves them empty.
void ZemFileDialogOptionsRead(const char* json, ZemFileDialogRequest* out);
// Shows the dialog: 0 with the chosen paths (none for a cancel), or -8.
using ZemFileDialogRunner = int32_t (*)(const ZemFileDialogRequest& request, std::vector<std::wstring>* paths);
void ZemSetFileDialogRunnerForTests(ZemFileDialogRunner runner);

// The search text of a window, set and run or only set, after an optional
// mode change (-1 for an unknown mode word, nothing changed); an indexed
// file opened or revealed (-1 for an id of 2^31 or more, -5 without a path).
int32_t ZemHostSetSearchText(ZemPluginHandle* h, uint64_t window, const char* text, const char* mode, int32_t run);
int32_t ZemHostOpenFile(ZemPluginHandle* h, uint64_t window, uint32_t fileId, int32_t locate);
// The main window restored and brought forward (-4 without one); a notice in
// a window (kinds above 3 shown as 0); a window of this process brought
// forward (-5 otherwise); the theme of the current (else the main) window and
// of a window by token. UI thread.
int32_t ZemHostShowMainWindow(ZemPluginHandle* h);
int32_t ZemHostShowToast(ZemPluginHandle* h, uint64_t window, const char* text, uint32_t kind);
int32_t ZemHostActivateWindow(ZemPluginHandle* h, void* hwnd);
int32_t ZemHostThemeJson(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemHostThemeJsonOf(ZemPluginHandle* h, uint64_t window, char* buf, int32_t len);
// A preview answer to a live request (UI thread): a picture of 32-bit
// premultiplied BGRA rows (-1 for bad sizes, -4 for more than 4,096 bytes of
// row padding or a request that is not live) or a text (-4 above 5,242,880
// UTF-16 units).
int32_t ZemHostPreviewSetBitmap(ZemPluginHandle* h, int32_t request, int32_t width, int32_t height,
                                const void* pixels, int32_t stride);
int32_t ZemHostPreviewSetText(ZemPluginHandle* h, int32_t request, const char* text);
// A plug-in's panel in a window's preview pane: open (-2 without the
// preview-panel capability or OnPanelEvent, -5 no window, -4 while an open or
// close runs), close (-4 unless the caller's), the surface and a frame (any
// thread), key focus, the IME position and the rectangle (-4 for a missing
// window or another plug-in's panel).
int32_t ZemHostPanelOpen(ZemPluginHandle* h, uint64_t window);
int32_t ZemHostPanelClose(ZemPluginHandle* h, uint64_t window);
int32_t ZemHostPanelGetSurface(ZemPluginHandle* h, uint64_t window, void** surface, int32_t* width, int32_t* height,
                               float* scale);
int32_t ZemHostPanelPresent(ZemPluginHandle* h, uint64_t window, void* surface, int32_t width, int32_t height,
                            const void* pixels, int32_t stride);
int32_t ZemHostPanelSetKeyFocus(ZemPluginHandle* h, uint64_t window, int32_t on);
int32_t ZemHostPanelSetImePos(ZemPluginHandle* h, uint64_t window, int32_t x, int32_t y);
int32_t ZemHostPanelGetRect(ZemPluginHandle* h, uint64_t window, void** hwnd, int32_t* x, int32_t* y, int32_t* width,
                            int32_t* height);
// The theme answer: {"dpi":96,"zoom":1.00,...,"line":"#RRGGBB"}.
struct ZemPluginTheme;
std::string ZemPluginThemeJson(const ZemPluginTheme& theme);

// Where Log's lines go: the debugger test and the output (tests record).
struct ZemDebugOutput {
  bool (*attached)();
  void (*write)(const wchar_t* line);
};
void ZemSetDebugOutputForTests(const ZemDebugOutput* output);

// The host table's slots built so far, callable directly (the table keeps
// size 8 until slots 0 to 31 all exist): file facts, ranges, writes,
// listings, recycle-bin delete, move and copy, renames (0 to 6), clipboard
// text (8, 9), the event mask (19), data files (20 to
// 22) and log lines (23). Every slot checks the handle first (-1, -2); these
// are open to every thread.
#pragma once
#include <cstdint>
#include <string>

#include "sdk/zemplugin.h"

int32_t ZemHostStatJson(ZemPluginHandle* h, const char* path, char* buf, int32_t len);
int32_t ZemHostReadRange(ZemPluginHandle* h, const char* path, uint64_t offset, int32_t count, void* buf,
                         int32_t bufSize, int32_t* atEnd);
int32_t ZemHostWriteAll(ZemPluginHandle* h, const char* path, const void* data, int32_t length);
int32_t ZemHostListDirJson(ZemPluginHandle* h, const char* folder, char* buf, int32_t len);
int32_t ZemHostDeleteToRecycle(ZemPluginHandle* h, const char* pathsJson, char* buf, int32_t len);
int32_t ZemHostMoveCopyJson(ZemPluginHandle* h, const char* pathsJson, const char* destination, int32_t copy,
                            char* buf, int32_t len);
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

// Where Log's lines go: the debugger test and the output (tests record).
struct ZemDebugOutput {
  bool (*attached)();
  void (*write)(const wchar_t* line);
};
void ZemSetDebugOutputForTests(const ZemDebugOutput* output);

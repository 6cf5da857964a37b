// The crash log: the activity marker (app/base/activity.h) and the frames of
// a fatal exception, appended to "startup_stack.txt".
#pragma once

struct _EXCEPTION_POINTERS;

// Vectored handler: records fatal exceptions, always continues the search
// (except the debug-print codes, which continue execution).
// Makes the crash log's path (once, at entry).
void ZemCrashLogPrepare();
long __stdcall ZemCrashHandler(_EXCEPTION_POINTERS* info);
// The crash log's lines for one exception, for tests: writes to `path`.
void ZemWriteCrashRecord(const wchar_t* path, unsigned code, const void* address, void* const* frames, int count);

// The activity marker: the text naming what the program is doing (start-up
// phase, window-creation step, paint stage, plug-in call), printed by the
// crash log. The crash handler appends to "startup_stack.txt".
#pragma once

struct _EXCEPTION_POINTERS;

const wchar_t* ZemActivityMarker();
// The text must outlive its use as the marker (literals, or the one buffer below).
void ZemSetActivityMarker(const wchar_t* marker);
// The formatted marker "post-create:load-ret=%d".
void ZemSetLoadResultMarker(int result);

// Vectored handler: records fatal exceptions, always continues the search
// (except the debug-print codes, which continue execution).
// Makes the crash log's path (once, at entry).
void ZemCrashLogPrepare();
long __stdcall ZemCrashHandler(_EXCEPTION_POINTERS* info);
// The crash log's lines for one exception, for tests: writes to `path`.
void ZemWriteCrashRecord(const wchar_t* path, unsigned code, const void* address, void* const* frames, int count);

// Entry point of zemlok.dll. Under the loader lock it only records the
// loading thread as the engine's main thread (the priority thread of every
// engine lock); the task arena is made on first use and shut down by the
// engine object's teardown, never here.
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/foundation/win32.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) zem::RecordEngineLoad(int32_t(GetCurrentThreadId()));
  // A thread's return buffers die with it.
  if (reason == DLL_THREAD_DETACH) rg_Zemlok_API::rg_XianChengLuJingHuanChongGuanLi::ReleaseCurrent();
  // Unloaded by FreeLibrary: the threads' crash records go now (at process
  // exit they are left to the system), and so do their lock-depth tables.
  if (reason == DLL_PROCESS_DETACH && !reserved) {
    rg_TolvarMoKuai_YiChangBuHuo::ReleaseThreadRecordsForUnload();
    zem::ReleaseLockTablesForUnload();
    zem::ReleaseThreadScratchForUnload();
    rg_Zemlok_API::rg_XianChengLuJingHuanChongGuanLi::ReleaseSlotsForUnload();
  }
  return TRUE;
}

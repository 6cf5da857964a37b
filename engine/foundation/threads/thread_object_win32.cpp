// Thread objects on CreateThread (created suspended so the handle is stored
// before the body can run), TLS slots, and the start-address module lookup
// through NtQueryInformationThread and the process's module list.
#include "engine/foundation/threads/thread_object.h"

#include "engine/foundation/win32.h"

#include <psapi.h>

#include "engine/foundation/threads/rw_lock.h"

namespace zem {
namespace duo_xian_cheng {

rg_w_XianChengLei::~rg_w_XianChengLei() {
  // The body has returned but the thread may still be closing the handle or
  // raising FinishedEvent on this object: let it finish first.
  while (active_.load() && !running_.load()) Sleep(0);
  CloseOwnHandle();
  RunEvent.Clear();
  FinishedEvent.Clear();
}

void rg_w_XianChengLei::CloseOwnHandle() {
  const int64_t h = threadHandle_.exchange(0);
  if (h) CloseHandle(reinterpret_cast<HANDLE>(h));
}

bool rg_w_XianChengLei::Start(ThreadFunction function, int64_t parameter) {
  return Launch(Form::Plain, function, parameter);
}

bool rg_w_XianChengLei::StartEvents(int64_t parameter) { return Launch(Form::Events, nullptr, parameter); }

bool rg_w_XianChengLei::Launch(Form form, ThreadFunction function, int64_t parameter) {
  if (threadHandle_.load() != 0) return false;
  form_ = form;
  threadFunction_ = function;
  creatorThreadId_ = CurrentThreadId();
  parameter_.store(parameter);
  // Cleared here, not by the new thread: a stop asked for before it first
  // runs must not be lost.
  stopRequested_.store(0);
  active_.fetch_add(1);
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, &rg_w_XianChengLei::ThreadEntry, this, CREATE_SUSPENDED, &id);
  if (!h) {
    active_.fetch_sub(1);
    return false;
  }
  threadId_ = int32_t(id);
  threadHandle_.store(reinterpret_cast<int64_t>(h));
  ResumeThread(h);
  return true;
}

unsigned long __stdcall rg_w_XianChengLei::ThreadEntry(void* self) {
  return DWORD(static_cast<rg_w_XianChengLei*>(self)->RunBody());
}

int32_t rg_w_XianChengLei::RunBody() {
  running_.store(1);
  // A FinishedEvent handler may start the next thread: keep what this one
  // needs after its body in locals.
  const int64_t param = parameter_.load();
  const Form form = form_;
  int32_t result = 0;
  if (form == Form::Plain) {
    result = threadFunction_ ? threadFunction_(*this, param) : 0;
  } else {
    result = RunEvent.Raise(0, *this, param);
  }
  running_.store(0);
  stopRequested_.store(0);
  CloseOwnHandle();
  if (form == Form::Events) FinishedEvent.Fire(*this, param);
  active_.fetch_sub(1);  // the last access to the object
  return result;
}

bool rg_w_XianChengLei::Wait(int32_t timeoutMs) const {
  // The thread itself would wait for ever.
  if (running_.load() && threadId_ == CurrentThreadId()) return false;
  const ULONGLONG start = GetTickCount64();
  while (active_.load()) {
    if (timeoutMs >= 0 && GetTickCount64() - start > ULONGLONG(timeoutMs)) return false;
    Sleep(1);
  }
  return true;
}

rg_w_XianChengChuCunQi::rg_w_XianChengChuCunQi() {
  const DWORD slot = TlsAlloc();
  slotIndex_ = slot == TLS_OUT_OF_INDEXES ? -1 : int32_t(slot);
}

rg_w_XianChengChuCunQi::~rg_w_XianChengChuCunQi() {
  if (slotIndex_ >= 0) TlsFree(DWORD(slotIndex_));
}

intptr_t rg_w_XianChengChuCunQi::GetValue() const {
  return slotIndex_ >= 0 ? reinterpret_cast<intptr_t>(TlsGetValue(DWORD(slotIndex_))) : 0;
}

void rg_w_XianChengChuCunQi::SetValue(intptr_t value) {
  if (slotIndex_ >= 0) TlsSetValue(DWORD(slotIndex_), reinterpret_cast<void*>(value));
}

}  // namespace duo_xian_cheng

namespace {
using NtQueryInformationThreadFn = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

NtQueryInformationThreadFn ResolveNtQueryInformationThread() {
  static NtQueryInformationThreadFn fn = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<NtQueryInformationThreadFn>(
                       reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationThread")))
                 : nullptr;
  }();
  return fn;
}
}  // namespace

int32_t CurrentThreadPriority() {
  const int priority = GetThreadPriority(GetCurrentThread());
  return priority == THREAD_PRIORITY_ERROR_RETURN ? 0 : int32_t(priority);
}

void SetCurrentThreadPriority(int32_t priority) { SetThreadPriority(GetCurrentThread(), int(priority)); }

Text ThreadCreatorModule(int32_t threadId) {
  NtQueryInformationThreadFn query = ResolveNtQueryInformationThread();
  if (!query) return Text();
  HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, DWORD(threadId));
  if (!thread) return Text();
  void* start = nullptr;
  const LONG status = query(thread, 9 /* ThreadQuerySetWin32StartAddress */, &start, sizeof start, nullptr);
  CloseHandle(thread);
  if (status < 0) return Text();
  HMODULE modules[512];
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), modules, sizeof modules, &needed)) return Text();
  const DWORD count = needed / sizeof(HMODULE) < 512 ? needed / sizeof(HMODULE) : 512;
  const auto address = reinterpret_cast<uintptr_t>(start);
  for (DWORD i = 0; i < count; ++i) {
    MODULEINFO info{};
    if (!GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof info)) continue;
    const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
    if (address >= base && address < base + info.SizeOfImage) {
      wchar_t path[MAX_PATH];
      const DWORD n = GetModuleFileNameW(modules[i], path, MAX_PATH);
      return Text(path, n);
    }
  }
  return Text();
}

}  // namespace zem

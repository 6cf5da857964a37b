// The test build's switches, read from the environment at Init; linked only
// into the copy of the plug-in the tests load (never the shipped DLL):
//   ZEM_IPCCOMPAT_HOLD_COMPLETION=1  every search stays "not yet complete", so
//                                    time-outs, stops and the queue's bound
//                                    can be watched from outside;
//   ZEM_IPCCOMPAT_NO_SESSION=1       the logon session id is unavailable;
//   ZEM_IPCCOMPAT_PIPE_DACL_ONLY=1   the pipe's descriptor without its label;
//   ZEM_IPCCOMPAT_PIPE_FAIL=1 / 2    CreateNamedPipeW / ConnectNamedPipe fail;
//   ZEM_IPCCOMPAT_PIPE_FIRST=1/2/3/4 each instance create logged; 2 to 4: a
//                                    create asking for a new name is refused;
//                                    3: the pipe's security reads back as
//                                    another's; 4: owned by the user while
//                                    the server's owner is Administrators;
//   ZEM_IPCCOMPAT_PAUSE_BEFORE_REPLY=ms  a run-count change by the pipe
//                                    waits that long before its reply;
//   ZEM_IPCCOMPAT_HALF_SENT_MS=n     the limit for a message held half-sent;
//   ZEM_IPCCOMPAT_WAIT_CLOCK_RATE=n  the pipe's job wait runs n times faster;
//   ZEM_IPCCOMPAT_NOW_MS=n           "now" of the run-count stamps;
//   ZEM_IPCCOMPAT_FAIL_THREAD=n      Init's n-th thread does not start;
//   ZEM_IPCCOMPAT_DIAG_FOLDER=path   the diagnostics file's folder;
//   ZEM_IPCCOMPAT_IDLE_CHECKS=n      the engine reads idle for the first n
//                                    looks, busy after (another search runs).
#include <atomic>
#include <cwchar>

#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {
namespace {

int NeverComplete(zem_result*, int32_t) { return 0; }

std::atomic<int64_t> g_idleChecksLeft{0};
bool IdleForAFewChecks(zem_engine* engine) {
  return g_idleChecksLeft.fetch_sub(1) > 0 && zem_db_GetEngineState(engine) == 0;
}

uint64_t EnvNumber(const wchar_t* name, uint64_t fallback) {
  wchar_t value[32] = {};
  const DWORD n = GetEnvironmentVariableW(name, value, 32);
  if (n == 0 || n >= 32) return fallback;
  return wcstoull(value, nullptr, 10);
}

}  // namespace

void ApplyTestSwitches() {
  SetCompletionProbe(EnvNumber(L"ZEM_IPCCOMPAT_HOLD_COMPLETION", 0) == 1 ? &NeverComplete : nullptr);
  PipeTestSwitches p;
  p.noSessionId = EnvNumber(L"ZEM_IPCCOMPAT_NO_SESSION", 0) == 1;
  p.daclOnly = EnvNumber(L"ZEM_IPCCOMPAT_PIPE_DACL_ONLY", 0) == 1;
  const uint64_t fail = EnvNumber(L"ZEM_IPCCOMPAT_PIPE_FAIL", 0);
  p.failCreate = fail == 1;
  p.failConnect = fail == 2;
  const uint64_t first = EnvNumber(L"ZEM_IPCCOMPAT_PIPE_FIRST", 0);
  p.logCreates = first >= 1;
  p.refuseFirstInstance = first >= 2;
  p.foreignReadBack = first == 3;
  p.userOwnedWhileElevated = first == 4;
  p.pauseBeforeReplyMs = static_cast<uint32_t>(EnvNumber(L"ZEM_IPCCOMPAT_PAUSE_BEFORE_REPLY", 0));
  p.halfSentMs = static_cast<uint32_t>(EnvNumber(L"ZEM_IPCCOMPAT_HALF_SENT_MS", 10000));
  p.clockRate = static_cast<uint32_t>(EnvNumber(L"ZEM_IPCCOMPAT_WAIT_CLOCK_RATE", 1));
  SetPipeTestSwitches(p);
  SetRunCountClock(static_cast<int64_t>(EnvNumber(L"ZEM_IPCCOMPAT_NOW_MS", 0)));
  Svc().failThreadForTests = static_cast<int32_t>(EnvNumber(L"ZEM_IPCCOMPAT_FAIL_THREAD", 0));
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetEnvironmentVariableW(L"ZEM_IPCCOMPAT_DIAG_FOLDER", folder, MAX_PATH + 1);
  Svc().diagFolderForTests = n && n <= MAX_PATH ? std::wstring(folder, n) : std::wstring();
  const uint64_t idleChecks = EnvNumber(L"ZEM_IPCCOMPAT_IDLE_CHECKS", 0);
  g_idleChecksLeft.store(static_cast<int64_t>(idleChecks));
  SetEngineIdleProbe(idleChecks ? &IdleForAFewChecks : nullptr);
}

}  // namespace ipccompat

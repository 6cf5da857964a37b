// The confirmation wait of test builds: ZEM_DEBUG_AGENTGATE_CONFIRM_MS
// shortens it (end-to-end cases of the time-out).
#include <windows.h>

#include "plugins/agentgate/core/confirm_wait.h"
#include "plugins/agentgate/core/core.h"

namespace agentgate {

uint32_t ConfirmWaitMs() {
  const uint32_t normal = UiTimeoutMs(0x10);
  wchar_t buf[32];
  DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_AGENTGATE_CONFIRM_MS", buf, 32);
  if (n == 0 || n >= 32) return normal;
  long long v = LeadingInt(WideToUtf8(std::wstring(buf, n)));
  return v >= 1 && v <= normal ? static_cast<uint32_t>(v) : normal;
}

}  // namespace agentgate

// File-system probes of the plug-in's own: the thread's critical-error mode
// is set around each, so a drive without media or a lost share fails the
// call instead of raising the system's box (which would hold the caller).
#include "plugins/dialoghook/dialog/dialog.h"

namespace dialoghook {
namespace {

void (*g_probeObserver)(unsigned mode) = nullptr;

class QuietErrors {
 public:
  QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &before_); }
  ~QuietErrors() { SetThreadErrorMode(before_, nullptr); }

 private:
  DWORD before_ = 0;
};

}  // namespace

bool IsRemotePath(const std::wstring& path) {
  if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) return true;
  if (path.size() < 2 || path[1] != L':') return false;
  const wchar_t root[] = {path[0], L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

DWORD ProbeFileAttributes(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return INVALID_FILE_ATTRIBUTES;
  QuietErrors quiet;
  if (g_probeObserver) g_probeObserver(GetThreadErrorMode());
  return GetFileAttributesW(path.c_str());
}

void SetProbeObserver(void (*observer)(unsigned mode)) { g_probeObserver = observer; }

}  // namespace dialoghook

// The service state, the gate, notices, events, log lines and the
// diagnostics file.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {

ServiceState& Svc() {
  static ServiceState state;
  return state;
}

bool IsServiceActive() {
  ServiceState& svc = Svc();
  if (svc.stopping.load() || !svc.serverWindowUp.load()) return false;
  const IpcSettings s = LoadIpcSettings();
  int32_t before = svc.serviceEnabled.exchange(s.enabled ? 1 : 0);
  if (s.enabled && !before) WakeBroadcast();
  return s.enabled != 0;
}

void WakeBroadcast() {
  ServiceState& svc = Svc();
  {
    std::lock_guard<std::mutex> lock(svc.broadcastMutex);
    if (svc.createdMessage == 0 || svc.stopping.load()) return;
    svc.broadcastPending = true;
  }
  svc.broadcastWake.notify_one();
}

void ShowServiceNotice(const std::wstring& text, uint32_t kind) {
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 14) || !svc.host->ShowToast) return;
  svc.host->ShowToast(svc.handle, 0, WideToUtf8(text).c_str(), kind);
}

void LogLine(int32_t level, const std::string& text) {
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 23) || !svc.host->Log) return;
  svc.host->Log(svc.handle, level, text.c_str());
}

void NoteServiceEvent(const std::wstring& text) {
  ServiceState& svc = Svc();
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    svc.lastServiceEvent = text;
  }
  LogLine(2, WideToUtf8(text));
}

namespace {

// The diagnostics file stays open between queries (opening and closing a
// file costs a query milliseconds under load); StopIpcService closes it.
std::mutex g_diagMutex;
HANDLE g_diagFile = INVALID_HANDLE_VALUE;
std::wstring g_diagPath;

void CloseDiagFileLocked() {
  if (g_diagFile != INVALID_HANDLE_VALUE) CloseHandle(g_diagFile);
  g_diagFile = INVALID_HANDLE_VALUE;
  g_diagPath.clear();
}

}  // namespace

void WriteDiagFile(const std::string& text) {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return;
  const std::wstring path = std::wstring(folder, n) + L"ipccompat-diag.txt";
  std::lock_guard<std::mutex> lock(g_diagMutex);
  if (g_diagFile == INVALID_HANDLE_VALUE || path != g_diagPath) {
    CloseDiagFileLocked();
    g_diagFile = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_diagFile == INVALID_HANDLE_VALUE) return;
    g_diagPath = path;
  }
  DWORD wrote = 0;
  SetFilePointer(g_diagFile, 0, nullptr, FILE_BEGIN);
  if (!text.empty()) WriteFile(g_diagFile, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  SetEndOfFile(g_diagFile);
}

void CloseDiagFile() {
  std::lock_guard<std::mutex> lock(g_diagMutex);
  CloseDiagFileLocked();
}

zem_engine* GetEngineHandle() { return Svc().engine; }

bool IsIndexLoaded() {
  zem_engine* e = Svc().engine;
  return e && zem_db_GetFileCount(e) > 0;
}

}  // namespace ipccompat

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

void WriteDiagFile(const std::string& text) {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return;
  std::wstring path = std::wstring(folder, n) + L"ipccompat-diag.txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD wrote = 0;
  if (!text.empty()) WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
  CloseHandle(file);
}

zem_engine* GetEngineHandle() { return Svc().engine; }

bool IsIndexLoaded() {
  zem_engine* e = Svc().engine;
  return e && zem_db_GetFileCount(e) > 0;
}

}  // namespace ipccompat

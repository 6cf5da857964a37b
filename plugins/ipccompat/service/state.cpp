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
// The temporary folder is writable by every process of the user while the
// program may run elevated: the file is opened without following a link at
// its name, and a handle that is a link, has other names or lies elsewhere
// than the folder's own path is not written.
std::mutex g_diagMutex;
HANDLE g_diagFile = INVALID_HANDLE_VALUE;
std::wstring g_diagPath;
bool g_diagRefusalNoted = false;

void CloseDiagFileLocked() {
  if (g_diagFile != INVALID_HANDLE_VALUE) CloseHandle(g_diagFile);
  g_diagFile = INVALID_HANDLE_VALUE;
  g_diagPath.clear();
}

std::wstring FinalPath(HANDLE h) {
  wchar_t buf[1024];
  const DWORD n = GetFinalPathNameByHandleW(h, buf, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  return n && n < 1024 ? std::wstring(buf, n) : std::wstring();
}

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                            static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool DiagHandleIsPlain(HANDLE file, const std::wstring& folder, const std::wstring& name) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (info.nNumberOfLinks != 1) return false;
  HANDLE dir = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (dir == INVALID_HANDLE_VALUE) return false;
  std::wstring expected = FinalPath(dir);
  CloseHandle(dir);
  if (expected.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  return SamePath(FinalPath(file), expected + name);
}

}  // namespace

void WriteDiagFile(const std::string& text) {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  if (n == 0 || n > MAX_PATH) return;
  const std::wstring dir(folder, n);
  const wchar_t kName[] = L"ipccompat-diag.txt";
  const std::wstring path = dir + kName;
  bool refused = false;
  {
    std::lock_guard<std::mutex> lock(g_diagMutex);
    if (g_diagFile == INVALID_HANDLE_VALUE || path != g_diagPath) {
      CloseDiagFileLocked();
      HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (f == INVALID_HANDLE_VALUE) return;
      if (!DiagHandleIsPlain(f, dir, kName)) {
        CloseHandle(f);
        refused = !g_diagRefusalNoted;
        g_diagRefusalNoted = true;
      } else {
        g_diagFile = f;
        g_diagPath = path;
      }
    }
    if (g_diagFile != INVALID_HANDLE_VALUE) {
      DWORD wrote = 0;
      SetFilePointer(g_diagFile, 0, nullptr, FILE_BEGIN);
      if (!text.empty()) WriteFile(g_diagFile, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
      SetEndOfFile(g_diagFile);
    }
  }
  if (refused) NoteServiceEvent(L"诊断文件 " + path + L" 是链接或另有名字, 不写它");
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

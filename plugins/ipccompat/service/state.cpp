// The service state, the gate, notices, events, log lines and the
// diagnostics file.
#include <windows.h>
// After windows.h.
#include <winternl.h>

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
// program may run elevated: the folder is opened first and must be no
// reparse point with its path its own final path (no junction or other name
// on the way); the file is made relative to that handle without following a
// link at its name, and a handle that is a link, has other names or lies
// elsewhere than the folder is not written.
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

// The final path without its "\\?\" and without a trailing separator.
std::wstring PlainFinalPath(HANDLE h) {
  std::wstring p = FinalPath(h);
  if (p.rfind(L"\\\\?\\UNC\\", 0) == 0) p = L"\\" + p.substr(7);
  else if (p.rfind(L"\\\\?\\", 0) == 0) p = p.substr(4);
  while (p.size() > 3 && p.back() == L'\\') p.pop_back();
  return p;
}

// The folder as named, opened; INVALID_HANDLE_VALUE with `why` (for the
// note) when it cannot be opened, or is a reparse point or its final path is
// not the path asked for (long names, full), or its long name cannot be had
// to tell.
HANDLE OpenPlainFolder(const std::wstring& folder, std::wstring* why) {
  wchar_t full[MAX_PATH * 2];
  DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 2, full, nullptr);
  if (n == 0 || n >= MAX_PATH * 2) {
    *why = L"的完整路径取不到";
    return INVALID_HANDLE_VALUE;
  }
  wchar_t longer[MAX_PATH * 2];
  const DWORD m = GetLongPathNameW(full, longer, MAX_PATH * 2);
  const DWORD longError = m && m < MAX_PATH * 2 ? 0 : GetLastError();
  std::wstring expected = longError ? std::wstring(full, n) : std::wstring(longer, m);
  while (expected.size() > 3 && expected.back() == L'\\') expected.pop_back();
  HANDLE dir = CreateFileW(expected.c_str(), FILE_TRAVERSE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (dir == INVALID_HANDLE_VALUE) {
    *why = L"打不开 ( GetLastError=" + std::to_wstring(GetLastError()) + L" )";
    return dir;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(dir, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || !SamePath(PlainFinalPath(dir), expected)) {
    *why = longError && !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
               ? L"的长名取不到 ( GetLastError=" + std::to_wstring(longError) + L" ), 认不出是不是它本身"
               : std::wstring(L"是链接或另有名字");
    CloseHandle(dir);
    return INVALID_HANDLE_VALUE;
  }
  return dir;
}

// The file of that name in the opened folder, made there when missing, a
// link at the name not followed.
HANDLE OpenFileIn(HANDLE dir, const wchar_t* name) {
  UNICODE_STRING object;
  object.Buffer = const_cast<wchar_t*>(name);
  object.Length = static_cast<USHORT>(wcslen(name) * sizeof(wchar_t));
  object.MaximumLength = object.Length;
  OBJECT_ATTRIBUTES attributes;
  InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, dir, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = nullptr;
  const NTSTATUS status = NtCreateFile(
      &file, GENERIC_WRITE | FILE_READ_ATTRIBUTES | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN_IF,
      FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_REPARSE_POINT, nullptr, 0);
  return status >= 0 && file ? file : INVALID_HANDLE_VALUE;
}

bool DiagHandleIsPlain(HANDLE file, HANDLE dir, const std::wstring& name) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file, &info)) return false;
  if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
  if (info.nNumberOfLinks != 1) return false;
  const std::wstring folder = PlainFinalPath(dir);
  if (folder.empty()) return false;
  return SamePath(PlainFinalPath(file), folder + (folder.back() == L'\\' ? L"" : L"\\") + name);
}

// The temporary folder (a test build may name another).
std::wstring DiagFolder() {
  if (!Svc().diagFolderForTests.empty()) return Svc().diagFolderForTests;
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD n = GetTempPathW(MAX_PATH + 1, folder);
  return n == 0 || n > MAX_PATH ? std::wstring() : std::wstring(folder, n);
}

}  // namespace

void WriteDiagFile(const std::string& text) {
  std::wstring dir = DiagFolder();
  if (dir.empty()) return;
  if (dir.back() != L'\\') dir += L'\\';
  const wchar_t kName[] = L"ipccompat-diag.txt";
  const std::wstring path = dir + kName;
  std::wstring refused;
  {
    std::lock_guard<std::mutex> lock(g_diagMutex);
    if (g_diagFile == INVALID_HANDLE_VALUE || path != g_diagPath) {
      CloseDiagFileLocked();
      std::wstring why;
      HANDLE folder = OpenPlainFolder(dir, &why);
      if (folder == INVALID_HANDLE_VALUE) {
        if (GetFileAttributesW(dir.c_str()) == INVALID_FILE_ATTRIBUTES) return;  // no folder: nothing to say
        if (!g_diagRefusalNoted) refused = L"诊断文件夹 " + dir + L" " + why + L", 不写诊断文件";
        g_diagRefusalNoted = true;
      } else {
        HANDLE f = OpenFileIn(folder, kName);
        if (f != INVALID_HANDLE_VALUE && !DiagHandleIsPlain(f, folder, kName)) {
          CloseHandle(f);
          f = INVALID_HANDLE_VALUE;
          if (!g_diagRefusalNoted) refused = L"诊断文件 " + path + L" 是链接或另有名字, 不写它";
          g_diagRefusalNoted = true;
        }
        CloseHandle(folder);
        if (f != INVALID_HANDLE_VALUE) {
          g_diagFile = f;
          g_diagPath = path;
        }
      }
    }
    if (g_diagFile != INVALID_HANDLE_VALUE) {
      DWORD wrote = 0;
      SetFilePointer(g_diagFile, 0, nullptr, FILE_BEGIN);
      if (!text.empty()) WriteFile(g_diagFile, text.data(), static_cast<DWORD>(text.size()), &wrote, nullptr);
      SetEndOfFile(g_diagFile);
    }
  }
  if (!refused.empty()) NoteServiceEvent(refused);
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

// Slots 0 to 3, 6 and 19 to 23 of the host table. Paths of the file slots
// are used as given (a plug-in is native code with the user's rights); the
// data slots reach only bare names inside plugins\<id>\data.
#include "app/pluginhost/host_slots.h"

#include <cstring>

#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

bool DebuggerAttached() { return IsDebuggerPresent() != FALSE; }
void DebugWrite(const wchar_t* line) { OutputDebugStringW(line); }
const ZemDebugOutput kSystemOutput = {DebuggerAttached, DebugWrite};
const ZemDebugOutput* g_output = &kSystemOutput;

// The handle test of the slots open to every thread.
int32_t Check(ZemPluginHandle* h) { return ZemPluginCheckAnyThread(h); }

std::wstring W(const char* utf8) { return ZemUtf8ToWide(utf8); }

uint64_t Ms(const FILETIME& ft) {
  return ((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 10000;
}

// The caller's data folder, empty when the handle does not check.
int32_t DataFolder(ZemPluginHandle* h, std::wstring* folder) {
  ZemPluginRecord* r = nullptr;
  int32_t code = ZemPluginCheckRecord(h, false, &r);
  if (code != 0) return code;
  if (!r) return -1;
  *folder = r->folder + L"\\data";
  return 0;
}

}  // namespace

int32_t ZemHostStatJson(ZemPluginHandle* h, const char* path, char* buf, int32_t len) {
  if (int32_t c = Check(h)) return c;
  if (!path || !*path) return -1;
  WIN32_FILE_ATTRIBUTE_DATA d;
  std::wstring p = W(path);
  if (!GetFileAttributesExW(p.c_str(), GetFileExInfoStandard, &d)) return -5;
  DWORD attrs = GetFileAttributesW(p.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) attrs = 0;
  uint64_t size = (static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow;
  std::string s = "{\"exists\":true,\"dir\":" + std::to_string((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0) +
                  ",\"size\":" + std::to_string(size) + ",\"mtime\":" + std::to_string(Ms(d.ftLastWriteTime)) +
                  ",\"ctime\":" + std::to_string(Ms(d.ftCreationTime)) + ",\"atime\":" +
                  std::to_string(Ms(d.ftLastAccessTime)) + ",\"attrs\":" + std::to_string(attrs) + "}";
  return ZemCopyOut(buf, len, s);
}

int32_t ZemHostReadRange(ZemPluginHandle* h, const char* path, uint64_t offset, int32_t count, void* buf,
                         int32_t bufSize, int32_t* atEnd) {
  if (int32_t c = Check(h)) return c;
  if (!path || !*path || count < 0 || !buf || bufSize <= 0 || bufSize < count) return -1;
  if (atEnd) *atEnd = 0;
  HANDLE f = CreateFileW(W(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -5;
  LARGE_INTEGER pos;
  pos.QuadPart = static_cast<LONGLONG>(offset);
  DWORD got = 0;
  bool ok = SetFilePointerEx(f, pos, nullptr, FILE_BEGIN) && ReadFile(f, buf, static_cast<DWORD>(count), &got, nullptr);
  CloseHandle(f);
  if (!ok) return -6;
  if (atEnd && static_cast<int32_t>(got) < count) *atEnd = 1;
  return static_cast<int32_t>(got);
}

int32_t ZemHostWriteAll(ZemPluginHandle* h, const char* path, const void* data, int32_t length) {
  if (int32_t c = Check(h)) return c;
  if (!path || !*path || length < 0 || (!data && length > 0)) return -1;
  HANDLE f = CreateFileW(W(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -6;
  DWORD wrote = 0;
  bool ok = length == 0 || (WriteFile(f, data, static_cast<DWORD>(length), &wrote, nullptr) &&
                            wrote == static_cast<DWORD>(length));
  CloseHandle(f);
  return ok ? length : -6;
}

int32_t ZemHostListDirJson(ZemPluginHandle* h, const char* folder, char* buf, int32_t len) {
  if (int32_t c = Check(h)) return c;
  if (!folder || !*folder) return -1;
  WIN32_FIND_DATAW fd;
  HANDLE find = FindFirstFileW((W(folder) + L"\\*").c_str(), &fd);
  if (find == INVALID_HANDLE_VALUE) return -5;
  std::string s = "[";
  bool first = true;
  do {
    if (wcscmp(fd.cFileName, L".") == 0 || wcscmp(fd.cFileName, L"..") == 0) continue;
    uint64_t size = (static_cast<uint64_t>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    if (!first) s += ",";
    first = false;
    s += "{\"name\":" + ZemJsonQuote(ZemWideToUtf8(fd.cFileName)) + ",\"dir\":" +
         std::to_string((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0) + ",\"size\":" +
         std::to_string(size) + "}";
  } while (FindNextFileW(find, &fd));
  FindClose(find);
  s += "]";
  return ZemCopyOut(buf, len, s);
}

int32_t ZemHostRenameTo(ZemPluginHandle* h, const char* path, const char* newPath, char* buf, int32_t len) {
  if (int32_t c = Check(h)) return c;
  if (!path || !*path || !newPath || !*newPath) return -1;
  std::wstring to = W(newPath);
  if (GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES) return -5;
  if (!MoveFileExW(W(path).c_str(), to.c_str(), MOVEFILE_COPY_ALLOWED)) return -6;
  return ZemCopyOut(buf, len, "{\"ok\":true}");
}

int32_t ZemHostSubscribeEvents(ZemPluginHandle* h, int32_t mask) {
  if (int32_t c = Check(h)) return c;
  ZemPluginRegistryLockExclusive();
  // Checked again under the exclusive lock: the record may have moved.
  std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  int32_t i = h->index;
  bool ok = i >= 0 && i < static_cast<int32_t>(records.size()) && records[i].handle == h;
  if (ok) records[i].eventMask = static_cast<uint32_t>(mask);
  ZemPluginRegistryUnlockExclusive();
  return ok ? 0 : -1;
}

bool ZemPluginDataName(const char* name) {
  if (!name) return false;
  size_t n = strnlen(name, 129);
  if (n < 1 || n > 128) return false;
  if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 0x20 || c == 0x7F || (c < 0x80 && strchr("\\/:*?\"<>|", c))) return false;
  }
  if (name[n - 1] == '.' || name[n - 1] == ' ') return false;
  if (name[0] == '.') return true;
  size_t stem = strcspn(name, ".");
  if (stem < 1 || stem > 4) return true;
  char up[5] = {};
  for (size_t i = 0; i < stem; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 0x80) return true;
    up[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }
  static const char* const kDevices[] = {"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                         "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                         "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9"};
  for (const char* d : kDevices) {
    if (strcmp(up, d) == 0) return false;
  }
  return true;
}

bool ZemAtomicWriteFile(const std::wstring& folder, const std::wstring& name, const void* data, int32_t length) {
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring target = folder + L"\\" + name;
  const std::wstring temp = target + L".tmp";
  ZemPluginDataWriteLockEnter();
  HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    ZemPluginDataWriteLockLeave();
    return false;
  }
  DWORD wrote = 0;
  bool ok = length < 1 || (WriteFile(f, data, static_cast<DWORD>(length), &wrote, nullptr) &&
                           wrote == static_cast<DWORD>(length));
  // The data first, then the rename: else a power cut can leave an empty file
  // under the real name.
  if (ok) ok = FlushFileBuffers(f) != FALSE;
  CloseHandle(f);
  if (ok) ok = MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
  if (!ok) DeleteFileW(temp.c_str());
  ZemPluginDataWriteLockLeave();
  return ok;
}

int32_t ZemHostDataRead(ZemPluginHandle* h, const char* name, char* buf, int32_t len) {
  std::wstring folder;
  if (int32_t c = DataFolder(h, &folder)) return c;
  if (!ZemPluginDataName(name)) return -1;
  HANDLE f = CreateFileW((folder + L"\\" + W(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) {
    // Only a file that is not there is "missing": a held or forbidden one
    // must not read as absent, or a caller replaces it.
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? -5 : -6;
  }
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  bool failed = false;
  while (true) {
    if (!ReadFile(f, chunk, sizeof chunk, &got, nullptr)) {
      failed = true;  // not a part of the file passed off as all of it
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(f);
  return failed ? -6 : ZemCopyOut(buf, len, bytes);
}

int32_t ZemHostDataWrite(ZemPluginHandle* h, const char* name, const void* data, int32_t length) {
  std::wstring folder;
  if (int32_t c = DataFolder(h, &folder)) return c;
  if (!ZemPluginDataName(name) || length < 0 || (!data && length > 0)) return -1;
  return ZemAtomicWriteFile(folder, W(name), data, length) ? 0 : -6;
}

int32_t ZemHostDataDelete(ZemPluginHandle* h, const char* name) {
  std::wstring folder;
  if (int32_t c = DataFolder(h, &folder)) return c;
  if (!ZemPluginDataName(name)) return -1;
  if (DeleteFileW((folder + L"\\" + W(name)).c_str())) return 0;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -6;
}

void ZemHostLog(ZemPluginHandle* h, int32_t level, const char* text) {
  if (!text || !g_output->attached()) return;
  ZemPluginRecord* r = nullptr;
  if (ZemPluginCheckRecord(h, false, &r) != 0 || !r) return;
  static const wchar_t kLetters[] = L"DIWE";
  wchar_t letter = level >= 0 && level <= 3 ? kLetters[level] : L'I';
  std::wstring line = L"[zem-plugin:" + r->id + L"," + letter + L"] " + W(text);
  g_output->write(line.c_str());
}

void ZemSetDebugOutputForTests(const ZemDebugOutput* output) { g_output = output ? output : &kSystemOutput; }

// Slots 4, 5, 8 and 9: the shell's file operation (recycle-bin delete, move
// and copy) and clipboard text. Nothing is shown to the user by the delete.
#include <cstring>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

#include <shellapi.h>

namespace {

// The listed paths, each made full, as one double-NUL-terminated text;
// false when none, or when one holds a wildcard (the shell would expand it:
// "D:\\work\\*" would empty the folder).
bool PathList(const char* json, std::wstring* out, int* count) {
  std::vector<std::wstring> paths;
  ZemJsonStringArray(json, &paths);
  out->clear();
  *count = 0;
  for (const std::wstring& p : paths) {
    if (p.empty()) continue;  // an empty entry would end the list early
    if (p.find_first_of(L"*?") != std::wstring::npos) return false;
    // Undo needs full paths: the shell deletes relative names for good.
    wchar_t full[32768];
    DWORD n = GetFullPathNameW(p.c_str(), 32768, full, nullptr);
    *out += n > 0 && n < 32768 ? std::wstring(full, n) : p;
    out->push_back(L'\0');
    ++*count;
  }
  out->push_back(L'\0');
  return *count > 0;
}

int32_t Outcome(int result, const SHFILEOPSTRUCTW& op, int count, char* buf, int32_t len) {
  bool ok = result == 0 && !op.fAnyOperationsAborted;
  std::string s = "{\"ok\":" + std::to_string(ok ? count : 0) + ",\"fail\":" + std::to_string(ok ? 0 : count) + "}";
  return ZemCopyOut(buf, len, s);
}

}  // namespace

int32_t ZemHostDeleteToRecycle(ZemPluginHandle* h, const char* pathsJson, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  std::wstring from;
  int count = 0;
  if (!pathsJson || !*pathsJson || !PathList(pathsJson, &from, &count)) return -1;
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
  return Outcome(SHFileOperationW(&op), op, count, buf, len);
}

int32_t ZemHostMoveCopyJson(ZemPluginHandle* h, const char* pathsJson, const char* destination, int32_t copy,
                            char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  std::wstring from;
  int count = 0;
  if (!pathsJson || !PathList(pathsJson, &from, &count) || !destination || !*destination) return -1;
  std::wstring to = ZemUtf8ToWide(destination);
  to.push_back(L'\0');
  SHFILEOPSTRUCTW op{};
  op.wFunc = copy ? FO_COPY : FO_MOVE;
  op.pFrom = from.c_str();
  op.pTo = to.c_str();
  op.fFlags = FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
  return Outcome(SHFileOperationW(&op), op, count, buf, len);
}

int32_t ZemHostClipboardGetText(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  if (!OpenClipboard(nullptr)) return -4;
  std::string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = ZemWideToUtf8(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return ZemCopyOut(buf, len, text);
}

int32_t ZemHostClipboardSetText(ZemPluginHandle* h, const char* text) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  if (!text) return -1;
  std::wstring w = ZemUtf8ToWide(text);
  size_t bytes = (w.size() + 1) * sizeof(wchar_t);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!mem) return -8;
  void* p = GlobalLock(mem);
  if (!p) {
    GlobalFree(mem);
    return -8;
  }
  memcpy(p, w.c_str(), bytes);
  GlobalUnlock(mem);
  // SetClipboardData may fail after EmptyClipboard without an owner window.
  ZemSearchWindow* main = ZemPluginWindowMain();
  if (!OpenClipboard(main ? ZemPluginWindowHwnd(main) : nullptr)) {
    GlobalFree(mem);
    return -4;
  }
  EmptyClipboard();
  bool handed = SetClipboardData(CF_UNICODETEXT, mem) != nullptr;
  if (!handed) GlobalFree(mem);
  CloseClipboard();
  return handed ? 0 : -4;
}

// The uninstall folder beside plugins: uninstalled plug-in folders wait
// there and are deleted at the next start, before the scan, with the
// plug-in folders marked for it when they could not be moved.
#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

#include <shellapi.h>

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Plug-ins whose folder could not be moved (Windows keeps a loaded library's
// folder): their ids, one a line in UTF-8, in the uninstall folder.
std::wstring PendingPath() { return ZemPluginTrashDir() + L"\\待删插件.txt"; }

// A plug-in folder's name, so that a line of the file names nothing but a
// folder directly inside the plugins folder.
bool PlainName(const std::wstring& name) {
  if (name.empty() || name.size() > 64 || name == L"." || name == L"..") return false;
  for (wchar_t c : name)
    if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c)) return false;
  return true;
}

std::vector<std::wstring> ReadPending() {
  std::vector<std::wstring> ids;
  std::string text;
  if (!ZemReadFile(PendingPath(), &text, 65536)) return ids;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::wstring id = ZemUtf8ToWide(text.substr(start, end - start));
    if (PlainName(id) && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    start = end + 1;
  }
  return ids;
}

void WritePending(const std::vector<std::wstring>& ids) {
  if (ids.empty()) {
    DeleteFileW(PendingPath().c_str());
    return;
  }
  CreateDirectoryW(ZemPluginTrashDir().c_str(), nullptr);
  std::string text;
  for (const std::wstring& id : ids) text += ZemWideToUtf8(id) + "\n";
  ZemWriteFileAtomic(PendingPath(), text);
}

// Deletes a folder and what it holds, permanently and without a dialog.
void DeleteTree(const std::wstring& path) {
  std::wstring from = path;
  from.push_back(L'\0');  // double NUL
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&op);
}

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::wstring ZemPluginTrashDir() { return ZemProgramDir() + L"\\插件卸载待删"; }

void ZemPluginTrashMark(const std::wstring& id) {
  if (!PlainName(id)) return;
  std::vector<std::wstring> ids = ReadPending();
  if (std::find(ids.begin(), ids.end(), id) != ids.end()) return;
  ids.push_back(id);
  WritePending(ids);
}

void ZemPluginTrashUnmark(const std::wstring& id) {
  std::vector<std::wstring> ids = ReadPending();
  const auto it = std::find(ids.begin(), ids.end(), id);
  if (it == ids.end()) return;
  ids.erase(it);
  WritePending(ids);
}

void ZemPluginTrashSweep() {
  const std::wstring trash = ZemPluginTrashDir();
  if (!IsFolder(trash)) return;
  // The marked plug-in folders first: nothing of them is loaded yet.
  std::vector<std::wstring> left;
  for (const std::wstring& id : ReadPending()) {
    const std::wstring folder = ZemPluginsDir() + L"\\" + id;
    const DWORD a = GetFileAttributesW(folder.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) continue;
    // A link in the plugins folder goes, not what it points to.
    if (a & FILE_ATTRIBUTE_REPARSE_POINT) {
      RemoveDirectoryW(folder.c_str());
    } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
      DeleteTree(folder);
    }
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
      left.push_back(id);
    else
      ZemPluginSwitchRemove(id);
  }
  DeleteTree(trash + L"\\*");
  RemoveDirectoryW(trash.c_str());
  // Whatever remains waits for the next start.
  if (!left.empty()) WritePending(left);
}

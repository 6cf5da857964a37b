// The uninstall folder beside plugins: uninstalled plug-in folders wait
// there and are deleted at the next start, before the scan.
#include "app/config/settings_files.h"
#include "app/pluginhost/pluginhost.h"
#include "app/shell/win32.h"

#include <shellapi.h>

std::wstring ZemPluginTrashDir() { return ZemProgramDir() + L"\\插件卸载待删"; }

void ZemPluginTrashSweep() {
  const std::wstring trash = ZemPluginTrashDir();
  DWORD a = GetFileAttributesW(trash.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return;
  std::wstring from = trash + L"\\*";
  from.push_back(L'\0');  // double NUL
  SHFILEOPSTRUCTW op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from.c_str();
  op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
  SHFileOperationW(&op);
  RemoveDirectoryW(trash.c_str());
}


// Enabling, disabling and uninstalling plug-ins. A DLL is never unloaded:
// disabling only stops the calls, enabling a loaded plug-in calls nothing,
// an uninstalled plug-in's module stays until exit (and gets the exit calls
// from the departed list).
#include "app/config/config_model.h"
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/plugin_platform.h"
#include "app/pluginhost/registry_internal.h"
#include "app/config/settings_files.h"
#include "app/base/win32.h"

#include <shellapi.h>

namespace {

bool MoveFolder(const std::wstring& from, const std::wstring& to) { return MoveFileW(from.c_str(), to.c_str()) != FALSE; }

ZemFolderMover g_mover = MoveFolder;
wchar_t g_marker[72];

void Rebuilt() {
  ZemPluginDimsRebuild();
  ZemPluginNotifyListChanged();
  ZemSidebarResetAll();
}

}  // namespace

void ZemPluginSetFolderMoverForTests(ZemFolderMover mover) { g_mover = mover ? mover : MoveFolder; }

void ZemPluginDisable(int32_t index) {
  if (!ZemPluginAt(index)) return;
  ZemPluginSetEnabledFlag(index, false);
  ZemPluginRecord* r = ZemPluginAt(index);
  ZemPluginListSync(*r);
  ZemPluginDimsRebuild();
  ZemPluginPanelSweep();
  ZemPluginNotifyListChanged();
  ZemSidebarResetAll();
  r = ZemPluginAt(index);
  if (r && r->loaded && r->handle && r->exports.OnDisabled) {
    ZemPluginMarker(L"plugin-disable:", r->id, g_marker);
    r->exports.OnDisabled(r->handle);
    ZemSetActivityMarker(L"plugin-disable:done");
  }
}

bool ZemPluginSetEnabled(const std::wstring& id, bool enable, std::wstring* error) {
  error->clear();
  int32_t index = ZemPluginIndexById(id);
  if (index < 0) {
    *error = L"没有这个插件: " + id;
    return false;
  }
  ZemPluginInfo info;
  if (!ZemPluginInfoAt(index, &info)) {
    *error = L"插件状态读取失败";
    return false;
  }
  if (info.enabled == enable) return true;
  if (!enable) {
    ZemPluginDisable(index);
    ZemStartSearch(false);
    ZemSaveConfig();
    return true;
  }
  if (!ZemPluginAt(index)) {
    *error = L"插件不存在";
    ZemSaveConfig();
    return false;
  }
  ZemPluginSetEnabledFlag(index, true);
  ZemPluginRecord* r = ZemPluginAt(index);
  ZemPluginListSync(*r);
  // Switched on again after an uninstall that could not move it: it stays.
  ZemPluginTrashUnmark(id);
  bool ok = ZemPluginLoad(r, error);
  r->loadError = ok ? std::wstring() : *error;
  Rebuilt();
  ZemSaveConfig();
  return ok;
}

bool ZemPluginUninstall(int32_t index, std::wstring* error) {
  ZemPluginRecord* r = ZemPluginAt(index);
  if (!r || !error) return false;
  error->clear();
  const std::wstring id = r->id;
  const std::wstring folder = r->folder;
  ZemPluginDisable(index);
  const std::wstring trash = ZemPluginTrashDir();
  CreateDirectoryW(trash.c_str(), nullptr);
  std::wstring target = trash + L"\\" + id;
  for (int n = 1; GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
    target = trash + L"\\" + id + L"_" + std::to_wstring(n);
  if (!g_mover(folder, target)) {
    // Windows keeps the folder of a library loaded in this session. The
    // plug-in was told it is off and stays off (saved so); its folder goes
    // at the next start, before the scan.
    ZemPluginTrashMark(id);
    *error = L"插件目录移动失败 (文件被其它程序占用?), 插件已停用, 目录将在下次启动时删除";
    ZemSaveConfig();
    return false;
  }
  ZemPluginRegistryRemove(index);
  ZemPluginSwitchRemove(id);
  ZemPluginConfigCacheClear();
  ZemAddedModesPrune();
  ZemPluginNotifyListChanged();
  ZemSaveConfig();
  return true;
}

void ZemPluginOpenFolder(int32_t index) {
  ZemPluginRecord* r = ZemPluginAt(index);
  const std::wstring folder = r ? r->folder : ZemPluginsDir();
  auto result = reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) ShellExecuteW(nullptr, L"open", ZemProgramDir().c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

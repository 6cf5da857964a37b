// The category and alias tables (checked and saved as a whole, written to
// their files and handed to the engine through the job queue) and the
// folders the index excludes, with the notices of the jobs' outcomes.
#include <algorithm>
#include <memory>

#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/settings/editors/editors.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/settings.h"
#include "app/settings/commands/commands.h"
#include "app/settings/shell/state.h"
#include "app/core/bridge/job_queue.h"
#include "app/base/localisation.h"
#include "app/base/debug_switches.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"

namespace {

constexpr int kJobAddFolder = 2, kJobRemoveFolder = 3;


void Relayout() {
  ZemSettingsState& s = ZemSettings();
  s.layoutDirty = true;
  if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
}

std::wstring Cell(const std::vector<std::unique_ptr<ZemEditBox>>& boxes, size_t i) {
  return i < boxes.size() && boxes[i] ? ZemSetTrimmed(boxes[i]->text, L" \t\r\n") : std::wstring();
}

void Queued(int result) {
  if (result == 1) ZemSetNotice(ZemTr(L"提示.已排队待空闲"), 2);
}

}  // namespace

std::wstring ZemSetTrimmed(const std::wstring& text, const wchar_t* set) {
  const size_t first = text.find_first_not_of(set);
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

bool ZemRefuseWhileScanning() {
  zem_engine* engine = ZemSetEngineHandle();
  if (!engine || ZemSetEngine().IsScanning(engine) == 0) return false;
  ZemSetNotice(ZemTr(L"错误.数据库正忙"), 2);
  return true;
}

void ZemSaveCategoryTable() {
  if (ZemRefuseWhileScanning()) return;
  const auto& boxes = ZemCategoryEditBoxes();
  std::vector<ZemTypeGroup> groups;
  bool taken[255] = {};
  for (size_t row = 0; row + 3 <= boxes.size(); row += 3) {
    const std::wstring name = Cell(boxes, row);
    const int type = ZemSetParseTypeNumber(boxes[row + 1] ? boxes[row + 1]->text : std::wstring());
    if (name.empty()) {
      ZemSetNotice(ZemTr(L"错误.分类名称为空"), 2);
      return;
    }
    if (type >= 1 && type <= 254) {
      if (taken[type]) {
        ZemSetNotice(ZemFormat(ZemTr(L"错误.分类类型重复"), std::to_wstring(type)), 2);
        return;
      }
      taken[type] = true;
      groups.push_back({name, ZemSetNormalizeExtensions(boxes[row + 2] ? boxes[row + 2]->text : L""), type});
    } else if (type == 0 || type == 255) {
      groups.push_back({name, L"", type});
    } else {
      ZemSetNotice(ZemTr(L"错误.分类类型范围"), 2);
      return;
    }
  }
  Queued(ZemSaveTypeGroups(groups));
  Relayout();
}

void ZemSaveAliasTable() {
  if (ZemRefuseWhileScanning()) return;
  const auto& boxes = ZemAliasEditBoxes();
  std::vector<ZemAliasEntry> aliases;
  for (size_t row = 0; row + 2 <= boxes.size(); row += 2) {
    const std::wstring path = Cell(boxes, row), alias = Cell(boxes, row + 1);
    if (path.empty()) {
      ZemSetNotice(ZemTr(L"错误.别名路径为空"), 2);
      return;
    }
    if (std::any_of(aliases.begin(), aliases.end(), [&](const ZemAliasEntry& a) { return a.path == path; })) {
      ZemSetNotice(ZemFormat(ZemTr(L"错误.别名路径重复"), path), 2);
      return;
    }
    aliases.push_back({alias, path});
  }
  Queued(ZemSaveAliases(aliases));
  Relayout();
}

void ZemSettingsTableSavedNotice(bool aliasTable, int code) {
  ZemDebugLog("settings-table-saved %s code=%d", aliasTable ? "aliases" : "categories", code);
  if (!ZemSettings().hwnd) return;
  if (code == 0) {
    ZemSettingsReloadFlag(aliasTable ? kZemReloadAliases : kZemReloadCategories) = true;
    ZemSetNotice(ZemTr(aliasTable ? L"提示.别名已保存" : L"提示.分类已保存"), 1);
    Relayout();
  } else {
    ZemSetNotice(ZemTr(code == 30 ? L"错误.表格配置无效" : code == 35 ? L"错误.数据库正忙" : L"错误.表格保存失败"), 2);
  }
}

void ZemAddExcludedDir(const std::wstring& text) {
  const std::wstring path = ZemSetTrimmed(text, L" \t\"");
  if (path.empty()) return;
  const int result = ZemSubmitEngineJob(path, kJobAddFolder);
  ZemSettingsState& s = ZemSettings();
  if (result != 2) {
    // SetText keeps the old text for undo.
    s.excludeEdit.SetText(L"", false);
    Queued(result);
  }
  Relayout();
}

void ZemPickExcludedDir() {
  std::wstring path;
  if (ZemPickFolderDialog(ZemSettings().hwnd, &path) && !path.empty()) Queued(ZemSubmitEngineJob(path, kJobAddFolder));
  Relayout();
}

void ZemRemoveExcludedDir(int index) {
  std::vector<std::wstring> folders;
  if (zem_engine* engine = ZemSetEngineHandle()) ZemJsonStringArray(ZemSetEngine().db_GetExcludedDirs(engine), &folders);
  if (index >= 0 && index < static_cast<int>(folders.size())) Queued(ZemSubmitEngineJob(folders[index], kJobRemoveFolder));
  Relayout();
}

void ZemExcludedDirNotice(bool added, bool success) {
  if (!ZemSettings().hwnd) return;
  if (success) {
    if (added) ZemSetNotice(ZemTr(L"重建.排除目录提示已排除"), 1);
    Relayout();
  } else {
    ZemSetNotice(ZemTr(added ? L"重建.添加失败" : L"错误.删除失败"), 2);
  }
}

void ZemSettingsInstallJobHooks() {
  ZemEngineJobHooks hooks = ZemEngineJobHooksInstalled();
  hooks.excludedDirResult = &ZemExcludedDirNotice;
  hooks.tableSavedNotice = &ZemSettingsTableSavedNotice;
  hooks.settingsWarning = [](const std::wstring& text) { ZemSetNotice(text, 2); };
  ZemSetEngineJobHooks(hooks);
}

// Renaming a saved window (the checks in order, then the profile, the live
// window and the window's private search modes take the new name), and the
// About page's version text.
#include <string>

#include "app/config/config_model.h"
#include "app/links/system_utils.h"
#include "app/settings/commands/commands.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings.h"
#include "app/settings/settings_internal.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/render_ops.h"
#include "zemlok.h"

namespace {

constexpr wchar_t kMainName[] = L"默认窗口";

std::wstring TrimSpacesAndTabs(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L" \t");
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The live window of the profile, null when it is not open.
ZemSearchWindow* LiveWindowOfProfile(int profile) {
  ZemSearchWindow* found = nullptr;
  ZemSearchWindow::ForEach([&](ZemSearchWindow* w) {
    if (!found && !w->isMain && !w->transient && w->profileIndex == profile) found = w;
  });
  return found;
}

bool TakenByAnotherWindow(const std::wstring& name, const ZemSearchWindow* own) {
  bool taken = false;
  ZemSearchWindow::ForEach([&](ZemSearchWindow* w) {
    if (w != own && w->name == name) taken = true;
  });
  return taken;
}

}  // namespace

bool ZemRenameProfileCommit(int profile, const std::wstring& entered) {
  ZemWindowProfile* p = profile > 0 ? ZemProfileAt(profile) : nullptr;
  if (!p) return false;
  const std::wstring name = TrimSpacesAndTabs(entered);
  ZemSearchWindow* live = LiveWindowOfProfile(profile);
  const wchar_t* refusal = nullptr;
  if (name.empty()) {
    refusal = L"错误.窗口名称为空";
  } else if (name == kMainName) {
    refusal = L"错误.保留名称";
  } else if (name.size() > 40) {
    refusal = L"错误.名称过长";
  } else if (TakenByAnotherWindow(name, live)) {
    refusal = L"错误.名称重复";
  } else {
    for (int i = 0; i < ZemProfileCount(); ++i)
      if (i != profile && ZemProfileAt(i) && ZemProfileAt(i)->windowName == name) refusal = L"错误.名称重复";
  }
  if (refusal) {
    ZemSetNotice(ZemTr(refusal), 2);
    return false;
  }
  const std::wstring old = live ? live->name : p->windowName;
  p->windowName = name;
  if (live) live->name = name;
  for (ZemSearchMode& mode : ZemSearchModes())
    if (mode.privateFlag == 1 && !old.empty() && mode.owner == old) mode.owner = name;
  ZemSaveConfig();
  ZemDoubleCtrlHookStart();
  ZemSettingsState& s = ZemSettings();
  if (s.hwnd) {
    wchar_t title[64];
    ZemSettingsTitle(title);
    SetWindowTextW(s.hwnd, title);
  }
  s.layoutDirty = true;
  if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
  ZemSetNotice(ZemTr(L"状态栏.已重命名前缀") + name + L"」", 1);
  return true;
}

std::wstring ZemAboutVersionText() {
  const char* engine = zem_GetVersion();
  std::wstring text = ZemTr(L"设置.关于.版本信息模板");
  text += engine && *engine ? ZemUtf8ToWide(engine) : ZemTr(L"设置.关于.未知");
  text += ZemTr(L"设置.关于.换行软件版本") + ZemFileVersionText();
  text += ZemTr(L"设置.关于.换行编译时间") + ZemBuildTimeText();
  text += ZemTr(L"设置.关于.换行运行环境") + ZemOsNameText();
  text += ZemTr(L"设置.关于.后缀64位");
  text += ZemTr(ZemIsElevated() ? L"设置.关于.换行权限管理员" : L"设置.关于.换行权限标准");
  text += ZemTr(ZemGdiPlusActive ? L"设置.关于.换行模式兼容" : L"设置.关于.换行模式标准");
  return text;
}

// Page 0: the program's own switches.
#include <set>
#include <string>

#include "app/config/config_model.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/base/program_utils.h"

const wchar_t* ZemLinkDemoPage() {
  // Rows keep the pointer: every folder's text is kept, never replaced.
  static std::set<std::wstring> pages;
  return pages.insert(ZemExeDir() + L"\\docs\\link-demo.html").first->c_str();
}

void ZemSetBuildGeneralPage() {
  const ZemGlobalSettings& g = ZemGlobals();
  ZemSetAddCard(0, ZemTr(L"设置分类.通用"));
  ZemPageDropdown(321, L"设置.通用.界面显示模式",
                  ZemTr(ZemConfigDrawingEngine() == 1 ? L"通用词.兼容模式" : L"通用词.标准模式"));
  ZemPageDropdown(311, L"设置.通用.双击Ctrl",
                  g.doubleCtrlTarget.empty() ? ZemTr(L"通用词.禁用") : g.doubleCtrlTarget);
  ZemPageSwitch(2, L"设置.通用.开机自启动", ZemAutostartQuery());
  if (ZemSetRow* r = ZemPageSwitch(323, L"设置.通用.URL协议", g.urlProtocol)) {
    r->linkWord = L"tolvar://";
    r->linkTarget = ZemLinkDemoPage();
  }
  ZemPageSwitch(324, L"设置.通用.右键菜单", g.explorerVerbs);
}

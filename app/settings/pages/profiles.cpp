// Page 7: every saved window profile, open or not, with rename and delete.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/settings/input/input.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/core/model/search_window.h"

// Builds one card with a row for each saved profile, taking the name from the live window when one
// is open and from the profile otherwise. Index 0 becomes a disabled note without rename or
// delete. Later rows use ids 1440 + j and 1700 + j; the cap of 200 ends the first range at 1639,
// below 1700.
void ZemSetBuildProfilesPage() {
  ZemSetAddCard(0, ZemTr(L"设置分类.窗口管理"));
  const int n = std::min(ZemProfileCount(), 200);
  for (int j = 0; j < n; ++j) {
    const ZemWindowProfile* p = ZemProfileAt(j);
    if (!p) continue;
    const ZemSearchWindow* live = ZemSearchWindow::FromProfile(j);
    std::wstring name = live ? live->name : p->windowName;
    if (!live && name.empty()) name = ZemTr(L"菜单.未命名窗口");
    std::wstring status = ZemTr(live ? L"设置.窗口管理.打开中" : L"设置.窗口管理.未打开");
    if (j == 0) {
      status += ZemTr(L"设置.窗口管理.主窗后缀");
      ZemPageRow(1440, kZemSetNote, name, status, L"", false, true);
      continue;
    }
    if (p->hotKeyVirtualKey != 0)
      status += ZemTr(L"设置.窗口管理.快捷键前缀") + ZemHotkeyText(p->hotKeyModifiers, p->hotKeyVirtualKey);
    ZemPageRowWithDelete(1440 + j, kZemSetButton, name, status, ZemTr(L"右键菜单.重命名"), 1700 + j,
                         ZemTr(L"通用词.删除"));
  }
}

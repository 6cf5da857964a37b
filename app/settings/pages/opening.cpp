// Page 6: how files are opened from the target window's list.
#include "app/settings/commands/commands.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"

void ZemSetBuildOpeningPage() {
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (!w) return;
  ZemSetAddCard(0, ZemTr(L"通用词.打开文件"));
  ZemPageDropdown(357, L"设置.打开.鼠标打开方式", ZemTr(w->mouseOpen == 1 ? L"通用词.单击打开" : L"通用词.双击打开"));
  ZemPageSwitch(1640, L"设置.打开.以管理员权限打开", w->openElevated);
  ZemPageSwitch(1641, L"设置.打开.后台打开文件", w->openAsync);
  ZemPageSwitch(1642, L"设置.打开.打开后隐藏窗口", w->hideAfterOpen);
  ZemPageDropdown(1643, L"设置.打开.打开增加评分", ZemOpenScoreText(w->openRating));
}

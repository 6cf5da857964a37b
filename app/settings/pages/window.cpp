// Page 2: the target window's name, hot key, behaviour, interface elements
// and what a new window starts with.
#include "app/settings/input/input.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"

// Shows the target window's settings as four cards, and adds nothing when there is no such window.
// The values are read from the window while the rows are built, so the page is a snapshot of that
// moment. The hot-key row also depends on the shared recording state, which takes precedence over
// the stored key.
void ZemSetBuildWindowPage() {
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (!w) return;
  const ZemSettingsState& s = ZemSettings();
  ZemSetAddCard(0, ZemTr(L"设置分类.窗口"));
  ZemPageRow(315, kZemSetButton, w->name, ZemTr(w->isMain ? L"设置.窗口.主窗名说明" : L"设置.窗口.窗口名称.说明"),
             ZemTr(L"右键菜单.重命名"), false, w->isMain);
  const bool hasKey = w->hotKeyVirtualKey != 0;
  const bool failed = hasKey && !w->hotKeyRegistered;
  std::wstring value;
  if (s.recordingHotkey) {
    value = ZemHotkeyRecordingText();
  } else {
    value = hasKey ? ZemHotkeyText(w->hotKeyModifiers, w->hotKeyVirtualKey) : ZemTr(L"通用词.未设置");
    if (failed) value += ZemTr(L"通用词.未生效");
  }
  // While a key is being recorded the row shows the recording text, so the warning about the old
  // key is held back.
  const bool occupied = failed && !s.recordingHotkey;
  if (ZemSetRow* r = ZemPageRow(330, kZemSetHotkeyButton, ZemTr(L"设置.窗口.全局快捷键"),
                                ZemTr(occupied ? L"设置.窗口.快捷键占用说明" : L"设置.窗口.快捷键说明"), value))
    r->warn = occupied;

  ZemSetAddCard(0, ZemTr(L"设置分类.窗口行为"));
  // Only bit 0 counts here: a value of 3 shows as closing, 2 as none.
  ZemPageDropdown(331, L"设置.窗口.失焦行为",
                  ZemTr((w->focusLossBehaviour & 1) ? L"通用词.关闭窗口" : L"通用词.无"));
  // These three rows share id 380 and must stay adjacent: ZemGalleryExplanation walks consecutive
  // gallery rows of one id to find the hovered tile.
  ZemSetAddGalleryRow(380, ZemTr(L"设置.窗口.出现位置"), ZemTr(L"设置.窗口.出现位置.说明"), kZemGalleryPositions, -1);
  ZemSetAddGalleryRow(380, ZemTr(L"位置.主屏"), L"", kZemGalleryPositions, 0);
  ZemSetAddGalleryRow(380, ZemTr(L"位置.鼠标所在屏幕"), L"", kZemGalleryPositions, 1);
  ZemPageSwitch(340, L"设置.窗口.任务栏图标", w->taskbarIcon);

  ZemSetAddCard(0, ZemTr(L"设置分类.界面元素"));
  ZemPageSwitch(337, L"设置.窗口.显示控制按钮", w->showControlButtons);
  ZemPageSwitch(338, L"设置.窗口.显示筛选框", w->showFilterBox);
  ZemPageSwitch(372, L"设置.窗口.极简控制菜单", w->minimalControlMenu);
  ZemPageSwitch(339, L"设置.窗口.显示状态栏", w->showStatusBar);
  ZemPageSwitch(376, L"设置.窗口.显示侧栏", w->showSidebar);

  ZemSetAddCard(0, ZemTr(L"设置分类.新建窗口"));
  static const wchar_t* const kFill[] = {L"通用词.清空", L"通用词.指定关键词", L"通用词.上一次搜索的词"};
  // A stored mode outside 0 to 2 would index past kFill, so it falls back to 0; a mode of 7 shows
  // the first text.
  const int fill = w->createFillMode >= 0 && w->createFillMode <= 2 ? w->createFillMode : 0;
  ZemPageDropdown(359, L"设置.新建窗口.初始搜索词", ZemTr(kFill[fill]));
  ZemPageRow(362, kZemSetButton, ZemTr(L"设置.新建窗口.指定关键词"), ZemTr(L"设置.新建窗口.指定关键词.说明"),
             ZemTr(L"通用词.修改"), false, w->createFillMode != 1);
}

// The tray icon's menu: the program's popup menu at the cursor, 180 px wide,
// restore, settings, update check and exit with their glyphs. The choice
// comes back to the owner as kZemWmMenuCommand.
#include "app/shell/window/tray_menu.h"

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/popup_menu.h"

namespace {

std::vector<ZemMenuItem> TrayMenuItems() {
  struct Row {
    int32_t id;
    const wchar_t* key;
    int32_t glyph;
  };
  static const Row kRows[] = {{8001, L"托盘.恢复窗口", 12}, {0, nullptr, 0},       {8002, L"通用词.设置", 11},
                              {8004, L"菜单.检查更新", 16}, {0, nullptr, 0},       {8003, L"托盘.退出程序", 13}};
  std::vector<ZemMenuItem> items;
  for (const Row& r : kRows) {
    ZemMenuItem m;
    if (!r.key) {
      m.separator = true;
    } else {
      m.id = r.id;
      m.label = ZemTr(r.key);
      m.glyph = r.glyph;
    }
    items.push_back(m);
  }
  return items;
}

}  // namespace

void ZemShowTrayMenu(HWND owner) {
  POINT pt{};
  GetCursorPos(&pt);
  SetForegroundWindow(owner);
  ZemShowPopupMenu(owner, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)}, TrayMenuItems(),
                   ZemScale(180));
}

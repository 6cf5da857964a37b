// Page 3: the target window's language, zoom and skin.
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"
#include "app/ui/skin/palette.h"

void ZemSetBuildAppearancePage() {
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (!w) return;
  ZemSetAddCard(0, ZemTr(L"设置分类.外观"));
  std::wstring language;
  if (w->language == -1)
    language = ZemTr(L"通用词.自动跟随系统");
  else if (w->language >= 0 && w->language <= 5)
    language = ZemLangDisplayName(w->language);
  ZemPageDropdown(322, L"设置.外观.界面语言", language);
  ZemPageDropdown(341, L"设置.外观.界面缩放", std::to_wstring(w->zoomTenths * 10) + L"%");
  ZemSetSkinList() = ZemSetListSkins();
  if (ZemSetSkinList().empty()) {
    ZemPageRow(0, kZemSetNote, ZemTr(L"设置.外观.无皮肤"), ZemTr(L"设置.外观.无皮肤.说明"));
    return;
  }
  ZemSetAddCard(0, ZemTr(L"设置.外观.主题皮肤"));
  ZemSetAddGalleryRow(100, L"", L"", kZemGallerySkins, -1);
}

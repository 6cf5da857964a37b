// Page 4: how the target window's result list looks and behaves.
#include "app/config/config_model.h"
#include "app/settings/commands/commands.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"

void ZemSetBuildListPage() {
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (!w) return;
  ZemSetAddCard(0, ZemTr(L"设置分类.列表"));
  const ZemWindowProfile* profile = ZemProfileAt(w->profileIndex);
  const int preset = profile && !profile->sortField.empty() ? ZemSortPresetIndex() : -1;
  ZemPageDropdown(363, L"设置.列表.默认排序",
                  ZemTr(preset >= 0 ? ZemSortPresets()[preset].key : L"通用词.自定义"));
  ZemPageDropdown(370, L"设置.列表.默认选中", ZemTr(w->defaultSelect == 1 ? L"通用词.自动选中" : L"通用词.不自动选中"));
  ZemSetAddGalleryRow(373, ZemTr(L"设置.列表.时间显示方式"), ZemTr(L"设置.列表.时间显示方式.说明"),
                      kZemGalleryTimeDisplay, -1);
  ZemPageRow(1, kZemSetSwitch, ZemTr(L"菜单.预览面板"), ZemTr(L"设置.列表.预览面板.说明"), {}, w->previewVisible);
  ZemSetAddGalleryRow(312, ZemTr(L"设置.列表.驱动器容量条"), ZemTr(L"设置.列表.驱动器容量条.说明"),
                      kZemGalleryDriveBar, -1);
  ZemPageSwitch(313, L"设置.列表.悬停高亮", w->hoverHighlight);
  ZemPageSwitch(314, L"设置.列表.悬停残影", w->hoverTrail, !w->hoverHighlight);
  ZemSetAddGalleryRow(200, ZemTr(L"菜单.视图"), L"", kZemGalleryViews, -1);
}

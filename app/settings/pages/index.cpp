// Page 8: rebuilding the index, clearing the history, and the folders the
// engine excludes from the index.
#include "app/config/settings_files.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"

void ZemSetBuildIndexPage() {
  ZemSetAddCard(0, ZemTr(L"设置分类.索引"));
  if (ZemSetRow* r = ZemPageRow(3, kZemSetButton, ZemTr(L"设置.数据维护.重建索引"),
                                ZemTr(L"设置.数据维护.重建索引.说明"), ZemTr(L"重建.重建按钮"))) {
    r->danger = true;
    r->controlWidth = ZemSetControlWidth(kZemSetButton, 3, r->value);
  }
  ZemPageRow(320, kZemSetButton, ZemTr(L"菜单.清空搜索历史"), ZemTr(L"设置.数据维护.清空历史"), ZemTr(L"通用词.清空"));

  ZemSetAddCard(0, ZemTr(L"设置.数据维护.排除目录"));
  ZemPageRow(310, kZemSetButton, ZemTr(L"设置.数据维护.添加排除目录"), ZemTr(L"设置.数据维护.排除目录.说明"),
             ZemTr(L"设置.数据维护.添加目录"));
  ZemPageRow(0, kZemSetTextField, ZemTr(L"设置.数据维护.手动输入路径"), ZemTr(L"设置.数据维护.手动输入路径.说明"));
  std::vector<std::wstring> folders;
  if (zem_engine* engine = ZemSetEngineHandle()) ZemJsonStringArray(ZemSetEngine().db_GetExcludedDirs(engine), &folders);
  if (folders.empty()) {
    ZemPageRow(0, kZemSetNote, ZemTr(L"设置.数据维护.尚未排除"), ZemTr(L"设置.数据维护.点击添加提示"));
    return;
  }
  for (size_t k = 0; k < folders.size(); ++k)
    ZemPageRow(400 + static_cast<int32_t>(k), kZemSetButton, folders[k], L"", ZemTr(L"通用词.删除"));
}

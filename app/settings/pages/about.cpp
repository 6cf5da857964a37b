// Page 14: versions, environment, links, and the notices document last.
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/ui/render/render_ops.h"

std::wstring ZemAboutEnvironmentText() {
  const std::wstring dot = L" \u00b7 ";
  return ZemOsNameText() + dot + ZemTr(L"设置.关于.64位") + dot +
         ZemTr(ZemIsElevated() ? L"设置.关于.管理员权限" : L"设置.关于.标准权限") + dot +
         ZemTr(ZemGdiPlusActive ? L"通用词.兼容模式" : L"通用词.标准模式");
}

void ZemSetBuildAboutPage() {
  ZemSetAddCard(0, ZemTr(L"设置分类.关于"));
  const char* version = ZemSetEngine().GetVersion ? ZemSetEngine().GetVersion() : nullptr;
  ZemPageRow(0, kZemSetNote, ZemTr(L"应用.名称"),
             ZemTr(L"设置.关于.搜索核心版本前缀") +
                 (version && *version ? ZemUtf8ToWide(version) : ZemTr(L"设置.关于.未知")));
  ZemPageRow(0, kZemSetNote, ZemTr(L"设置.关于.编译时间"), ZemBuildTimeText());
  ZemPageRow(0, kZemSetNote, ZemTr(L"设置.关于.运行环境"), ZemAboutEnvironmentText());
  ZemPageRow(8, kZemSetButton, ZemTr(L"设置.关于.复制版本信息"), ZemTr(L"设置.关于.复制版本信息.说明"),
             ZemTr(L"通用词.复制"));
  ZemPageRow(4, kZemSetButton, ZemTr(L"设置.关于.GitHub仓库"), L"", ZemTr(L"通用词.打开"));
  ZemPageRow(5, kZemSetButton, ZemTr(L"设置.关于.官方网站"), L"", ZemTr(L"通用词.打开"));

  ZemSetAddCard(0, ZemTr(L"设置.关于.开发初衷"));
  ZemPageRow(0, kZemSetNote, ZemTr(L"设置.关于.Dezavozare之问"), ZemTr(L"设置.关于.MFC不好看"));
  ZemPageRow(0, kZemSetNote, ZemTr(L"设置.关于.自己写一个"), ZemTr(L"设置.关于.目标一句话"));

  ZemSetAddCard(0, ZemTr(L"设置.关于.关于作者"));
  ZemPageRow(0, kZemSetNote, ZemTr(L"设置.关于.作者署名"), L"");

  ZemSetAddDocumentCard(ZemTr(L"设置分类.开源许可"), ZemTr(L"设置.开源许可.第三方声明"));
}

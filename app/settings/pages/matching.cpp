// Page 5: the target window's match options and its search scope.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/settings/commands/commands.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"

void ZemSetBuildMatchingPage() {
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (!w) return;
  const ZemMatchOptions& m = w->matchOptions;
  ZemSetAddCard(0, ZemTr(L"设置分类.搜索匹配"));
  struct Option {
    const wchar_t* key;
    bool on;
  };
  const Option options[10] = {{L"设置.搜索匹配.空词显示全部", m.emptyShowsAll},
                              {L"设置.搜索匹配.区分大小写", m.caseSensitive},
                              {L"设置.搜索匹配.支持全拼", m.fullPinyin},
                              {L"设置.搜索匹配.支持首拼", m.initials},
                              {L"设置.搜索匹配.拼音整字匹配", m.completePinyin},
                              {L"设置.搜索匹配.问号通配符", m.questionMark},
                              {L"设置.搜索匹配.星号通配符", m.asterisk},
                              {L"设置.搜索匹配.全角半角", m.fullWidth},
                              {L"设置.搜索匹配.简繁互搜", m.simplifiedTraditional},
                              {L"设置.搜索匹配.英文混合缩写", m.englishAbbreviations}};
  for (int i = 0; i < 10; ++i) ZemPageSwitch(1650 + i, options[i].key, options[i].on);
  ZemPageDropdown(1660, L"设置.搜索匹配.同音别字容错", ZemHomophoneModeText(m.homophones));

  ZemSetAddCard(0, ZemTr(L"设置.搜索范围"));
  ZemPageSwitch(308, L"设置.搜索范围.启用", w->scopeEnabled);
  ZemPageRow(309, kZemSetButton, ZemTr(L"设置.搜索范围.添加目录"), ZemTr(L"设置.搜索范围.添加目录.说明"),
             ZemTr(L"通用词.选择目录"));
  if (w->scopeList.empty()) {
    ZemPageRow(0, kZemSetNote, ZemTr(L"设置.搜索范围.尚未设置"), ZemTr(L"设置.搜索范围.尚未设置.说明"));
    return;
  }
  const int n = std::min<int>(static_cast<int>(w->scopeList.size()), kZemMaxScopeEntries);
  for (int i = 0; i < n; ++i) {
    const ZemScopeEntry& e = w->scopeList[i];
    ZemPageRowWithDelete(1900 + i, kZemSetButton, e.path, L"",
                         ZemTr(e.recursive ? L"设置.搜索范围.递归子目录" : L"设置.搜索范围.仅本层"), 1950 + i,
                         ZemTr(L"通用词.删除"));
  }
}

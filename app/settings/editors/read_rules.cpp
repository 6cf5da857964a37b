// The content-read rules editor: every change is made on a copy of the rule
// set, which becomes the configuration's only when the engine takes it; the
// rule dialog, the global limit, and the chips' selection.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/settings/editors/editors.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"
#include "app/ui/dialogs/dialogs.h"

namespace {

ZemRuleDialog g_dialog = nullptr;
constexpr int kChoices[kZemReadLimitChoiceCount] = {0, 1, 2, 5, 10, 20, 50, 100, 200, 512, 1024};


bool SameNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

// Applies with the settings target current.
void ApplyAsTarget(const ZemFileReadRuleSet& rules) {
  ZemSearchWindow* previous = ZemSwitchCur(ZemSettingsTargetWindow());
  ZemReadRulesApply(rules);
  ZemRestoreCur(previous);
}

}  // namespace

void ZemSetRuleDialogForTests(ZemRuleDialog dialog) { g_dialog = dialog; }
const int* ZemReadLimitChoices() { return kChoices; }

void ZemReadRulesApply(const ZemFileReadRuleSet& rules) {
  ZemSettingsState& s = ZemSettings();
  if (!ZemSendReadRules(&rules)) {
    zem_engine* engine = ZemSetEngineHandle();
    const int code = engine ? ZemSetEngine().GetLastError(engine) : 0;
    ZemSetNotice(ZemTr(code == 35 ? L"错误.数据库正忙" : L"错误.读取限制无效"), 2);
    return;
  }
  ZemFileReadRuleSet& current = ZemReadRules();
  if (&rules != &current) current = rules;
  ZemSaveConfig();
  ZemSettingsReloadFlag(kZemReloadReadRules) = true;
  s.layoutDirty = true;
  ZemSetNotice(ZemTr(L"提示.读取限制已保存"), 1);
  if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
}

void ZemEditReadRule(HWND owner, int list, int index) {
  if (list != 0 && list != 1) return;
  ZemFileReadRuleSet copy = ZemReadRules();
  std::vector<ZemFileReadRule>& rules = list == 0 ? copy.allow : copy.block;
  const bool adding = index < 0;
  if (!adding && index >= static_cast<int>(rules.size())) return;
  ZemFileReadRule rule = adding ? ZemFileReadRule{} : rules[index];
  static const wchar_t* const kTitles[2][2] = {{L"设置.内容搜索限制.添加白名单", L"设置.内容搜索限制.添加黑名单"},
                                               {L"设置.内容搜索限制.编辑白名单", L"设置.内容搜索限制.编辑黑名单"}};
  const std::wstring title = ZemTr(kTitles[adding ? 0 : 1][list]);
  const bool ok = g_dialog ? g_dialog(owner, title, &rule, list == 0) : ZemShowRuleEditDialog(owner, title, &rule, list == 0);
  if (!ok) return;
  if (list == 1) rule.sizeLimitMb = 0;
  if (adding) {
    if (rule.wildcard.empty()) return;
    if (std::any_of(rules.begin(), rules.end(), [&](const ZemFileReadRule& r) { return SameNoCase(r.wildcard, rule.wildcard); })) {
      ZemSetNotice(ZemTr(L"错误.读取条目重复"), 2);
      return;
    }
    if (rules.size() >= static_cast<size_t>(kZemMaxReadRules)) {
      ZemSetNotice(ZemFormat(ZemTr(L"错误.读取条目过多"), std::to_wstring(kZemMaxReadRules)), 2);
      return;
    }
    rules.push_back(rule);
  } else {
    rules[index] = rule;
  }
  ApplyAsTarget(copy);
}

void ZemReadLimitChoose(int choice) {
  if (choice < 0 || choice >= kZemReadLimitChoiceCount) return;
  ZemFileReadRuleSet copy = ZemReadRules();
  copy.readLimitMb = kChoices[choice];
  ZemReadRulesApply(copy);
}

void ZemRuleChipToggleSelect(int list, int chip) {
  ZemSettingsState& s = ZemSettings();
  const ZemChipRef ref{list, chip};
  auto it = std::find(s.selectedRules.begin(), s.selectedRules.end(), ref);
  if (it != s.selectedRules.end()) {
    s.selectedRules.erase(it);
  } else {
    s.selectedRules.push_back(ref);
    s.selectionAnchor = ref;
  }
  if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
}

void ZemRuleChipRangeSelect(int list, int chip) {
  ZemSettingsState& s = ZemSettings();
  if (!s.selectionAnchor.Set() || s.selectionAnchor.list != list) {
    ZemRuleChipToggleSelect(list, chip);
    return;
  }
  const int from = std::min(s.selectionAnchor.chip, chip), to = std::max(s.selectionAnchor.chip, chip);
  for (int i = from; i <= to; ++i) {
    const ZemChipRef ref{list, i};
    if (std::find(s.selectedRules.begin(), s.selectedRules.end(), ref) == s.selectedRules.end())
      s.selectedRules.push_back(ref);
  }
  s.selectionAnchor = {list, chip};
  if (s.hwnd) InvalidateRect(s.hwnd, nullptr, FALSE);
}

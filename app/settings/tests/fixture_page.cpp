#include "app/settings/tests/fixture_page.h"

#include <memory>


namespace {

constexpr int kCards[kFixtureRowCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 2};
constexpr int kIndices[kFixtureRowCount] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 0, 1, 2, 3, 4, 5};

ZemSetRow* Add(int id, int kind, const std::wstring& label, const std::wstring& explanation,
               const std::wstring& value = L"") {
  ZemSetRowInit init;
  init.id = id;
  init.kind = kind;
  init.label = label;
  init.explanation = explanation;
  init.value = value;
  return ZemSetAddRow(init);
}

}  // namespace

void FixtureRowAt(FixtureRow row, int* card, int* index) {
  *card = kCards[row];
  *index = kIndices[row];
}

const ZemSetRow& FixtureRowOf(FixtureRow row) {
  return ZemSettings().sections.at(kCards[row]).rows.at(kIndices[row]);
}

void FixturePageBuilder() {
  ZemSetAddCard(0, L"常规");
  Add(7, kZemSetNote, L"说明行", L"");
  {
    ZemSetRowInit init;
    init.id = 0;
    init.kind = kZemSetNote;
    init.label = L"统计";
    init.explanation = L"已索引 3,272 个文件\n上次保存于 12:00";
    init.secondaryId = 8;
    init.secondaryText = L"复制";
    ZemSetAddRow(init)->stacked = true;
  }
  {
    ZemSetRowInit init;
    init.id = 301;
    init.kind = kZemSetSwitch;
    init.label = L"显示侧栏";
    init.explanation = L"在结果左侧显示侧栏";
    init.on = true;
    ZemSetAddRow(init);
  }
  Add(312, kZemSetButton, L"重置布局", L"", L"重置");
  Add(331, kZemSetButton, L"界面语言", L"选择界面文字的语言", L"简体中文");
  {
    ZemSetRowInit init;
    init.id = 1300;
    init.kind = kZemSetButton;
    init.label = L"清除历史";
    init.value = L"清除";
    init.danger = true;
    ZemSetAddRow(init);
  }
  Add(330, kZemSetHotkeyButton, L"快捷键", L"", L"Ctrl + K");
  Add(350, kZemSetTextField, L"排除文件夹", L"");
  ZemSetAddCard(0, L"表格");
  ZemSetRow* category = Add(2100, kZemSetTableEntry, L"", L"", L"删除");
  category->entryIndex = 0, category->entryColumns = 3, category->entryTable = 0;
  ZemSetRow* alias = Add(2300, kZemSetTableEntry, L"", L"", L"删除");
  alias->entryIndex = 0, alias->entryColumns = 2, alias->entryTable = 1;
  ZemSetRow* favorite = Add(2500, kZemSetTableEntry, L"", L"", L"删除");
  favorite->entryIndex = 0, favorite->entryColumns = 3, favorite->entryTable = 2;
  ZemSetAddCard(0, L"组合");
  ZemSetRow* doc = Add(0, kZemSetDocument, L"", L"");
  doc->height = ZemSetScale(120);
  {
    ZemSetRowInit init;
    init.id = 4100;
    init.kind = kZemSetRuleChips;
    init.chipList = 0;
    ZemSetAddRow(init);
  }
  {
    static const std::vector<std::wstring> titles = {L"快速上手", L"搜索语法", L"快捷键"};
    ZemSetRowInit init;
    init.id = 6300;
    init.kind = kZemSetTabs;
    init.tabTitles = &titles;
    init.tabSelected = ZemSettings().tabIndex;
    ZemSetAddRow(init);
  }
  ZemSetAddGalleryRow(370, L"出现位置", L"窗口出现的位置", kZemGalleryPositions, -1);
  ZemSetAddGalleryRow(370, L"", L"", kZemGalleryPositions, 0);
  ZemSetAddGalleryRow(370, L"", L"", kZemGalleryPositions, 1);
}

void FixtureFillEditBoxes() {
  auto fill = [](std::vector<std::unique_ptr<ZemEditBox>>& v, std::initializer_list<const wchar_t*> texts) {
    v.clear();
    for (const wchar_t* t : texts) {
      v.push_back(std::make_unique<ZemEditBox>());
      v.back()->SetText(t, false);
    }
  };
  fill(ZemCategoryEditBoxes(), {L"文档", L"3", L"doc;docx"});
  fill(ZemAliasEditBoxes(), {L"D:\\工作", L"工作"});
  fill(ZemFavoriteEditBoxes(), {L"本周报告", L"", L"本周修改的报告"});
}


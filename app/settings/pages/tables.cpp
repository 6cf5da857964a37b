// Pages 9, 10 and 11: the content-read limits and rules, the category and
// alias tables and the one-sentence favourites, with the loaders that refill
// the editors' working copies while their reload flags are set.
#include <memory>

#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/settings/commands/commands.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"

namespace {

using Boxes = std::vector<std::unique_ptr<ZemEditBox>>;

// Each box is a separate heap object, so its address stays put while the vector grows. The
// loaders' clear() destroys the boxes, and pointers to them end there.
void AppendBox(Boxes& boxes, const std::wstring& text) {
  boxes.push_back(std::make_unique<ZemEditBox>());
  boxes.back()->SetText(text, false);
}

// Without an engine handle this is false, so the loaders take an empty answer as a truly empty
// table, not one still being filled.
bool Scanning() {
  zem_engine* engine = ZemSetEngineHandle();
  return engine && ZemSetEngine().IsScanning(engine) != 0;
}

// The flag clears only when load succeeds, so a refused load is tried again at the next page
// build. Once it is clear, rebuilding the page leaves the boxes alone and unsaved typing survives.
void Reload(int which, bool (*load)()) {
  bool& flag = ZemSettingsReloadFlag(which);
  if (flag && load()) flag = false;
}

// The stacked note, the count row with its add and save buttons, and the
// empty note or one entry row per item.
void TableCard(const std::wstring& prefix, int32_t buttonId, const wchar_t* listKey, const wchar_t* countKey,
               const wchar_t* addKey, int32_t saveId, const wchar_t* emptyKey, int count, int32_t entryBase,
               int columns, int table) {
  if (ZemSetRow* r = ZemPageRow(0, kZemSetNote, ZemTr(prefix + L".说明标题"),
                                ZemTr(prefix + L".说明") + L"\n" + ZemTr(prefix + L".生效说明")))
    r->stacked = true;
  ZemSetRowInit init;
  init.id = buttonId;
  init.kind = kZemSetButton;
  init.label = ZemTr(listKey);
  init.explanation = ZemFormat(ZemTr(countKey), std::to_wstring(count));
  init.value = ZemTr(addKey);
  init.secondaryId = saveId;
  init.secondaryText = ZemTr(L"通用词.保存");
  ZemSetAddRow(init);
  if (count == 0) {
    ZemPageRow(0, kZemSetNote, ZemTr(emptyKey), L"");
    return;
  }
  // Item k gets id entryBase + k: the third category is 2002 + 2 = 2004. Aliases start at 2302 on
  // the same page, so the two ranges stay apart for up to 300 categories.
  for (int k = 0; k < count; ++k)
    if (ZemSetRow* r = ZemPageRow(entryBase + k, kZemSetTableEntry, L"", L"", ZemTr(L"通用词.删除"))) {
      r->entryIndex = k;
      r->entryColumns = columns;
      r->entryTable = table;
    }
}

void RuleListCard(const wchar_t* cardKey, const wchar_t* titleKey, const wchar_t* explanationKey, int list,
                  int32_t id) {
  const ZemFileReadRuleSet& rules = ZemReadRules();
  // List 0 is the allow list, any other value the block list; an empty list swaps its explanation
  // for a hint.
  const bool empty = (list == 0 ? rules.allow : rules.block).empty();
  ZemSetAddCard(0, ZemTr(cardKey));
  ZemPageRow(0, kZemSetNote, ZemTr(titleKey), ZemTr(empty ? L"设置.内容搜索限制.空表提示" : explanationKey));
  ZemSetRowInit chips;
  chips.id = id;
  chips.kind = kZemSetRuleChips;
  chips.chipList = list;
  ZemSetAddRow(chips);
  // The add button carries the same id as the chips row, so the id tells the two lists apart but
  // not these two rows.
  ZemPageRow(id, kZemSetButton, ZemTr(L"设置.内容搜索限制.添加一条"), L"", ZemTr(L"通用词.添加"));
}

}  // namespace

// The boxes lie flat, three to a category, so 12 boxes mean 4 categories. The count follows the
// working copy, not the engine.
int ZemSetCategoryCount() { return static_cast<int>(ZemCategoryEditBoxes().size() / 3); }
int ZemSetAliasCount() { return static_cast<int>(ZemAliasEditBoxes().size() / 2); }
int ZemSetFavoriteCount() { return static_cast<int>(ZemFavoriteEditBoxes().size() / 3); }

bool ZemSetLoadCategories() {
  std::vector<ZemTypeGroup> groups;
  if (zem_engine* engine = ZemSetEngineHandle()) ZemParseTypeGroups(ZemSetEngine().filter_GetFilterJSON(engine), &groups);
  // This check stands before clear(), so a refused load keeps the old boxes. An empty answer
  // during a scan may be temporary; at any other time it is accepted and empties the table.
  if (groups.empty() && Scanning()) return false;
  Boxes& boxes = ZemCategoryEditBoxes();
  boxes.clear();
  for (const ZemTypeGroup& g : groups) {
    AppendBox(boxes, g.name);
    AppendBox(boxes, std::to_wstring(g.type));
    AppendBox(boxes, g.extensions);
  }
  ZemDebugLog("settings-categories-loaded n=%d", static_cast<int>(groups.size()));
  return true;
}

bool ZemSetLoadAliases() {
  std::vector<ZemJsonScalar> pairs;
  if (zem_engine* engine = ZemSetEngineHandle()) ZemJsonStringPairs(ZemSetEngine().alias_GetAliasJSON(engine), &pairs);
  // Dropping the other kinds first means that an answer without a single string value counts as
  // empty in the check below.
  std::erase_if(pairs, [](const ZemJsonScalar& p) { return p.kind != ZemJsonScalar::kString; });
  if (pairs.empty() && Scanning()) return false;
  Boxes& boxes = ZemAliasEditBoxes();
  boxes.clear();
  for (const ZemJsonScalar& p : pairs) {
    AppendBox(boxes, p.key);
    AppendBox(boxes, p.text);
  }
  ZemDebugLog("settings-aliases-loaded n=%d", static_cast<int>(pairs.size()));
  return true;
}

// The favourites come from ZemFavorites(), not the engine, so there is no scan to wait for and the
// load is never refused.
bool ZemSetLoadFavorites() {
  Boxes& boxes = ZemFavoriteEditBoxes();
  boxes.clear();
  for (const ZemFavorite& f : ZemFavorites()) {
    AppendBox(boxes, f.name);
    AppendBox(boxes, f.target);
    AppendBox(boxes, f.content);
  }
  return true;
}

void ZemSetBuildReadLimitsPage() {
  // With no engine handle the load reports false and the flag stays set, so a later build tries
  // again. It has to run before ZemReadRules() is read for the rows below.
  Reload(kZemReloadReadRules, [] { return ZemSetEngineHandle() != nullptr && ZemFetchReadRules(); });
  ZemSetAddCard(0, ZemTr(L"设置分类.内容搜索限制"));
  if (ZemSetRow* r = ZemPageRow(0, kZemSetNote, ZemTr(L"设置.内容搜索限制.用途"),
                                ZemTr(L"设置.内容搜索限制.用途.说明") + L"\n" +
                                    ZemTr(L"设置.内容搜索限制.用途.生效说明")))
    r->stacked = true;
  ZemSetAddCard(0, ZemTr(L"设置.内容搜索限制.大小卡"));
  ZemPageDropdown(4102, L"设置.内容搜索限制.读取大小限制", ZemReadLimitText(ZemReadRules().readLimitMb));
  RuleListCard(L"设置.内容搜索限制.白名单", L"设置.内容搜索限制.白名单.标题", L"设置.内容搜索限制.白名单.说明", 0,
               4100);
  RuleListCard(L"设置.内容搜索限制.黑名单", L"设置.内容搜索限制.黑名单.标题", L"设置.内容搜索限制.黑名单.说明", 1,
               4101);
}

void ZemSetBuildTablesPage() {
  // The reload comes first because TableCard receives the count as a plain number, taken from the
  // boxes at the call.
  Reload(kZemReloadCategories, &ZemSetLoadCategories);
  ZemSetAddCard(0, ZemTr(L"设置分类.文件分类"));
  TableCard(L"设置.文件分类", 2001, L"设置.文件分类.分类列表", L"设置.文件分类.计数", L"设置.文件分类.添加分类", 2000,
            L"设置.文件分类.尚未配置", ZemSetCategoryCount(), 2002, 3, 0);
  Reload(kZemReloadAliases, &ZemSetLoadAliases);
  ZemSetAddCard(0, ZemTr(L"设置分类.别名"));
  TableCard(L"设置.别名", 3401, L"设置.别名.别名列表", L"设置.别名.计数", L"设置.别名.添加别名", 3400,
            L"设置.别名.尚未配置", ZemSetAliasCount(), 2302, 2, 0);
}

void ZemSetBuildFavoritesPage() {
  Reload(kZemReloadFavorites, &ZemSetLoadFavorites);
  ZemSetAddCard(0, ZemTr(L"设置分类.一句话收藏"));
  TableCard(L"设置.一句话收藏", 6501, L"设置.一句话收藏.收藏列表", L"设置.一句话收藏.计数",
            L"设置.一句话收藏.添加收藏", 6500, L"设置.一句话收藏.尚未配置", ZemSetFavoriteCount(), 6502, 3, 2);
}

// The dimension registry: the constant table, alias look-up, titles,
// presets and switches, and plug-in dimensions rebuilt from the host.
#include <set>

#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

using Registry = SearchBoxTest;

TEST_F(Registry, TableHasNineteenRowsAndOneHundredSevenAliases) {
  int aliases = 0;
  std::set<int> ids;
  // Counts how often an alias occurs once case is folded, so two spellings that differ just in
  // case would show up as a clash.
  std::map<std::wstring, int> folded;
  for (const ZemDimDef& d : ZEM_DIMS) {
    ids.insert(d.id);
    // An alias list ends at a null pointer, not at a stored count.
    for (const wchar_t* const* a = d.aliases; *a; ++a) {
      ++aliases;
      ++folded[ZemFoldLower(*a)];
    }
  }
  // Nineteen distinct ids with 1 as the lowest and 19 as the highest leave no room for a gap, so
  // ids run from 1 to 19.
  EXPECT_EQ(ids.size(), 19u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 19);
  EXPECT_EQ(aliases, 107);
  for (const auto& [name, n] : folded) {
    // The one alias allowed in two rows. A second shared alias would make its meaning depend on
    // row order, so a new alias has to be unique ignoring case.
    if (name == L"sql") EXPECT_EQ(n, 2);
    else EXPECT_EQ(n, 1) << ZemWideToUtf8(name);
  }
  EXPECT_EQ(ZEM_DIMS[0].id, 13);  // row order decides alias look-up
}

TEST_F(Registry, AliasLookUp) {
  struct Case {
    const wchar_t* name;
    int id;
  } cases[] = {{L"sql", 14}, {L"select", 14}, {L"时间", 4}, {L"按", 10}, {L"name", 1},
               {L"doccount", 19}, {L"人话", 13}, {L"has", 15}};
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_TRUE(ZemDimByAlias(c.name, &id)) << ZemWideToUtf8(c.name);
    EXPECT_EQ(id, c.id) << ZemWideToUtf8(c.name);
  }
  // A value no dimension uses, to show that a failed look-up leaves the output alone.
  int32_t id = -5;
  EXPECT_FALSE(ZemDimByAlias(L"", &id));
  EXPECT_FALSE(ZemDimByAlias(L"nosuch", &id));
  EXPECT_EQ(id, -5);
}

}  // namespace

namespace {

TEST_F(Registry, DescriptionsTitlesAndFieldStates) {
  ZemDimInfo info;
  // The last argument asks for the presets. Dimension 1 has a preset list, yet with false the
  // description comes back without it.
  ASSERT_TRUE(ZemDimInfoGet(1, &info, false));
  EXPECT_EQ(info.title, L"文件名");  // no language file: the first alias
  EXPECT_TRUE(info.presets.empty());
  ASSERT_TRUE(ZemDimInfoGet(3, &info, true));
  EXPECT_EQ(info.field, "创建时间");
  EXPECT_EQ(info.column, "CreateTime");
  // A built-in dimension counts itself among its siblings; plug-in dimensions, tested further
  // down, leave themselves out.
  EXPECT_EQ(info.siblings, (std::vector<int32_t>{3, 4, 5}));
  // Headings count as rows here: 3 headings and 18 values make 21.
  EXPECT_EQ(info.presets.size(), 21u);
  ZemDimInfo untouched;
  // A marker id: an unknown dimension must fail without touching the caller's struct.
  untouched.id = 77;
  EXPECT_FALSE(ZemDimInfoGet(999, &untouched, true));
  EXPECT_EQ(untouched.id, 77);
  EXPECT_EQ(ZemDimTitle(999), L"");
  EXPECT_EQ(ZemDimHistoryKey(14), L"SQL");
  EXPECT_EQ(ZemDimHistoryKey(0), L"");
  // Without an engine every field counts as enabled.
  EXPECT_TRUE(ZemDimFieldEnabled(3));
  EXPECT_FALSE(ZemDimFieldEnabled(999));
  zem_engine* engine = zem_Create();
  ASSERT_NE(engine, nullptr);
  ZemSetEngine(engine);
  EXPECT_TRUE(ZemDimFieldEnabled(1));
  // With an engine set, the answer comes from the fields it holds, so the creation time field is
  // off until it has been added and scanned.
  EXPECT_FALSE(ZemDimFieldEnabled(3));
  // Fields take effect with the next scan (the fixture drive X:).
  zem_db_AddField(engine, "创建时间", nullptr);
  ASSERT_EQ(zem_db_ScanPath(engine, "[\"X:\\\\\"]", 0), 1);
  EXPECT_TRUE(ZemDimFieldEnabled(3));
  // A group value may carry a unit after "=" or further parts after a comma; the fields it names
  // decide. The creation time field was added above, the access date was not.
  EXPECT_TRUE(ZemGroupValueFieldsEnabled(L"创建时间=年"));
  EXPECT_FALSE(ZemGroupValueFieldsEnabled(L"访问日期"));
  EXPECT_FALSE(ZemGroupValueFieldsEnabled(L"别名,前3组"));
  EXPECT_TRUE(ZemGroupValueFieldsEnabled(L"扩展名"));
  // The global engine is cleared before the object is destroyed, so later calls don't reach a dead
  // pointer.
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
}

TEST_F(Registry, PresetsAndSwitches) {
  EXPECT_TRUE(ZemDimHasPresets(12));  // lists that exist but hold no row
  EXPECT_TRUE(ZemDimHasPresets(17));
  EXPECT_TRUE(ZemDimHasPresets(7));   // categories as a value source
  EXPECT_FALSE(ZemDimHasPresets(18));
  EXPECT_FALSE(ZemDimHasPresets(999));
  // Dimension 18 has no preset list, so this one history entry is what flips the answer. Storing 0
  // in its switch 0 then takes the history away as a source, although the entry is still there.
  ZemCapsuleHistoryAdd(18, L"3层", -1);
  EXPECT_TRUE(ZemDimHasPresets(18));  // history on and not empty
  ZemDimSettingStore(ZemDimSettingsRow(18, true), 0, 0);
  EXPECT_FALSE(ZemDimHasPresets(18));
  EXPECT_FALSE(ZemDimSettingGet(18, 2));

  // The word struct is required: a function of the same name hides the type.
  struct ZemDimSettingsRow* row = ZemDimSettingsRow(13, true);
  for (int i = 0; i < 3; ++i) ZemDimSettingStore(row, i, 1);
  EXPECT_FALSE(ZemDimSettingGet(13, 0));  // a stored 1 cannot turn on a default-off switch
  EXPECT_FALSE(ZemDimSettingGet(13, 1));
  EXPECT_FALSE(ZemDimCacheAllowed(13));
  // Dimension 6 has switch 0 on by default, the opposite case to dimension 13. A stored value can
  // therefore turn a switch off but not raise it above its default.
  EXPECT_TRUE(ZemDimSettingGet(6, 0));
  ZemDimSettingStore(ZemDimSettingsRow(6, true), 0, 0);
  EXPECT_FALSE(ZemDimSettingGet(6, 0));  // a stored 0 turns a default-on switch off
  // An unknown dimension gets no row even when creation is asked for. With false, a dimension that
  // has no row yet gives null and none is made.
  EXPECT_EQ(ZemDimSettingsRow(999, true), nullptr);
  EXPECT_EQ(ZemDimSettingsRow(5, false), nullptr);
  EXPECT_FALSE(ZemDimSettingDefault(999, 0));
  EXPECT_TRUE(ZemDimHasMatchModes(2));
  EXPECT_FALSE(ZemDimHasMatchTargets(2));
}

// Each preset list row by row: kind, value, label key, hint key, arg.
std::wstring ListText(int dim) {
  std::wstring s;
  const ZemDimDef* d = ZemDimDefById(dim);
  // The list ends at the first row with neither value nor label key. A null list also gives an
  // empty string, so callers that must tell "no list" from "empty list" check the pointer as well.
  for (const ZemDimPreset* p = d->presets; p && (p->value || p->labelKey); ++p) {
    s += std::to_wstring(p->kind) + L"|" + (p->value ? p->value : L"-") + L"|" + (p->labelKey ? p->labelKey : L"-") +
         L"|" + (p->hintKey ? p->hintKey : L"-") + L"|" + std::to_wstring(p->arg) + L"\n";
  }
  return s;
}

TEST_F(Registry, PresetListsRowByRow) {
  // To read a row: "5|-|搜索框.匹配目标.路径|-|1" is kind 5, no value, a label key, no hint key and arg 1.
  // The dash stands for a null pointer, and headings are the rows of kind 0.
  EXPECT_EQ(ListText(1),
            L"0|-|搜索框.匹配方式|-|-1\n2|-|搜索模式.通配符|-|0\n2|-|搜索模式.正则表达式|-|1\n0|-|搜索框.匹配目标|-|-1\n"
            L"5|-|搜索框.匹配目标.自动|-|0\n5|-|搜索框.匹配目标.路径|-|1\n5|-|搜索框.匹配目标.完整文件名|-|2\n"
            L"5|-|搜索框.匹配目标.主文件名|-|3\n5|-|搜索框.匹配目标.扩展名|-|4\n");
  EXPECT_EQ(ListText(11), ListText(1));
  // The first three rows of dimension 1 without the match target part, in line with
  // ZemDimHasMatchTargets being false for dimension 2.
  EXPECT_EQ(ListText(2), L"0|-|搜索框.匹配方式|-|-1\n2|-|搜索模式.通配符|-|0\n2|-|搜索模式.正则表达式|-|1\n");
  EXPECT_EQ(ListText(3),
            L"0|-|搜索框.时间预设.常用|-|-1\n1|今天|通用词.今天|-|-1\n1|昨天|通用词.昨天|-|-1\n1|前天|通用词.前天|-|-1\n"
            L"1|本周|通用词.本周|-|-1\n1|本月|通用词.本月|-|-1\n1|今年|通用词.今年|-|-1\n"
            L"1|最近7天|搜索框.时间预设.最近7天|搜索框.时间预设.提示最近|-1\n"
            L"1|最近30天|搜索框.时间预设.最近30天|搜索框.时间预设.提示最近|-1\n"
            L"1|最近3个月|搜索框.时间预设.最近3个月|搜索框.时间预设.提示最近|-1\n"
            L"1|最近1年|搜索框.时间预设.最近1年|搜索框.时间预设.提示最近|-1\n0|-|搜索框.时间预设.早于|-|-1\n"
            L"1|<今天|通用词.今天|搜索框.时间预设.提示早于|-1\n1|<本周|通用词.本周|搜索框.时间预设.提示早于|-1\n"
            L"1|<本月|通用词.本月|搜索框.时间预设.提示早于|-1\n1|<今年|通用词.今年|搜索框.时间预设.提示早于|-1\n"
            L"0|-|搜索框.时间预设.晚于|-|-1\n1|>今天|通用词.今天|搜索框.时间预设.提示晚于|-1\n"
            L"1|>本周|通用词.本周|搜索框.时间预设.提示晚于|-1\n1|>本月|通用词.本月|搜索框.时间预设.提示晚于|-1\n"
            L"1|>今年|通用词.今年|搜索框.时间预设.提示晚于|-1\n");
  EXPECT_EQ(ListText(4), ListText(3));
  EXPECT_EQ(ListText(5), ListText(3));
  EXPECT_EQ(ListText(6),
            L"0|-|搜索框.大小预设.大于|-|-1\n1|>1GB|-|-|-1\n1|>500MB|-|-|-1\n1|>100MB|-|-|-1\n1|>10MB|-|-|-1\n"
            L"0|-|搜索框.大小预设.小于|-|-1\n1|<1MB|-|-|-1\n1|<10KB|-|-|-1\n");
  EXPECT_EQ(ListText(8),
            L"0|-|搜索框.属性预设.包含|-|-1\n1|隐藏|搜索框.属性预设.隐藏|-|-1\n1|只读|搜索框.属性预设.只读|-|-1\n"
            L"1|系统|搜索框.属性预设.系统|-|-1\n1|目录|搜索框.属性预设.目录|-|-1\n0|-|搜索框.属性预设.排除|-|-1\n"
            L"1|!隐藏|搜索框.属性预设.非隐藏|-|-1\n1|!系统、!隐藏|搜索框.属性预设.非系统隐藏|-|-1\n");
  EXPECT_EQ(ListText(9),
            L"1|>=1|-|搜索框.评分预设.评过分|-1\n1|>=4|-|-|-1\n1|>=10|-|-|-1\n1|=0|-|搜索框.评分预设.没评分|-1\n");
  EXPECT_EQ(ListText(14),
            L"1|SELECT * FROM alltable ORDER BY Size DESC|搜索框.SQL预设.按大小|-|-1\n"
            L"1|SELECT * FROM alltable WHERE Size > '500M'|搜索框.SQL预设.大于500兆|-|-1\n"
            L"1|SELECT Path, FName, Size FROM alltable WHERE IsDir = 0 ORDER BY ModTime DESC LIMIT 50|"
            L"搜索框.SQL预设.最近50个|-|-1\n");
  EXPECT_EQ(ListText(15),
            L"0|-|搜索框.包含预设.说明|-|-1\n0|-|搜索框.包含预设.格式|-|-1\n1|视频|-|-|-1\n1|图片|-|-|-1\n1|文档|-|-|-1\n"
            L"1|压缩包|-|-|-1\n1|音乐|-|-|-1\n1|程序|-|-|-1\n1|电子书|-|-|-1\n1|字体|-|-|-1\n1|字幕|-|-|-1\n"
            L"1|种子|-|-|-1\n1|临时文件|-|-|-1\n0|-|搜索框.包含预设.条件|-|-1\n1|大文件|-|-|-1\n1|小文件|-|-|-1\n"
            L"1|大于100M|-|-|-1\n1|评分高于3|-|-|-1\n1|隐藏文件|-|-|-1\n1|昨天下载的|-|-|-1\n1|名字含中文|-|-|-1\n"
            L"1|数字开头|-|-|-1\n0|-|搜索框.包含预设.个数|-|-1\n1|3个视频|-|-|-1\n1|5个文件以上|-|-|-1\n"
            L"1|正好1个文件|-|-|-1\n1|2到5个文档|-|-|-1\n1|很多文件|-|-|-1\n0|-|搜索框.包含预设.有无|-|-1\n"
            L"1|没有视频|-|-|-1\n1|没有子文件夹|-|-|-1\n1|没有文件和子文件夹|-|-|-1\n1|有文件和子文件夹|-|-|-1\n"
            L"1|文件夹|-|-|-1\n");
  EXPECT_EQ(ListText(16),
            L"0|-|搜索框.统计预设.说明|-|-1\n0|-|搜索框.统计预设.格式|-|-1\n1|文件|-|-|-1\n1|视频|-|-|-1\n1|图片|-|-|-1\n"
            L"1|文档|-|-|-1\n1|压缩包|-|-|-1\n1|音乐|-|-|-1\n1|程序|-|-|-1\n1|电子书|-|-|-1\n1|字体|-|-|-1\n"
            L"1|字幕|-|-|-1\n1|种子|-|-|-1\n1|临时文件|-|-|-1\n1|文件夹|-|-|-1\n0|-|搜索框.统计预设.条件|-|-1\n"
            L"1|大文件|-|-|-1\n1|小文件|-|-|-1\n1|大于100M|-|-|-1\n1|评分高于3|-|-|-1\n1|隐藏文件|-|-|-1\n"
            L"1|昨天下载的|-|-|-1\n1|名字含中文|-|-|-1\n1|数字开头|-|-|-1\n0|-|搜索框.统计预设.求和|-|-1\n"
            L"1|文件总大小|-|-|-1\n1|视频总大小|-|-|-1\n1|图片总大小|-|-|-1\n1|文档总大小|-|-|-1\n"
            L"0|-|搜索框.统计预设.排序|-|-1\n6|-|搜索框.统计排序.多到少|搜索框.统计排序.提示|0\n"
            L"6|-|搜索框.统计排序.少到多|搜索框.统计排序.提示|1\n6|-|搜索框.统计排序.取消|-|-1\n");
  EXPECT_EQ(ListText(12), L"");
  // The empty text above would also come from a null list. This check pins down that the list
  // exists, which is what makes ZemDimHasPresets true for 12 and 17.
  EXPECT_NE(ZemDimDefById(12)->presets, nullptr);
  EXPECT_EQ(ListText(17), L"");
  EXPECT_NE(ZemDimDefById(17)->presets, nullptr);
  // No list at all. Dimension 7 still reports presets, because its values come from the
  // categories.
  for (int id : {7, 10, 13, 18, 19}) EXPECT_EQ(ZemDimDefById(id)->presets, nullptr) << id;
}

// Builds a capsule that already counts as compiled, with the value as its query, so chains can be
// set up without running the compiler.
ZemCapsule Cap(int dim, const std::wstring& value) {
  ZemCapsule c;
  c.dim = dim;
  c.value = value;
  c.compiled = true;
  c.query = value;
  return c;
}

TEST_F(Registry, PluginDimensionsFromTheHost) {
  // The aliases cover two clashes: "name" belongs to a built-in dimension, and "alpha" and "ALPHA"
  // are the same word once folded.
  ZemHostedTag a = MakeTag(L"tagA", L"标签A", {L"name", L"alpha", L"ALPHA"});
  // One of these four names is usable: "TAGB" matches tagB ignoring case. The tag itself, an
  // unknown name and an empty one must be dropped.
  a.equivalents = {L"TAGB", L"tagA", L"nosuch", L""};
  ZemHostedTag b = MakeTag(L"tagB", L"标签B");
  // A tag without id and title must not become a dimension, hence two dimensions below and not
  // three.
  ZemHostedTag empty = MakeTag(L"", L"");
  Host().plugins = {MakePlugin(L"plug", {a, b, empty})};
  FakePlugin off = MakePlugin(L"off", {MakeTag(L"t", L"关")});
  // An enabled plug-in that doesn't offer hosted search adds no dimension either.
  off.info.hostedSearch = false;
  Host().plugins.push_back(off);
  ZemPluginDimsRebuild();
  ASSERT_EQ(ZemPluginDims().size(), 2u);
  int32_t ida = ZemPluginDims()[0].id, idb = ZemPluginDims()[1].id;
  // Plug-in ids start at 1000, well clear of the built-in 1 to 19.
  EXPECT_EQ(ida, 1000);
  EXPECT_EQ(idb, 1001);
  int32_t id = 0;
  ASSERT_TRUE(ZemDimByAlias(L"name", &id));
  EXPECT_EQ(id, 1);  // a built-in alias always wins
  ASSERT_TRUE(ZemDimByAlias(L"alpha", &id));
  EXPECT_EQ(id, ida);
  EXPECT_EQ(ZemPluginDims()[0].siblings, std::vector<int32_t>{idb});
  // The link works both ways: tagB names no equivalents itself but still gets tagA as a sibling.
  EXPECT_EQ(ZemPluginDims()[1].siblings, std::vector<int32_t>{ida});
  // The key is built from the plug-in and tag ids, not from the number 1000, so stored history
  // doesn't depend on the order in which ids are handed out.
  EXPECT_EQ(ZemDimHistoryKey(ida), L"p:plug:tagA");
  ZemDimInfo info;
  ASSERT_TRUE(ZemDimInfoGet(ida, &info, false));
  EXPECT_EQ(info.title, L"标签A");
  EXPECT_TRUE(info.tagRequest);
  EXPECT_TRUE(ZemDimHasPresets(ida));  // tagRequest
  std::wstring token;
  int32_t dim = 0;
  std::wstring value;
  EXPECT_EQ(ZemCapsuleTokenParse(L"@Alpha:x y", &dim, &value, nullptr, nullptr, nullptr), 0);  // a blank
  EXPECT_EQ(ZemCapsuleTokenParse(L"@Alpha:xy", &dim, &value, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(dim, ida);
  EXPECT_TRUE(ZemDimTakesBlanks(ida));

  // Disable: capsules go from every window; enable again: the same ids.
  ZemSearchWindow* w1 = window_;
  // Capsules 0 and 2 belong to the plug-in and go; the one at 1 stays. The cursor at 3 had two
  // lost capsules before it and must end at 1, and the selection over 0 to 2 must be cleared.
  w1->chain.capsules = {Cap(ida, L"1"), Cap(1, L"报告"), Cap(idb, L"2")};
  w1->chain.cursor = 3;
  w1->chain.selStart = 0;
  w1->chain.selEnd = 2;
  ZemSearchWindow* w2 = ZemSearchWindow::Create(false, 1);
  ASSERT_NE(w2, nullptr);
  w2->chain.capsules = {Cap(idb, L"3")};
  w2->chain.cursor = 1;
  // The search text belongs to the current window, so w2 is made current just for this call. The
  // rebuild has to visit both windows too and must leave w1 current, as checked below.
  ZemSearchWindow::SetCur(w2);
  ZemSetSearchText(L"words");
  ZemSearchWindow::SetCur(window_);
  Host().plugins[0].info.enabled = false;
  FakeReset();
  ZemPluginDimsRebuild();
  EXPECT_TRUE(ZemPluginDims().empty());
  ASSERT_EQ(w1->chain.capsules.size(), 1u);
  EXPECT_EQ(w1->chain.capsules[0].dim, 1);
  EXPECT_EQ(w1->chain.cursor, 1);
  EXPECT_TRUE(w2->chain.capsules.empty());
  EXPECT_EQ(w2->chain.cursor, 0);
  EXPECT_EQ(w1->chain.selStart, -1);
  EXPECT_EQ(ZemSearchWindow::Cur(), w1);
  Host().plugins[0].info.enabled = true;
  ZemPluginDimsRebuild();
  ASSERT_EQ(ZemPluginDims().size(), 2u);
  // The ids must survive the time the plug-in was off; otherwise a number kept elsewhere could
  // come to mean another tag.
  EXPECT_EQ(ZemPluginDims()[0].id, ida);
  EXPECT_EQ(ZemPluginDims()[1].id, idb);
}

TEST_F(Registry, HostileHostedTags) {
  std::vector<ZemHostedTag> tags;
  // Twenty tags plus one repeated id against a limit of sixteen dimensions per plug-in here, with
  // sixteen or more aliases on a tag to press on the alias limit as well.
  for (int i = 0; i < 20; ++i) {
    ZemHostedTag t = MakeTag(L"t" + std::to_wstring(i), L"标" + std::to_wstring(i));
    for (int k = 0; k < 16; ++k) t.aliases.push_back(L"name");
    // The tag's own id, the same id in upper case and an unknown name: none may become a sibling,
    // so the lists stay empty.
    t.equivalents = {t.id, L"T" + std::to_wstring(i), L"unknown"};
    tags.push_back(t);
  }
  tags.push_back(MakeTag(L"T3", L"again"));  // same id ignoring case
  Host().plugins = {MakePlugin(L"p", tags)};
  ZemPluginDimsRebuild();
  EXPECT_EQ(ZemPluginDims().size(), 16u);
  for (const ZemPluginDim& d : ZemPluginDims()) {
    EXPECT_LE(d.tag.aliases.size(), 16u);
    EXPECT_TRUE(d.siblings.empty());
  }
  int32_t id = 0;
  // Even with the alias claimed by twenty tags, the built-in dimension keeps it.
  ASSERT_TRUE(ZemDimByAlias(L"name", &id));
  EXPECT_EQ(id, 1);
}

}  // namespace

namespace {

int g_revalidationSearches = 0;
// Stands in for the submit and returns the running count, so successive calls give different
// positive numbers.
int CountSearch(const std::string&, int32_t) { return ++g_revalidationSearches; }

// A rebuild that loses a dimension searches each window that lost a capsule
// once: with its capsules left, or plainly when words stay in the box.
TEST_F(Registry, ARebuildThatLosesADimensionSearchesEachWindowOnce) {
  zem_engine* engine = zem_Create();
  ZemSetEngine(engine);
  ZemIndexReady().store(true);
  ZemSetSubmitHookForTests(CountSearch);
  Host().plugins = {MakePlugin(L"plug", {MakeTag(L"t", L"标签")})};
  ZemPluginDimsRebuild();
  int32_t id = ZemPluginDims()[0].id;
  ZemCapsule plugin = Cap(id, L"v");
  ZemCapsule name = Cap(1, L"报告");
  // Two capsules of the lost dimension in one window: the expected single search shows that
  // searches are counted by window, not by capsule.
  window_->chain.capsules = {plugin, name, plugin};
  ZemSearchWindow* w2 = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow* w3 = ZemSearchWindow::Create(false, 2);
  ASSERT_TRUE(w2 && w3);
  w2->chain.capsules = {plugin};
  ZemSearchWindow::SetCur(w2);
  ZemSetSearchText(L"words");
  ZemSearchWindow::SetCur(window_);
  w3->chain.capsules = {name};  // loses nothing
  // Zeroed after the setup, so that the count covers the rebuild alone.
  g_revalidationSearches = 0;
  // Window 2 has no capsules left afterwards, so its search bypasses the hook and shows up just as
  // a new search id. Window 3 must keep its old id.
  int32_t w2Search = w2->shared->searchId.load(), w3Search = w3->shared->searchId.load();
  Host().plugins[0].info.enabled = false;
  ZemPluginDimsRebuild();
  EXPECT_EQ(g_revalidationSearches, 1);  // window 1 through the chain
  EXPECT_NE(w2->shared->searchId.load(), w2Search);  // window 2's words the plain way
  EXPECT_EQ(w3->shared->searchId.load(), w3Search);
  EXPECT_EQ(window_->chain.capsules.size(), 1u);
  EXPECT_EQ(w3->chain.capsules.size(), 1u);
  ZemSetSubmitHookForTests(nullptr);
  // The results are released while the engine still exists; it is detached and destroyed last.
  ZemReleaseResult(window_);
  ZemReleaseResult(w2);
  ZemReleaseResult(w3);
  ZemIndexReady().store(false);
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
}

}  // namespace

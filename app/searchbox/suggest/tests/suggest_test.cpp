// Suggestions: value lists, plug-in value rows, the scored lists and the
// dropdown's keys, mouse, thumb and accepting, on the recording back end.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/searchbox/tests/box_fixture.h"
#include "app/searchbox/tests/fake_host.h"
#include "app/base/localisation.h"

// The bridge's engine (app/core/bridge/bridge.h, which clashes with the controls' header).
void ZemSetEngine(zem_engine* engine);

namespace {

// The fake clock in ms. It stands at namespace level because the ticks hook is a plain function
// pointer, which a capturing lambda can't become.
uint32_t g_ticks = 1000;

// The tests change shared lists (modes, history, dimension settings, plug-in dimensions), so the
// fixture empties them before and after a test. It also swaps in its own clock and double-click
// values.
class Suggest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    FakeHostReset();
    ZemPluginDimsResetForTests();
    // The plug-in answer slot outlives a test, and the clock is set back to 1000 below, so an
    // answer left by an earlier test could still count as fresh.
    ZemPluginCandidatesForgetForTests();
    ZemCapsuleHistory().clear();
    ZemDimSettings().clear();
    ZemSearchModes().clear();
    g_ticks = 1000;
    ZemSuggestSystem sys;
    sys.ticks = [] { return g_ticks; };
    sys.doubleClickTime = [] { return 500u; };
    sys.doubleClickSize = [](int* cx, int* cy) { *cx = *cy = 4; };
    ZemSetSuggestSystemForTests(sys);
  }
  void TearDown() override {
    ZemSetSuggestSystemForTests(ZemSuggestSystem());
    ZemSearchModes().clear();
    ZemCapsuleHistory().clear();
    ZemDimSettings().clear();
    ZemPluginDimsResetForTests();
    if (fielded_) {
      // The bridge gets engine_ back before fielded_ is destroyed, so it isn't left with a pointer
      // to a dead engine.
      ZemSetEngine(engine_);
      zem_Destroy(fielded_);
      fielded_ = nullptr;
    }
    BoxTest::TearDown();
  }
  // An engine that indexes the given optional fields (they take effect with
  // a scan of the fixture drive X:), made current.
  void Fields(std::initializer_list<const char*> fields) {
    if (fielded_) {
      ZemSetEngine(engine_);
      zem_Destroy(fielded_);
    }
    fielded_ = zem_Create();
    for (const char* f : fields) zem_db_AddField(fielded_, f, nullptr);
    // The fields must be added before this scan. A failed ASSERT leaves Fields but not the calling
    // test, and the new engine is then not made current; TearDown still destroys it.
    ASSERT_EQ(zem_db_ScanPath(fielded_, "[\"X:\\\\\"]", 0), 1);
    ZemSetEngine(fielded_);
  }
  ZemSuggestState& S() { return Box().suggest; }
  static std::vector<std::wstring> Labels(const std::vector<ZemCandidate>& rows) {
    std::vector<std::wstring> out;
    for (const ZemCandidate& c : rows) out.push_back(c.label);
    return out;
  }
  static std::vector<int32_t> Kinds(const std::vector<ZemCandidate>& rows) {
    std::vector<int32_t> out;
    for (const ZemCandidate& c : rows) out.push_back(c.kind);
    return out;
  }
  static ZemSearchMode Mode(const std::wstring& name, int32_t privateFlag = 0, const std::wstring& owner = L"") {
    ZemSearchMode m;
    // The id and description derive from the name, so a test can predict them: 我的模式 gets the id
    // m我的模式.
    m.id = L"m" + name;
    m.name = name;
    m.description = L"d " + name;
    m.kind = L"wildcard";
    m.templ = L"x";
    m.privateFlag = privateFlag;
    m.owner = owner;
    return m;
  }
  // A plug-in dimension scripted in the fake host; its id.
  int32_t PluginDim(ZemHostedTag tag, bool answersRequests = true) {
    FakePlugin p = MakePlugin(L"plug", {});
    p.tags.push_back(std::move(tag));
    p.exportsTagRequest = answersRequests;
    Host().plugins.push_back(p);
    // The plug-in is pushed before the rebuild so that its tag gets registered. The result is the
    // id of the last registered dimension, or 0 if there is none, which callers assert against.
    ZemPluginDimsRebuild();
    return ZemPluginDims().empty() ? 0 : ZemPluginDims().back().id;
  }
  zem_engine* fielded_ = nullptr;
};

TEST_F(Suggest, AnEmptyAtWordOffersEveryIndexedDimensionThenTheModes) {
  // Twelve of these fifteen shared modes are listed and the closing title counts the other 3. The
  // private mode added next belongs to another window and is neither listed nor counted.
  for (int i = 0; i < 15; ++i) ZemSearchModes().push_back(Mode(L"模式" + std::to_wstring(i)));
  ZemSearchModes().push_back(Mode(L"私有", 1, L"另一个窗口"));
  w_->searchMode = 2;
  const std::vector<ZemCandidate> rows = ZemSuggestBuild(L"", 0, -1, true);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].kind, kZemCandTitle);
  EXPECT_EQ(rows[0].label, ZemTr(L"搜索框.候选分组标签"));
  // Dimensions in registry order, only those without a field or with it indexed.
  std::vector<int32_t> dims;
  size_t i = 1;
  // Leaves i on the title of the modes. Window modes then lie at i + 1 to i + 5, named modes at i
  // + 6 to i + 17 and the closing title at i + 18, hence the size of i + 19 below.
  for (; i < rows.size() && rows[i].kind == kZemCandDim; ++i) dims.push_back(rows[i].id);
  std::vector<int32_t> expected;
  for (const ZemDimDef& d : ZEM_DIMS)
    if (ZemDimFieldEnabled(d.id)) expected.push_back(d.id);
  EXPECT_EQ(dims, expected);
  EXPECT_EQ(dims.front(), kZemDimSentence);
  EXPECT_EQ(std::count(dims.begin(), dims.end(), kZemDimCreateTime), 0);
  // Then the window modes in index order, the window's own checked, and 12 named modes.
  ASSERT_LT(i + 1 + 5 + 12 + 1, rows.size() + 1);
  EXPECT_EQ(rows[i].label, ZemTr(L"菜单.搜索模式"));
  for (int32_t m = 0; m < 5; ++m) {
    EXPECT_EQ(rows[i + 1 + m].kind, kZemCandWindowMode);
    EXPECT_EQ(rows[i + 1 + m].id, m);
    EXPECT_EQ(rows[i + 1 + m].checked, m == 2);
  }
  for (int m = 0; m < 12; ++m) EXPECT_EQ(rows[i + 6 + m].label, L"模式" + std::to_wstring(m));
  ASSERT_EQ(rows.size(), i + 6 + 12 + 1);
  EXPECT_EQ(rows.back().kind, kZemCandTitle);
  EXPECT_EQ(rows.back().label, ZemFormat(ZemTr(L"搜索框.候选还有模式"), L"3"));
  const std::vector<std::wstring> labels = Labels(rows);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), L"私有"), 0);
}

TEST_F(Suggest, NamedModesByWindowScopeTagsAndPlugIns) {
  // Three of the test's four modes are offered: the plug-in mode with the empty template is left
  // out. The private one is included because its owner equals the window name set next.
  ZemSearchModes() = {Mode(L"私有", 1, L"主窗口"), Mode(L"共享")};
  w_->name = L"主窗口";
  ZemCapsule tag;
  // A capsule with a mode's name as its key makes that mode's row checked.
  tag.key = L"共享";
  Chain().push_back(tag);
  ZemSearchMode empty = Mode(L"插件空");
  empty.templ.clear();
  ZemSearchMode plain = Mode(L"插件模式");
  // Without a description, the hint falls back to the plug-in's name, 插件名.
  plain.description.clear();
  ::Box().pluginModes = {empty, plain};
  Host().plugins.push_back(MakePlugin(L"plug", {}));
  Host().plugins[0].info.name = L"插件名";
  std::vector<ZemCandidate> rows = ZemSuggestBuild(L"", 0, -1, true);
  std::map<std::wstring, ZemCandidate> named;
  for (const ZemCandidate& c : rows)
    if (c.kind == kZemCandNamedMode) named[c.label] = c;
  // Asserted before the lookups, since operator[] would add an empty row for a missing label and
  // change the count.
  ASSERT_EQ(named.size(), 3u);
  EXPECT_EQ(named[L"私有"].hint, ZemTr(L"菜单.仅本窗口"));
  EXPECT_TRUE(named[L"共享"].checked);
  EXPECT_FALSE(named[L"私有"].checked);
  EXPECT_EQ(named[L"插件模式"].hint, L"插件名");
  EXPECT_EQ(named[L"插件模式"].insertion, L"插件模式");
}

TEST_F(Suggest, PinyinInitialsFindATimeDimensionWithItsMatchedCharacters) {
  Fields({"修改时间"});
  // xgsj are the pinyin initials of 修改时间 (xiu gai shi jian).
  const std::vector<ZemCandidate> rows = ZemSuggestBuild(L"xgsj", 0, -1, true);
  auto it = std::find_if(rows.begin(), rows.end(), [](const ZemCandidate& c) { return c.kind == kZemCandDim; });
  ASSERT_NE(it, rows.end());
  EXPECT_EQ(it->id, kZemDimModTime);
  EXPECT_EQ(it->label, ZemDimTitle(kZemDimModTime) + L"\uFF1A");
  EXPECT_EQ(it->insertion, L"@" + ZemDimName(kZemDimModTime) + L":");
  ASSERT_FALSE(it->terms.empty());
  // ZemDrawMatchedText searches the label for the terms again, so a term that isn't part of it
  // would get no highlight.
  for (const std::wstring& t : it->terms) EXPECT_NE(it->label.find(t), std::wstring::npos) << ZemWideToUtf8(t);
  // Creation time isn't among this engine's fields, so no dimension row may offer it. The same id
  // in a row of another kind is no failure, as ids are compared together with the kind.
  for (const ZemCandidate& c : rows) EXPECT_NE(c.id == kZemDimCreateTime && c.kind == kZemCandDim, true);
  EXPECT_GT(ZemSuggestMatcherCalls(), 0u);
}

TEST_F(Suggest, TitleColonFollowsTheLastCharacter) {
  ZemHostedTag latin = MakeTag(L"t", L"Tag");
  const int32_t id = PluginDim(latin);
  ASSERT_NE(id, 0);
  // A Latin last character takes the ASCII colon, a Chinese one the full-width U+FF1A, and an
  // unknown id gives an empty string.
  EXPECT_EQ(ZemDimTitleColon(id), L"Tag:");
  EXPECT_EQ(ZemDimTitleColon(kZemDimName), ZemDimTitle(kZemDimName) + L"\uFF1A");
  EXPECT_EQ(ZemDimTitleColon(999), L"");
}

TEST_F(Suggest, TimeValueListGroupsSwitchFieldsHistoryAndExamples) {
  // One usable sibling besides itself is needed: with only 修改时间 indexed, no switch group.
  Fields({"修改时间"});
  std::vector<ZemValueRow> rows = ZemCandidatesBuild(kZemDimModTime);
  ASSERT_FALSE(rows.empty());
  EXPECT_NE(rows[0].label, ZemTr(L"搜索框.候选分组字段"));
  Fields({"创建时间", "修改时间", "访问时间"});
  // History: a preset value again (other case), a regex entry, a cached query.
  ZemHistoryList* h = ZemDimHistory(kZemDimModTime);
  ASSERT_NE(h, nullptr);
  // Three entries for three outcomes: a repeats a preset and is dropped, b is listed with the
  // regex hint, and c shows its Q as the hint.
  ZemHistoryEntry a{L"今天", L"", L"", -1}, b{L"^re", L"", L"", 1}, c{L"上周三", L"sql", L"Q", -1};
  *h = {a, b, c};
  rows = ZemCandidatesBuild(kZemDimModTime);
  ASSERT_GE(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, ZemTr(L"搜索框.候选分组字段"));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rows[1 + k].kind, 3);
    EXPECT_EQ(rows[1 + k].dim, kZemDimCreateTime + k);
    EXPECT_EQ(rows[1 + k].label, ZemDimTitle(kZemDimCreateTime + k));
  }
  auto find = [&](const std::wstring& label) {
    // Captures rows by reference, so it searches the current list after a rebuild. Iterators it
    // returned before the rebuild are no longer valid.
    return std::find_if(rows.begin(), rows.end(), [&](const ZemValueRow& r) { return r.label == label; });
  };
  auto header = find(ZemTr(L"搜索框.候选分组历史"));
  ASSERT_NE(header, rows.end());
  ASSERT_GE(rows.end() - header, 3);
  EXPECT_EQ(header[1].value, L"^re");
  EXPECT_TRUE(header[1].fromHistory);
  EXPECT_EQ(header[1].hint, ZemTr(L"搜索模式.正则表达式"));
  EXPECT_EQ(header[2].value, L"上周三");
  EXPECT_EQ(header[2].hint, L"Q");
  int todays = 0;
  for (const ZemValueRow& r : rows) todays += r.kind == 1 && r.value == L"今天";
  EXPECT_EQ(todays, 1);
  // The example group closes the list when the dimension has examples with a blank.
  if (!ZemDimPlainExampleKey(kZemDimModTime).empty()) {
    EXPECT_EQ(rows.back().kind, 4);
    EXPECT_EQ(rows[rows.size() - 2].label, ZemTr(L"搜索框.候选分组人话"));
  }
  // Every entry a preset: no history header. History off: no history rows.
  *h = {a};
  rows = ZemCandidatesBuild(kZemDimModTime);
  EXPECT_EQ(find(ZemTr(L"搜索框.候选分组历史")), rows.end());
  *h = {b};
  ZemDimSettingStore(ZemDimSettingsRow(kZemDimModTime, true), 0, 0);
  rows = ZemCandidatesBuild(kZemDimModTime);
  EXPECT_EQ(find(L"^re"), rows.end());
  EXPECT_TRUE(ZemCandidatesBuild(999).empty());
}

TEST_F(Suggest, PlugInRowsComeFromTheTagOrFromOneRequestPerHalfSecond) {
  // Declared rows: no request, even when the plug-in answers requests.
  ZemHostedTag declared = MakeTag(L"d", L"声明");
  ZemHostedTagRow r1;
  r1.value = L"v1";
  declared.rows = {r1};
  const int32_t d = PluginDim(declared);
  ASSERT_NE(d, 0);
  std::vector<ZemValueRow> rows = ZemCandidatesBuild(d);
  EXPECT_TRUE(Host().requests.empty());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].value, L"v1");

  FakeHostReset();
  ZemPluginDimsResetForTests();
  const int32_t a = PluginDim(MakeTag(L"ta", L"甲"));
  Host().plugins[0].tags.push_back(MakeTag(L"tb", L"乙"));
  ZemPluginDimsRebuild();
  ASSERT_EQ(ZemPluginDims().size(), 2u);
  const int32_t b = ZemPluginDims()[1].id;
  ASSERT_TRUE(ZemPluginDims()[0].tagRequest);
  std::string many = "{\"可选输入\":[";
  // Items v0 to v99, more than one answer may bring: 64 rows are expected from it below.
  for (int i = 0; i < 100; ++i) many += (i ? "," : "") + std::string("{\"值\":\"v") + std::to_string(i) + "\"}";
  many += "]}";
  Host().replies = {
      {true, "{\"可选输入\":[{\"类型\":\"分割线\",\"显示\":\"组\"},{\"值\":\"x\",\"提示\":\"h\"},{\"值\":\"\"},"
             "{\"显示\":\"only\"},5]}"},
      {true, many},
      {true, "[1]"},
  };
  // Two of the five items become rows: the divider, as a title of kind 0, and x with its hint. The
  // empty value, the item with a display text but no value, and the bare number 5 are dropped.
  rows = ZemPluginCandidatesParse(ZemPluginDims()[0]);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, 0);
  EXPECT_EQ(rows[0].label, L"组");
  EXPECT_EQ(rows[1].value, L"x");
  EXPECT_EQ(rows[1].hint, L"h");
  ASSERT_EQ(Host().requests.size(), 1u);
  EXPECT_EQ(Host().requests[0], "{\"标识\":\"ta\",\"请求\":\"候选\"}");
  // Within 500 ms: reused. Another dimension in between: asked again.
  g_ticks += 499;
  // 499 ms after the request is still inside the slot's 500, so the request count stays at 1.
  EXPECT_EQ(ZemPluginCandidatesParse(ZemPluginDims()[0]).size(), 2u);
  EXPECT_EQ(Host().requests.size(), 1u);
  // Both dimensions share the one slot. Asking for the second overwrites it, so the next call for
  // the first sends a third request although the clock hasn't moved.
  EXPECT_EQ(ZemPluginCandidatesParse(ZemPluginDims()[1]).size(), 64u);
  EXPECT_EQ(ZemPluginCandidatesParse(ZemPluginDims()[0]).size(), 0u);  // a JSON array: no rows
  EXPECT_EQ(Host().requests.size(), 3u);
  // The empty answer is reused too, across the tick counter's wrap.
  g_ticks = 0xFFFFFFF0u;
  ZemPluginCandidatesForgetForTests();
  Host().replies = {{true, "no json"}};
  Host().nextReply = 0;
  EXPECT_TRUE(ZemPluginCandidatesParse(ZemPluginDims()[0]).empty());
  // In unsigned 32-bit arithmetic 100 - 0xFFFFFFF0 is 116, so the answer is 116 ms old and still
  // valid. The second call therefore sends nothing: 3 earlier requests and 1 new one make 4.
  g_ticks = 100;
  EXPECT_TRUE(ZemPluginCandidatesParse(ZemPluginDims()[0]).empty());
  EXPECT_EQ(Host().requests.size(), 4u);
  (void)a;
  (void)b;
}

TEST_F(Suggest, ValueListsFilterGroupsAndMarkTheCapsulesState) {
  std::wstring preset;
  for (const ZemValueRow& r : ZemCandidatesBuild(kZemDimSize))
    if (r.kind == 1 && preset.empty()) preset = r.value;
  ASSERT_FALSE(preset.empty());
  AddCapsule(kZemDimSize, preset);
  // Typed without an edited capsule: nothing checked, and no option rows without wide.
  std::vector<ZemCandidate> rows = ZemSuggestBuild(L"", kZemDimSize, -1, false);
  ASSERT_FALSE(rows.empty());
  for (const ZemCandidate& c : rows) {
    EXPECT_FALSE(c.checked);
    EXPECT_TRUE(c.kind == kZemCandTitle || c.kind == kZemCandValue || c.kind == kZemCandNote) << c.kind;
  }
  // With capsule 0 named, the one value row equal to its value is checked. The call with -1 above
  // checks none, although the same capsule is in the chain.
  rows = ZemSuggestBuild(L"", kZemDimSize, 0, true);
  int checked = 0;
  for (const ZemCandidate& c : rows) checked += c.checked && c.kind == kZemCandValue && c.insertion == preset;
  EXPECT_EQ(checked, 1);
  // A query that matches nothing in a group drops its title; no title without rows.
  rows = ZemSuggestBuild(L"zzzzqqq", kZemDimSize, 0, true);
  EXPECT_TRUE(rows.empty());
}

TEST_F(Suggest, AtTokensAtTheEndOfTheText) {
  // The @ must start the text or follow a blank, and a name closed by a colon is no longer a
  // token. The full-width space and @ (U+3000, U+FF20) count like the ASCII ones. The two long
  // cases lie on either side of the length limit.
  struct Case {
    const wchar_t* text;
    int32_t at;
  } cases[] = {{L"a @x", 2},          {L"a@x", -1},         {L"@文件名:", -1},
               {L"@", 0},             {L"\u3000\uFF20x", 1}, {L"a @xxxxxxxxxxxxxxxxxxxxxxxx", 2},
               {L"a @xxxxxxxxxxxxxxxxxxxxxxxxx", -1}, {L"no token", -1}};
  for (const Case& c : cases) EXPECT_EQ(ZemFindAtToken(c.text), c.at) << ZemWideToUtf8(c.text);
}

TEST_F(Suggest, KeysWalkTheSelectableRowsAndWrap) {
  ZemSuggestRefresh(L"a @");
  ASSERT_TRUE(S().open);
  const int32_t n = static_cast<int32_t>(S().rows.size());
  // Titles and notes can't be selected, so the ends of the walk are searched for from both sides
  // instead of being taken as 0 and n - 1.
  const int32_t first = ZemSuggestFindSelectable(0, 1, n), last = ZemSuggestFindSelectable(n - 1, -1, n);
  EXPECT_EQ(S().selected, first);
  EXPECT_EQ(S().query, L"");
  EXPECT_EQ(S().replaceStart, 2);
  EXPECT_EQ(S().replaceLength, 1);
  S().selected = -1;
  EXPECT_FALSE(ZemSuggestKey(VK_RETURN));  // Enter with nothing selected: the box's
  EXPECT_TRUE(ZemSuggestKey(VK_DOWN));
  EXPECT_EQ(S().selected, first);
  S().selected = last;
  EXPECT_TRUE(ZemSuggestKey(VK_DOWN));
  EXPECT_EQ(S().selected, first);
  EXPECT_TRUE(ZemSuggestKey(VK_UP));
  EXPECT_EQ(S().selected, last);
  for (int32_t i = 0; i < 3 * n; ++i) {
    ZemSuggestKey(VK_DOWN);
    EXPECT_TRUE(ZemSuggestRowSelectable(S().selected));
  }
  // Retyping the same query keeps the highlighted row; another query starts over.
  const int32_t kept = S().selected;
  ZemSuggestRefresh(L"a @");
  EXPECT_EQ(S().selected, kept);
  // Left closes the dropdown but isn't consumed, so the box can still act on it. Escape below
  // closes the dropdown and is consumed.
  EXPECT_FALSE(ZemSuggestKey(VK_LEFT));
  EXPECT_FALSE(S().open);
  ZemSuggestRefresh(L"a @");
  EXPECT_TRUE(ZemSuggestKey(VK_ESCAPE));
  EXPECT_FALSE(S().open);
  EXPECT_FALSE(ZemSuggestKey(VK_DOWN));  // closed: nothing consumed
}

TEST_F(Suggest, AcceptingADimensionRowStartsItsCapsuleForTheValue) {
  Fields({"文件大小"});
  Type(L"报告 @da");
  ASSERT_TRUE(S().open);
  int32_t row = -1;
  for (size_t i = 0; i < S().rows.size(); ++i)
    if (S().rows[i].kind == kZemCandDim && S().rows[i].id == kZemDimSize) row = static_cast<int32_t>(i);
  ASSERT_GE(row, 0);
  // Cleared first, so that the check after ZemSuggestAccept tells whether accepting set it.
  ZemBoxPasteMarker() = false;
  ZemSuggestAccept(row);
  EXPECT_FALSE(ZemBoxPasteMarker());
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].dim, kZemDimSize);
  EXPECT_EQ(Chain()[0].value, L"");
  EXPECT_EQ(w_->chain.editIndex, 0);
  // The words before the token are kept aside, without the blank, while the new capsule's value is
  // edited.
  EXPECT_EQ(w_->chain.savedWords, L"报告");
}

TEST_F(Suggest, AcceptingModesAndCapsuleRows) {
  ZemSearchModes() = {Mode(L"我的模式")};
  ZemSetSearchText(L"a @我的");
  ZemSuggestRefresh(Text());
  auto rowOf = [&](int32_t kind) {
    for (size_t i = 0; i < S().rows.size(); ++i)
      if (S().rows[i].kind == kind) return static_cast<int32_t>(i);
    return -1;
  };
  const int32_t named = rowOf(kZemCandNamedMode);
  ASSERT_GE(named, 0);
  ZemSuggestAccept(named);
  // The token @我的 is cut from the text and the blank before it stays. The mode becomes a capsule
  // with dim 0 and the mode's name as key, tied to the mode by its id.
  EXPECT_EQ(Text(), L"a ");
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].dim, 0);
  EXPECT_EQ(Chain()[0].key, L"我的模式");
  EXPECT_EQ(Chain()[0].modeIds, std::vector<std::wstring>{L"m我的模式"});
  EXPECT_FALSE(S().open);
  Chain().clear();
  w_->chain.cursor = 0;
  // A value row of an edited capsule sets its value.
  AddCapsule(kZemDimSize, L"1M");
  ZemCapsuleBeginEdit(0);
  ZemSuggestOpenValueList(0);
  ASSERT_TRUE(S().open);
  const int32_t value = rowOf(kZemCandValue);
  ASSERT_GE(value, 0);
  const std::wstring v = S().rows[static_cast<size_t>(value)].insertion;
  ZemSuggestAccept(value);
  EXPECT_EQ(Text(), ZemCapsuleValueQuoted(kZemDimSize, v));  // the edited value
  EXPECT_EQ(w_->chain.editIndex, 0);
}

TEST_F(Suggest, TheArrowShowsTheWholeListEvenWhenTheValueMatchesNothing) {
  AddCapsule(kZemDimSize, L"nothing-like-it");
  ZemSuggestOpenValueList(0);
  ASSERT_TRUE(S().open);
  EXPECT_TRUE(S().valueListRequest);
  EXPECT_EQ(ZemSuggestCapsuleIndex(), 0);
  EXPECT_GT(S().rows.size(), 3u);
  // A row equal to the typed value is not offered while editing.
  ZemSuggestClose();
  EXPECT_EQ(ZemSuggestCapsuleIndex(), -1);
  std::vector<ZemCandidate> all = ZemSuggestBuild(L"", kZemDimSize, 0, true);
  std::wstring some;
  // Ends with the label of the last value row, which then serves as both query and typed text. It
  // would match itself, yet the filtered list must leave it out, whatever its case.
  for (const ZemCandidate& c : all)
    if (c.kind == kZemCandValue) some = c.label;
  ASSERT_FALSE(some.empty());
  for (const ZemCandidate& c : ZemSuggestBuildFiltered(some, kZemDimSize, 0, some, true))
    EXPECT_FALSE(ZemEqualsIgnoreCase(c.label, some));
}

// ---- Painting and the mouse ----

class SuggestPaint : public Suggest {
 protected:
  void SetUp() override {
    Suggest::SetUp();
    // PaintList returns early without a drawing surface, so a target is needed. With the layout
    // below, the list's top is 42, the title bar's bottom plus 2, and its left edge is 100.
    MakeTarget();
    w_->layout.titleBarRect = ZemRectF{0, 0, 1000, 40};
    w_->layout.boxTextRect = ZemRectF{100, 7, 600, 33};
    w_->layout.statusBarRect = ZemRectF{0, 570, 1000, 600};
  }
  // n value rows served for a capsule of a plug-in dimension.
  void Rows(int n, bool removable = false) {
    // Fills the state directly, without a refresh, so the number of rows is exact. This resets the
    // whole state, so a test has to set replaceStart and replaceLength after calling Rows.
    S() = ZemSuggestState();
    S().open = true;
    for (int i = 0; i < n; ++i) {
      ZemCandidate c;
      c.kind = kZemCandDim;
      c.id = kZemDimName;
      c.label = L"row" + std::to_wstring(i);
      c.insertion = L"@row" + std::to_wstring(i) + L":";
      c.removable = removable;
      S().rows.push_back(c);
    }
  }
  int Mid(int row) {
    // rowRects holds just the painted rows, so the list must have been painted and row must be
    // visible.
    const ZemRect& r = S().rowRects[static_cast<size_t>(row - S().firstVisible)];
    return static_cast<int>((r.top + r.bottom) / 2);
  }
};

TEST_F(SuggestPaint, ThirtyRowsInRoomForTenScrollByWheelAndThumb) {
  // The status bar's top is 313, and (313 - 42 - 6) / 26 leaves room for 10 whole rows.
  w_->layout.statusBarRect = ZemRectF{0, 40 + 2 + 6 + 10 * 26 + 5, 1000, 600};
  Rows(30);
  ZemSuggestPaint();
  ASSERT_EQ(S().rowRects.size(), 10u);
  EXPECT_FLOAT_EQ(S().listRect.top, 42);
  EXPECT_FLOAT_EQ(S().listRect.bottom - S().listRect.top, 2 * 5 + 10 * 26);
  EXPECT_FLOAT_EQ(S().listRect.left, 100);
  float top = 0, height = 0;
  int32_t max = 0;
  ASSERT_TRUE(ZemSuggestScrollbar(&top, &height, &max));
  EXPECT_EQ(max, 20);
  EXPECT_GE(height, 24);
  const int x = static_cast<int>(S().listRect.left + 20), y = static_cast<int>(S().listRect.top + 30);
  EXPECT_TRUE(ZemSuggestWheel(x, y, -120));
  EXPECT_EQ(S().firstVisible, 3);
  EXPECT_TRUE(ZemSuggestWheel(x, y, 120));
  EXPECT_EQ(S().firstVisible, 0);
  EXPECT_FALSE(ZemSuggestWheel(x, 590, -120));  // outside the list
  // The thumb dragged to the bottom shows rows 21 to 30.
  const int tx = static_cast<int>(S().listRect.right - 5);
  ASSERT_TRUE(ZemSuggestMouseDown(tx, static_cast<int>(top + height / 2)));
  EXPECT_TRUE(S().thumbDrag);
  Keys().held.insert(VK_LBUTTON);
  // 2000 is far below the list, so the scroll position stops at its maximum of 20, which is 30
  // rows less the 10 visible.
  EXPECT_TRUE(ZemSuggestMouseMove(tx, 2000));
  EXPECT_EQ(S().firstVisible, 20);
  Keys().held.erase(VK_LBUTTON);
  EXPECT_TRUE(ZemSuggestMouseUp(tx, 2000));
  EXPECT_FALSE(S().thumbDrag);
  ZemSuggestPaint();
  EXPECT_EQ(S().firstVisible, 20);
  EXPECT_EQ(S().rowRects.size(), 10u);
}

TEST_F(SuggestPaint, AWindowTooShortPaintsNothingAndPressesPassThrough) {
  // (60 - 42 - 6) / 26 is less than one row, so PaintList returns before it sets listRect.
  w_->layout.statusBarRect = ZemRectF{0, 60, 1000, 80};
  Rows(5);
  ZemSuggestPaint();
  EXPECT_TRUE(S().rowRects.empty());
  EXPECT_FLOAT_EQ(S().listRect.right - S().listRect.left, 0);
  EXPECT_FALSE(ZemSuggestMouseDown(150, 50));
  EXPECT_FALSE(S().open);  // a press outside closes
}

TEST_F(SuggestPaint, APressAndAReleaseMustMeetOnOneRow) {
  ZemSetSearchText(L"x @ro");
  Rows(5, true);
  S().replaceStart = 2;
  S().replaceLength = 3;
  ZemSuggestPaint();
  ASSERT_EQ(S().rowRects.size(), 5u);
  const int x = static_cast<int>(S().listRect.left + 30);
  // Press on row 1, release on row 3: nothing accepted.
  EXPECT_TRUE(ZemSuggestMouseDown(x, Mid(1)));
  EXPECT_EQ(S().selected, 1);
  EXPECT_TRUE(ZemSuggestMouseUp(x, Mid(3)));
  EXPECT_TRUE(S().open);
  EXPECT_EQ(Text(), L"x @ro");
  // Press on a cross, release elsewhere: nothing deleted.
  ZemHistoryList* h = ZemDimHistory(kZemDimName);
  ASSERT_NE(h, nullptr);
  ZemHistoryEntry e{L"row2", L"", L"", -1};
  h->push_back(e);
  // Ties row 2 to the history entry pushed above, so a delete would have something to remove and
  // an unchanged size means that none took place.
  S().rows[2].insertion = L"row2";
  const ZemRect cross = ZemSuggestDeleteRect(S().rowRects[2]);
  const int cx = static_cast<int>((cross.left + cross.right) / 2);
  EXPECT_TRUE(ZemSuggestMouseDown(cx, Mid(2)));
  EXPECT_TRUE(S().pressedDelete);
  EXPECT_TRUE(ZemSuggestMouseUp(x, Mid(2)));
  EXPECT_EQ(h->size(), 1u);
  // A double click on a row accepts it once; the second click stops at the dropdown.
  g_ticks = 5000;
  EXPECT_TRUE(ZemSuggestMouseDown(x, Mid(4)));
  EXPECT_TRUE(ZemSuggestMouseUp(x, Mid(4)));
  EXPECT_FALSE(S().open);
  EXPECT_EQ(Text(), L"x @row4:");
  g_ticks = 5200;
  // The click comes 200 ms after the press and 1 pixel away, within the fake 500 ms and 4-pixel
  // limits, so it is taken although the dropdown is already closed.
  EXPECT_TRUE(ZemSuggestClick(x, Mid(4) + 1));
  EXPECT_FALSE(ZemSuggestClick(x, Mid(4) + 1));  // the press time is used up
}

}  // namespace

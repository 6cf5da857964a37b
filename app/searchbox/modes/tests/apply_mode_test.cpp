// Search modes applied by name: mode tags, Lua-execute modes run at once,
// scopes and plug-in modes.
#include "app/config/config_model.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/tests/box_fixture.h"
#include "app/searchbox/tests/fake_host.h"

// The bridge's engine (app/core/bridge/bridge.h, which clashes with the controls' header).
void ZemSetEngine(zem_engine* engine);

namespace {

struct Submitted {
  std::string query;
  int32_t type;
};
std::vector<Submitted>& Sent() {
  static std::vector<Submitted> s;
  return s;
}

class ApplyMode : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    FakeHostReset();
    ZemSearchModes().clear();
    Sent().clear();
    ZemSetSubmitHookForTests([](const std::string& q, int32_t t) {
      Sent().push_back({q, t});
      return 1;
    });
    w_->name = L"主窗口";
  }
  void TearDown() override {
    ZemSetSubmitHookForTests(nullptr);
    ZemSearchModes().clear();
    BoxTest::TearDown();
  }
  static ZemSearchMode Mode(const std::wstring& id, const std::wstring& name, const std::wstring& kind = L"wildcard",
                            int32_t privateFlag = 0, const std::wstring& owner = L"") {
    ZemSearchMode m;
    m.id = id;
    m.name = name;
    m.kind = kind;
    m.templ = L"T-" + id;
    m.privateFlag = privateFlag;
    m.owner = owner;
    return m;
  }
};

TEST_F(ApplyMode, TypedAtAndANameBecomesATagAndClearsTheBox) {
  ZemSearchModes() = {Mode(L"m1", L" My Mode ")};
  ZemSetSearchText(L"@my mode");
  EXPECT_TRUE(ZemApplyTypedMode(L"@my mode"));
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].dim, 0);
  EXPECT_EQ(Chain()[0].key, L"my mode");
  EXPECT_EQ(Chain()[0].modeIds, std::vector<std::wstring>{L"m1"});
  EXPECT_EQ(w_->chain.cursor, 1);
  EXPECT_EQ(Text(), L"");
  ASSERT_FALSE(Sent().empty());  // the chain searched with the tag
  // Text that is no mode name, a lone sign and plain words apply nothing.
  for (const wchar_t* t : {L"@", L"@nothing", L"my mode", L"  "}) EXPECT_FALSE(ZemApplyTypedMode(t)) << ZemWideToUtf8(t);
  EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(ApplyMode, ScopesOrderAndTheActiveModeKept) {
  ZemSearchModes() = {Mode(L"a", L"同名"), Mode(L"b", L"同名", L"regex", 1, L"别的窗口"),
                      Mode(L"c", L"同名", L"sql", 1, L"主窗口")};
  ASSERT_TRUE(ZemApplySearchMode(L"同名", false));
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].modeIds, (std::vector<std::wstring>{L"a", L"c"}));
  Chain()[0].modeIndex = 1;
  // Applied again with a changed list: the active mode stays active where it moved.
  ZemSearchModes().insert(ZemSearchModes().begin(), Mode(L"z", L"同名"));
  ASSERT_TRUE(ZemApplySearchMode(L"同名", false));
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].modeIds, (std::vector<std::wstring>{L"z", L"a", L"c"}));
  EXPECT_EQ(Chain()[0].modeIndex, 2);
  // The active mode gone from the matches: back to the first.
  ZemSearchModes().pop_back();
  ASSERT_TRUE(ZemApplySearchMode(L"同名", false));
  EXPECT_EQ(Chain()[0].modeIndex, 0);
}

TEST_F(ApplyMode, ALuaExecuteModeRunsAtOnceUnlessAnOrdinaryModeSharesItsName) {
  ZemSearchModes() = {Mode(L"x", L"跑", L"lua-exec")};
  AddCapsule(kZemDimSize, L">1M");
  ZemSetSearchText(L"标题词");
  Sent().clear();
  ASSERT_TRUE(ZemApplySearchMode(L"跑", false));
  EXPECT_TRUE(Chain().empty());
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].query, "T-x");
  EXPECT_EQ(Sent()[0].type, -4);
  EXPECT_EQ(Text(), L"标题词");
  EXPECT_EQ(w_->searchMode, 0);  // the window's own mode stays
  // Typed in the box: the box is emptied.
  ZemSetSearchText(L"@跑");
  Sent().clear();
  ASSERT_TRUE(ZemApplyTypedMode(Text()));
  EXPECT_EQ(Text(), L"");
  ASSERT_EQ(Sent().size(), 1u);
  // With an ordinary mode of the same name: a tag, nothing run at once.
  ZemSearchModes().push_back(Mode(L"y", L"跑"));
  Sent().clear();
  ASSERT_TRUE(ZemApplySearchMode(L"跑", false));
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].modeIds, std::vector<std::wstring>{L"y"});
  for (const Submitted& s : Sent()) EXPECT_NE(s.type, -4);
}

TEST_F(ApplyMode, PlugInModesNeedATemplateAndAreNamedByPlugInAndIndex) {
  ZemSearchMode empty = Mode(L"p0", L"插件模式");
  empty.templ.clear();
  ZemSearchMode lua = Mode(L"p1", L"插件模式", L"lua-exec");
  ZemSearchMode ok = Mode(L"p2", L"插件模式", L"regex");
  ::Box().pluginModes = {empty, lua, ok};
  Host().plugins.push_back(MakePlugin(L"plug", {}));
  // No engine: the search (which prunes ids the configuration cannot resolve) does not run.
  ZemSetEngine(nullptr);
  ASSERT_TRUE(ZemApplySearchMode(L"插件模式", false));
  ZemSetEngine(engine_);
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].modeIds, std::vector<std::wstring>{L"p:plug:2"});
  ::Box().pluginModes = {empty};
  Chain().clear();
  w_->chain.cursor = 0;
  EXPECT_FALSE(ZemApplySearchMode(L"插件模式", false));
  EXPECT_TRUE(Chain().empty());
}

TEST_F(ApplyMode, HostileNames) {
  ZemSearchModes() = {Mode(L"long", std::wstring(10000, L'x'))};
  EXPECT_FALSE(ZemApplySearchMode(L"", false));
  EXPECT_FALSE(ZemApplySearchMode(L" \t\r\n", false));
  EXPECT_TRUE(ZemApplySearchMode(std::wstring(10000, L'X'), true));
  EXPECT_EQ(Chain().size(), 1u);
}

}  // namespace

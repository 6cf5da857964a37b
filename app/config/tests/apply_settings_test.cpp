#include "app/config/apply_settings.h"

#include <gtest/gtest.h>

#include "app/config/settings_files.h"
#include "app/config/tests/config_test_support.h"
#include "app/config/tests/fake_host.h"
#include "app/base/win32.h"

namespace {

using picojson::object;
using picojson::value;

uint64_t g_tick = 0;
uint64_t FixedTick() { return g_tick; }

class ApplySettings : public ConfigHostTest {
 protected:
  void SetUp() override {
    ConfigHostTest::SetUp();
    other_.profileIndex = 1;
    other_.name = L"工作";
    host_.windows.push_back(&other_);
    ZemLoadConfig();
    ZemProfileAdd(L"工作");
    g_tick = 36 * 36 + 5;
    ZemSetModeTickSourceForTests(FixedTick);
  }
  void TearDown() override {
    ZemSetModeTickSourceForTests(nullptr);
    ConfigHostTest::TearDown();
  }
  // Number of saves: the file is rewritten on each (its time is not exact
  // enough under Wine, so the file is removed and looked for).
  bool SavedSinceMark() const { return Exists(ConfigPath(L"zem_config.json")); }
  void Mark() const { DeleteFileW(ConfigPath(L"zem_config.json").c_str()); }

  FakeWindow other_;
};

TEST_F(ApplySettings, MatchOptionsAtTheirDefaults) {
  EXPECT_EQ(ZemMatchOptionsJson(ZemMatchOptions()),
            R"({"匹配全角":false,"区分大小写":false,"同音别字容错":0,"拼音完整匹配":false,)"
            R"("搜索词为空时显示所有文件":true,"支持全拼":true,"支持星号":true,"支持问号":true,)"
            R"("支持首拼":true,"简繁互搜":false,"英文混合缩写":false})");
}

TEST_F(ApplySettings, ScopeText) {
  main_.scopeEnabled = true;
  ZemApplySearchScope(&main_);
  EXPECT_EQ(main_.scopeJson, "");
  main_.scopeList = {{L"D:\\a\\b", true}, {L"E:\\\"x\"", false}};
  ZemApplySearchScope(&main_);
  EXPECT_EQ(main_.scopeJson,
            R"({"搜索范围":[{"路径":"D:\\a\\b","递归子目录":true},{"路径":"E:\\\"x\"","递归子目录":false}]})");
  main_.scopeEnabled = false;
  ZemApplySearchScope(&main_);
  EXPECT_EQ(main_.scopeJson, "");
}

TEST_F(ApplySettings, OnlyTheLastTextIsCommittedAfterTheDelay) {
  main_.searchMode = 1;
  ZemScheduleHistoryCommit(L"ab");
  EXPECT_EQ(main_.timerMs, 2000u);
  ZemScheduleHistoryCommit(L"abc");
  EXPECT_EQ(main_.timerMs, 2000u);
  host_.chainText = L"abc";
  EXPECT_FALSE(ZemHistoryCommitTimer());
  EXPECT_EQ(main_.timerMs, 0u);
  ASSERT_EQ(main_.searchHistory[1].size(), 1u);
  EXPECT_EQ(main_.searchHistory[1][0], L"abc");
  EXPECT_TRUE(main_.pendingHistoryText.empty());
}

TEST_F(ApplySettings, FailedOrChangedSearchesAreNotCommitted) {
  ZemScheduleHistoryCommit(L"bad");
  host_.chainText = L"bad";
  main_.errorText = L"语法错误";
  ZemCommitHistory();
  EXPECT_TRUE(main_.searchHistory[0].empty());
  EXPECT_EQ(main_.timerMs, 0u);
  main_.errorText.clear();
  ZemScheduleHistoryCommit(L"old");
  host_.chainText = L"newer";
  ZemCommitHistory();
  EXPECT_TRUE(main_.searchHistory[0].empty());
  // An empty text drops the pending one without touching the timer.
  ZemScheduleHistoryCommit(L"x");
  ZemScheduleHistoryCommit(L"");
  EXPECT_TRUE(main_.pendingHistoryText.empty());
  EXPECT_EQ(main_.timerMs, 2000u);
}

TEST_F(ApplySettings, ACommitWhileSearchingIsRetried) {
  ZemScheduleHistoryCommit(L"q");
  host_.chainText = L"q";
  main_.searching = true;
  ZemCommitHistory();
  EXPECT_EQ(main_.timerMs, 300u);
  EXPECT_TRUE(ZemHistoryCommitTimer());
  EXPECT_EQ(main_.timerMs, 1000u);
  EXPECT_TRUE(main_.searchHistory[0].empty());
  main_.searching = false;
  EXPECT_FALSE(ZemHistoryCommitTimer());
  ASSERT_EQ(main_.searchHistory[0].size(), 1u);
}

TEST_F(ApplySettings, NoCommitWithoutAWindowHandle) {
  main_.hwnd = false;
  ZemScheduleHistoryCommit(L"q");
  EXPECT_TRUE(main_.pendingHistoryText.empty());
  EXPECT_FALSE(ZemHistoryCommitTimer());
  host_.current = nullptr;
  ZemScheduleHistoryCommit(L"q");
  ZemCommitHistory();
}

TEST_F(ApplySettings, WindowSettingsAreCheckedAndSaved) {
  host_.current = &main_;
  Mark();
  ZemApplyWindowSettingsJson(&other_, R"({"侧栏宽度":100,"驱动器进度条":true,"时间显示方式":5,)"
                                      R"("出现位置":42,"置顶":true,"任务栏图标":false,"预览音量":150,)"
                                      R"("打开评分":7,"预览宽度":-3,"显示状态栏":false,"创建关键词":"关键",)"
                                      R"("显示侧栏":"no","鼠标打开":1.9})");
  EXPECT_EQ(other_.sidebarWidth, 208);
  EXPECT_EQ(other_.driveProgressBar, 1);
  EXPECT_EQ(other_.timeDisplay, 0);
  EXPECT_EQ(other_.appearPosition, 42);
  EXPECT_TRUE(other_.topmost);
  EXPECT_EQ(other_.topmostApplied, 1);
  EXPECT_EQ(other_.taskbarApplied, 1);
  EXPECT_FLOAT_EQ(other_.previewVolume, 1.0f);
  EXPECT_EQ(other_.openRating, 6);
  EXPECT_EQ(other_.previewWidth, 400);
  EXPECT_FALSE(other_.showStatusBar);
  EXPECT_TRUE(other_.showSidebar);
  EXPECT_EQ(other_.mouseOpen, 1);
  EXPECT_EQ(other_.createKeyword, L"关键");
  EXPECT_EQ(other_.invalidated, 1);
  EXPECT_TRUE(SavedSinceMark());
  EXPECT_EQ(host_.current, &main_);  // the current window is back
  EXPECT_EQ(ZemProfileAt(1)->sidebarWidth, 208);
  EXPECT_EQ(ZemProfileAt(1)->appearPosition, 42);
  ZemApplyWindowSettingsJson(&other_, R"({"驱动器进度条":false})");
  EXPECT_EQ(other_.driveProgressBar, 0);
  ZemApplyWindowSettingsJson(&other_, R"({"驱动器进度条":2.5})");
  EXPECT_EQ(other_.driveProgressBar, 2);
}

TEST_F(ApplySettings, RefusedWindowSettingsChangeNothingAndDoNotSave) {
  ZemColumnLayout before = other_.detailsColumns;
  Mark();
  ZemApplyWindowSettingsJson(&other_,
                             R"({"显示字段":{"详情":{"显隐":{"文件名":false,"别名":false,"文件评分":false,)"
                             R"("文件大小":false,"修改时间":false}}}})");
  EXPECT_FALSE(SavedSinceMark());
  for (int i = 0; i < before.count; ++i) {
    EXPECT_EQ(other_.detailsColumns.columns[i].shown, before.columns[i].shown) << i;
  }
  ZemApplyWindowSettingsJson(&other_, R"({"界面语言":"xx"})");
  ZemApplyWindowSettingsJson(&other_, "[1]");
  ZemApplyWindowSettingsJson(&other_, "{");
  ZemApplyWindowSettingsJson(&other_, "");
  ZemApplyWindowSettingsJson(nullptr, R"({"置顶":true})");
  EXPECT_FALSE(SavedSinceMark());
  EXPECT_EQ(other_.invalidated, 0);
  EXPECT_EQ(other_.languageChanged, 0);

  ZemApplyWindowSettingsJson(&other_, R"({"界面语言":"en"})");
  EXPECT_EQ(other_.language, 2);
  EXPECT_EQ(other_.languageChanged, 1);
  EXPECT_TRUE(SavedSinceMark());
  EXPECT_EQ(other_.invalidated, 0);
}

TEST_F(ApplySettings, AnAcceptedLayoutIsApplied) {
  ZemApplyWindowSettingsJson(&other_, R"({"显示字段":{"列表":{"顺序":["文件夹"],"宽度":{"文件夹":77}}}})");
  EXPECT_EQ(other_.listColumns.columns[1].fieldKey, "文件夹");
  EXPECT_EQ(other_.listColumns.columns[1].width, 77);
  EXPECT_EQ(other_.invalidated, 1);
}

TEST_F(ApplySettings, AddingModes) {
  EXPECT_TRUE(ZemAddSearchMode(L"大文件", L"", L"SQL", L"select", false, L""));
  ASSERT_EQ(ZemSearchModeCount(), 1);
  EXPECT_EQ(ZemSearchModes()[0].kind, L"sql");
  EXPECT_EQ(ZemSearchModes()[0].id, L"m501");  // base 36, least significant digit first
  EXPECT_FALSE(ZemAddSearchMode(L"x", L"", L"sqlx", L"t", false, L""));
  EXPECT_FALSE(ZemAddSearchMode(L"", L"", L"sql", L"t", false, L""));
  EXPECT_FALSE(ZemAddSearchMode(L"x", L"", L"sql", L"", false, L""));
  EXPECT_FALSE(ZemAddSearchMode(L"大文件", L"", L"regex", L"t", false, L""));
  // The same tick gives the next id.
  EXPECT_TRUE(ZemAddSearchMode(L"y", L"", L"Lua-Exec", L"t", false, L""));
  EXPECT_EQ(ZemSearchModes()[0].id, L"m601");
  EXPECT_EQ(ZemSearchModes()[0].kind, L"lua-exec");
  EXPECT_EQ(ZemSearchModes()[1].id, L"m501");
}

TEST_F(ApplySettings, PrivateNamesAreUniqueAcrossWindows) {
  EXPECT_TRUE(ZemAddSearchMode(L"Photos", L"", L"wildcard", L"*.jpg", true, L"工作"));
  EXPECT_FALSE(ZemAddSearchMode(L"PHOTOS", L"", L"wildcard", L"*.png", true, L"默认窗口"));
  EXPECT_TRUE(ZemAddSearchMode(L"photos", L"", L"wildcard", L"*.png", false, L"默认窗口"));
  EXPECT_EQ(ZemSearchModes()[0].owner, L"");
  EXPECT_EQ(ZemPrivateModeCount(L"工作"), 1);
  ZemRenameModeOwner(L"工作", L"新名");
  EXPECT_EQ(ZemPrivateModeCount(L"新名"), 1);
  EXPECT_EQ(ZemRemoveWindowModes(L"新名"), 1);
  EXPECT_EQ(ZemSearchModeCount(), 1);
}

TEST_F(ApplySettings, TheHundredAndFirstModeIsRefused) {
  for (int i = 0; i < 100; ++i) {
    ++g_tick;
    ASSERT_TRUE(ZemAddSearchMode(L"n" + std::to_wstring(i), L"", L"regex", L"t", false, L""));
  }
  EXPECT_FALSE(ZemAddSearchMode(L"extra", L"", L"regex", L"t", false, L""));
  EXPECT_EQ(ZemSearchModeCount(), 100);
}

TEST_F(ApplySettings, DeletingAModeSavesAndRevalidates) {
  ZemAddSearchMode(L"a", L"", L"regex", L"t", false, L"");
  std::wstring id = ZemSearchModes()[0].id;
  Mark();
  EXPECT_FALSE(ZemDeleteSearchMode(L"nope"));
  EXPECT_FALSE(SavedSinceMark());
  EXPECT_TRUE(ZemDeleteSearchMode(id));
  EXPECT_TRUE(SavedSinceMark());
  EXPECT_EQ(host_.capsuleValidations, 1);
  EXPECT_EQ(ZemSearchModeCount(), 0);
}

TEST_F(ApplySettings, PlugInModeIds) {
  const struct {
    const wchar_t* text;
    bool ok;
    const wchar_t* plugin;
    int mode;
  } cases[] = {
      {L"p:a:b:3", true, L"a:b", 3}, {L"p::3", true, L"", 3}, {L"p:3", false, L"", 0},
      {L"x:a:1", false, L"", 0},     {L"p:a: -7x", true, L"a", -7}, {L"p:a:", true, L"a", 0},
      {L"p", false, L"", 0},
  };
  for (const auto& c : cases) {
    std::wstring plugin = L"untouched";
    int mode = 99;
    EXPECT_EQ(ZemParsePluginModeId(c.text, &plugin, &mode), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(plugin, c.plugin) << c.text;
      EXPECT_EQ(mode, c.mode) << c.text;
    }
  }
  EXPECT_EQ(ZemPluginModeId(L"a:b", 3), L"p:a:b:3");
}

TEST_F(ApplySettings, ResolvingAndRunningModes) {
  ZemAddSearchMode(L"mine", L"d", L"regex", L"t", false, L"");
  std::wstring id = ZemSearchModes()[0].id;
  ZemSearchMode out;
  EXPECT_TRUE(ZemResolveSearchMode(id, &out));
  EXPECT_EQ(out.name, L"mine");
  host_.plugins = {{L"other", {}}, {L"a:b", {{L"名", L"说明", L"", "模板"}}}};
  EXPECT_TRUE(ZemResolveSearchMode(L"p:a:b:0", &out));
  EXPECT_EQ(out.id, L"p:a:b:0");
  EXPECT_EQ(out.kind, L"wildcard");
  EXPECT_EQ(out.templ, L"模板");
  EXPECT_FALSE(ZemResolveSearchMode(L"p:a:b:1", &out));
  EXPECT_FALSE(ZemResolveSearchMode(L"p:missing:0", &out));
  EXPECT_FALSE(ZemResolveSearchMode(L"m0", &out));
  ZemApplyCustomMode(L"p:a:b:0", L"文本");
  ZemApplyCustomMode(L"p:a:b:1", L"x");
  ZemApplyCustomMode(id, L"x");
  ASSERT_EQ(host_.pluginRuns.size(), 1u);
  EXPECT_EQ(host_.pluginRuns[0].first, 100);
  EXPECT_EQ(host_.pluginRuns[0].second, L"文本");
}

TEST_F(ApplySettings, FindersLeaveTheOutputAloneWhenAbsent) {
  value v;
  picojson::parse(v, std::string(R"({"b":1,"i":2.9,"s":"x"})"));
  const object& o = v.get<object>();
  bool b = true;
  int i = 5;
  std::wstring s = L"keep";
  EXPECT_FALSE(ZemJsonFindBool(o, "b", &b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(ZemJsonFindInt(o, "i", &i));
  EXPECT_EQ(i, 2);
  EXPECT_FALSE(ZemJsonFindInt(o, "s", &i));
  EXPECT_FALSE(ZemJsonFindString(o, "b", &s));
  EXPECT_EQ(s, L"keep");
  EXPECT_TRUE(ZemJsonFindString(o, "s", &s));
  EXPECT_EQ(s, L"x");
}

}  // namespace

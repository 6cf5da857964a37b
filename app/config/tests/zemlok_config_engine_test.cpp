// The user data against the real engine DLL.
#include "app/config/zemlok_config_engine.h"

#include <gtest/gtest.h>
#include <zemlok.h>

#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/config/tests/config_test_support.h"
#include "app/config/user_data.h"

namespace {

// Gives a test its own engine, wrapped in the adapter and installed as the configuration's engine.
// The configuration globals are reset on both sides, since they outlive a test.
class ZemlokUserData : public ZemTempProgramDir {
 protected:
  void SetUp() override {
    ZemTempProgramDir::SetUp();
    ZemResetConfigForTests();
    ZemResetSentenceDataForTests();
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    calls_ = new ZemlokConfigEngine(engine_);
    ZemSetConfigEngine(calls_);
  }
  // The order matters: the installed pointer goes first, then the adapter it pointed to, then the
  // engine the adapter uses.
  void TearDown() override {
    ZemSetConfigEngine(nullptr);
    delete calls_;
    if (engine_) zem_Destroy(engine_);
    ZemResetConfigForTests();
    ZemResetSentenceDataForTests();
    ZemTempProgramDir::TearDown();
  }
  zem_engine* engine_ = nullptr;
  ZemlokConfigEngine* calls_ = nullptr;
};

// The groups are read back from the engine, not from the file, so they show that the table got
// there.
TEST_F(ZemlokUserData, TablesReachTheEngineAtStart) {
  PutConfig("{}");
  Put(ConfigPath(L"Filter.json"),
      ZemTypeGroupsToJson({{L"图片", L"jpg,png", 1}, {L"文档", L"txt", 2}}));
  Put(ConfigPath(L"Alias.json"), ZemAliasesToJson({{L"工作", L"C:\\work"}}));
  ZemLoadConfig();
  ZemLoadUserData();
  std::vector<ZemTypeGroup> groups;
  ZemLoadTypeGroups(&groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].name, L"图片");
  EXPECT_EQ(groups[1].extensions, L"txt");
  EXPECT_TRUE(calls_->IsParentSizeSync());
}

TEST_F(ZemlokUserData, TheEnginesRulesAreAdoptedThenSentBack) {
  ZemApplyReadLimitRules();
  EXPECT_TRUE(ZemRulesFromConfigMark());
  ZemReadRules().readLimitMb = 9;
  ZemReadRules().allow = {{L"*.md", L"笔记", 3}};
  EXPECT_TRUE(ZemSendReadRules());
  // Wiping the program's copy first means the values checked below can only have come from the
  // engine.
  ZemReadRules() = ZemFileReadRuleSet();
  EXPECT_TRUE(ZemFetchReadRules());
  EXPECT_EQ(ZemReadRules().readLimitMb, 9);
  ASSERT_EQ(ZemReadRules().allow.size(), 1u);
  EXPECT_EQ(ZemReadRules().allow[0].wildcard, L"*.md");
  EXPECT_EQ(ZemReadRules().allow[0].sizeLimitMb, 3);
}

// The switches are compared with their own earlier state, so the test needs no assumption about
// the engine's defaults.
TEST_F(ZemlokUserData, TimingSwitchesFlip) {
  for (int kind = 0; kind < 3; ++kind) {
    bool before = calls_->IsPerfSwitch(kind);
    EXPECT_TRUE(ZemTogglePerfSwitch(kind)) << kind;
    EXPECT_EQ(calls_->IsPerfSwitch(kind), !before) << kind;
  }
}

// Ties the constant in user_data.cpp to the engine: 30 is the code on which SendTableFile keeps a
// .bad copy.
TEST_F(ZemlokUserData, AnUnreadableTableIsRefusedAsSuch) {
  int error = 0;
  EXPECT_FALSE(calls_->SetFilterJson("[{", false, false, &error));
  EXPECT_EQ(error, 30);
}

}  // namespace

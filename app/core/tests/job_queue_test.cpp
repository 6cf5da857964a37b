// The engine job queue over a scripted engine: runs at once when idle,
// merges while busy, keeps busy jobs in order when draining, refuses the
// 1025th job.
#include <string>
#include <vector>

#include "app/config/config_host.h"
#include "app/config/user_data.h"
#include "app/core/bridge/job_queue.h"
#include "app/core/model/window_config_host.h"
#include "app/base/program_utils.h"
#include "app/core/tests/core_fixture.h"

namespace {

int g_state = 0;
// Jobs (by text) whose next run meets the busy error.
std::vector<std::wstring> g_busyTexts;
std::vector<std::string> g_log;
std::vector<unsigned> g_timer;

ZemEngineJobHooks Scripted() {
  ZemEngineJobHooks h;
  h.engineState = [] { return g_state; };
  h.call = [](const ZemEngineJob& j, int* error) {
    for (const std::wstring& t : g_busyTexts)
      if (t == j.text) {
        *error = 35;
        return false;
      }
    g_log.push_back("run " + std::to_string(j.kind) + " " + ZemWideToUtf8(j.text) + " " + std::to_string(j.value));
    return true;
  };
  h.excludedDirResult = [](bool added, bool ok) {
    g_log.push_back(std::string("dir ") + (added ? "added " : "removed ") + (ok ? "ok" : "failed"));
  };
  h.settingsWarning = [](const std::wstring& t) { g_log.push_back("warning " + ZemWideToUtf8(t)); };
  h.tableSavedNotice = [](bool aliases, int error) {
    g_log.push_back(std::string(aliases ? "aliases saved " : "types saved ") + std::to_string(error));
  };
  h.refreshAllLists = [] { g_log.push_back("refresh"); };
  h.timer = [](unsigned ms) { g_timer.push_back(ms); };
  return h;
}

class JobQueue : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    g_state = 0;
    g_busyTexts.clear();
    g_log.clear();
    g_timer.clear();
    ZemClearEngineJobsForTests();
    ZemSetEngineJobHooks(Scripted());
  }
  void TearDown() override {
    ZemClearEngineJobsForTests();
    ZemSetEngineJobHooks(ZemEngineJobHooks());
    CoreTest::TearDown();
  }
  static int Rating(int id, int value) {
    ZemEngineJob j;
    j.kind = 0;
    j.id = id;
    j.value = value;
    return j.Submit();
  }
};

TEST_F(JobQueue, AnIdleEngineRunsAJobAtOnceAndARatingRefreshesTheLists) {
  EXPECT_EQ(Rating(7, 1), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"run 0  1", "refresh"}));
  EXPECT_TRUE(ZemEngineJobQueue().empty());
  EXPECT_TRUE(g_timer.empty());
}

TEST_F(JobQueue, RatingsWhileScanningMergeIntoOneJob) {
  g_state = 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Rating(7, 1), 1);
  EXPECT_EQ(Rating(8, -1), 1);
  ASSERT_EQ(ZemEngineJobQueue().size(), 2u);
  EXPECT_EQ(ZemEngineJobQueue()[0].value, 3);
  EXPECT_EQ(ZemEngineJobQueue()[1].value, -1);
  EXPECT_EQ(g_timer.back(), 500u);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(JobQueue, FolderJobsOfOnePathIgnoringCaseLeaveTheLastOne) {
  g_state = 1;
  EXPECT_EQ(ZemSubmitEngineJob(L"C:\\Temp", 2), 1);
  EXPECT_EQ(ZemSubmitEngineJob(L"C:\\Temp", 3), 1);
  EXPECT_EQ(ZemSubmitEngineJob(L"c:\\temp", 3), 1);
  ASSERT_EQ(ZemEngineJobQueue().size(), 1u);
  EXPECT_EQ(ZemEngineJobQueue()[0].kind, 3);
  EXPECT_EQ(ZemEngineJobQueue()[0].text, L"c:\\temp");
  // A busy engine's drain only waits; an idle one runs and reports it.
  ZemRunQueuedEngineJobs();
  EXPECT_EQ(g_timer.back(), 500u);
  EXPECT_EQ(ZemEngineJobQueue().size(), 1u);
  g_state = 0;
  ZemRunQueuedEngineJobs();
  EXPECT_EQ(g_log, (std::vector<std::string>{"run 3 c:\\temp 0", "dir removed ok"}));
  EXPECT_TRUE(ZemEngineJobQueue().empty());
  EXPECT_EQ(g_timer.back(), 0u);
}

TEST_F(JobQueue, ADrainKeepsTheJobsThatMeetTheBusyErrorInOrder) {
  g_state = 1;
  for (const wchar_t* t : {L"1", L"2", L"3", L"4", L"5"}) ZemSubmitEngineJob(t, 4);
  // Kind 4 jobs share kind and id: they merge. Folder jobs of other paths do not.
  ASSERT_EQ(ZemEngineJobQueue().size(), 1u);
  ZemClearEngineJobsForTests();
  for (const wchar_t* t : {L"d1", L"d2", L"d3", L"d4", L"d5"}) ZemSubmitEngineJob(t, 2);
  ASSERT_EQ(ZemEngineJobQueue().size(), 5u);
  g_state = 0;
  g_busyTexts = {L"d2", L"d4"};
  g_timer.clear();
  ZemRunQueuedEngineJobs();
  EXPECT_EQ(g_log, (std::vector<std::string>{"run 2 d1 0", "dir added ok", "run 2 d3 0", "dir added ok", "run 2 d5 0",
                                             "dir added ok"}));
  ASSERT_EQ(ZemEngineJobQueue().size(), 2u);
  EXPECT_EQ(ZemEngineJobQueue()[0].text, L"d2");
  EXPECT_EQ(ZemEngineJobQueue()[1].text, L"d4");
  EXPECT_EQ(g_timer, std::vector<unsigned>{500u});
  // A job submitted while others wait queues behind them even when the engine is idle.
  g_log.clear();
  EXPECT_EQ(Rating(9, 2), 1);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(JobQueue, TheJobAfterAFullQueueIsRefusedWithItsNotice) {
  g_state = 1;
  for (int i = 0; i < kZemEngineJobLimit; ++i) ASSERT_EQ(ZemSubmitEngineJob(L"d" + std::to_wstring(i), 2), 1) << i;
  EXPECT_EQ(ZemSubmitEngineJob(L"one more", 2), 2);
  EXPECT_EQ(ZemSubmitEngineJob(L"one more", 3), 2);
  // A job that merges still fits.
  EXPECT_EQ(ZemSubmitEngineJob(L"D7", 3), 1);
  EXPECT_EQ(ZemEngineJobQueue().size(), static_cast<size_t>(kZemEngineJobLimit));
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].rfind("warning ", 0), 0u);
  EXPECT_NE(g_log[0], g_log[1]);
  // Without an engine a job is refused at once, and a drain drops the queue.
  g_log.clear();
  g_state = -1;
  EXPECT_EQ(ZemSubmitEngineJob(L"x", 2), 2);
  EXPECT_EQ(g_log.size(), 1u);
  ZemRunQueuedEngineJobs();
  EXPECT_TRUE(ZemEngineJobQueue().empty());
}

// The configuration's table saves reach the engine as jobs of kind 4 and 5:
// at once when idle, merged into one job while the engine is busy.
TEST_F(JobQueue, EditedTablesFromTheConfigurationAreEngineJobs) {
  ZemInstallWindowConfigHost();
  const std::string types1 = ZemTypeGroupsToJson({{L"文档", L"txt", 1}});
  const std::string types2 = ZemTypeGroupsToJson({{L"视频", L"mp4", 2}});
  const std::string aliases = ZemAliasesToJson({{L"k", L"D:\\"}});

  EXPECT_EQ(ZemSaveAliases({{L"k", L"D:\\"}}), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"run 5 " + aliases + " 0", "aliases saved 0", "refresh"}));

  g_log.clear();
  g_state = 1;
  EXPECT_EQ(ZemSaveTypeGroups({{L"文档", L"txt", 1}}), 1);
  EXPECT_EQ(ZemSaveTypeGroups({{L"视频", L"mp4", 2}}), 1);
  ASSERT_EQ(ZemEngineJobQueue().size(), 1u);
  EXPECT_EQ(ZemEngineJobQueue()[0].kind, 4);
  EXPECT_TRUE(g_log.empty());
  g_state = 0;
  ZemRunQueuedEngineJobs();
  EXPECT_EQ(g_log, (std::vector<std::string>{"run 4 " + types2 + " 0", "types saved 0"}));
  EXPECT_NE(types1, types2);

  // Only the two table kinds are taken; the settings warning reaches the hook.
  g_log.clear();
  EXPECT_EQ(ZemHost().SubmitTableJob(2, "C:\\x"), 2);
  ZemHost().SettingsWindowWarning(L"w");
  EXPECT_EQ(g_log, std::vector<std::string>{"warning w"});
  ZemSetConfigHost(nullptr);
}

}  // namespace

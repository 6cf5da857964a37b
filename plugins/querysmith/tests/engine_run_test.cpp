// Every text of the golden table runs in the real engine over the fixture
// drive X: without an SQL error (the one refusal the table names excepted),
// and the real category source reads that engine.
#include <gtest/gtest.h>
#include <zemlok.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "plugins/querysmith/platform/platform.h"
#include "plugins/querysmith/tests/golden_cases.h"

namespace querysmith {
namespace {

std::mutex g_failMutex;
std::vector<std::string> g_failures;

int32_t OnQueryFailed(void*, zem_engine*, zem_result*, int32_t, const char* text) {
  std::lock_guard<std::mutex> lock(g_failMutex);
  g_failures.push_back(text ? text : "");
  return 0;
}

class EngineRun : public ::testing::Test {
 protected:
  static inline zem_engine* engine_ = nullptr;
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    for (const char* field : {"文件大小", "修改时间", "创建时间", "文件属性", "别名", "文件评分"})
      zem_db_AddField(engine_, field, nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"X:\\\\\"]", 0), 1);
    zem_SetDefaultEngine(engine_);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override { ASSERT_GT(zem_db_GetFileCount(engine_), 190) << "the fixture drive X: is missing"; }

  // Runs one SQL text to its end; the failure texts that came meanwhile.
  std::vector<std::string> Run(const std::string& sql, int* count) {
    zem_result* r = zem_result_Create(engine_);
    EXPECT_NE(r, nullptr);
    {
      std::lock_guard<std::mutex> lock(g_failMutex);
      g_failures.clear();
    }
    zem_result_SetCallback(r, 12, reinterpret_cast<void*>(&OnQueryFailed), nullptr);
    const int id = zem_result_Query(r, sql.c_str(), 2, nullptr, 0);
    EXPECT_GT(id, 0) << sql;
    for (int i = 0; i < 600 && !zem_result_IsCompleted(r, id); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(zem_result_IsCompleted(r, id)) << sql;
    *count = zem_result_GetCount(r);
    zem_result_SetCallback(r, 12, nullptr, nullptr);
    zem_result_Destroy(r);
    std::lock_guard<std::mutex> lock(g_failMutex);
    return g_failures;
  }
};

TEST_F(EngineRun, GoldenTextsParseAndAnswer) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator("querysmith_cases"))
    if (e.path().extension() == ".jsonl") files.push_back(e.path().string());
  const auto cases = testing::LoadGoldenCases(files);
  ASSERT_GT(cases.size(), 80u);
  int refusals = 0;
  for (const auto& c : cases) {
    int count = -1;
    const std::vector<std::string> failures = Run(c.expected, &count);
    if (c.refusal.empty()) {
      EXPECT_TRUE(failures.empty()) << c.name << ": " << c.expected << "\n  " << (failures.empty() ? "" : failures[0]);
    } else {
      ++refusals;
      ASSERT_EQ(failures.size(), 1u) << c.name;
      EXPECT_NE(failures[0].find(c.refusal), std::string::npos) << c.name << ": " << failures[0];
    }
  }
  EXPECT_EQ(refusals, 1);
}

// A few texts whose answers the fixture fixes.
TEST_F(EngineRun, GeneratedTextsAnswerTheFixture) {
  struct Case {
    const char* sql;
    int count;
  } cases[] = {
      {"SELECT * FROM alltable\nWHERE Ext = 'bin' AND Size <= '16'", 61},
      {"SELECT * FROM alltable\nWHERE FName LIKE '%季度%'", 1},
      {"SELECT * FROM alltable\nWHERE FName LIKE '%x'' OR 1=1 --%'", 0},
      {"SELECT * FROM alltable\nWHERE Path LIKE 'X:\\\\many\\\\%'", 61},
      {"SELECT * FROM alltable\nWHERE ParentName LIKE '%我的下载%'", 1},
      {"SELECT * FROM alltable\nWHERE ModTime >= '2024-05-01' AND ModTime <= '2024-05-31' AND FName = 'big.bin'", 1},
  };
  for (const Case& c : cases) {
    int count = -1;
    EXPECT_TRUE(Run(c.sql, &count).empty()) << c.sql;
    EXPECT_EQ(count, c.count) << c.sql;
  }
}

TEST_F(EngineRun, CategoriesComeFromTheDefaultEngine) {
  HostPlatform platform(nullptr, nullptr);
  SqlBuilder b;
  b.platform = &platform;
  ResetSqlBuilder(&b);
  ASSERT_GE(b.state.fileTypes.size(), 10u);
  std::map<std::wstring, int32_t> codes;
  for (const FileTypeEntry& t : b.state.fileTypes) codes[t.name] = t.typeCode;
  EXPECT_EQ(codes[L"全部"], 0);
  EXPECT_EQ(codes[L"文件夹"], 255);
  EXPECT_EQ(codes[L"视频"], 97);
  EXPECT_EQ(codes[L"办公"], 79);
  EXPECT_EQ(DefaultFileTypeValue(b.state.fileTypes), L"视频");
  EXPECT_EQ(b.state.sqlText, L"SELECT * FROM alltable\nWHERE FileType = '视频' AND FAttr !~ '[SH]'");
  int count = -1;
  EXPECT_TRUE(Run(WideToUtf8(b.state.sqlText), &count).empty());
}

}  // namespace
}  // namespace querysmith

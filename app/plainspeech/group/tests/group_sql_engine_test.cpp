// The SQL of every group value the unit tests use, run by the real engine
// over the fixture drive X: on a worker thread: the engine's dialect accepts
// each statement (no SQL error message). The first-letter and size-band rows
// group by an expression, which the engine's GROUP BY does not take yet
// (column names, MD5 and DATE_TRUNC only): they are checked apart, so the day
// the engine takes them this test says so.
#include <gtest/gtest.h>
#include <zemlok.h>

#include <string>
#include <thread>
#include <vector>

#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/group/tests/group_values.h"
#include "app/plainspeech/text.h"

namespace {

TEST(GroupSqlEngine, TheEngineAcceptsEveryGroupStatement) {
  zem_engine* e = zem_Create();
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(zem_db_ScanPath(e, "[\"X:\\\\\"]", 0), 1);
  ASSERT_GT(zem_db_GetFileCount(e), 10);

  std::vector<std::wstring> values;
  for (const ZemGroupSqlCase& c : kZemGroupSqlCases) values.push_back(c.value);
  for (const wchar_t* v : kZemGroupMoreValues) values.push_back(v);

  struct Outcome {
    std::string sql, error;
    int fingerprint = 0;
    int aggregate = 0;
  };
  std::vector<Outcome> outcomes(values.size());
  std::thread worker([&] {
    zem_result* r = zem_result_Create(e);
    if (!r) return;
    for (size_t i = 0; i < values.size(); ++i) {
      Outcome& o = outcomes[i];
      o.sql = ZemGroupValueToSql(values[i]);
      if (o.sql.empty()) continue;
      o.fingerprint = zem_result_Query(r, o.sql.c_str(), 2, nullptr, 1);
      o.error = zem_result_GetSQLErrorMessage(r);
      o.aggregate = zem_result_IsSQLAggregate(r);
    }
    zem_result_Destroy(r);
  });
  worker.join();
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string label = ZemWStringToUtf8(values[i]);
    const Outcome& o = outcomes[i];
    ASSERT_FALSE(o.sql.empty()) << label;
    EXPECT_GT(o.fingerprint, 0) << label;
    const int32_t row = ZemGroupDimIndex(values[i].substr(0, values[i].find(L',')), nullptr);
    if (row == 13 || row == 14) {
      EXPECT_EQ(o.error.rfind("GROUP BY ", 0), 0u) << label << ": " << o.error;
      continue;
    }
    EXPECT_EQ(o.error, "") << label << ": " << o.sql;
    EXPECT_EQ(o.aggregate, 1) << label;
  }
  zem_Destroy(e);
}

}  // namespace

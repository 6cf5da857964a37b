// The result C functions over the shared C-interface fixture tree: search
// settings, the query contract, ids, counts, type statistics and destroy.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"

namespace {

using apitest::ApiTree;

// Each test gets its own result r on the engine e of the base tree. ApiTree::SetUp runs first
// because zem_result_Create takes e on the next line, and the assertion ends SetUp when no result
// comes back.
class ResultApi : public ApiTree {
 protected:
  void SetUp() override {
    ApiTree::SetUp();
    r = zem_result_Create(e);
    ASSERT_NE(r, nullptr);
  }
  // Polls up to 5000 times with a 1 ms sleep between tries, so a search that never completes gives
  // false after at least five seconds instead of hanging the test.
  bool WaitDone(int fp) {
    for (int i = 0; i < 5000; ++i) {
      if (zem_result_IsCompleted(r, fp) == 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  zem_result* r = nullptr;
};

// Compared with EXPECT_STREQ, so the order of the members and the spacing count as much as the
// values.
constexpr char kDefaults[] =
    "{\"且\": \" \",\"删搜索词首尾空\": true,\"匹配全角\": true,\"区分大小写\": false,\"同音别字容错\": 0,"
    "\"或\": \"|\",\"拼音完整匹配\": false,\"搜索词为空时显示所有文件\": true,\"支持全拼\": true,\"支持星号\": true,"
    "\"支持问号\": true,\"支持首拼\": true,\"简繁互搜\": false,\"英文混合缩写\": false}";

TEST_F(ResultApi, SearchSettingsDefaultsAndMembers) {
  EXPECT_STREQ(zem_result_GetSearchSettings(r), kDefaults);
  // The mode goes to 2 first so that the empty object has something to reset: the full default
  // text read afterwards shows it back at 0.
  EXPECT_EQ(zem_result_SetSearchSettings(r, "{\"同音别字容错\": 2}"), 1);
  EXPECT_EQ(zem_result_SetSearchSettings(r, "{}"), 1);  // keeps all but the homophone mode
  EXPECT_STREQ(zem_result_GetSearchSettings(r), kDefaults);
  // "ab" is cut to its first character, and an empty string leaves the default "|" in place.
  EXPECT_EQ(zem_result_SetSearchSettings(r, "{\"同音别字容错\": 2, \"且\": \"ab\", \"或\": \"\"}"), 1);
  const std::string s = zem_result_GetSearchSettings(r);
  EXPECT_NE(s.find("\"同音别字容错\": 2"), std::string::npos);
  EXPECT_NE(s.find("\"且\": \"a\""), std::string::npos);
  EXPECT_NE(s.find("\"或\": \"|\""), std::string::npos);
  EXPECT_NE(s.find("\"支持全拼\": true"), std::string::npos);
  struct Case {
    const char* json;
    bool set;
  } cases[] = {{"{\"区分大小写\": \"真\"}", true}, {"{\"区分大小写\": 2}", false},
               {"{\"区分大小写\": \"TRUE\"}", true}, {"{\"区分大小写\": \"yes\"}", false},
               {"｛\"区分大小写\"：true｝", true}};
  // The cases run on one result and alternate between true and false, starting from false. Each
  // one therefore has to change the stored value: 2 and "yes" write false rather than being
  // ignored, and full-width braces and colon still parse.
  for (const Case& c : cases) {
    EXPECT_EQ(zem_result_SetSearchSettings(r, c.json), 1) << c.json;
    EXPECT_EQ(std::string(zem_result_GetSearchSettings(r)).find("\"区分大小写\": true") != std::string::npos, c.set)
        << c.json;
  }
  // Cleared before each failing call, so that the 30 read afterwards cannot be left over from an
  // earlier one.
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_SetSearchSettings(r, "not json"), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_SetSearchSettings(r, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_STREQ(zem_result_GetMatchKeywords(r, nullptr), "[]");
  EXPECT_STREQ(zem_result_GetMatchKeywordsEx(r, -1), "{}");
}

TEST_F(ResultApi, QueryContract) {
  // No search has run yet, so the fingerprint is 0. The two refused queries below use up no
  // number: the first accepted one still gets 1.
  EXPECT_EQ(zem_result_GetFingerprint(r), 0);
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_Query(r, nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(zem_GetLastError(e), 30);
  // The test's main thread may not wait.
  EXPECT_EQ(zem_result_Query(r, "f1", 0, nullptr, 1), -1);
  EXPECT_EQ(zem_GetLastError(e), 71);
  auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"zem_result_Query() 搜索时,主线程不能进行搜索等待哦!");
  EXPECT_EQ(boxes[0].caption, L"zem_result_Query");
  // Options that are not a JSON object do not refuse the search.
  const int fp1 = zem_result_Query(r, "f", 0, "not an object", 0);
  EXPECT_EQ(fp1, 1);
  int fp2 = -1;
  // The lambda writes fp2 by reference, so it is read only after the join. Type 7 is accepted, and
  // GetSearchType reports 0 for it below.
  std::thread waiter([&] { fp2 = zem_result_Query(r, "txt", 7, nullptr, 1); });
  waiter.join();
  EXPECT_EQ(fp2, 2);
  EXPECT_EQ(zem_result_IsCompleted(r, fp2), 1);
  // The first search was followed by a newer one and still counts as completed, so a caller
  // waiting on an old fingerprint does not wait forever.
  EXPECT_EQ(zem_result_IsCompleted(r, fp1), 1);
  EXPECT_EQ(zem_result_GetSearchType(r), 0);
  EXPECT_STREQ(zem_result_GetKeyword(r), "txt");
  EXPECT_GE(zem_result_GetElapsed(r), 0);
  const int n = zem_result_GetCount(r);
  EXPECT_EQ(n, 5);  // f1, f2, s1, file and d .txt
  // Two spare slots hold -9. Asking for n + 2 ids returns n, and slot n still being -9 shows that
  // nothing was written past the real count.
  std::vector<int> all(size_t(n) + 2, -9);
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_CopyAllFileId(r, all.data(), 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_result_CopyAllFileId(r, all.data(), n + 2), n);
  EXPECT_EQ(all[size_t(n)], -9);
  EXPECT_EQ(zem_result_GetFileId(r, -1), -1);
  EXPECT_EQ(zem_result_GetFileId(r, n), -1);
  EXPECT_EQ(zem_result_GetFileId(r, 0), all[0]);
  int part[10];
  // A start equal to the count copies nothing. A start of 2 with room for 10 copies what is left,
  // 3 of the 5 ids.
  EXPECT_EQ(zem_result_CopyFileIdsByRange(r, n, part, 10), 0);
  EXPECT_EQ(zem_result_CopyFileIdsByRange(r, 2, part, 10), n - 2);
  engine().SetLastError(0);
  // The search has already finished, so there is nothing to cancel: 0 and error 72.
  EXPECT_EQ(zem_result_CancelSearch(r, fp2, 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 72);
  const std::string stats = zem_result_GetFileTypeStats(r);
  EXPECT_NE(stats.find("数量"), std::string::npos);
  EXPECT_NE(stats.find("\r\n"), std::string::npos);
}

// Icons of result rows: a row index other than -1 answers with a stand-in
// and queues one request per (id, fingerprint), however often the row is
// painted, until the drawing thread takes it.
TEST_F(ResultApi, IconRequestsQueueOncePerIdAndFingerprint) {
  const int fp = zem_result_Query(r, "txt", 0, nullptr, 0);
  ASSERT_TRUE(WaitDone(fp));
  // C:\file.txt matches "txt" as well but is not painted under the lock, so it serves below as the
  // row without a request.
  const int f1 = Id("C:\\dir\\f1.txt"), f2 = Id("C:\\dir\\f2.txt");
  int length = -1;
  EXPECT_STREQ(zem_result_GetFileIco(nullptr, f1, 3, 32, &length, nullptr), "");
  EXPECT_EQ(length, 0);
  length = -1;
  EXPECT_STREQ(zem_result_GetFileIco(r, -1, 3, 32, &length, nullptr), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(zem_result_GetPendingIconCount(nullptr, fp), 0);
  EXPECT_EQ(zem_result_IsIconPending(nullptr, fp, f1), 0);

  // A scan mark with the write level held here: busy for the drawing thread only.
  ASSERT_EQ(engine().lock.WriteLock(), 1);
  // While the lock and the mark keep the drawing thread away, no request is taken, and the counts
  // below cannot change between the checks.
  engine().scanDriveLetter.store(rg_Zemlok_WenJianSouSuo::kScanPreparing);
  for (int paint = 0; paint < 3; ++paint) {
    length = -1;
    const char* png = zem_result_GetFileIco(r, f1, 3, 32, &length, "row3");
    ASSERT_NE(png, nullptr);
    EXPECT_GT(length, 8);
    if (length > 8) EXPECT_EQ(std::string(png, 4), "\x89PNG");
  }
  // A null length pointer is accepted. Three paints of f1 and one of f2 make two requests.
  zem_result_GetFileIco(r, f2, 4, 32, nullptr, nullptr);
  EXPECT_EQ(zem_result_GetPendingIconCount(r, fp), 2);
  EXPECT_EQ(zem_result_GetPendingIconCount(r, fp - 1), 0);
  EXPECT_EQ(zem_result_IsIconPending(r, fp, f1), 1);
  EXPECT_EQ(zem_result_IsIconPending(r, fp - 1, f1), 0);
  EXPECT_EQ(zem_result_IsIconPending(r, fp, Id("C:\\file.txt")), 0);
  EXPECT_EQ(engine().IconPendingCount(), 2);

  // Busy for this thread too: the failure values, 60, nothing queued.
  engine().lock.WriteUnlock();
  engine().SetLastError(0);
  length = -1;
  EXPECT_STREQ(zem_result_GetFileIco(r, Id("C:\\file.txt"), 5, 32, &length, nullptr), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(zem_GetLastError(e), 60);
  // The readers answer 0 because they are busy, not because the queue is empty: the engine's own
  // count is still 2.
  EXPECT_EQ(zem_result_GetPendingIconCount(r, fp), 0);
  EXPECT_EQ(zem_result_IsIconPending(r, fp, f1), 0);
  EXPECT_EQ(engine().IconPendingCount(), 2);

  // The drawing thread takes the requests (no icon-ready handler: dropped).
  engine().scanDriveLetter.store(wchar_t(0));
  // The mark has to be cleared before this loop. Under it the same call answers 0 with both
  // requests still queued, and the first pass would take that for drained.
  bool drained = false;
  for (int i = 0; i < 5000 && !drained; ++i) {
    drained = zem_result_GetPendingIconCount(r, fp) == 0;
    if (!drained) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(drained);
  EXPECT_EQ(zem_result_IsIconPending(r, fp, f1), 0);
}

TEST_F(ResultApi, CallbacksAndDestroy) {
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_SetCallback(r, 5, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 10);
  EXPECT_EQ(zem_result_SetCallback(r, 3, nullptr, nullptr), 1);
  EXPECT_EQ(zem_result_IsEffective(r), 1);
  EXPECT_EQ(zem_result_GetZemEngine(r), e);
  EXPECT_EQ(zem_result_Destroy(r), 1);
  engine().SetLastError(0);
  EXPECT_EQ(zem_result_Destroy(r), 0);
  EXPECT_EQ(zem_GetLastError(e), 70);
  // Handed to deletion: every reader gives its failure value.
  EXPECT_EQ(zem_result_GetCount(r), 0);
  EXPECT_EQ(zem_result_GetFingerprint(r), -1);
  EXPECT_EQ(zem_result_GetZemEngine(r), nullptr);
  EXPECT_STREQ(zem_result_GetSearchSettings(r), "{}");
  EXPECT_EQ(zem_result_GetPendingIconCount(r, 0), 0);
  EXPECT_EQ(zem_result_IsIconPending(r, 0, Id("C:\\file.txt")), 0);
  int length = -1;
  EXPECT_STREQ(zem_result_GetFileIco(r, Id("C:\\file.txt"), 2, 32, &length, nullptr), "");
  EXPECT_EQ(length, 0);
  // The address of a local int plays a handle that no create call returned; the failure values are
  // expected for it as well.
  int foreign = 0;
  EXPECT_EQ(zem_result_GetCount(reinterpret_cast<zem_result*>(&foreign)), 0);
  EXPECT_EQ(zem_result_Query(reinterpret_cast<zem_result*>(&foreign), "x", 0, nullptr, 0), -1);
}

}  // namespace

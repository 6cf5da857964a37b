// A real engine over the indexing tests' fixture drive X: (an NTFS image of
// known folders, sizes and times) behind the window's result.
//
// X:\ holds 7 files (empty1.txt, empty2, streams.txt, LongFileName.text,
// 报告2024.docx, big.bin of 20,000 bytes, sparse.bin of 3 MiB) and the
// folders a (linked.txt), b (linked-again.txt), 我的下载 (季度报表.xlsx),
// emptydir, many (61 .bin files of 16 bytes) and deep; every time is
// 2024-05-06.
#pragma once
#include <zemlok.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/core/bridge/bridge.h"
#include "app/views/tests/views_fixture.h"

class ViewsEngineTest : public ViewsTest {
 protected:
  static inline zem_engine* engine_ = nullptr;
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    for (const char* field : {"文件大小", "修改时间", "创建时间", "文件属性", "别名"}) zem_db_AddField(engine_, field, nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"X:\\\\\"]", 0), 1);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_GT(zem_db_GetFileCount(engine_), 190) << "the fixture drive X: is missing (setup-drives)";
    ZemSetEngine(engine_);
    w_->result = zem_result_Create(engine_);
    ASSERT_NE(w_->result, nullptr);
  }
  void TearDown() override {
    zem_result* r = w_ ? w_->result : nullptr;
    ZemSetEngine(nullptr);
    ViewsTest::TearDown();
    if (r) zem_result_Destroy(r);
  }
  // Searches (type 0 keywords, 2 SQL) and waits for the engine (this thread
  // may not wait inside the query); the caches start empty as after a new
  // query.
  void Search(const char* text, bool fresh = true, int type = 0) {
    const int id = zem_result_Query(w_->result, text, type, nullptr, 0);
    ASSERT_GT(id, 0) << text;
    for (int i = 0; i < 400 && !zem_result_IsCompleted(w_->result, id); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(zem_result_IsCompleted(w_->result, id)) << text;
    if (fresh) ZemClearRowDetailsCache();
  }
  int Id(const char* path) { return zem_db_GetFileIdByPath(engine_, (std::string("X:\\") + path).c_str()); }
  int Row(int id) { return zem_result_GetFileIdIndex(w_->result, id); }
};

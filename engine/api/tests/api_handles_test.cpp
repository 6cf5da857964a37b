// Engine handles against zem_Destroy: a call in progress keeps its engine,
// a handle fails from the moment its destroy begins, and the hold records
// of nested calls and of many threads stay balanced.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"

namespace {

using namespace apitest;

struct Race {
  std::atomic<bool> inside{false};
  std::atomic<bool> destroyReturned{false};
  bool destroyWaited = false;
  int nestedAfterUnregister = -2;
  int nestedBefore = -2;
  int64_t sizeRead = -2;
  Engine* engine = nullptr;
  FileId file = -1;
};

int StallInVisitor(zem_engine* engine, int, void* user, void*, void*) {
  auto& r = *static_cast<Race*>(user);
  r.nestedBefore = int(zem_db_GetFileSize(engine, r.file));
  r.inside.store(true);
  while (rg_Zemlok_API::IsLiveEngine(engine)) std::this_thread::yield();
  // Destroy has begun: give it time to free the engine if it were going to.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  r.destroyWaited = !r.destroyReturned.load();
  r.nestedAfterUnregister = int(zem_db_GetFileSize(engine, r.file));
  r.sizeRead = int64_t(r.engine->database.GetSize(r.file));  // still the live engine
  return 1;
}

TEST_F(ApiTree, DestroyWaitsForACallInProgressAndTheHandleFailsAtOnce) {
  Race r;
  r.engine = &engine();
  r.file = Id("C:\\dir\\f1.txt");
  int walked = -2;
  std::thread caller([&] {
    walked = zem_db_TraverseChildrenIds(e, Id("C:\\dir"), 0, StallInVisitor, &r, nullptr, nullptr);
  });
  while (!r.inside.load()) std::this_thread::yield();
  zem_Destroy(e);
  r.destroyReturned.store(true);
  caller.join();
  EXPECT_TRUE(r.destroyWaited);
  EXPECT_EQ(r.nestedBefore, 10);
  EXPECT_EQ(r.nestedAfterUnregister, -1);  // zem_db_GetFileSize's failure value
  EXPECT_EQ(r.sizeRead, 10);
  EXPECT_EQ(walked, 1);
  EXPECT_EQ(zem_db_GetFileSize(e, r.file), -1);
  e = nullptr;
}

// A zem_result_ call holds its engine as the zem_ calls do: a waiting query
// on another thread counts as a call in progress, so zem_Destroy waits for
// it before it stops the engine's threads and frees the engine.
struct WaitingQuery {
  std::atomic<bool> inside{false};
  std::atomic<bool> release{false};
};

int32_t __stdcall StallInPoll(void* user, void*, void*, int32_t, int64_t) {
  auto& w = *static_cast<WaitingQuery*>(user);
  w.inside.store(true);
  while (!w.release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;  // ends the wait
}

TEST_F(ApiTree, AWaitingResultQueryIsACallInProgressOfItsEngine) {
  WaitingQuery w;
  zem_result* r = zem_result_Create(e);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(zem_result_SetCallback(r, 3, reinterpret_cast<void*>(&StallInPoll), &w), 1);
  int fingerprint = 0;
  std::thread caller([&] {
    // A program that runs until its budget ends keeps the query waiting.
    fingerprint = zem_result_Query(r, "while true do end return {}", -4, "{\"Lua时间预算毫秒\":1000}", 1);
  });
  while (!w.inside.load()) std::this_thread::yield();
  EXPECT_FALSE(rg_Zemlok_API::WaitForEngineCalls(&engine(), 0));
  w.release.store(true);
  caller.join();
  EXPECT_GT(fingerprint, 0);
  EXPECT_TRUE(rg_Zemlok_API::WaitForEngineCalls(&engine(), 0));
  zem_result_Destroy(r);
}

int NestDeeper(zem_engine* engine, int id, void* user, void* depth, void*) {
  auto& left = *static_cast<int*>(depth);
  if (left-- > 0) zem_db_TraverseChildrenIds(engine, id, 0, NestDeeper, user, depth, nullptr);
  ++*static_cast<int*>(user);
  return 0;
}

TEST_F(ApiTree, DeeplyNestedCallsReleaseTheirHolds) {
  // Folders nested deeper than a thread's hold record: the overflow holds.
  Engine& en = engine();
  ASSERT_EQ(en.lock.WriteLock(), 1);
  FileId dir = Id("C:\\dir");
  for (int i = 0; i < 20; ++i) dir = dbtest::AddRow(en.database, "n" + std::to_string(i), dir, true);
  en.lock.WriteUnlock();
  int visits = 0, depth = 30;
  zem_db_TraverseChildrenIds(e, Id("C:\\dir"), 0, NestDeeper, &visits, &depth, nullptr);
  EXPECT_GT(visits, 20);
  // Seen from another thread, no hold of this thread is left.
  bool free = false;
  std::thread([&] { free = rg_Zemlok_API::WaitForEngineCalls(&en, 0); }).join();
  EXPECT_TRUE(free);
}

TEST(EngineHandles, ManyThreadsAndEnginesComeAndGo) {
  // Threads end while engines are made and destroyed: records are reused,
  // every destroy returns and every live handle keeps working.
  std::atomic<int> failures{0};
  for (int round = 0; round < 3; ++round) {
    zem_engine* a = zem_Create();
    zem_engine* b = zem_Create();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        zem_engine* mine = t % 2 ? a : b;
        for (int i = 0; i < 2000; ++i)
          if (zem_db_GetDatabaseVersion(mine) != 1.43) failures.fetch_add(1);
      });
    for (auto& t : threads) t.join();
    zem_Destroy(a);
    EXPECT_EQ(zem_db_GetDatabaseVersion(a), 0.0);
    EXPECT_EQ(zem_db_GetDatabaseVersion(b), 1.43);
    zem_Destroy(b);
  }
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace

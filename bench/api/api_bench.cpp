// Cost of one field read through the C interface beside the direct database
// call: size, modification time, name and path over a synthetic table of a
// million rows (folders of 50 files), on one thread with and without a held
// read level, and on 8 threads at once. Links the interface statically, so
// the figures are the frame's cost (handle check, checks, lock, catch).
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "engine/api/api_frame.h"
#include "engine/database/tests/db_test_util.h"
#include "engine/include/zemlok.h"

namespace {

using Clock = std::chrono::steady_clock;

template <class F>
double NsPerCall(int32_t rows, F&& f) {
  const auto t0 = Clock::now();
  int64_t sink = 0;
  for (int32_t id = 0; id < rows; ++id) sink += f(id);
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
  if (sink == 42) std::printf(" ");
  return ns / rows;
}

}  // namespace

int main() {
  zem_engine* h = zem_Create();
  auto& e = *reinterpret_cast<rg_Zemlok_API::Engine*>(h);
  auto& db = e.database;
  e.lock.WriteLock();
  dbtest::EnableAllFields(db);
  db.ResetFieldTable();
  const int32_t target = 1000000;
  zem::FileId root = dbtest::AddRow(db, "C:", -1, true), dir = root;
  for (int32_t i = 1; i < target; ++i) {
    if (i % 51 == 1) dir = dbtest::AddRow(db, "folder" + std::to_string(i), root, true);
    else dbtest::AddRow(db, "file" + std::to_string(i % 5000) + ".txt", dir, false, uint64_t(i));
  }
  e.lock.WriteUnlock();
  const int32_t rows = db.RowCount();
  std::printf("rows %d\n%-22s %10s %10s %10s\n", rows, "field", "direct", "api", "api+lock");
  struct Row {
    const char* name;
    int64_t (*direct)(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t);
    int64_t (*api)(zem_engine*, int32_t);
  };
  const Row table[] = {
      {"GetFileSize", [](auto& d, int32_t id) { return int64_t(d.GetSize(id)); },
       [](zem_engine* x, int32_t id) { return zem_db_GetFileSize(x, id); }},
      {"GetModifyTime", [](auto& d, int32_t id) { return d.GetModifyTime(id); },
       [](zem_engine* x, int32_t id) { return zem_db_GetModifyTime(x, id); }},
      {"GetName", [](auto& d, int32_t id) { return int64_t(d.GetNameView(id).length); },
       [](zem_engine* x, int32_t id) { return int64_t(zem_db_GetName(x, id)[0]); }},
      {"GetPath", [](auto& d, int32_t id) { return int64_t(d.GetPathToBuffer(id, 0).length); },
       [](zem_engine* x, int32_t id) { return int64_t(zem_db_GetPath(x, id)[0]); }},
  };
  for (const Row& r : table) {
    e.lock.ReadLock();
    const double direct = NsPerCall(rows, [&](int32_t id) { return r.direct(db, id); });
    e.lock.ReadUnlock();
    const double unlocked = NsPerCall(rows, [&](int32_t id) { return r.api(h, id); });
    zem_Lock(h, 1);
    const double locked = NsPerCall(rows, [&](int32_t id) { return r.api(h, id); });
    zem_Unlock(h, 1);
    std::printf("%-22s %8.1fns %8.1fns %8.1fns\n", r.name, direct, unlocked, locked);
  }
  for (const Row& r : table) {
    std::vector<double> ns(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([&, t] {
        zem_Lock(h, 1);
        ns[size_t(t)] = NsPerCall(rows, [&](int32_t id) { return r.api(h, id); });
        zem_Unlock(h, 1);
      });
    for (auto& t : threads) t.join();
    double sum = 0;
    for (double v : ns) sum += v;
    std::printf("%-22s 8 threads, lock held: %8.1fns per call per thread\n", r.name, sum / 8);
  }
  // The handle check alone: a hold on the live engine, beside a lookup in a
  // mutex-guarded set (the former check), on 1 and 8 threads.
  std::mutex setMutex;
  std::unordered_set<const void*> liveSet{h};
  struct Check {
    const char* name;
    std::function<int64_t(int32_t)> call;
  };
  const Check checks[] = {
      {"hold", [&](int32_t) { return int64_t(rg_Zemlok_API::EngineHold(h).get() != nullptr); }},
      {"mutex+set", [&](int32_t) {
         std::lock_guard<std::mutex> g(setMutex);
         return int64_t(liveSet.count(h));
       }},
  };
  for (const Check& c : checks) {
    const double one = NsPerCall(rows, c.call);
    std::vector<double> ns(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) threads.emplace_back([&, t] { ns[size_t(t)] = NsPerCall(rows, c.call); });
    for (auto& t : threads) t.join();
    double sum = 0;
    for (double v : ns) sum += v;
    std::printf("handle check %-10s 1 thread %8.1fns, 8 threads %8.1fns per call per thread\n", c.name, one,
                sum / 8);
  }
  zem_Destroy(h);
  return 0;
}

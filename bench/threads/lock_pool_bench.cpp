// Benchmark of the engine lock, the memory pool and the large arrays:
//   lock: first-level and re-entrant read/write pairs on one thread;
//   writer latency: a writer asking while 8 readers take short read levels;
//   pool: 10M alloc/free of small records (blocks added through needBlock);
//   arrays: 10M pushes into an int32 array.
// Prints one line per figure. Run under Wine by hand.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/memory/memory_pool.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/time/timers.h"

using namespace zem;
using Clock = std::chrono::steady_clock;

// Average nanoseconds for one of n operations: 5,000,000 pairs in 100 ms come to 20 ns each. The
// clock is read here, while the caller's printf arguments are evaluated, so the printing itself is
// not timed. n must match the loop count and must not be zero.
static double NsSince(Clock::time_point t0, int64_t n) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / double(n);
}

// All on one thread, so nothing here waits for another holder. Each loop times the same kind of
// pair with the lock in a different state, set up before the clock is restarted.
static void LockCosts() {
  duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  const int64_t n = 5000000;
  // Baselines on this machine: the plain mutex alone and an atomic pair.
  PlainMutex m;
  auto t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    m.Lock();
    m.Unlock();
  }
  std::printf("baseline: plain mutex Lock+Unlock       %7.1f ns/pair\n", NsSince(t0, n));
  std::atomic<int64_t> counter{0};
  t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    counter.fetch_add(1);
    counter.fetch_sub(1);
  }
  std::printf("baseline: atomic add+sub                %7.1f ns/pair\n", NsSince(t0, n));
  t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    lock.ReadLock();
    lock.ReadUnlock();
  }
  std::printf("lock: first-level ReadLock+ReadUnlock   %7.1f ns/pair\n", NsSince(t0, n));
  // This outer read level is held across the loop, which makes each inner ReadLock a re-entry. It
  // is given back before WriteLock below, so the writer loops start with no read level held.
  lock.ReadLock();
  t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    lock.ReadLock();
    lock.ReadUnlock();
  }
  std::printf("lock: re-entrant ReadLock+ReadUnlock    %7.1f ns/pair\n", NsSince(t0, n));
  lock.ReadUnlock();
  // One write level spans the next two loops: the first re-enters for writing, the second takes
  // read levels as the thread that already writes.
  lock.WriteLock();
  t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    lock.WriteLock();
    lock.WriteUnlock();
  }
  std::printf("lock: re-entrant WriteLock+WriteUnlock  %7.1f ns/pair\n", NsSince(t0, n));
  t0 = Clock::now();
  for (int64_t i = 0; i < n; ++i) {
    lock.ReadLock();
    lock.ReadUnlock();
  }
  std::printf("lock: writer's ReadLock+ReadUnlock      %7.1f ns/pair\n", NsSince(t0, n));
  lock.WriteUnlock();
  // Many locks held by one thread (one per result object).
  std::vector<std::unique_ptr<duo_xian_cheng::rg_DouXieSuoShengJiLei>> many;
  for (int i = 0; i < 64; ++i) many.push_back(std::make_unique<duo_xian_cheng::rg_DouXieSuoShengJiLei>());
  for (auto& l : many) l->ReadLock();
  t0 = Clock::now();
  // A tenth of the pairs, 500,000, and NsSince gets the same n / 10. The mask i & 63 walks the 64
  // locks in turn (i = 64 is back at lock 0), so it has to change together with the count above.
  for (int64_t i = 0; i < n / 10; ++i) {
    many[size_t(i & 63)]->ReadLock();
    many[size_t(i & 63)]->ReadUnlock();
  }
  std::printf("lock: re-entry with 64 locks held       %7.1f ns/pair\n", NsSince(t0, n / 10));
  for (auto& l : many) l->ReadUnlock();
}

// A sample runs from asking for the write level to getting it. The unlock and the pause that
// follows stay outside it.
static void WriterLatency() {
  duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  std::atomic<bool> stop{false};
  std::atomic<int64_t> reads{0};
  std::vector<std::thread> readers;
  // The threads use lock, stop and reads by reference, so they must be joined before these locals
  // go out of scope.
  for (int r = 0; r < 8; ++r)
    readers.emplace_back([&] {
      while (!stop) {
        lock.ReadLock();
        // The end is computed after the lock is gained, so the wait for it does not shorten the
        // hold. Spinning keeps the hold near 50 us, where a sleep could last much longer.
        const auto until = Clock::now() + std::chrono::microseconds(50);
        while (Clock::now() < until) {
        }
        lock.ReadUnlock();
        ++reads;
      }
    });
  // Gives the readers time to start, so that the first samples already meet them.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<double> ms;
  for (int i = 0; i < 100; ++i) {
    const auto t0 = Clock::now();
    lock.WriteLock();
    // The elapsed time is computed before push_back runs, so growth of the vector is not part of
    // the sample.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    lock.WriteUnlock();
    // 2 ms leaves room for about 40 holds of 50 us per reader before the next request.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop = true;
  for (auto& t : readers) t.join();
  std::sort(ms.begin(), ms.end());
  // With 100 sorted samples ms[50] is the 51st smallest and ms[90] the 91st; fewer than 91 samples
  // would index past the end.
  std::printf("writer latency, 8 readers (50 us holds): median %.3f ms, p90 %.3f ms, max %.3f ms (%lld reads)\n",
              ms[50], ms[90], ms.back(), static_cast<long long>(reads.load()));
}

static void PoolCosts() {
  rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei pool;
  // Answers the pool's request with 1,048,576 slots of the size asked for. At that count
  // 10,000,000 records need at least 10 blocks.
  pool.needBlock.Set([](rg_TolvarMoKuai_NeiCun::rg_NeiCunChiDuiXiangLei&, const wchar_t*, int32_t size,
                        int32_t& count, int32_t& slotSize) -> int32_t {
    count = 1 << 20;
    slotSize = size;
    return 1;
  });
  const int32_t n = 10000000;
  // Sized before the clock starts, so that allocating the pointer table is not charged to the
  // pool.
  std::vector<void*> p(static_cast<size_t>(n));
  auto t0 = Clock::now();
  for (int32_t i = 0; i < n; ++i) p[size_t(i)] = pool.Alloc(L"bench", 24 + (i & 7));
  std::printf("pool: Alloc of 10M records (24-31 B)     %7.1f ns each (%d blocks, %.0f MB)\n", NsSince(t0, n),
              pool.blockCount(), double(pool.ReservedBytes()) / 1048576.0);
  t0 = Clock::now();
  // Frees the even indexes only, which leaves a live record between any two freed ones. Their
  // sizes were 24, 26, 28 and 30 bytes, so the 24 bytes asked for below are never more than a
  // freed record had.
  for (int32_t i = 0; i < n; i += 2) pool.Free(p[size_t(i)]);
  std::printf("pool: Free of 5M records                 %7.1f ns each\n", NsSince(t0, n / 2));
  t0 = Clock::now();
  for (int32_t i = 0; i < n; i += 2) p[size_t(i)] = pool.Alloc(L"bench", 24);
  std::printf("pool: re-Alloc of 5M freed slots         %7.1f ns each\n", NsSince(t0, n / 2));
  // Steady alloc/free pairs in one block.
  t0 = Clock::now();
  for (int32_t i = 0; i < n; ++i) pool.Free(pool.Alloc(L"bench", 24));
  std::printf("pool: Alloc+Free pair                    %7.1f ns each\n", NsSince(t0, n));
}

static void ArrayCosts() {
  rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int a;
  const int32_t n = 10000000;
  {
    std::vector<int32_t> v;
    auto t0 = Clock::now();
    for (int32_t i = 0; i < n; ++i) v.push_back(i);
    std::printf("baseline: std::vector push of 10M int32 %7.2f ns each\n", NsSince(t0, n));
  }
  auto t0 = Clock::now();
  for (int32_t i = 0; i < n; ++i) a.Push(i);
  std::printf("array: Push of 10M int32                 %7.2f ns each (capacity %d)\n", NsSince(t0, n),
              a.capacity());
  rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_ChangZhengShu b;
  t0 = Clock::now();
  b.Fill(n, 7);
  std::printf("array: Fill of 10M int64                 %7.2f ns each\n", NsSince(t0, n));
  std::vector<int32_t> positions;
  // Ascending indexes 0, 3, 6 up to 9,999,999, which makes 3,333,334 positions, collected before
  // the clock is restarted.
  for (int32_t i = 0; i < n; i += 3) positions.push_back(i);
  t0 = Clock::now();
  // The time of the whole call is divided by the number removed, so any work on the elements that
  // stay is spread over the removals.
  const int32_t removed = a.RemoveIndices(positions);
  std::printf("array: RemoveIndices of %d sorted       %7.2f ns each\n", removed, NsSince(t0, removed));
}

static void TimerCosts() {
  std::printf("timer: thread high-resolution timer %s\n", ThreadHighResTimer() ? "available" : "missing (Sleep fallback)");
  for (double ms : {0.001, 0.05, 1.0}) {
    // The shortest wait gets more calls because its total is so small: 2000 waits of 0.001 ms ask
    // for 2 ms in all, 200 of 0.05 ms for 10 ms.
    const int n = ms < 0.01 ? 2000 : 200;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) SleepPrecise(ms);
    // NsSince gives nanoseconds per call; dividing by 1e6 turns them into milliseconds, to be
    // compared with the wait asked for.
    std::printf("timer: SleepPrecise(%g ms) takes          %7.3f ms\n", ms, NsSince(t0, n) / 1e6);
  }
}

int main() {
  TimerCosts();
  LockCosts();
  WriterLatency();
  PoolCosts();
  ArrayCosts();
  return 0;
}

// Threads asleep in WaitOnAddress, woken at once (see corpus_engine.h).
#include "bench/corpus/corpus_engine.h"

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zem::bench {

struct SleepingTeam::State {
  std::atomic<LONG> generation{0};  // negative: leave
  std::atomic<int> awake{0};
  std::vector<std::thread> threads;
};

SleepingTeam::SleepingTeam(int count) : state_(std::make_unique<State>()) {
  State* s = state_.get();
  for (int k = 0; k < count; ++k) {
    s->threads.emplace_back([s] {
      LONG seen = 0;
      for (;;) {
        LONG now = s->generation.load();
        while (now == seen) {
          WaitOnAddress(&s->generation, &seen, sizeof seen, INFINITE);
          now = s->generation.load();
        }
        if (now < 0) return;
        seen = now;
        s->awake.fetch_add(1);
      }
    });
  }
}

SleepingTeam::~SleepingTeam() {
  state_->generation.store(-1);
  WakeByAddressAll(&state_->generation);
  for (std::thread& t : state_->threads) t.join();
}

void SleepingTeam::Settle() {
  // Long enough for every member to be back in its wait and its processor idle.
  Sleep(3);
}

void SleepingTeam::WakeAll() {
  State* s = state_.get();
  const int count = int(s->threads.size());
  s->awake.store(0);
  s->generation.fetch_add(1);
  WakeByAddressAll(&s->generation);
  while (s->awake.load() < count) YieldProcessor();
}

}  // namespace zem::bench

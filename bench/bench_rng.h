// Deterministic xorshift generator shared by the benchmark programs, so their
// synthetic tables are the same on every run.
#pragma once
#include <cstdint>

namespace zem::bench {

struct Rng {
  uint64_t s;
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  uint32_t Below(uint32_t n) { return uint32_t(Next() % n); }
};

}  // namespace zem::bench

// The logical processor count, asked once per process: under Wine each
// std::thread::hardware_concurrency() is a trip to the server (0.1 ms and
// more on a loaded machine), and searches, sorts and SQL loops ask it per run.
#pragma once
#include <cstdint>
#include <thread>

namespace zem {

// At least 1.
inline int32_t LogicalProcessorCount() {
  static const int32_t count = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? int32_t(n) : 1;
  }();
  return count;
}

}  // namespace zem

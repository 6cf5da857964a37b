// A test fixture that pins the program clock; tests move it through g_now.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "app/base/program_utils.h"

inline int64_t g_pinnedNow = 0;
inline int64_t ZemPinnedNowForTest() { return g_pinnedNow; }
constexpr int64_t kThursdayMs = 1773311400000LL;  // 2026-03-12 10:30 UTC
constexpr int64_t kSundayMs = 1773570600000LL;    // 2026-03-15 10:30 UTC

class ZemPinnedClock : public ::testing::Test {
 protected:
  void SetUp() override {
    g_pinnedNow = kThursdayMs;
    ZemSetClockForTests(ZemPinnedNowForTest);
  }
  void TearDown() override { ZemSetClockForTests(nullptr); }
};

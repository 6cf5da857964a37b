// The drives the sentence tests see: C and D fixed, E removable, Windows on
// C. ZemPinnedClockAndDrives installs them beside the pinned clock.
#pragma once
#include <algorithm>
#include <iterator>

#include "app/plainspeech/drive.h"
#include "app/plainspeech/tests/pinned_clock.h"

class ZemFixedDrives : public ZemDriveSource {
 public:
  uint32_t LogicalDrives() override { return (1u << 2) | (1u << 3) | (1u << 4); }
  int32_t DriveType(wchar_t letter) override { return letter == L'E' ? 2 : 3; }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override {
    const wchar_t kSys[] = L"C:\\Windows\\System32";
    if (size < std::size(kSys)) return 0;
    std::copy(std::begin(kSys), std::end(kSys), buffer);
    return unsigned(std::size(kSys) - 1);
  }
  uint64_t TickCount() override { return 1000; }
};

class ZemPinnedClockAndDrives : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    ZemSetDriveSourceForTests(&drives_);
  }
  void TearDown() override {
    ZemSetDriveSourceForTests(nullptr);
    ZemPinnedClock::TearDown();
  }
  ZemFixedDrives drives_;
};

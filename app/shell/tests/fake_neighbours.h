// A recording fake of the entry points of the folders the shell calls.
#pragma once
#include <string>
#include <vector>

// Names of the entry points called, in order.
std::vector<std::string>& FakeCalls();
void FakeReset();
// Run by the fake list painter inside every frame (null: none).
void FakeSetListPaintHook(void (*hook)());
// What the fake remembered rebuild answers: the fields and the scan's list.
struct FakeRebuildChoice {
  bool fields[7] = {true, true, true, false, false, false, true};
  std::wstring selection;
};
FakeRebuildChoice& FakeRememberedRebuild();

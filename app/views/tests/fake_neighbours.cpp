#include "app/views/tests/fake_neighbours.h"

#include <algorithm>

#include "app/shell/tests/fake_neighbours.h"

namespace {
void Call(const char* name) { Fakes().calls.emplace_back(name); }
}  // namespace

int ViewsFakes::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name) +
                          std::count(FakeCalls().begin(), FakeCalls().end(), name));
}

ViewsFakes& Fakes() {
  static auto* f = new ViewsFakes;
  return *f;
}
void FakesReset() {
  Fakes() = ViewsFakes();
  FakeReset();
}

// The views' neighbours; the shell's own neighbours are the shell tests'
// recording fakes (app/shell/tests/fake_neighbours.cpp) without the list's.
void ZemStatColumnLabels(std::vector<std::wstring>* labels) { *labels = Fakes().statLabels; }
int32_t ZemRenameRow() { return Fakes().renameRow; }
bool ZemIsContentSearch() { return Fakes().contentSearch; }
void ZemCutRowsClear() { Call("ZemCutRowsClear"); }

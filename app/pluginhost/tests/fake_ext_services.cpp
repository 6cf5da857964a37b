// Recording stand-ins for what the extension functions use of the program:
// each call goes to FakeWindowCalls() with the current fake window, and
// answers come from FakeSvc().
#include "app/pluginhost/ext_service_neighbours.h"
#include "app/pluginhost/tests/fake_ext_services.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"

namespace {
// Answers the extension functions from one scripted state and records the calls that act on
// something. A test fills FakeSvc() first and then calls the code under test. Logged calls end up
// in FakeWindowCalls() with the current window appended, so an expectation shows both what ran and
// under which window. Plain reads such as the box text, the skins or the drag paths leave no log
// line. The state is one static object, so a value stays until something overwrites it.
std::string Cur() {
  for (int i = 0; i < 8; ++i) {
    if (Windows().cur == FakeWindow(i)) return "w" + std::to_string(i);
  }
  return Windows().cur ? "w?" : "none";
}
void Log(const std::string& what) { FakeWindowCalls().push_back(what + " " + Cur()); }
}  // namespace

FakeSvcState& FakeSvc() {
  static FakeSvcState state;
  return state;
}

std::wstring ZemExtWindowName(ZemSearchWindow* window) {
  for (int i = 0; i < 8; ++i) {
    if (window == FakeWindow(i)) return L"win" + std::to_wstring(i);
  }
  return L"";
}
std::wstring ZemExtSearchText() { return FakeSvc().boxText; }
void ZemExtApplySearchMode(const std::wstring& name) { Log("apply-mode " + ZemWideToUtf8(name)); }
std::vector<std::wstring> ZemExtSkinNames() { return FakeSvc().skins; }

// The caller passes an empty ids, since the limit is compared with its size. Selected rows with a
// negative id count in *selected but are not listed: rows (1,on), (-1,on), (2,off) with max 0 give
// *selected 2, ids {1} and three rows read.
bool ZemExtSelectionOf(ZemSearchWindow* window, int32_t max, int64_t* selected, std::vector<int64_t>* ids) {
  if (window != FakeSvc().resultWindow) return false;
  // The rows' file ids and whether each is selected, walked in row order.
  int64_t count = 0;
  for (const auto& [id, on] : FakeSvc().rows) count += on;
  *selected = count;
  const int64_t limit = max <= 0 || max > count ? count : max;
  for (const auto& [id, on] : FakeSvc().rows) {
    // Tested before rowsRead goes up, so the counter shows that the walk stops once the limit is
    // reached.
    if (static_cast<int64_t>(ids->size()) >= limit) break;
    ++FakeSvc().rowsRead;
    if (on && id >= 0) ids->push_back(id);
  }
  return true;
}

const std::vector<std::wstring>& ZemExtLastDragPaths(uint32_t* endTick) {
  *endTick = FakeSvc().dragTick;
  return FakeSvc().dragPaths;
}

bool ZemExtCapsuleValues(const std::wstring& dimension, const std::wstring& value, uint32_t op,
                         std::vector<std::wstring>* values) {
  Log("toggle " + ZemWideToUtf8(dimension) + " " + ZemWideToUtf8(value) + " " + std::to_string(op));
  // The values are handed over even when toggleOk is false; a caller that wants none passes null.
  if (values) *values = FakeSvc().values;
  return FakeSvc().toggleOk;
}

std::wstring ZemExtChainText() { return FakeSvc().chainText; }
std::wstring ZemExtSentenceLeft() { return FakeSvc().sentenceLeft; }
ZemChainCheck ZemExtChainCheck() { return FakeSvc().check; }
int32_t ZemExtSentenceTokens(const std::wstring&) { return 0; }

int32_t ZemExtInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt,
                          const std::wstring& initial, const std::wstring& placeholder, std::wstring* answer) {
  Log("input " + std::to_string(reinterpret_cast<uintptr_t>(owner)) + " " + ZemWideToUtf8(title) + "|" +
      ZemWideToUtf8(prompt) + "|" + ZemWideToUtf8(initial) + "|" + ZemWideToUtf8(placeholder));
  // Runs while the dialog counts as open: after the log line and before the answer is read, so the
  // hook can still change inputAnswered and inputText.
  if (FakeSvc().duringInput) FakeSvc().duringInput();
  if (FakeSvc().inputAnswered) *answer = FakeSvc().inputText;
  return FakeSvc().inputAnswered ? 1 : 0;
}

int32_t ZemExtAskDialog(HWND owner, const std::wstring& title, const std::wstring& text, const std::string& buttons) {
  Log("ask " + std::to_string(reinterpret_cast<uintptr_t>(owner)) + " " + ZemWideToUtf8(title) + "|" +
      ZemWideToUtf8(text) + "|" + buttons);
  return FakeSvc().choice;
}

bool ZemExtRunLink(const std::wstring& link, ZemSearchWindow*, std::wstring* notice) {
  Log("link " + ZemWideToUtf8(link));
  *notice = FakeSvc().linkNotice;
  return FakeSvc().linkRuns;
}


// The command dispatcher: the ranges in their order, the flag bits, which
// area runs each command, the plug-in item call with its activity markers,
// and the status texts. The areas are recording fakes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/links_wiring.h"
#include "app/pluginhost/contrib.h"
#include "app/searchbox/box/search_box.h"
#include "app/shell/commands/commands.h"
#include "app/base/localisation.h"
#include "app/base/activity.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/shell/tests/shell_fixture.h"
#include "app/base/program_utils.h"

namespace {
std::vector<std::string> g_calls;
bool g_aggregate = false;
// Holds the activity marker as seen from inside the plug-in call, which can't be read afterwards
// because the dispatcher replaces it on return.
std::wstring g_markerDuringCall;
struct PluginCall {
  std::string command;
  uint64_t token;
  bool nullIds;
  int32_t count, flags;
};
std::vector<PluginCall> g_pluginCalls;
void Rec(const std::string& s) { g_calls.push_back(s); }
// Stands in for a plug-in's command function. It notes whether the id pointer was null apart from
// the count, so a test can tell a null pointer from an empty array.
void FakeOnCommand(ZemPluginHandle*, const char* command, uint64_t token, const uint32_t* ids, int32_t count,
                   int32_t flags) {
  g_markerDuringCall = ZemActivityMarker();
  g_pluginCalls.push_back({command, token, ids == nullptr, count, flags});
}
}  // namespace

// The areas, recorded.
bool ZemFrameMenuCommand(uint32_t id) {
  // Records the number as received, flags included, so the cases can prove that the frame gets the
  // unstripped id.
  Rec("frame " + std::to_string(id));
  return true;
}
bool ZemViewsCommand(int32_t id) {
  Rec("views " + std::to_string(id));
  return true;
}
void ZemEditBoxCommand(HWND, int op) { Rec("edit " + std::to_string(op)); }
void ZemSettingsOpen(int page) { Rec("settings " + std::to_string(page)); }
void ZemUpdateCheckStart(HWND) { Rec("update"); }
void ZemUrlTargetChosen(int index) { Rec("link target " + std::to_string(index)); }
void ZemGuideStart() { Rec("guide"); }
bool ZemRenameBoxCommand(int op) {
  Rec("rename " + std::to_string(op));
  return true;
}
bool ZemPluginCommandTarget(const std::wstring& id, ZemPluginOnCommandFn* fn, ZemPluginHandle** handle) {
  // Every id but "ready" has no target. The null handle given with "ready" shows that the
  // dispatcher insists on a function, not on a handle.
  if (id != L"ready") return false;
  *fn = FakeOnCommand;
  *handle = nullptr;
  return true;
}
bool ZemResultIsAggregate() { return g_aggregate; }
std::wstring ZemAggregateStatusCountText() { return L"aggregate"; }

namespace {

class Commands : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The recorders are globals shared by all tests, so each test starts by emptying them.
    g_calls.clear();
    g_pluginCalls.clear();
    g_aggregate = false;
    // The record needs a window handle: without one, 9003 would be dropped before reaching the
    // edit box and its case would fail.
    w_ = BoundRecord(true);
    ZemSearchWindow::SetCur(w_);
  }
  // Runs one command and returns the calls it caused. The search box's call is appended last and
  // without its operation number, so 1020 and 1024 both give "box".
  std::vector<std::string> Run(int id) {
    g_calls.clear();
    FakeReset();
    ZemCommand(id);
    std::vector<std::string> out = g_calls;
    // The search box's edit commands come through the shell's fake.
    for (const std::string& c : FakeCalls())
      if (c == "ZemSearchBoxClipboardCmd") out.push_back("box");
    return out;
  }
  ZemSearchWindow* w_ = nullptr;
};

using Calls = std::vector<std::string>;

// Cases sit at the edges of ranges and just beyond them: 6011 is the last column id and 6012
// belongs to nobody. An empty list means that no area was called, as for 8000 and 8006, which have
// a range but no action.
TEST_F(Commands, EachRangeReachesItsAreaInOrder) {
  struct Case {
    int id;
    Calls calls;
  } cases[] = {
      {2003, {"frame 2003"}},
      {2006, {"frame 2006"}},
      {2500 | 0x20000000 | 0x40000000, {"frame " + std::to_string(2500 | 0x20000000 | 0x40000000)}},
      {7005, {"frame 7005"}},
      {0x10000000 + 3002, {"frame " + std::to_string(0x10000000 + 3002)}},
      {3997, {"frame 3997"}},
      {3998, {"frame 3998"}},
      {4999, {"frame 4999"}},
      {6011, {"views 6011"}},
      {6012, {}},
      {1020, {"box"}},  // before 1000-1039
      {1024, {"box"}},
      {1040, {"rename 0"}},
      {1044, {"rename 4"}},
      {1046, {"views 1046"}},
      {9003, {"edit 3"}},
      {1011, {"views 1011"}},
      {1039, {"views 1039"}},
      {8002, {"settings -1"}},
      {8004, {"update"}},
      {8000, {}},
      {8006, {}},
      {9101, {"frame 9101"}},
      {10000 + 199, {}},  // no such plug-in item
      {11000, {"link target 0"}},
      {11063, {"link target 63"}},
      {11064, {}},
      {14006, {"frame 14006"}},
      {5014, {"frame 5014"}},
      {5042, {"views 5042"}},
      {5047, {"views 5047"}},
      {5045, {"frame 5045"}},
      {5048, {"guide"}},
      {5050, {"settings -1"}},
      {5053, {"settings 13"}},
      {5054, {"update"}},
      {17003, {"frame 17003"}},
      {18199, {"views 18199"}},
      {18200, {}},
      {0, {}},
      {-5, {}},
      {5049, {}},
      {99999, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.id), c.calls) << c.id;
}

// A flag that a range doesn't take must hide the id from it. 3998 with the copy flag finds
// nothing: the history range takes the flag but ends at 3997, and the range starting at 3998 takes
// no flags.
TEST_F(Commands, FlagsOnlyTravelWithTheRangesThatTakeThem) {
  struct Case {
    uint32_t id;
    int32_t range;  // first id of the range, -1 for none
  } cases[] = {
      {2700, 2500},
      {2700 | kZemCmdDeleteFlag, 2500},
      {2700 | kZemCmdCopyFlag | kZemCmdEditFlag, 2500},
      {3005 | kZemCmdCopyFlag, 3000},
      {3005 | kZemCmdDeleteFlag, -1},
      {1001 | kZemCmdCopyFlag, -1},
      {3998 | kZemCmdCopyFlag, -1},
      {0x08000000u | 1001, -1},
  };
  for (const Case& c : cases) {
    // The cast keeps the bit pattern, and ZemCommandRangeOf turns it back to unsigned before
    // testing flags.
    const ZemCommandRange* r = ZemCommandRangeOf(static_cast<int32_t>(c.id));
    EXPECT_EQ(r ? r->first : -1, c.range) << std::hex << c.id;
  }
  // The table holds no range twice and no range inside an earlier one
  // except the search box's, which is tested before the rows'.
  const std::vector<ZemCommandRange>& all = ZemCommandRanges();
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_LE(all[i].first, all[i].last);
    // Compares each pair once, with the earlier range as i, so the exception below also fixes the
    // order of its two ranges.
    for (size_t j = i + 1; j < all.size(); ++j) {
      // Both ends are inclusive. 1040-1044 and 1045-1047 merely touch, because 1045 is not at or
      // below 1044.
      const bool overlap = all[i].first <= all[j].last && all[j].first <= all[i].last;
      // Holds just when 1020 comes before 1000; swapping those two rows in the table would make
      // this test fail.
      const bool boxInRows = all[i].first == 1020 && all[j].first == 1000;
      if (overlap && !boxInRows) ADD_FAILURE() << all[i].first << " and " << all[j].first << " overlap";
    }
  }
}

TEST_F(Commands, AfterACommandTheEntryWindowIsCurrentAgain) {
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  // Set again after the second record is made, so the test doesn't depend on which record Create
  // leaves current.
  ZemSearchWindow::SetCur(w_);
  ZemCommand(5048);
  EXPECT_EQ(ZemSearchWindow::Cur(), w_);
  ZemSearchWindow::SetCur(other);
  // An id without a range still passes through the restoring code, so the other window must remain
  // current.
  ZemCommand(99999);
  EXPECT_EQ(ZemSearchWindow::Cur(), other);
}

TEST_F(Commands, APlugInItemCallsItsPlugInBetweenTheMarkers) {
  // The three entries answer to ids 10000, 10001 and 10002: one without files, one with two files,
  // and one whose plug-in has no target.
  ZemPluginMenuEntries() = {{L"ready", "open-with", 7, {}, 3}, {L"ready", "tag", 0, {11, 12}, 0},
                            {L"missing", "x", 0, {}, 0}};
  ZemCommand(10000);
  ASSERT_EQ(g_pluginCalls.size(), 1u);
  EXPECT_EQ(g_pluginCalls[0].command, "open-with");
  EXPECT_EQ(g_pluginCalls[0].token, 7u);
  EXPECT_TRUE(g_pluginCalls[0].nullIds);
  EXPECT_EQ(g_pluginCalls[0].count, 0);
  EXPECT_EQ(g_pluginCalls[0].flags, 3);
  // The first marker is checked as it was during the call and the second after it, which proves
  // that the call ran between them.
  EXPECT_EQ(g_markerDuringCall, L"plugin-call:ready");
  EXPECT_EQ(std::wstring(ZemActivityMarker()), L"plugin-call:done");
  ZemCommand(10001);
  ASSERT_EQ(g_pluginCalls.size(), 2u);
  EXPECT_FALSE(g_pluginCalls[1].nullIds);
  EXPECT_EQ(g_pluginCalls[1].count, 2);
  // A plug-in that is not ready, and an index beyond the list: nothing.
  ZemSetActivityMarker(L"before");
  ZemCommand(10002);
  ZemCommand(10003);
  EXPECT_EQ(g_pluginCalls.size(), 2u);
  EXPECT_EQ(std::wstring(ZemActivityMarker()), L"before");
  // The list outlives the test, and the range test expects 10199 to find no item.
  ZemPluginMenuEntries().clear();
}

TEST_F(Commands, StatusTextsCountAndProgress) {
  // Fills every language's table, so the expected texts hold whichever language is active.
  for (int i = 0; i < kZemLanguageCount; ++i) {
    ZemLanguageTable& t = ZemLanguageTables()[i];
    t[L"状态栏.共N项"] = L"{0} items";
    t[L"时间.N万"] = L" ({0}万)";
    t[L"状态栏.搜索进度"] = L"{0} of {1}, {2} found";
    t[L"状态栏.搜索内容进度"] = L"content {0} of {1}, {2} found";
    t[L"状态栏.正在搜索"] = L"searching";
    t[L"状态栏.正在搜索内容"] = L"searching content";
  }
  // 12345 gives 1.2 in the ten-thousands part and 20000 gives 2 without a decimal; 0 has no such
  // part. The aggregate case replaces the text, yet the row count must still be stored.
  struct CountCase {
    int count;
    bool aggregate;
    std::wstring text;
  } counts[] = {{12345, false, L"12,345 (1.2万) items"}, {0, false, L"0 items"}, {20000, false, L"20,000 (2万) items"},
                {7, true, L"aggregate"}};
  for (const CountCase& c : counts) {
    g_aggregate = c.aggregate;
    ZemStatusCountText(c.count);
    EXPECT_EQ(w_->rowCount, c.count);
    EXPECT_EQ(w_->statusText, c.text);
  }
  // The processed count alone decides between the plain text and the progress text: with 0 of 2000
  // processed, the plain one is still shown.
  struct ProgressCase {
    bool content;
    int processed, total, found;
    std::wstring text;
  } progress[] = {{true, 0, 2000, 0, L"searching content"},
                  {false, 0, 0, 0, L"searching"},
                  {true, 500, 2000, 7, L"content 500 of 2,000, 7 found"},
                  {false, 12000, 30000, 1, L"12,000 (1.2万) of 30,000 (3万), 1 found"}};
  for (const ProgressCase& c : progress) {
    w_->contentSearch = c.content;
    w_->shared->progressProcessed.store(c.processed);
    w_->shared->progressTotal.store(c.total);
    w_->shared->progressFound.store(c.found);
    EXPECT_EQ(ZemStatusSearchText(w_), c.text);
  }
  // Without a window there is no content flag to read, so the ordinary search text is expected.
  EXPECT_EQ(ZemStatusSearchText(nullptr), L"searching");
  // The tables are shared by the whole program, so the test's texts are removed again.
  for (int i = 0; i < kZemLanguageCount; ++i) ZemLanguageTables()[i].clear();
}

}  // namespace

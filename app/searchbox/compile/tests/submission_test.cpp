/*
 * Checks how box text turns into a submitted search. The first tests need no window and compare
 * the SQL built for content searches and the type number for search modes. The others make a
 * window record and drive it through free functions that work on the current window, then read the
 * record back: its history list, filter, mode, title and search flags. The window must therefore
 * exist before such a call is made. Saves are counted through the recording fake.
 */
#include "app/searchbox/compile/submission.h"

#include <algorithm>

#include "app/core/tests/core_fixture.h"
#include "app/shell/tests/fake_neighbours.h"

namespace {

// The core's set-up with the recording fake's calls cleared.
class Submission : public CoreTest {
 protected:
  void SetUp() override {
    // The base set-up comes first; clearing the fake before it would leave any calls made by that
    // set-up in the counts.
    CoreTest::SetUp();
    FakeReset();
  }
};

// In mode 0 the typed "*" and "?" become "%" and "_", while a typed "%", "_" or backslash is
// escaped. "a_*" thus becomes a, an escaped underscore and "%", inside the outer "%" pair. Mode 2
// keeps "*" as it is. A single quote is doubled in modes 0 and 1 alike.
TEST(ContentSql, PatternsByModeAndCase) {
  const struct {
    const wchar_t* text;
    int mode;
    bool caseOn;
    const char* sql;
  } cases[] = {
      {L"a*b?c", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%a%b_c%'"},
      // A typed "%" or "_" is itself, and the pattern is still a substring.
      {L"my_var", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%my\\_var%'"},
      {L"100%", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%100\\%%'"},
      {L"a_*", 0, true, "SELECT * FROM alltable WHERE FileContent LIKE '%a\\_%%'"},
      {L"a*b_", 2, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%a*b\\_%'"},
      {L"report", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%report%'"},
      {L"report", 0, true, "SELECT * FROM alltable WHERE FileContent LIKE '%report%'"},
      {L"it's", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%it''s%'"},
      {L"a\\b", 0, false, "SELECT * FROM alltable WHERE FileContent ILIKE '%a\\\\b%'"},
      // Regex keeps backslashes (the engine keeps text constants as written).
      {L"it's \\d+", 1, true, "SELECT * FROM alltable WHERE FileContent ~ 'it''s \\d+'"},
      {L"\\d{3}", 1, false, "SELECT * FROM alltable WHERE FileContent ~* '\\d{3}'"},
      {L"a*b", 1, false, "SELECT * FROM alltable WHERE FileContent ~* 'a*b'"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemBuildContentSql(c.text, c.mode, c.caseOn), c.sql);
}

TEST(ContentSql, SearchTypesOfModes) {
  // The first three modes map to themselves; modes 3 and 4 map to the negative types.
  const int expected[] = {0, 1, 2, -3, -4};
  for (int mode = 0; mode < 5; ++mode) EXPECT_EQ(ZemSearchTypeOfMode(mode), expected[mode]);
}

TEST_F(Submission, BackForwardList) {
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemBackForwardPush(w, L"a");
  // Pushing the same text twice in a row adds one entry.
  ZemBackForwardPush(w, L"a");
  EXPECT_EQ(w->backForward.size(), 1u);
  for (int i = 0; i < 205; ++i) ZemBackForwardPush(w, L"t" + std::to_wstring(i));
  EXPECT_EQ(w->backForward.size(), 200u);
  // The one "a" and 205 further texts make 206 entries. The cap of 200 drops the oldest six, "a"
  // and t0 to t4, so the list starts at t5.
  EXPECT_EQ(w->backForward.front(), L"t5");
  EXPECT_EQ(w->backForwardPos, 199);
  ZemHistoryStep(-2);
  EXPECT_EQ(w->backForwardPos, 197);
  // Position 197 counted from t5 is t202, and the step also puts that text into the box.
  EXPECT_EQ(w->boxText, L"t202");
  ZemBackForwardPush(w, L"new");
  // Pushing from position 197 cuts off the two entries ahead of it, leaving 198, and adds the new
  // one.
  EXPECT_EQ(w->backForward.size(), 199u);
  EXPECT_EQ(w->backForward.back(), L"new");
  ZemHistoryStep(5);
  // A step past the end stops at the last entry.
  EXPECT_EQ(w->backForwardPos, 198);
}

TEST_F(Submission, ASearchIsSubmittedWithItsIdAndTitle) {
  ZemSearchWindow* w = BoundRecord(true);
  w->boxText = L"报告";
  ZemStartSearch(true);
  EXPECT_TRUE(w->shared->searching.load());
  EXPECT_GE(w->shared->searchId.load(), 1);
  EXPECT_TRUE(w->errorText.empty());
  EXPECT_EQ(w->pendingHistoryText, L"报告");
  ASSERT_EQ(w->backForward.size(), 1u);
  wchar_t title[64];
  GetWindowTextW(w->hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"报告 - 应用.名称");
  w->boxText.clear();
  ZemStartSearch(false);
  GetWindowTextW(w->hwnd, title, 64);
  EXPECT_EQ(std::wstring(title), L"应用.名称");
  // The search with empty text adds nothing to the history, and the title falls back to the
  // application name alone.
  EXPECT_EQ(w->backForward.size(), 1u);
}

TEST_F(Submission, NothingIsSubmittedWithoutAnIndex) {
  ZemIndexReady().store(false);
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::BindHwnd(MessageWindow());
  w->boxText = L"x";
  ZemStartSearch(false);
  EXPECT_EQ(w->result, nullptr);
  EXPECT_FALSE(w->shared->searching.load());
}

TEST_F(Submission, FilterNames) {
  ZemSearchWindow* w = BoundRecord(true);
  ZemRefreshFilterNames();
  ASSERT_FALSE(ZemFilterNames().empty());
  EXPECT_EQ(ZemFilterNames()[0], L"全部");
  ZemFilterNames() = {L"全部", L"文档", L"图片"};
  // 全部 overrides the other name, so the selection becomes 0. An unknown name gives 0 as the
  // result, and a repeated name is not counted again: three names below give 2.
  EXPECT_EQ(ZemApplyFilterByName({L"文档", L"全部"}), 1);
  EXPECT_EQ(w->selectedFilter, 0);
  EXPECT_EQ(ZemApplyFilterByName({L"不存在"}), 0);
  EXPECT_EQ(ZemApplyFilterByName({L"图片", L"文档", L"图片"}), 2);
  EXPECT_EQ(w->selectedFilter, 2);
}

TEST_F(Submission, SearchModes) {
  ZemSearchWindow* w = BoundRecord(true);
  w->contentSearch = true;
  ZemSetSearchMode(3);
  EXPECT_EQ(w->searchMode, 3);
  // Choosing a mode switches content search off.
  EXPECT_FALSE(w->contentSearch);
  ZemSetSearchMode(5);
  ZemSetSearchMode(-1);
  EXPECT_EQ(w->searchMode, 3);
  // Modes 5 and -1 are outside the range and are ignored, so just the change to 3 saves the
  // configuration.
  EXPECT_EQ(std::count(FakeCalls().begin(), FakeCalls().end(), "ZemSaveConfig"), 1);
}

}  // namespace

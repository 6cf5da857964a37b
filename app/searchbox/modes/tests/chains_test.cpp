// Search chains from links, folder scopes, dropped tokens and tag toggling.
#include "app/searchbox/modes/chains.h"
#include "app/searchbox/tests/box_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

struct Sent {
  std::string query;
  int32_t type;
};
std::vector<Sent>& Submitted() {
  static std::vector<Sent> s;
  return s;
}

class Chains : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    Submitted().clear();
    ZemSetSubmitHookForTests([](const std::string& q, int32_t t) {
      Submitted().push_back({q, t});
      return 1;
    });
  }
  void TearDown() override {
    ZemSetSubmitHookForTests(nullptr);
    BoxTest::TearDown();
  }
  static ZemChainStep Step(int32_t mode, const std::wstring& query, const std::wstring& path = L"") {
    ZemChainStep s;
    s.mode = mode;
    s.query = query;
    s.path = path;
    return s;
  }
};

TEST_F(Chains, StepsBecomeCapsulesAndOneArrayInStepOrder) {
  AddCapsule(kZemDimSize, L">1M");
  const size_t undo = Box().undo.size();
  ZemApplyChain({Step(1, L"ignored", L"D:\\a"), Step(7, L"*.pdf"), Step(-1, L"^x$")}, L"词", 2, 1);
  ASSERT_EQ(Chain().size(), 3u);
  EXPECT_EQ(Chain()[0].dim, kZemDimPath);
  EXPECT_EQ(Chain()[1].dim, 0);
  EXPECT_EQ(Chain()[1].key, L"*.pdf");
  EXPECT_EQ(Chain()[1].queryType, 0);  // mode 7: wildcard
  EXPECT_EQ(Chain()[2].queryType, 1);  // the default mode
  EXPECT_EQ(w_->chain.cursor, 3);
  EXPECT_EQ(Text(), L"词");
  ASSERT_EQ(Submitted().size(), 1u);
  EXPECT_EQ(Submitted()[0].type, -2);
  const std::string& q = Submitted()[0].query;
  const size_t path = q.find("D:\\\\a"), pdf = q.find("*.pdf"), re = q.find("^x$"), words = q.find(ZemWideToUtf8(L"\"搜索词\":\"词\""));
  ASSERT_NE(path, std::string::npos) << q;
  EXPECT_LT(path, pdf);
  EXPECT_LT(pdf, re);
  EXPECT_LT(re, words);
  EXPECT_NE(q.find(ZemWideToUtf8(L"\"搜索模式\":\"SQL\",\"搜索词\":\"词\"")), std::string::npos) << q;  // the box's own mode
  EXPECT_EQ(q.find("ignored"), std::string::npos);
  // No snapshot of the submitted chain (clearing the old one may push one).
  EXPECT_LE(Box().undo.size(), undo + 1);
  if (!Box().undo.empty()) EXPECT_NE(Box().undo.back().capsules.size(), 3u);
}

TEST_F(Chains, APathStepThatCompilesToNothingStaysRedWithoutAStage) {
  ZemApplyChain({Step(-1, L"", L"D:\\*.pdf"), Step(0, L"abc")}, L"", 0, 0);
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].dim, kZemDimPath);
  EXPECT_TRUE(Chain()[0].query.empty());
  EXPECT_TRUE(ZemCapsuleIsRed(Chain()[0]));
  ASSERT_EQ(Submitted().size(), 1u);
  EXPECT_EQ(Submitted()[0].query.find("pdf"), std::string::npos) << Submitted()[0].query;
  // Nothing during a missing engine or with no steps.
  Submitted().clear();
  ZemApplyChain({}, L"x", 0, 0);
  EXPECT_TRUE(Submitted().empty());
  EXPECT_EQ(Chain().size(), 2u);
}

TEST_F(Chains, FoldersAreOnlyAdded) {
  ZemSearchInFolders({L"D:\\a\\", L"E:\\b"});
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L"D:\\a|E:\\b");
  // The same folder again (trailing backslash): nothing changes.
  const size_t undo = Box().undo.size();
  Submitted().clear();
  ZemSearchInFolders({L"D:\\a\\", L"C:\\"});
  EXPECT_EQ(Chain()[0].value, L"D:\\a|E:\\b|C:\\");
  ZemSearchInFolders({L"D:\\a\\"});
  EXPECT_EQ(Chain()[0].value, L"D:\\a|E:\\b|C:\\");
  EXPECT_EQ(Box().undo.size(), undo + 1);
  // With words in the box, they are cleared and the search runs again.
  ZemSetSearchText(L"报告");
  Submitted().clear();
  ZemSearchInFolders({L"E:\\b"});
  EXPECT_EQ(Text(), L"");
  EXPECT_EQ(Submitted().size(), 1u);
  EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(Chains, ADroppedTextIsATagOnlyWhenItIsOneWholeToken) {
  ZemCapsuleTag tag;
  EXPECT_FALSE(ZemCapsuleTagFromText(L"@分类:视频 大片", &tag));
  EXPECT_FALSE(ZemCapsuleTagFromText(L"   ", &tag));
  EXPECT_FALSE(ZemCapsuleTagFromText(L"报告", &tag));
  EXPECT_FALSE(ZemCapsuleTagFromText(L"@文件名:", &tag));
  ASSERT_TRUE(ZemCapsuleTagFromText(L"  @文件名:年度 报告  ", &tag));
  EXPECT_EQ(tag.value, L"年度 报告");
  EXPECT_TRUE(Chain().empty());
}

TEST_F(Chains, TogglingKeepsOneCapsulePerDimension) {
  std::vector<std::wstring> out;
  const std::wstring tag = L" " + ZemDimName(kZemDimName) + L" ";
  ASSERT_TRUE(ZemHostedToggle(tag, L"a", 0, &out));
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L"a");
  ASSERT_TRUE(ZemHostedToggle(tag, L"A", 0, &out));
  EXPECT_TRUE(Chain().empty());
  EXPECT_TRUE(out.empty());
  // Two capsules merge into the first one's place.
  AddCapsule(kZemDimName, L"a|b");
  AddCapsule(kZemDimSize, L">1M");
  AddCapsule(kZemDimName, L"B|c");
  ASSERT_TRUE(ZemHostedToggle(tag, L"d", 1, &out));
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].value, L"a|b|c|d");
  EXPECT_EQ(Chain()[1].dim, kZemDimSize);
  EXPECT_EQ(out, (std::vector<std::wstring>{L"a", L"b", L"c", L"d"}));
  ASSERT_TRUE(ZemHostedToggle(tag, L"x| y |x", 3, &out));
  EXPECT_EQ(Chain()[0].value, L"x|y");
  // A query changes nothing.
  ZemSetSearchText(L"words");
  const size_t undo = Box().undo.size();
  Submitted().clear();
  ASSERT_TRUE(ZemHostedToggle(tag, L"", 4, &out));
  EXPECT_EQ(out, (std::vector<std::wstring>{L"x", L"y"}));
  EXPECT_EQ(Box().undo.size(), undo);
  EXPECT_TRUE(Submitted().empty());
  EXPECT_EQ(Text(), L"words");
  // Refusals change nothing.
  EXPECT_FALSE(ZemHostedToggle(tag, L"q", 5, &out));
  EXPECT_FALSE(ZemHostedToggle(tag, L" ", 0, &out));
  EXPECT_FALSE(ZemHostedToggle(L"nosuchtag", L"q", 0, &out));
  EXPECT_FALSE(ZemHostedToggle(L"", L"q", 0, &out));
  EXPECT_EQ(Chain()[0].value, L"x|y");
}

// A toggle commits an edit in place, as a click elsewhere does: the edited
// value is kept and the words that waited aside go back into the box.
TEST_F(Chains, AToggleCommitsAnEditAndKeepsTheWordsAside) {
  AddCapsule(kZemDimSize, L">1M");
  ZemSetSearchText(L"报告");
  ZemCapsuleBeginEdit(0);
  ASSERT_EQ(w_->chain.editIndex, 0);
  ZemSetSearchText(L">2M");
  ASSERT_EQ(w_->chain.savedWords, L"报告");
  const std::wstring tag = ZemDimName(kZemDimName);
  ASSERT_TRUE(ZemHostedToggle(tag, L"a", 0, nullptr));
  EXPECT_EQ(w_->chain.editIndex, -1);
  EXPECT_EQ(Text(), L"报告");
  EXPECT_EQ(Chain()[0].value, L">2M");
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[1].value, L"a");
}

}  // namespace

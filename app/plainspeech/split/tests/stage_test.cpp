/*
 * Feeds clauses to the recognisers one at a time and compares the chips they append with an
 * expected list, in order. A recogniser either claims the whole clause and returns true, or
 * declines it, and then the list must be as it was before the call. Where a recogniser hands part
 * of a clause back to the splitter, the expected chips come from the same splitter through Nested,
 * so these tests pin how results are combined and not how the rest is read. The fixture holds the
 * clock, drives, fragment memo and work budget steady, since a clause may name a date or a drive.
 */
#include "app/plainspeech/split/stage_recognisers.h"

#include <gtest/gtest.h>

#include <atomic>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// C and D fixed.
class TwoFixedDrives : public ZemDriveSource {
 public:
  // Bit 0 is A, so bits 2 and 3 give C and D.
  uint32_t LogicalDrives() override { return (1u << 2) | (1u << 3); }
  // 3 is the Windows value for a fixed disk.
  int32_t DriveType(wchar_t) override { return 3; }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override {
    const wchar_t dir[] = L"C:\\Windows\\system32";
    const unsigned n = unsigned(ZemLen(dir));
    // Follows the Windows convention: a buffer that is too small gets nothing written and the
    // needed size, terminator included, is returned. The path has 19 characters, so a size of 19
    // returns 20.
    if (n >= size) return n + 1;
    // Running to i == n copies the terminator as well.
    for (unsigned i = 0; i <= n; ++i) buffer[i] = dir[i];
    return n;
  }
  uint64_t TickCount() override { return 100000; }
};

class StageRecognisers : public ZemPinnedClock {
 protected:
  void SetUp() override {
    ZemPinnedClock::SetUp();
    // The source is kept as a pointer to a member of this fixture, so TearDown has to detach it
    // before the fixture is destroyed.
    ZemSetDriveSourceForTests(&drives_);
    // Emptied on both sides of a test, so that no fragment split under other drives or another
    // clock is answered from memory here, or leaks out of here.
    ZemClearFragmentMemo();
    ZemResetWorkBudget();
    // The context points at options_ instead of holding a copy; both live as long as the fixture.
    context_.options = &options_;
  }
  void TearDown() override {
    ZemSetDriveSourceForTests(nullptr);
    ZemClearFragmentMemo();
    ZemPinnedClock::TearDown();
  }
  // The chips a rest splits into one level deeper, as the recognisers see them.
  ZemChipList Nested(const std::wstring& rest) {
    ZemChipList out;
    // The result is dropped on purpose: callers judge by the chips alone and take an empty list to
    // mean that the rest did not split.
    ZemSplitFragment(rest, out, ZemNestSplitContext(context_));
    return out;
  }
  TwoFixedDrives drives_;
  ZemSplitOptions options_{true, false, false, nullptr};
  ZemSplitContext context_;
};

TEST(StageWords, Tables) {
  EXPECT_TABLE(kZemBareKeywordStopWords, 50);
  EXPECT_TABLE(kZemVagueDeterminers, 7);
  EXPECT_TABLE(kZemNeverNegatedAttributeWords, 14);
  EXPECT_TABLE(kZemNamePartWords, 12);
}

// The length limits show in the repeated 报: one character is too short, 12 pass and 13 do not.
// Kind words and extensions such as 图片 and pdf are refused because they mean more than a name, and
// a dot or exclamation mark refuses while a plus sign does not.
TEST(StageWords, BareKeyword) {
  const std::pair<std::wstring, bool> cases[] = {
      {L"报告", true},      {L"Q3报表", true},       {L"报", false},          {std::wstring(13, L'报'), false},
      {L"报告吗", false},   {L"两个文件", false},    {L"报告的", false},      {L"我的照片", false},
      {L"图片", false},     {L"pdf", false},         {L"a.b", false},         {L"报告!", false},
      {L"a+b", true},       {std::wstring(12, L'报'), true}, {L"拿出来", false}, {L"那些个", false},
  };
  for (const auto& [text, yes] : cases) EXPECT_EQ(ZemIsBareKeyword(text), yes) << U8(text);
}

// A negating verb is needed: 不草稿 has only 不 and is declined. A trailing 的 is dropped from the
// keyword, and a drive, a time or an "or" after the verb makes the clause something other than a
// plain keyword.
TEST_F(StageRecognisers, NegatedKeyword) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"不包含草稿", L"草稿"}, {L"不包含草稿的", L"草稿"}, {L"不要临时", nullptr}, {L"不含C盘", nullptr},
      {L"不包含昨天", nullptr}, {L"不包含A或者B", nullptr}, {L"不草稿", nullptr},   {L"草稿", nullptr},
  };
  for (const auto& [text, keyword] : cases) {
    // A declined clause must leave the output string alone, which the preset text makes visible.
    std::wstring out = L"untouched";
    const bool ok = ZemMatchNegatedKeyword(context_, text, out);
    EXPECT_EQ(ok, keyword != nullptr) << U8(text);
    EXPECT_EQ(U8(out), U8(keyword ? keyword : L"untouched")) << U8(text);
  }
  ZemChipList list;
  EXPECT_TRUE(ZemAddNegatedNameChip(list, L"a+b"));
  ASSERT_EQ(list.size(), 1u);
  // The keyword is escaped before it goes into the negative lookahead. Left bare, the plus in a+b
  // would be a quantifier, and the pattern would exclude names with "ab" or "aab" instead of the
  // literal text.
  EXPECT_EQ(list[0], (ZemChip{1, L"^(?!(?:.*(?:a\\+b)))", 1, -1, -2}));
}

TEST_F(StageRecognisers, DepthPhrases) {
  struct Case {
    const wchar_t* clause;
    int32_t dim;  // 0: not claimed
    const wchar_t* value;
    const wchar_t* before;  // the rest split before the chip
    const wchar_t* after;   // and after it
  };
  // An ordinal level such as 第三层 may stand alone, but the comparison 子文件数大于100 is claimed only
  // with something after it. A sort phrase as the rest makes the whole clause decline.
  const Case cases[] = {
      {L"深度大于2的文件", 18, L"深度大于2", L"", L"文件"},
      {L"子文件数大于100的文件夹", 19, L"子文件数大于100", L"", L"文件夹"},
      {L"第三层的文档", 18, L"第三层", L"", L"文档"},
      {L"第三层", 18, L"第三层", L"", L""},
      // The folder the level counts goes with it; the rest is split alone.
      {L"第二级目录里的文档", 18, L"第二级", L"", L"文档"},
      {L"第2级文件夹里的照片", 18, L"第2级", L"", L"照片"},
      {L"第三层子文件夹", 18, L"第三层", L"", L"文件夹"},
      {L"子文件数大于100", 0, L"", L"", L""},
      {L"深度大于2的按大小排序", 0, L"", L"", L""},
  };
  for (const Case& c : cases) {
    ZemChipList expected;
    bool claimed = c.dim != 0;
    if (claimed) {
      if (*c.before) expected = Nested(c.before);
      // The depth chip keeps the user's wording as its value; it is not turned into a number here.
      expected.push_back(ZemChip{c.dim, c.value, -1, -1, -2});
      if (*c.after) {
        // A side must split into at least one chip (kind words do once the
        // kind-head recogniser is linked; until then the form declines).
        const ZemChipList after = Nested(c.after);
        claimed = !after.empty();
        expected.insert(expected.end(), after.begin(), after.end());
      }
    }
    // When the rest does not split, the depth chip must not be left behind either, so the expected
    // list is emptied completely.
    if (!claimed) expected.clear();
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeDepthPhrase(c.clause, list, context_), claimed) << U8(c.clause);
    EXPECT_EQ(list, expected) << U8(c.clause);
  }
  // A side that splits into a chip: the time chips of 昨天修改 after the depth chip.
  ZemChipList after = Nested(L"昨天修改");
  // Without this the comparison below could pass with nothing after the depth chip.
  ASSERT_FALSE(after.empty());
  ZemChipList list;
  ASSERT_TRUE(ZemRecognizeDepthPhrase(L"深度大于2的昨天修改", list, context_));
  ZemChipList expected = {ZemChip{18, L"深度大于2", -1, -1, -2}};
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(list, expected);
}

// The last 的 divides conditions from keyword: 昨天的会议的纪要 gives 昨天的会议 and 纪要. The right side has to
// be a bare keyword, so 昨天修改的pdf is declined although its left side is the same as in the first
// row.
TEST_F(StageRecognisers, ModifiedKeyword) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* conditions;  // split one level deeper first; null: declined
    const wchar_t* keyword;
  };
  const Case cases[] = {
      {L"昨天修改的报告", L"昨天修改", L"报告"},
      {L"昨天修改的pdf", nullptr, nullptr},
      {L"昨天的会议的纪要", L"昨天的会议", L"纪要"},
      {L"按大小排序的报告", nullptr, nullptr},
      {L"D盘里", nullptr, nullptr},
      {L"D盘里发票、合同", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // A chip already in the list stands for work done by an earlier stage. The recogniser must
    // append after it, and on declining must leave just that one.
    ZemChipList list = {ZemChip{20, L"mine", -1, -1, -2}};
    const bool ok = ZemRecognizeModifiedKeyword(c.clause, list, context_);
    EXPECT_EQ(ok, c.conditions != nullptr) << U8(c.clause);
    if (!ok) {
      EXPECT_EQ(list.size(), 1u) << U8(c.clause);
      continue;
    }
    ZemChipList expected = {ZemChip{20, L"mine", -1, -1, -2}};
    for (const ZemChip& chip : Nested(c.conditions)) expected.push_back(chip);
    // The keyword chip comes last, after whatever the conditions split into.
    expected.push_back(ZemChip{1, c.keyword, 1, -1, -2});
    EXPECT_EQ(list, expected) << U8(c.clause);
  }
  // Left not split but a negated keyword: the excluding chip, then the keyword.
  ZemChipList list;
  ASSERT_TRUE(ZemRecognizeModifiedKeyword(L"不含草稿的方案", list, context_));
  EXPECT_EQ(list, (ZemChipList{{1, L"^(?!(?:.*(?:草稿)))", 1, -1, -2}, {1, L"方案", 1, -1, -2}}));
}


TEST(StageWords, MoreTables) {
  EXPECT_TABLE(kZemKindTailWords, 24);
  EXPECT_TABLE(kZemKindTailStopWords, 52);
  EXPECT_TABLE(kZemContainsVerbs, 43);  // the folder-prefix recogniser's refusals
  EXPECT_TABLE(kZemCategoryWords, 4);
  EXPECT_TABLE(kZemNegatedKeywordConnectors, 6);
  EXPECT_TABLE(kZemTopicRelationWords, 8);
  EXPECT_TABLE(kZemArchiveWords, 5);
  EXPECT_TABLE(kZemNeverExtensionWords, 6);
  // These three are single strings used as character sets, so their length is the number of
  // characters.
  EXPECT_EQ(std::wstring(kZemKeywordFinalParticles).size(), 13u);
  EXPECT_EQ(std::wstring(kZemNegatedKeywordTimeChars).size(), 9u);
  EXPECT_EQ(std::wstring(kZemPlaceChars).size(), 6u);
  EXPECT_EQ(kZemTopicRefusals.size(), 10u);
}

// One topic per refusal row, each meeting that row alone; the plain topic
// passes them all.
TEST(StageWords, TopicRefusalRows) {
  EXPECT_FALSE(ZemTopicRefused(L"预算"));
  // 24 characters is the longest topic accepted; the last check of this test goes one past it.
  EXPECT_FALSE(ZemTopicRefused(std::wstring(24, L'甲')));
  const wchar_t* const refused[] = {
      L"", L"预算的表", L"盒里和袋", L"盒子里", L"什么预算", L"(预算)", L"今年预算",
      L"预算3", L"预算或决算", L"开头预算",
  };
  // Ties the samples to the table: adding a refusal row fails here until a topic that meets it is
  // added too.
  ASSERT_EQ(std::size(refused), kZemTopicRefusals.size());
  for (size_t i = 0; i < std::size(refused); ++i) EXPECT_TRUE(ZemTopicRefused(refused[i])) << i;
  EXPECT_TRUE(ZemTopicRefused(std::wstring(25, L'甲')));
}

TEST_F(StageRecognisers, TopicPhrases) {
  // The table below keeps a raw pointer into this string, so it must outlive the loop and stay
  // unmodified.
  const std::wstring topic24(24, L'甲');
  struct Case {
    std::wstring clause;
    const wchar_t* topic;  // null: declined
  };
  // A closing 的 is required, which is why 关于预算 is declined and 关于预算的 is not. Times and
  // alternatives inside the topic are refused, as is a topic of 25 characters.
  const Case cases[] = {
      {L"关于预算", nullptr},         {L"关于的文件", nullptr},   {L"关于2023年预算的表格", nullptr},
      {L"有关合同的", nullptr},       {L"和合同相关的", L"合同"}, {L"关于预算的", L"预算"},
      {L"关于" + topic24 + L"的", topic24.c_str()}, {L"关于" + topic24 + L"甲的", nullptr},
      {L"关于昨天的", nullptr},       {L"关于草稿或者合同的", nullptr},
  };
  for (const Case& c : cases) {
    ZemChipList list = {ZemChip{20, L"mine", -1, -1, -2}};
    const bool ok = ZemRecognizeTopicPhrase(c.clause, list, context_);
    EXPECT_EQ(ok, c.topic != nullptr) << U8(c.clause);
    if (ok) EXPECT_EQ(list, (ZemChipList{{20, L"mine", -1, -1, -2}, {1, c.topic, 1, -1, -2}})) << U8(c.clause);
    else EXPECT_EQ(list.size(), 1u) << U8(c.clause);
  }
  // Connectives are stripped from the front and particles from the back until none is left: 和与 and
  // 的了 both go.
  EXPECT_EQ(ZemCleanTopicText(L"和与合同的了"), L"合同");
  // Stripping stops before the text would become empty.
  EXPECT_EQ(ZemCleanTopicText(L"和"), L"和");
}

TEST_F(StageRecognisers, ExtensionPhrases) {
  struct Case {
    const wchar_t* clause;
    // One field gives both expectations: an empty list means that the call returns false and adds
    // nothing.
    ZemChipList chips;  // empty: declined
  };
  // The container gives a type chip, then the content gives a second one. Ordinary content becomes
  // an escaped pattern, so a.b turns into a\.b and its dot matches only a dot, while a kind word
  // such as 照片 gets a chip of dimension 15. A folder is not a file type, so 文件夹里有合同 is declined.
  const Case inside[] = {
      {L"pdf里有合同", {{12, L"pdf", -1, -1, -2}, {2, L"合同", 1, -1, -2}}},
      {L"压缩包里有照片的", {{12, L"压缩包", -1, -1, -2}, {15, L"照片", -1, -1, -2}}},
      {L"pdf里有A或者B", {}},
      {L"文件夹里有合同", {}},
      {L"pdf里有a.b", {{12, L"pdf", -1, -1, -2}, {2, L"a\\.b", 1, -1, -2}}},
  };
  for (const Case& c : inside) {
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeExtInside(c.clause, list, context_), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
  // The attribute chip comes before the type chip although the clause names the type first; the
  // comparison depends on that order.
  const Case attribute[] = {
      {L"pdf是只读的", {{8, L"只读", -1, -1, -2}, {12, L"pdf", -1, -1, -2}}},
      {L"pdf是的", {}},
      {L"是只读文件的", {}},
      {L"pdf是只读或隐藏的", {}},
  };
  for (const Case& c : attribute) {
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeExtIsAttribute(c.clause, list), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
}

TEST_F(StageRecognisers, FoldersAndKindTails) {
  struct Case {
    const wchar_t* clause;
    ZemChipList chips;  // empty: declined
  };
  // A place word such as 里 or 下 must follow the folder word. With two folder words the cut is at
  // the last one, so A文件夹的B is a single name. A drive in front of 文件夹 is not a folder name.
  const Case folders[] = {
      {L"工作文件夹", {}},
      {L"工作文件夹里", {{1, L"工作", 0, 1, -2}}},
      {L"工作文件夹里面文档", {}},
      {L"D盘文件夹里的", {}},
      {L"A文件夹的B文件夹里的", {{1, L"A文件夹的B", 0, 1, -2}}},
      {L"位于项目目录下的", {{1, L"项目", 0, 1, -2}}},
  };
  for (const Case& c : folders) {
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeNamedFolder(c.clause, list, context_), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
  // Declined when a containing verb follows, when the text after the folder word is no name for
  // this form, and when nothing follows the place word.
  for (const wchar_t* clause : {L"文件夹里面包含图片", L"文件夹abc", L"文件夹里"}) {
    ZemChipList list;
    EXPECT_FALSE(ZemFolderPrefixNames(clause, list, context_)) << U8(clause);
    EXPECT_TRUE(list.empty());
  }
  // The longest kind word at the end wins: 会议日志文件 gives 会议 and 日志文件, not 会议日志 and 文件. A kind word
  // alone has no keyword in front of it and is declined.
  const Case tails[] = {
      {L"合同文档", {{1, L"合同", 1, -1, -2}, {12, L"文档", -1, -1, -2}}},
      {L"照片", {}},
      {L"会议日志文件", {{1, L"会议", 1, -1, -2}, {12, L"日志文件", -1, -1, -2}}},
      {L"5G视频", {}},
      {L"2023.1图片", {}},
      {L"分组文件", {}},
      {L"合同、发票文档", {}},
  };
  for (const Case& c : tails) {
    ZemChipList list;
    EXPECT_EQ(ZemRecognizeKindTail(c.clause, list), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
}

TEST_F(StageRecognisers, CategoryPhrases) {
  const std::vector<std::wstring> names = {L"工作文档", L"图片", L"音乐", L"视频"};
  // Points at a local vector, so the context must not be used for categories once this test body
  // ends.
  context_.categories = &names;
  struct Case {
    const wchar_t* clause;
    const wchar_t* value;  // null: declined
  };
  // The value must be one of the names above, so 照片 is declined. Negation is written as a leading
  // ! and alternatives are joined with |, but the two together are declined.
  const Case cases[] = {
      {L"分类是工作文档的", L"工作文档"}, {L"分类工作文档", L"工作文档"}, {L"不是视频类别的", L"!视频"},
      {L"不是视频或音乐类别的", nullptr}, {L"分类是", nullptr},           {L"昨天修改的，分类为音乐", nullptr},
      {L"分类是照片", nullptr},           {L"图片或音乐类别的", L"图片|音乐"},
  };
  for (const Case& c : cases) {
    ZemChipList list;
    const bool ok = ZemRecognizeCategoryPhrase(c.clause, list, context_);
    EXPECT_EQ(ok, c.value != nullptr) << U8(c.clause);
    if (ok) EXPECT_EQ(list, (ZemChipList{{7, c.value, -1, -1, -2}})) << U8(c.clause);
  }
  ZemChipList list;
  ZemSplitContext deep = context_;
  // Depth is set on a copy so the later check still runs at the fixture's own depth. 图片 is a
  // listed name, so here it is the depth that makes the call decline.
  deep.depth = 3;
  EXPECT_FALSE(ZemRecognizeCategoryPhrase(L"分类是图片", list, deep));
  // With no category list there is nothing to match a name against, so the same clause is declined
  // at normal depth too.
  context_.categories = nullptr;
  EXPECT_FALSE(ZemRecognizeCategoryPhrase(L"分类是图片", list, context_));
  EXPECT_TRUE(list.empty());
}

}  // namespace

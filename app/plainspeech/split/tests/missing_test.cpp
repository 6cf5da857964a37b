/*
 * Pins how a clause that names a category is judged against the known names, how a list of
 * category names is parsed, and when a column word inside a text is only incidental. Expectations
 * are mostly tables of a text and its verdict, walked by one loop. The incidental check also
 * consults a replaceable action-phrase test that outlives a single call, so the test that installs
 * a fake must put the previous one back. A last group covers the options probe and one numeric
 * code.
 */
#include "app/plainspeech/split/missing.h"

#include <gtest/gtest.h>

#include <set>

#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

TEST(SplitMissing, TableCounts) {
  EXPECT_TABLE(kZemMissingColumnWords, 161);
  EXPECT_EQ(U8(kZemMissingColumnWords[0]), U8(L"打印分辨率"));
  EXPECT_EQ(U8(kZemMissingColumnWords[160]), U8(L"透明"));
  ASSERT_EQ(kZemMediaColumnPairs.size(), 135u);
  std::set<std::wstring> words;
  // insert() reports false for a repeat, so one word cannot be paired with two columns.
  for (const ZemMediaColumnPair& p : kZemMediaColumnPairs) EXPECT_TRUE(words.insert(p.word).second) << U8(p.word);
  EXPECT_EQ(U8(kZemMediaColumnPairs[0].word), U8(L"播放时长"));
  EXPECT_EQ(U8(kZemMediaColumnPairs[134].column), U8(L"程序位数"));
  // A longer word stands before the shorter one it begins with.
  for (size_t i = 0; i < kZemMissingColumnWords.size(); ++i)
    for (size_t j = i + 1; j < kZemMissingColumnWords.size(); ++j)
      EXPECT_FALSE(ZemStartsWith(kZemMissingColumnWords[j], kZemMissingColumnWords[i], false))
          << U8(kZemMissingColumnWords[i]) << " before " << U8(kZemMissingColumnWords[j]);
}

// A clause is missing its category when it has a category head and a value, and part of that value
// is not among the names. In 分类为照片和旅行 the value splits at 和: 照片 is known but 旅行 is not, so the
// verdict is true. A null or empty name list gives false, since there is nothing to compare with.
TEST(SplitMissing, DetectMissingDimension) {
  const std::vector<std::wstring> photos = {L"照片", L"工作"};
  const std::vector<std::wstring> other = {L"工作"};
  const std::vector<std::wstring> none;
  struct Case {
    const wchar_t* clause;
    const std::vector<std::wstring>* names;
    bool missing;
  } cases[] = {
      {L"分类是照片", &photos, false},
      {L"分类是照片", &other, true},
      {L"分类不是照片", &other, false},
      {L"分类是照片", nullptr, false},  // no category names at all
      {L"分类是照片", &none, false},
      {L"文件分类：照片", &other, true},
      {L"分类为照片和工作", &photos, false},
      {L"分类为照片和旅行", &photos, true},
      {L"类别照片的文件", &photos, false},  // the value ends at 的
      {L"类别旅行的文件", &photos, true},
      {L"种类是非照片", &photos, false},  // a negated known name
      {L"分类", &other, false},  // no value
      {L"分类是", &other, false},
      {L"分类的文件", &other, true},  // 的 at position 0 does not end the value
      {L"照片", &other, false},  // no category head
      {L"", &other, false},
      {L"   ", &other, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemDetectMissingDimension(c.clause, c.names), c.missing) << U8(c.clause);
}

// One unknown item fails the whole list, as 旅行 does in 照片|旅行. A match is written as names joined
// by |, each negated one marked with !, and negateAll marks them without a negation word in the
// text. "Not" is among the names so that a negation word with nothing after it can be looked up as
// a name.
TEST(SplitMissing, MatchCategoryList) {
  const std::vector<std::wstring> names = {L"照片", L"工作", L"Not"};
  struct Case {
    const wchar_t* text;
    bool negateAll;
    const wchar_t* out;  // null: no match
  } cases[] = {
      {L"照片", false, L"照片"},
      {L"照片、工作", false, L"照片|工作"},
      {L"照片或者工作", true, L"!照片|!工作"},
      {L"照片 以及 不是工作", false, L"照片|!工作"},
      {L"非照片，！工作", false, L"!照片|!工作"},
      {L"NOT照片", false, L"!照片"},  // caseless lead word
      {L"Not", false, L"Not"},        // a negation word alone is a name
      {L"照片|旅行", false, nullptr},
      {L"||", false, nullptr},
      {L"", false, nullptr},
  };
  for (const Case& c : cases) {
    // The preset text shows that a failed match leaves the output untouched, so callers may keep
    // an earlier value in it.
    std::wstring out = L"unchanged";
    const bool ok = ZemMatchCategoryList(c.text, &names, out, c.negateAll);
    EXPECT_EQ(ok, c.out != nullptr) << U8(c.text);
    EXPECT_EQ(U8(out), U8(c.out ? c.out : L"unchanged")) << U8(c.text);
  }
  std::wstring out;
  EXPECT_FALSE(ZemMatchCategoryList(L"照片", nullptr, out, false));
}

TEST(SplitMissing, BadInput) {
  const std::vector<std::wstring> names = {L"照片"};
  std::wstring big(10000, L'分');
  std::wstring odd = L"分类是\x0001\xD800照片";
  // Appended separately because building a string from a literal stops at the first NUL.
  odd.push_back(L'\0');
  const struct {
    std::wstring text;
    bool missing;
  } cases[] = {{big, false}, {odd, true}, {L"分类是" + big, true}, {std::wstring(L"分类") + L'\0', true}};
  // The NUL after 分类 counts as a value, so that case is missing although 分类 alone is not. The
  // 10000 repeats of 分 never form the head 分类 and give false. The sizes 10000, 8, 10003 and 3 tell
  // the cases apart in a failure message.
  for (const auto& [s, missing] : cases) {
    EXPECT_EQ(ZemDetectMissingDimension(s, &names), missing) << s.size();
    std::wstring out;
    EXPECT_FALSE(ZemMatchCategoryList(s, &names, out, false));
  }
}

// The fake is a free function with no state of its own, so it notes its arguments here; clear this
// before each use.
std::vector<std::wstring> g_asked;
bool FakeActionPhrase(const std::wstring& before) {
  g_asked.push_back(before);
  return before == L"下载";
}

// pos and len mark the column word inside the text: 2 and 3 pick 关键词 out of 带有关键词的文件. A range that
// is empty or runs past the end is never incidental.
TEST(SplitMissing, IncidentalColumnWord) {
  struct Case {
    const wchar_t* text;
    size_t pos, len;
    bool incidental;
  } cases[] = {
      {L"带有关键词的文件", 2, 3, true},  // part of 带有关键词
      {L"关键词是abc", 0, 3, false},
      {L"作者们的文档", 0, 2, true},  // 们 cannot follow a column word
      {L"作者是张三", 0, 2, false},
      {L"重复文件", 0, 2, false},  // never incidental
      {L"没有作者们", 2, 2, false},  // asked for after 没有
      {L"查看作者们", 2, 2, false},
      {L"作者", 0, 2, false},  // nothing follows
      {L"4k视频", 0, 2, false},  // ASCII phrase
      {L"作者", 1, 5, false},  // does not fit
      {L"作者", 0, 0, false},
      {L"", 0, 0, false},
      {L"作者x", 0, 2, false},
      {L"下载的作者x", 3, 2, false},  // no action-phrase test linked
  };
  // Must run before the fake is installed: 下载的作者x expects false only because nothing recognises 下载
  // as an action.
  for (const Case& c : cases)
    EXPECT_EQ(ZemIsIncidentalColumnWordAt(c.text, c.pos, c.len), c.incidental) << U8(c.text) << " " << c.pos;

  const ZemActionPhraseTest previous = ZemSetActionPhraseTest(&FakeActionPhrase);
  g_asked.clear();
  // Both particles, 的 and 地, are dropped before the question is asked, so the fake sees 下载 and not
  // 下载的地.
  EXPECT_TRUE(ZemIsIncidentalColumnWordAt(L"下载的地作者x", 4, 2));
  EXPECT_FALSE(ZemIsIncidentalColumnWordAt(L"上传的作者x", 3, 2));
  EXPECT_TRUE(ZemIsIncidentalColumnWordAt(L"下载的作者们", 3, 2));
  EXPECT_EQ(g_asked, (std::vector<std::wstring>{L"下载", L"上传"}));  // 作者们 decided by the follower rule
  // The checks above are EXPECTs, which carry on after a failure, so this restore is still
  // reached.
  ZemSetActionPhraseTest(previous);
}

TEST(SplitOptions, ProbeAndCodes) {
  // Null options and options without a probe both give null, so a caller has to test the result
  // before calling it.
  EXPECT_EQ(ZemOptionsProbe(nullptr), nullptr);
  ZemSplitOptions options;
  EXPECT_EQ(ZemOptionsProbe(&options), nullptr);
  options.probe = [](const wchar_t*) -> int32_t { return 2; };
  // ASSERT, because the next line calls through the result.
  ASSERT_NE(ZemOptionsProbe(&options), nullptr);
  EXPECT_EQ(ZemOptionsProbe(&options)(L"C:\\"), 2);
  EXPECT_EQ(int(kZemNlPathNotIndexed), 5);
}

}  // namespace

/*
 * Feeds clauses on file names and file content to ZemNameKeywordChips and compares the resulting
 * chips field by field; name chips carry a regular expression as their value. The Extractor
 * fixture wraps the call twice, with name subjects as dim 1 and content subjects as dim 2. A
 * refused clause must add no chips. The last test is separate: it holds the shape search against a
 * plain scan on random text.
 */
#include <gtest/gtest.h>
#include <pcre2.h>

#include <random>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_keywords.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/tests/pinned_clock.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

ZemChip Name(const std::wstring& v) { return ZemChip{1, v, 1, -1, -2}; }
ZemChip Content(const std::wstring& v) { return ZemChip{2, v, 1, -1, -2}; }
ZemChip Ext(const std::wstring& v) { return ZemChip{12, v, -1, -1, -2}; }

TEST(NameKeywords, TablesAreComplete) {
  EXPECT_TABLE(kZemContentSubjectWords, 11);
  EXPECT_TABLE(kZemContentRefusals, 8);
  EXPECT_TABLE(kZemContentEndings, 26);
  EXPECT_TABLE(kZemOnlyPhrases, 11);
  EXPECT_TABLE(kZemRemainderWords, 29);
}

// Uses the caseless UTF-8 mode. The length is passed explicitly, so the pattern needs no
// terminator.
bool Compiles(const std::wstring& pattern) {
  const std::string p = U8(pattern);
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* re =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(p.data()), p.size(), PCRE2_UTF | PCRE2_CASELESS, &code, &offset,
                    nullptr);
  if (re) pcre2_code_free(re);
  return re != nullptr;
}

class Extractor : public ZemPinnedClock {
 protected:
  ZemChipList Names(const std::wstring& clause, bool* ok = nullptr) {
    ZemChipList list;
    const bool r = ZemNameKeywordChips(clause, kZemNameSubjectWords, 1, list, false, false);
    if (ok) *ok = r;
    if (!r) {
      EXPECT_TRUE(list.empty()) << U8(clause);
    }
    return list;
  }
  // Drops the return value, so callers here see a refusal just as an empty list.
  ZemChipList Contents(const std::wstring& clause) {
    ZemChipList list;
    ZemNameKeywordChips(clause, kZemContentSubjectWords, 2, list, false, false);
    return list;
  }
};

// 是 anchors a shape but not a literal: 是8位数字 gives ^[0-9]{8}$, while 是abc gives plain abc. 或
// merges its sides into one pattern, 和 gives two chips. A kind or type word becomes a dim 12 chip
// after the name chips, and that order counts in the comparison.
TEST_F(Extractor, NameExamples) {
  struct Case {
    const wchar_t* clause;
    ZemChipList chips;  // empty: refused
  } cases[] = {
      {L"文件名是纯数字", {Name(L"^[0-9]+$")}},
      {L"文件名包含数字", {Name(L"[0-9]")}},
      {L"名字是中文", {Name(L"^[\\p{sc:Han}]+$")}},
      {L"文件名包含8位数字", {Name(L"(?:^|[^0-9])[0-9]{8}(?![0-9])")}},
      {L"文件名是8位数字", {Name(L"^[0-9]{8}$")}},
      {L"纯数字报告", {}},
      {L"文件名包含报告数字", {Name(L"报告数字")}},
      {L"数字和字母结尾", {}},
      {L"名字不包含数字和字母", {Name(L"^[^0-9A-Za-z]*$")}},
      {L"名字不包含纯数字", {Name(L"^(?!(?:[0-9]+$))")}},
      {L"名字只能包含数字或字母", {Name(L"^[0-9A-Za-z]+$")}},
      {L"名字只能包含纯数字", {}},
      {L"名字以abc开头", {Name(L"^abc")}},
      {L"以abc开头", {}},
      {L"文件名是abc", {Name(L"abc")}},
      {L"文件名是a.b", {Name(L"a\\.b")}},
      {L"文件名是报告*.docx", {Name(L"^报告.*\\.docx$")}},
      {L"报告*.docx", {}},
      {L"pdf的文件名包含合同", {Name(L"合同"), Ext(L"pdf")}},
      {L"文件名是abc排前面", {}},
      {L"中文或英文", {Name(L"[\\p{sc:Han}A-Za-z]")}},
      {L"纯数字或纯英文", {Name(L"(?:^[0-9]+$)|(?:^[A-Za-z]+$)")}},
      {L"文件名是a或b", {Name(L"[ab]")}},
      {L"文件名包含报告和合同", {Name(L"报告"), Name(L"合同")}},
      {L"只能包含", {}},
      {L"排除abc", {}},
      {L"子文件夹的名字包含abc", {Name(L"abc"), Ext(L"子文件夹")}},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const ZemChipList got = Names(c.clause, &ok);
    EXPECT_EQ(ok, !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(got, c.chips) << U8(c.clause);
    for (const ZemChip& chip : got) {
      // Dim 12 values such as pdf are plain words, so they are not compiled.
      if (chip.dim == 1) {
        EXPECT_TRUE(Compiles(chip.value)) << U8(chip.value);
      }
    }
  }
}

TEST_F(Extractor, EpisodesAndContent) {
  std::wstring episode;
  ASSERT_TRUE(ZemEpisodeRegex(L"12集", episode));
  // The expected pattern is built from 12集, which ties 集数是12 to the same reading.
  EXPECT_EQ(Names(L"集数是12"), ZemChipList{Name(episode)});
  EXPECT_EQ(Names(L"集数"), ZemChipList{Name(L"(?:[Ee][Pp]?\\.?[0-9]+|第[0-9]+[集话]|[Ss][0-9]+[Ee][0-9]+)")});
  EXPECT_EQ(Contents(L"内容包含张三和李四"), (ZemChipList{Content(L"张三"), Content(L"李四")}));
  EXPECT_EQ(Contents(L"内容包含张三或李四"), ZemChipList{Content(L"(?:张三)|(?:李四)")});
  // A clause with a negated half is refused whole; keeping 张三 alone would lose the condition on
  // 李四.
  EXPECT_TRUE(Contents(L"内容包含张三但是不包含李四").empty());
}

TEST(ShapeSearch, IndexAgreesWithPlainScan) {
  const std::vector<ZemNameShapeRule>& rules = ZemNameShapeRules();
  std::vector<std::wstring> texts = {L"纯数字报告", L"文件名包含8位数字", L"开头是中文结尾是数字", L"uuid", L""};
  // The fixed seed makes a failing text come back on the next run.
  std::mt19937 rng(11);
  const wchar_t kNoise[] = L"abc12的是名文件数字中英开头结尾纯";
  for (int i = 0; i < 10000; ++i) {
    std::wstring s;
    const int pieces = 1 + int(rng() % 4);
    for (int k = 0; k < pieces; ++k) {
      // Mixes whole keys with single characters, so that keys touch, overlap or break off. The
      // noise index leaves out the terminating zero of kNoise.
      if (rng() % 2)
        s += rules[rng() % rules.size()].key;
      else
        s += kNoise[rng() % (std::size(kNoise) - 1)];
    }
    texts.push_back(s);
  }
  for (const std::wstring& t : texts) {
    size_t a = 0, b = 0;
    const int x = ZemFindShapeRuleIn(t, a), y = ZemFindShapeRuleInPlain(t, b);
    ASSERT_EQ(x, y) << U8(t);
    // A miss is a negative index, and the positions are compared just for hits.
    if (x >= 0) {
      ASSERT_EQ(a, b) << U8(t);
    }
  }
}

}  // namespace

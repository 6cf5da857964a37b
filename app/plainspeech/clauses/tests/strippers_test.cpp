/*
 * Checks the helpers that cut lead-in words off a clause: quantifiers, storage verbs, hazy
 * wording, folder scopes and quantities. Most edit the string in place, while ZemStripHazyPrefix
 * writes the remainder to a second string. The cases pair each cut with a near miss, because a
 * stripper that takes too much loses the words that later steps need.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Equal in and out mean that the text must stay untouched.
struct InOut {
  const wchar_t* in;
  const wchar_t* out;
};

TEST(Strippers, TablesAreComplete) {
  EXPECT_TABLE(kZemEachPrefixWords, 8);
  EXPECT_TABLE(kZemStorageVerbs, 28);
  EXPECT_TABLE(kZemHazyPhrases, 44);
  EXPECT_TABLE(kZemDemonstratives, 57);
  EXPECT_TABLE(kZemFolderInsideWords, 33);
  EXPECT_TABLE(kZemScopeFolderWords, 2);
  EXPECT_TABLE(kZemScopeDemonstratives, 9);
  EXPECT_TABLE(kZemManyWords, 8);
  // The measure words and quantifiers are the value parsers' own lists.
  EXPECT_TABLE(kZemMeasureWords, 24);
  EXPECT_TABLE(kZemEachWords, 13);
  // The long form stands first and the bare 每 last. In a scan that takes the first hit the reverse
  // order would cut only 每 from 每一种 and leave 一种 behind.
  EXPECT_STREQ(kZemEachWords[0], L"每一种");
  EXPECT_STREQ(kZemEachWords[12], L"每");
}

TEST(Strippers, EachAndStorage) {
  // 所有盘 keeps its quantifier, 所有 alone is not cut down to nothing, and a leading 的 goes even
  // without a quantifier.
  for (const InOut& c : std::initializer_list<InOut>{{L"所有的图片", L"图片"},
                                                     {L"所有盘", L"所有盘"},
                                                     {L"全部是", L"全部是"},
                                                     {L"每一个文件", L"文件"},
                                                     {L"的照片", L"照片"},
                                                     {L"所有", L"所有"}}) {
    std::wstring t = c.in;
    ZemStripEachPrefix(t);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  std::wstring t = L"保存在D盘";
  EXPECT_TRUE(ZemStripStorageVerb(t));
  EXPECT_EQ(t, L"D盘");
  // Cutting 在 here would leave an empty string, so the call reports false and changes nothing.
  t = L"在";
  EXPECT_FALSE(ZemStripStorageVerb(t));
  EXPECT_EQ(t, L"在");
}

TEST(Strippers, Hazy) {
  // The seed x tells a written empty remainder from one that was never written.
  std::wstring rest = L"x";
  EXPECT_TRUE(ZemStripHazyPrefix(L"想不起来叫啥的那个报告", rest));
  EXPECT_EQ(rest, L"报告");
  EXPECT_TRUE(ZemStripHazyPrefix(L"这一些照片", rest));
  EXPECT_EQ(rest, L"照片");
  // The single step accepts 这个 and returns an empty rest; the repeating version below does not, so
  // a clause never vanishes through it in this case.
  EXPECT_TRUE(ZemStripHazyPrefix(L"这个", rest));
  EXPECT_EQ(rest, L"");
  rest = L"x";
  EXPECT_FALSE(ZemStripHazyPrefix(L"这", rest));
  EXPECT_EQ(rest, L"x");
  // Several cuts in a row are needed here: the opening 我记得, then 之前说的, then 那份, until 合同 remains.
  std::wstring t = L"我记得之前说的那份合同";
  ZemStripHazyPrefixes(t);
  EXPECT_EQ(t, L"合同");
  t = L"这个";
  ZemStripHazyPrefixes(t);  // an empty rest is not taken
  EXPECT_EQ(t, L"这个");
}

TEST(Strippers, FolderScope) {
  // A scope needs a word like 当前 or 这个 before the folder and some text after the 的. It may also
  // stand in the middle: 报告的当前目录的图片 loses the scope and keeps 报告的.
  struct Case {
    const wchar_t* in;
    bool dropped;
    const wchar_t* out;
  } cases[] = {
      {L"当前文件夹里的图片", true, L"图片"},     {L"属于这个目录的文件", true, L"文件"},
      {L"这个文件夹里的照片", true, L"照片"},     {L"文件夹里的图片", false, L"文件夹里的图片"},
      {L"当前目录的", false, L"当前目录的"},      {L"报告的当前目录的图片", true, L"报告的图片"},
  };
  for (const Case& c : cases) {
    std::wstring t = c.in;
    EXPECT_EQ(ZemDropFolderScopePhrase(t), c.dropped) << U8(c.in);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  // The number passed in is the index of the closing 的. In 这个文件夹的 that is 5, and the scope found
  // before it starts at 0.
  size_t start = 99;
  EXPECT_FALSE(ZemFolderScopeBefore(L"这个文件夹的", 0, start));
  EXPECT_FALSE(ZemFolderScopeBefore(L"这个文件夹的", 3, start));  // no 的 there
  EXPECT_TRUE(ZemFolderScopeBefore(L"这个文件夹的", 5, start));
  EXPECT_EQ(start, 0u);
}

// The cut stops before the 的, which stays at the head of the result: 里面的视频 becomes 的视频. A folder
// word without an inside word is left alone.
TEST(Strippers, FolderInside) {
  struct Case {
    const wchar_t* in;
    bool removed;
    const wchar_t* out;
  } cases[] = {
      {L"放在文件夹里面的图片", true, L"的图片"},
      {L"这个目录下的文档", true, L"的文档"},
      {L"文件夹", false, L"文件夹"},
      {L"里面的视频", true, L"的视频"},
      {L"图片", false, L"图片"},
  };
  for (const Case& c : cases) {
    std::wstring t = c.in;
    EXPECT_EQ(ZemStripFolderInsidePrefix(t), c.removed) << U8(c.in);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
  std::wstring rest;
  EXPECT_FALSE(ZemSkipToFolderInside(L"文件夹里的图片", rest));  // nothing skipped
}

TEST(Strippers, Quantity) {
  // The number is optional, since a measure word alone is cut as in 本空的. After the quantity a
  // folder phrase goes too: 十二个文件夹里的空目录 ends as 空目录. 每个盘 stays whole.
  for (const InOut& c : std::initializer_list<InOut>{{L"若干个空文件夹", L"空文件夹"},
                                                     {L"3个空的", L"空"},
                                                     {L"很多空", L"空"},
                                                     {L"每个盘", L"每个盘"},
                                                     {L"所有磁盘", L"磁盘"},  // the quantity cut keeps it, the each word goes
                                                     {L"所有的空", L"空"},
                                                     {L"本空的", L"空"},
                                                     {L"十二个文件夹里的空目录", L"空目录"}}) {
    std::wstring t = c.in;
    ZemStripQuantityPrefix(t);
    EXPECT_EQ(t, c.out) << U8(c.in);
  }
}

}  // namespace

/*
 * Checks the text-shape predicates of value_shapes.cpp on short strings. They keep no state
 * between calls, so the cases are independent and no fixture is needed. Positive cases stand
 * beside close negatives, such as 720p and 72p, to pin the exact limits on digit counts, on what
 * may follow a unit and on closing words.
 */
#include <gtest/gtest.h>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// Each number is the entry count of a word table, so adding or removing a word means changing it
// here as well.
TEST(ValueShapes, TablesAreComplete) {
  EXPECT_TABLE(kZemSizeUnitWords, 12);
  EXPECT_TABLE(kZemMediaWords, 30);
  EXPECT_TABLE(kZemMediaMentionWords, 15);
  EXPECT_TABLE(kZemDurationUnits, 6);
  EXPECT_TABLE(kZemDurationBoundWords, 8);
  EXPECT_TABLE(kZemTimeScopeWords, 21);
  EXPECT_TABLE(kZemLevelTargets, 5);
  EXPECT_TABLE(kZemPeriodWords, 8);
  EXPECT_TABLE(kZemEveryFillers, 3);
  EXPECT_TABLE(kZemBoundWords, 7);
}

// What the program's runtime (msvcrt under Wine) says of a CJK character and
// a full-width digit; the size-unit test reads the alphabetic answer.
TEST(ValueShapes, LibraryCharClass) {
  EXPECT_TRUE(ZemLibraryCharClass(L'K').alpha);
  EXPECT_TRUE(ZemLibraryCharClass(L'7').digit);
  EXPECT_FALSE(ZemLibraryCharClass(L'K').digit);
  const ZemWideClass wen = ZemLibraryCharClass(L'文');
  const ZemWideClass fullZero = ZemLibraryCharClass(L'０');
  EXPECT_TRUE(wen.alpha);
  EXPECT_FALSE(wen.digit);
  EXPECT_TRUE(fullZero.digit);
  // 的 is alphabetic to the runtime, so a K before it is no unit.
  EXPECT_FALSE(ZemIsSizeUnitAt(L"100K的", 3));
  EXPECT_TRUE(ZemIsSizeUnitAt(L"100K,", 3));
}

TEST(ValueShapes, CutsAndUnits) {
  // The index is the place of the cut: 2 in 12MB falls between 2 and M. 兆 is not an ASCII letter,
  // so 12兆 may be cut there, and a cut at either end of the text splits nothing.
  EXPECT_TRUE(ZemCutsInsideToken(L"12MB", 2));
  EXPECT_FALSE(ZemCutsInsideToken(L"12兆", 2));
  EXPECT_TRUE(ZemCutsInsideToken(L"3.5G", 2));
  EXPECT_TRUE(ZemCutsInsideToken(L"a.txt", 2));
  EXPECT_FALSE(ZemCutsInsideToken(L"12MB", 0));
  EXPECT_FALSE(ZemCutsInsideToken(L"12MB", 4));
  EXPECT_TRUE(ZemIsSizeUnitAt(L"500k", 3));
  // The K of KB is followed by another letter, so it is not taken as a one-letter unit.
  EXPECT_FALSE(ZemIsSizeUnitAt(L"500KB", 3));
  EXPECT_TRUE(ZemIsSizeUnitAt(L"三兆", 1));
  // A unit needs a number before it, and x is none.
  EXPECT_FALSE(ZemIsSizeUnitAt(L"x兆", 1));
  EXPECT_TRUE(ZemIsSizeUnitAt(L"3g,", 1));
  EXPECT_TRUE(ZemIsSizeUnitAt(L"几百字节", 2));
  EXPECT_FALSE(ZemIsSizeUnitAt(L"500", 3));
  EXPECT_TRUE(ZemSqlMentionsSize("Size > 1"));
  // The text is shorter than the word looked for.
  EXPECT_FALSE(ZemSqlMentionsSize("Siz"));
  EXPECT_FALSE(ZemSqlMentionsSize("Name = 1"));
}

TEST(ValueShapes, Resolutions) {
  // The three columns differ on purpose. 16K is no token, because a token allows one digit before
  // K, but it is a K resolution. 4k alone is not a phrase, as the K form needs a media word after
  // it, while 1080p alone is one.
  struct Case {
    const wchar_t* text;
    bool token, k, phrase;
  } cases[] = {
      {L"720p", true, false, true},       {L"1080p", true, false, true},   {L"72p", false, false, false},
      {L"8K", true, true, false},         {L"16K", false, true, false},    {L"16k", false, true, false},
      {L"1920x1080", true, false, true},  {L"1920x", true, false, true},   {L"1920x1080p", false, false, true},  // 1920x1080, then the extension p
      {L"10p", false, false, false},      {L"4k视频", false, false, true}, {L"24位", false, false, true},
      {L"4k", true, true, false},         {L"1920x1080的mp4", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZemIsResolutionToken(c.text), c.token) << U8(c.text);
    EXPECT_EQ(ZemIsKResolution(c.text), c.k) << U8(c.text);
    EXPECT_EQ(ZemIsResolutionPhrase(c.text), c.phrase) << U8(c.text);
  }
  EXPECT_TRUE(ZemIsBitDepthWord(L"24位"));
  EXPECT_FALSE(ZemIsBitDepthWord(L"24位位"));
  // The resolution and the media word may come in either order, and a closing 的 on the media side
  // is ignored.
  EXPECT_TRUE(ZemIsResolutionOfMedia(L"1080p", L"视频的"));
  EXPECT_TRUE(ZemIsResolutionOfMedia(L"照片", L"720p"));
  EXPECT_FALSE(ZemIsResolutionOfMedia(L"1080p", L"文档"));
  EXPECT_TRUE(ZemIsMediaWord(L"视频文件"));
  EXPECT_FALSE(ZemIsMediaWord(L"视频的"));
}

TEST(ValueShapes, MentionsResolution) {
  EXPECT_TRUE(ZemMentionsResolution(L"1080p的电影"));
  EXPECT_TRUE(ZemMentionsResolution(L"分辨率1920x1080"));
  EXPECT_TRUE(ZemMentionsResolution(L"视频4k的"));   // a media word is present
  EXPECT_TRUE(ZemMentionsResolution(L"4k以上"));     // bound word tail
  // 文档 is neither a media word nor a bound word, so the 4k before it does not count.
  EXPECT_FALSE(ZemMentionsResolution(L"4k文档"));
  EXPECT_FALSE(ZemMentionsResolution(L"1080"));      // a run at the very end
  // The whole run 12 is compared, so the 2 in it is not mistaken for 2k.
  EXPECT_FALSE(ZemMentionsResolution(L"12k视频"));
  EXPECT_TRUE(ZemIsBoundWordTail(L"以上"));
  EXPECT_TRUE(ZemIsBoundWordTail(L"以上的"));
  EXPECT_TRUE(ZemIsBoundWordTail(L"的"));
  EXPECT_TRUE(ZemIsBoundWordTail(L"左右的"));
  EXPECT_FALSE(ZemIsBoundWordTail(L"以上的视频"));
}

TEST(ValueShapes, Durations) {
  // A bare 3分钟 is refused because nothing follows the unit. 3小时内的 is refused because 内 makes it a
  // time span, not a play length. In 一个半小时以上 the 个 is accepted as part of the number since 一
  // stands before it.
  struct Case {
    const wchar_t* text;
    bool duration;
  } cases[] = {
      {L"3分钟以上", true}, {L"3分钟的mp4", true}, {L"半小时的", true},   {L"一个半小时以上", true},
      {L"3分钟", false},    {L"3小时内的", false}, {L"分钟以上", false}, {L"", false},
      {L"30秒钟左右", true}, {L"3分钟的文档", true}, {L"3分钟的合同书", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemIsDurationPhrase(c.text), c.duration) << U8(c.text);
}

TEST(ValueShapes, LevelsPeriodsAndDecimals) {
  EXPECT_TRUE(ZemIsLevelOrdinalPhrase(L"第3层目录"));
  EXPECT_TRUE(ZemIsLevelOrdinalPhrase(L"2级子目录"));
  EXPECT_TRUE(ZemIsLevelOrdinalPhrase(L"三层的文件夹"));
  EXPECT_TRUE(ZemIsLevelOrdinalPhrase(L"第二层盘"));
  // An ordinal without a folder word after it is not enough, and neither is 第 without a number.
  EXPECT_FALSE(ZemIsLevelOrdinalPhrase(L"3层"));
  EXPECT_FALSE(ZemIsLevelOrdinalPhrase(L"第层目录"));
  EXPECT_TRUE(ZemIsEveryPeriodPhrase(L"每个星期"));
  EXPECT_TRUE(ZemIsEveryPeriodPhrase(L"每周"));
  EXPECT_TRUE(ZemIsEveryPeriodPhrase(L"每一天"));
  EXPECT_FALSE(ZemIsEveryPeriodPhrase(L"每个文件"));
  EXPECT_TRUE(ZemIsBareDecimal(L"1.5"));
  // The kind word 文件 and the 的 are cut first, which leaves 2.0.
  EXPECT_TRUE(ZemIsBareDecimal(L"2.0的文件"));
  EXPECT_FALSE(ZemIsBareDecimal(L"15"));
  EXPECT_FALSE(ZemIsBareDecimal(L"..."));
  EXPECT_FALSE(ZemIsBareDecimal(L"a.txt"));
  // The pieces between the 的 are 我, 文件, 文件 and an empty one; the two equal neighbours make the
  // answer true.
  EXPECT_TRUE(ZemHasRepeatedDePart(L"我的文件的文件的"));
  EXPECT_FALSE(ZemHasRepeatedDePart(L"我的文件"));
  // The space is trimmed as well, once the last 的 is gone.
  EXPECT_EQ(ZemStripTrailingDe(L"图片 的的"), L"图片");
}

}  // namespace

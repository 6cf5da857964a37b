/*
 * Checks how a path is found in a clause and where it ends when more words follow without a
 * separator. FakeProbe stands in for the disk and answers from g_index, while g_ms drives the
 * clock by which cached answers age. A test can thus change the index, make the probe busy or let
 * time pass, and then read g_calls to see whether the cache was used. The fixture resets all of
 * these except the clock, which keeps running forward.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/testing/frame_fake.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/table_check.h"
#include "app/plainspeech/tests/test_util.h"

namespace {

// A fake index: folders and files by exact path; counts its calls.
std::map<std::wstring, int32_t> g_index;
int32_t g_busy = 0;
int g_calls = 0;
// Answers -1 when busy, 0 for a path not in the index, 1 for a folder and 2 for a file. Busy calls
// are counted too, so an unchanged g_calls proves a cached answer.
int32_t FakeProbe(const wchar_t* path) {
  ++g_calls;
  if (g_busy) return -1;
  const auto it = g_index.find(path);
  return it == g_index.end() ? 0 : it->second;
}
// Never reset between tests. Each SetUp moves it by 10000 ms, more than the 2000 ms after which a
// busy answer is asked for again.
uint64_t g_ms = 1000000;
uint64_t FakeClock() { return g_ms; }

class Paths : public ZemPinnedClockAndDrives {
 protected:
  void SetUp() override {
    ZemPinnedClockAndDrives::SetUp();
    ZemSetPathCacheClockForTests(&FakeClock);
    g_ms += 10000;  // every test starts with an aged cache
    g_index = {{L"D:\\", 1}, {L"D:\\工作", 1}, {L"D:\\工作\\报告", 1}, {L"D:\\a.txt", 2}, {L"\\\\server\\share", 1}};
    g_busy = 0;
    g_calls = 0;
    // Without options there is no probe, and the path functions then decline, as the contexts
    // named off show.
    context.options = &options;
  }
  void TearDown() override {
    ZemSetPathCacheClockForTests(nullptr);
    ZemPinnedClockAndDrives::TearDown();
  }
  // The context holds a pointer to this member, so both live in the fixture. The last field is the
  // probe.
  ZemSplitOptions options{true, true, true, &FakeProbe};
  ZemSplitContext context;
};

TEST_F(Paths, Tables) {
  EXPECT_TABLE(kZemPlacementWords, 5);
  EXPECT_TABLE(kZemLocationWords, 40);  // the value parsers' list, shared
  EXPECT_STREQ(kZemLocationWords[0], L"上面的");
  EXPECT_STREQ(kZemLocationWords[39], L"外的");
}

TEST_F(Paths, Cleaners) {
  std::wstring t = L"「D:\\工作」";
  EXPECT_TRUE(ZemStripQuotePair(t));
  EXPECT_EQ(t, L"D:\\工作");
  t = L"\"a\"";
  EXPECT_TRUE(ZemStripQuotePair(t));
  EXPECT_EQ(t, L"a");
  t = L"\"\"";
  // An empty pair of quotes is not stripped, as nothing would remain.
  EXPECT_FALSE(ZemStripQuotePair(t));
  std::wstring rest;
  EXPECT_TRUE(ZemStripDeterminer(L"这些", rest));
  EXPECT_EQ(rest, L"");
  // The determiner is cut as plain text, so 本月 leaves 月 and 这些 leaves nothing. Callers have to
  // judge the rest.
  EXPECT_TRUE(ZemStripDeterminer(L"本月", rest));
  EXPECT_EQ(rest, L"月");
  t = L"报告存在于";
  ZemStripTrailingPlacement(t);
  EXPECT_EQ(t, L"报告");
  // The whole of 存在于 goes, not just its last word, while a text that is nothing but a placement
  // word stays.
  t = L"在";
  ZemStripTrailingPlacement(t);
  EXPECT_EQ(t, L"在");
}

// Values are normalized: 我的桌面 and Desktop both give 桌面, and forward slashes become backslashes.
// Wildcards decline the clause, as do words after a drive.
TEST_F(Paths, LocationChips) {
  struct Case {
    const wchar_t* clause;
    const wchar_t* value;  // null: declined
  } cases[] = {{L"在D盘里", L"D盘"},         {L"我的桌面", L"桌面"},        {L"Desktop", L"桌面"},
               {L"路径是：c:/temp/a", L"c:\\temp\\a"}, {L"D:\\*.txt", nullptr}, {L"D:\\a?b", nullptr},
               {L"C盘的文件夹", nullptr},
               // the drive parser does not take C盘文件夹, so it is no place either
               {L"C盘文件夹", nullptr}, {L"合同", nullptr},
               {L"\\\\nas\\share", L"\\\\nas\\share"}};
  for (const Case& c : cases) {
    ZemChip chip;
    chip.target = 2;
    EXPECT_EQ(ZemLocationPathChip(c.clause, chip), c.value != nullptr) << U8(c.clause);
    if (c.value) {
      EXPECT_EQ(chip, (ZemChip{11, c.value, -1, 2, -2})) << U8(c.clause);
    }
  }
}

TEST_F(Paths, RootsAndKnownPrefixes) {
  EXPECT_EQ(ZemPathRootLength(L"D:\\x"), 3u);
  // A share root covers server and share without the next backslash: 2 + 6 + 1 + 5 = 14.
  EXPECT_EQ(ZemPathRootLength(L"\\\\server\\share\\docs"), 14u);
  EXPECT_EQ(ZemPathRootLength(L"\\\\server\\share"), 14u);
  EXPECT_EQ(ZemPathRootLength(L"\\\\?\\x\\y"), 0u);
  EXPECT_EQ(ZemPathRootLength(L"docs"), 0u);
  size_t known = 0;
  bool whole = false;
  // The known part is D:\工作\报告, 8 characters, and the words after it keep whole false.
  ASSERT_TRUE(ZemFindKnownPrefix(L"D:\\工作\\报告2023年修改的pdf", context, &known, &whole));
  EXPECT_FALSE(whole);
  EXPECT_EQ(known, 8u);
  // True with a length of 0 means the index was asked and knows no part of the path. False means
  // the question could not be put, as without options or with a wildcard.
  ASSERT_TRUE(ZemFindKnownPrefix(L"X:\\anything", context, &known, &whole));
  EXPECT_EQ(known, 0u);
  ZemSplitContext off;
  EXPECT_FALSE(ZemFindKnownPrefix(L"D:\\工作", off, &known, &whole));
  EXPECT_FALSE(ZemFindKnownPrefix(L"C:\\a*b", context, &known, &whole));
}

TEST_F(Paths, BoundarySearchStopsBelowAnUnknownFolder) {
  std::wstring longPath = L"C:\\";
  longPath += std::wstring(100000, L'x');
  // The root must be known, or the search would end there and the long name would not be tried.
  g_index[L"C:\\"] = 1;
  size_t known = 0;
  bool whole = false;
  g_calls = 0;
  ASSERT_TRUE(ZemFindKnownPrefix(longPath, context, &known, &whole));
  EXPECT_LE(g_calls, 300);  // a name passes 255 code units long before the end
  // The limit of 12 leaves room for the root and the seven letters of nothere, but not for the 50
  // characters behind it.
  std::wstring deep = L"C:\\nothere\\";
  deep += std::wstring(50, L'y');
  g_calls = 0;
  ASSERT_TRUE(ZemFindKnownPrefix(deep, context, &known, &whole));
  EXPECT_LE(g_calls, 12);  // stops at the first unknown folder
}

TEST_F(Paths, SplitAtBoundary) {
  ZemFrameFake frame;
  frame.Answer(L"2023年修改的pdf", true, {ZemTestChip(4, L"2023年修改的"), ZemTestChip(12, L"pdf")});
  ZemChipList list;
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作\\报告2023年修改的pdf", list, context), 1);
  // The fragment stage goes through the real interpreter; the fake answers
  // only through ZemSplitFragment, so accept either reading of the rest.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0], ZemTestChip(11, L"D:\\工作\\报告"));
  list.clear();
  // The results differ: 1 is a split, -1 an absolute path the index does not know, and 0 no
  // decision, as with a wildcard or without a probe.
  EXPECT_EQ(ZemSplitAtPathBoundary(L"X:\\anything", list, context), -1);
  EXPECT_TRUE(ZemIsUnknownAbsolutePath(L"X:\\anything", context, nullptr, false));
  std::wstring path;
  // With the last argument true, a missing name below a known folder counts as unknown. With false
  // it does not, because 工作 is known beyond the root.
  EXPECT_TRUE(ZemIsUnknownAbsolutePath(L"D:\\工作\\新建", context, &path, true));
  EXPECT_EQ(path, L"D:\\工作\\新建");
  EXPECT_FALSE(ZemIsUnknownAbsolutePath(L"D:\\工作\\新建", context, nullptr, false));
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作\\", list, context), 1);  // D:\工作 known, the \ dropped
  EXPECT_EQ(list, ZemChipList{ZemTestChip(11, L"D:\\工作")});
  list.clear();
  g_index[L"D:\\工作\\"] = 1;
  g_ms += 5000;
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作\\", list, context), 1);  // fully known: the \ stays
  EXPECT_EQ(list, ZemChipList{ZemTestChip(11, L"D:\\工作\\")});
  list.clear();
  // Here nothing past the share root is known, so the path is unknown even with false.
  EXPECT_TRUE(ZemIsUnknownAbsolutePath(L"\\\\server\\share\\docs", context, nullptr, false));
  EXPECT_EQ(ZemSplitAtPathBoundary(L"C:\\a*b", list, context), 0);
  ZemSplitContext off;
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作", list, off), 0);
  EXPECT_TRUE(list.empty());
}

TEST_F(Paths, BusyProbeAndCacheAges) {
  g_busy = 1;
  ZemChipList list;
  // A busy probe must not be taken for a missing path, so the result is 0 and not -1.
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作\\报告2023年修改的pdf", list, context), 0);
  EXPECT_FALSE(ZemIsUnknownAbsolutePath(L"D:\\工作\\报告2023年修改的pdf", context, nullptr, false));
  EXPECT_TRUE(list.empty());
  const int calls = g_calls;
  g_ms += 1999;
  EXPECT_EQ(ZemSplitAtPathBoundary(L"D:\\工作\\报告2023年修改的pdf", list, context), 0);
  EXPECT_EQ(g_calls, calls);  // the busy answer is still cached
  // Together with the 1999 ms before, the answer is now 2001 ms old.
  g_ms += 2;
  g_busy = 0;
  ZemSplitAtPathBoundary(L"D:\\工作\\报告2023年修改的pdf", list, context);
  EXPECT_GT(g_calls, calls);  // asked again after 2000 ms
}

TEST_F(Paths, CacheIsEmptiedPastItsBound) {
  // The exact sizes need a cache that starts empty, which the new thread provides. The join keeps
  // the captured fixture alive until the thread ends.
  std::thread([&] {
    ZemSplitContext c;
    c.options = &options;
    // Stores 4097 different paths, one more than 4096. Going past the bound does not empty the
    // cache at once; the next new path does, and then stands there alone.
    for (int i = 0; i <= 4096; ++i) ZemProbePathCached(c, L"D:\\" + std::to_wstring(i));
    EXPECT_EQ(ZemPathCacheSize(&FakeProbe), 4097u);
    ZemProbePathCached(c, L"D:\\fresh");
    EXPECT_EQ(ZemPathCacheSize(&FakeProbe), 1u);
  }).join();
}

// The path is taken as written, without asking whether it exists: D:\工作\2023 is not in the index
// and still gives a chip. An unquoted path needs a link such as 里的 or 里面的 and words after it,
// whereas a quoted path may stand alone. Quotes around a plain word like 工作 do not make it a path.
TEST_F(Paths, LiteralPaths) {
  ZemFrameFake frame;
  frame.Answer(L"pdf", true, {ZemTestChip(12, L"pdf")});
  frame.Answer(L"照片", true, {ZemTestChip(12, L"照片")});
  frame.Answer(L"视频", true, {ZemTestChip(12, L"视频")});
  struct Case {
    const wchar_t* clause;
    ZemChipList chips;  // empty: false
  } cases[] = {
      {L"「D:\\工作\\2023」里的pdf", {ZemTestChip(11, L"D:\\工作\\2023"), ZemTestChip(12, L"pdf")}},
      {L"「工作」里的pdf", {}},
      {L"“D:\\*.txt”的大小", {}},
      {L"D:\\工作里面的照片", {ZemTestChip(11, L"D:\\工作"), ZemTestChip(12, L"照片")}},
      {L"D:\\工作里照片", {}},
      {L"D:\\工作里面", {}},
      {L"\\\\nas\\share\\资料里的视频", {ZemTestChip(11, L"\\\\nas\\share\\资料"), ZemTestChip(12, L"视频")}},
      {L"“D:\\工作”", {ZemTestChip(11, L"D:\\工作")}},
  };
  for (const Case& c : cases) {
    ZemChipList list;
    EXPECT_EQ(ZemSplitAfterLiteralPath(c.clause, list, context), !c.chips.empty()) << U8(c.clause);
    EXPECT_EQ(list, c.chips) << U8(c.clause);
  }
}

}  // namespace

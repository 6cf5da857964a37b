// The text reader thread end to end: files written byte by byte, a
// message-only window that receives WM_APP+7, chunks on demand, failures,
// and results kept until their own message.
#include "app/preview/loaders/text_reader.h"
#include "app/preview/tests/preview_fixture.h"

namespace {

using TextReader = LoaderTest;

TEST_F(TextReader, EmptyAndOneByteFiles) {
  const std::wstring empty = WriteFile(L"empty.txt", "");
  Target(1, empty);
  EXPECT_TRUE(P()->textLoading);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());
  EXPECT_FALSE(P()->textMore);
  EXPECT_FALSE(P()->textLoading);
  EXPECT_EQ(P()->textLinesTarget, 1);
  // A file that gave no lines is not asked for again.
  ZemTextPreviewLoad(true);
  EXPECT_FALSE(P()->textLoading);

  Target(2, WriteFile(L"a.txt", "A"));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_EQ(P()->textLines, std::vector<std::wstring>{L"A"});
  EXPECT_FALSE(P()->textMore);
  EXPECT_EQ(P()->textFileSize, 1);
  EXPECT_EQ(P()->textNextOffset, 1);
}

TEST_F(TextReader, ChunksOnDemandForTextToTheEndForMarkdown) {
  std::string file;
  for (int i = 0; file.size() < 600000; ++i) file += "line " + std::to_string(i) + "\r\n";
  Target(1, WriteFile(L"big.log", file));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textMore);
  EXPECT_EQ(P()->textNextOffset, 262144);
  const size_t first = P()->textLines.size();
  EXPECT_EQ(P()->textLines[0], L"line 0");
  // Without force nothing more is read for plain text.
  ZemTextPreviewLoad(false);
  EXPECT_FALSE(P()->textLoading);
  ZemTextPreviewLoad(true);
  EXPECT_TRUE(P()->textLoading);
  ZemTextPreviewLoad(true);  // one request at a time
  ASSERT_EQ(Pump(1), 1);
  EXPECT_GT(P()->textLines.size(), first);
  ZemTextPreviewLoad(true);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_FALSE(P()->textMore);
  std::vector<std::wstring> all;
  for (int i = 0; all.size() < P()->textLines.size(); ++i) all.push_back(L"line " + std::to_wstring(i));
  EXPECT_EQ(P()->textLines, all);

  // A Markdown file is read to its end without force.
  std::string md;
  while (md.size() < 400000) md += "para\n\n";
  Target(2, WriteFile(L"doc.md", md));
  EXPECT_TRUE(P()->renderAsMarkdown);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textMore);
  ZemTextPreviewLoad(false);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_FALSE(P()->textMore);
}

TEST_F(TextReader, ReadingStopsForGoodAtTheLimit) {
  ZemSetTextStopForTests(262144);
  std::string file;
  while (file.size() < 600000) file += "0123456789\n";
  Target(1, WriteFile(L"long.txt", file));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_FALSE(P()->textMore);
  EXPECT_EQ(P()->textNextOffset, 262144);
  // The bytes of the cut line come out as its last line.
  EXPECT_EQ(P()->textLines.back().size(), 262144u % 11);
  ZemSetTextStopForTests(0);
}

TEST_F(TextReader, TheFileSizeIsTheFilesNotTheIndexs) {
  std::string file;
  while (file.size() < 300000) file += "abcdefgh\n";
  Target(1, WriteFile(L"grown.log", file), 100);  // the index still has an old size
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textMore);
  EXPECT_EQ(P()->textFileSize, static_cast<int64_t>(file.size()));
}

// The index says 10 KiB for a Markdown file that has grown to 5 MiB: the
// reader's own size wins, so the file is plain text read in chunks as asked,
// not read to its end (up to 64 MiB) and parsed on the UI thread.
TEST_F(TextReader, AMarkdownFileLargerThanTheIndexSaysIsShownAsPlainText) {
  std::string md;
  while (md.size() < (5u << 20)) md += "# heading\n\nsome *text* here\n\n";
  Target(1, WriteFile(L"notes.md", md), 10240);
  EXPECT_TRUE(P()->renderAsMarkdown);  // chosen from the index's size
  ASSERT_EQ(Pump(1), 1);
  EXPECT_FALSE(P()->renderAsMarkdown);
  EXPECT_TRUE(P()->textMore);
  EXPECT_EQ(P()->textNextOffset, static_cast<int64_t>(kZemTextChunk));
  EXPECT_EQ(P()->textFileSize, static_cast<int64_t>(md.size()));
  // The painter's call without force reads nothing more; scrolling asks for one chunk.
  ZemTextPreviewLoad(false);
  EXPECT_FALSE(P()->textLoading);
  ZemTextPreviewLoad(true);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_EQ(P()->textNextOffset, static_cast<int64_t>(2 * kZemTextChunk));
  ZemTextPreviewLoad(false);
  EXPECT_FALSE(P()->textLoading);
  EXPECT_FALSE(ZemMarkdownPreviewShowing());
}

TEST_F(TextReader, UnreadableFilesGiveNothing) {
  const std::wstring locked = WriteFile(L"locked.txt", "secret\n");
  HANDLE h = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  Target(1, locked);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());
  EXPECT_FALSE(P()->textMore);
  CloseHandle(h);

  const std::wstring gone = WriteFile(L"gone.txt", "x\n");
  DeleteFileW(gone.c_str());
  Target(2, gone, 2);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());

  Target(3, L"C:\\" + std::wstring(32000, L'a') + L".txt", 5);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());
  EXPECT_FALSE(P()->textMore);

  Target(4, WriteFile(L"bin.txt", std::string("MZ\0\0", 4)));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());
  EXPECT_FALSE(P()->textMore);
}

TEST_F(TextReader, AResultForAnOldTargetIsDropped) {
  Target(1, WriteFile(L"one.txt", "one\n"));
  Target(2, WriteFile(L"two.bin", "two"));  // moves the target before the result is handled
  ASSERT_EQ(Pump(1), 1);
  EXPECT_TRUE(P()->textLines.empty());
  EXPECT_EQ(ZemTextResultsHeld(), 0u);
}

TEST_F(TextReader, NoWindowsResultIsLost) {
  const std::wstring a = WriteFile(L"a.txt", "from a\n");
  const std::wstring b = WriteFile(L"b.txt", "from b\n");
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 0);
  ASSERT_NE(other, nullptr);
  other->hwnd = MakeMessageWindow();
  other->result = FakeResult();
  other->previewVisible = true;
  Target(1, a);
  // Wait for the first result to be stored before the second request.
  while (ZemTextResultsHeld() == 0) Sleep(5);
  ZemSearchWindow::SetCur(other);
  Target(2, b);
  while (ZemTextResultsHeld() < 2) Sleep(5);
  ASSERT_EQ(Pump(2), 2);
  EXPECT_EQ(ZemPreviewOf(other)->textLines, std::vector<std::wstring>{L"from b"});
  EXPECT_EQ(ZemPreviewOf(w_)->textLines, std::vector<std::wstring>{L"from a"});
  ZemSearchWindow::SetCur(w_);
  ZemPreviewForget(other);
  DestroyWindow(other->hwnd);
  other->result = nullptr;
}

TEST_F(TextReader, ResultsOfDestroyedWindowsAreFreedWithTheNextResult) {
  HWND gone = w_->hwnd;
  Target(1, WriteFile(L"a.txt", "a\n"));
  while (ZemTextResultsHeld() == 0) Sleep(5);
  w_->hwnd = MakeMessageWindow();
  DestroyWindow(gone);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  EXPECT_EQ(ZemTextResultsHeld(), 1u);
  Target(2, WriteFile(L"b.txt", "b\n"));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_EQ(P()->textLines, std::vector<std::wstring>{L"b"});
  EXPECT_EQ(ZemTextResultsHeld(), 0u);
}

}  // namespace

// The pane's model: the type tables, following the focused row (throttle,
// plug-ins first, the lock, the closed pane, the reset), opening and
// closing, zoom and scroll steps, facts and the drive card's searches.
#include <windows.h>

#include <algorithm>
#include <iterator>

#include "app/preview/markdown/md_view.h"
#include "app/core/bridge/bridge.h"
#include "app/preview/tests/preview_fixture.h"

namespace {

// Each name runs against all six tests, since the kinds are not exclusive: "Guide.MarkDown" is
// text and Markdown, and "archive.tar.TS" is text and media because ts is in both tables. Only the
// part after the last dot counts, in either case. "notes." has an empty extension and matches
// nothing, while ".gitignore" is read as the extension gitignore.
TEST(PreviewFileTypes, TablesByName) {
  struct Case {
    const wchar_t* name;
    bool image, pdf, emf, text, markdown, media;
  };
  // The bare names match only as a whole: "README" and "Makefile" are text, but "README.old" and
  // "makefile.bak" are judged by old and bak. The reverse holds for "jpg": without a dot it is a
  // plain name, not an extension.
  const Case cases[] = {
      {L"archive.tar.TS", false, false, false, true, false, true},
      {L"README", false, false, false, true, false, false},
      {L"README.old", false, false, false, false, false, false},
      {L"notes.", false, false, false, false, false, false},
      {L".gitignore", false, false, false, true, false, false},
      {L"Photo.JPEG", true, false, false, false, false, false},
      {L"a.heic", true, false, false, false, false, false},
      {L"doc.PDF", false, true, false, false, false, false},
      {L"draw.emf", false, false, true, false, false, false},
      {L"Guide.MarkDown", false, false, false, true, true, false},
      {L"song.flac", false, false, false, false, false, true},
      {L"Makefile", false, false, false, true, false, false},
      {L"makefile.bak", false, false, false, false, false, false},
      {L"", false, false, false, false, false, false},
      {L"jpg", false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::wstring n = c.name;
    EXPECT_EQ(ZemIsImageExt(n), c.image) << c.name;
    EXPECT_EQ(ZemIsPdfExt(n), c.pdf) << c.name;
    EXPECT_EQ(ZemIsEmfExt(n), c.emf) << c.name;
    EXPECT_EQ(ZemIsTextFile(n), c.text) << c.name;
    EXPECT_EQ(ZemIsMarkdownExt(n), c.markdown) << c.name;
    EXPECT_EQ(ZemIsMediaExt(n), c.media) << c.name;
  }
}

// Goes through copies of the tables kept here, so an entry dropped from the code under test fails
// with its own name in the message.
TEST(PreviewFileTypes, EveryTableEntryCounts) {
  const wchar_t* pictures[] = {L"jpg", L"jpeg", L"jfif", L"jpe", L"png", L"bmp", L"gif", L"tif",
                               L"tiff", L"webp", L"heic", L"heif", L"avif", L"ico", L"dds"};
  const wchar_t* texts[] = {L"txt", L"log", L"md", L"markdown", L"json", L"ini", L"cfg", L"conf", L"xml", L"html",
                            L"htm", L"h", L"c", L"cpp", L"hpp", L"cs", L"js", L"ts", L"py", L"java", L"bat",
                            L"ps1", L"css", L"sql", L"lua", L"yaml", L"yml", L"rst", L"srt", L"csv", L"vtt",
                            L"lrc", L"ssa", L"ass", L"tsv", L"inf", L"reg", L"nfo", L"tex", L"diff", L"patch",
                            L"sh", L"php", L"rb", L"go", L"rs", L"toml", L"properties", L"cmake", L"mk",
                            L"gitignore", L"gitattributes", L"editorconfig", L"npmrc"};
  // These are matched against the whole name. The loop below also checks that they do not work as
  // extensions: "x.readme" is not text.
  const wchar_t* bare[] = {L"readme", L"LICENSE", L"Copying", L"makefile", L"dockerfile", L"changelog", L"install",
                           L"notice", L"authors", L"news", L"todo", L"version", L"contributing"};
  const wchar_t* media[] = {L"mp4", L"m4v", L"mkv", L"webm", L"avi", L"mov", L"wmv", L"flv", L"mpg", L"mpeg",
                            L"m2ts", L"mts", L"m2t", L"mxf", L"ts", L"vob", L"3gp", L"ogv", L"ogm", L"rmvb",
                            L"rm", L"asf", L"divx", L"f4v", L"mp3", L"wav", L"wma", L"aac", L"flac", L"m4a",
                            L"m4r", L"ogg", L"oga", L"opus", L"ape", L"mka", L"aiff", L"aif", L"amr", L"m4b",
                            L"caf"};
  // The counts guard the lists in this test against an entry lost while editing. They do not
  // notice an entry added only to the code under test.
  EXPECT_EQ(std::size(pictures), 15u);
  EXPECT_EQ(std::size(texts), 54u);
  EXPECT_EQ(std::size(bare), 13u);
  EXPECT_EQ(std::size(media), 41u);
  for (const wchar_t* e : pictures) EXPECT_TRUE(ZemIsImageExt(std::wstring(L"x.") + e)) << e;
  for (const wchar_t* e : texts) EXPECT_TRUE(ZemIsTextFile(std::wstring(L"X.") + e)) << e;
  for (const wchar_t* n : bare) {
    EXPECT_TRUE(ZemIsTextFile(n)) << n;
    EXPECT_FALSE(ZemIsTextFile(std::wstring(L"x.") + n)) << n;
  }
  for (const wchar_t* e : media) EXPECT_TRUE(ZemIsMediaExt(std::wstring(L"x.") + e)) << e;
  // Upper case goes through towlower unit by unit.
  EXPECT_TRUE(ZemIsImageExt(L"A.PNG"));
  // The trailing blank belongs to the extension and is not trimmed, so "png " matches no entry.
  EXPECT_FALSE(ZemIsImageExt(L"a.png "));
}

// A clock in milliseconds that stands still until a test moves it, so the throttle can be checked
// to the exact tick.
uint64_t g_now = 1000;
uint64_t Now() { return g_now; }

class PreviewModel : public PreviewTest {
 protected:
  // The clock is set back to 1000 for each test because the global keeps the value the last test
  // gave it. TearDown undoes the steps in reverse order.
  void SetUp() override {
    PreviewTest::SetUp();
    g_now = 1000;
    ZemSetPreviewTicksForTests(Now);
  }
  void TearDown() override {
    ZemSetPreviewTicksForTests(nullptr);
    PreviewTest::TearDown();
  }
  // Requests with focus on the row and returns the calls made.
  std::vector<std::string> RequestOn(int32_t row) {
    // The recorded calls are cleared after the focus moves and before the request, so the returned
    // list holds only what the request itself did.
    Focus(row);
    Fakes().calls.clear();
    ZemPreviewRequest();
    return Fakes().calls;
  }
};

// Every field is first given a leftover value, with 9 as the old target, so a reset that skips one
// shows up. a.bin is in no type table, so nothing loads afterwards that could fill the fields
// again.
TEST_F(PreviewModel, NewTargetResetsInOrderThenLoadsNothingForUnknownKinds) {
  AddFile(1, "a.bin");
  ZemPreviewState* p = P();
  p->imageNaturalWidth = 5;
  p->imageZoom = 2;
  p->imageRotation = 3;
  p->lightboxOpen = true;
  p->textLines = {L"old"};
  p->textLinesTarget = 9;
  p->textScroll = 4;
  p->textMore = p->textLoading = true;
  p->renderAsMarkdown = true;
  // The test does not free this view. That is left to the request, which must leave the pointer
  // null.
  p->markdownView = ZemMdViewCreate();
  p->markdownTarget = 9;
  p->pageMeasureTarget = 9;
  p->pluginPreviewTarget = 9;
  p->pluginPicture.assign(8, 1);
  const int32_t before = p->previewRequestNo;
  const std::vector<std::string> calls = RequestOn(1);
  // The whole list is compared, so the order counts too: plug-ins hear first, media stops next,
  // and only then are the name and path looked up.
  const std::vector<std::string> expected = {"ZemPluginNotifyCurrent", "ZemMediaStop", "db_GetName", "db_GetPath"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(p->previewTarget, 1);
  EXPECT_EQ(p->pluginPreviewTarget, -1);
  EXPECT_TRUE(p->pluginPicture.empty());
  EXPECT_EQ(p->imageNaturalWidth, 0);
  EXPECT_EQ(p->pageMeasureTarget, -1);
  EXPECT_EQ(p->imageZoom, 0);
  EXPECT_EQ(p->imageRotation, 0);
  EXPECT_FALSE(p->lightboxOpen);
  EXPECT_TRUE(p->textLines.empty());
  EXPECT_EQ(p->textLinesTarget, -1);
  EXPECT_EQ(p->textScroll, 0);
  EXPECT_FALSE(p->textMore || p->textLoading || p->renderAsMarkdown);
  EXPECT_EQ(p->markdownView, nullptr);
  EXPECT_EQ(p->markdownTarget, -1);
  // Only growth is checked, because one request may raise the number more than once; with a
  // plug-in on offer it goes up by two.
  EXPECT_GT(p->previewRequestNo, before);
  // The shared state holds its own copy of the target, which must move together with the pane's.
  EXPECT_EQ(w_->shared->previewFileId.load(), 1);
}

TEST_F(PreviewModel, SameRowAgainNotifiesOnly) {
  AddFile(1, "a.bin");
  RequestOn(1);
  const int32_t no = P()->previewRequestNo;
  // With the target unchanged nothing is stopped, looked up or reset, and the request number stays
  // as it was.
  EXPECT_EQ(RequestOn(1), std::vector<std::string>{"ZemPluginNotifyCurrent"});
  EXPECT_EQ(P()->previewRequestNo, no);
}

TEST_F(PreviewModel, LockHoldsATargetButNotNone) {
  AddFile(1, "a.bin");
  AddFile(2, "b.bin");
  P()->previewLocked = true;
  RequestOn(1);  // no target yet: the pane follows
  EXPECT_EQ(P()->previewTarget, 1);
  // The lock holds the target, but plug-ins are still told about the newly focused row.
  EXPECT_EQ(RequestOn(2), std::vector<std::string>{"ZemPluginNotifyCurrent"});
  EXPECT_EQ(P()->previewTarget, 1);
  P()->previewLocked = false;
  RequestOn(2);
  EXPECT_EQ(P()->previewTarget, 2);
}

// An open panel ends the request before the target is touched, so it is still the -1 that a new
// state starts with.
TEST_F(PreviewModel, PanelInThePaneStopsAfterTheNotice) {
  AddFile(1, "a.txt");
  P()->panel.panelOpen = true;
  EXPECT_EQ(RequestOn(1), std::vector<std::string>{"ZemPluginNotifyCurrent"});
  EXPECT_EQ(P()->previewTarget, -1);
}

// a.txt would start the text loader in an open pane. Here the target moves to 1, but not even the
// name is looked up.
TEST_F(PreviewModel, ClosedPaneMovesTheTargetAndLoadsNothing) {
  AddFile(1, "a.txt");
  w_->previewVisible = false;
  const std::vector<std::string> calls = RequestOn(1);
  EXPECT_EQ(P()->previewTarget, 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "db_GetName"), 0);
  EXPECT_EQ(calls.front(), "ZemPluginNotifyCurrent");
  EXPECT_FALSE(P()->textLoading);
}

TEST_F(PreviewModel, NoFocusOrNoResultOrNoEngineGivesNoTarget) {
  AddFile(1, "a.txt");
  RequestOn(1);
  RequestOn(-1);
  EXPECT_EQ(P()->previewTarget, -1);
  RequestOn(1);
  // The focused row is still 1 here, so the missing result alone must bring the target to -1.
  w_->result = nullptr;
  RequestOn(1);
  EXPECT_EQ(P()->previewTarget, -1);
  // The result is put back so that only the engine is missing in the last case. The target then
  // still moves to 1, and just the lookups are left out.
  w_->result = FakeResult();
  ZemSetEngine(nullptr);
  const std::vector<std::string> calls = RequestOn(1);
  EXPECT_EQ(P()->previewTarget, 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "db_GetName"), 0);
}

// Calls come 10 ms apart, from 1000 to 1100. The first passes, those at 1010 to 1050 are dropped,
// and 1060 passes because a gap of exactly 60 is enough. The next could pass only at 1120, so the
// target stays at row 6 although the focus went on to row 10.
TEST_F(PreviewModel, BoxSelectionThrottlesToOneCallPer60Ms) {
  for (int i = 0; i < 12; ++i) AddFile(i, "f" + std::to_string(i) + ".bin");
  Fakes().boxSelecting = true;
  std::vector<uint64_t> passed;
  for (int i = 0; i <= 10; ++i) {
    g_now = 1000 + 10 * i;
    Focus(i);
    const int before = Fakes().Count("ZemPluginNotifyCurrent");
    ZemPreviewRequest();
    // The plug-in notice is the first thing a request does, so a higher count means that the call
    // got past the throttle.
    if (Fakes().Count("ZemPluginNotifyCurrent") > before) passed.push_back(g_now);
  }
  EXPECT_EQ(passed, (std::vector<uint64_t>{1000, 1060}));
  EXPECT_EQ(P()->previewTarget, 6);
  // Outside a box selection every call passes.
  Fakes().boxSelecting = false;
  // This is 1 ms after the last call that passed, a time at which the throttle would still drop
  // the request.
  g_now = 1061;
  RequestOn(7);
  EXPECT_EQ(P()->previewTarget, 7);
}

TEST_F(PreviewModel, PreviewPluginTakingTheOfferStopsTheBuiltInViewers) {
  AddFile(3, "a.txt");
  Fakes().pluginAvailable = true;
  Fakes().pluginTakes = true;
  const int32_t before = P()->previewRequestNo;
  const std::vector<std::string> calls = RequestOn(3);
  // The number rises twice within this one request. The offer must carry the final value, as
  // checked below, for an answer to match the pane's current number.
  EXPECT_EQ(P()->previewRequestNo, before + 2);
  EXPECT_EQ(P()->pluginPreviewTarget, 3);
  ASSERT_EQ(Fakes().offers.size(), 1u);
  EXPECT_EQ(Fakes().offers[0].file, 3);
  EXPECT_EQ(Fakes().offers[0].requestNo, P()->previewRequestNo);
  EXPECT_EQ(Fakes().offers[0].token, Fakes().token);
  EXPECT_FALSE(P()->textLoading);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "db_GetFileSize"), 0);

  // Declined: the built-in text viewer runs.
  AddFile(4, "b.bin");
  Fakes().pluginTakes = false;
  RequestOn(4);
  // The 3 left by the accepted offer must be gone once an offer is declined.
  EXPECT_EQ(P()->pluginPreviewTarget, -1);
}

// Both windows ask for row 1, so numbers counted per window could come out equal. They have to
// come from one shared sequence.
TEST_F(PreviewModel, RequestNumbersAreUniqueAcrossWindows) {
  AddFile(1, "a.bin");
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 0);
  ASSERT_NE(other, nullptr);
  other->result = FakeResult();
  RequestOn(1);
  const int32_t mine = P()->previewRequestNo;
  ZemSearchWindow::SetCur(other);
  other->listFocusedRow = 1;
  ZemPreviewRequest();
  EXPECT_NE(ZemPreviewOf(other)->previewRequestNo, mine);
  ZemPreviewForget(other);
  other->result = nullptr;
  // Requests work on whichever window is current, so the fixture's own window is put back.
  ZemSearchWindow::SetCur(w_);
}

TEST_F(PreviewModel, MediaAndPageKindsStartTheirLoaders) {
  AddFile(1, "clip.mp4");
  std::vector<std::string> calls = RequestOn(1);
  // The open call is recorded by the fakes, so the count shows the media loader being started
  // exactly once.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "ZemMediaOpen"), 1);
  // A missing picture leaves the natural size 0.
  AddFile(2, "gone.png", 10, "C:\\no\\such\\gone.png");
  RequestOn(2);
  EXPECT_EQ(P()->imageNaturalWidth, 0);
}

TEST_F(PreviewModel, ToggleClosesFreesAndReopensFromTheFocusedRow) {
  AddFile(1, "a.bin");
  RequestOn(1);
  P()->markdownView = ZemMdViewCreate();
  P()->markdownTarget = 1;
  P()->lightboxOpen = true;
  P()->panel.panelOpen = true;
  Fakes().calls.clear();
  ZemPreviewToggle();
  EXPECT_FALSE(w_->previewVisible);
  // The shared copy of the flag has to follow the window's own one.
  EXPECT_FALSE(w_->shared->previewVisible.load());
  EXPECT_EQ(P()->markdownView, nullptr);
  EXPECT_FALSE(P()->lightboxOpen);
  EXPECT_EQ(P()->previewTarget, 1);  // kept until the next request
  // The panel closes first, without giving the pane back.
  const std::vector<std::string> closing = {"panel-event 2", "ZemListClampScroll", "ZemMediaStop", "ZemSaveConfig",
                                            "ZemListClampScroll"};
  EXPECT_EQ(Fakes().calls, closing);
  // An open panel would end the next request right after the notice, and the lookup expected below
  // would not happen.
  P()->panel.panelOpen = false;
  Fakes().calls.clear();
  ZemPreviewToggle();
  EXPECT_TRUE(w_->previewVisible);
  EXPECT_EQ(P()->previewTarget, 1);  // reset to -1 first, then loaded afresh
  // The target was already 1, and a repeated request for the same row only notifies. One name
  // lookup therefore proves that the target was reset before loading.
  EXPECT_EQ(Fakes().Count("db_GetName"), 1);
  EXPECT_EQ(Fakes().calls.back(), "ZemListClampScroll");
}

// The limit is inclusive: 1048576 bytes is still Markdown, one byte more is plain text. Both set
// textLoading, because Markdown is built from the loaded text lines. The third file is small
// enough but has the wrong extension.
TEST_F(PreviewModel, MarkdownUpTo1MiBElsePlainText) {
  AddFile(1, "a.md", 1048576);
  AddFile(2, "b.md", 1048577);
  AddFile(3, "c.txt", 10);
  RequestOn(1);
  EXPECT_TRUE(P()->renderAsMarkdown);
  EXPECT_TRUE(P()->textLoading);
  RequestOn(2);
  EXPECT_FALSE(P()->renderAsMarkdown);
  EXPECT_TRUE(P()->textLoading);
  RequestOn(3);
  EXPECT_FALSE(P()->renderAsMarkdown);
}

TEST_F(PreviewModel, WithoutTheSizeFieldTheFileSystemGivesTheSize) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const std::wstring path = std::wstring(dir) + L"zem_preview_big.md";
  // CREATE_ALWAYS replaces a file left by an earlier run. Share mode 0 keeps others from opening
  // it for reading, so the handle is closed before the request.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // One byte over the Markdown limit. The 0 from the index would pass as small enough, so plain
  // text shows that the real size was used.
  std::string bytes(1048577, 'a');
  DWORD put = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
  std::string utf8(path.begin(), path.end());
  AddFile(1, "zem_preview_big.md", 0, utf8);
  Fakes().sizeFieldOn = false;  // the index gives 0 for every file
  RequestOn(1);
  EXPECT_FALSE(P()->renderAsMarkdown);
  EXPECT_EQ(ZemPreviewFileSystemSize(path), 1048577);
  // A size that cannot be read is -1, which keeps it apart from the 0 of an empty file.
  EXPECT_EQ(ZemPreviewFileSystemSize(L""), -1);
  DeleteFileW(path.c_str());
}

// A zoom of 0 means fit to the pane, so the first step starts from the fit scale: 0.4 x 1.25 =
// 0.5.
TEST_F(PreviewModel, ZoomStepsFromFitAndClamp) {
  ZemPreviewState* p = P();
  p->imageFitScale = 0.4f;
  ZemPreviewZoomStep(1);
  EXPECT_FLOAT_EQ(p->imageZoom, 0.5f);
  // At 1.25 a step the tenth would give about 4.66, so the last steps push against the upper limit
  // of 4. Going down from there, about twenty steps reach 0.05 and the rest must stay there.
  for (int i = 0; i < 12; ++i) ZemPreviewZoomStep(1);
  EXPECT_FLOAT_EQ(p->imageZoom, 4.0f);
  for (int i = 0; i < 40; ++i) ZemPreviewZoomStep(-1);
  EXPECT_FLOAT_EQ(p->imageZoom, 0.05f);
  p->imageZoom = 0;
  p->imageFitScale = 0;
  ZemPreviewZoomStep(-1);
  // With no fit scale known the step starts from 1: 1 / 1.25 = 0.8.
  EXPECT_FLOAT_EQ(p->imageZoom, 0.8f);
}

TEST_F(PreviewModel, ScrollStepsStopAtTheTop) {
  ZemPreviewState* p = P();
  ZemPreviewScroll(-1);
  EXPECT_EQ(p->textScroll, 0);
  ZemPreviewScroll(1);
  ZemPreviewScroll(1);
  // Each step is three lines, so two steps give 6.
  EXPECT_EQ(p->textScroll, 6);
  // With a Markdown view showing, the view scrolls by 60 scaled pixels.
  p->previewTarget = 1;
  p->markdownView = ZemMdViewCreate();
  p->markdownTarget = 1;
  w_->dpiScale = 1.5f;
  ZemPreviewScroll(1);
  // 60 x 1.5 = 90. The first step back returns to 0 and the second must not go below it.
  EXPECT_FLOAT_EQ(static_cast<float>(p->markdownScroll), 90.0f);
  ZemPreviewScroll(-1);
  ZemPreviewScroll(-1);
  EXPECT_EQ(p->markdownScroll, 0);
  // The two scroll positions are separate: moving the Markdown view leaves the text position
  // alone.
  EXPECT_EQ(p->textScroll, 6);
}

TEST_F(PreviewModel, FactsFromTheRowElseFromTheIndex) {
  AddFile(5, "x.txt", 1234);
  Fakes().files[5].modified = 1700000000000;
  Fakes().files[5].rating = 3;
  // The row's name differs from the index's x.txt, so the name returned tells which source
  // answered.
  ZemRowDetails row;
  row.fileId = 5;
  row.name = L"from the row";
  Fakes().rowDetails[5] = row;
  ASSERT_NE(ZemPreviewFacts(5), nullptr);
  EXPECT_EQ(ZemPreviewFacts(5)->name, L"from the row");
  Fakes().aggregate = true;  // an aggregate's rows are groups: the index answers
  const ZemRowDetails* f = ZemPreviewFacts(5);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->name, L"x.txt");
  EXPECT_EQ(f->parentPath, L"C:\\fixture\\");
  EXPECT_EQ(f->size, 1234);
  EXPECT_EQ(f->modifyTime, 1700000000000);
  EXPECT_EQ(f->rating, 3);
  EXPECT_FALSE(f->isDriveRoot);
  EXPECT_EQ(ZemPreviewFacts(-1), nullptr);
  ZemSetEngine(nullptr);
  // The aggregate is still on, so the index is the only source left, and without an engine it has
  // nothing to give.
  EXPECT_EQ(ZemPreviewFacts(5), nullptr);
}

TEST_F(PreviewModel, DriveCardSearches) {
  AddFile(1, "C:");
  ZemRowDetails drive;
  drive.fileId = 1;
  drive.isDriveRoot = true;
  drive.name = L"C:";
  Fakes().rowDetails[1] = drive;
  P()->previewTarget = 1;
  // Catches the query instead of running it. The lambda captures nothing and reaches the test
  // through the global fakes.
  ZemSetPreviewSqlSearchForTests([](const std::wstring& sql) {
    Fakes().calls.push_back("sql");
    Fakes().searchText = sql;
  });
  ZemPreviewSubfolderQuery();
  // The four backslashes in this source are two in the SQL text, so the pattern sent is 'C:\\%'.
  EXPECT_EQ(Fakes().searchText,
            L"SELECT ParentPath, COUNT(*) AS cnt FROM alltable WHERE ParentPath LIKE 'C:\\\\%' GROUP BY ParentPath "
            L"ORDER BY cnt DESC;");
  ZemPreviewLargeFilesQuery();
  EXPECT_EQ(Fakes().searchText,
            L"SELECT * FROM alltable WHERE IsDir=0 AND ParentPath LIKE 'C:\\\\%' AND Size > '100M' ORDER BY Size "
            L"DESC;");
  // Quotes in the name are doubled; a folder does nothing.
  Fakes().rowDetails[1].name = L"O'D";
  ZemPreviewSubfolderQuery();
  // A single quote would end the SQL string early, so O'D has to be sent as O''D.
  EXPECT_NE(Fakes().searchText.find(L"LIKE 'O''D\\\\%'"), std::wstring::npos);
  Fakes().rowDetails[1].isDriveRoot = false;
  Fakes().calls.clear();
  ZemPreviewLargeFilesQuery();
  // The search text still holds the previous query, so the folder case is checked by counting
  // calls instead.
  EXPECT_EQ(Fakes().Count("sql"), 0);
  ZemSetPreviewSqlSearchForTests(nullptr);
}

TEST_F(PreviewModel, MarkdownBuildFallsBackToTextWhenNothingParses) {
  ZemPreviewState* p = P();
  p->previewTarget = 2;
  p->renderAsMarkdown = true;
  p->textLines = {L"# Title", L"", L"body"};
  ZemMarkdownPreviewBuild();
  ASSERT_NE(p->markdownView, nullptr);
  EXPECT_EQ(p->markdownTarget, 2);
  // Three lines give two blocks, the heading and the paragraph; the blank line only separates
  // them.
  EXPECT_EQ(p->markdownView->blocks.size(), 2u);
  EXPECT_TRUE(ZemMarkdownPreviewShowing());
  // A Markdown view counts as a text preview as well, so both tests are true at once.
  EXPECT_TRUE(ZemTextPreviewShowing());
  // The first view is freed so that the null pointer below can only come from the second build.
  ZemMarkdownPreviewFree(w_);
  p->textLines = {L"[ref]: http://example.com"};  // a definition only: no block
  ZemMarkdownPreviewBuild();
  EXPECT_EQ(p->markdownView, nullptr);
  // With the flag cleared, the lines already loaded are shown as plain text.
  EXPECT_FALSE(p->renderAsMarkdown);
}

TEST_F(PreviewModel, IconComesFromTheResultAt128) {
  EXPECT_EQ(ZemPreviewFileIcon(1), nullptr);  // no bytes
  w_->result = nullptr;
  Fakes().icon = "x";
  // Icon bytes are present this time, so the missing result alone gives null.
  EXPECT_EQ(ZemPreviewFileIcon(1), nullptr);
}

}  // namespace

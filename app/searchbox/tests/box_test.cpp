// The search box over capsules: typed tokens, keys, the block selection,
// clipboard commands, undo, in-place editing and chain upkeep.
#include "app/searchbox/tests/box_fixture.h"
#include "app/searchbox/tests/fake_host.h"

#include "app/plainspeech/drive.h"
#include "app/plainspeech/time_calendar.h"
#include "app/searchbox/model/places.h"
#include "app/searchbox/compile/submission.h"
#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/modes/modes.h"
#include "app/ui/controls/clipboard.h"
#include "app/views/frame/list_calls.h"
#include "app/views/view_services.h"

namespace {

using BoxEditing = BoxTest;

TEST_F(BoxEditing, ATokenWithAnEmptyValueBecomesAnEditedCapsuleAndAnEmptyBox) {
  Type(L"@大小:");
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].dim, kZemDimSize);
  EXPECT_EQ(Chain()[0].value, L"");
  EXPECT_EQ(w_->chain.editIndex, 0);
  EXPECT_EQ(Text(), L"");
  // Typing goes into the value; a blank and a word end the edit.
  Type(L">1M x");
  EXPECT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L">1M");
  EXPECT_EQ(w_->chain.editIndex, -1);
  EXPECT_EQ(Text(), L"x");
}

TEST_F(BoxEditing, TokensTypedIntoTheBox) {
  struct Case {
    const wchar_t* typed;
    std::vector<int32_t> dims;
    int32_t edited;
    const wchar_t* box;
  } cases[] = {
      {L"a @分类:视频 b", {kZemDimCategory}, -1, L"a b"},
      {L"@文件名:报表 @大小:大文件", {kZemDimName, kZemDimSize}, 1, L"大文件"},
      {L"文件名:报告", {}, -1, L"文件名:报告"},
  };
  for (const Case& c : cases) {
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    ZemSetSearchTextAndRun(c.typed);
    ASSERT_EQ(Chain().size(), c.dims.size()) << c.typed;
    for (size_t i = 0; i < c.dims.size(); ++i) EXPECT_EQ(Chain()[i].dim, c.dims[i]) << c.typed;
    EXPECT_EQ(w_->chain.editIndex, c.edited) << c.typed;
    EXPECT_EQ(Text(), c.box) << c.typed;
    if (c.edited >= 0) EXPECT_EQ(w_->chain.savedWords, L"") << c.typed;
  }
}

TEST_F(BoxEditing, TheSameTokenTwiceKeepsOneCapsuleAndAModeChangeUpdatesIt) {
  ZemSetSearchTextAndRun(L"@文件名:报告 @大小:1M x");
  ZemSetSearchTextAndRun(L"@文件名:报告 @大小:1M x");
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].matchMode, -1);
  ZemSetSearchTextAndRun(L"@文件名[正则]:报告 @大小:1M x");
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].matchMode, 1);
}

TEST_F(BoxEditing, ASecondTokenWhileEditingGivesTheFirstItsValue) {
  Type(L"@大小:");
  ASSERT_EQ(w_->chain.editIndex, 0);
  ZemSetSearchTextAndRun(L">1G @文件名:");
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].value, L">1G");
  EXPECT_EQ(w_->chain.editIndex, 1);
}

// A token typed into a capsule being edited: the words that waited aside
// come back in front of the words typed after the token.
std::vector<std::string>& SubmittedQueries() {
  static auto* q = new std::vector<std::string>;
  return *q;
}
int RecordSubmit(const std::string& query, int32_t) {
  SubmittedQueries().push_back(query);
  return 1;
}

TEST_F(BoxEditing, ATokenTypedWhileEditingKeepsTheWordsAside) {
  struct Case {
    const wchar_t* typed;
    const wchar_t* box;
    int32_t edited;         // the capsule in editing afterwards
    const char* wordStage;  // the box words' stage as submitted
  } cases[] = {
      {L"文档 @大小:1G x", L"报告 x", -1, R"("搜索词":"报告 x"})"},
      {L"文档 @大小:1G", L"1G", 1, R"("搜索词":"报告"})"},
  };
  ZemSetSubmitHookForTests(RecordSubmit);
  for (const Case& c : cases) {
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    ZemSetSearchTextAndRun(L"@分类:视频 报告");
    ASSERT_EQ(Chain().size(), 1u);
    ASSERT_EQ(Text(), L"报告");
    ZemCapsuleBeginEdit(0);
    ASSERT_EQ(w_->chain.savedWords, L"报告");
    SubmittedQueries().clear();
    ZemSetSearchTextAndRun(c.typed);
    ASSERT_EQ(Chain().size(), 2u) << c.typed;
    EXPECT_EQ(Chain()[0].value, L"文档") << c.typed;
    EXPECT_EQ(Chain()[1].dim, kZemDimSize) << c.typed;
    EXPECT_EQ(Chain()[1].value, L"1G") << c.typed;
    EXPECT_EQ(Text(), c.box) << c.typed;
    EXPECT_EQ(w_->chain.editIndex, c.edited) << c.typed;
    if (c.edited >= 0) EXPECT_EQ(w_->chain.savedWords, L"报告") << c.typed;
    ASSERT_FALSE(SubmittedQueries().empty()) << c.typed;
    EXPECT_NE(SubmittedQueries().back().find(c.wordStage), std::string::npos)
        << c.typed << ": " << SubmittedQueries().back();
  }
  ZemSetSubmitHookForTests(nullptr);
}

int64_t g_clockMs = 0;
int64_t TestClock() { return g_clockMs; }

// The program clock set to a local wall-clock minute.
void SetLocalClock(const ZemDateTime& want) {
  g_clockMs = 1800000000000LL;  // a whole minute
  g_clockMs += ZemDateTimeDiff(want, ZemLocalNow()) / 10000;
}

// Relative times follow the clock: a capsule compiled before midnight
// searches the new day after it.
TEST_F(BoxEditing, RelativeTimesFollowTheClock) {
  zem_engine* timed = zem_Create();
  zem_db_AddField(timed, "修改时间", nullptr);
  ASSERT_EQ(zem_db_ScanPath(timed, "[\"X:\\\\\"]", 0), 1);
  BoxFixtureReleaseResult(w_);
  BoxFixtureEngine(timed);
  ASSERT_TRUE(BoxFixtureResult(w_));
  ZemSetClockForTests(TestClock);
  ZemSetSubmitHookForTests(RecordSubmit);
  SetLocalClock({2026, 12, 16, 23, 59});
  ZemSetSearchTextAndRun(L"x @修改时间:今天");
  ZemCapsuleEditCommit(true, true);
  ASSERT_EQ(Chain().size(), 1u);
  ASSERT_EQ(Chain()[0].value, L"今天");
  ASSERT_EQ(Text(), L"x");
  ASSERT_FALSE(SubmittedQueries().empty());
  EXPECT_NE(SubmittedQueries().back().find("'2026-12-16 00:00:00'"), std::string::npos) << SubmittedQueries().back();
  SetLocalClock({2026, 12, 17, 0, 1});
  SubmittedQueries().clear();
  ZemStartSearch(false);
  ASSERT_EQ(SubmittedQueries().size(), 1u);
  const std::string q = SubmittedQueries().back();
  EXPECT_NE(q.find("'2026-12-17 00:00:00'"), std::string::npos) << q;
  EXPECT_NE(q.find("'2026-12-18 00:00:00'"), std::string::npos) << q;
  EXPECT_EQ(q.find("2026-12-16"), std::string::npos) << q;
  ZemSetSubmitHookForTests(nullptr);
  ZemSetClockForTests(nullptr);
  BoxFixtureReleaseResult(w_);
  BoxFixtureEngine(engine_);
  zem_Destroy(timed);
}

TEST_F(BoxEditing, SelectAllCopyDeleteAndTypeOver) {
  ZemSetSearchTextAndRun(L"@大小:>1M 报告");
  ASSERT_EQ(Chain().size(), 1u);
  ASSERT_EQ(Text(), L"报告");
  Key('A', {VK_CONTROL});
  EXPECT_TRUE(ZemBoxAllSelected());
  Key('C', {VK_CONTROL});
  EXPECT_EQ(clipboard(), L"报告 @大小:>1M");
  // Typing over the whole box leaves only that character.
  Type(L"z");
  EXPECT_TRUE(Chain().empty());
  EXPECT_EQ(Text(), L"z");
  ZemSetSearchTextAndRun(L"@大小:>1M 报告");
  Key('A', {VK_CONTROL});
  Key(VK_DELETE);
  EXPECT_TRUE(Chain().empty());
  EXPECT_EQ(Text(), L"");
}

TEST_F(BoxEditing, ShiftArrowsGrowAndShrinkTheBlock) {
  ZemSetSearchTextAndRun(L"@大小:1M @大小:2M @大小:3M x");
  ASSERT_EQ(Chain().size(), 3u);
  Box().edit.caret = 0;
  Key(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(ZemCapsuleSelStart(), 2);
  EXPECT_EQ(ZemCapsuleSelEnd(), 3);
  Key(VK_LEFT, {VK_SHIFT});
  EXPECT_EQ(ZemCapsuleSelStart(), 1);
  EXPECT_EQ(ZemCapsuleSelEnd(), 3);
  Key(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(ZemCapsuleSelStart(), 2);
  Key(VK_RIGHT, {VK_SHIFT});
  EXPECT_FALSE(ZemCapsuleBlockSelActive());
  EXPECT_EQ(w_->chain.cursor, 3);
}

TEST_F(BoxEditing, ABlockIsCutToItsTextAndEscOnlyClearsIt) {
  ZemSetSearchTextAndRun(L"@大小:1M @大小:2M @大小:3M x");
  ZemCapsuleBlockSelSet(0, 2);
  Key(VK_ESCAPE);
  EXPECT_FALSE(ZemCapsuleBlockSelActive());
  EXPECT_EQ(Chain().size(), 3u);
  ZemCapsuleBlockSelSet(0, 2);
  Key('X', {VK_CONTROL});
  EXPECT_EQ(clipboard(), L"@大小:1M @大小:2M");
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L"3M");
  EXPECT_EQ(Text(), L"x");
}

TEST_F(BoxEditing, UndoTakesBackTypingThenRestoresADeletedCapsule) {
  ZemSetSearchTextAndRun(L"@大小:1M x");
  ASSERT_EQ(Chain().size(), 1u);
  Type(L"a");
  Type(L"b");
  ZemCapsulesDeleteRange(0, 0, true);
  ASSERT_TRUE(Chain().empty());
  Key('Z', {VK_CONTROL});
  EXPECT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Text(), L"xab");
  Key('Z', {VK_CONTROL});
  EXPECT_EQ(Text(), L"xa");
  EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(BoxEditing, TheUndoStackKeepsTheNewestSixty) {
  for (int i = 0; i < 70; ++i) ZemSetSearchTextAndRun(L"w" + std::to_wstring(i));
  EXPECT_EQ(Box().undo.size(), 60u);
  EXPECT_EQ(Box().undo.back().boxText, L"w69");
  EXPECT_EQ(Box().undo.front().boxText, L"w10");
  while (ZemBoxUndo()) {
  }
  EXPECT_EQ(Text(), L"w10");
  // An empty stack, or one entry: nothing changes, the key is still taken.
  Box().undo.clear();
  EXPECT_FALSE(ZemBoxUndo());
}

TEST_F(BoxEditing, DeletingTheLastCapsuleCanBeUndone) {
  AddCapsule(kZemDimName, L"报告");
  ZemBoxUndoPush();
  const int before = w_->shared->searchId.load();
  ZemCapsulesDeleteRange(0, 0, true);
  EXPECT_TRUE(Chain().empty());
  EXPECT_EQ(w_->shared->searchId.load(), before);  // blank box, empty list: no search
  ASSERT_TRUE(ZemBoxUndo());
  EXPECT_EQ(Chain().size(), 1u);
}

TEST_F(BoxEditing, DeleteRangeClampsAndEmptyCapsulesDoNotSearch) {
  for (const wchar_t* v : {L"a", L"b", L"c", L"d"}) AddCapsule(kZemDimName, v);
  ZemCapsulesDeleteRange(5, 2, true);
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[1].value, L"b");
  Chain().clear();
  ZemSetSearchText(L"w");
  AddCapsule(kZemDimSize, L"");
  Chain()[0].compiled = true;
  Chain()[0].query.clear();
  Box().undo.clear();
  ZemBoxUndoPush();
  ASSERT_EQ(Box().undo.size(), 2u);  // the base and the state with the capsule
  const int before = w_->shared->searchId.load();
  ZemCapsulesDeleteRange(0, 0, true);
  EXPECT_EQ(w_->shared->searchId.load(), before);
  EXPECT_EQ(Box().undo.size(), 3u);
}

TEST_F(BoxEditing, CancellingAnEditRestoresTheStartingValue) {
  ZemSetSearchTextAndRun(L"@分类:视频 x");
  ZemCapsuleBeginEdit(0);
  EXPECT_EQ(Text(), L"视频");
  EXPECT_EQ(w_->chain.savedWords, L"x");
  Box().edit.SetText(L"文档", false);
  ZemCapsuleEditCommit(false, true);
  EXPECT_EQ(Chain()[0].value, L"视频");
  EXPECT_EQ(Text(), L"x");
  // Commit of a one-word value with a further word: the word joins the saved words.
  ZemCapsuleBeginEdit(0);
  Box().edit.SetText(L"a b", false);
  ZemCapsuleEditCommit(true, true);
  EXPECT_EQ(Chain()[0].value, L"a");
  EXPECT_EQ(Text(), L"x b");
}

TEST_F(BoxEditing, EnterRunsTheRowCommandOrHandsTheListRowZero) {
  w_->rowCount = 5;
  w_->defaultSelect = 1;
  ::Box().selectedCount = 1;
  Key(VK_RETURN);
  EXPECT_EQ(Count("ZemRowCommand"), 1u);
  EXPECT_TRUE(w_->searchBoxFocused);
  FakeReset();
  w_->defaultSelect = 0;
  Key(VK_RETURN);
  EXPECT_EQ(Count("ZemRowCommand"), 0u);
  EXPECT_EQ(Count("ZemListSelectOnly"), 1u);
  EXPECT_FALSE(w_->searchBoxFocused);
  EXPECT_TRUE(w_->listFocused);
}

TEST_F(BoxEditing, OnlySomeKeysReachAnUnfocusedBox) {
  ZemSetSearchTextAndRun(L"abc");
  ZemSearchBoxBlur();
  ASSERT_FALSE(w_->searchBoxFocused);
  EXPECT_TRUE(ZemSearchBoxKeyDown(VK_LEFT));
  EXPECT_FALSE(ZemSearchBoxKeyDown(VK_HOME));
  EXPECT_TRUE(ZemSearchBoxKeyDown(VK_BACK));
  EXPECT_EQ(Text(), L"ac");
  EXPECT_TRUE(w_->searchBoxFocused);
}

TEST_F(BoxEditing, EscErasesTheWordsThenDismissesTheWindow) {
  ZemSetSearchTextAndRun(L"abc");
  Key(VK_ESCAPE);
  EXPECT_EQ(Text(), L"");
  Key(VK_ESCAPE);  // no window handle: nothing to dismiss, and nothing breaks
  EXPECT_EQ(Text(), L"");
}

TEST_F(BoxEditing, AnInterceptThatConsumesSearchesNothing) {
  ::Box().interceptConsumes = true;
  const int before = w_->shared->searchId.load();
  Type(L"x");
  EXPECT_EQ(w_->shared->searchId.load(), before);
  EXPECT_EQ(Count("ZemPluginInputIntercept"), 1u);
  // One that changes the box in its callback leaves a consistent box.
  ::Box().interceptConsumes = false;
  ::Box().onIntercept = [] { ZemSetSearchText(L"@大小:1G "); };
  Type(L"y");
  EXPECT_LE(w_->chain.cursor, static_cast<int32_t>(Chain().size()));
}

TEST_F(BoxEditing, BadInputLeavesTheChainConsistent) {
  // A 1 MB paste and 500 tokens.
  Box().edit.PasteText(std::wstring(1 << 20, L'a'));
  ZemSearchBoxTextChanged();
  EXPECT_EQ(Text().size(), static_cast<size_t>(1 << 20));
  std::wstring many;
  for (int i = 0; i < 500; ++i) many += L"@大小:" + std::to_wstring(i) + L"K ";
  ZemSetSearchTextAndRun(many + L"end");
  EXPECT_EQ(Chain().size(), 500u);
  EXPECT_EQ(Text(), L"end");
  // IME results with lone surrogates keep only whole characters.
  ZemSearchBoxImeResult(std::wstring(L"\xD800x\xDC00\xD83D\xDE00"));
  EXPECT_EQ(Text(), std::wstring(L"endx\xD83D\xDE00"));
  // Indexes that left the chain.
  ZemCapsulesDeleteRange(-10, -5, true);
  ZemCapsulesDeleteRange(900, 1000, true);
  ZemCapsuleBeginEdit(700);
  ZemCapsuleSetValue(-1, L"x", 0);
  ZemCapsuleSetDim(600, 3);
  EXPECT_EQ(Chain().size(), 500u);
  EXPECT_EQ(w_->chain.editIndex, -1);
}

TEST_F(BoxEditing, BeginEditOnAModeTagAndADimChangeToAnOffFieldDoNothing) {
  ZemCapsule tag;
  tag.key = L"mode";
  tag.modeIds = {L"m1"};
  ZemCapsulePush(tag);
  ZemCapsuleBeginEdit(0);
  EXPECT_EQ(w_->chain.editIndex, -1);
  AddCapsule(kZemDimCreateTime, L"今天");
  ZemCapsuleSetDim(1, kZemDimModTime);  // the test engine's index has no time fields
  EXPECT_EQ(Chain()[1].dim, kZemDimCreateTime);
}

}  // namespace

namespace {

TEST_F(BoxEditing, AnOffFieldIsAnnouncedOncePerDimensionUntilAnEditWithoutAColon) {
  // The test engine's index holds no time fields.
  ZemSetSearchTextAndRun(L"@创建时间:今天 @修改时间:昨天 x");
  EXPECT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Count("ZemShowNotice"), 1u);
  EXPECT_EQ(w_->chain.noticeDim, kZemDimCreateTime);
  ZemSetSearchTextAndRun(L"@创建时间:今天 y");
  EXPECT_EQ(Count("ZemShowNotice"), 1u);
  ZemSetSearchTextAndRun(L"plain");
  EXPECT_EQ(w_->chain.noticeDim, 0);
  ZemSetSearchTextAndRun(L"@创建时间:今天 z");
  EXPECT_EQ(Count("ZemShowNotice"), 2u);
}

TEST_F(BoxEditing, DroppingTheOnlyModeOfATagRemovesTheTag) {
  ZemCapsule tag;
  tag.key = L"两种";
  tag.modeIds = {L"m1", L"m2"};
  ZemCapsulePush(tag);
  tag.modeIds = {L"m1"};
  ZemCapsulePush(tag);
  AddCapsule(kZemDimName, L"报告");
  ZemCapsulesDropMode(L"m1");
  // The tag that held only m1 went; the search that follows prunes the
  // unresolvable m2 of the other, which stays as an empty tag.
  ASSERT_EQ(Chain().size(), 2u);
  EXPECT_EQ(Chain()[0].key, L"两种");
  EXPECT_EQ(Chain()[1].dim, kZemDimName);
  EXPECT_EQ(w_->chain.cursor, 2);
}

// Losing an entry keeps a tag's active mode by id; when the active mode
// itself went the tag falls back to its first mode and a notice says so.
TEST_F(BoxEditing, ATagKeepsItsActiveModeWhenAnotherGoes) {
  ZemSearchMode modes[3];
  for (int i = 0; i < 3; ++i) {
    modes[i].id = L"m" + std::to_wstring(i + 1);
    modes[i].name = L"模式" + std::to_wstring(i + 1);
    modes[i].kind = L"wildcard";
    modes[i].templ = L"t";
  }
  struct Case {
    const wchar_t* gone;
    bool byPrune;  // else dropped
    const wchar_t* active;
    size_t notices;
  } cases[] = {
      {L"m1", false, L"m2", 0},
      {L"m1", true, L"m2", 0},
      {L"m2", false, L"m1", 1},
      {L"m2", true, L"m1", 1},
  };
  for (const Case& c : cases) {
    ZemCapsulesClear();
    FakeReset();
    ZemSearchModes().clear();
    for (const ZemSearchMode& m : modes)
      if (!c.byPrune || m.id != c.gone) ZemSearchModes().push_back(m);
    ZemCapsule tag;
    tag.key = L"三种";
    tag.modeIds = {L"m1", L"m2", L"m3"};
    tag.modeIndex = 1;
    ZemCapsulePush(tag);
    if (c.byPrune) EXPECT_TRUE(ZemModeTagsPrune());
    else ZemCapsulesDropMode(c.gone);
    ASSERT_EQ(Chain().size(), 1u) << c.gone << c.byPrune;
    const ZemCapsule& t = Chain()[0];
    ASSERT_EQ(t.modeIds.size(), 2u);
    ASSERT_TRUE(t.modeIndex >= 0 && t.modeIndex < 2);
    EXPECT_EQ(t.modeIds[static_cast<size_t>(t.modeIndex)], c.active) << c.gone << c.byPrune;
    EXPECT_EQ(Count("ZemShowNotice"), c.notices) << c.gone << c.byPrune;
  }
  ZemSearchModes().clear();
}

// Network folders are never probed from the UI thread while a path is typed.
class NetworkPlaces : public ZemPlaceSource {
 public:
  std::vector<std::wstring> probed;
  bool KnownFolder(int, std::wstring*) override { return false; }
  bool Environment(const wchar_t*, std::wstring*) override { return false; }
  bool Exists(const std::wstring& path) override { return IsDirectory(path); }
  bool IsDirectory(const std::wstring& path) override {
    probed.push_back(path);
    if (path.rfind(L"\\\\", 0) == 0 || path.rfind(L"N:", 0) == 0) Sleep(2000);  // a share that does not answer
    return path == L"C:\\a b";
  }
};
class NetworkDrives : public ZemDriveSource {
 public:
  uint32_t LogicalDrives() override { return (1u << 2) | (1u << 13); }
  int32_t DriveType(wchar_t letter) override { return letter == L'N' ? 4 : 3; }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override {
    const wchar_t dir[] = L"C:\\Windows\\system32";
    if (size <= 19) return 20;
    wcscpy(buffer, dir);
    return 19;
  }
  uint64_t TickCount() override { return 1000; }
};

TEST_F(BoxEditing, TypingANetworkPathProbesNoShareOnTheUiThread) {
  NetworkPlaces places;
  NetworkDrives drives;
  ZemSetPlaceSourceForTests(&places);
  ZemSetDriveSourceForTests(&drives);
  for (const wchar_t* typed : {L"@路径:\\\\nas\\a b c", L"@路径:N:\\a b c", L"@路径:C:\\a b c"}) {
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    places.probed.clear();
    Type(typed);
    for (const std::wstring& p : places.probed)
      EXPECT_TRUE(p.rfind(L"\\\\", 0) != 0 && p.rfind(L"N:", 0) != 0) << ZemWideToUtf8(typed) << " probed " << ZemWideToUtf8(p);
  }
  // A local folder is still probed.
  EXPECT_FALSE(places.probed.empty());
  ZemSetPlaceSourceForTests(nullptr);
  ZemSetDriveSourceForTests(nullptr);
}

TEST_F(BoxEditing, APasteOverABlockReplacesItAndLeavesNoCapsuleOpen) {
  ZemSetSearchTextAndRun(L"@大小:1M @大小:2M @大小:3M x");
  ZemSetSearchText(L"");
  ZemCapsuleBlockSelSet(0, 2);
  ZemClipboardSetTextOwned(nullptr, L"@文件名:报告 @大小:9M word");
  ZemSearchBoxClipboardCmd(2);
  // The block went; the two pasted tokens became capsules, none left open.
  ASSERT_EQ(Chain().size(), 3u);
  EXPECT_EQ(Chain()[0].value, L"3M");
  EXPECT_EQ(Chain()[1].dim, kZemDimName);
  EXPECT_EQ(Chain()[2].value, L"9M");
  EXPECT_EQ(w_->chain.editIndex, -1);
  EXPECT_EQ(Text(), L"word");
}

}  // namespace

namespace {

struct Submitted {
  std::string query;
  int32_t type = 99;
  int count = 0;
};
Submitted& Sent() {
  static Submitted s;
  return s;
}

class ChainSubmission : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    Sent() = Submitted();
    ZemSetSubmitHookForTests([](const std::string& q, int32_t type) {
      Sent().query = q;
      Sent().type = type;
      return ++Sent().count;
    });
  }
  void TearDown() override {
    ZemSetSubmitHookForTests(nullptr);
    BoxTest::TearDown();
  }
};

TEST_F(ChainSubmission, StagesGoDirectlyOrAsAnArrayInClassOrder) {
  struct Case {
    const wchar_t* typed;
    int32_t type;
    const char* query;
  } cases[] = {
      {L"@文件名:报告 x", 0, "报告 x"},        // one capsule, no words: its own type
      {L"@文件名:报告 @扩展名:pdf", -2, nullptr},  // two stages
      {L"@文件名[正则,主文件名]:^readme$ @大小:", -2,
       "[{\"匹配目标\":\"主文件名\",\"搜索模式\":\"正则\",\"搜索词\":\"^readme$\"}]"},
  };
  for (const Case& c : cases) {
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    ZemSetSearchTextAndRun(c.typed);
    EXPECT_EQ(Sent().type, c.type) << Sent().query;
    if (c.query) EXPECT_EQ(Sent().query, c.query);
  }
  // Typed words, an extension token and more words: its condition first, then the words.
  ZemCapsulesClear();
  ZemSetSearchText(L"");
  Type(L"报告 @扩展名:pdf x");
  EXPECT_EQ(Sent().type, -2);
  const std::string& q = Sent().query;
  const size_t size = q.find("\"搜索模式\":\"SQL\""), words = q.find("\"搜索词\":\"报告 x\"");
  EXPECT_NE(size, std::string::npos) << q;
  EXPECT_NE(words, std::string::npos) << q;
  EXPECT_LT(size, words) << q;
  // Ctrl+Z brings back the state before x: the capsule in editing, searched again.
  const int before = Sent().count;
  Key('Z', {VK_CONTROL});
  Key('Z', {VK_CONTROL});
  EXPECT_GT(Sent().count, before);
  EXPECT_EQ(w_->chain.editIndex, 0);
}

// Text the program puts into the box (a plug-in's set-text slot) while a
// capsule is under edit: that edit ends, kept; a sentence the text opens is
// split at once, and the search holds its conditions with the words.
TEST_F(ChainSubmission, AProgramsInsertionEndsAnEditUnderWayAndSplitsItsSentence) {
  Host().split = [](const std::wstring& s, ZemChipList* chips, std::wstring*, int32_t*, const ZemSplitOptions&) {
    if (s == L"很大很大的文件") {
      ZemChip size;
      size.dim = kZemDimSize;
      size.value = L"很大很大";
      *chips = {size};
      return true;
    }
    if (s != L"名叫报告的pdf") return false;
    ZemChip name, ext;
    name.dim = kZemDimName;
    name.value = L"报告";
    ext.dim = kZemDimExtension;
    ext.value = L"pdf";
    *chips = {name, ext};
    return true;
  };
  struct Unscript {
    ~Unscript() { Host().split = nullptr; }
  } unscript;
  struct Case {
    const wchar_t* typed;     // the user's chain, then text typed into its open capsule
    const wchar_t* inserted;  // the program's text
    std::vector<std::wstring> values;
    const wchar_t* box;
    const char* words;  // the box words' stage, "" none
  } cases[] = {
      {L"@扩展名:doc 季度|txt", L"@一句话:名叫报告的pdf", {L"txt", L"名叫报告的pdf", L"报告", L"pdf"}, L"", ""},
      {L"@一句话:名叫报告的pdf|", L"季度", {L"名叫报告的pdf", L"报告", L"pdf"}, L"季度", "\"搜索词\":\"季度\""},
  };
  for (const Case& c : cases) {
    const std::wstring typed = c.typed;
    const size_t bar = typed.find(L'|');
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    ZemSetSearchTextAndRun(typed.substr(0, bar));
    if (w_->chain.editIndex < 0) ZemCapsuleBeginEdit(0);
    if (bar + 1 < typed.size()) ZemSetSearchTextAndRun(typed.substr(bar + 1));
    ASSERT_EQ(w_->chain.editIndex, 0) << ZemWideToUtf8(typed);
    ZemSearchBoxInsertAndRun(c.inserted);
    std::vector<std::wstring> values;
    for (const ZemCapsule& k : Chain()) values.push_back(k.value);
    EXPECT_EQ(values, c.values) << ZemWideToUtf8(typed);
    EXPECT_EQ(w_->chain.editIndex, -1) << ZemWideToUtf8(typed);
    EXPECT_EQ(Text(), c.box) << ZemWideToUtf8(typed);
    EXPECT_EQ(Sent().type, -2) << ZemWideToUtf8(typed);
    EXPECT_NE(Sent().query.find("pdf"), std::string::npos) << ZemWideToUtf8(typed) << ": " << Sent().query;
    if (*c.words) {
      EXPECT_NE(Sent().query.find(c.words), std::string::npos) << Sent().query;
    }
  }
}

// A sentence followed by other tokens in one text, inserted by the program,
// pasted or typed: the sentence is split in the same job, the tokens after
// it stay in the chain after its capsules, and the next search keeps them.
// The check of the text against the window names a sentence that failed,
// one not split and a token the chain lacks.
TEST_F(ChainSubmission, ASentenceBeforeOtherTokensIsSplitInTheSameJobAndTheCheckSaysWhatTheChainLacks) {
  Host().split = [](const std::wstring& s, ZemChipList* chips, std::wstring* error, int32_t* code,
                    const ZemSplitOptions&) {
    if (s == L"大于1G的，作者是张三") {
      ZemChip size;
      size.dim = kZemDimSize;
      size.value = L">1G";
      *chips = {size};
      *error = L"作者";
      *code = 3;
      return false;
    }
    if (s == L"很大很大的文件") {
      ZemChip size;
      size.dim = kZemDimSize;
      size.value = L"很大很大";
      *chips = {size};
      return true;
    }
    if (s != L"名叫报告的pdf") return false;
    ZemChip name, ext;
    name.dim = kZemDimName;
    name.value = L"报告";
    ext.dim = kZemDimExtension;
    ext.value = L"pdf";
    *chips = {name, ext};
    return true;
  };
  struct Unscript {
    ~Unscript() { Host().split = nullptr; }
  } unscript;
  enum How { kInsert, kType, kPaste };
  const struct {
    How how;
    const wchar_t* text;
    std::vector<std::wstring> values;  // the chain after the job and after one more search
    const char* sent;                  // a part of the query sent beside the sentence's
  } rows[] = {
      {kInsert, L"@一句话:名叫报告的pdf @文件名:季度", {L"名叫报告的pdf", L"报告", L"pdf", L"季度"}, "季度"},
      {kType, L"@一句话:名叫报告的pdf @文件名:季度", {L"名叫报告的pdf", L"报告", L"pdf", L"季度"}, "季度"},
      {kPaste, L"@一句话:名叫报告的pdf @文件名:季度", {L"名叫报告的pdf", L"报告", L"pdf", L"季度"}, "季度"},
      // a token equal to a capsule the sentence gave is that capsule
      {kInsert, L"@一句话:名叫报告的pdf @扩展名:pdf", {L"名叫报告的pdf", L"报告", L"pdf"}, "pdf"},
      {kInsert, L"@文件名:季度 @一句话:名叫报告的pdf", {L"季度", L"名叫报告的pdf", L"报告", L"pdf"}, "季度"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ZemWideToUtf8(r.text) + (r.how == kType ? " typed" : r.how == kPaste ? " pasted" : " inserted"));
    ZemCapsulesClear();
    ZemSetSearchText(L"");
    if (r.how == kInsert) {
      ZemSearchBoxInsertAndRun(r.text);
    } else if (r.how == kPaste) {
      ZemClipboardSetTextOwned(nullptr, r.text);
      ZemSearchBoxClipboardCmd(2);
    } else {
      ZemSetSearchTextAndRun(r.text);
    }
    ZemCapsuleEditCommit(true, true);
    auto values = [this] {
      std::vector<std::wstring> v;
      for (const ZemCapsule& k : Chain()) v.push_back(k.value);
      return v;
    };
    EXPECT_EQ(values(), r.values);
    EXPECT_NE(Sent().query.find("报告"), std::string::npos) << Sent().query;
    EXPECT_NE(Sent().query.find(r.sent), std::string::npos) << Sent().query;
    const ZemChainCheck check = ZemChainCheckText(r.text);
    EXPECT_TRUE(check.Holds()) << ZemWideToUtf8(ZemChainCheckLine(check));
    ZemStartSearch(false);
    EXPECT_EQ(values(), r.values);
  }
  // A sentence that fails in a later clause; two sentences in one text; a
  // token the chain lacks.
  ZemCapsulesClear();
  ZemSearchBoxInsertAndRun(L"@一句话:大于1G的，作者是张三");
  ZemChainCheck check = ZemChainCheckText(L"@一句话:大于1G的，作者是张三");
  EXPECT_TRUE(check.failed);
  EXPECT_EQ(check.failCode, 3);
  EXPECT_EQ(check.failText, L"作者");
  EXPECT_EQ(check.failedSentence, L"大于1G的，作者是张三");
  EXPECT_FALSE(check.failNotice.empty());
  ZemCapsulesClear();
  ZemSearchBoxInsertAndRun(L"@一句话:名叫报告的pdf @一句话:大于1G的，作者是张三");
  check = ZemChainCheckText(L"@一句话:名叫报告的pdf @一句话:大于1G的，作者是张三");
  // the first one's split drops the second
  EXPECT_FALSE(check.Holds());
  EXPECT_EQ(check.missing, std::vector<std::wstring>{L"@一句话:大于1G的，作者是张三"}) << ZemWideToUtf8(ZemChainCheckLine(check)) << " " << ZemWideToUtf8(ZemChainToText(Text()));
  // The last insertion is compared while the chain is as it left it; after
  // the user's own edit, even one that leaves the same chain, the chain alone.
  EXPECT_EQ(ZemChainCheckLastInsert().missing, check.missing);
  ZemCapsuleEditCommit(true, true);
  const std::wstring chainText = ZemChainToText(Text());
  ZemSearchBoxFocus(true);
  ZemSearchBoxChar(L'x');
  ZemSearchBoxKeyDown(VK_BACK);
  ASSERT_EQ(ZemChainToText(Text()), chainText);
  EXPECT_TRUE(ZemChainCheckLastInsert().missing.empty());
  ZemCapsulesClear();
  ZemSearchBoxInsertAndRun(L"@扩展名:doc");
  check = ZemChainCheckText(L"@扩展名:doc @大小:1M");
  EXPECT_EQ(check.missing, std::vector<std::wstring>{L"@大小:1M"});
  EXPECT_FALSE(check.Holds());
  // a token without a value asks for nothing
  EXPECT_TRUE(ZemChainCheckText(L"@扩展名:doc @扩展名:").Holds());
  // A condition held but not applied (a value not read), typed or given by
  // the sentence, is named.
  // the size field is off for a sentence's chips here: its notice names it
  const struct {
    const wchar_t* text;
    const wchar_t* inert;
  } inertRows[] = {{L"@大小:很大很大 报告", L"@大小:很大很大"}, {L"@一句话:很大很大的文件", L"大小 字段未开启"}};
  for (const auto& r : inertRows) {
    SCOPED_TRACE(ZemWideToUtf8(r.text));
    ZemCapsulesClear();
    ZemSearchBoxInsertAndRun(r.text);
    ZemCapsuleEditCommit(true, true);
    check = ZemChainCheckText(r.text);
    EXPECT_EQ(check.inert, std::vector<std::wstring>{r.inert}) << ZemWideToUtf8(ZemChainCheckLine(check));
    EXPECT_TRUE(check.missing.empty());
    EXPECT_FALSE(check.Holds());
  }
}

// Text the program puts into the box without searching while the user
// types into a capsule: the user's value is committed first and kept, and
// the text becomes the box's words.
TEST_F(ChainSubmission, AProgramsTextWithoutASearchKeepsTheValueTheUserTyped) {
  ZemCapsulesClear();
  ZemSetSearchText(L"");
  ZemSetSearchTextAndRun(L"@扩展名:doc");
  ASSERT_EQ(w_->chain.editIndex, 0);
  ZemSetSearchTextAndRun(L"txt");
  ZemSearchBoxInsert(L"报告");
  ZemSearchBoxBlur();
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L"txt");
  EXPECT_EQ(Text(), L"报告");
  EXPECT_EQ(w_->chain.editIndex, -1);
}

// A link's text with a named mode while the user types into a capsule: the
// typed value is committed and kept, the mode runs, and the text is then
// compared with the chain the mode left, as the program's last insertion.
TEST_F(ChainSubmission, ATextWithANamedModeKeepsTheUsersValueAndIsComparedWithTheChain) {
  ZemSearchMode mode;
  mode.id = L"mlink", mode.name = L"报告类", mode.kind = L"wildcard", mode.templ = L"a";
  ZemSearchModes() = {mode};
  ZemCapsulesClear();
  ZemSetSearchText(L"");
  ZemSetSearchTextAndRun(L"@扩展名:doc");
  ASSERT_EQ(w_->chain.editIndex, 0);
  ZemSetSearchTextAndRun(L"txt");
  EXPECT_EQ(ZemApplySearchModeToText(L"报告类", L"报告"), L"");
  ZemSearchBoxBlur();
  ASSERT_EQ(Chain().size(), 2u) << ZemWideToUtf8(ZemChainToText(Text()));
  EXPECT_EQ(Chain()[0].value, L"txt");
  EXPECT_EQ(Chain()[1].key, L"报告类");
  EXPECT_EQ(Text(), L"报告");
  EXPECT_EQ(w_->chain.editIndex, -1);
  EXPECT_TRUE(ZemChainCheckLastInsert().Holds());
  // a condition held but not applied: named in the answer and in the check
  // of the last insertion
  ZemCapsulesClear();
  const std::wstring line = ZemApplySearchModeToText(L"报告类", L"@大小:很大很大");
  EXPECT_NE(line.find(L"很大很大"), std::wstring::npos) << ZemWideToUtf8(line);
  const ZemChainCheck check = ZemChainCheckLastInsert();
  EXPECT_FALSE(check.Holds()) << ZemWideToUtf8(ZemChainToText(Text()));
  EXPECT_EQ(ZemChainCheckLine(check), line);
  ZemSearchModes().clear();
}

TEST_F(ChainSubmission, ARefusedQueryShowsTheErrorText) {
  ZemSetSubmitHookForTests([](const std::string&, int32_t) { return -1; });
  ZemSetSearchTextAndRun(L"@文件名:报告 @大小:1M x");
  EXPECT_FALSE(w_->errorText.empty());
}

}  // namespace

namespace {

TEST_F(BoxEditing, UndoDropsCapsulesOfDimensionsThatWentAway) {
  // A snapshot that holds a capsule of a plug-in dimension no longer registered.
  ZemCapsule gone;
  gone.dim = kZemFirstPluginDim + 7;
  gone.value = L"x";
  gone.compiled = true;
  gone.query = L"old";
  ZemCapsulePush(gone);
  AddCapsule(kZemDimName, L"报告");
  ZemSetSearchText(L"a");
  ZemBoxUndoPush();
  ZemSetSearchTextAndRun(L"ab");
  ASSERT_TRUE(ZemBoxUndo());
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].dim, kZemDimName);
  EXPECT_EQ(Text(), L"a");
  EXPECT_EQ(w_->chain.cursor, 1);
}

}  // namespace

namespace {

TEST_F(BoxEditing, APrivateModeOfAnotherWindowIsPrunedFromTagsBeforeTheSearch) {
  ZemSearchMode shared, mine, theirs;
  shared.id = L"mshared", shared.name = L"共享", shared.kind = L"wildcard", shared.templ = L"a";
  mine.id = L"mmine", mine.name = L"我的", mine.kind = L"wildcard", mine.templ = L"b", mine.privateFlag = 1;
  mine.owner = w_->name;
  theirs.id = L"mtheirs", theirs.name = L"别人的", theirs.kind = L"wildcard", theirs.templ = L"c";
  theirs.privateFlag = 1, theirs.owner = L"另一个窗口";
  ZemSearchModes() = {shared, mine, theirs};
  ZemCapsule tag;
  tag.key = L"模式";
  tag.modeIds = {L"mshared", L"mtheirs", L"mmine", L"mgone"};
  tag.modeIndex = 3;
  ZemCapsulePush(tag);
  EXPECT_TRUE(ZemModeTagsPrune());
  EXPECT_EQ(Chain()[0].modeIds, (std::vector<std::wstring>{L"mshared", L"mmine"}));
  EXPECT_EQ(Chain()[0].modeIndex, 0);
  EXPECT_FALSE(ZemModeTagsPrune());
  ZemSearchModes().clear();
}

}  // namespace

namespace {

// What the frame and the list read of the box: the status of the capsule in
// focus, the words aside while editing, Ctrl+F's selection and the program's
// insertions.
TEST_F(BoxEditing, TheFrameReadsTheFocusCapsulesStatusAndTheWordsAside) {
  std::wstring text = L"untouched";
  EXPECT_EQ(ZemFocusCapsuleQueryStatus(&text), -1);  // no capsule in focus
  AddCapsule(kZemDimSize, L"xyz");
  AddCapsule(kZemDimSql, L"");
  struct Case {
    int hover;
    std::wstring want;
  } cases[] = {{0, L""}, {1, L""}};
  for (Case& c : cases) ZemCapsuleStatusText(Chain()[static_cast<size_t>(c.hover)], &c.want);
  Box().hoverCapsule = 0;
  EXPECT_EQ(ZemFocusCapsuleQueryStatus(&text), 2);  // not understood: the error, not the empty query
  EXPECT_EQ(text, cases[0].want);
  EXPECT_FALSE(text.empty());
  Box().hoverCapsule = 1;
  EXPECT_EQ(ZemFocusCapsuleQueryStatus(&text), 1);  // an empty SQL value: a note
  EXPECT_EQ(text, cases[1].want);
  Box().hoverCapsule = -1;

  // Words typed before an edit wait aside, right of the edited value.
  ZemSetSearchText(L"报告 总结");
  ZemCapsuleBeginEdit(0);
  ZemLayoutWindow();
  ZemRect aside;
  EXPECT_EQ(ZemAsideText(&aside), L"报告 总结");
  EXPECT_GE(aside.left, Box().editedValueRect.right);
  EXPECT_LE(aside.right, w_->layout.clearButtonRect.left);
  EXPECT_GT(aside.right - aside.left, 100);
  EXPECT_EQ(ZemFocusCapsuleQueryStatus(&text), 2);  // the edited one
  ZemCapsuleEditCommit(false, false);
  EXPECT_EQ(ZemAsideText(&aside), L"");
  EXPECT_EQ(aside.right - aside.left, 0);
}

TEST_F(BoxEditing, CtrlFSelectsTheWordsAndTheProgramsInsertionCommitsItsCapsule) {
  ZemSetSearchText(L"报告 x");
  ZemSearchBoxSelectAllText();
  Type(L"y");
  EXPECT_EQ(Text(), L"y");
  // Typed, a token with an empty value stays open for its value; inserted by
  // the program, the capsule is committed and the box left empty.
  ZemCapsulesClear();
  ZemSetSearchTextAndRun(L"@大小:");
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(w_->chain.editIndex, 0);
  ZemCapsulesClear();
  ZemSetSearchText(L"");
  ZemSearchBoxInsertAndRun(L"@大小:>1G");
  ASSERT_EQ(Chain().size(), 1u);
  EXPECT_EQ(Chain()[0].value, L">1G");
  EXPECT_EQ(w_->chain.editIndex, -1);
  EXPECT_EQ(Text(), L"");
  // The list's total-size columns: those of statistics capsules that take
  // part, each once; counts and capsules without a program give none.
  auto stat = [](const std::wstring& value, const std::wstring& program) {
    ZemCapsule c;
    c.dim = kZemDimStatistics;
    c.value = value;
    c.compiled = true;
    c.queryType = 3;
    c.query = program;
    return c;
  };
  Chain() = {stat(L"视频总大小", L"p1"), stat(L"视频", L"p2"), stat(L"图片总大小", L""), stat(L"视频总大小", L"p3"),
             stat(L"文档总大小", L"p4")};
  std::vector<std::wstring> labels = {L"old"};
  ZemStatColumnLabels(&labels);
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"视频总大小", L"文档总大小"}));
}

}  // namespace
